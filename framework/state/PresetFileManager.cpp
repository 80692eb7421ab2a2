/*
 * Manages one instance's preset files: loading, saving, renaming, deleting, stepping through
 * presets and turning host program changes into loads. Registered state managers write and read
 * their own XML elements. The library lists the factory, designer and user presets, the current
 * tracker holds the current path, an unsaved name and the dirty flag, and the recent list is built
 * over the global preferences. Loads made with an undo manager go through two UndoableAction
 * classes that capture the previous state, and changes in undo history clear the dirty flag once
 * the state matches the loaded preset again. Listener calls run directly on the message thread and
 * are posted there from any other thread, guarded by a weak reference.
 */
#include "framework/state/PresetFileManager.h"
#include "framework/utils/SafeXml.h"

#include "framework/utils/PlatformPaths.h"
#include "framework/utils/ProductIdentity.h"

namespace skelda
{
    namespace
    {
        // Paths compare as text: lists, the current preset and the roots must all be spelled alike.
        PresetFileManager::Options withNormalisedRoots (PresetFileManager::Options o)
        {
            for (auto* root : { &o.factoryRoot, &o.designerRoot, &o.userRoot, &o.systemCompanyFolder, &o.userCompanyFolder })
                *root = PresetFileSystem::normalised (*root);

            // An extension given as "xml" becomes ".xml"; one that already starts with a dot is
            // kept as it is.
            if (! o.extension.startsWithChar ('.'))
                o.extension = "." + o.extension;

            return o;
        }
    } // namespace

    //==============================================================================
    PresetFileManager::LoadPresetFileAction::LoadPresetFileAction (PresetFileManager& m, const juce::File& f, std::unique_ptr<juce::XmlElement> previousState)
        : manager (&m), file (f), state (std::move (previousState))
    {
    }

    // This always reports success, even when the manager is gone or the file no longer loads, so
    // the undo manager keeps the transaction.
    bool PresetFileManager::LoadPresetFileAction::perform()
    {
        // No undo manager is passed, so the load happens directly instead of queuing another
        // action from inside this one.
        if (auto* m = manager.get())
            m->loadPresetFile (file, nullptr);

        return true;
    }

    bool PresetFileManager::LoadPresetFileAction::undo()
    {
        // An empty File lets loadFromXml follow the preset reference that saveStateToXml wrote
        // into the captured state, so the earlier preset becomes current again.
        if (auto* m = manager.get())
            m->loadFromXml (*state, {});

        return true;
    }

    // previousUnsavedName and previousDirty are read at construction, before perform changes them,
    // so undo can put them back.
    PresetFileManager::LoadUnsavedStateAction::LoadUnsavedStateAction (PresetFileManager& m, std::unique_ptr<juce::XmlElement> newState,
                                                                       const juce::String& n, std::unique_ptr<juce::XmlElement> previousState)
        : manager (&m), state (std::move (newState)), previous (std::move (previousState)), name (n),
          previousUnsavedName (m.current.getUnsavedName()), previousDirty (m.isDirty())
    {
    }

    bool PresetFileManager::LoadUnsavedStateAction::perform()
    {
        // With a null undo manager the state is applied to the managers and named at once.
        if (auto* m = manager.get())
            m->loadUnsavedState (*state, name, nullptr, {});

        return true;
    }

    bool PresetFileManager::LoadUnsavedStateAction::undo()
    {
        if (auto* m = manager.get())
        {
            m->loadFromXml (*previous, {});

            // Settings that were themselves made, or the init state, name no preset to bring back: their name does.
            if (m->current.getPath().isEmpty())
            {
                m->current.setUnsaved (previousUnsavedName);
                // The name is set first, listeners hear presetLoaded next, and the dirty flag
                // comes last, in the same order that nameUnsavedSettings uses.
                m->callListeners ([m, n = previousUnsavedName] (auto& l) { l.presetLoaded (m, {}, n); });
                m->current.setDirty (previousDirty);
            }
        }

        return true;
    }

    //==============================================================================
    PresetFileManager::Options PresetFileManager::makeOptions (const juce::String& pluginName, const juce::String& version, const juce::String& factoryLeaf, const juce::String& designerLeaf, const juce::String& userLeaf)
    {
        Options o;
        // rootTag serves both as the XML root tag and as a folder name; for example, "My Synth-X"
        // becomes "MySynthX".
        o.rootTag = cleanPluginName (pluginName);
        o.company = ProductIdentity::current().maker;
        o.version = version;
        o.extension = ProductIdentity::current().presetExtension;
        o.systemCompanyFolder = PlatformPaths::getSystemDataFolder().getChildFile (o.company);
        o.userCompanyFolder = PlatformPaths::getUserDataFolder().getChildFile (o.company);

        // An empty leaf leaves that root unset; otherwise a factory leaf "Factory" gives <system
        // data>/<company>/<rootTag>/Factory.
        const auto folder = [&o] (const juce::File& company, const juce::String& leaf) {
            return leaf.isEmpty() ? juce::File() : company.getChildFile (o.rootTag).getChildFile (leaf);
        };

        o.factoryRoot = folder (o.systemCompanyFolder, factoryLeaf);
        o.designerRoot = folder (o.systemCompanyFolder, designerLeaf);
        o.userRoot = folder (o.userCompanyFolder, userLeaf);
        return o;
    }

    juce::String PresetFileManager::cleanPluginName (const juce::String& pluginName)
    {
        // Spaces, underscores, hyphens and colons are dropped: "Foo Bar: Baz_1" becomes
        // "FooBarBaz1".
        return pluginName.removeCharacters (" _-:");
    }

    //==============================================================================
    // GCC 12 mistakes the list's stack-linked iterator, unlinked again on scope exit, for a dangling pointer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
    template <typename Callback>
    void PresetFileManager::callListeners (Callback callback)
    {
        // Listeners are mostly editors: what a host restores on its own thread reaches them on the message thread, with
        // the values of the moment (every callback captures by value).
        if (messageThread.isCurrent())
        {
            listeners.call (callback);
            return;
        }

        // Off the message thread the call is posted instead; if the manager is destroyed before it
        // runs, the weak reference is null and nothing is called.
        juce::MessageManager::callAsync ([weak = weakThis, callback = std::move (callback)] {
            if (auto* manager = weak.get())
                manager->listeners.call (callback);
        });
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    PresetFileManager::PresetFileManager (Options o, PresetStateManager& firstManager, juce::UndoManager* undo, GlobalPreferences& preferences)
        : options (withNormalisedRoots (std::move (o))),
          undoManager (undo),
          library (options, listLock, [this] (const juce::File& f) { return isValidPresetFile (f); }),
          reference (options, firstManager.getStateName() + "LastLoadedPreset"),
          recent (preferences, firstManager.getStateName()),
          programChanges (options.millisecondCounter),
          current (listLock, [this] (const juce::File& file, bool dirty) {
              callListeners ([this, file, dirty] (auto& l) { l.dirtyChanged (this, file, dirty); });
          })
    {
        // This is set before the calls below, because callListeners captures weakThis whenever it
        // posts.
        weakThis = this;
        // The first manager must be registered before scanning: for files without the preset
        // extension, isValidPresetFile asks the managers whether they can load the file.
        addStateManager (&firstManager);

        library.createRootsAndScanReadOnlyOnes();
        callListeners ([this] (auto& l) { l.factoryPresetsChanged (this); });
        callListeners ([this, root = options.factoryRoot] (auto& l) { l.factoryRootChanged (this, root); });
        callListeners ([this] (auto& l) { l.designerPresetsChanged (this); });
        callListeners ([this, root = options.designerRoot] (auto& l) { l.designerRootChanged (this, root); });
        rescanUserPresets();
        callListeners ([this, root = options.userRoot] (auto& l) { l.userRootChanged (this, root); });

        // When restore reports true, the list is written back and listeners hear of it through
        // saveRecentPresets.
        if (recent.restore())
            saveRecentPresets();

        // Listening to the undo manager lets changeListenerCallback clear the dirty flag when an
        // undo or redo returns to the preset's values.
        if (undoManager != nullptr)
            undoManager->addChangeListener (this);
    }

    void PresetFileManager::loadDefaultPreset()
    {
        // With no default preset nothing is loaded; the load bypasses undo.
        if (const auto defaultPreset = getDefaultPreset(); defaultPreset.isNotEmpty())
            loadPresetFile (juce::File (defaultPreset), nullptr);
    }

    PresetFileManager::~PresetFileManager()
    {
        // Clearing the master reference first turns every posted callback that holds weakThis into
        // a no-op.
        masterReference.clear();

        if (undoManager != nullptr)
            undoManager->removeChangeListener (this);

        // Entries whose get() is null are skipped.
        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->removeListener (this);
    }

    void PresetFileManager::addStateManager (PresetStateManager* manager)
    {
        // Null and already-registered managers are ignored, so each manager is added once and gets
        // one listener registration.
        if (manager == nullptr)
            return;

        for (auto& m : stateManagers)
            if (m.get() == manager)
                return;

        stateManagers.add (manager);
        manager->addListener (this);
    }

    juce::StringArray PresetFileManager::getStateNames() const
    {
        juce::StringArray names;

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                names.add (manager->getStateName());

        return names;
    }

    void PresetFileManager::addListener (PresetFileManagerListener* listener)
    {
        listeners.add (listener);

        // A listener added after a preset was loaded, such as an editor opened later, learns about
        // it at once; the calls go to every listener, not only the new one. Nothing is sent when
        // the current file no longer exists.
        if (const juce::File file (current.getPath()); current.getPath().isNotEmpty() && file.existsAsFile())
        {
            callListeners ([this, file] (auto& l) { l.presetLoaded (this, file, file.getFileNameWithoutExtension()); });

            // An editor opened again over an edited preset shows it as edited.
            if (current.isDirty())
                callListeners ([this, file] (auto& l) { l.dirtyChanged (this, file, true); });
        }
    }

    void PresetFileManager::removeListener (PresetFileManagerListener* listener)
    {
        listeners.remove (listener);
    }

    //==============================================================================
    bool PresetFileManager::isValidPresetFile (const juce::File& file) const
    {
        // The cheap checks come before parsing: the file must exist, must not be hidden and must
        // be a regular file of preset size.
        if (file == juce::File() || ! file.existsAsFile() || file.isHidden() || ! PresetFileSystem::isRegularFileOfPresetSize (file))
            return false;

        const auto root = parseXmlFile (file);

        if (root == nullptr || ! root->hasTagName (options.rootTag))
            return false;

        // A file with the preset extension is accepted on its root tag alone; any other extension
        // needs a state manager that can load from the root.
        if (file.hasFileExtension (options.extension))
            return true;

        for (auto& m : stateManagers)
            if (auto* manager = m.get(); manager != nullptr && manager->canLoadFrom (*root))
                return true;

        return false;
    }

    void PresetFileManager::rescanUserPresets()
    {
        library.rescanUserPresets();
        callListeners ([this] (auto& l) { l.userPresetsChanged (this); });
    }

    //==============================================================================
    juce::Result PresetFileManager::savePresetAs (const juce::File& bank, const juce::String& name)
    {
        // The name is checked before the file is built as bank/<name><extension>.
        if (const auto checked = checkPresetName (name, options.extension); checked.failed())
            return checked;

        return savePreset (bank.getChildFile (name + options.extension));
    }

    juce::Result PresetFileManager::savePreset (const juce::File& file)
    {
        // Only files under the user root can be saved; the factory and designer roots are refused.
        if (! PresetFileSystem::isUnder (file, options.userRoot))
            return juce::Result::fail ("Presets can only be saved inside the user presets folder " + options.userRoot.getFullPathName() + ".");

        if (! file.hasFileExtension (options.extension))
            return juce::Result::fail ("A preset file name must end in " + options.extension + ".");

        // Every folder on the way must stay visible, or the preset would never be listed.
        const auto target = PresetFileSystem::normalised (file);
        const auto relative = target.getRelativePathFrom (PresetFileSystem::normalised (options.userRoot));

        // For "Bank/Sub/Pad.ext" the folders "Bank" and "Sub" are each checked without the
        // extension; the leaf is checked with it below.
        for (const auto& part : juce::StringArray::fromTokens (relative.upToLastOccurrenceOf ("/", false, false), "/", {}))
            if (const auto checked = checkPresetName (part); checked.failed())
                return checked;

        if (const auto checked = checkPresetName (target.getFileNameWithoutExtension(), options.extension); checked.failed())
            return checked;

        // A failed write returns before the rescan, so the lists and the current preset stay as
        // they were.
        if (const auto written = writePresetFile (target); written.failed())
            return written;

        // The rescan runs before presetSaved so listeners find the new file in the list; the load
        // that follows makes it current without an undo step.
        rescanUserPresets();
        callListeners ([this, target] (auto& l) { l.presetSaved (this, target, target.getFileNameWithoutExtension()); });
        loadPresetFile (target, nullptr);
        return juce::Result::ok();
    }

    juce::Result PresetFileManager::writePresetFile (const juce::File& file)
    {
        // The check is repeated here so that no write lands on a file without the preset
        // extension.
        if (! file.hasFileExtension (options.extension))
            return juce::Result::fail ("A preset file name must end in " + options.extension + ".");

        // company and version are always written; author and description are written only when
        // they are non-empty.
        juce::XmlElement root (options.rootTag);
        root.setAttribute ("company", options.company);
        root.setAttribute ("version", options.version);

        if (author.isNotEmpty())
            root.setAttribute ("author", author);

        if (description.isNotEmpty())
            root.setAttribute ("description", description);

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->saveToXml (root);

        return PresetFileSystem::replaceAtomically (file, root.toString());
    }

    bool PresetFileManager::loadPresetFile (const juce::File& file, juce::UndoManager* undo)
    {
        if (! isValidPresetFile (file))
            return false;

        // Reloading the current, unedited preset is skipped and still counts as success; an edited
        // one is reloaded, which discards the edits.
        if (file.getFullPathName() == current.getPath() && ! current.isDirty())
            return true;

        // With an undo manager the load runs inside perform, and the state captured first,
        // including the current preset's reference, is what undo restores.
        if (undo != nullptr)
        {
            auto state = std::make_unique<juce::XmlElement> ("state");
            saveStateToXml (*state);
            undo->beginNewTransaction();
            undo->perform (new LoadPresetFileAction (*this, file, std::move (state)));
            return true;
        }

        // If the file fails to parse now, nothing changes, but true is still returned.
        if (const auto root = parseXmlFile (file))
            loadFromXml (*root, file);

        return true;
    }

    void PresetFileManager::loadUnsavedState (const juce::XmlElement& state, const juce::String& name, juce::UndoManager* undo,
                                              const juce::String& transactionName)
    {
        if (undo != nullptr)
        {
            auto previous = std::make_unique<juce::XmlElement> ("state");
            saveStateToXml (*previous);
            undo->beginNewTransaction (transactionName);
            undo->perform (new LoadUnsavedStateAction (*this, std::make_unique<juce::XmlElement> (state), name, std::move (previous)));
            return;
        }

        // Only the managers' own elements count: a preset reference in the state would make some file current again.
        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->loadFromXml (state);

        // Marks the state as edited under the given name, with no file attached.
        nameUnsavedSettings (name);
    }

    void PresetFileManager::nameUnsavedSettings (const juce::String& name)
    {
        // The dirty change reaches listeners after presetLoaded, because setDirty comes last.
        current.setUnsaved (name);
        callListeners ([this, name] (auto& l) { l.presetLoaded (this, {}, name); });
        current.setDirty (true);
    }

    juce::String PresetFileManager::getCurrentName() const
    {
        const auto& path = current.getPath();
        // "…/Pads/Warm.ext" gives "Warm"; with no path, the name given to the unsaved settings is
        // returned.
        return path.isEmpty() ? current.getUnsavedName() : juce::File (path).getFileNameWithoutExtension();
    }

    //==============================================================================
    void PresetFileManager::loadFromXml (const juce::XmlElement& element, const juce::File& file)
    {
        // A preset file never redirects to another preset, so a file naming itself cannot recurse.
        if (file == juce::File())
        {
            bool storedDirty = false;

            // find reads back what saveStateToXml wrote through reference.write: the preset file
            // and whether it was dirty when stored.
            if (const auto referenced = reference.find (element, getStateNames(), current.getPath(), storedDirty); referenced != juce::File())
            {
                // The referenced preset is loaded first to form the base, then each manager's own
                // stored element is applied over it.
                loadPresetFile (referenced, nullptr);
                const juce::File loaded (current.getPath());
                // This is sent even when loadPresetFile skipped a clean reload of the same file,
                // so listeners still hear of the preset.
                callListeners ([this, loaded] (auto& l) { l.presetLoaded (this, loaded, loaded.getFileNameWithoutExtension()); });

                for (auto& m : stateManagers)
                    if (auto* manager = m.get())
                        manager->loadFromXml (element);

                // Stored values that no longer sit on their preset differ from whatever preset is current.
                current.setDirty (storedDirty || current.getPath() != referenced.getFullPathName());
                return;
            }
        }

        bool anyLoaded = false;

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                anyLoaded = manager->loadFromXml (element) || anyLoaded;

        // When no manager found its element, nothing changes, not even the description or author.
        if (! anyLoaded)
            return;

        // The preset's own root attribute comes first; failing that, the attribute on the first
        // manager's child element is used.
        const auto attributeOrFirstManagers = [this, &element] (const char* name) {
            if (const auto own = element.getStringAttribute (name); own.isNotEmpty())
                return own;

            if (auto* first = stateManagers.getFirst().get(); first != nullptr && first->canLoadFrom (element))
                if (const auto* child = element.getChildByName (first->getStateName()))
                    return child->getStringAttribute (name);

            return juce::String();
        };

        description = attributeOrFirstManagers ("description");
        author = attributeOrFirstManagers ("author");

        // An empty File, as in a restored host state, fails this check, so neither the current
        // path nor cleanState changes.
        if (isValidPresetFile (file))
        {
            makeCurrent (file);
            current.setDirty (false);
            // cleanState is the snapshot that changeListenerCallback compares against.
            cleanState = writeManagersState();
        }
    }

    juce::String PresetFileManager::writeManagersState() const
    {
        juce::XmlElement state ("state");

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->saveToXml (state);

        // Only managers' elements go into this text, with no preset reference, so it can be
        // compared with cleanState.
        return state.toString();
    }

    void PresetFileManager::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // The state is compared rather than the steps counted: any road back to the preset's values counts.
        if (current.isDirty() && current.getPath().isNotEmpty() && writeManagersState() == cleanState)
            current.setDirty (false);
    }

    void PresetFileManager::makeCurrent (const juce::File& file)
    {
        // The path is set, the recent list gains the file, listeners hear presetLoaded, and then
        // the recent list is saved and announced.
        current.setPath (file.getFullPathName());
        recent.add (file.getFullPathName());
        callListeners ([this, file] (auto& l) { l.presetLoaded (this, file, file.getFileNameWithoutExtension()); });
        saveRecentPresets();
    }

    void PresetFileManager::saveStateToXml (juce::XmlElement& parent)
    {
        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->saveToXml (parent);

        // The reference is written only when a preset is current, and it carries the dirty flag
        // that loadFromXml later reads back.
        if (current.getPath().isNotEmpty())
            reference.write (parent, juce::File (current.getPath()), current.isDirty());
    }

    //==============================================================================
    void PresetFileManager::loadAdjacentPreset (int step)
    {
        // When there is no neighbour the path is empty and nothing loads; the load goes through
        // undoManager, so it can be undone.
        if (const auto path = library.getAdjacentPreset (current.getPath(), step); path.isNotEmpty())
            loadPresetFile (juce::File (path), undoManager);
    }

    juce::Result PresetFileManager::renamePreset (const juce::File& file, const juce::String& newName)
    {
        if (isFactoryOrDesignerPreset (file))
            return juce::Result::fail ("Factory and designers' presets cannot be renamed.");

        if (const auto checked = checkPresetName (newName, options.extension); checked.failed())
            return checked;

        // The renamed file stays in the same folder and keeps the preset extension.
        const auto target = file.getSiblingFile (newName + options.extension);

        // Moving onto an existing file would delete it first.
        if (target.exists())
            return juce::Result::fail ("A preset named \"" + newName + "\" already exists.");

        if (! file.existsAsFile() || ! file.moveFileTo (target))
            return juce::Result::fail ("Could not rename " + file.getFullPathName() + ".");

        const auto oldPath = file.getFullPathName();

        // Only a rename of a listed user preset triggers a rescan.
        if (library.getUserPresets().contains (oldPath))
            rescanUserPresets();

        callListeners ([this, file, target] (auto& l) { l.presetRenamed (this, file, target); });
        // The old path leaves the recent list; the new one joins it only when it becomes current
        // below.
        recent.remove (oldPath);
        saveRecentPresets();

        if (oldPath == current.getPath())
        {
            // A reload would throw away unsaved changes; the state stays and only its file changes name.
            if (current.isDirty())
                makeCurrent (target);
            else
                loadPresetFile (target, nullptr);
        }

        return juce::Result::ok();
    }

    juce::Result PresetFileManager::deletePreset (const juce::File& file)
    {
        if (isFactoryOrDesignerPreset (file))
            return juce::Result::fail ("Factory and designers' presets cannot be deleted.");

        // A file that is already missing skips the trash, and the lists are still cleaned.
        if (file.exists() && ! PlatformPaths::moveToTrash (file))
            return juce::Result::fail ("Could not move " + file.getFullPathName() + " to the trash.");

        const auto path = file.getFullPathName();

        {
            // The library list and the current path change under one lock, so readers holding
            // listLock never see one change without the other.
            const juce::ScopedLock sl (listLock);
            library.removeUserPreset (path);

            if (path == current.getPath())
                current.setPath ({});
        }

        callListeners ([this, file] (auto& l) { l.presetDeleted (this, file, file.getFileNameWithoutExtension()); });
        recent.remove (path);
        saveRecentPresets();
        return juce::Result::ok();
    }

    void PresetFileManager::notifyBankCreated (const juce::File& folder)
    {
        callListeners ([this, folder] (auto& l) { l.bankCreated (this, folder); });
    }

    void PresetFileManager::saveRecentPresets()
    {
        recent.save();
        // Listeners receive a copy of the list as it was just saved.
        callListeners ([this, list = recent.getList()] (auto& l) { l.recentPresetsChanged (this, list); });
    }

    //==============================================================================
    int PresetFileManager::getCurrentProgram() const
    {
        const juce::ScopedLock sl (listLock);
        // Any negative program index reports as program 0.
        return juce::jmax (0, library.getProgramIndex (current.getPath()));
    }

    void PresetFileManager::setCurrentProgram (int index)
    {
        // Program changes are ignored until programChanges reports that start-up is over.
        if (! programChanges.isStartupOver())
            return;

        if (messageThread.isCurrent())
        {
            applyProgram (index);
            return;
        }

        // Off the message thread the load is posted, and it is dropped if the manager is destroyed
        // first.
        auto load = [weak = weakThis, index] {
            if (auto* manager = weak.get())
                manager->applyProgram (index);
        };

        juce::MessageManager::callAsync (std::move (load));
    }

    void PresetFileManager::setCurrentFactoryProgram (int factoryIndex)
    {
        const auto path = library.getFactoryPreset (factoryIndex);

        // An empty path means there is no preset to load for that factory index.
        if (path.isEmpty())
            return;

        auto load = [weak = weakThis, path] {
            if (auto* manager = weak.get())
            {
                // The program index of that path is recorded before the load.
                manager->setLastProgramIndex (manager->getProgramIndex (path));
                manager->loadPresetFile (juce::File (path), nullptr);
            }
        };

        if (messageThread.isCurrent())
            load();
        else
            juce::MessageManager::callAsync (std::move (load));
    }

    void PresetFileManager::applyProgram (int index)
    {
        // A false from takeIndex drops the change without loading anything.
        if (! programChanges.takeIndex (index))
            return;

        // An empty path loads nothing; the load bypasses undo.
        if (const auto path = library.getProgramList()[index]; path.isNotEmpty())
            loadPresetFile (juce::File (path), nullptr);
    }
} // namespace skelda
