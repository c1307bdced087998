#pragma once

#include "services/CacheFile.h"

#include <juce_events/juce_events.h>

namespace Cache
{
/** The settings values and their file: one line, the base-64 form of an XML
    document with one attribute per value on a "Settings" element.

    Values change on the message thread only, under lock, so that other
    threads may read them under it. A timer there writes them within about a
    second of a change, so that a host crash loses nothing.
*/
class SettingsFile : public CacheFile,
                     public juce::NamedValueSet,
                     private juce::Timer
{
public:
    explicit SettingsFile (juce::File file);
    ~SettingsFile() override;

    /** Checks for changes every intervalMs on the message thread and saves them. */
    void startAutoSave (int intervalMs = 1000);
    void stopAutoSave();

    /** Writes the values if they differ from what was last read or written. */
    void saveIfChanged();

    /** The XML text that goes into the file, before base-64 encoding. */
    juce::String toXmlText() const;

private:
    void timerCallback() override;

    juce::NamedValueSet lastWritten;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace Cache
