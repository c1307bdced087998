// SPDX-License-Identifier: GPL-3.0-or-later
#include "CacheFolderFixture.h"

#include "services/SettingsFile.h"
#include "services/StorageFile.h"

#include "model/Arrangement.h"
#include "model/ForeignText.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace
{
// Adds no members of its own; each test below runs with the fixture's setup and teardown under
// this suite's name.
class CacheFileTest : public CacheFolderFixture
{
};
} // namespace

// Only the folder's name and that it lies somewhere under the home directory are checked, so the
// test holds whatever platform path for application data sits between them.
TEST_F (CacheFileTest, DirectoryIsCreatedInTheUsersApplicationDataFolder)
{
    const auto directory = Cache::getDirectory();
    EXPECT_TRUE (directory.isDirectory());
    EXPECT_EQ (directory.getFileName(), "Velarin");
    EXPECT_TRUE (directory.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST_F (CacheFileTest, StoreKeepsOnlyKeysAndRescuesWhatItDropped)
{
    const auto valid = key ("Song");
    // One line that is no key, one valid key ended by CRLF, then an empty line: the load must keep
    // the key, drop the rest, and treat the file as needing rescue.
    const auto original = "no key here\n" + valid + "\r\n\n";
    ASSERT_TRUE (storePath().replaceWithText (original, false, false, nullptr));

    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());
    // The "no key here" line is dropped and the empty last line adds nothing, so exactly one key
    // is left.
    EXPECT_EQ (store.getKeys(), std::vector<juce::String> { valid });

    ASSERT_TRUE (store.save());
    // A save writes each key followed by CRLF, whatever line breaks the file had before.
    EXPECT_EQ (storePath().loadFileAsString(), valid + "\r\n");
    EXPECT_EQ (store.getBackupFile().getFileName(), "Velarin.arrangements.bak");
    // The backup holds the file byte for byte as it was before the first save, dropped line
    // included.
    EXPECT_EQ (store.getBackupFile().loadFileAsString(), original);

    // The rescue happens once; later saves leave it alone.
    store.addKey (key ("Other"));
    // This second save happens after the backup already exists; the check below shows it leaves
    // the backup as the original rather than replacing it with the cleaned file.
    ASSERT_TRUE (store.save());
    EXPECT_EQ (store.getBackupFile().loadFileAsString(), original);
}

TEST_F (CacheFileTest, CleanStoreMakesNoBackup)
{
    // Both lines are valid keys with mixed CRLF and LF endings; mixed endings alone do not count
    // as damage, so the save below makes no backup.
    ASSERT_TRUE (storePath().replaceWithText (key ("A") + "\r\n" + key ("B") + "\n", false, false, nullptr));

    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());
    EXPECT_EQ (store.getKeys().size(), 2u);
    ASSERT_TRUE (store.save());
    EXPECT_FALSE (store.getBackupFile().exists());
}

TEST_F (CacheFileTest, KeysAreAddedOnceAndRemovedEverywhere)
{
    Cache::StorageFile store (storePath());
    // The keys are assigned directly, with A twice, so the test can see what removeKey does with
    // duplicates that addKey would never create.
    store.keys = { key ("A"), key ("B"), key ("A"), key ("C") };

    // addKey returns false for a key already present and true only when it appends one.
    EXPECT_FALSE (store.addKey (key ("B")));
    EXPECT_TRUE (store.addKey (key ("D")));
    // Every copy of A goes, not only the first; the others keep their order, with D last.
    store.removeKey (key ("A"));

    EXPECT_EQ (store.getKeys(), (std::vector<juce::String> { key ("B"), key ("C"), key ("D") }));
    // The flag saveRequested records that the keys changed since they were last written.
    EXPECT_TRUE (store.saveRequested);
}

TEST_F (CacheFileTest, StoreThreadWritesARequestedSave)
{
    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());
    // Loading starts the store's background thread; the next check relies on that thread, not on a
    // call to save().
    EXPECT_TRUE (store.isThreadRunning());
    EXPECT_EQ (store.getThreadName(), "Velarin Resource Manager");

    store.addKey (key ("Later"));
    // No save() is called: the thread must notice the request and write the file, which eventually
    // polls for until the text matches.
    EXPECT_TRUE (eventually ([&] { return storePath().loadFileAsString() == key ("Later") + "\r\n"; }));
}

TEST_F (CacheFileTest, FailedWriteLeavesThePreviousFileIntact)
{
    ASSERT_TRUE (storePath().replaceWithText (key ("Kept") + "\r\n", false, false, nullptr));

    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());
    store.addKey (key ("Lost"));

    // A disk that fills up half way through the write.
    store.writeStream = [] (juce::OutputStream& stream)
    {
        stream.writeText ("half a ke", false, false, nullptr);
        // Returning false is how the hook reports the failed write that save() must act on.
        return false;
    };

    EXPECT_FALSE (store.save());
    // The previous content survives the failed save.
    EXPECT_EQ (storePath().loadFileAsString(), key ("Kept") + "\r\n");
    // Hidden entries are not counted, so this checks only that no visible file, backup included,
    // was added beside the store.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
}

TEST_F (CacheFileTest, SettingsRoundTripThroughTheirFile)
{
    {
        Cache::SettingsFile settings (settingsPath());
        EXPECT_FALSE (settings.load()); // a new, empty file
        settings.set ("scale", 1.25);
        settings.set ("username", "Bob & Alice <3");
        settings.set ("guisync", false);
        ASSERT_TRUE (settings.save());
        // A save on the calling thread leaves no background thread running.
        EXPECT_FALSE (settings.isThreadRunning());
    }

    const auto text = settingsPath().loadFileAsString();
    // The file is a single run of base64 text, with neither a CR nor an LF in it.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (text));
    const auto xml = juce::parseXML (bytes.toString());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Settings"));
    // Decoded, the bytes are an XML document that starts with a declaration and has a Settings
    // root.
    EXPECT_TRUE (bytes.toString().startsWith ("<?xml"));

    Cache::SettingsFile settings (settingsPath());
    ASSERT_TRUE (settings.load());
    // Each value comes back with its type: a double, a string whose ampersand and angle bracket
    // survive the XML, and a false bool.
    EXPECT_EQ (static_cast<double> (settings["scale"]), 1.25);
    EXPECT_EQ (settings["username"].toString(), "Bob & Alice <3");
    EXPECT_FALSE (static_cast<bool> (settings["guisync"]));
}

TEST_F (CacheFileTest, DamagedSettingsAreIgnoredAndRescued)
{
    // Plain text that does not decode to settings XML, so load refuses it.
    ASSERT_TRUE (settingsPath().replaceWithText ("this was edited by hand", false, false, nullptr));

    Cache::SettingsFile settings (settingsPath());
    settings.set ("scale", 1.5); // a value set before loading stays
    EXPECT_FALSE (settings.load());
    // A failed load leaves values already in memory as they were.
    EXPECT_EQ (static_cast<double> (settings["scale"]), 1.5);

    ASSERT_TRUE (settings.save());
    // The first save copies the unreadable file aside, unchanged, before it writes the new one.
    EXPECT_EQ (settings.getBackupFile().loadFileAsString(), "this was edited by hand");
}

TEST_F (CacheFileTest, SettingsThatCannotBeReadSafelyAreRefusedAndRescued)
{
    // Encodes the UTF-8 bytes of the text with the framework's MemoryBlock base64, the same form
    // the settings file is read in.
    const auto base64Of = [] (const juce::String& text)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()).toBase64Encoding(); };

    const auto encoded = base64Of ("<Settings scale=\"2\"/>");
    // Keeps only what follows the size prefix, so each case below can put its own number in front
    // of the same characters.
    const auto characters = encoded.fromFirstOccurrenceOf (".", false, false);

    // The number before the dot is what the framework allocates before it
    // decodes a character; a damaged one asked for gigabytes, or for more
    // than there is and ended the process.
    const std::pair<const char*, juce::String> cases[] = {
        { "more bytes than the text holds", "2000000000." + characters },
        { "a negative number of bytes", "-1." + characters },
        { "a number that is no number", "x." + characters },
        { "elements nested deeper than a settings file", base64Of ("<Settings scale=\"2\">" + juce::String::repeatedString ("<a>", 100)
                                                                    + juce::String::repeatedString ("</a>", 100) + "</Settings>") },
        { "a DOCTYPE", base64Of ("<!DOCTYPE Settings [<!ENTITY a \"&a;&a;\">]><Settings scale=\"&a;\"/>") },
    };

    for (const auto& [what, text] : cases)
    {
        ASSERT_TRUE (settingsPath().replaceWithText (text, false, false, nullptr));

        Cache::SettingsFile settings (settingsPath());
        // Set before loading, so the checks can show that a refused file leaves memory untouched.
        settings.set ("scale", 1.5);
        EXPECT_FALSE (settings.load()) << what;
        // Besides returning false, load records the damage in damagedOnLoad.
        EXPECT_TRUE (settings.damagedOnLoad) << what;
        // Size one: nothing from the file, not even the scale it holds, was merged in.
        EXPECT_EQ (settings.size(), 1) << what;
        EXPECT_EQ (static_cast<double> (settings["scale"]), 1.5) << what;
    }
}

TEST_F (CacheFileTest, SettingsKeepTheValueTheProgramReadsThroughASave)
{
    // A name given twice (a hand-edited file) keeps its first value, which a
    // save writes back; text that ends inside a character is read no further.
    const char xml[] = "<Settings username=\"First\" scale=\"2\" username=\"Second\"/>\xe2\x82";
    // sizeof minus one drops the array's terminating zero, so the file ends on the cut-short
    // character.
    ASSERT_TRUE (settingsPath().replaceWithText (juce::MemoryBlock (xml, sizeof (xml) - 1).toBase64Encoding(), false, false, nullptr));

    {
        Cache::SettingsFile settings (settingsPath());
        ASSERT_TRUE (settings.load());
        // Two names from three attributes: username counts once, beside scale.
        EXPECT_EQ (settings.size(), 2);
        EXPECT_EQ (settings["username"].toString(), "First");
        ASSERT_TRUE (settings.save());
    }

    Cache::SettingsFile settings (settingsPath());
    ASSERT_TRUE (settings.load());
    EXPECT_EQ (settings.size(), 2);
    EXPECT_EQ (settings["username"].toString(), "First");
    // After the round trip only the first username is on disk, and scale keeps its number.
    EXPECT_EQ (static_cast<double> (settings["scale"]), 2.0);
}

TEST_F (CacheFileTest, ABinaryAttributeThatIsNoBase64IsDroppedNotWrittenBackAsACollision)
{
    // Kept as text, "base64:blob" would be saved beside the bytes of "blob"
    // under the same attribute, and the file would read back otherwise.
    const juce::String xml ("<Settings username=\"Ann\" base64:blob=\"plain words\" base64:blob=\"3.ABCD\"/>");
    ASSERT_TRUE (settingsPath().replaceWithText (juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()).toBase64Encoding(),
                                                 false, false, nullptr));

    juce::NamedValueSet read;

    {
        Cache::SettingsFile settings (settingsPath());
        ASSERT_TRUE (settings.load());
        // The "base64:" prefix marks binary data stored under the name after it; no value is ever
        // kept under the prefixed name itself.
        EXPECT_FALSE (settings.contains ("base64:blob"));
        // The attribute that decodes gives blob its bytes; the one with plain words is dropped
        // rather than kept as text.
        ASSERT_NE (settings["blob"].getBinaryData(), nullptr);
        // A copy of the values as loaded, to compare with what a reload of the saved file gives.
        read = settings;
        ASSERT_TRUE (settings.save());
    }

    Cache::SettingsFile settings (settingsPath());
    ASSERT_TRUE (settings.load());
    // Compared through the NamedValueSet base, so only names and values are weighed.
    EXPECT_TRUE (static_cast<const juce::NamedValueSet&> (settings) == read);
}

TEST_F (CacheFileTest, BinarySettingsComeBackAndAnEmptyOneIsEmptyText)
{
    // blob declares three bytes; nothing declares zero bytes.
    const juce::String xml ("<Settings base64:blob=\"3.ABCD\" base64:nothing=\"0.\"/>");
    ASSERT_TRUE (settingsPath().replaceWithText (juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()).toBase64Encoding(),
                                                 false, false, nullptr));

    Cache::SettingsFile settings (settingsPath());
    ASSERT_TRUE (settings.load());
    ASSERT_NE (settings["blob"].getBinaryData(), nullptr);
    EXPECT_EQ (settings["blob"].getBinaryData()->getSize(), 3u);
    // A binary value of zero bytes is held as no binary data and reads as empty text.
    EXPECT_EQ (settings["nothing"].getBinaryData(), nullptr);
    EXPECT_EQ (settings["nothing"].toString(), "");
}

TEST_F (CacheFileTest, ChangedSettingsReachTheDiskWithoutBeingAsked)
{
    Cache::SettingsFile settings (settingsPath());
    settings.load();
    // From here on, a change is written to disk without a call to save().
    settings.startAutoSave (20);

    {
        // The save thread reads the values under the lock: they are set under it, as the plug-in does.
        const juce::ScopedLock sl (settings.lock);
        settings.set ("devmode", true);
    }

    EXPECT_TRUE (eventually ([&]
    {
        // A separate reader loads from disk, so the check sees the file and not the writer's
        // memory.
        Cache::SettingsFile reader (settingsPath());
        return reader.load() && static_cast<bool> (reader["devmode"]);
    }));
}

TEST_F (CacheFileTest, LoadingClearsAwayWhatKilledSavesLeftOfTheFileAndItsBackup)
{
    // Temporary leftovers named after the store and after its backup are removed by loading the
    // store.
    const juce::StringArray stale { ".Velarin.arrangements.tmp-3f2a", ".Velarin.arrangements.bak.tmp-77" };
    // A leftover of the settings file, an unrelated hidden file and an ordinary file must all
    // survive.
    const juce::StringArray others { ".Velarin.settings.tmp-3f2a", ".hidden", "Guide.mid" };

    for (const auto& name : { stale[0], stale[1], others[0], others[1], others[2] })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("half a ke"));

    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());

    for (const auto& name : stale)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    for (const auto& name : others)
        EXPECT_TRUE (folder.getChildFile (name).exists()) << name;
}

TEST_F (CacheFileTest, ADamagedFileIsNotOverwrittenBeforeItsBackupIsSafe)
{
    // The garbage line marks the file as damaged, so any save must first copy it to the backup.
    const auto original = juce::String ("garbage\n") + key ("Kept") + "\r\n";
    ASSERT_TRUE (storePath().replaceWithText (original, false, false, nullptr));

    Cache::StorageFile store (storePath());
    ASSERT_TRUE (store.load());
    store.addKey (key ("New"));

    // Something that is no file stands where the backup goes: no copy, no save.
    ASSERT_TRUE (store.getBackupFile().createDirectory());
    // The copy to the backup cannot be made, so save gives up before touching the store file.
    EXPECT_FALSE (store.save());
    EXPECT_EQ (storePath().loadFileAsString(), original);

    // Once the way is free, the next save rescues the original first.
    ASSERT_TRUE (store.getBackupFile().deleteRecursively());
    ASSERT_TRUE (store.save());
    EXPECT_EQ (store.getBackupFile().loadFileAsString(), original);
    // The store now holds the kept key and the new one, each ended by CRLF, with the garbage gone.
    EXPECT_EQ (storePath().loadFileAsString(), key ("Kept") + "\r\n" + key ("New") + "\r\n");
}

namespace
{
/** The store's lines as the framework's line reader has always split them:
    at "\n", "\r\n", a lone "\r" and a zero byte. The reference the store's
    own reader must agree with, byte for byte. */
struct StoreReading
{
    // Keys in the order their lines appear, duplicates included.
    std::vector<juce::String> keys;
    // Set when a line needed repair or held text that is neither a key nor blank.
    bool damaged = false;
};

StoreReading readLineByLine (const juce::MemoryBlock& bytes)
{
    // false: the stream reads the block in place rather than from a copy of its own.
    juce::MemoryInputStream stream (bytes, false);
    StoreReading reading;

    while (! stream.isExhausted())
    {
        const auto read = stream.readNextLine();
        const auto line = ForeignText::repaired (read);

        // Any change the repair makes to the UTF-8 bytes counts as damage, even when the repaired
        // line is then taken as a key.
        if (std::strcmp (line.toRawUTF8(), read.toRawUTF8()) != 0)
            reading.damaged = true;

        // A result of zero from validateRawKey counts the line as a key; any other line is damage
        // unless it is empty or whitespace only.
        if (Validation::validateRawKey (line) == 0)
            reading.keys.push_back (line);
        else if (line.trim().isNotEmpty())
            reading.damaged = true;
    }

    return reading;
}

/** The bytes of the pieces one after another; a String stands for its UTF-8. */
juce::MemoryBlock bytesOf (std::initializer_list<std::string> pieces)
{
    juce::MemoryBlock bytes;

    // Appended by size, not up to a terminator, so zero bytes inside a piece reach the block.
    for (const auto& piece : pieces)
        bytes.append (piece.data(), piece.size());

    return bytes;
}
} // namespace

TEST_F (CacheFileTest, StoreReadsEveryKindOfLineBreakAndDamageAsItAlwaysHas)
{
    const auto a = key ("Alpha").toStdString(), b = key ("Beta").toStdString();
    const auto accented = key (juce::String::fromUTF8 ("Caf\xc3\xa9")).toStdString();
    const auto longKey = key (juce::String::repeatedString ("L", 3000)).toStdString();
    // zero is a one-byte string holding a zero byte, which a plain literal could not carry into
    // bytesOf.
    const std::string zero (1, '\0'), longLine (100000, 'x');

    // Every case is judged against readLineByLine rather than a fixed answer, so the store must
    // agree with the line reader on both keys and damage.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty file", {} },
        { "CRLF", bytesOf ({ a, "\r\n", b, "\r\n" }) },
        { "LF, no final line break", bytesOf ({ a, "\n", b }) },
        { "lone CR", bytesOf ({ a, "\r", b, "\r" }) },
        { "CR CR LF", bytesOf ({ a, "\r\r\n", b }) },
        { "empty and blank lines", bytesOf ({ "\n\r\n", a, "\n\n \t \n", b, "\r\n\r\n" }) },
        { "only line breaks", bytesOf ({ "\r\n\n\r" }) },
        { "not a key", bytesOf ({ "garbage\n", a, "\n" }) },
        { "non-ASCII name", bytesOf ({ accented, "\r\n", a }) },
        { "very long line", bytesOf ({ a, "\n", longLine, "\n", b, "\n" }) },
        { "key beyond the longest", bytesOf ({ longKey, "\r\n", a }) },
        { "key with trailing blank", bytesOf ({ a, " \r\n", b }) },
        { "zero byte ends a line", bytesOf ({ "A", zero, b, "\n" }) },
        { "CR then zero byte", bytesOf ({ "x\r", zero, a }) },
        { "zero byte alone", bytesOf ({ zero }) },
        { "stray continuation byte", bytesOf ({ a, "\n", "Caf\x80", b.substr (4), "\n", b }) },
        { "character cut short by the end", bytesOf ({ a, "\n", b, "\xe2\x82" }) },
    };

    for (const auto& [name, bytes] : cases)
    {
        // replaceWithData writes the bytes as they are, so zero bytes and broken UTF-8 reach the
        // file.
        ASSERT_TRUE (storePath().replaceWithData (bytes.getData(), bytes.getSize())) << name;

        Cache::StorageFile store (storePath());
        // Load succeeds even on damaged bytes; the damage shows only in the keys and in
        // damagedOnLoad.
        ASSERT_TRUE (store.load()) << name;

        const auto expected = readLineByLine (bytes);
        EXPECT_EQ (store.getKeys(), expected.keys) << name;
        EXPECT_EQ (store.damagedOnLoad, expected.damaged) << name;
    }
}

TEST_F (CacheFileTest, StoreReadsDamagedBytesAsItAlwaysHas)
{
    // Malformed UTF-8 of every kind, cut short at the end of a line and of the file.
    const std::string damage[] = { "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\x80\x80", "\xf4\x90\x80\x80" };
    // The empty break lets a piece run straight into the next one on the same line.
    const std::string breaks[] = { "\n", "\r\n", "\r", std::string (1, '\0'), "" };
    const auto valid = key ("Song");
    // The fixed seed makes the 300 rounds the same on every run, so a failing round number can be
    // replayed.
    juce::Random random (77);

    for (int round = 0; round < 300; ++round)
    {
        std::string bytes;

        // nextInt (8) gives zero to seven pieces; with zero the file is empty.
        for (int piece = random.nextInt (8); --piece >= 0;)
        {
            switch (random.nextInt (4))
            {
                case 0:  bytes += valid.toStdString(); break;
                case 1:  bytes += damage[random.nextInt (juce::numElementsInArray (damage))]; break;
                // Damage inside a key: its first four characters, the bad bytes, then the rest of
                // the key.
                case 2:  bytes += valid.substring (0, 4).toStdString() + damage[random.nextInt (juce::numElementsInArray (damage))]
                                  + valid.substring (4).toStdString(); break;
                // A lone space: a blank line when a break follows, otherwise part of the next
                // piece's line.
                default: bytes += " "; break;
            }

            bytes += breaks[random.nextInt (juce::numElementsInArray (breaks))];
        }

        const auto block = bytesOf ({ bytes });
        ASSERT_TRUE (storePath().replaceWithData (block.getData(), block.getSize()));

        Cache::StorageFile store (storePath());
        ASSERT_TRUE (store.load());

        const auto expected = readLineByLine (block);
        // ASSERT rather than EXPECT stops at the first round that disagrees, whose number the
        // message gives.
        ASSERT_EQ (store.getKeys(), expected.keys) << "round " << round;
        ASSERT_EQ (store.damagedOnLoad, expected.damaged) << "round " << round;
    }
}
