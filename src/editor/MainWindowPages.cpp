// The main window's part in the import and export pages: what each page
// shows when it opens, the import preview and the bars' fields.

#include "editor/MainWindow.h"

#include "editor/PopupItems.h"
#include "editor/bars/ArrangementPicture.h"

namespace Components
{
void MainWindow::prepareImport (ImportBar& bar)
{
    importWindow.setPreview ({});
    updateTextEditor (bar.keyField, state, {});
}

void MainWindow::prepareExport (ExportBar& bar)
{
    auto& global = state.global.get();
    exportWindow.snapshot = getSnapshot();
    exportWindow.paintImage();
    updateTextEditor (bar.keyDisplay, state, global.toKey());
    updateTextEditor (bar.nameField, state, global.getSetting (global.username).toString());
}

void MainWindow::previewImport (const juce::String& text)
{
    const EncryptedArrangement key (text);
    auto& global = state.global.get();
    auto& song = global.current;

    // The song goes back exactly as it was, with its own user text, its
    // unsaved-changes flag and its undo history: it is restored directly
    // rather than loaded, which would start a new history.
    const EncryptedArrangement kept (song.encryptRAW (Arrangement::ownUserName));
    const auto keptGenre = global.genre;
    const auto wasModified = song.modified;

    if (text.isEmpty() || key.invalid || song.decrypt (key) != 0)
    {
        importWindow.setPreview ({});
        return;
    }

    global.genre = song.genre;
    receiveUpdate();

    const auto windowWasVisible = importWindow.isVisible();
    importWindow.setVisible (false);
    auto picture = getSnapshot();
    ArrangementPicture::addTitles (picture, colour (3), song.userName, song.name);
    importWindow.setPreview (picture);
    importWindow.setVisible (windowWasVisible);

    song.decrypt (kept);
    song.modified = wasModified;
    global.genre = keptGenre;
    receiveUpdate();
}

void MainWindow::connect (ImportBar& importBar, ExportBar& exportBar)
{
    importBar.keyField.onTextChange = [this, &field = importBar.keyField]
    {
        const auto text = field.getText();

        // A picture is named after its key, so the name of a dropped picture is a key.
        if (text.contains (".jpg"))
        {
            field.setText (text.replace (".jpg", ""), true);
            return;
        }

        previewImport (text);
    };
    importWindow.getKey = [&field = importBar.keyField] { return field.getText(); };

    exportBar.nameField.onTextChange = [this, &exportBar]
    {
        auto& global = state.global.get();
        const auto name = exportBar.nameField.getText();

        // Restyling the field puts the same text back: nothing changed then.
        if (name == global.getSetting (global.username).toString())
            return;

        global.setSetting (global.username, name);
        exportWindow.paintImage();
        updateTextEditor (exportBar.keyDisplay, state, global.toKey());
    };
    exportBar.saveImageButton.onClick = [this] { exportWindow.saveImageToFile(); };
    exportWindow.getKey = [&display = exportBar.keyDisplay] { return display.getText(); };
}
} // namespace Components
