/*
 * Shared setup for the PresetFileManager tests. PresetMachine owns everything a manager needs:
 * redirected folders, global preferences, a ParamSet with one "gain" parameter as preset content,
 * an undo manager and a clock the test moves by hand. open() builds a new manager over the files
 * present at that moment and attaches a Recorder, so tests write files with writePreset, call
 * open(), then check the manager's lists, the gain value and the Recorder's log. PresetFiles wraps
 * one machine in a gtest fixture with JUCE initialised before it.
 */
#pragma once

#include "framework/params/ParamFloat.h"
#include "framework/params/ParamSet.h"
#include "framework/state/PresetFileManager.h"
#include "framework/utils/PlatformPaths.h"

#include <gtest/gtest.h>

#include <memory>

namespace presets_test
{
    using skelda::PresetFileManager;

    /** Logs every callback as "kind:name"; dirty changes also note whether they came on the message thread. */
    struct Recorder : skelda::PresetFileManagerListener
    {
        using M = PresetFileManager*;
        using F = const juce::File&;
        using S = const juce::String&;

        void presetSaved (M, F, S name) override { log.add ("saved:" + name); }
        void presetLoaded (M, F, S name) override { log.add ("loaded:" + name); }
        void factoryRootChanged (M, F) override { log.add ("factoryRoot"); }
        void designerRootChanged (M, F) override { log.add ("designerRoot"); }
        void userRootChanged (M, F) override { log.add ("userRoot"); }
        void factoryPresetsChanged (M) override { log.add ("factoryList"); }
        void designerPresetsChanged (M) override { log.add ("designerList"); }
        void userPresetsChanged (M) override { log.add ("userList"); }
        // Logged by file names without extension, so a rename reads like "renamed:A>B".
        void presetRenamed (M, F from, F to) override { log.add ("renamed:" + from.getFileNameWithoutExtension() + ">" + to.getFileNameWithoutExtension()); }
        void presetDeleted (M, F, S name) override { log.add ("deleted:" + name); }
        void recentPresetsChanged (M, const juce::StringArray&) override { log.add ("recent"); }
        void bankCreated (M, F) override { log.add ("bank"); }

        void dirtyChanged (M, F, bool dirty) override
        {
            log.add (dirty ? "dirty:1" : "dirty:0");
            // Once any dirty notice arrives off the message thread the flag stays true for the
            // rest of the test.
            dirtyOffMessageThread = dirtyOffMessageThread || ! juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        bool saw (const juce::String& entry) const { return log.contains (entry); }

        juce::StringArray log;
        bool dirtyOffMessageThread = false;
    };

    /** A machine of its own below a temporary root: factory, designers' and user folders, preferences, one
        "gain" parameter as the preset's content, an undo manager and a clock the test moves by hand. */
    class PresetMachine
    {
    public:
        PresetMachine()
            : options (PresetFileManager::makeOptions ("Corvel", "1.2.1", "presets", "DesignersPresets", "presets"))
        {
            // The manager reads time only through this counter, so tests decide how much time has
            // passed by moving now.
            options.millisecondCounter = [this] { return now; };
            // Range 0 to 100; tests use the gain value to tell which preset, if any, was loaded.
            params.addParam (new skelda::ParamFloat ("gain", "Gain", "", 0.0, 100.0, 0.0, 0.0, 0.0));
        }

        ~PresetMachine()
        {
            // Detach the recorder, then destroy the manager before the preferences it was built
            // on, and delete the folders last.
            if (manager != nullptr)
                manager->removeListener (&recorder);

            manager.reset();
            preferences.reset();
            root.deleteRecursively();
        }

        /** Builds the manager over whatever files exist now, then lets the start-up second pass. */
        PresetFileManager& open()
        {
            if (manager != nullptr)
                manager->removeListener (&recorder);

            // The old manager is destroyed before the new one is built, so this helper never has
            // two at once.
            manager.reset();
            manager = std::make_unique<PresetFileManager> (options, params, &undo, *preferences);
            manager->addListener (&recorder);
            // Moves the clock 5000 ms past construction, beyond the first second in which
            // setCurrentProgram is ignored; a test that wants that second undoes this with now -=
            // 5000.
            now += 5000;
            return *manager;
        }

        juce::File factory (const char* relative) const { return options.factoryRoot.getChildFile (relative); }
        juce::File designer (const char* relative) const { return options.designerRoot.getChildFile (relative); }
        juce::File user (const char* relative) const { return options.userRoot.getChildFile (relative); }

        // rootTag lets a test write a file that belongs to another plugin; the ASSERT inside stops
        // the calling test when the write fails.
        static void writePreset (const juce::File& file, double gainValue, const char* rootTag = "Corvel")
        {
            juce::XmlElement xml (rootTag);
            xml.setAttribute ("company", "Nuvara");
            xml.createNewChildElement ("PARAMS")->setAttribute ("gain", gainValue);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (xml.writeTo (file));
        }

        double gain() const { return params.getParam ("gain")->getValue(); }
        // Set as from the host with no undo manager, so the change is not undoable.
        void setGain (double value) { params.getParam ("gain")->setValue (skelda::Param::fromHost, nullptr, value); }

        // Order matters: root, then roots redirecting the platform folders to it, then
        // preferences, so the preferences file lies below root.
        const juce::File root = juce::File::createTempFile ("corvel-presets");
        const skelda::PlatformPaths::ScopedTestRoots roots { root };
        std::unique_ptr<skelda::GlobalPreferences> preferences = std::make_unique<skelda::GlobalPreferences> (skelda::defaultPreferencesOptions ("Corvel"));
        PresetFileManager::Options options;
        juce::uint32 now = 0;
        juce::UndoManager undo;
        skelda::ParamSet params;
        Recorder recorder;
        std::unique_ptr<PresetFileManager> manager;
    };

    /** One machine with a message thread; tests write their files, then open(). */
    struct PresetFiles : testing::Test
    {
        // Declared before machine so JUCE is up before the machine is built and is shut down only
        // after it is gone.
        const juce::ScopedJuceInitialiser_GUI juceInit;
        PresetMachine machine;

        PresetFileManager& open() { return machine.open(); }
        juce::File factory (const char* relative) const { return machine.factory (relative); }
        juce::File designer (const char* relative) const { return machine.designer (relative); }
        juce::File user (const char* relative) const { return machine.user (relative); }
        static void writePreset (const juce::File& file, double gain, const char* rootTag = "Corvel") { PresetMachine::writePreset (file, gain, rootTag); }
    };

    // Full path names in the given order, the form the manager's list getters return.
    inline juce::StringArray paths (std::initializer_list<juce::File> files)
    {
        juce::StringArray result;
        for (const auto& f : files)
            result.add (f.getFullPathName());
        return result;
    }
} // namespace presets_test
