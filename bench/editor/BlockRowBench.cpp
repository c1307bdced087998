// SPDX-License-Identifier: GPL-3.0-or-later
// The block row at its largest: 32 blocks, eight of one type. What a musician
// feels when editing a long song: rebuilding the row after an edit, one
// handled mouse move (which makes every block of the type reload), and the
// full repaint every open editor does 60 times a second.

#include "editor/MainWindow.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
using T = Block::Type;

/** 32 blocks, eight of them Verses. */
juce::String longSong()
{
    std::vector<T> types;

    for (int i = 0; i < 32; ++i)
        types.push_back (i % 4 == 1 ? T::Verse : static_cast<T> ((i % 7) + 1));

    return Arrangement ("Long", Genre::PopRockDisco, types, std::vector<Length> (8, Length::Eight)).encryptRAW ({});
}

struct Editor
{
    explicit Editor (double scale)
    {
        auto& global = processor.state.global.get();
        global.setSetting (global.scale, scale);
        global.fromKey (longSong());
        processor.state.local.setMuteMask (T::Chorus, { true, 0, 8, 8 });
        editor.reset (dynamic_cast<VelarinAudioProcessorEditor*> (processor.createEditor()));
    }

    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    std::unique_ptr<VelarinAudioProcessorEditor> editor;
};

void rebuildRow (benchmark::State& state)
{
    Editor e (1.0);

    for (auto _ : state)
        e.editor->mainWindow.receiveUpdate();

    state.counters["blocks"] = static_cast<double> (e.editor->mainWindow.getNumItems());
}

void mouseMoveOnABlockOfAnEightfoldType (benchmark::State& state)
{
    Editor e (1.0);
    auto* block = e.editor->mainWindow.findBlockComponent (1);

    if (block == nullptr)
    {
        state.SkipWithError ("no block component");
        return;
    }

    int step = 0;

    for (auto _ : state)
    {
        // Across the bright part of the building, where every move changes the hover flags.
        const juce::Point<float> at (static_cast<float> (5 + (step++ % 20)), static_cast<float> (block->getHeight() / 2));
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent move (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, block, block, now, at, now, 0, false);
        block->moveReady = true;
        block->mouseMove (move);
    }
}

void repaintEditorWithALongSong (benchmark::State& state)
{
    Editor e (static_cast<double> (state.range (0)) / 100.0);
    auto& editor = *e.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    }

    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
}
} // namespace

BENCHMARK (rebuildRow)->Unit (benchmark::kMicrosecond);
BENCHMARK (mouseMoveOnABlockOfAnEightfoldType)->Unit (benchmark::kMicrosecond);
BENCHMARK (repaintEditorWithALongSong)->ArgName ("scale%")->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
