// SPDX-License-Identifier: GPL-3.0-or-later
// The centre of the editor: the row of blocks as a model of the shared song,
// the overlays above it, the track name and the picture of the song.

#include "editor/MainWindow.h"
#include "editor/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "services/Callbacks.h"

#include "support/StateFixture.h"

#include <gtest/gtest.h>

using T = Block::Type;

namespace
{
// Helpers shared by the tests below: building an editor, loading a song, and reading the block
// types from the row and from the shared song.
class MainWindowTest : public FreshUserFolder
{
protected:
    static std::unique_ptr<VelarinAudioProcessorEditor> editorFor (VelarinAudioProcessor& processor)
    {
        // `createEditor` returns the framework base type. The cast yields a null pointer if the
        // editor is of another type, and the `unique_ptr` takes ownership either way.
        return std::unique_ptr<VelarinAudioProcessorEditor> (
            dynamic_cast<VelarinAudioProcessorEditor*> (processor.createEditor()));
    }

    static void setSong (State& state, const Arrangement& song)
    {
        // Stores the song as an encrypted arrangement. It then fires the global arrangement
        // callback so that whatever listens for arrangement changes sees the new song.
        state.setArrangement (EncryptedArrangement (song.encryptRAW ({})));
        state.global->callbacks.trigger (Callbacks::Global::arrangement);
    }

    /** The type of the block component at each position of the row. */
    static std::vector<T> rowOf (Components::MainWindow& window)
    {
        std::vector<T> types;

        // Positions without a block component are skipped, so the result can be shorter than
        // `getNumItems()`.
        for (int i = 0; i < window.getNumItems(); ++i)
            if (auto* block = window.findBlockComponent (i))
                types.push_back (static_cast<T> (block->getInfo().type));

        return types;
    }

    static std::vector<T> songOf (const State& state)
    {
        std::vector<T> types;

        // Reads the song held in the shared global state, not the editor's row.
        for (const auto& block : state.global->current.blocks)
            types.push_back (block.type);

        return types;
    }
};

Arrangement threeBlocks()
{
    // Lengths are indexed by block type. Every type gets Eight, except Intro with Four and Chorus
    // with Sixteen, giving the three blocks 4, 8 and 16 bars.
    std::vector<Length> lengths (8, Length::Eight);
    lengths[static_cast<size_t> (T::Intro)] = Length::Four;
    lengths[static_cast<size_t> (T::Chorus)] = Length::Sixteen;
    return Arrangement ("Three", Genre::PopRockDisco, { T::Intro, T::Verse, T::Chorus }, lengths);
}
} // namespace

TEST_F (MainWindowTest, BlocksAreAsWideAsTheyAreLong)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    setSong (processor.state, threeBlocks());
    auto editor = editorFor (processor);
    auto& window = editor->mainWindow;

    ASSERT_EQ (window.getNumItems(), 3);
    const auto intro = window.blockRow.getPlaceholderBounds (0).getWidth();
    const auto verse = window.blockRow.getPlaceholderBounds (1).getWidth();
    const auto chorus = window.blockRow.getPlaceholderBounds (2).getWidth();

    // 4 : 8 : 16 bars across the 1070 pixels less the row's margins (to whole pixels).
    EXPECT_NEAR (verse / static_cast<double> (intro), 2.0, 0.02);
    EXPECT_NEAR (chorus / static_cast<double> (intro), 4.0, 0.02);
    // The widths must add up to 1062, which is 1070 less 4 pixels of margin on each side, within 1
    // pixel of rounding.
    EXPECT_NEAR (intro + verse + chorus, 1070 - 2 * 4, 1);
}

TEST_F (MainWindowTest, AnEditInOneInstanceRebuildsTheRowOfEveryOpenEditor)
{
    // The second instance gets no song of its own. Its row must follow the first instance's edits
    // through the shared global state.
    VelarinAudioProcessor first { VelarinAudioProcessorEditor::create }, second { VelarinAudioProcessorEditor::create };
    setSong (first.state, threeBlocks());
    auto firstEditor = editorFor (first);
    auto secondEditor = editorFor (second);

    // Bridge takes the default length of Eight, so the total becomes 4 + 8 + 8 + 16 = 36 bars.
    first.state.insertBlock (T::Bridge, 1);
    EXPECT_EQ (rowOf (secondEditor->mainWindow), (std::vector<T> { T::Intro, T::Bridge, T::Verse, T::Chorus }));
    EXPECT_EQ (secondEditor->mainWindow.positionMarker.totalBars, 4 + 8 + 8 + 16);

    // The overlays lie above the rebuilt row.
    auto& window = secondEditor->mainWindow;
    // A higher child index is painted above a lower one. The curtain must be above the row and the
    // marker above the curtain, even after the row was rebuilt.
    EXPECT_GT (window.getIndexOfChildComponent (&window.muteCurtain), window.getIndexOfChildComponent (&window.blockRow));
    EXPECT_GT (window.getIndexOfChildComponent (&window.positionMarker), window.getIndexOfChildComponent (&window.muteCurtain));

    first.state.undo();
    EXPECT_EQ (rowOf (secondEditor->mainWindow), (std::vector<T> { T::Intro, T::Verse, T::Chorus }));
}

TEST_F (MainWindowTest, ADroppedBlockMovesInTheSongAndTheMoveCanBeUndone)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    setSong (processor.state, threeBlocks());
    auto editor = editorFor (processor);
    auto& window = editor->mainWindow;

    // Moves the Intro from the front to the end.
    window.moveItem (0, 2);
    EXPECT_EQ (songOf (processor.state), (std::vector<T> { T::Verse, T::Chorus, T::Intro }));
    EXPECT_EQ (rowOf (window), songOf (processor.state));
    EXPECT_TRUE (processor.state.global->current.modified);

    // Dropping a block on its own place, or the only block anywhere, changes nothing.
    window.moveItem (1, 1);
    EXPECT_EQ (songOf (processor.state), (std::vector<T> { T::Verse, T::Chorus, T::Intro }));

    // A single undo restores the original order. The earlier no-op move therefore left no undo
    // step of its own.
    processor.state.undo();
    EXPECT_EQ (rowOf (window), (std::vector<T> { T::Intro, T::Verse, T::Chorus }));
}

TEST_F (MainWindowTest, ThePictureOfTheSongLeavesTheInstanceAsItWas)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto& global = processor.state.global.get();
    global.setSetting (global.colorcoded, true);
    global.setSetting (global.scale, 1.5);
    setSong (processor.state, threeBlocks());
    auto editor = editorFor (processor);
    auto& window = editor->mainWindow;
    auto& local = processor.state.local;

    // Mutes part of the Verse, sets a hue, and records the bounds, the local tree and a theme
    // colour, so the snapshot can be checked for side effects.
    local.setMuteMask (T::Verse, { true, 2, 6, 8 });
    local.hue = 0.25f;
    local.theme.applyHue (0.25f);
    const auto bounds = window.getBounds();
    const auto treeBefore = local.toTree().toXmlString();
    const auto themeBefore = local.theme.getColour (8);

    // Everything compared after this call must be restored: bounds, local state, theme, the
    // snapshotting flag, the live view and the overlays.
    const auto picture = window.getSnapshot();

    EXPECT_NEAR (picture.getWidth(), 2140, 1);
    EXPECT_NEAR (picture.getHeight(), 280, 1);
    EXPECT_EQ (window.getBounds(), bounds);
    EXPECT_EQ (local.toTree().toXmlString(), treeBefore);
    EXPECT_EQ (local.theme.getColour (8), themeBefore);
    EXPECT_FALSE (local.snapshotting);
    EXPECT_TRUE (window.liveView);
    EXPECT_TRUE (window.positionMarker.isVisible() && window.muteCurtain.isVisible());

    // The picture shows every block open in the plain block colour: the Verse
    // muted here shines there, and no block is tinted by its type.
    const auto plain = local.theme.getColour (6);
    int plainPixels = 0;

    // Samples every fourth pixel along the middle row. More than half of the samples must be the
    // plain block colour; for example, 2140 pixels give 535 samples, so more than 267 must match.
    for (int x = 0; x < picture.getWidth(); x += 4)
        plainPixels += picture.getPixelAt (x, picture.getHeight() / 2) == plain ? 1 : 0;

    EXPECT_GT (plainPixels, picture.getWidth() / 4 / 2);

    // The live row is back as it was: the Verse is veiled again.
    auto* verse = window.findBlockComponent (1);
    ASSERT_NE (verse, nullptr);
    EXPECT_TRUE (verse->getInfo().muted);
}

TEST_F (MainWindowTest, TheTrackNameShowsOnlyWhenTheHostToldOneAndTheEditorIsExpanded)
{
    VelarinAudioProcessor processor { VelarinAudioProcessorEditor::create };
    auto editor = editorFor (processor);
    auto& window = editor->mainWindow;
    const auto textColour = processor.state.local.theme.getColour (3);

    // Counts text-colour pixels in the top 20 rows, x 16 to 199.
    const auto textPixels = [&]
    {
        const auto image = window.createComponentSnapshot ({ 0, 0, window.getWidth(), 20 }, true, 1.0f);
        int count = 0;

        // Where the name starts, right of the curtain's begin handle, which is white too.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 16; x < 200; ++x)
                count += image.getPixelAt (x, y) == textColour ? 1 : 0;

        return count;
    };

    const auto without = textPixels();

    juce::AudioProcessor::TrackProperties properties;
    properties.name = "Lead Guitar";
    processor.updateTrackProperties (properties);
    // A named track must add more than 20 text pixels over the unnamed baseline.
    EXPECT_GT (textPixels(), without + 20);

    // Collapsing the editor hides the name again, bringing the count back to the baseline.
    processor.state.local.collapsed = true;
    EXPECT_EQ (textPixels(), without);
}
