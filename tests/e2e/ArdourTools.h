// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Ardour's headless programs, as the end-to-end tests drive them. Everything
    they write goes below $HOME, which the test binaries make private. */
namespace ArdourTools
{
/** What a child process printed, and whether it exited with 0. */
struct Result
{
    bool ok = false;
    juce::String output;
    int signal = 0; // the signal that ended the program, if one did
    bool hung = false; // still running at the timeout, and killed
};

/** Long enough for any render here on a busy machine, and short enough that a
    hung program is reported, with its stacks, before the test's own timeout. */
constexpr int defaultTimeoutSeconds = 240;

/** Runs a program to its end and keeps what it printed. A program ended by a
    signal fails, as does one still running after the timeout: that one is
    killed, and the stacks of its threads (when gdb is installed) come first
    in the output. */
Result run (const juce::StringArray& arguments, int timeoutSeconds = defaultTimeoutSeconds);

/** Runs a program, and again while it is ended by a signal or hangs where
    its output (the stacks of its threads included) names one of knownHangs,
    at most attempts times in all. A program that fails otherwise, or hangs
    elsewhere, is not run again. */
Result runAgainAfterCrash (const juce::StringArray& arguments, int attempts, const juce::StringArray& knownHangs = {},
                           int timeoutSeconds = defaultTimeoutSeconds);

enum class Format
{
    vst3,
    lv2
};

/** "VST3" or "LV2", as the session script and test names spell it. */
const char* nameOf (Format format);

/** Copies the plug-in bundle into the user's folder of its format (~/.vst3,
    ~/.lv2), where Ardour finds it, and registers it there. */
Result installPlugin (const juce::File& bundle, Format format);

/** Makes a bundle Ardour finds where it lies known to headless Ardour: a VST3
    gets Ardour's cache entry (headless Ardour loads only bundles it finds in
    that cache); an LV2 needs nothing. */
Result registerPlugin (const juce::File& bundle, Format format);

struct Track
{
    juce::String name;
    int channels = 2;
};

/** Creates <folder>/<name>.ardour with the tempo (a BPM, or "<BPM>,<bar>,<BPM>"
    for a change at that bar) and one Velarin of the format on each track,
    through ardour7-lua. */
Result createSession (const juce::File& folder, const juce::String& name, const juce::String& tempo, Format format,
                      const std::vector<Track>& tracks);

/** Loads the session in Ardour and saves it again, as a musician reopening a project does. */
Result resaveSession (const juce::File& folder, const juce::String& name);

/** Renders the session range of the master bus into a 32-bit float WAV file. */
Result exportSession (const juce::File& folder, const juce::String& name, const juce::File& wav);
} // namespace ArdourTools
