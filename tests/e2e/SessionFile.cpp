// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionFile.h"

#include <optional>
#include <vector>

namespace
{
// Ardour saves a VST3 plug-in's state base64-encoded, in the layout of a
// .vstpreset file: "VST3", version (int32), class id (32 characters), offset of
// the chunk list (int64), the chunks, then "List", their count (int32) and per
// chunk its id (4 characters), offset and size (int64 each), all little-endian.
// The component's chunk "Comp" holds what the framework's wrapper wrote: the
// plug-in's own chunk, then data of the wrapper's own.
struct Preset
{
    // One record of the chunk list at the end of a preset: a chunk's four-character id and where
    // its bytes lie, counted from the start of the decoded data.
    struct Entry
    {
        juce::String id;
        juce::int64 offset = 0, size = 0;
    };

    // 48 = "VST3" (4) + version (4) + class id (32) + list offset (8), so the list offset itself
    // sits at 40, and each list record is id (4) + offset (8) + size (8) = 20 bytes.
    static constexpr size_t headerSize = 48;
    static constexpr size_t listOffsetAt = 40;
    static constexpr size_t entrySize = 20;

    // The whole decoded preset; every Entry's offset points into these bytes.
    juce::MemoryBlock data;
    std::vector<Entry> entries;

    // Returns nothing unless the header, the "List" mark and every record lie inside the data and
    // every chunk lies between the header and the list, so later code can read and shift chunks
    // without further bounds checks.
    static std::optional<Preset> parse (const juce::MemoryBlock& data)
    {
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = static_cast<juce::int64> (data.getSize());

        if (size < static_cast<juce::int64> (headerSize) || juce::String (bytes, 4) != "VST3")
            return {};

        const auto listOffset = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + listOffsetAt));

        // The list must hold at least "List" and its int32 count, eight bytes in all.
        if (listOffset < static_cast<juce::int64> (headerSize) || listOffset + 8 > size
            || juce::String (bytes + listOffset, 4) != "List")
            return {};

        Preset preset { data, {} };
        const auto count = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (bytes + listOffset + 4));

        for (juce::int64 i = 0; i < count; ++i)
        {
            // Records follow the count back to back, so with the list at 1000 the third record (i
            // = 2) starts at 1000 + 8 + 40 = 1048.
            const auto at = listOffset + 8 + i * static_cast<juce::int64> (entrySize);

            if (at + static_cast<juce::int64> (entrySize) > size)
                return {};

            Entry e { juce::String (bytes + at, 4),
                      static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + at + 4)),
                      static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + at + 12)) };

            // A chunk reaching into the list would be copied twice when withPluginChunk rebuilds
            // the data, so it is refused here.
            if (e.offset < static_cast<juce::int64> (headerSize) || e.size < 0 || e.offset + e.size > listOffset)
                return {};

            preset.entries.push_back (e);
        }

        return preset;
    }

    // The first "Comp" record, or nullptr; withPluginChunk recognises this same record by its
    // address.
    const Entry* component() const
    {
        for (const auto& entry : entries)
            if (entry.id == "Comp")
                return &entry;

        return nullptr;
    }

    /** Size of the plug-in's chunk at the start of the component's chunk: magic, length, text, zero. */
    juce::int64 pluginChunkSize() const
    {
        const auto* comp = component();

        if (comp == nullptr || comp->size < 8)
            return 0;

        const auto* start = static_cast<const char*> (data.getData()) + comp->offset;

        if (juce::String (start, 4) != "VC2!")
            return 0;

        // Magic (4) + length (4) + text + one zero byte, so a stored length of 100 gives 109,
        // never more than the component's chunk; the size check above makes sure the length can be
        // read.
        return juce::jmin (comp->size, static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (start + 4)) + 9);
    }

    // Needs a component chunk that starts with "VC2!", as setPluginChunk checks first. Everything
    // after the old plug-in chunk moves by delta: replacing 109 bytes with 150 gives delta 41, so
    // the list offset, every chunk after "Comp" and the size of "Comp" each grow by 41.
    juce::MemoryBlock withPluginChunk (const juce::MemoryBlock& chunk) const
    {
        const auto& comp = *component();
        const auto oldSize = pluginChunkSize();
        const auto delta = static_cast<juce::int64> (chunk.getSize()) - oldSize;
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto listOffset = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + listOffsetAt));

        juce::MemoryOutputStream out;
        // Magic, version and class id are kept; only the list offset after them changes.
        out.write (bytes, listOffsetAt);
        out.writeInt64 (listOffset + delta);
        // The chunks lying before "Comp" are copied unchanged.
        out.write (bytes + headerSize, static_cast<size_t> (comp.offset) - headerSize);
        out << chunk;
        // The wrapper's data after the plug-in chunk and every later chunk, up to where the old
        // list began.
        out.write (bytes + comp.offset + oldSize, static_cast<size_t> (listOffset - comp.offset - oldSize));

        out.write ("List", 4);
        out.writeInt (static_cast<int> (entries.size()));

        for (const auto& entry : entries)
        {
            out.write (entry.id.toRawUTF8(), 4);
            // Only chunks placed after "Comp" have moved; earlier ones keep their offsets.
            out.writeInt64 (entry.offset > comp.offset ? entry.offset + delta : entry.offset);
            out.writeInt64 (&entry == &comp ? entry.size + delta : entry.size);
        }

        return out.getMemoryBlock();
    }
};

// The framework's LV2 wrapper stores the plug-in's chunk as one string
// property, in the framework's own base-64 form ("<size>.<text>").
namespace Lv2State
{
    /** The property's text inside a state.ttl; empty if it has none. */
    juce::String chunkText (const juce::String& turtle)
    {
        // The first such property; the text starts after its opening quote and ends at the next
        // quote.
        const auto property = turtle.indexOf (":StateString> \"");

        if (property < 0)
            return {};

        // Searching from the property's start finds the quote that ends the pattern itself.
        const auto start = turtle.indexOfChar (property, '"') + 1;
        const auto end = turtle.indexOfChar (start, '"');
        // Without a closing quote, end is -1 and the result is empty.
        return end > start ? turtle.substring (start, end) : juce::String();
    }
} // namespace Lv2State

juce::MemoryBlock fromBase64 (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // Ardour's element text may carry whitespace around the encoding, so it is trimmed before
    // decoding.
    juce::Base64::convertFromBase64 (out, text.trim());
    return out.getMemoryBlock();
}
} // namespace

// A missing or unreadable file, or a root other than <Session>, leaves root null, which isValid()
// reports; the other members use root directly, so they need a valid session.
SessionFile::SessionFile (const juce::File& folder, const juce::String& name)
    : file (folder.getChildFile (name + ".ardour")),
      root (juce::XmlDocument::parse (file))
{
    if (root != nullptr && ! root->hasTagName ("Session"))
        root.reset();
}

juce::File SessionFile::audioFolder() const
{
    // <session folder>/interchange/<session name>/audiofiles.
    return file.getParentDirectory().getChildFile ("interchange")
               .getChildFile (file.getFileNameWithoutExtension()).getChildFile ("audiofiles");
}

// The first route whose name attribute equals the track name.
juce::XmlElement* SessionFile::findRoute (const juce::String& track) const
{
    if (auto* routes = root->getChildByName ("Routes"))
        return routes->getChildByAttribute ("name", track);

    return nullptr;
}

// The first processor named "Velarin" on that route, whatever its type.
juce::XmlElement* SessionFile::findProcessor (const juce::String& track) const
{
    if (auto* route = findRoute (track))
        for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
            if (processor->getStringAttribute ("name") == "Velarin")
                return processor;

    return nullptr;
}

juce::XmlElement* SessionFile::findStateElement (const juce::String& track) const
{
    // Only VST3 processors have this element; its text is the base64 preset that Preset::parse
    // reads.
    if (auto* processor = findProcessor (track); processor != nullptr && processor->getStringAttribute ("type") == "vst3")
        if (auto* state = processor->getChildByName ("vst3"))
            return state->getChildByName ("chunk");

    return nullptr;
}

juce::File SessionFile::lv2StateFile (const juce::String& track) const
{
    // Ardour keeps an LV2's state in plugins/<processor id>/<state folder>/state.ttl.
    if (auto* processor = findProcessor (track); processor != nullptr && processor->getStringAttribute ("type") == "lv2")
        if (auto* state = processor->getChildByName ("lv2"); state != nullptr && state->hasAttribute ("state-dir"))
            return file.getParentDirectory().getChildFile ("plugins")
                       .getChildFile (processor->getStringAttribute ("id"))
                       .getChildFile (state->getStringAttribute ("state-dir"))
                       .getChildFile ("state.ttl");

    // An empty File means the processor is not an LV2 with a state folder; the chunk functions
    // compare against juce::File() to choose their path.
    return {};
}

juce::String SessionFile::newId()
{
    // Ardour hands out the ids of new objects from this counter.
    const auto id = root->getStringAttribute ("id-counter").getLargeIntValue();
    // Hands out the current value and stores the next one; a missing counter starts at 0.
    root->setAttribute ("id-counter", juce::String (id + 1));
    return juce::String (id);
}

juce::String SessionFile::timeOf (juce::int64 samples) const
{
    // Audio time in Ardour 7 files: "a" and superclock ticks.
    const auto* tempoMap = root->getChildByName ("TempoMap");
    const auto perSecond = tempoMap != nullptr ? tempoMap->getStringAttribute ("superclocks-per-second").getLargeIntValue() : 0;
    const auto sampleRate = root->getStringAttribute ("sample-rate").getLargeIntValue();
    jassert (perSecond > 0 && sampleRate > 0 && perSecond % sampleRate == 0);
    // With, say, 282240000 superclocks per second at 48000 Hz each sample is 5880 ticks, so 48000
    // samples become "a282240000".
    return "a" + juce::String (samples * (perSecond / sampleRate));
}

// One Source per file name for the life of this object, so files shared by several channels or
// regions are added only once; Source elements already in the file are not looked up.
juce::String SessionFile::sourceIdFor (const juce::String& fileName)
{
    if (const auto known = sourceIds.find (fileName); known != sourceIds.end())
        return known->second;

    auto* sources = root->getChildByName ("Sources");

    if (sources == nullptr)
        sources = root->createNewChildElement ("Sources");

    const auto id = newId();
    auto* source = sources->createNewChildElement ("Source");
    source->setAttribute ("name", fileName);
    source->setAttribute ("type", "audio");
    source->setAttribute ("flags", "");
    source->setAttribute ("id", id);
    source->setAttribute ("captured-for", "");
    source->setAttribute ("channel", 0);
    source->setAttribute ("origin", "");
    source->setAttribute ("gain", 1);
    sourceIds[fileName] = id;
    return id;
}

bool SessionFile::addRegion (const juce::String& track, const juce::StringArray& filePerChannel, juce::int64 numSamples)
{
    auto* route = findRoute (track);
    auto* playlists = root->getChildByName ("Playlists");

    if (route == nullptr || playlists == nullptr || filePerChannel.isEmpty())
        return false;

    // An empty playlist may not have been saved at all.
    const auto playlistId = route->getStringAttribute ("audio-playlist");
    // The route names its playlist by id; the playlist is created under that id when it is absent.
    auto* playlist = playlists->getChildByAttribute ("id", playlistId);

    if (playlist == nullptr)
    {
        playlist = playlists->createNewChildElement ("Playlist");
        playlist->setAttribute ("id", playlistId);
        playlist->setAttribute ("name", track);
        playlist->setAttribute ("type", "audio");
        playlist->setAttribute ("orig-track-id", route->getStringAttribute ("id"));
        playlist->setAttribute ("shared-with-ids", "");
        playlist->setAttribute ("frozen", 0);
        playlist->setAttribute ("combine-ops", 0);
    }

    auto* region = playlist->createNewChildElement ("Region");
    region->setAttribute ("name", track + " tone");
    region->setAttribute ("id", newId());
    region->setAttribute ("type", "audio");
    region->setAttribute ("start", timeOf (0));
    // Both "a" times come from timeOf, so they use the session's own tick rate.
    region->setAttribute ("length", timeOf (numSamples) + "@" + timeOf (0)); // a length carries its position
    region->setAttribute ("channels", filePerChannel.size());

    // Each channel plays its own file, which is both the region's source and its master source.
    for (int channel = 0; channel < filePerChannel.size(); ++channel)
    {
        const auto source = sourceIdFor (filePerChannel[channel]);
        region->setAttribute ("source-" + juce::String (channel), source);
        region->setAttribute ("master-source-" + juce::String (channel), source);
    }

    return true;
}

void SessionFile::setSessionRange (juce::int64 start, juce::int64 end)
{
    auto* locations = root->getChildByName ("Locations");

    if (locations == nullptr)
        locations = root->createNewChildElement ("Locations");

    // Only a location whose flags are exactly "IsSessionRange" is replaced; the new one gets a
    // fresh id from the counter.
    if (auto* old = locations->getChildByAttribute ("flags", "IsSessionRange"))
        locations->removeChildElement (old, true);

    auto* range = locations->createNewChildElement ("Location");
    range->setAttribute ("id", newId());
    range->setAttribute ("name", "session");
    range->setAttribute ("start", timeOf (start));
    range->setAttribute ("end", timeOf (end));
    range->setAttribute ("flags", "IsSessionRange");
    range->setAttribute ("locked", 0);
    range->setAttribute ("timestamp", 0);
    range->setAttribute ("cue", 0);
}

juce::MemoryBlock SessionFile::getPluginChunk (const juce::String& track) const
{
    // For an LV2 the state file alone decides the result; a missing or undecodable property gives
    // an empty block and the VST3 element is never read.
    if (const auto stateFile = lv2StateFile (track); stateFile != juce::File())
    {
        juce::MemoryBlock chunk;
        const auto text = Lv2State::chunkText (stateFile.loadFileAsString());

        if (text.isNotEmpty() && chunk.fromBase64Encoding (text))
            return chunk;

        return {};
    }

    if (const auto* state = findStateElement (track))
        if (const auto preset = Preset::parse (fromBase64 (state->getAllSubText())))
            if (const auto size = preset->pluginChunkSize(); size > 0)
                return { static_cast<const char*> (preset->data.getData()) + preset->component()->offset, static_cast<size_t> (size) };

    return {};
}

bool SessionFile::setPluginChunk (const juce::String& track, const juce::MemoryBlock& chunk)
{
    if (const auto stateFile = lv2StateFile (track); stateFile != juce::File())
    {
        const auto state = stateFile.loadFileAsString();
        const auto text = Lv2State::chunkText (state);
        // The file is rewritten at once, with every occurrence of the old encoded text replaced;
        // the new text uses the same "<size>.<text>" form that getPluginChunk decodes.
        return text.isNotEmpty() && stateFile.replaceWithText (state.replace (text, chunk.toBase64Encoding()));
    }

    auto* state = findStateElement (track);

    if (state == nullptr)
        return false;

    const auto preset = Preset::parse (fromBase64 (state->getAllSubText()));

    // Refuses a preset without "Comp" or whose component chunk does not start with "VC2!", which
    // withPluginChunk needs.
    if (! preset.has_value() || preset->pluginChunkSize() == 0)
        return false;

    const auto updated = preset->withPluginChunk (chunk);
    // Clears the old encoding so the element holds only the new one; it reaches the disk only
    // through save().
    state->deleteAllTextElements();
    state->addTextElement (juce::Base64::toBase64 (updated.getData(), updated.getSize()));
    return true;
}

bool SessionFile::save() const
{
    // Writes the XML back over the same .ardour file; LV2 state files are not touched here.
    return root->writeTo (file);
}
