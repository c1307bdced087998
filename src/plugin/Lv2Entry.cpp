// The LV2 module's entry point: the framework's plug-in, made to run in hosts
// that run a plug-in over audio files with nothing else (lilv's lv2apply, for
// one), as the module's description promises (see cmake/Lv2Description.cmake).
// - Such hosts connect audio and control ports only. The framework reads no
//   events from an unconnected input, but writes its outgoing events through
//   whatever the output port holds: an instance whose output is not connected
//   writes them into a buffer of its own, which nothing reads (the plug-in
//   sends nothing a host needs there).
// - They offer no features. The framework will not start without a URID map,
//   a maximum block length among the options and the promise of bounded
//   blocks; an instance is given those the host does not offer. Longer blocks
//   than the maximum given still work (the framework then grows its buffers).
// - The framework's manifest writer, run after every build of the module,
//   makes an instance to describe the plug-in, and an instance reads and
//   writes the user's settings and arrangements. In that process they go to a
//   throwaway home folder, so that a build never touches the builder's own.
//
// Everything else (instances, state, the editor's instance access) is the
// framework's own, with the same instance handles.

#include "plugin/Lv2HostFeatures.h"

#include <lv2/atom/atom.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The framework's own entry point, renamed where the build compiles it.
extern "C" const LV2_Descriptor* velarinFrameworkLv2Descriptor (uint32_t index);

namespace
{
// Ports of the stereo layout the description is written for: audio in 0-1,
// audio out 2-3, events in 4, events out 5.
constexpr uint32_t eventOutputPort = 5;

/** An event buffer for each instance whose host leaves the output port unconnected. */
class UnreadEventBuffers
{
public:
    static UnreadEventBuffers& get()
    {
        static UnreadEventBuffers buffers;
        return buffers;
    }

    /** The instance's buffer, made when first asked for: when the instance is
        made, and again whenever the host connects the port to nothing, which
        hosts do while they set an instance up, not for every block. */
    void* bufferFor (LV2_Handle instance)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& buffer = buffers[instance];

        if (buffer == nullptr)
            buffer = std::make_unique<Buffer>();

        // Room for an empty sequence and more: the framework takes the size it
        // finds as the room it may write into, and writes less when there is none.
        buffer->atom.atom.size = sizeof (Buffer) - sizeof (LV2_Atom);
        buffer->atom.atom.type = 0;
        return buffer.get();
    }

    void remove (LV2_Handle instance)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        buffers.erase (instance);
    }

private:
    // Larger than the framework asks hosts to make the port; 8-byte aligned like every atom.
    union Buffer
    {
        LV2_Atom_Sequence atom;
        std::uint64_t words[2048];
    };

    std::mutex mutex;
    std::map<LV2_Handle, std::unique_ptr<Buffer>> buffers;
};

const LV2_Descriptor* framework()
{
    static const auto* descriptor = velarinFrameworkLv2Descriptor (0);
    return descriptor;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const Lv2HostFeatures completed (features);
    auto* instance = framework()->instantiate (descriptor, sampleRate, bundlePath, completed.get());

    if (instance != nullptr)
        framework()->connect_port (instance, eventOutputPort, UnreadEventBuffers::get().bufferFor (instance));

    return instance;
}

void connectPort (LV2_Handle instance, uint32_t port, void* data)
{
    if (port == eventOutputPort && data == nullptr)
        data = UnreadEventBuffers::get().bufferFor (instance);

    framework()->connect_port (instance, port, data);
}

// The framework's private extension through which its manifest writer asks
// the module to describe itself.
constexpr auto manifestWriterUri = "https://lv2-extensions.juce.com/turtle_recall";

struct ManifestWriter
{
    int (*describe) (const char* modulePath);
};

/** Points HOME at a new empty folder, removed when the process ends. */
void useThrowawayHome()
{
   #if defined(__unix__) || defined(__APPLE__)
    static std::string folder = (std::filesystem::temp_directory_path() / "velarin-manifest-XXXXXX").string();

    if (mkdtemp (folder.data()) == nullptr)
        return;

    setenv ("HOME", folder.c_str(), 1);

    for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        unsetenv (variable);

    // Registered before the instance exists: it runs after everything the instance left behind is gone.
    std::atexit ([]
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    });
   #endif
}

const void* extensionData (const char* uri)
{
    const auto* data = framework()->extension_data (uri);

    if (data == nullptr || std::strcmp (uri, manifestWriterUri) != 0)
        return data;

    static const auto* frameworkWriter = static_cast<const ManifestWriter*> (data);
    static const ManifestWriter writer { [] (const char* modulePath)
    {
        useThrowawayHome();
        return frameworkWriter->describe (modulePath);
    } };

    return &writer;
}

void cleanup (LV2_Handle instance)
{
    framework()->cleanup (instance);
    UnreadEventBuffers::get().remove (instance);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || framework() == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor {
        framework()->URI,
        instantiate,
        connectPort,
        framework()->activate,
        framework()->run,
        framework()->deactivate,
        cleanup,
        extensionData,
    };

    return &descriptor;
}
