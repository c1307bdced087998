// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeXml.h"

#include <gtest/gtest.h>

TEST (SafeXml, NestingDepthIsCountedWithoutParsing)
{
    const std::pair<const char*, int> cases[] = {
        { "", 0 },
        { "<a/>", 1 },
        { "<?xml version=\"1.0\"?><a><b><c/></b><b/></a>", 3 },
        { "<a x=\"/>\"><b y='/>'><c/></b></a>", 3 },          // "/>" inside quotes closes nothing
        { "<a><!-- <b><c><d> --><b/></a>", 2 },                // nor do tags inside comments
        { "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "<a></a><b></b>", 1 },
        { "</a></a><b>", 1 },                                  // stray closing tags never go below zero
    };

    for (const auto& [text, depth] : cases)
        EXPECT_EQ (SafeXml::nestingDepth (text), depth) << text;

    const auto deep = juce::String::repeatedString ("<a x=\"/>\">", 100000);
    EXPECT_EQ (SafeXml::nestingDepth (deep), 100000);
}

TEST (SafeXml, RefusesWhatCouldDriveTheParserTooFar)
{
    EXPECT_NE (SafeXml::parse ("<a><b/></a>", 100, 2), nullptr);
    EXPECT_EQ (SafeXml::parse ("<a><b><c/></b></a>", 100, 2), nullptr);
    EXPECT_EQ (SafeXml::parse ("<a>" + juce::String::repeatedString (" ", 200) + "</a>", 100, 8), nullptr);
    EXPECT_EQ (SafeXml::parse ("<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>", 1000, 8), nullptr);
    EXPECT_EQ (SafeXml::parse ("not xml", 100, 8), nullptr);

    // The parser loops for ever on an instruction followed by text inside an element.
    EXPECT_EQ (SafeXml::parse ("<a><?p?>text</a>", 100, 8), nullptr);
    EXPECT_EQ (SafeXml::parse ("<a><b/><?xml version=\"1.0\"?>\r\n&amp;</a>", 100, 8), nullptr);
    EXPECT_NE (SafeXml::parse ("<?xml version=\"1.0\"?><?style x?><a/>", 100, 8), nullptr);

    // A quote the parser does not take for one must not hide elements, or an instruction, from the count.
    EXPECT_EQ (SafeXml::parse ("<a><b\" x=\"\"/><?p?>text</a>", 100, 8), nullptr);
    EXPECT_EQ (SafeXml::parse ("<a =\" <b><c><d/></c></b> \"></a>", 100, 2), nullptr);
    EXPECT_NE (SafeXml::parse ("<a x=\"&lt;b&gt;\" y='/>'><b/></a>", 100, 2), nullptr);
}
