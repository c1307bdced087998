// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <chrono>
#include <memory>

// What the start-up benchmark and the process it starts both time.
namespace StartupTiming
{
using Clock = std::chrono::steady_clock;

inline double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** An instance as the plug-in makes it, with its editor. */
inline std::unique_ptr<VelarinAudioProcessor> makeProcessor()
{
    return std::make_unique<VelarinAudioProcessor> (VelarinAudioProcessorEditor::create);
}
} // namespace StartupTiming
