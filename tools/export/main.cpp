// SPDX-License-Identifier: GPL-3.0-or-later
// velarin-export: the arrangement's files from the command line, for scripted sessions.
//
//     velarin-export guide --key KEY --style midi1|midi2|wav1|wav2 [--bpm 120] [--meter 4/4] [--rate 48000] --out PATH
//     velarin-export xml --key KEY [--bpm 120]
//     velarin-export key --xml PATH
//     velarin-export picture --key KEY [--user NAME] --out PATH.jpg
//
// "guide" writes the file the guide button writes for that arrangement, tempo,
// meter (of the song's bars, as when they follow the host's) and sample rate; "xml" prints the XML form; "key" prints the share key of an
// XML file; "picture" writes the picture the export page shows and drags out,
// with NAME as the user's name or comment. Every failure prints one line on stderr and exits with 1, leaving
// nothing at the target path. It runs with a HOME of its own, so the user's
// settings (user-defined block names included) never come into it.

#include "editor/PluginEditor.h"
#include "editor/bars/ExportBar.h"
#include "model/Arrangement.h"
#include "model/ArrangementXml.h"
#include "model/BlockNames.h"
#include "plugin/DawInfo.h"
#include "plugin/PluginProcessor.h"
#include "services/GuideTrack.h"

#include "PrivateHome.h"

#include <iostream>
#include <optional>

namespace
{
constexpr double minRate = 1000.0;
constexpr double maxRate = 768000.0;
constexpr double defaultRate = 48000.0;

const char* const usage = "usage: velarin-export guide|xml|key|picture [--option value]...";

// Every failure ends the run with one line on stderr and status 1.
int fail (const juce::String& message)
{
    std::cerr << "velarin-export: " << message << std::endl;
    return 1;
}

/** The "--name value" pairs after the command; error is set for the first one that is wrong. */
class Options
{
public:
    Options (const juce::StringArray& args, const juce::StringArray& allowed)
    {
        for (int i = 1; i < args.size() && error.isEmpty(); i += 2)
        {
            if (! allowed.contains (args[i]))
                error = "unknown option " + args[i].quoted();
            else if (i + 1 >= args.size())
                error = "missing value after " + args[i];
            else if (values.containsKey (args[i]))
                error = args[i] + " given twice";
            else
                values.set (args[i], args[i + 1]);
        }
    }

    std::optional<juce::String> text (const juce::String& option)
    {
        if (values.containsKey (option))
            return values[option];

        note ("missing " + option);
        return {};
    }

    /** The number given for option (fallback when absent), or nothing if it is not one within min..max. */
    std::optional<double> number (const juce::String& option, double fallback, double min, double max)
    {
        if (! values.containsKey (option))
            return fallback;

        const auto given = values[option].trim();
        const auto value = given.getDoubleValue();

        if (given.isEmpty() || ! given.containsOnly ("0123456789.") || given.indexOf (".") != given.lastIndexOf (".")
            || value < min || value > max)
        {
            note (option + " must be a number from " + juce::String (min) + " to " + juce::String (max)
                  + ", not " + values[option].quoted());
            return {};
        }

        return value;
    }

    /** The meter given for option ("3/4"), 4/4 when absent, or nothing if it is not one. */
    std::optional<Meter> meter (const juce::String& option)
    {
        if (! values.containsKey (option))
            return Meter {};

        if (auto given = Meter::fromText (values[option]))
            return given;

        note (option + " must be a meter such as 3/4 or 6/8 (1 to 64 over 1, 2, 4, 8, 16, 32 or 64), not "
              + values[option].quoted());
        return {};
    }

    /** The value given for option, or fallback when it is absent. */
    juce::String textOr (const juce::String& option, const juce::String& fallback) const
    {
        return values.containsKey (option) ? values[option] : fallback;
    }

    juce::String error;

private:
    void note (const juce::String& message)
    {
        if (error.isEmpty())
            error = message;
    }

    juce::StringPairArray values;
};

// Without the user's settings, every genre's names are those of its table
// (the user-defined genre's row is the pop names, as when nothing is stored).
juce::StringArray blockNamesOf (const Arrangement& song)
{
    return numberedBlockNames (song.blocks, [&song] (Block::Type type) { return juce::String (genreBlockNames[song.genre][type]); });
}

std::unique_ptr<Arrangement> arrangementFromKey (const juce::String& key)
{
    auto song = std::make_unique<Arrangement> (Arrangements::getEmptyArrangement (Genre::PopRockDisco));

    if (song->decrypt (EncryptedArrangement (key.trim())) != 0)
        return {};

    return song;
}

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int exportGuide (Options options)
{
    const auto styleText = options.text ("--style");
    const auto key = options.text ("--key");
    const auto bpm = options.number ("--bpm", DawInfo::defaultBpm, DawInfo::minBpm, DawInfo::maxBpm);
    const auto meter = options.meter ("--meter");
    const auto rate = options.number ("--rate", defaultRate, minRate, maxRate);
    const auto out = options.text ("--out");

    if (options.error.isNotEmpty())
        return fail (options.error);

    GuideTrack::Style style;

    if (! GuideTrack::styleFromText (*styleText, style))
        return fail ("unknown style " + styleText->quoted() + " (midi1, midi2, wav1 or wav2)");

    const auto song = arrangementFromKey (*key);

    if (song == nullptr)
        return fail ("not a valid share key: " + key->quoted());

    const auto target = fileFromArgument (*out);

    if (target.isDirectory())
        return fail ("could not write " + target.getFullPathName() + ": it is a folder");

    if (! GuideTrack::writeFile (target, *song, style, { *bpm, *meter }, *rate, blockNamesOf (*song),
                                 target.getFileNameWithoutExtension()))
        return fail ("could not write " + target.getFullPathName());

    std::cout << "wrote " << target.getFullPathName() << std::endl;
    return 0;
}

int printXml (Options options)
{
    const auto key = options.text ("--key");
    const auto bpm = options.number ("--bpm", DawInfo::defaultBpm, DawInfo::minBpm, DawInfo::maxBpm);

    if (options.error.isNotEmpty())
        return fail (options.error);

    const auto song = arrangementFromKey (*key);

    if (song == nullptr)
        return fail ("not a valid share key: " + key->quoted());

    std::cout << ArrangementXml::write (*song, *bpm, blockNamesOf (*song)) << std::endl;
    return 0;
}

int printKey (Options options)
{
    const auto path = options.text ("--xml");

    if (options.error.isNotEmpty())
        return fail (options.error);

    const auto file = fileFromArgument (*path);
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return fail ("could not read " + file.getFullPathName());

    const auto text = bytes.toString();
    auto song = Arrangements::getEmptyArrangement (Genre::PopRockDisco);

    if (! ArrangementXml::read (text, song))
        return fail (file.getFullPathName() + " does not hold a valid arrangement");

    std::cout << ArrangementXml::toKeyFieldText (text) << std::endl;
    return 0;
}

int exportPicture (Options options)
{
    const auto key = options.text ("--key");
    const auto out = options.text ("--out");
    const auto user = options.textOr ("--user", {});

    if (options.error.isNotEmpty())
        return fail (options.error);

    if (arrangementFromKey (*key) == nullptr)
        return fail ("not a valid share key: " + key->quoted());

    // The export page's name field takes no more than this.
    if (user.length() > Components::ExportBar::maxNameLength || ! user.containsOnly (Encryption::BASE_TEXT))
        return fail ("--user takes at most " + juce::String (Components::ExportBar::maxNameLength)
                     + " letters, digits and spaces, not " + user.quoted());

    auto target = fileFromArgument (*out);

    if (! target.hasFileExtension ("jpg"))
        return fail ("the picture is a JPEG: --out must end in .jpg, not " + out->quoted());

    if (target.isDirectory())
        return fail ("could not write " + target.getFullPathName() + ": it is a folder");

    // The editor of an instance of our own, drawn off screen on its export page.
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto& global = processor.state.global.get();

    if (user.isNotEmpty())
        global.setSetting (global.username, user);

    global.fromKey (key->trim());

    const std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<VelarinAudioProcessorEditor*> (created.get());

    if (editor == nullptr)
        return fail ("could not draw the picture");

    editor->pages.show (Components::Pages::Page::share);

    if (! editor->mainWindow.exportWindow.exportImage (target))
        return fail ("could not write " + target.getFullPathName());

    std::cout << "wrote " << target.getFullPathName() << std::endl;
    return 0;
}

int run (const juce::StringArray& args)
{
    const auto command = args[0];

    if (command == "guide")
        return exportGuide (Options (args, { "--key", "--style", "--bpm", "--meter", "--rate", "--out" }));

    if (command == "xml")
        return printXml (Options (args, { "--key", "--bpm" }));

    if (command == "key")
        return printKey (Options (args, { "--xml" }));

    if (command == "picture")
        return exportPicture (Options (args, { "--key", "--user", "--out" }));

    return fail ((args.isEmpty() ? juce::String ("no command") : "unknown command " + command.quoted())
                 + "; " + usage);
}
} // namespace

int main (int argc, char* argv[])
{
    const PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
