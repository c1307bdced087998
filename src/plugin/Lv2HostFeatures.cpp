// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/Lv2HostFeatures.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
/** The URID map of hosts that have none: one for the process, so that an id
    means the same to every instance. */
class FallbackUridMap
{
public:
    // Returns the feature of the one map the process keeps; the function-local static is built on
    // the first call, and C++ makes that first construction happen once even when instances are
    // made on several threads.
    static LV2_URID_Map* get()
    {
        static FallbackUridMap map;
        return &map.feature;
    }

private:
    // Numbers each new URI one above the count already held, so the first URI gets 1, the second
    // 2, and so on; zero is never handed out. try_emplace leaves an existing entry as it is, so a
    // URI asked for again keeps its first id. The lock makes concurrent callers see one numbering.
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<FallbackUridMap*> (handle);
        const std::lock_guard<std::mutex> lock (self.mutex);
        return self.ids.try_emplace (uri, static_cast<LV2_URID> (self.ids.size() + 1)).first->second;
    }

    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    // The handle is this object itself, which the static in get() keeps in place for the life of
    // the process.
    LV2_URID_Map feature { this, map };
};

// What an instance announces to the framework where the host names no maximum.
constexpr std::int32_t fallbackMaxBlockLength = 8192;

bool isFeature (const LV2_Feature* feature, const char* uri)
{
    return std::strcmp (feature->URI, uri) == 0;
}

template <typename Data>
const Data* featureData (const std::vector<const LV2_Feature*>& features, const char* uri)
{
    // Takes the first entry with the URI and casts its data to the type the caller names.
    for (const auto* feature : features)
        if (isFeature (feature, uri))
            return static_cast<const Data*> (feature->data);

    return nullptr;
}
} // namespace

// Only the pointers to the host's features are copied; the LV2_Feature records stay the host's, so
// the host must keep them alive while the instance is made.
Lv2HostFeatures::Lv2HostFeatures (const LV2_Feature* const* hostFeatures)
{
    for (auto* feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
        features.push_back (*feature);

    map = featureData<LV2_URID_Map> (features, LV2_URID__map);

    if (map == nullptr)
    {
        map = FallbackUridMap::get();
        add (LV2_URID__map, map);
    }

    // The key is mapped through whichever map is in use, so the host's own ids are compared with
    // ids from the same map.
    const auto maxBlockLength = map->map (map->handle, LV2_BUF_SIZE__maxBlockLength);
    bool hasMaximum = false;

    // A list of options ends with an empty one.
    if (const auto* hostOptions = featureData<LV2_Options_Option> (features, LV2_OPTIONS__options))
        for (auto* option = hostOptions; option->key != 0 || option->value != nullptr; ++option)
        {
            // Every host option is kept, so that a list completed below still carries all of them.
            options.push_back (*option);
            hasMaximum = hasMaximum || option->key == maxBlockLength;
        }

    if (! hasMaximum)
    {
        // The value points at a constexpr with static storage, which outlives every instance; the
        // empty option that follows ends the list.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, maxBlockLength, sizeof (fallbackMaxBlockLength),
                             map->map (map->handle, LV2_ATOM__Int), &fallbackMaxBlockLength });
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
        // The host's options entry is dropped so the framework finds only the completed list.
        // options.data() stays valid because nothing is pushed into options after this.
        remove (LV2_OPTIONS__options);
        add (LV2_OPTIONS__options, options.data());
    }

    // Checked before the null terminator is pushed, so isFeature is never handed a null pointer
    // here.
    if (! has (LV2_BUF_SIZE__boundedBlockLength))
        add (LV2_BUF_SIZE__boundedBlockLength, nullptr);

    features.push_back (nullptr);
}

bool Lv2HostFeatures::has (const char* uri) const
{
    return std::any_of (features.begin(), features.end(), [uri] (const LV2_Feature* feature) { return isFeature (feature, uri); });
}

bool Lv2HostFeatures::offersArdourFeatures() const
{
    // The null check is needed here because this runs after the constructor has ended the list
    // with a null pointer.
    constexpr const char* prefix = "http://ardour.org/lv2/";
    return std::any_of (features.begin(), features.end(), [prefix] (const LV2_Feature* feature)
                        { return feature != nullptr && feature->URI != nullptr
                                 && std::strncmp (feature->URI, prefix, std::strlen (prefix)) == 0; });
}

void Lv2HostFeatures::add (const char* uri, const void* data)
{
    // Each added record is owned through a unique_ptr, so its address does not move when added
    // grows, and the pointer kept in features stays valid while this object lives.
    added.push_back (std::make_unique<LV2_Feature> (LV2_Feature { uri, const_cast<void*> (data) }));
    features.push_back (added.back().get());
}

void Lv2HostFeatures::remove (const char* uri)
{
    // Every entry with the URI is removed, not just the first.
    features.erase (std::remove_if (features.begin(), features.end(),
                                    [uri] (const LV2_Feature* feature) { return isFeature (feature, uri); }),
                    features.end());
}
