// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeXml.h"

#include "model/ForeignText.h"

namespace SafeXml
{
namespace
{
    struct Outline
    {
        int deepest = 0;

        /** Text the count cannot vouch for. A "<" inside a tag (quoted or not,
            which no writer of XML leaves unescaped) could start an element the
            count had skipped; and the framework's parser loops for ever on a
            processing instruction followed by text inside an element, so one
            after the first element is refused too. */
        bool unsafe = false;
    };

    Outline outline (const juce::String& text)
    {
        int depth = 0;
        Outline result;
        auto p = text.getCharPointer();

        auto startsWith = [&p] (const char* prefix)
        {
            return p.compareUpTo (juce::CharPointer_ASCII (prefix), static_cast<int> (strlen (prefix))) == 0;
        };

        auto skipPast = [&p, &startsWith] (const char* terminator)
        {
            while (! p.isEmpty() && ! startsWith (terminator))
                ++p;

            for (auto c = terminator; *c != 0 && ! p.isEmpty(); ++c)
                ++p;
        };

        while (! p.isEmpty())
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            ++p;

            if (startsWith ("!--"))       { skipPast ("-->"); continue; }
            if (startsWith ("![CDATA["))  { skipPast ("]]>"); continue; }
            if (startsWith ("!"))         { skipPast (">"); continue; }

            if (startsWith ("?"))
            {
                result.unsafe = result.unsafe || result.deepest > 0;
                skipPast (">");
                continue;
            }

            const bool closing = *p == '/';
            juce::juce_wchar quote = 0;
            bool selfClosing = false;

            // Walk the tag, minding quoted attribute values, which may hold "/>".
            for (juce::juce_wchar previous = 0; ! p.isEmpty(); previous = *p, ++p)
            {
                const auto c = *p;

                if (c == '<')
                    result.unsafe = true;

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    selfClosing = previous == '/';
                    ++p;
                    break;
                }
            }

            if (closing)
                depth = juce::jmax (0, depth - 1);
            else if (! selfClosing)
                result.deepest = juce::jmax (result.deepest, ++depth);
            else
                result.deepest = juce::jmax (result.deepest, depth + 1);
        }

        return result;
    }
} // namespace

int nestingDepth (const juce::String& text)
{
    return outline (text).deepest;
}

std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxLength, int maxDepth)
{
    // Stepping through text whose last character is cut short would read past its end.
    const auto wellFormed = ForeignText::repaired (text);

    if (wellFormed.length() > maxLength || wellFormed.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    if (const auto shape = outline (wellFormed); shape.deepest > maxDepth || shape.unsafe)
        return {};

    return juce::parseXML (wellFormed);
}
} // namespace SafeXml
