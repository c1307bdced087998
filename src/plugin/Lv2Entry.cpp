// SPDX-License-Identifier: GPL-3.0-or-later
// The LV2 module's entry points: the framework's plug-in and editor, with an
// instance of our own around each of the framework's.
// - Ardour reports the transport's position by bar and beat within the bar,
//   which the framework's wrapper does not read: each block's events reach it
//   with the position in beats added (Lv2PositionBeats), read as Ardour means
//   it where the host offers Ardour's features.
// - Hosts that run a plug-in over audio files with nothing else (lilv's
//   lv2apply, for one) connect audio and control ports only and offer no
//   features, as the module's description allows (see
//   cmake/Lv2Description.cmake). The framework reads no events from an
//   unconnected input, but writes its outgoing events through whatever the
//   output port holds: an instance whose output is not connected writes them
//   into a buffer of its own, which nothing reads (the plug-in sends nothing a
//   host needs there). And the framework will not start without a URID map, a
//   maximum block length and the promise of bounded blocks: an instance is
//   given those the host does not offer (Lv2HostFeatures).
// - The framework's manifest writer, run after every build of the module,
//   makes an instance to describe the plug-in, and an instance reads and
//   writes the user's settings and arrangements. In that process they go to a
//   throwaway home folder, so that a build never touches the builder's own.
//
// Everything the host hands an instance reaches the framework's instance,
// and the editor reaches it through the host's instance access as before.

#include "plugin/Lv2HostFeatures.h"
#include "plugin/Lv2PositionBeats.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The framework's own entry points, renamed where the build compiles them.
extern "C" const LV2_Descriptor* velarinFrameworkLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* velarinFrameworkLv2UiDescriptor (uint32_t index);

namespace
{
// Ports of the stereo layout the description is written for: audio in 0-1,
// audio out 2-3, events in 4, events out 5.
constexpr uint32_t eventInputPort = 4;
constexpr uint32_t eventOutputPort = 5;

const LV2_Descriptor* framework()
{
    static const auto* descriptor = velarinFrameworkLv2Descriptor (0);
    return descriptor;
}

/** What the module keeps beside the framework's instance. */
struct Instance
{
    Instance (LV2_Handle frameworkInstance, const LV2_URID_Map& map, bool hostIsArdour)
        : handle (frameworkInstance), positions (map, hostIsArdour)
    {
        // Room for an empty sequence and more: the framework takes the size it
        // finds as the room it may write into, and writes less when there is none.
        unreadEvents.atom.atom.size = sizeof (unreadEvents) - sizeof (LV2_Atom);
        unreadEvents.atom.atom.type = 0;
    }

    LV2_Handle handle;
    Lv2PositionBeats positions;
    const LV2_Atom_Sequence* hostEvents = nullptr;

    // Larger than the framework asks hosts to make the port; 8-byte aligned like every atom.
    union
    {
        LV2_Atom_Sequence atom;
        std::uint64_t words[2048];
    } unreadEvents;
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const Lv2HostFeatures completed (features);
    auto* handle = framework()->instantiate (descriptor, sampleRate, bundlePath, completed.get());

    if (handle == nullptr)
        return nullptr;

    auto* instance = new Instance (handle, completed.uridMap(), completed.offersArdourFeatures());
    framework()->connect_port (handle, eventOutputPort, &instance->unreadEvents);
    return instance;
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = instanceOf (handle);

    if (port == eventInputPort)
    {
        // Handed on with every block, completed.
        instance.hostEvents = static_cast<const LV2_Atom_Sequence*> (data);
        return;
    }

    if (port == eventOutputPort && data == nullptr)
        data = &instance.unreadEvents;

    framework()->connect_port (instance.handle, port, data);
}

void run (LV2_Handle handle, uint32_t numSamples)
{
    auto& instance = instanceOf (handle);
    const auto* events = instance.positions.complete (instance.hostEvents);
    framework()->connect_port (instance.handle, eventInputPort, const_cast<LV2_Atom_Sequence*> (events));
    framework()->run (instance.handle, numSamples);
}

void activate (LV2_Handle handle)   { framework()->activate (instanceOf (handle).handle); }
void deactivate (LV2_Handle handle) { framework()->deactivate (instanceOf (handle).handle); }

void cleanup (LV2_Handle handle)
{
    auto* instance = &instanceOf (handle);
    framework()->cleanup (instance->handle);
    delete instance;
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

    if (data == nullptr)
        return nullptr;

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
    {
        static const auto* frameworkState = static_cast<const LV2_State_Interface*> (data);
        static const LV2_State_Interface state {
            [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle host, uint32_t flags,
                const LV2_Feature* const* features)
            { return frameworkState->save (instanceOf (handle).handle, store, host, flags, features); },
            [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle host, uint32_t flags,
                const LV2_Feature* const* features)
            { return frameworkState->restore (instanceOf (handle).handle, retrieve, host, flags, features); }
        };

        return &state;
    }

    if (std::strcmp (uri, manifestWriterUri) == 0)
    {
        static const auto* frameworkWriter = static_cast<const ManifestWriter*> (data);
        static const ManifestWriter writer { [] (const char* modulePath)
        {
            useThrowawayHome();
            return frameworkWriter->describe (modulePath);
        } };

        return &writer;
    }

    // The framework has no other extension; any would take no instance.
    return data;
}

const LV2UI_Descriptor* frameworkUi()
{
    static const auto* descriptor = velarinFrameworkLv2UiDescriptor (0);
    return descriptor;
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    // The editor finds its processor through the host's instance access: the
    // framework's instance, inside ours.
    std::vector<LV2_Feature> copies;
    std::vector<const LV2_Feature*> list;

    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        copies.push_back (**feature);

    for (auto& feature : copies)
    {
        if (std::strcmp (feature.URI, LV2_INSTANCE_ACCESS_URI) == 0 && feature.data != nullptr)
            feature.data = instanceOf (feature.data).handle;

        list.push_back (&feature);
    }

    list.push_back (nullptr);
    return frameworkUi()->instantiate (descriptor, pluginUri, bundlePath, write, controller, widget, list.data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || framework() == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor {
        framework()->URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
    };

    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0 || frameworkUi() == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor {
        frameworkUi()->URI, instantiateUi, frameworkUi()->cleanup, frameworkUi()->port_event, frameworkUi()->extension_data,
    };

    return &descriptor;
}
