#pragma once

#include "services/GlobalState.h"
#include "state/LocalState.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace juce { class LookAndFeel; }

/** What a block component needs to draw one block. */
struct BlockInfo
{
    int type = 0;
    juce::String name;
    bool muted = false;
    double begin = 0.0, end = 0.0; // the type's mask edges on the type's current length
    double length = 0.0;           // bars of the type
    Block::Height heights;
    BlockMarks marks;
    int blockBegin = 0;            // first bar of the block
    int bars = 0;
    double beatResolution = 1.0;
    bool colorCoded = false;
};

/** One instance's view of the world: its own Local::State and the process-wide
    Global::State, with the operations the processor and the editor call.
    Registers itself with the global state for its lifetime. */
class State
{
public:
    State();
    ~State();

    BlockInfo getBlockInfoGUI (int index) const;

    /** One display name per block; a type that occurs more than once is numbered ("Verse 1", "Verse 2"). */
    juce::StringArray getBlockNames() const;

    /** First bar of block index of the current arrangement (0 for index <= 0). */
    int getBlockBegin (int index) const;

    /** Inserts a block of type before index, unless the row already holds the most blocks it can. */
    void insertBlock (Block::Type type, int index);

    /** The process theme becomes newTheme in every instance; every editor lays itself out again. */
    void setTheme (const Theme& newTheme);

    void saveArrangement (const EncryptedArrangement& e)   { global->saveArrangement (e); }
    void deleteArrangement (const EncryptedArrangement& e) { global->deleteArrangement (e); }
    void setArrangement (const EncryptedArrangement& e)    { global->setArrangement (e); }
    void clearTempCache()                                  { global->clearTempCache(); }

    juce::SpinLock processingLock;
    juce::SharedResourcePointer<Global::State> global;
    Local::State local;
    std::function<juce::LookAndFeel*()> lookAndFeelProvider;

private:
    void registerWithGlobalState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (State)
};
