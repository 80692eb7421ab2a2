/*
 * These tests cover how GlobalPreferences opens its settings file when the file holds good data,
 * damaged data or nothing at all. The fixture redirects the platform folders to a fresh temporary
 * root and writes raw bytes where the holder looks for the file. Helpers build those bytes either
 * through JUCE's own PropertiesFile or by hand in the binary and compressed layouts. The tests
 * expect three outcomes. Any form JUCE writes is read back and survives a save. A damaged file is
 * moved aside byte for byte to "Corvel.settings.damaged-*" and the holder starts empty. An empty
 * file is simply read as empty.
 */
#include "framework/state/GlobalPreferences.h"
#include "framework/utils/PlatformPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

using skelda::GlobalPreferences;
using skelda::PlatformPaths;

namespace
{
    /** A machine whose settings file is written by a test, in any of the forms JUCE's property files take. */
    struct SettingsOnDisk : testing::Test
    {
        SettingsOnDisk() { root.createDirectory(); }
        ~SettingsOnDisk() override { root.deleteRecursively(); }

        // It uses the same defaultPreferencesOptions ("Corvel") as writtenByJuce, so the holder
        // reads exactly the options the test files were written with.
        static std::unique_ptr<GlobalPreferences> open()
        {
            return std::make_unique<GlobalPreferences> (skelda::defaultPreferencesOptions ("Corvel"));
        }

        void writeBytes (const juce::MemoryBlock& bytes) const
        {
            ASSERT_TRUE (settings.getParentDirectory().createDirectory());
            ASSERT_TRUE (settings.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        /** What JUCE itself writes in this format. */
        juce::MemoryBlock writtenByJuce (juce::PropertiesFile::StorageFormat format) const
        {
            // Only the storage format changes from the holder's options, so the bytes match what
            // the holder itself would write in that format.
            auto options = skelda::defaultPreferencesOptions ("Corvel");
            options.storageFormat = format;
            const auto scratch = root.getChildFile ("scratch.settings");
            {
                // JUCE's PropertiesFile saves when it is destroyed, so this scope must close
                // before the scratch file is read back.
                juce::PropertiesFile file (scratch, options);
                file.setValue ("defaultTheme", "1");
                file.setValue ("language", juce::String (juce::CharPointer_UTF8 ("pt")));
                file.setValue ("note", juce::String (juce::CharPointer_UTF8 ("Portugu\xc3\xaas (br) \xe2\x80\x94 ok")));
                juce::XmlElement recent ("PARAMS");
                recent.createNewChildElement ("RECENT")->setAttribute ("path", "a/b.nvpreset");
                // An XML value is stored alongside the strings, to check that nested elements also
                // survive each format.
                file.setValue ("PARAMS", &recent);
            }
            juce::MemoryBlock bytes;
            scratch.loadFileAsData (bytes);
            scratch.deleteFile();
            return bytes;
        }

        juce::Array<juce::File> setAsideFiles() const
        {
            // Set-aside copies sit next to the settings file, so listing that one folder without
            // recursion finds them all.
            return settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Corvel.settings.damaged-*");
        }

        const juce::ScopedJuceInitialiser_GUI juceInit;
        // getNonexistentChildFile picks a fresh folder name, so a run never inherits files from an
        // earlier one.
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("corvel-damaged-prefs-test", {}, false);
        // Members initialise in the order they are declared, so root exists as a value before the
        // redirection and the settings path are built from it.
        const PlatformPaths::ScopedTestRoots roots { root };
        const juce::File settings = root.getChildFile ("config/Nuvara/Corvel/Corvel.settings");
    };

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        // These are the UTF-8 bytes without a terminating NUL, so the file is exactly the text.
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    // The binary layout is built by hand: a 4-byte magic, the pair count as an int, then each
    // string with its NUL. The count is passed apart from the strings, so a count can disagree
    // with the pairs that follow.
    juce::MemoryBlock pairs (int count, std::initializer_list<const char*> strings, const char* magic = "PROP")
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (count);

        for (const auto* s : strings)
            out.write (s, std::strlen (s) + 1);

        return out.getMemoryBlock();
    }

    // The result is "CPRP" followed by a gzip of plainPairs without its own 4-byte magic, then cut
    // to keepBytes. For example, keepBytes 12 keeps the magic and only 8 bytes of the stream.
    juce::MemoryBlock compressed (const juce::MemoryBlock& plainPairs, size_t keepBytes = std::numeric_limits<size_t>::max())
    {
        juce::MemoryOutputStream out;
        out.write ("CPRP", 4);
        {
            // The compressor finishes its stream when destroyed, so the scope closes before the
            // bytes are taken from out.
            juce::GZIPCompressorOutputStream zip (out, 9);
            zip.write (static_cast<const char*> (plainPairs.getData()) + 4, plainPairs.getSize() - 4);
        }
        auto block = out.getMemoryBlock();
        block.setSize (juce::jmin (block.getSize(), keepBytes));
        return block;
    }
} // namespace

TEST_F (SettingsOnDisk, EveryFormJuceWritesIsReadAndKeptOnTheNextSave)
{
    for (const auto format : { juce::PropertiesFile::storeAsXML, juce::PropertiesFile::storeAsBinary, juce::PropertiesFile::storeAsCompressedBinary })
    {
        SCOPED_TRACE ((int) format);
        // Removing the config folder gives each format a clean start, with no earlier file or
        // set-aside copy left.
        root.getChildFile ("config").deleteRecursively();
        writeBytes (writtenByJuce (format));

        {
            const auto prefs = open();
            EXPECT_EQ (prefs->getDefaultTheme(), "1");
            EXPECT_EQ (prefs->getLanguage(), "pt");
            EXPECT_EQ (prefs->getFile().getValue ("note"), juce::String (juce::CharPointer_UTF8 ("Portugu\xc3\xaas (br) \xe2\x80\x94 ok")));
            const auto recent = prefs->getFile().getXmlValue ("PARAMS");
            ASSERT_NE (recent, nullptr);
            EXPECT_EQ (recent->getChildByName ("RECENT")->getStringAttribute ("path"), "a/b.nvpreset");
            // The second open must see this change and still see the old values, which proves a
            // save kept everything it had read.
            prefs->setCheckVersionOnStartup (false);
        }

        // No set-aside copy means every format was read as valid and none was mistaken for damage.
        EXPECT_TRUE (setAsideFiles().isEmpty());
        const auto prefs = open();
        EXPECT_EQ (prefs->getDefaultTheme(), "1");
        EXPECT_FALSE (prefs->getCheckVersionOnStartup());
        EXPECT_NE (prefs->getFile().getXmlValue ("PARAMS"), nullptr);
    }
}

TEST_F (SettingsOnDisk, ADamagedFileIsSetAsideIntactAndTheHolderStartsEmpty)
{
    const auto valid = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                     "  <VALUE name=\"defaultTheme\" val=\"1\"/>\n</PROPERTIES>\n");
    auto latin1 = bytesOf (valid.replace ("val=\"1\"", "val=\"1 X\""));
    // The byte at indexOf ("val=\"1") + 7 is the X: the 5 characters of val=" bring us to the 1,
    // then the space, then the X. It is replaced by 0xe9, a lone byte that is not valid UTF-8.
    // Indexing in valid works because that text is pure ASCII, so its characters and bytes line
    // up.
    latin1[(size_t) valid.indexOf ("val=\"1") + 7] = (char) 0xe9;

    // "PROP", one pair, the key "k", then a value that runs on for 17 MB.
    auto bombBlock = pairs (1, { "k" });
    // Here start is 10 bytes: 4 for the magic, 4 for the count, and 2 for "k" with its NUL. The
    // value written after it has no terminating NUL.
    const auto start = bombBlock.getSize();
    // Sized once: growing it a kilobyte at a time copies it over and over (minutes under a sanitizer).
    bombBlock.setSize (start + 17 * 1024 * 1024);
    std::memset (static_cast<char*> (bombBlock.getData()) + start, 'a', 17 * 1024 * 1024);

    const auto plain = pairs (2, { "defaultTheme", "1", "language", "fr" });

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };

    // Each case is damaged in a different way: a cut value (dropping 2 bytes leaves "f" without
    // "r" and its NUL), a count above or below the real pairs, extra bytes after valid pairs, a
    // bad key encoding, a cut or garbage stream, and a stream that inflates to over 17 MB.
    const std::vector<Case> cases = {
        { "XML cut inside its closing tag", bytesOf (valid.substring (0, valid.indexOf ("</PROPERTIES>") + 5)) },
        { "XML that is not UTF-8", latin1 },
        { "XML of another kind", bytesOf ("<?xml version=\"1.0\"?>\n<PRESET><VALUE name=\"defaultTheme\" val=\"1\"/></PRESET>\n") },
        { "plain text", bytesOf ("defaultTheme=1\n") },
        { "binary cut inside a value", [&] { auto b = plain; b.setSize (b.getSize() - 2); return b; }() },
        { "binary counting more pairs than it holds", pairs (3, { "defaultTheme", "1", "language", "fr" }) },
        { "binary with a negative count", pairs (-1, {}) },
        { "binary followed by stray bytes", [&] { auto b = plain; b.append ("xyz", 3); return b; }() },
        { "binary with a key that is not UTF-8", pairs (1, { "default\xc3Theme", "1" }) },
        { "compressed but cut short", compressed (plain, 12) },
        { "compressed garbage", [] { juce::MemoryBlock b ("CPRP\x01\x02\x03\x04\x05\x06\x07", 11); return b; }() },
        { "compressed, inflating past every real settings file", compressed (bombBlock) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        root.getChildFile ("config").deleteRecursively();
        writeBytes (c.bytes);

        {
            const auto prefs = open();
            // The holder must start with no values and the default theme "0". The damaged file
            // must already be gone from its place before anything is written.
            EXPECT_EQ (prefs->getFile().getAllProperties().size(), 0);
            EXPECT_EQ (prefs->getDefaultTheme(), "0");
            EXPECT_FALSE (settings.exists()) << "moved away before anything can be saved over it";
            // Setting a value makes the holder write a new settings file, which the reopen below
            // must read cleanly while leaving the single set-aside copy alone.
            prefs->setDefaultTheme ("1");
        }

        const auto aside = setAsideFiles();
        ASSERT_EQ (aside.size(), 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside[0].loadFileAsData (kept));
        // The copy is compared byte for byte, so a copy that was repaired or re-encoded would fail
        // here.
        EXPECT_TRUE (kept == c.bytes) << "the damaged file is kept byte for byte";

        const auto prefs = open();
        EXPECT_EQ (prefs->getDefaultTheme(), "1") << "the new file is written cleanly";
        EXPECT_EQ (setAsideFiles().size(), 1);
    }
}

TEST_F (SettingsOnDisk, EachDamagedFileKeepsItsOwnSetAsideCopy)
{
    const juce::StringArray contents { "first <PROPERTIES", "second <PROPERTIES", "third <PROPERTIES" };

    for (const auto& text : contents)
    {
        writeBytes (bytesOf (text));
        // Each open in the loop finds new damaged bytes and moves them aside before the next write
        // replaces the file.
        open();
    }

    const auto aside = setAsideFiles();
    ASSERT_EQ (aside.size(), contents.size()) << "three openings in the same second never overwrite an earlier copy";
    juce::StringArray kept;

    for (const auto& f : aside)
        kept.add (f.loadFileAsString());

    // The order of findChildFiles is not relied on. Sorting puts the copies in the order of
    // contents, which is already alphabetical.
    kept.sort (false);
    EXPECT_EQ (kept, contents);
}

TEST_F (SettingsOnDisk, AnEmptyFileReadsAsEmptyWithNothingToSetAside)
{
    // A zero-byte file counts as empty, not damaged, so nothing is moved aside.
    writeBytes ({});
    const auto prefs = open();
    EXPECT_EQ (prefs->getFile().getAllProperties().size(), 0);
    EXPECT_TRUE (setAsideFiles().isEmpty());
}
