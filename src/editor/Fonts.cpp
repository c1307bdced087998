// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Fonts.h"

#include "BinaryData.h"

namespace Fonts
{
namespace
{
    juce::Font fromData (const char* data, int size)
    {
        // The typeface is built from the embedded font bytes; the int size is cast because the
        // framework takes a size_t.
        return juce::Font (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)));
    }
} // namespace

const juce::Font& light()
{
    // Built on the first call and kept for the program's life; a function-local static is
    // initialised once, even when several threads make that first call together.
    static const auto font = fromData (BinaryData::RobotoLight_ttf, BinaryData::RobotoLight_ttfSize);
    return font;
}

const juce::Font& regular()
{
    static const auto font = fromData (BinaryData::RobotoRegular_ttf, BinaryData::RobotoRegular_ttfSize);
    return font;
}

const juce::Font& bold()
{
    static const auto font = fromData (BinaryData::RobotoBold_ttf, BinaryData::RobotoBold_ttfSize);
    return font;
}
} // namespace Fonts
