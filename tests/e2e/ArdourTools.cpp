#include "ArdourTools.h"

namespace ArdourTools
{
namespace
{
    juce::File home()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
} // namespace

Result run (const juce::StringArray& arguments)
{
    Result result;
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "cannot start " + arguments[0];
        return result;
    }

    result.output = process.readAllProcessOutput();
    result.ok = process.getExitCode() == 0;

    if (! result.ok)
        result.output = arguments.joinIntoString (" ") + " failed:\n" + result.output;

    return result;
}

const char* nameOf (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

Result installPlugin (const juce::File& bundle, Format format)
{
    const auto folder = home().getChildFile (format == Format::vst3 ? ".vst3" : ".lv2");
    const auto installed = folder.getChildFile (bundle.getFileName());
    installed.deleteRecursively();

    if (! bundle.isDirectory() || ! folder.createDirectory() || ! bundle.copyDirectoryTo (installed))
        return { false, "cannot copy " + bundle.getFullPathName() + " to " + installed.getFullPathName() };

    return registerPlugin (installed, format);
}

Result registerPlugin (const juce::File& bundle, Format format)
{
    // CMake finds the programs when it configures; the package list installs them.
    for (const auto* program : { VELARIN_ARDOUR_LUA, VELARIN_ARDOUR_EXPORT, VELARIN_ARDOUR_SCANNER })
        if (! juce::File::isAbsolutePath (program) || ! juce::File (program).existsAsFile())
            return { false, juce::String (program) + ": Ardour 7 is not installed (Debian package \"ardour\")" };

    if (! bundle.isDirectory())
        return { false, "no bundle at " + bundle.getFullPathName() };

    if (format == Format::lv2)
        return { true, {} };

    // Ardour ignores its cache entry unless the entry is newer than the module,
    // and the scanner stamps the entry in whole seconds: make the module older.
    for (const auto& entry : juce::RangedDirectoryIterator (bundle, true, "*.so"))
        entry.getFile().setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    const juce::File scanner (VELARIN_ARDOUR_SCANNER);
    auto result = run ({ "env", "LD_LIBRARY_PATH=" + scanner.getParentDirectory().getFullPathName(),
                         scanner.getFullPathName(), "-f", bundle.getFullPathName() });

    if (! result.ok)
        return result;

    // The entry is keyed on the exact path string that Ardour later finds.
    for (const auto& entry : juce::RangedDirectoryIterator (home().getChildFile (".cache/ardour7/vst"), false, "*.v3i"))
        if (entry.getFile().loadFileAsString().contains ("bundle=\"" + bundle.getFullPathName() + "\""))
            return result;

    return { false, "the scanner wrote no cache entry for " + bundle.getFullPathName() + ":\n" + result.output };
}

Result createSession (const juce::File& folder, const juce::String& name, const juce::String& tempo, Format format,
                      const std::vector<Track>& tracks)
{
    juce::StringArray arguments { VELARIN_ARDOUR_LUA, VELARIN_E2E_SESSION_SCRIPT,
                                  folder.getFullPathName(), name, tempo, nameOf (format) };

    for (const auto& track : tracks)
        arguments.add (track.name + ":" + juce::String (track.channels));

    auto result = run (arguments);

    if (result.ok && ! folder.getChildFile (name + ".ardour").existsAsFile())
        return { false, "ardour7-lua wrote no session:\n" + result.output };

    return result;
}

Result resaveSession (const juce::File& folder, const juce::String& name)
{
    return run ({ VELARIN_ARDOUR_LUA, VELARIN_E2E_RESAVE_SCRIPT, folder.getFullPathName(), name });
}

Result exportSession (const juce::File& folder, const juce::String& name, const juce::File& wav)
{
    wav.deleteFile();
    auto result = run ({ VELARIN_ARDOUR_EXPORT, "-b", "float", "-o", wav.getFullPathName(),
                         folder.getFullPathName(), name });

    if (result.ok && ! wav.existsAsFile())
        return { false, "ardour7-export wrote no file:\n" + result.output };

    return result;
}
} // namespace ArdourTools
