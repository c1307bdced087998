// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the way a host's process starts the plug-in, from nothing: the
// framework, the first instance (global state, settings, store, library), a
// second instance, and an editor painted once. Prints the three times in
// seconds on one line, for the start-up benchmark that runs it.

#include "PrivateHome.h"
#include "plugin/StartupTiming.h"

#include <cstdio>

using namespace StartupTiming;

int main()
{
    const PrivateHome home;

    const auto start = Clock::now();
    const juce::ScopedJuceInitialiser_GUI framework; // a plug-in's module starts it with its first instance
    auto first = makeProcessor();
    const auto firstSeconds = secondsSince (start);

    const auto secondStart = Clock::now();
    auto second = makeProcessor();
    const auto secondSeconds = secondsSince (secondStart);

    const auto editorStart = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (first->createEditorIfNeeded());
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, true);
    const auto editorSeconds = secondsSince (editorStart);

    std::printf ("%.9f %.9f %.9f\n", firstSeconds, secondSeconds, editorSeconds);
    editor.reset();
    return 0;
}
