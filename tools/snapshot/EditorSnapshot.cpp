// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorSnapshot.h"

#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"

namespace EditorSnapshot
{
// Tries every type in order; the name is the text after the last "::" (the whole string when there
// is none). The text can match that name in any case, or exactly equal the index in decimal, so
// "07" matches nothing. On no match, type is left unchanged.
bool parseBlockType (const juce::String& text, Block::Type& type)
{
    for (int t = 0; t < Block::numTypes; ++t)
    {
        const auto candidate = static_cast<Block::Type> (t);
        const auto name = juce::String (blockTypeCodeStrings[candidate]).fromLastOccurrenceOf ("::", false, false);

        if (text.equalsIgnoreCase (name) || text == juce::String (t))
        {
            type = candidate;
            return true;
        }
    }

    return false;
}

// Every setting is written into the processor's state before the editor is created, so the editor
// is built from them.
juce::Image render (const Options& options)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto& state = processor.state;
    auto& global = state.global.get();

    global.setSetting (global.scale, options.scale);

    if (options.key.isNotEmpty())
        global.fromKey (options.key);

    if (options.theme == "Modern")
        state.setTheme (Themes::Modern());

    state.local.hue = options.hue;
    state.local.theme.applyHue (options.hue);
    state.local.theme.useBaseColours = options.baseColours;
    state.local.collapsed = options.collapsed;

    for (auto type : options.mutedTypes)
    {
        auto mask = state.local.getMuteMask (type);
        mask.muted = true;
        state.local.setMuteMask (type, mask);
    }

    // The defaults (0, -1) leave the mask alone. Otherwise an end below 0 becomes the total bars
    // of the arrangement loaded above: with 64 bars, begin 8 and end -1 store { false, 8, 64, 64
    // }.
    if (options.curtainBegin > 0.0 || options.curtainEnd >= 0.0)
    {
        const auto total = static_cast<double> (global.current.totalBars());
        state.local.bigMuteMask.store ({ false, options.curtainBegin, options.curtainEnd < 0.0 ? total : options.curtainEnd, total });
    }

    processor.dawInfo.inputLevel = options.inputLevel;
    processor.dawInfo.outputLevel = options.outputLevel;

    // Declared after the processor, so the editor is destroyed first.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    if (options.importKey.isNotEmpty())
    {
        if (auto* velarinEditor = dynamic_cast<VelarinAudioProcessorEditor*> (editor.get()))
        {
            // The field tells its listeners by a message, which no loop delivers here.
            velarinEditor->pages.show (Components::Pages::Page::import);
            // The false argument sends no change notification, so the preview is driven directly
            // on the next line.
            velarinEditor->topBar.importBar.keyField.setText (options.importKey, false);
            velarinEditor->mainWindow.previewImport (options.importKey);
        }
    }

    if (auto* velarinEditor = dynamic_cast<VelarinAudioProcessorEditor*> (editor.get()))
    {
        if (options.importHint.isNotEmpty())
        {
            velarinEditor->pages.show (Components::Pages::Page::import);
            velarinEditor->topBar.importBar.setHint (options.importHint);
        }

        if (options.about)
        {
            velarinEditor->aboutWindow.setVisible (true);
            velarinEditor->aboutWindow.toFront (false);
        }

        // The ring is drawn without taking keyboard focus.
        if (options.focusedBlock >= 0)
            velarinEditor->mainWindow.blockFocus.showRingWithoutFocus (options.focusedBlock);
    }

    // Includes child components, at scale 1.0 of the editor's own bounds.
    return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
}
} // namespace EditorSnapshot
