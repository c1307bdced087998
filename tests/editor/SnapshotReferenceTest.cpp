// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's look, pixel for pixel: each case is drawn off screen as the
// snapshot tool draws it and compared with a reference picture kept beside
// this file. Work on how the editor paints (what is repainted, caching,
// opaque components) must leave every picture as it is. A deliberate change
// of the look renews the pictures: run this test with
// VELARIN_UPDATE_SNAPSHOTS=1 and look at what changed before committing.

#include "EditorSnapshot.h"

#include "support/ColourChecks.h"
#include "support/StateFixture.h"

#include <gtest/gtest.h>

namespace
{
// One parameter of the suite: `name` names the reference PNG and the test, and `options` is handed
// to EditorSnapshot::render.
struct SnapshotCase
{
    const char* name;
    EditorSnapshot::Options options;
};

// Builds a song key with the most blocks an arrangement allows, so the picture shows a crowded
// song.
juce::String longSongKey()
{
    std::vector<Block::Type> types;

    for (int i = 0; i < Arrangement::maxBlocks; ++i)
        types.push_back (static_cast<Block::Type> ((i * 5) % Block::numTypes));

    std::vector<Length> lengths { Length::Four, Length::Eight, Length::Two, Length::Sixteen,
                                  Length::Four, Length::Eight, Length::One, Length::Four };
    // Pads the eight given lengths with Four up to one length for each block type.
    lengths.resize (Block::numTypes, Length::Four);
    return Arrangement ("Every Track", Genre::PopRockDisco, types, lengths).encryptRAW (Arrangement::ownUserName);
}

std::vector<SnapshotCase> cases()
{
    using T = Block::Type;
    std::vector<SnapshotCase> all;

    // Each case starts from default options and changes only the fields its lambda sets.
    const auto add = [&all] (const char* name, auto&& configure)
    {
        EditorSnapshot::Options options;
        configure (options);
        all.push_back ({ name, options });
    };

    // The scales 0.75 and 1.5 and both themes are covered, as well as a long song, muting, meters,
    // curtain, focus, a collapsed window and the about and import views.
    add ("normal-0.75", [] (auto& o) { o.scale = 0.75; });
    add ("normal-1.5", [] (auto& o) { o.scale = 1.5; });
    add ("modern-0.75", [] (auto& o) { o.scale = 0.75; o.theme = "Modern"; });
    add ("modern-1.5", [] (auto& o) { o.scale = 1.5; o.theme = "Modern"; });
    add ("long-muted-1.0", [] (auto& o) { o.key = longSongKey(); o.mutedTypes = { T::Chorus, T::Bridge }; });
    add ("long-muted-modern-1.5", [] (auto& o)
    {
        o.scale = 1.5;
        o.theme = "Modern";
        o.key = longSongKey();
        o.mutedTypes = { T::Verse, T::Outro };
        o.hue = 0.375f;
    });
    add ("meters-curtain-focus-1.0", [] (auto& o)
    {
        o.inputLevel = 0.8f;
        o.outputLevel = 0.35f;
        o.curtainBegin = 4.0;
        o.curtainEnd = 20.0;
        o.focusedBlock = 2;
    });
    add ("collapsed-1.5", [] (auto& o) { o.scale = 1.5; o.collapsed = true; });
    add ("about-1.0", [] (auto& o) { o.about = true; });
    add ("import-1.0", [] (auto& o) { o.importKey = longSongKey(); });
    return all;
}

juce::File referenceFolder()
{
    // VELARIN_SOURCE_DIR places the references in the source tree, beside this file, so renewed
    // pictures can be committed.
    return juce::File (VELARIN_SOURCE_DIR).getChildFile ("tests/editor/snapshots");
}

bool save (const juce::Image& image, const juce::File& file)
{
    // The file is deleted first because a juce::FileOutputStream opened on an existing file writes
    // at its end, which would leave old bytes in place.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// FreshUserFolder gives every case an empty user folder, so settings written by one case cannot
// change the look of the next.
class SnapshotReferenceTest : public FreshUserFolder,
                              public ::testing::WithParamInterface<SnapshotCase>
{
};

TEST_P (SnapshotReferenceTest, TheEditorLooksAsItsReferencePicture)
{
    const auto& [name, options] = GetParam();
    const auto reference = referenceFolder().getChildFile (juce::String (name) + ".png");
    // Both pictures are converted to ARGB, so the drawn one and the one loaded from the PNG
    // compare in the same pixel format.
    const auto actual = EditorSnapshot::render (options).convertedToFormat (juce::Image::ARGB);

    // In update mode the drawn picture replaces the reference and the case is skipped without
    // comparing.
    if (juce::SystemStats::getEnvironmentVariable ("VELARIN_UPDATE_SNAPSHOTS", {}) == "1")
    {
        ASSERT_TRUE (referenceFolder().createDirectory());
        ASSERT_TRUE (save (actual, reference));
        GTEST_SKIP() << "renewed " << reference.getFullPathName();
    }

    ASSERT_TRUE (reference.existsAsFile()) << reference.getFullPathName();
    const auto expected = juce::ImageFileFormat::loadFrom (reference).convertedToFormat (juce::Image::ARGB);
    // A size mismatch stops here; the pixel loop below reads `expected` at the coordinates of
    // `actual`.
    ASSERT_EQ (actual.getBounds(), expected.getBounds());

    // Builds with other optimisation (the sanitizers') may round an
    // anti-aliased edge one step differently; nothing else may differ.
    constexpr int tolerance = 2;
    int differing = 0;
    juce::Point<int> first;

    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            // Counts every pixel outside the tolerance; the post-increment is 0 only for the first
            // one, so `first` keeps its position.
            if (! near (actual.getPixelAt (x, y), expected.getPixelAt (x, y), tolerance) && differing++ == 0)
                first = { x, y };
        }
    }

    if (differing > 0)
    {
        // The drawn picture goes to the temp folder, not over the reference, so a failing run can
        // be inspected without renewing anything.
        const auto saved = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile (juce::String ("velarin-snapshot-") + name + ".png");
        save (actual, saved);
        FAIL() << differing << " pixels differ, the first at " << first.toString() << "; the picture drawn now: "
               << saved.getFullPathName();
    }
}

INSTANTIATE_TEST_SUITE_P (Looks, SnapshotReferenceTest, ::testing::ValuesIn (cases()),
                          [] (const auto& param)
                          {
                              // Test names may hold only letters, digits and underscores, so
                              // "normal-0.75" becomes "normal_0_75".
                              return juce::String (param.param.name).replaceCharacters ("-.", "__").toStdString();
                          });
} // namespace
