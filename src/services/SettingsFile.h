// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/CacheFile.h"

#include <juce_events/juce_events.h>

namespace Cache
{
/** The settings values and their file: one line, the base-64 form of an XML
    document with one attribute per value on a "Settings" element.

    Values change on the message thread only, under lock, so that other
    threads may read them under it. The save thread writes them within about
    a second of a change, so that a host crash loses nothing, and takes in
    what other processes wrote; it holds lock only to merge and to copy the
    values, never while it reads or writes the disk.

    Files are merged name by name: a save writes the values this process
    changed (set or removed) since it last read or wrote the file, and the
    file's own value of every other name.
*/
class SettingsFile : public CacheFile,
                     public juce::NamedValueSet
{
public:
    explicit SettingsFile (juce::File file);
    ~SettingsFile() override;

    /** Every interval ms on the save thread: saves this process's changes, or takes in another's. */
    void startAutoSave (int interval = 1000);
    void stopAutoSave();

    /** The XML text that goes into the file, before base-64 encoding. */
    juce::String toXmlText() const;

    /** The file's text for values: the base-64 form of their XML text. */
    static juce::String encode (const juce::NamedValueSet& values);

    /** The values a settings file's text holds; false, with values untouched,
        if the text is no settings document. */
    static bool parse (const juce::String& fileText, juce::NamedValueSet& values);

protected:
    bool hasUnsavedChanges() const override;
    bool readOnDisk() override;
    void rebase (bool& contentChanged) override;
    void copyForWriting() override;
    void markSaved() override;

private:
    /** The values the file held when this process last read or wrote it. */
    juce::NamedValueSet base;

    /** The file's values as readOnDisk found them, and the values being
        written: used only while the file's lock is held. */
    juce::NamedValueSet onDisk, writing;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
} // namespace Cache
