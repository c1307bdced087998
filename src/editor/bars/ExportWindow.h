// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/VLComponent.h"

#include <functional>
#include <memory>

namespace Components
{
/** The export page over the main area: the picture of the arrangement, which
    the user drags out of the plug-in as "<key>.jpg" or saves through a file
    dialog. A dragged file waits in the cache folder until the receiver has
    had time to take it. */
class ExportWindow : public VLComponent,
                     private juce::Timer
{
public:
    explicit ExportWindow (State& stateToUse);
    ~ExportWindow() override;

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void resized() override;
    void setupCallbacks() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The picture: the snapshot with the logo, the "username" setting and the
        arrangement's name on it. */
    void paintImage();

    /** Writes the picture to file as a JPEG, replacing it only when complete. */
    bool exportImage (juce::File& file);

    /** Asks where to save the picture, proposing "<key>.jpg" in saveFolder(). */
    void saveImageToFile();

    /** Where the save dialog starts: the desktop, else the pictures folder, else home. */
    static juce::File saveFolder();

    /** What the save dialog does with its answer: a path ending in ".jpg" gets
        the picture; any other path, or a write that fails, is told in a hint.
        No file at all (a cancelled dialog) does nothing. */
    void imageFileChosen (juce::File file);

    /** Deletes every ".jpg" file of the cache folder. */
    static void clearImageCache();

    /** The file a drag of the picture hands out. */
    juce::File dragFile() const;

    /** The menu of a right click on the picture: "Save Image..." and "Reveal"
        (the picture saved last, while it exists). Some hosts take no file
        drags from a plug-in window; these ways always work. */
    juce::PopupMenu createPictureMenu();

    /** The picture saved last in this window's life; none before. */
    juce::File lastSavedImage() const { return lastSaved; }

    juce::Rectangle<int> getArea() const noexcept { return area; }
    const juce::Image& getPicture() const noexcept { return picture; }
    bool isCleanUpPending() const { return isTimerRunning(); }
    void timerCallback() override;

    static constexpr int cleanUpDelayMs = 15000;
    static constexpr const char* dragCaption = " Drag and drop Arrangement as an Image!";
    static constexpr const char* notWrittenMessage = "The picture could not be written";
    static constexpr const char* notJpegMessage = "Pictures are saved as .jpg files only";

    std::function<juce::String()> getKey = [] { return juce::String(); };
    juce::Image snapshot;

    /** Hands file to the system as an external drag; the default starts one
        when this window lies inside the editor. */
    std::function<void (const juce::File& file)> dragOut;

    /** Shows a file in the system's file browser. */
    std::function<void (const juce::File& file)> revealFile = [] (const juce::File& file) { file.revealToUser(); };

    /** Asks the user for the file to save the picture to, starting from
        proposed; calls back with the chosen file, or an empty one when the
        user cancelled. The default is an asynchronous save dialog. */
    std::function<void (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)> chooseImageFile;

    /** Shows a short notice to the user; the editor connects its hint. */
    std::function<void (const juce::String&)> showHint;

private:
    void hint (const juce::String& text);

    juce::Image picture;
    juce::Rectangle<int> area;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::File lastSaved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExportWindow)
};
} // namespace Components
