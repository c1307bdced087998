// Every test binary runs with a HOME of its own, so that no test ever reads or
// writes the real user's settings, arrangements or plug-in folders.

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
class PrivateHome
{
public:
    PrivateHome()
    {
        std::string pattern = "/tmp/velarin-test-home-XXXXXX";

        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        folder = pattern;
        setenv ("HOME", folder.c_str(), 1);

        for (auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "VST3_PATH" })
            unsetenv (variable);
    }

    ~PrivateHome()
    {
        juce::File (folder).deleteRecursively();
    }

private:
    std::string folder;
};
} // namespace

int main (int argc, char** argv)
{
    const PrivateHome home;
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
