#pragma once

#include "framework/utils/ConstructionThread.h"

#include "framework/state/CurrentPreset.h"
#include "framework/state/GlobalPreferences.h"
#include "framework/state/PresetFileManagerListener.h"
#include "framework/state/PresetFileOptions.h"
#include "framework/state/PresetFileSystem.h"
#include "framework/state/PresetLibrary.h"
#include "framework/state/PresetReference.h"
#include "framework/state/PresetStateManager.h"
#include "framework/state/ProgramChangeGuard.h"
#include "framework/state/RecentPresets.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace skelda
{
    /** One kind of preset file: the factory, designers' and user folder trees, the current preset and its unsaved
        changes, recent and default presets, undoable loads, saves, renames, deletes and the host's program list.
        Message thread, except presetStateChanged and the program-list queries. */
    class PresetFileManager : public PresetStateManager::Listener, private juce::ChangeListener
    {
    public:
        using Options = PresetFileOptions;

        /** Undoable preset load; undo restores the state taken just before it, including the previous current preset. */
        class LoadPresetFileAction : public juce::UndoableAction
        {
        public:
            LoadPresetFileAction (PresetFileManager& manager, const juce::File& file, std::unique_ptr<juce::XmlElement> previousState);
            bool perform() override;
            bool undo() override;

        private:
            juce::WeakReference<PresetFileManager> manager;
            const juce::File file;
            const std::unique_ptr<juce::XmlElement> state;
        };

        /** Undoable load of settings that come from no preset file; undo restores the state taken just before it. */
        class LoadUnsavedStateAction : public juce::UndoableAction
        {
        public:
            LoadUnsavedStateAction (PresetFileManager& manager, std::unique_ptr<juce::XmlElement> newState, const juce::String& name,
                                    std::unique_ptr<juce::XmlElement> previousState);
            bool perform() override;
            bool undo() override;

        private:
            juce::WeakReference<PresetFileManager> manager;
            const std::unique_ptr<juce::XmlElement> state, previous;
            const juce::String name, previousUnsavedName;
            const bool previousDirty;
        };

        /** The installed layout, <base>/<maker>/<plug-in>/<leaf> with the system base for the factory and designers'
            roots and the user base for the user root; an empty leaf gives no root. The maker and the extension are
            the product's (ProductIdentity). */
        static Options makeOptions (const juce::String& pluginName, const juce::String& version, const juce::String& factoryLeaf, const juce::String& designerLeaf, const juce::String& userLeaf);
        static juce::String cleanPluginName (const juce::String& pluginName);
        /** Longest preset name, in UTF-8 bytes. */
        static constexpr size_t maxPresetNameBytes = PresetFileSystem::maxNameBytes;
        /** The rules of PresetFileSystem::checkName. */
        static juce::Result checkPresetName (const juce::String& name, const juce::String& extension = {}) { return PresetFileSystem::checkName (name, extension); }

        /** Creates missing roots, scans them and reads the recent list; loadDefaultPreset loads the default preset.
            The first manager's name keys this manager's entries in the global preferences. */
        PresetFileManager (Options options, PresetStateManager& firstManager, juce::UndoManager* undoManager, GlobalPreferences& preferences);
        ~PresetFileManager() override;

        /** Appends a manager to every preset from now on; once. */
        void addStateManager (PresetStateManager* manager);
        /** Adds once, then tells every listener about an existing current preset. */
        void addListener (PresetFileManagerListener* listener);
        void removeListener (PresetFileManagerListener* listener);

        bool isValidPresetFile (const juce::File& file) const;
        void rescanUserPresets();
        /** Writes atomically, then makes the file current. Only inside the user root, with the manager's extension. */
        juce::Result savePreset (const juce::File& file);
        /** Writes the managers' state as a preset file anywhere, atomically, without making it current or listing it:
            for tools that make presets outside the banks. Only with the manager's extension. */
        juce::Result writePresetFile (const juce::File& file);
        /** savePreset of name + extension in a bank, after checkPresetName. */
        juce::Result savePresetAs (const juce::File& bank, const juce::String& name);
        /** False for an invalid file. With an undo manager the load is one undoable transaction. */
        bool loadPresetFile (const juce::File& file, juce::UndoManager* undo);
        /** Settings made rather than loaded (fitted to a recording, say): the managers take the state, no preset is
            current, the header shows the name given as unsaved. With an undo manager, one transaction of that name. */
        void loadUnsavedState (const juce::XmlElement& state, const juce::String& name, juce::UndoManager* undo,
                               const juce::String& transactionName);
        /** The settings now held no longer come from a preset file (pasted ones, say): no preset is current, and the
            header shows them by this name, as unsaved. */
        void nameUnsavedSettings (const juce::String& name);
        /** Restores a preset (file given) or a state (no file): a reference to a preset, a legacy reference, or content. */
        void loadFromXml (const juce::XmlElement& element, const juce::File& file);
        /** The managers' elements, then "lastPreset" when a preset is current. */
        void saveStateToXml (juce::XmlElement& parent);
        /** step +1 or -1 through user, factory and designers' lists as one ring; undoable. */
        void loadAdjacentPreset (int step);
        /** Renames within its folder; refused for factory and designers' presets and existing targets. */
        juce::Result renamePreset (const juce::File& file, const juce::String& newName);
        /** Moves to the trash; refused for factory and designers' presets. */
        juce::Result deletePreset (const juce::File& file);
        void setDefaultPreset (const juce::File& file) { recent.setDefault (file); }
        /** Loads the default preset, if one is set, into every state manager added by now: called once they all are. */
        void loadDefaultPreset();
        /** Full path; empty when none. */
        juce::String getDefaultPreset() const { return recent.getDefault(); }
        void saveRecentPresets();
        /** The save dialog reports a bank folder it created. */
        void notifyBankCreated (const juce::File& folder);

        /** "init" + extension directly in the factory root; loadable when isValidPresetFile says so. */
        juce::File getInitPreset() const { return library.getInitPreset(); }

        const juce::StringArray& getFactoryPresets() const noexcept { return library.getFactoryPresets(); }
        const juce::StringArray& getDesignerPresets() const noexcept { return library.getDesignerPresets(); }
        const juce::StringArray& getUserPresets() const noexcept { return library.getUserPresets(); }
        const juce::StringArray& getRecentPresets() const noexcept { return recent.getList(); }
        const juce::File& getFactoryRoot() const noexcept { return options.factoryRoot; }
        const juce::File& getDesignerRoot() const noexcept { return options.designerRoot; }
        const juce::File& getUserRoot() const noexcept { return options.userRoot; }
        const juce::String& getExtension() const noexcept { return options.extension; }
        /** Whether the file lies under the factory or the designers' root, which the user cannot write. */
        bool isFactoryOrDesignerPreset (const juce::File& file) const { return library.isFactoryOrDesignerPreset (file); }
        /** Full path; empty when none. */
        const juce::String& getCurrentPreset() const noexcept { return current.getPath(); }
        /** The current preset's name, else the name unsaved settings go by; empty when neither. */
        juce::String getCurrentName() const;
        const juce::String& getAuthor() const noexcept { return author; }
        const juce::String& getDescription() const noexcept { return description; }
        void setAuthor (const juce::String& newAuthor) { author = newAuthor; }
        void setDescription (const juce::String& newDescription) { description = newDescription; }
        /** Any thread. */
        bool isDirty() const noexcept { return current.isDirty(); }

        /** Any thread, the audio thread included: sets the flag; listeners hear of it on the message thread. */
        void presetStateChanged (PresetStateManager*) override { current.markEdited(); }

        // The host's program list: user, then factory, then designers' presets. Queries may come from any thread.
        int getNumPrograms() const { return library.getNumPrograms(); }
        /** 0 when the current preset is not in the list. */
        int getCurrentProgram() const;
        /** From another thread the load is posted to the message thread. Ignored during the first second and for
            the index last set. */
        void setCurrentProgram (int index);
        /** A preset of the factory library by its index there, as a host's preset from the LV2 bundle names it (the
            bundle lists the factory library alone, whatever the user's holds). Loads at any time, the first second
            included: LV2 hosts send no program of their own at load. From another thread the load is posted. */
        void setCurrentFactoryProgram (int factoryIndex);
        juce::String getProgramName (int index) const { return library.getProgramName (index); }
        /** -1 when the path is not in the list. */
        int getProgramIndex (const juce::String& path) const { return library.getProgramIndex (path); }
        /** -1 at start; a restored state may set it so that the host's echo of it loads nothing. */
        void setLastProgramIndex (int index) noexcept { programChanges.setLastIndex (index); }
        int getLastProgramIndex() const noexcept { return programChanges.getLastIndex(); }

    private:
        /** After every undoable change while the preset is dirty: settings back at the preset's own are clean again. */
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        juce::String writeManagersState() const;
        juce::StringArray getStateNames() const;
        void makeCurrent (const juce::File& file);
        void applyProgram (int index);

        template <typename Callback>
        void callListeners (Callback callback);

        juce::ListenerList<PresetFileManagerListener> listeners;
        const Options options;
        juce::UndoManager* const undoManager;
        juce::Array<juce::WeakReference<PresetStateManager>> stateManagers;
        ConstructionThread messageThread;
        juce::String description, author;
        /** The managers' state as the current preset file gave it. */
        juce::String cleanState;
        /** Guards the lists and the current preset against program-list queries from host threads. */
        mutable juce::CriticalSection listLock;
        PresetLibrary library;
        PresetReference reference;
        RecentPresets recent;
        ProgramChangeGuard programChanges;
        juce::WeakReference<PresetFileManager> weakThis;
        // Last, so that its dirty notices stop before anything they reach goes.
        CurrentPreset current;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PresetFileManager)
        JUCE_DECLARE_NON_COPYABLE (PresetFileManager)
    };
} // namespace skelda
