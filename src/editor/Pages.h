// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "state/State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace Components
{
/** The pages of one editor, in one place. A page is a set of visible
    components: switching only changes visibility, never creates or destroys
    anything. Each bar and window registers the components that belong to a
    page, and the actions that prepare a page when it is shown; the editor
    switches on the process-wide page callbacks, and buttons ask for a page
    through request(). */
class Pages
{
public:
    enum class Page
    {
        home,
        import,
        share
    };

    explicit Pages (State& state);

    /** component is visible on page and hidden on every other page. */
    void add (Page page, juce::Component& component);

    /** An overlay (the about page) that every page switch hides. */
    void addOverlay (juce::Component& component);

    /** Runs whenever page is shown, before its components become visible. */
    void onShow (Page page, std::function<void()> action);

    /** Shows page in this editor. */
    void show (Page page);

    /** What page buttons call: with "guisync" on, every open editor of the
        process switches (through the process-wide callback); else this one. */
    void request (Page page);

    Page getCurrentPage() const noexcept { return current; }

private:
    static constexpr size_t numPages = 3;

    struct Member
    {
        Page page;
        juce::Component::SafePointer<juce::Component> component;
    };

    State& state;
    std::vector<Member> members;
    std::vector<juce::Component::SafePointer<juce::Component>> overlays;
    std::array<std::vector<std::function<void()>>, numPages> actions;
    Page current = Page::home;

    JUCE_DECLARE_NON_COPYABLE (Pages)
};
} // namespace Components
