// SPDX-License-Identifier: GPL-3.0-or-later
// Velarin as its Debian package installs it. The package is made from this
// build tree with cpack and unpacked into a folder that stands for the root of
// a system it was installed on; Ardour then loads both formats from that
// root's /usr/lib/vst3 and /usr/lib/lv2 and renders them as it renders the
// freshly built bundles.

#include "ArdourFixture.h"

namespace
{
class ArdourPackage : public ArdourMuting
{
protected:
    /** The package's files below a fresh root; nothing when it cannot be made. */
    static juce::File unpackedRoot()
    {
        const auto work = home().getChildFile ("package");
        const auto root = work.getChildFile ("root");
        work.deleteRecursively();

        const auto made = ArdourTools::run ({ VELARIN_CPACK, "-G", "DEB", "-B", work.getChildFile ("cpack").getFullPathName(),
                                              "--config", VELARIN_CPACK_CONFIG });

        if (! made.ok)
        {
            ADD_FAILURE() << made.output;
            return {};
        }

        const auto packages = work.getChildFile ("cpack").findChildFiles (juce::File::findFiles, false, "velarin_*.deb");

        if (packages.size() != 1)
        {
            ADD_FAILURE() << "cpack made " << packages.size() << " packages:\n" << made.output;
            return {};
        }

        const auto unpacked = ArdourTools::run ({ "dpkg-deb", "-x", packages.getFirst().getFullPathName(), root.getFullPathName() });

        if (! unpacked.ok)
        {
            ADD_FAILURE() << unpacked.output;
            return {};
        }

        return root;
    }
};
} // namespace

TEST_F (ArdourPackage, ArdourRendersBothFormatsFromTheSystemFoldersOfThePackage)
{
    const auto root = unpackedRoot();
    ASSERT_TRUE (root.isDirectory());

    const Take take { "At120Bpm", 120.0, 1.0 };

    for (const auto pluginFormat : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (formatName (pluginFormat));
        ASSERT_NO_FATAL_FAILURE (useInstalled (root.getChildFile ("usr/lib"), pluginFormat));

        const auto name = "installed" + formatName (pluginFormat);
        auto session = createSession (name, take, { { "Stereo", 2 } });
        ASSERT_NE (session, nullptr);
        ASSERT_TRUE (addTones (*session, "Stereo", { 0, 1 }, take));
        ASSERT_NO_FATAL_FAILURE (setState (*session, "Stereo", take, songMasks));

        const auto audio = render (*session, name, take);
        ASSERT_EQ (audio.getNumChannels(), 2);

        for (int channel = 0; channel < 2; ++channel)
            expectChannel (audio, channel, channel, 1.0f, take, songEdges);
    }
}
