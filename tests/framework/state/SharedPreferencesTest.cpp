// The settings file is shared by every Corvel of the user: instances of one process share one holder, and holders of
// different processes write only what they changed, so no change is lost to another's save.
#include "framework/state/GlobalPreferences.h"
#include "framework/utils/PlatformPaths.h"

#include <gtest/gtest.h>

using skelda::GlobalPreferences;

namespace
{
    struct SharedSettings : testing::Test
    {
        SharedSettings() { root.createDirectory(); }
        ~SharedSettings() override { root.deleteRecursively(); }

        static std::unique_ptr<GlobalPreferences> holder() { return std::make_unique<GlobalPreferences> (skelda::defaultPreferencesOptions ("Corvel")); }

        // Read through one handle to its end: JUCE's file readers size themselves by the path, which a writer may have
        // renamed a shorter file onto meanwhile, and a good file read short looks damaged (seen once in 52 332 reads).
        std::unique_ptr<juce::XmlElement> onDisk() const
        {
            juce::FileInputStream in (settings);

            if (! in.openedOk())
                return nullptr;

            juce::MemoryOutputStream text;
            char chunk[4096];

            for (int n; (n = in.read (chunk, (int) sizeof (chunk))) > 0;)
                text.write (chunk, (size_t) n);

            return juce::parseXMLIfTagMatches (text.toString(), "PROPERTIES");
        }

        juce::String valueOnDisk (const juce::String& key) const
        {
            if (const auto xml = onDisk())
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    if (value->getStringAttribute ("name") == key)
                        return value->getStringAttribute ("val");

            return {};
        }

        const juce::ScopedJuceInitialiser_GUI juceInit;
        const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("corvel-shared-prefs", {}, false);
        const skelda::PlatformPaths::ScopedTestRoots roots { root };
        const juce::File settings = root.getChildFile ("config/Nuvara/Corvel/Corvel.settings");
    };
} // namespace

// Two holders on one file stand for two processes; each syncs as its own timer would, in the order of the table.
TEST_F (SharedSettings, InterleavedChangesOfTwoHoldersAllSurviveAndTheLastWriterOfAKeyWins)
{
    auto first = holder();
    auto second = holder();

    struct Step
    {
        GlobalPreferences* by;
        const char* key;
        const char* value;
    };

    const Step steps[] = {
        { first.get(), "defaultTheme", "1" },
        { second.get(), "showRinging", "0" },
        { first.get(), "language", "fr" },
        { second.get(), "defaultWidth", "800" },
        { second.get(), "shared", "second" },
        { first.get(), "shared", "first" },
    };

    for (const auto& step : steps)
    {
        step.by->getFile().setValue (step.key, step.value);
        ASSERT_TRUE (step.by->sync()) << step.key;
    }

    ASSERT_TRUE (second->sync());

    for (const auto& [key, value] : { std::pair { "defaultTheme", "1" }, { "showRinging", "0" }, { "language", "fr" }, { "defaultWidth", "800" }, { "shared", "first" } })
    {
        EXPECT_EQ (valueOnDisk (key), value) << key;
        EXPECT_EQ (first->getFile().getValue (key), value) << key;
        EXPECT_EQ (second->getFile().getValue (key), value) << "the other holder reads " << key;
    }
}

TEST_F (SharedSettings, AKeyRemovedByOneHolderStaysRemovedAndOthersKeysStay)
{
    auto first = holder();
    auto second = holder();
    first->getFile().setValue ("recent", "a");
    second->getFile().setValue ("defaultTheme", "1");
    ASSERT_TRUE (first->sync());
    ASSERT_TRUE (second->sync());

    second->getFile().removeValue ("recent");
    ASSERT_TRUE (second->sync());
    ASSERT_TRUE (first->sync());

    EXPECT_FALSE (first->getFile().containsKey ("recent"));
    EXPECT_EQ (valueOnDisk ("recent"), "");
    EXPECT_EQ (valueOnDisk ("defaultTheme"), "1");
}

// Before, each holder wrote its whole copy when it died, undoing what the other had written since it opened.
TEST_F (SharedSettings, AHolderClosingWritesOnlyItsOwnChanges)
{
    auto first = holder();
    auto second = holder();
    first->setDefaultTheme ("1");
    first.reset();

    second->setShowRinging (false);
    second.reset();

    EXPECT_EQ (valueOnDisk ("defaultTheme"), "1");
    EXPECT_EQ (valueOnDisk ("showRinging"), "0");
}

TEST_F (SharedSettings, InstancesOfOneProcessShareOneHolderAndHearItsChanges)
{
    const auto options = skelda::defaultPreferencesOptions ("Corvel");
    const auto a = GlobalPreferences::shared (options);
    const auto b = GlobalPreferences::shared (options);
    EXPECT_EQ (a.get(), b.get());

    const auto other = GlobalPreferences::shared (skelda::defaultPreferencesOptions ("Other"));
    EXPECT_NE (a.get(), other.get());

    a->setDefaultTheme ("1");
    EXPECT_EQ (b->getDefaultTheme(), "1");
}

// Two real processes writing their own keys a thousand times each, while this one reads the file throughout and
// opens holders on it, as a Corvel starting meanwhile would (one once took a file caught mid-write for damaged).
TEST_F (SharedSettings, TwoProcessesWritingTheirOwnKeysLoseNothingAndTheFileStaysWellFormed)
{
    constexpr int writes = 1000;
    juce::ChildProcess writers[2];

    for (int w = 0; w < 2; ++w)
        ASSERT_TRUE (writers[w].start (juce::StringArray { CORVEL_PREFERENCES_WRITER, root.getFullPathName(), w == 0 ? "a" : "b", juce::String (writes) }, 0));

    int reads = 0, badReads = 0, opened = 0;

    // Mostly reads; a holder now and then, as opening one waits for the writers' lock.
    for (int turn = 0; writers[0].isRunning() || writers[1].isRunning(); ++turn)
    {
        if (settings.existsAsFile())
        {
            ++reads;
            badReads += onDisk() == nullptr ? 1 : 0;
        }

        if (turn % 16 == 0)
        {
            holder();
            ++opened;
        }

        juce::Thread::yield();
    }

    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer.waitForProcessToFinish (120000));
        EXPECT_EQ (writer.getExitCode(), 0u);
    }

    RecordProperty ("readsWhileWriting", reads);
    RecordProperty ("holdersOpenedWhileWriting", opened);
    EXPECT_EQ (badReads, 0) << "of " << reads << " reads while the writers ran";
    EXPECT_EQ (settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.damaged-*").size(), 0)
        << "a good file was set aside by one of " << opened << " holders opened while the writers ran";

    for (const auto* prefix : { "a", "b" })
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ (valueOnDisk (prefix + juce::String (k)), juce::String (k == 0 ? writes : writes - 10 + k)) << prefix << k;
}

// Without any sync of its own, a holder finds another process's change on its timer, and tells its listeners.
TEST_F (SharedSettings, AHolderTakesInAnotherProcesssChangeOnItsOwn)
{
    auto reader = holder();
    struct Heard : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } heard;
    reader->getFile().addChangeListener (&heard);

    {
        auto writer = holder();
        writer->setDefaultTheme ("1");
    }

    const auto limit = juce::Time::getMillisecondCounter() + 30000;

    while ((reader->getDefaultTheme() != "1" || heard.count == 0) && juce::Time::getMillisecondCounter() < limit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (reader->getDefaultTheme(), "1");
    EXPECT_GT (heard.count, 0);
    reader->getFile().removeChangeListener (&heard);
}
