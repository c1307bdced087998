// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the generated artwork of src/resources: the logo (the word "Velarin"
// in Roboto Bold, as SVG outlines, white) and the 3000 x 607 sky gradient
// behind the block row. Run it after changing either; both outputs are
// committed.
//
//     velarin-make-resources <path/to/src/resources>

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::String svgPathData (const juce::Path& path)
{
    // The framework's notation is SVG's with lower-case letters for absolute
    // commands: upper-case them. Glyph outlines fill by the non-zero rule, so
    // there is no even-odd flag to remove.
    jassert (path.isUsingNonZeroWinding());
    return path.toString().toUpperCase();
}

bool writeLogo (const juce::File& folder)
{
    const auto fontData = folder.getChildFile ("Roboto-Bold.ttf");
    juce::MemoryBlock bytes;

    if (! fontData.loadFileAsData (bytes))
        return false;

    const juce::Font font (juce::Typeface::createSystemTypefaceFor (bytes.getData(), bytes.getSize()));
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (100.0f), "Velarin", 0.0f, 0.0f);

    juce::Path outline;
    glyphs.createPath (outline);

    const auto bounds = outline.getBounds().expanded (2.0f);
    outline.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));

    juce::String svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Made by tools/resources/make_resources.cpp from Roboto Bold (see Roboto-LICENSE.txt). -->\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << juce::roundToInt (bounds.getWidth())
        << "\" height=\"" << juce::roundToInt (bounds.getHeight()) << "\" viewBox=\"0 0 "
        << juce::roundToInt (bounds.getWidth()) << " " << juce::roundToInt (bounds.getHeight()) << "\">\n"
        << "  <path fill=\"#ffffff\" d=\"" << svgPathData (outline) << "\"/>\n"
        << "</svg>\n";

    return folder.getChildFile ("logo.svg").replaceWithText (svg, false, false, "\n");
}

bool writeSky (const juce::File& folder)
{
    juce::Image sky (juce::Image::RGB, 3000, 607, false);
    juce::Graphics g (sky);

    // Night blue above, a pale horizon below: the blocks stand against it.
    juce::ColourGradient gradient (juce::Colour (0xff0b1622), 0.0f, 0.0f,
                                   juce::Colour (0xff5d7f9e), 0.0f, 607.0f, false);
    gradient.addColour (0.55, juce::Colour (0xff1f3a56));
    gradient.addColour (0.85, juce::Colour (0xff3f6585));
    g.setGradientFill (gradient);
    g.fillAll();

    juce::FileOutputStream out (folder.getChildFile ("sky.png"));

    if (! out.openedOk())
        return false;

    out.setPosition (0);
    out.truncate();
    return juce::PNGImageFormat().writeImageToStream (sky, out);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 2)
    {
        std::cerr << "usage: velarin-make-resources <path/to/src/resources>" << std::endl;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto ok = writeLogo (folder) && writeSky (folder);
    std::cout << (ok ? "wrote logo.svg and sky.png" : "failed") << std::endl;
    return ok ? 0 : 1;
}
