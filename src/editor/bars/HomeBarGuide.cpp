// The home bar's guide button: the export that a press drags into the host,
// and the style menu with saving to a file of the user's choice, for hosts
// that take no file drags from a plug-in window.

#include "editor/bars/HomeBar.h"

#include "editor/bars/SaveFolder.h"

#include "services/GuideTrack.h"

namespace Components
{
const juce::StringArray HomeBar::guideStyles { "midi1", "midi2", "wav1", "wav2" };
const juce::StringArray HomeBar::guideStyleNames { "Midi Filled", "Midi Outline", "Audio Full", "Audio Half" };

namespace
{
    bool currentGuideStyle (Global::State& global, GuideTrack::Style& style)
    {
        return GuideTrack::styleFromText (global.getSetting (global.guide).toString(), style);
    }
} // namespace

juce::String HomeBar::guideHelpText (const juce::String& style)
{
    const juce::String choose ("Right-click to choose the guide track's style.");
    GuideTrack::Style chosen;

    if (! GuideTrack::styleFromText (style, chosen))
        return choose;

    return juce::String ("Drag into your DAW to add a guide track (a ") + (GuideTrack::isMidi (chosen) ? "MIDI" : "WAV")
         + " file). " + choose;
}

void HomeBar::setUpGuideButton()
{
    guideButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    guideButton.helpText = [this]
    {
        auto& global = state.global.get();

        if (! static_cast<bool> (global.getSetting (global.showhelp)))
            return juce::String();

        return guideHelpText (global.getSetting (global.guide).toString());
    };
    guideButton.onClick = [this]
    {
        if (exportGuideTrack)
            exportGuideTrack();
    };
    guideButton.onRightClick = [this] { showGuideMenu(); };

    exportGuideTrack = [this] { exportAndDragGuideTrack(); };

    chooseGuideFile = [this] (const juce::File& proposed, std::function<void (const juce::File&)> onChosen)
    {
        // Owned by the bar, so the dialog closes when the editor does.
        fileChooser = std::make_unique<juce::FileChooser> (saveGuideItem, proposed, "*" + proposed.getFileExtension());
        fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting,
                                  [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser) { onChosen (chooser.getResult()); });
    };

    revealFile = [] (const juce::File& file) { file.revealToUser(); };
}

juce::PopupMenu HomeBar::createGuideMenu()
{
    auto& global = state.global.get();
    const auto current = global.getSetting (global.guide).toString();
    juce::PopupMenu menu;

    for (int i = 0; i < guideStyles.size(); ++i)
    {
        const auto value = guideStyles[i];
        menu.addItem (guideStyleNames[i], true, current == value, [&global, value] { global.setSetting (global.guide, value); });
    }

    // The items act after the menu has closed, possibly after the bar has gone.
    const juce::Component::SafePointer<HomeBar> safe (this);
    GuideTrack::Style style;

    menu.addSeparator();
    menu.addItem (saveGuideItem, currentGuideStyle (global, style), false, [safe]
    {
        if (safe != nullptr)
            safe->saveGuideTrack();
    });
    menu.addItem (revealGuideItem, lastGuideFile() != juce::File(), false, [safe]
    {
        if (safe != nullptr)
            safe->revealGuideTrack();
    });

    return menu;
}

void HomeBar::showGuideMenu()
{
    openMenu (createGuideMenu(), juce::PopupMenu::Options().withMousePosition());
}

//==============================================================================
void HomeBar::exportAndDragGuideTrack()
{
    const auto result = GuideTrack::exportToCache (state.global.get(), dawInfo.globalInfo->bpm.load(), dawInfo.sampleRate.load());

    if (result.file == juce::File())
        return;   // the "guide" setting names no style: there is nothing to drag

    // A drag of a missing or partial file would leave the host with nothing, silently.
    if (! result.written)
    {
        hint (guideNotWrittenMessage);
        return;
    }

    guideFile = result.file;
    dragFiles ({ result.file.getFullPathName() });
}

void HomeBar::saveGuideTrack()
{
    GuideTrack::Style style;

    if (! currentGuideStyle (state.global.get(), style))
        return;

    const auto folder = firstExistingSaveFolder ({ juce::File::userMusicDirectory });
    const auto proposed = folder.getChildFile (GuideTrack::fileName (juce::Time::getCurrentTime()) + GuideTrack::extensionOf (style));

    chooseGuideFile (proposed, [safe = juce::Component::SafePointer<HomeBar> (this), style] (const juce::File& chosen)
    {
        if (safe == nullptr || chosen == juce::File())
            return;

        // The arrangement and tempo as they are when the user has chosen, not
        // when the dialog opened.
        auto& self = *safe.getComponent();
        const auto written = GuideTrack::writeFile (chosen, self.state.global->current, style,
                                                    self.dawInfo.globalInfo->bpm.load(), self.dawInfo.sampleRate.load(),
                                                    self.state.getBlockNames(), chosen.getFileNameWithoutExtension());

        if (written)
            self.guideFile = chosen;
        else
            self.hint (guideNotWrittenMessage);
    });
}

void HomeBar::revealGuideTrack()
{
    const auto file = lastGuideFile();

    if (file != juce::File())
        revealFile (file);
}

juce::File HomeBar::lastGuideFile() const
{
    // The next export empties the cache folder, and a host may move a dragged file away.
    return guideFile.existsAsFile() ? guideFile : juce::File();
}

void HomeBar::hint (const juce::String& text)
{
    if (showHint)
        showHint (text);
}
} // namespace Components
