// SPDX-License-Identifier: GPL-3.0-or-later
// One full repaint of the editor with the software renderer, as every open
// editor does 60 times a second. Argument: the display scale in percent.

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void repaintEditor (benchmark::State& state)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto& global = processor.state.global.get();
    global.setSetting (global.scale, static_cast<double> (state.range (0)) / 100.0);
    processor.dawInfo.inputLevel = 0.7f;
    processor.dawInfo.outputLevel = 0.4f;

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    state.counters["width"] = editor->getWidth();
    state.counters["height"] = editor->getHeight();
}
} // namespace

BENCHMARK (repaintEditor)->ArgName ("scale%")->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
