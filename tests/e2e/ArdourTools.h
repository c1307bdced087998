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
};

/** Copies the plug-in bundle into ~/.vst3 and writes Ardour's cache entry for
    it there: headless Ardour loads only bundles it finds in that cache. */
Result installPlugin (const juce::File& bundle);

struct Track
{
    juce::String name;
    int channels = 2;
};

/** Creates <folder>/<name>.ardour at the given tempo, with one Velarin on
    each track, through ardour7-lua. */
Result createSession (const juce::File& folder, const juce::String& name, double bpm,
                      const std::vector<Track>& tracks);

/** Renders the session range of the master bus into a 32-bit float WAV file. */
Result exportSession (const juce::File& folder, const juce::String& name, const juce::File& wav);
} // namespace ArdourTools
