// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

/** Parsing of XML that comes from outside (the clipboard, a host project).
    The framework's parser recurses once per nesting level, expands the
    entities of a DOCTYPE without bound and loops for ever on a processing
    instruction followed by text inside an element, so text that could drive
    it into any of these is refused before it reaches the parser. */
namespace SafeXml
{
/** The parsed document, or nullptr when text does not parse, is longer than
    maxLength characters, holds a DOCTYPE, a processing instruction ("<?...?>")
    after its first element or a "<" inside a tag, or nests elements deeper
    than maxDepth. Malformed UTF-8 in text is repaired first (see ForeignText). */
std::unique_ptr<juce::XmlElement> parse (const juce::String& text, int maxLength, int maxDepth);

/** The deepest element nesting of text, counted without parsing it; text must be well formed (ForeignText::repaired). */
int nestingDepth (const juce::String& text);
} // namespace SafeXml
