// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <vector>

/** A host's features for a new instance, completed with what the framework's
    LV2 wrapper will not start without: a URID map (one for the process where
    the host has none), a maximum block length among the options (8,192
    samples where the host names none) and the promise of bounded blocks. What
    the host offers is passed on as it is. Lives as long as the call that
    makes the instance. */
class Lv2HostFeatures
{
public:
    explicit Lv2HostFeatures (const LV2_Feature* const* hostFeatures);

    /** The completed list, ended by a null pointer. */
    const LV2_Feature* const* get() const { return features.data(); }

    /** The URID map in the list: the host's, or the process's own. */
    const LV2_URID_Map& uridMap() const { return *map; }

    /** Whether the host offers any of Ardour's own features (http://ardour.org/lv2/...). */
    bool offersArdourFeatures() const;

private:
    bool has (const char* uri) const;
    void add (const char* uri, const void* data);
    void remove (const char* uri);

    std::vector<const LV2_Feature*> features;
    std::vector<std::unique_ptr<LV2_Feature>> added;
    std::vector<LV2_Options_Option> options;
    const LV2_URID_Map* map = nullptr;
};
