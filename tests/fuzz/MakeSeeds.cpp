// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpus of the fuzz targets: the files the program itself
// writes, in every shape it writes them, and a few it must refuse.
//
//     velarin_fuzz_seeds tests/fuzz/corpus
//
// Files of the same name are replaced; others (inputs the fuzzers found) stay.

#include "FuzzEnvironment.h"
#include "FuzzSamples.h"

#include "model/ArrangementXml.h"
#include "model/KeyDigits.h"
#include "plugin/ProjectState.h"
#include "services/SettingsFile.h"

#include <cstdlib>
#include <iostream>
#include <limits>

namespace
{
using T = Block::Type;
using namespace Encryption;

// Writes seed files into one subfolder of the corpus root, which the constructor creates; a write
// that fails stops the program with status 1.
class Folder
{
public:
    Folder (const juce::File& root, const juce::String& name) : folder (root.getChildFile (name))
    {
        folder.createDirectory();
    }

    void write (const juce::String& name, const void* data, size_t size) const
    {
        // For an empty seed the old file is deleted and an empty one created; deleteFile also
        // succeeds when no file was there, so a first run works too.
        const auto file = folder.getChildFile (name);

        // The framework deletes a file it is to fill with nothing.
        if (! (size == 0 ? file.deleteFile() && file.create().wasOk() : file.replaceWithData (data, size)))
        {
            std::cerr << "cannot write " << file.getFullPathName() << std::endl;
            std::exit (1);
        }
    }

    void write (const juce::String& name, const juce::String& text) const
    {
        // Text goes out as its UTF-8 bytes without a terminating zero, exactly what a clipboard or
        // file would hold.
        write (name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void write (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        write (name, bytes.getData(), bytes.getSize());
    }

private:
    juce::File folder;
};

/** A key made of raw fields written out by hand: genre, user text, blocks, lengths, heights, version. */
juce::String keyFromRaw (const juce::String& name, const juce::StringArray& fields)
{
    // Builds name$marker$body$: the fields are joined with $ and that string is re-encoded from
    // the BASE_11 digit set into BASE_62 as the body.
    return name + "$" + PRODUCT_MARKER + "$" + fromSetToSet (fields.joinIntoString ("$"), BASE_11, BASE_62) + "$";
}

juce::String digitsOf (const std::vector<int>& values, int base)
{
    return juce::String (KeyDigits::encode (values, base).str());
}

juce::StringArray rawFields (const std::vector<int>& types, const std::vector<int>& lengths,
                             const std::vector<int>& heights, const juce::String& genre = "0",
                             const juce::String& version = "126")
{
    // Field order is genre, user text (left empty), block types, lengths, heights, version; genre
    // and version default to 0 and 126.
    return { genre, "", digitsOf (types, KeyDigits::blockBase), digitsOf (lengths, KeyDigits::lengthBase),
             digitsOf (heights, KeyDigits::heightBase), version };
}

void writeKeys (const Folder& folder)
{
    for (const auto& sample : FuzzSamples::arrangements())
        folder.write (sample.label + ".key", sample.song.encryptRAW (Arrangement::ownUserName));

    const std::vector<int> types { 5, 0, 1, 6 }, lengths (8, 5), heights { 2, 3, 3, 3, 7, 7, 3, 2 };

    auto old = rawFields (types, lengths, heights, "3", "105");
    // Genre 3, version 105, and field 4, the heights, removed: a key with one field fewer.
    old.remove (4);
    folder.write ("before-heights.key", keyFromRaw ("Old_Song", old));
    folder.write ("empty-name.key", keyFromRaw ("", rawFields (types, lengths, heights)));
    // The product marker appears twice in the name, ahead of the real one, so splitting at the
    // marker meets it early.
    folder.write ("marker-in-name.key", keyFromRaw (PRODUCT_MARKER + "_" + PRODUCT_MARKER, rawFields (types, lengths, heights)));
    folder.write ("trailing-separators.key", keyFromRaw ("Song", rawFields (types, lengths, heights)) + "$$");

    // 33 blocks with no heights, nine lengths, genre field 6 and heights of 8; 33 blocks and
    // height 8 lie outside what checkConforming holds.
    folder.write ("thirty-three-blocks.key", keyFromRaw ("Long", rawFields (std::vector<int> (33, 1), lengths, {})));
    folder.write ("nine-lengths.key", keyFromRaw ("Nine", rawFields (types, std::vector<int> (9, 5), heights)));
    folder.write ("genre-six.key", keyFromRaw ("Genre", rawFields (types, lengths, heights, "6")));
    folder.write ("height-eight.key", keyFromRaw ("High", rawFields (types, lengths, { 8, 8 })));

    const auto valid = keyFromRaw ("Song", rawFields (types, lengths, heights));
    folder.write ("no-end-separator.key", valid.dropLastCharacters (1));
    // Index length - 4 is three characters before the closing $, inside the body; that character
    // becomes a -.
    folder.write ("foreign-character.key", valid.replaceSection (valid.length() - 4, 1, "-"));
    folder.write ("empty.key", juce::String());

    // Sample 3 is the longest-key one; x's before it make the key one character longer than
    // maxKeyLength, so a 300-character key with a limit of 310 gets 11.
    const auto longest = FuzzSamples::arrangements()[3].song.encryptRAW (Arrangement::ownUserName);
    const auto padding = juce::String::repeatedString ("x", maxKeyLength + 1 - longest.length());
    folder.write ("too-long.key", padding + longest);
}

juce::String xmlDocument (const juce::String& blocks, const juce::String& types, const juce::String& genre = "Jazz/Blues")
{
    // Version, name and user text are fixed; blocks and types go in as raw markup, so seeds can
    // hold what the writer never makes.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Arrangement Version=\"126\" Genre=\"" + genre
         + "\" Name=\"Hand Made\" UserName=\"Me\">\n<Blocks>" + blocks + "</Blocks>\n<Types>" + types
         + "</Types>\n</Arrangement>\n";
}

void writeXml (const Folder& folder)
{
    for (const auto& sample : FuzzSamples::arrangements())
        folder.write (sample.label + ".xml", ArrangementXml::write (sample.song, 128.0, {}));

    const auto song = FuzzSamples::arrangements()[0].song;
    folder.write ("block-names.xml", ArrangementXml::write (song, 99.5, { "Intro", "Verse 1", "Pre-Chorus 1" }));

    // Tag case varies between blocks, block and BLOCK; the root has no version, and only type A
    // has a length.
    folder.write ("lower-case-tags.xml",
                  "<Arrangement Genre=\"RnB/Hip-Hop\" Name=\"lower\"><blocks><block Type=\"A\"/><BLOCK Type=\"B\" HeightL=\"1\" HeightR=\"6\"/>"
                  "</blocks><types><A Length=\"16\"/></types></Arrangement>");
    // Heights 12 and -3 outside 0 to 7, a block with only HeightL, and lengths 24 and 7.
    folder.write ("heights-out-of-range.xml", xmlDocument ("<Block Type=\"C\" HeightL=\"12\" HeightR=\"-3\"/><Block Type=\"R\" HeightL=\"4\"/>",
                                                           "<C Length=\"24\"/><R Length=\"7\"/>"));
    folder.write ("missing-lengths.xml", xmlDocument ("<Block Type=\"I\"/><Block Type=\"O\"/>", "<I/><O Length=\"x\"/>"));
    // Z, a two-letter AB and S as types, no Types entries and the UserDefined genre.
    folder.write ("unknown-block-types.xml", xmlDocument ("<Block Type=\"Z\"/><Block Type=\"AB\"/><Block Type=\"S\"/>", {}, "UserDefined"));
    folder.write ("thirty-three-blocks.xml", xmlDocument (juce::String::repeatedString ("<Block Type=\"A\"/>", 33), {}));
    folder.write ("unknown-genre.xml", xmlDocument ("<Block Type=\"A\"/>", {}, "Polka"));
    folder.write ("other-root.xml", "<Song Genre=\"Ambient\"><Blocks><Block Type=\"A\"/></Blocks></Song>");
    // Entity y expands to four copies of x, so Name becomes 32 x's when entities are expanded.
    folder.write ("doctype.xml", "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]>"
                                 "<Arrangement Genre=\"Ambient\" Name=\"&y;\"><Blocks><Block Type=\"A\"/></Blocks></Arrangement>");
    folder.write ("deep.xml", "<Arrangement Genre=\"Ambient\"><Blocks><Block Type=\"A\"/></Blocks>"
                                  + juce::String::repeatedString ("<x>", 10) + juce::String::repeatedString ("</x>", 10)
                                  + "</Arrangement>");
    folder.write ("not-xml.xml", "Intro, Verse, Chorus, Verse, Chorus, Outro");
    // A processing instruction, CR LF and text inside the root, the case the chunk seeds say the
    // framework's parser loops on.
    folder.write ("instruction-in-element.xml", "<Arrangement Genre=\"Ambient\"><?x?>\r\ny<Blocks><Block Type=\"A\"/></Blocks></Arrangement>");

    // Clipboard text from another program may end half-way through a character.
    const auto written = ArrangementXml::write (song, 99.5, {});
    // The bytes are copied without a zero, then two bytes that begin a multi-byte UTF-8 character
    // are appended and nothing completes it.
    juce::MemoryBlock cut (written.toRawUTF8(), written.getNumBytesAsUTF8());
    cut.append ("\xf0\x9f", 2);
    folder.write ("partial-character.xml", cut);
}

/** A chunk made of a tree, as the processor writes one. */
juce::MemoryBlock chunkOfTree (const juce::ValueTree& tree)
{
    juce::MemoryBlock chunk;
    // copyXmlToBinary writes the framework's binary form: a magic number, the text's byte count,
    // the XML and a zero byte.
    juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), chunk);
    return chunk;
}

/** A chunk around XML text written by hand: the header, the text and a zero byte. */
juce::MemoryBlock chunkOfText (const juce::String& xml)
{
    juce::MemoryOutputStream out;
    // Same layout by hand, for XML the framework's writer would not produce; writeInt stores the
    // byte count little-endian, the zero not counted.
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xml.getNumBytesAsUTF8()));
    out << xml;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::ValueTree treeOf (const juce::MemoryBlock& chunk)
{
    // Reads a chunk back as the tree ProjectState parses; the chunk has to parse, as the result is
    // dereferenced.
    return juce::ValueTree::fromXml (*ProjectState::parseChunk (chunk.getData(), static_cast<int> (chunk.getSize())));
}

void writeChunks (const Folder& folder)
{
    // One processor serves every chunk: it is customised and later edited, so each later chunk
    // carries all earlier changes and this order must stay.
    const auto processor = std::make_unique<VelarinAudioProcessor>();
    const auto fresh = FuzzSamples::chunkOf (*processor);
    folder.write ("fresh.chunk", fresh);

    FuzzSamples::customise (*processor);
    const auto customised = FuzzSamples::chunkOf (*processor);
    folder.write ("customised.chunk", customised);

    // Each edited seed restarts from the customised chunk's tree, so one seed's changes do not
    // reach the next; this one lacks Local's MidiTrack.
    auto tree = treeOf (customised);
    auto local = tree.getChildWithName ("Local");
    local.removeChild (local.getChildWithName ("MidiTrack"), nullptr);
    folder.write ("no-midi-track.chunk", chunkOfTree (tree));

    // Numbers no instance writes: what a damaged project or another program could hold.
    tree = treeOf (customised);
    local = tree.getChildWithName ("Local");
    auto global = tree.getChildWithName ("Global");
    // NaN, infinities, huge and negative values go into properties of Local, its masks and MIDI
    // track, and of Global and its theme.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    local.setProperty ("Hue", nan, nullptr);
    local.setProperty ("BeatResolution", 1.0e300, nullptr);
    local.setProperty ("NumBlocks", 1000000, nullptr);
    local.setProperty ("smooth", -1.0, nullptr);
    local.getChildWithName ("MuteMask1").setProperty ("begin", -inf, nullptr);
    local.getChildWithName ("MuteMask1").setProperty ("length", nan, nullptr);
    local.getChildWithName ("BigMuteMask").setProperty ("end", inf, nullptr);
    local.getChildWithName ("MidiTrack").getChild (0).getChild (0).setProperty ("pos", inf, nullptr);
    local.getChildWithName ("MidiTrack").getChild (0).setProperty ("length", -2.0, nullptr);
    global.setProperty ("posOffset", 1.0e308, nullptr);
    global.setProperty ("width", -5.0, nullptr);
    global.getChildWithName ("theme").getChild (0).setProperty ("r", inf, nullptr);
    folder.write ("hostile-numbers.chunk", chunkOfTree (tree));

    tree = treeOf (customised);
    // A key in the $-separated shape whose body is not valid key text.
    tree.getChildWithName ("Global").setProperty ("key", "Song$Velarin$not-a-key$", nullptr);
    folder.write ("invalid-key.chunk", chunkOfTree (tree));

    // A song with unsaved edits, and the same as a version that did not keep the flag saved it.
    processor->state.insertBlock (T::Air, 1);
    const auto edited = FuzzSamples::chunkOf (*processor);
    folder.write ("unsaved-changes.chunk", edited);
    tree = treeOf (edited);
    tree.getChildWithName ("Global").removeProperty ("modified", nullptr);
    folder.write ("without-unsaved-flag.chunk", chunkOfTree (tree));

    folder.write ("other-root.chunk", chunkOfTree (juce::ValueTree ("OtherState")));

    // The framework's parser would loop for ever on this one.
    const auto xml = treeOf (customised).createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    // Single-line text, so the replace finds <Local and puts a processing instruction and text
    // before it.
    folder.write ("instruction-in-element.chunk", chunkOfText (xml.replace ("<Local ", "<?x?>text<Local ")));
    folder.write ("truncated.chunk", customised.getData(), customised.getSize() / 2);

    auto wrongMagic = customised;
    // Byte 2 lies inside the four-byte magic number, so the header no longer matches.
    static_cast<char*> (wrongMagic.getData())[2] = '1';
    folder.write ("wrong-magic.chunk", wrongMagic);

    // The length field says less than the chunk holds, or there is no zero byte after the XML.
    auto shortLength = customised;
    // Bytes 4 to 7 hold the byte count; 100, 0, 0, 0 reads as 100 little-endian, less than the XML
    // that follows.
    static_cast<char*> (shortLength.getData())[4] = 100;
    static_cast<char*> (shortLength.getData())[5] = 0;
    static_cast<char*> (shortLength.getData())[6] = 0;
    static_cast<char*> (shortLength.getData())[7] = 0;
    folder.write ("short-length.chunk", shortLength);
    folder.write ("no-terminator.chunk", customised.getData(), customised.getSize() - 1);

    // The XML runs to the end of the chunk and stops half-way through a character.
    juce::MemoryBlock cut (customised.getData(), customised.getSize() - 1);
    // Without the zero, two bytes of an unfinished character are added and the count at offset 4
    // is set to all bytes after the 8-byte header: a 1000-byte chunk becomes 1001 bytes with a
    // count of 993.
    cut.append ("\xe2\x82", 2);
    const auto length = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (cut.getSize() - 8));
    cut.copyFrom (&length, 4, sizeof (length));
    folder.write ("partial-character.chunk", cut);
}

juce::MemoryBlock settingsFileOf (const juce::NamedValueSet& values)
{
    // Saves the values through Cache::SettingsFile into a temporary file and reads the bytes back;
    // the inner block ends settings before the file is deleted.
    const auto file = juce::File::createTempFile (".settings");
    juce::MemoryBlock bytes;

    {
        Cache::SettingsFile settings (file);
        // SettingsFile is assigned to as a NamedValueSet, taking the values as they are.
        static_cast<juce::NamedValueSet&> (settings) = values;

        if (! settings.save() || ! file.loadFileAsData (bytes))
            std::exit (1);
    }

    file.deleteFile();
    return bytes;
}

juce::String base64Of (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding();
}

void writeSettings (const Folder& folder)
{
    juce::NamedValueSet typical;
    typical.set ("uuid", "0123456789abcdef0123456789abcdef");
    typical.set ("username", "Studio 7");
    typical.set ("scale", 1.25);
    typical.set ("guisync", false);
    typical.set ("guide", "wav2");
    typical.set ("colorcoded", true);
    typical.set ("initmute", true);
    typical.set ("usergenre1", "Hook");
    typical.set ("usergenre6", "Ending");
    folder.write ("typical.settings", settingsFileOf (typical));

    juce::NamedValueSet awkward;
    // Characters XML must escape or may change: &, <, a tab, quotes and a line break.
    awkward.set ("username", "Bob & Alice <3\t\"quoted\"\nsecond line");
    awkward.set ("message", juce::String::fromUTF8 ("\xe2\x98\x95 caf\xc3\xa9"));
    awkward.set ("blob", juce::var (juce::MemoryBlock ("\x01\x02\x03", 3)));
    folder.write ("awkward-values.settings", settingsFileOf (awkward));

    folder.write ("empty.settings", juce::String());
    folder.write ("hand-edited.settings", "this was edited by hand");
    folder.write ("other-root.settings", base64Of ("<Preferences scale=\"2\"/>"));
    folder.write ("not-xml.settings", base64Of ("scale=2"));
    // toBase64Encoding writes a byte count, a dot and the data; the count is replaced with 99999,
    // far more than the data holds.
    folder.write ("size-too-large.settings", "99999." + base64Of ("<Settings/>").fromFirstOccurrenceOf (".", false, false));

    folder.write ("instruction-in-element.settings", base64Of ("<Settings scale=\"2\"><?x?>text</Settings>"));

    // Duplicate username attributes and two bytes of an unfinished character; sizeof - 1 leaves
    // out the array's terminating zero.
    const char partial[] = "<Settings username=\"First\" scale=\"2\" username=\"Second\"/>\xe2\x82";
    folder.write ("partial-character.settings", juce::MemoryBlock (partial, sizeof (partial) - 1).toBase64Encoding());
}

void writeStores (const Folder& folder)
{
    const auto join = [] (const juce::StringArray& lines, const char* ending) { return lines.joinIntoString (ending) + ending; };

    juce::StringArray included;

    for (const auto& song : Arrangements::getIncludedArrangements())
        included.add (song.encryptRAW (song.userName));

    folder.write ("included.arrangements", join (included, "\r\n"));

    juce::StringArray samples;

    for (const auto& sample : FuzzSamples::arrangements())
        samples.add (sample.song.encryptRAW (Arrangement::ownUserName));

    folder.write ("samples.arrangements", join (samples, "\r\n"));

    const auto keyNamed = [] (const juce::String& name)
    {
        return Arrangement (name, Genre::RBHipHop, { T::Verse, T::Chorus }, std::vector<Length> (8, Length::Four)).encryptRAW ("");
    };

    // Duplicate names, a bracketed number, (~) on two names, two numbers and empty brackets.
    folder.write ("numbered-names.arrangements",
                  join ({ keyNamed ("Song"), keyNamed ("Song"), keyNamed ("Song (2)"), keyNamed ("Song (~)"),
                          keyNamed ("Other (~)"), keyNamed ("Song (1) (3)"), keyNamed ("Song ()") },
                        "\r\n"));

    // LF, CR and CR LF endings, blank and space-only lines, a line with no key, a repeated First
    // and a Third key cut before its closing $.
    folder.write ("mixed-lines.arrangements",
                  keyNamed ("First") + "\n\n   \nno key here\r" + keyNamed ("Second") + "\r\n" + keyNamed ("First")
                      + "\n" + keyNamed ("Third").dropLastCharacters (1) + "\n");
    folder.write ("no-line-end.arrangements", keyNamed ("Alone"));

    const auto alone = keyNamed ("Alone");
    juce::MemoryBlock malformed ("Caf\xc3", 4);
    // The key starts with Alone, five bytes, so skipping them puts the rest behind Caf and an
    // unfinished character's first byte, in the name's place.
    malformed.append (alone.toRawUTF8() + 5, alone.getNumBytesAsUTF8() - 5);
    // Then CR LF and a lone byte that starts a character at the very end.
    malformed.append ("\r\n\xf0", 3);
    folder.write ("malformed-characters.arrangements", malformed);
    folder.write ("empty.arrangements", juce::String());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velarin_fuzz_seeds CORPUS_DIR" << std::endl;
        return 1;
    }

    FuzzEnvironment::start();

    const auto root = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    writeKeys (Folder (root, "share_key"));
    writeXml (Folder (root, "arrangement_xml"));
    writeChunks (Folder (root, "project_state"));
    writeSettings (Folder (root, "settings_file"));
    writeStores (Folder (root, "storage_file"));
    return 0;
}
