// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/GlobalState.h"
#include "services/FileSharing.h"

#include "support/StateFixture.h"
#include "support/VarText.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
class GlobalStateTest : public FreshUserFolder
{
protected:
    static juce::File cacheFile (const char* extension)
    {
        // Builds the path "Velarin" + extension inside the cache directory that the state itself
        // uses.
        return Cache::getDirectory().getChildFile (juce::String ("Velarin") + extension);
    }
};
} // namespace

TEST_F (GlobalStateTest, FirstStartCreatesTheFilesAndUsesDefaults)
{
    // Constructing the state alone creates both files and fills in the defaults.
    Global::State state;

    EXPECT_TRUE (cacheFile (".settings").existsAsFile());
    EXPECT_TRUE (cacheFile (".arrangements").existsAsFile());

    EXPECT_EQ (static_cast<double> (state.getSetting (state.scale)), 1.0);
    EXPECT_TRUE (static_cast<bool> (state.getSetting (state.guisync)));
    EXPECT_TRUE (static_cast<bool> (state.getSetting (state.showhelp)));
    EXPECT_EQ (state.getSetting (state.guide).toString(), "midi1");
    EXPECT_FALSE (static_cast<bool> (state.getSetting (state.devmode)));
    EXPECT_FALSE (static_cast<bool> (state.getSetting (state.colorcoded)));
    EXPECT_FALSE (static_cast<bool> (state.getSetting (state.initmute)));
    EXPECT_EQ (state.getSetting (state.username).toString(), "");

    // The installation id made on first start is 32 lower-case hexadecimal characters.
    const auto id = state.getSetting (state.uuid).toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));

    EXPECT_EQ (state.current.name, "Default");
    // The default arrangement has 13 blocks, as the export test's markers also show.
    EXPECT_EQ (state.current.blocks.size(), 13u);
    EXPECT_EQ (state.current.genre, Genre::PopRockDisco);
    EXPECT_EQ (state.genre, Genre::PopRockDisco);
    EXPECT_FALSE (state.current.modified);
    EXPECT_EQ (state.posOffset.load(), 0.0);
    EXPECT_EQ (state.editorWidth, 0.0f);
}

TEST_F (GlobalStateTest, AProcessThatChangesNothingWritesNothing)
{
    {
        // The first state is made and dropped, so both files exist before the stamps are taken.
        Global::State firstStart; // seeds the library and makes the installation's id
    }

    // Stamps tell replacements apart even when the content is the same, so equal stamps afterwards
    // show the file was not rewritten at all.
    const auto settingsBefore = FileSharing::Stamp::of (cacheFile (".settings"));
    const auto storeBefore = FileSharing::Stamp::of (cacheFile (".arrangements"));
    ASSERT_TRUE (settingsBefore.exists && storeBefore.exists);

    {
        // A host's plug-in scan: the shared state made and dropped at once.
        Global::State scan;
    }

    EXPECT_EQ (FileSharing::Stamp::of (cacheFile (".settings")), settingsBefore);
    EXPECT_EQ (FileSharing::Stamp::of (cacheFile (".arrangements")), storeBefore);
}

TEST_F (GlobalStateTest, SettingsSurviveTheNextProcess)
{
    juce::String id;

    {
        Global::State state;
        id = state.getSetting (state.uuid).toString();
        // The scale is changed in one state; the next state, made after this one is gone, reads it
        // back from the file.
        state.setSetting (state.scale, 1.25);
    }

    Global::State state;
    EXPECT_EQ (state.getSetting (state.uuid).toString(), id);
    EXPECT_EQ (static_cast<double> (state.getSetting (state.scale)), 1.25);

    // Defaults are never written into the file.
    EXPECT_EQ (state.settings.getVarPointer (state.guisync), nullptr);
}

TEST_F (GlobalStateTest, AScaleNoEditorCouldBeDrawnAtReadsAsOne)
{
    struct Case
    {
        juce::var stored;
        double scale;
    };

    // Finite positive values round-trip, and numeric text such as "1.5" is parsed. NaN, infinity,
    // text too large for a double, zero, negatives, 1e9, non-numeric text and a void var all read
    // as 1.0.
    const std::vector<Case> cases {
        { 1.25, 1.25 }, { 2.0, 2.0 }, { "1.5", 1.5 }, { 0.75, 0.75 },
        { std::numeric_limits<double>::quiet_NaN(), 1.0 }, { std::numeric_limits<double>::infinity(), 1.0 },
        { "nan", 1.0 }, { "1e999", 1.0 }, { 0.0, 1.0 }, { -1.5, 1.0 }, { 1.0e9, 1.0 }, { "abc", 1.0 },
        { juce::var(), 1.0 },
    };

    Global::State state;

    for (const auto& c : cases)
    {
        // The same state is reused for every case, so each stored value replaces the last one.
        state.setSetting (state.scale, c.stored);
        EXPECT_EQ (state.getScale(), c.scale) << describe (c.stored);
    }
}

TEST_F (GlobalStateTest, KeysCarryTheUserName)
{
    Global::State state;
    state.setSetting (state.username, "Studio 7");
    // Block 1's height and the genre are changed so the round trip through the key has something
    // to show.
    state.current.blocks[1].height = { 1, 6 };
    state.current.genre = state.genre = Genre::Ambient;

    const auto key = state.toKey();

    auto copy = Arrangements::getEmptyArrangement (Genre::PopRockDisco);
    // The key decrypts into a separate arrangement, and that copy carries the user name.
    ASSERT_EQ (copy.decrypt (EncryptedArrangement (key)), 0);
    EXPECT_EQ (copy.userName, "Studio 7");

    // The blocks are cleared first, so seeing 13 blocks afterwards proves fromKey rebuilt them
    // from the key.
    state.current.blocks.clear();
    state.fromKey (key);
    EXPECT_EQ (state.current.blocks.size(), 13u);
    EXPECT_EQ (state.current.blocks[1].height, (Block::Height { 1, 6 }));
    EXPECT_EQ (state.current.genre, Genre::Ambient);
    // fromKey sets both the arrangement's genre and the state's own genre.
    EXPECT_EQ (state.genre, Genre::Ambient);
    EXPECT_EQ (state.current.userName, "Studio 7");
}

TEST_F (GlobalStateTest, TextThatIsNoKeyChangesNothing)
{
    Global::State state;
    const auto before = state.toKey();

    // These include empty text, plain text and texts with "$Velarin$" separators in the wrong
    // shape; none of them may alter the state.
    for (const auto* text : { "", "hello", "Song$Velarin$abc", "Song$Velarin$a-b$", "a$Velarin$b$c$d$e$Velarin$f$" })
    {
        state.fromKey (text);
        EXPECT_EQ (state.toKey(), before) << text;
    }
}

TEST_F (GlobalStateTest, BlockNamesFollowTheGenreAndTheUser)
{
    Global::State state;

    EXPECT_EQ (state.getBlockName (Block::Type::Chorus, Genre::EDMHouseElectronic), "Drop");
    EXPECT_EQ (state.getBlockName (Block::Type::Bridge, Genre::EDMHouseElectronic), "Break");
    EXPECT_EQ (state.getBlockName (Block::Type::Outro, Genre::UserDefined), "Outro/Fade Out");

    // A user-defined name is stored in the settings under "usergenre6" for Outro. Only the
    // UserDefined genre reads it, as the PopRockDisco line after it shows.
    state.setUserDefinedBlockName (Block::Type::Outro, "Ending");
    EXPECT_EQ (state.getBlockName (Block::Type::Outro, Genre::UserDefined), "Ending");
    EXPECT_EQ (state.getBlockName (Block::Type::Outro, Genre::PopRockDisco), "Outro/Fade Out");
    EXPECT_EQ (state.settings["usergenre6"].toString(), "Ending");
}
