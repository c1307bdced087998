// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/LookAndFeel.h"
#include "editor/bars/ConfirmationWindow.h"
#include "editor/bars/HomeBar.h"
#include "plugin/DawInfo.h"

#include "support/StateFixture.h"

/** A fresh user's state and a top-level component with the editor's look and
    feel, on which a test puts the part of the editor it tests. */
class EditorRootFixture : public StateFixture
{
protected:
    void SetUp() override
    {
        StateFixture::SetUp();
        lookAndFeel = std::make_unique<LookAndFeel> (*state);
        root = std::make_unique<juce::Component>();
        root->setLookAndFeel (lookAndFeel.get());
    }

    /** What a test put on the root is gone by now: its own TearDown removes it first. */
    void TearDown() override
    {
        root.reset();
        lookAndFeel.reset();
        StateFixture::TearDown();
    }

public:
    // Open to the cases a test hands its fixture to.
    std::unique_ptr<LookAndFeel> lookAndFeel;
    std::unique_ptr<juce::Component> root;
};

/** The home bar as the top bar holds it, with the editor's dialog beside it. */
class HomeBarFixture : public EditorRootFixture
{
protected:
    void SetUp() override
    {
        EditorRootFixture::SetUp();
        root->setBounds (0, 0, 1150, 180);

        confirmation = std::make_unique<Components::ConfirmationWindow> (*state);
        root->addChildComponent (*confirmation);
        confirmation->setBounds (root->getLocalBounds());
        confirmation->setBox ({ 425, 15, 300, 150 });

        bar = std::make_unique<Components::HomeBar> (*state, *confirmation, dawInfo);
        root->addAndMakeVisible (*bar);
        bar->setBounds (0, 0, 1000, 40);
    }

    void TearDown() override
    {
        bar.reset();
        confirmation.reset();
        EditorRootFixture::TearDown();
    }

public:
    DawInfo dawInfo;
    std::unique_ptr<Components::ConfirmationWindow> confirmation;
    std::unique_ptr<Components::HomeBar> bar;
};
