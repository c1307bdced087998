// SPDX-License-Identifier: GPL-3.0-or-later
// velarin-snapshot: draws the editor of a fresh plug-in instance off screen
// and writes it as a PNG, for reviewers and for tests that check pixels.
//
//     velarin-snapshot out.png [--scale 1.25] [--key <share key>] [--theme Normal|Modern]
//                              [--hue 0.25] [--base-colours] [--collapsed] [--input 0.8] [--output 0.4]
//                              [--mute Chorus] ... (a block type, by name or 0-7; repeatable)
//                              [--curtain 8 40] (the whole-song mask's first and last bar)
//                              [--import <share key>] (the import page previewing that key)
//                              [--import-hint <text>] (the import page, its empty field showing text)
//                              [--about] (the about page over the editor)
//                              [--focus <block>] (the keyboard's focus ring on that block, from 0)
//
// It runs with a HOME of its own, so it never reads or writes the user's
// settings or arrangements.

#include "EditorSnapshot.h"

#include "PrivateHome.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.isEmpty() || args[0].startsWith ("--"))
    {
        std::cerr << "usage: velarin-snapshot out.png [--scale s] [--key k] [--theme Normal|Modern] [--hue h] [--base-colours]"
                     " [--collapsed] [--input level] [--output level] [--mute type]... [--curtain begin end]"
                     " [--import key] [--import-hint text] [--about] [--focus block]" << std::endl;
        return 2;
    }

    auto valueOf = [&args] (const char* option, const juce::String& fallback)
    {
        const auto index = args.indexOf (option);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
    };

    EditorSnapshot::Options options;
    options.scale = valueOf ("--scale", "1.0").getDoubleValue();
    options.key = valueOf ("--key", {});
    options.theme = valueOf ("--theme", "Normal");
    options.hue = valueOf ("--hue", "0").getFloatValue();
    options.collapsed = args.contains ("--collapsed");
    options.inputLevel = valueOf ("--input", "0").getFloatValue();
    options.outputLevel = valueOf ("--output", "0").getFloatValue();
    options.importKey = valueOf ("--import", {});
    options.importHint = valueOf ("--import-hint", {});
    options.baseColours = args.contains ("--base-colours");
    options.about = args.contains ("--about");
    options.focusedBlock = valueOf ("--focus", "-1").getIntValue();

    if (const auto index = args.indexOf ("--curtain"); index >= 0 && index + 2 < args.size())
    {
        options.curtainBegin = args[index + 1].getDoubleValue();
        options.curtainEnd = args[index + 2].getDoubleValue();
    }

    for (int i = 0; i + 1 < args.size(); ++i)
    {
        if (args[i] != "--mute")
            continue;

        Block::Type type;

        if (! EditorSnapshot::parseBlockType (args[i + 1], type))
        {
            std::cerr << "unknown block type: " << args[i + 1] << std::endl;
            return 2;
        }

        options.mutedTypes.push_back (type);
    }

    const auto image = EditorSnapshot::render (options);
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! image.isValid() || ! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "could not write " << file.getFullPathName() << std::endl;
        return 1;
    }

    std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")" << std::endl;
    return 0;
}
