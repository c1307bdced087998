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
//
// Everything else (instances, state, the editor's instance access) is the
// framework's own, with the same instance handles.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    /** The instance's buffer, made when first asked for (hosts connect ports
        while they set an instance up, not for every block). */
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
    // As large as the framework asks hosts to make the port; 8-byte aligned like every atom.
    union Buffer
    {
        LV2_Atom_Sequence atom;
        std::uint64_t words[2048];
    };

    std::mutex mutex;
    std::map<LV2_Handle, std::unique_ptr<Buffer>> buffers;
};

/** The URID map of hosts that have none: one for the process, so that an id
    means the same to every instance. */
class FallbackUridMap
{
public:
    static LV2_URID_Map* get()
    {
        static FallbackUridMap map;
        return &map.feature;
    }

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<FallbackUridMap*> (handle);
        const std::lock_guard<std::mutex> lock (self.mutex);
        return self.ids.try_emplace (uri, static_cast<LV2_URID> (self.ids.size() + 1)).first->second;
    }

    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature { this, map };
};

// What an instance announces to the framework where the host names no maximum.
constexpr std::int32_t fallbackMaxBlockLength = 8192;

template <typename Data>
const Data* featureData (const std::vector<const LV2_Feature*>& features, const char* uri)
{
    for (const auto* feature : features)
        if (std::strcmp (feature->URI, uri) == 0)
            return static_cast<const Data*> (feature->data);

    return nullptr;
}

/** The host's features, completed with what the framework needs to start. */
class CompletedFeatures
{
public:
    explicit CompletedFeatures (const LV2_Feature* const* hostFeatures)
    {
        for (auto* feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
            features.push_back (*feature);

        const auto* map = featureData<LV2_URID_Map> (features, LV2_URID__map);

        if (map == nullptr)
        {
            map = FallbackUridMap::get();
            add (LV2_URID__map, map);
        }

        const auto maxBlockLength = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
        bool hasMaximum = false;

        if (const auto* hostOptions = featureData<LV2_Options_Option> (features, LV2_OPTIONS__options))
            for (auto* option = hostOptions; option->key != 0 || option->value != nullptr; ++option)
            {
                options.push_back (*option);
                hasMaximum = hasMaximum || option->key == maxBlockLength;
            }

        if (! hasMaximum)
        {
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, maxBlockLength, sizeof (fallbackMaxBlockLength),
                                 map->map (map->handle, LV2_ATOM__Int), &fallbackMaxBlockLength });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            remove (LV2_OPTIONS__options);
            add (LV2_OPTIONS__options, options.data());
        }

        if (! has (LV2_BUF_SIZE__boundedBlockLength))
            add (LV2_BUF_SIZE__boundedBlockLength, nullptr);

        features.push_back (nullptr);
    }

    const LV2_Feature* const* get() const { return features.data(); }

private:
    bool has (const char* uri) const
    {
        for (const auto* feature : features)
            if (std::strcmp (feature->URI, uri) == 0)
                return true;

        return false;
    }

    void add (const char* uri, const void* data)
    {
        added.push_back (std::make_unique<LV2_Feature> (LV2_Feature { uri, const_cast<void*> (data) }));
        features.push_back (added.back().get());
    }

    void remove (const char* uri)
    {
        features.erase (std::remove_if (features.begin(), features.end(),
                                        [uri] (const LV2_Feature* feature) { return std::strcmp (feature->URI, uri) == 0; }),
                        features.end());
    }

    std::vector<const LV2_Feature*> features;
    std::vector<std::unique_ptr<LV2_Feature>> added;
    std::vector<LV2_Options_Option> options;
};

const LV2_Descriptor* framework()
{
    static const auto* descriptor = velarinFrameworkLv2Descriptor (0);
    return descriptor;
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const CompletedFeatures completed (features);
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
        framework()->extension_data,
    };

    return &descriptor;
}
