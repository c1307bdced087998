// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Pages.h"

#include "services/Callbacks.h"

namespace Components
{
Pages::Pages (State& stateToUse) : state (stateToUse)
{
}

void Pages::add (Page page, juce::Component& component)
{
    members.push_back ({ page, &component });
    // Visibility follows the page current at registration time, so a component added after a
    // switch still starts out shown or hidden correctly.
    component.setVisible (page == current);
}

void Pages::addOverlay (juce::Component& component)
{
    overlays.emplace_back (&component);
}

void Pages::onShow (Page page, std::function<void()> action)
{
    // Actions are indexed by the enum's value, which must stay below numPages. They run in the
    // order they were registered.
    actions[static_cast<size_t> (page)].push_back (std::move (action));
}

void Pages::show (Page page)
{
    // Set before the actions run, so getCurrentPage() already reports the new page inside them.
    current = page;

    // Hidden first, so that the components of two pages are never shown together.
    for (auto& member : members)
        if (member.page != page && member.component != nullptr)
            member.component->setVisible (false);

    // Overlays are hidden on every switch, even a switch to the page already shown.
    for (auto& overlay : overlays)
        if (overlay != nullptr)
            overlay->setVisible (false);

    // Empty std::function entries are skipped instead of called.
    for (auto& action : actions[static_cast<size_t> (page)])
        if (action)
            action();

    for (auto& member : members)
        if (member.page == page && member.component != nullptr)
            member.component->setVisible (true);
}

void Pages::request (Page page)
{
    auto& global = state.global.get();

    if (! static_cast<bool> (global.getSetting (global.guisync)))
    {
        show (page);
        return;
    }

    // Each editor's handler for these callbacks calls show(), so this editor switches through the
    // same path as the others.
    switch (page)
    {
        case Page::home:   global.callbacks.trigger (Callbacks::Global::goToHome); break;
        case Page::import: global.callbacks.trigger (Callbacks::Global::goToImport); break;
        case Page::share:  global.callbacks.trigger (Callbacks::Global::goToExport); break;
    }
}
} // namespace Components
