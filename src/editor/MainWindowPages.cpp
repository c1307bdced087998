// SPDX-License-Identifier: GPL-3.0-or-later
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

    // A song of the preview's own: every instance plays the shared one, and a
    // host may save it, while the picture is taken.
    Arrangement song (Arrangements::getEmptyArrangement (Genre::PopRockDisco));

    if (text.isEmpty() || key.invalid || song.decrypt (key) != 0)
    {
        importWindow.setPreview ({});
        return;
    }

    const auto windowWasVisible = importWindow.isVisible();
    importWindow.setVisible (false);
    auto picture = getSnapshot (song);
    ArrangementPicture::addTitles (picture, colour (3), song.userName, song.name);
    importWindow.setPreview (picture);
    importWindow.setVisible (windowWasVisible);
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
