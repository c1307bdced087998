// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/bars/ExportWindow.h"

#include "editor/Fonts.h"
#include "editor/bars/ArrangementPicture.h"
#include "editor/bars/SaveFolder.h"
#include "services/CacheFile.h"

namespace Components
{
// The drag and the file dialog both go through callbacks set here; assigning dragOut or
// chooseImageFile from outside replaces what the window does.
ExportWindow::ExportWindow (State& stateToUse)
    : VLComponent (stateToUse),
      dragOut ([this] (const juce::File& file)
               {
                   // With no drag-and-drop container among the parents no drag starts, and the
                   // file waits in the cache folder until the next clean-up.
                   if (juce::DragAndDropContainer::findParentDragContainerFor (this) != nullptr)
                       juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, true, this);
               }),
      chooseImageFile ([this] (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)
                       {
                           // Owned by the window, so the dialog closes when the editor does.
                           chooser = std::make_unique<juce::FileChooser> ("Save Arrangement Image As...", proposed, "*.jpg");
                           // The dialog asks before overwriting; its result is passed on as it
                           // comes, an empty file when the user cancels.
                           chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                                     | juce::FileBrowserComponent::warnAboutOverwriting,
                                                 [onChosen = std::move (onChosen)] (const juce::FileChooser& fc) { onChosen (fc.getResult()); });
                       })
{
    setupCallbacks();
    lookAndFeelChanged();
}

ExportWindow::~ExportWindow()
{
    // The timer is stopped first, so no clean-up callback can reach a window being destroyed.
    stopTimer();
}

void ExportWindow::setupCallbacks()
{
}

void ExportWindow::lookAndFeelChanged()
{
    // The page covers the block row, unless a theme makes the background see-through.
    setOpaque (colour (0).isOpaque());
}

void ExportWindow::paintImage()
{
    // Titles are drawn on a copy, so the snapshot itself is never changed.
    picture = snapshot.isValid() ? snapshot.createCopy() : juce::Image();
    auto& global = state.global.get();
    ArrangementPicture::addTitles (picture, colour (3), global.getSetting (global.username).toString(), global.current.name);
    // resized works out area again, since the picture's size decides where it sits.
    resized();
}

bool ExportWindow::exportImage (juce::File& file)
{
    // Without a picture nothing is written and the call reports failure, which callers show as
    // notWrittenMessage.
    if (! picture.isValid())
        return false;

    // The lambda reports whether the JPEG encoder wrote the picture to the stream.
    return Cache::CacheFile::writeThroughTemporary (file, [this] (juce::OutputStream& stream)
    {
        return juce::JPEGImageFormat().writeImageToStream (picture, stream);
    });
}

void ExportWindow::saveImageToFile()
{
    // With no chooser callback set, saving does nothing.
    if (! chooseImageFile)
        return;

    // withFileExtension gives the proposal a ".jpg" extension: a key "ABC" proposes "ABC.jpg" in
    // saveFolder().
    const auto proposed = saveFolder().getChildFile (getKey()).withFileExtension ("jpg");

    // The dialog may answer after the window is gone, so the callback holds a SafePointer and
    // drops the answer then.
    chooseImageFile (proposed, [safe = juce::Component::SafePointer<ExportWindow> (this)] (const juce::File& chosen)
    {
        if (safe != nullptr)
            safe->imageFileChosen (chosen);
    });
}

juce::File ExportWindow::saveFolder()
{
    // firstExistingSaveFolder tries the desktop, then the pictures folder.
    return firstExistingSaveFolder ({ juce::File::userDesktopDirectory, juce::File::userPicturesDirectory });
}

void ExportWindow::imageFileChosen (juce::File file)
{
    // A cancelled dialog answers with no file at all.
    if (file == juce::File())
        return;

    // endsWith compares case-sensitively, so a path ending in ".JPG" gets notJpegMessage.
    if (! file.getFullPathName().endsWith (".jpg"))
        hint (notJpegMessage);
    else if (! exportImage (file))
        hint (notWrittenMessage);
    else
        lastSaved = file;
}

void ExportWindow::hint (const juce::String& text)
{
    // With no showHint connected, hints are dropped.
    if (showHint)
        showHint (text);
}

juce::PopupMenu ExportWindow::createPictureMenu()
{
    juce::PopupMenu menu;
    // Menu actions run after the menu closes, when the window may be gone, so each holds a
    // SafePointer.
    juce::Component::SafePointer<ExportWindow> self (this);

    menu.addItem ("Save Image...", [self] { if (self != nullptr) self->saveImageToFile(); });
    // "Reveal" is enabled only if the last saved file exists when the menu is built, and that is
    // checked again when it is chosen, since the file may be deleted in between.
    menu.addItem ("Reveal", lastSaved.existsAsFile(), false, [self]
    {
        if (self != nullptr && self->lastSaved.existsAsFile() && self->revealFile)
            self->revealFile (self->lastSaved);
    });

    return menu;
}

void ExportWindow::clearImageCache()
{
    // Only the top level of the cache folder is searched (false means not recursive), and only
    // files matching "*.jpg".
    for (const auto& entry : juce::RangedDirectoryIterator (Cache::getDirectory(), false, "*.jpg", juce::File::findFiles))
        entry.getFile().deleteFile();
}

juce::File ExportWindow::dragFile() const
{
    // The drag file is named after the current key, so a receiver gets "<key>.jpg".
    return Cache::getDirectory().getChildFile (getKey() + ".jpg");
}

void ExportWindow::mouseDown (const juce::MouseEvent& e)
{
    // A click outside the picture area neither drags nor opens the menu.
    if (! area.contains (e.getPosition()))
        return;

    if (e.mods.isPopupMenu())
    {
        // The menu opens at the mouse, with its rows sized for the display scale.
        createPictureMenu().showMenuAsync (juce::PopupMenu::Options()
                                               .withTargetComponent (this)
                                               .withMousePosition()
                                               .withStandardItemHeight (DisplayScale::pixels (20.0, scale())));
        return;
    }

    // Only the file of the latest drag is kept.
    clearImageCache();
    auto file = dragFile();

    // A drag of a missing or partial file would leave the receiver with nothing, silently.
    if (! exportImage (file))
        hint (notWrittenMessage);
    else if (dragOut)
        dragOut (file);
}

// Each mouse-up restarts the countdown, so the clean-up waits 15 seconds after the latest click.
void ExportWindow::mouseUp (const juce::MouseEvent&)
{
    // The receiver of a drag copies the file after the drop; it may go later.
    startTimer (cleanUpDelayMs);
}

void ExportWindow::timerCallback()
{
    // Stopping the timer makes the clean-up run once per countdown, and isCleanUpPending stays
    // false until the next mouse-up.
    clearImageCache();
    stopTimer();
}

// paint shows the frame and caption only while the mouse is over the picture, so moving or leaving
// repaints.
void ExportWindow::mouseMove (const juce::MouseEvent&) { repaint(); }
void ExportWindow::mouseExit (const juce::MouseEvent&) { repaint(); }

void ExportWindow::resized()
{
    // area follows both the component's size and the picture's size.
    area = ArrangementPicture::areaIn (getWidth(), getHeight(), picture);
}

void ExportWindow::paint (juce::Graphics& g)
{
    g.fillAll (colour (0));

    if (! picture.isValid())
        return;

    g.drawImage (picture, area.toFloat(), juce::RectanglePlacement::centred);

    // The frame and caption appear only while the mouse is over the picture.
    if (! area.contains (getMouseXYRelative()))
        return;

    const auto s = scale();
    const auto font = Fonts::regular().withHeight (16.0f * s);
    const auto bounds = area.toFloat();

    g.setColour (colour (7));
    g.drawRect (bounds, 1.5f * s);
    g.setFont (font);
    // The caption's backing strip is as wide as dragCaption in this font, rounded up, and 16 units
    // high along the picture's bottom edge.
    g.fillRect (bounds.getX(), bounds.getBottom() - 16.0f * s, std::ceil (font.getStringWidthFloat (dragCaption)), 16.0f * s);
    g.setColour (colour (0));
    g.drawText (dragCaption, bounds, juce::Justification::bottomLeft, true);
}
} // namespace Components
