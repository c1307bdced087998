// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <string>

/** Gives the process a fresh HOME (and no XDG folders) for its lifetime, so
    that tests and benchmarks never read or write the real user's settings,
    arrangements or plug-in folders. Create it first thing in main(). */
class PrivateHome
{
public:
    PrivateHome()
    {
        std::string pattern = "/tmp/velarin-home-XXXXXX";

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);

        for (auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "VST3_PATH", "LV2_PATH" })
            unsetenv (variable);
    }

    ~PrivateHome()
    {
        juce::File (folder).deleteRecursively();
    }

private:
    std::string folder;

    JUCE_DECLARE_NON_COPYABLE (PrivateHome)
};
