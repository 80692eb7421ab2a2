#include "framework/state/PresetFileManager.h"
#include "framework/utils/SafeXml.h"

#include "framework/utils/PlatformPaths.h"
#include "framework/utils/ProductIdentity.h"

#include <filesystem>

namespace skelda
{
    namespace
    {
        juce::File normalised (const juce::File& file)
        {
            if (file == juce::File())
                return {};

            const auto path = std::filesystem::path (file.getFullPathName().toStdString()).lexically_normal();
            return juce::File (juce::String::fromUTF8 (path.string().c_str()));
        }

        // Lexical, so that "Bank/../../x" counts as outside however the folders exist.
        bool isUnder (const juce::File& file, const juce::File& root)
        {
            return root != juce::File() && normalised (file).isAChildOf (normalised (root));
        }

        // Paths compare as text: lists, the current preset and the roots must all be spelled alike.
        PresetFileManager::Options withNormalisedRoots (PresetFileManager::Options o)
        {
            for (auto* root : { &o.factoryRoot, &o.designerRoot, &o.userRoot, &o.systemCompanyFolder, &o.userCompanyFolder })
                *root = normalised (*root);

            if (! o.extension.startsWithChar ('.'))
                o.extension = "." + o.extension;

            return o;
        }

        // Presets are a few kilobytes; anything far larger is not one and would only cost memory to parse.
        constexpr std::uintmax_t maxPresetFileBytes = 16 * 1024 * 1024;

        // Only regular files are read: a FIFO would block a scan for ever and a device such as /dev/zero never ends.
        bool isRegularFileOfPresetSize (const juce::File& file)
        {
            const std::filesystem::path path (file.getFullPathName().toStdString());
            std::error_code error;

            if (! std::filesystem::is_regular_file (path, error) || error)
                return false;

            const auto size = std::filesystem::file_size (path, error);
            return ! error && size <= maxPresetFileBytes;
        }

        // A crash or a full disk leaves the old file whole: the text goes to a hidden sibling renamed over the target.
        juce::Result replaceFileAtomically (const juce::File& target, const juce::String& text)
        {
            const auto fail = [&target] (const juce::String& why) {
                return juce::Result::fail ("Could not write " + target.getFullPathName() + ": " + why);
            };

            if (const auto created = target.getParentDirectory().createDirectory(); created.failed())
                return fail (created.getErrorMessage());

            const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
            const auto numBytes = text.getNumBytesAsUTF8();

            {
                juce::FileOutputStream out (temporary.getFile());

                if (! out.openedOk())
                    return fail (out.getStatus().getErrorMessage());

                out.write (text.toRawUTF8(), numBytes);
                out.flush();

                if (out.getStatus().failed())
                    return fail (out.getStatus().getErrorMessage());
            }

            // A short write does not always set the stream's status.
            if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
                return fail ("the disk may be full");

            if (! temporary.overwriteTargetFileWithTemporary())
                return fail ("the file could not be replaced");

            return juce::Result::ok();
        }
    } // namespace

    //==============================================================================
    PresetFileManager::LoadPresetFileAction::LoadPresetFileAction (PresetFileManager& m, const juce::File& f, std::unique_ptr<juce::XmlElement> previousState)
        : manager (&m), file (f), state (std::move (previousState))
    {
    }

    bool PresetFileManager::LoadPresetFileAction::perform()
    {
        if (auto* m = manager.get())
            m->loadPresetFile (file, nullptr);

        return true;
    }

    bool PresetFileManager::LoadPresetFileAction::undo()
    {
        if (auto* m = manager.get())
            m->loadFromXml (*state, {});

        return true;
    }

    PresetFileManager::LoadUnsavedStateAction::LoadUnsavedStateAction (PresetFileManager& m, std::unique_ptr<juce::XmlElement> newState,
                                                                       const juce::String& n, std::unique_ptr<juce::XmlElement> previousState)
        : manager (&m), state (std::move (newState)), previous (std::move (previousState)), name (n),
          previousUnsavedName (m.currentPreset.isEmpty() ? m.unsavedName : juce::String()), previousDirty (m.isDirty())
    {
    }

    bool PresetFileManager::LoadUnsavedStateAction::perform()
    {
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
            if (m->currentPreset.isEmpty())
            {
                m->unsavedName = previousUnsavedName;
                m->callListeners ([m, n = previousUnsavedName] (auto& l) { l.presetLoaded (m, {}, n); });
                m->setDirty (previousDirty);
            }
        }

        return true;
    }

    //==============================================================================
    PresetFileManager::Options PresetFileManager::makeOptions (const juce::String& pluginName, const juce::String& version, const juce::String& factoryLeaf, const juce::String& designerLeaf, const juce::String& userLeaf)
    {
        Options o;
        o.rootTag = cleanPluginName (pluginName);
        o.company = ProductIdentity::current().maker;
        o.version = version;
        o.extension = ProductIdentity::current().presetExtension;
        o.systemCompanyFolder = PlatformPaths::getSystemDataFolder().getChildFile (o.company);
        o.userCompanyFolder = PlatformPaths::getUserDataFolder().getChildFile (o.company);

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
        return pluginName.removeCharacters (" _-:");
    }

    juce::Result PresetFileManager::checkPresetName (const juce::String& name, const juce::String& extension)
    {
        // A name of blanks only would list as an empty row.
        if (name.trim().isEmpty())
            return juce::Result::fail (TRANS ("A name cannot be empty."));

        if (name == "." || name == "..")
            return juce::Result::fail (TRANS ("A name cannot be \".\" or \"..\"."));

        for (const auto* separator : { "/", "\\" })
            if (name.contains (separator))
                return juce::Result::fail (TRANS ("A name cannot contain \"SEP\".").replace ("SEP", separator));

        // Hidden files are never listed.
        if (name.startsWithChar ('.'))
            return juce::Result::fail (TRANS ("A name cannot start with \".\"."));

        for (auto c : name)
            if (c < 0x20 || c == 0x7f)
                return juce::Result::fail (TRANS ("A name cannot contain control characters."));

        // The whole file name must fit the file systems' 255 bytes; the temporary sibling a save writes first adds
        // about 25 more, which maxPresetNameBytes leaves room for.
        const auto limit = juce::jmin (maxPresetNameBytes, (size_t) juce::jmax (0, 255 - (int) extension.getNumBytesAsUTF8()));

        if (name.getNumBytesAsUTF8() > limit)
            return juce::Result::fail (TRANS ("A name cannot be longer than NUM bytes.").replace ("NUM", juce::String ((int) limit)));

        return juce::Result::ok();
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

        juce::MessageManager::callAsync ([weak = weakThis, callback = std::move (callback)] {
            if (auto* manager = weak.get())
                manager->listeners.call (callback);
        });
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    PresetFileManager::PresetFileManager (Options o, PresetStateManager& firstManager, juce::UndoManager* undo, GlobalPreferences& prefs)
        : options (withNormalisedRoots (std::move (o))), undoManager (undo), preferences (prefs), preferencesKey (firstManager.getStateName()), constructionTime (options.millisecondCounter())
    {
        weakThis = this;
        addStateManager (&firstManager);

        // Creating may fail, e.g. system folders for a normal user; the scans then find nothing.
        for (const auto& root : { options.factoryRoot, options.designerRoot, options.userRoot })
            if (root != juce::File())
                root.createDirectory();

        {
            const juce::ScopedLock sl (listLock);
            factoryPresets = scan (options.factoryRoot);
            designerPresets = scan (options.designerRoot);
        }

        callListeners ([this] (auto& l) { l.factoryPresetsChanged (this); });
        callListeners ([this, root = options.factoryRoot] (auto& l) { l.factoryRootChanged (this, root); });
        callListeners ([this] (auto& l) { l.designerPresetsChanged (this); });
        callListeners ([this, root = options.designerRoot] (auto& l) { l.designerRootChanged (this, root); });
        rescanUserPresets();
        callListeners ([this, root = options.userRoot] (auto& l) { l.userRootChanged (this, root); });

        if (auto value = getPreferencesValue())
            if (auto* recent = value->getChildByName ("RECENT"))
            {
                auto stored = juce::StringArray::fromLines (recent->getStringAttribute ("recentFiles"));
                stored.removeEmptyStrings();
                stored.removeDuplicates (false);

                if (! stored.isEmpty())
                {
                    stored.removeRange (juce::jmax (1, maxRecentPresets), stored.size());
                    recentPresets = stored;
                    saveRecentPresets();
                }
            }

        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            dirtyNoticeTimer.startTimer (40);
    }

    void PresetFileManager::loadDefaultPreset()
    {
        if (const auto defaultPreset = getDefaultPreset(); defaultPreset.isNotEmpty())
            loadPresetFile (juce::File (defaultPreset), nullptr);
    }

    PresetFileManager::~PresetFileManager()
    {
        dirtyNoticeTimer.stopTimer();
        masterReference.clear();

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->removeListener (this);
    }

    void PresetFileManager::addStateManager (PresetStateManager* manager)
    {
        if (manager == nullptr)
            return;

        for (auto& m : stateManagers)
            if (m.get() == manager)
                return;

        stateManagers.add (manager);
        manager->addListener (this);
    }

    void PresetFileManager::addListener (PresetFileManagerListener* listener)
    {
        listeners.add (listener);

        if (const juce::File current (currentPreset); currentPreset.isNotEmpty() && current.existsAsFile())
        {
            callListeners ([this, current] (auto& l) { l.presetLoaded (this, current, current.getFileNameWithoutExtension()); });

            // An editor opened again over an edited preset shows it as edited.
            if (dirty.load())
                callListeners ([this, current] (auto& l) { l.dirtyChanged (this, current, true); });
        }
    }

    void PresetFileManager::removeListener (PresetFileManagerListener* listener)
    {
        listeners.remove (listener);
    }

    //==============================================================================
    bool PresetFileManager::isValidPresetFile (const juce::File& file) const
    {
        if (file == juce::File() || ! file.existsAsFile() || file.isHidden() || ! isRegularFileOfPresetSize (file))
            return false;

        const auto root = parseXmlFile (file);

        if (root == nullptr || ! root->hasTagName (options.rootTag))
            return false;

        if (file.hasFileExtension (options.extension))
            return true;

        for (auto& m : stateManagers)
            if (auto* manager = m.get(); manager != nullptr && manager->canLoadFrom (*root))
                return true;

        return false;
    }

    juce::StringArray PresetFileManager::scan (const juce::File& root) const
    {
        juce::StringArray found;

        if (root == juce::File() || ! root.isDirectory())
            return found;

        for (const auto& f : root.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, true, "*" + options.extension, juce::File::FollowSymlinks::noCycles))
            found.add (f.getFullPathName());

        std::sort (found.begin(), found.end(), [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });

        juce::StringArray valid;

        for (const auto& path : found)
            if (isValidPresetFile (juce::File (path)))
                valid.add (path);

        return valid;
    }

    void PresetFileManager::rescanUserPresets()
    {
        auto scanned = scan (options.userRoot);

        {
            const juce::ScopedLock sl (listLock);
            userPresets.swapWith (scanned);
        }

        callListeners ([this] (auto& l) { l.userPresetsChanged (this); });
    }

    //==============================================================================
    juce::Result PresetFileManager::savePresetAs (const juce::File& bank, const juce::String& name)
    {
        if (const auto checked = checkPresetName (name, options.extension); checked.failed())
            return checked;

        return savePreset (bank.getChildFile (name + options.extension));
    }

    juce::Result PresetFileManager::savePreset (const juce::File& file)
    {
        if (! isUnder (file, options.userRoot))
            return juce::Result::fail ("Presets can only be saved inside the user presets folder " + options.userRoot.getFullPathName() + ".");

        if (! file.hasFileExtension (options.extension))
            return juce::Result::fail ("A preset file name must end in " + options.extension + ".");

        // Every folder on the way must stay visible, or the preset would never be listed.
        const auto target = normalised (file);
        const auto relative = target.getRelativePathFrom (normalised (options.userRoot));

        for (const auto& part : juce::StringArray::fromTokens (relative.upToLastOccurrenceOf ("/", false, false), "/", {}))
            if (const auto checked = checkPresetName (part); checked.failed())
                return checked;

        if (const auto checked = checkPresetName (target.getFileNameWithoutExtension(), options.extension); checked.failed())
            return checked;

        if (const auto written = writePresetFile (target); written.failed())
            return written;

        rescanUserPresets();
        callListeners ([this, target] (auto& l) { l.presetSaved (this, target, target.getFileNameWithoutExtension()); });
        loadPresetFile (target, nullptr);
        return juce::Result::ok();
    }

    juce::Result PresetFileManager::writePresetFile (const juce::File& file)
    {
        if (! file.hasFileExtension (options.extension))
            return juce::Result::fail ("A preset file name must end in " + options.extension + ".");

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

        return replaceFileAtomically (file, root.toString());
    }

    bool PresetFileManager::loadPresetFile (const juce::File& file, juce::UndoManager* undo)
    {
        if (! isValidPresetFile (file))
            return false;

        if (file.getFullPathName() == currentPreset && ! dirty.load())
            return true;

        if (undo != nullptr)
        {
            auto state = std::make_unique<juce::XmlElement> ("state");
            saveStateToXml (*state);
            undo->beginNewTransaction();
            undo->perform (new LoadPresetFileAction (*this, file, std::move (state)));
            return true;
        }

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

        {
            const juce::ScopedLock sl (listLock);
            currentPreset = {};
        }

        unsavedName = name;
        callListeners ([this, name] (auto& l) { l.presetLoaded (this, {}, name); });
        setDirty (true);
    }

    //==============================================================================
    const juce::XmlElement* PresetFileManager::findOwnReference (const juce::XmlElement& element) const
    {
        // Both file managers of a processor write a "lastPreset" into one state: each owns the one right after its
        // managers' elements, so that neither resolves the other's reference against its own folders.
        const juce::XmlElement* lastOwn = nullptr;

        for (auto* child : element.getChildIterator())
            for (auto& m : stateManagers)
                if (auto* manager = m.get(); manager != nullptr && child->hasTagName (manager->getStateName()))
                    lastOwn = child;

        if (lastOwn == nullptr)
            return element.getChildByName ("lastPreset");

        const auto* next = lastOwn->getNextElement();
        return next != nullptr && next->hasTagName ("lastPreset") ? next : nullptr;
    }

    juce::File PresetFileManager::findReferencedPreset (const juce::XmlElement& element, bool& storedDirty) const
    {
        if (const auto* reference = findOwnReference (element))
        {
            storedDirty = reference->getBoolAttribute ("dirty", false);
            const auto word = reference->getStringAttribute ("root");
            const auto root = word == "FACTORY"    ? options.factoryRoot
                              : word == "USER"     ? options.userRoot
                              : word == "DESIGNER" ? options.designerRoot
                                                   : juce::File();

            const auto path = reference->getStringAttribute ("path");

            if (root == juce::File() || path.isEmpty() || juce::File::isAbsolutePath (path))
                return {};

            const auto file = normalised (root.getChildFile (path));
            return isUnder (file, root) ? file : juce::File();
        }

        if (const auto* legacy = element.getChildByName (preferencesKey + "LastLoadedPreset"))
        {
            storedDirty = legacy->getBoolAttribute ("dirty", false);
            const auto path = legacy->getStringAttribute ("preset", currentPreset);
            return path.isEmpty() ? juce::File() : normalised (mapLegacyPath (path));
        }

        return {};
    }

    juce::File PresetFileManager::mapLegacyPath (juce::String path) const
    {
        path = path.replaceCharacter ('\\', '/');

        for (const auto& [marker, company] : { std::pair { ":/ProgramData/" + options.company + "/", options.systemCompanyFolder },
                                               std::pair { "/AppData/Roaming/" + options.company + "/", options.userCompanyFolder } })
            if (path.contains (marker))
                return company.getChildFile (path.fromFirstOccurrenceOf (marker, false, false));

        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    void PresetFileManager::loadFromXml (const juce::XmlElement& element, const juce::File& file)
    {
        // A preset file never redirects to another preset, so a file naming itself cannot recurse.
        if (file == juce::File())
        {
            bool storedDirty = false;

            if (const auto referenced = findReferencedPreset (element, storedDirty); referenced != juce::File())
            {
                loadPresetFile (referenced, nullptr);
                const juce::File current (currentPreset);
                callListeners ([this, current] (auto& l) { l.presetLoaded (this, current, current.getFileNameWithoutExtension()); });

                for (auto& m : stateManagers)
                    if (auto* manager = m.get())
                        manager->loadFromXml (element);

                // Stored values that no longer sit on their preset differ from whatever preset is current.
                setDirty (storedDirty || currentPreset != referenced.getFullPathName());
                return;
            }
        }

        bool anyLoaded = false;

        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                anyLoaded = manager->loadFromXml (element) || anyLoaded;

        if (! anyLoaded)
            return;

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

        if (isValidPresetFile (file))
        {
            makeCurrent (file);
            setDirty (false);
        }
    }

    void PresetFileManager::makeCurrent (const juce::File& file)
    {
        const auto path = file.getFullPathName();

        {
            const juce::ScopedLock sl (listLock);
            currentPreset = path;
        }

        recentPresets.removeString (path);
        recentPresets.insert (0, path);
        recentPresets.removeRange (juce::jmax (1, maxRecentPresets), recentPresets.size());
        callListeners ([this, file] (auto& l) { l.presetLoaded (this, file, file.getFileNameWithoutExtension()); });
        saveRecentPresets();
    }

    void PresetFileManager::saveStateToXml (juce::XmlElement& parent)
    {
        for (auto& m : stateManagers)
            if (auto* manager = m.get())
                manager->saveToXml (parent);

        if (currentPreset.isEmpty())
            return;

        const auto current = normalised (juce::File (currentPreset));
        auto* reference = parent.createNewChildElement ("lastPreset");

        for (const auto& [word, root] : { std::pair { "FACTORY", options.factoryRoot },
                                          std::pair { "USER", options.userRoot },
                                          std::pair { "DESIGNER", options.designerRoot } })
            if (isUnder (current, root))
            {
                reference->setAttribute ("root", word);
                reference->setAttribute ("path", current.getRelativePathFrom (root).replaceCharacter ('\\', '/'));
                break;
            }

        if (! reference->hasAttribute ("path"))
            reference->setAttribute ("path", juce::String());

        reference->setAttribute ("dirty", dirty.load() ? 1 : 0);
    }

    //==============================================================================
    void PresetFileManager::presetStateChanged (PresetStateManager*)
    {
        if (bool expected = false; ! dirty.compare_exchange_strong (expected, true))
            return;

        // The audio thread may not read the current path while the message thread replaces it.
        if (messageThread.isCurrent())
            callListeners ([this, file = juce::File (currentPreset)] (auto& l) { l.dirtyChanged (this, file, true); });
        else
            dirtyNotificationPending.store (true);
    }

    void PresetFileManager::DirtyNoticeTimer::timerCallback()
    {
        manager.deliverPendingDirtyNotice();
    }

    void PresetFileManager::deliverPendingDirtyNotice()
    {
        if (dirtyNotificationPending.exchange (false) && dirty.load())
            callListeners ([this, file = juce::File (currentPreset)] (auto& l) { l.dirtyChanged (this, file, true); });
    }

    void PresetFileManager::setDirty (bool isNowDirty)
    {
        dirty.store (isNowDirty);
        dirtyNotificationPending.store (false);
        callListeners ([this, file = juce::File (currentPreset), isNowDirty] (auto& l) { l.dirtyChanged (this, file, isNowDirty); });
    }

    //==============================================================================
    void PresetFileManager::loadAdjacentPreset (int step)
    {
        enum
        {
            user,
            factory,
            designers
        };

        const juce::StringArray* lists[] = { &userPresets, &factoryPresets, &designerPresets };
        const auto load = [this] (const juce::String& path) { loadPresetFile (juce::File (path), undoManager); };

        if (userPresets.isEmpty() && factoryPresets.isEmpty() && designerPresets.isEmpty())
            return;

        if (currentPreset.isEmpty())
        {
            for (const int i : { factory, designers, user })
                if (! lists[i]->isEmpty())
                {
                    load ((*lists[i])[0]);
                    return;
                }
        }

        const juce::File current (currentPreset);
        int listIndex = isUnder (current, options.factoryRoot)    ? factory
                        : isUnder (current, options.designerRoot) ? designers
                                                                  : user;
        const auto& own = *lists[listIndex];
        const auto index = own.indexOf (currentPreset);

        if (index < 0)
        {
            if (! own.isEmpty())
                load (own[0]);

            return;
        }

        const auto next = index + step;

        if (juce::isPositiveAndBelow (next, own.size()))
        {
            load (own[next]);
            return;
        }

        // Forwards the ring runs user, factory, designers'; backwards the other way round.
        static constexpr int forwards[] = { factory, designers, user };
        static constexpr int backwards[] = { designers, user, factory };

        do
            listIndex = next < 0 ? backwards[listIndex] : forwards[listIndex];
        while (lists[listIndex]->isEmpty());

        const auto& other = *lists[listIndex];
        load (next < 0 ? other[other.size() - 1] : other[0]);
    }

    bool PresetFileManager::isFactoryOrDesignerPreset (const juce::File& file) const
    {
        return isUnder (file, options.factoryRoot) || isUnder (file, options.designerRoot);
    }

    juce::Result PresetFileManager::renamePreset (const juce::File& file, const juce::String& newName)
    {
        if (isFactoryOrDesignerPreset (file))
            return juce::Result::fail ("Factory and designers' presets cannot be renamed.");

        if (const auto checked = checkPresetName (newName, options.extension); checked.failed())
            return checked;

        const auto target = file.getSiblingFile (newName + options.extension);

        // Moving onto an existing file would delete it first.
        if (target.exists())
            return juce::Result::fail ("A preset named \"" + newName + "\" already exists.");

        if (! file.existsAsFile() || ! file.moveFileTo (target))
            return juce::Result::fail ("Could not rename " + file.getFullPathName() + ".");

        const auto oldPath = file.getFullPathName();

        if (userPresets.contains (oldPath))
            rescanUserPresets();

        callListeners ([this, file, target] (auto& l) { l.presetRenamed (this, file, target); });
        recentPresets.removeString (oldPath);
        saveRecentPresets();

        if (oldPath == currentPreset)
        {
            // A reload would throw away unsaved changes; the state stays and only its file changes name.
            if (dirty.load())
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

        if (file.exists() && ! PlatformPaths::moveToTrash (file))
            return juce::Result::fail ("Could not move " + file.getFullPathName() + " to the trash.");

        const auto path = file.getFullPathName();

        {
            const juce::ScopedLock sl (listLock);
            userPresets.removeString (path);

            if (path == currentPreset)
                currentPreset.clear();
        }

        callListeners ([this, file] (auto& l) { l.presetDeleted (this, file, file.getFileNameWithoutExtension()); });
        recentPresets.removeString (path);
        saveRecentPresets();
        return juce::Result::ok();
    }

    juce::File PresetFileManager::getInitPreset() const
    {
        return options.factoryRoot == juce::File() ? juce::File() : options.factoryRoot.getChildFile ("init" + options.extension);
    }

    void PresetFileManager::notifyBankCreated (const juce::File& folder)
    {
        callListeners ([this, folder] (auto& l) { l.bankCreated (this, folder); });
    }

    //==============================================================================
    std::unique_ptr<juce::XmlElement> PresetFileManager::getPreferencesValue() const
    {
        return preferences.getFile().getXmlValue (preferencesKey);
    }

    void PresetFileManager::saveRecentPresets()
    {
        auto value = getPreferencesValue();

        if (value == nullptr)
            value = std::make_unique<juce::XmlElement> (preferencesKey);

        value->deleteAllChildElementsWithTagName ("RECENT");
        value->createNewChildElement ("RECENT")->setAttribute ("recentFiles", recentPresets.joinIntoString ("\n"));
        preferences.getFile().setValue (preferencesKey, value.get());
        callListeners ([this, recent = recentPresets] (auto& l) { l.recentPresetsChanged (this, recent); });
    }

    juce::String PresetFileManager::getDefaultPreset() const
    {
        if (const auto value = getPreferencesValue())
            if (const auto* child = value->getChildByName ("DEFAULT"))
                return child->getStringAttribute ("defaultPreset");

        return {};
    }

    void PresetFileManager::setDefaultPreset (const juce::File& file)
    {
        auto value = getPreferencesValue();

        if (value == nullptr)
            value = std::make_unique<juce::XmlElement> (preferencesKey);

        value->deleteAllChildElementsWithTagName ("DEFAULT");
        value->createNewChildElement ("DEFAULT")->setAttribute ("defaultPreset", file.getFullPathName());
        preferences.getFile().setValue (preferencesKey, value.get());
    }

    //==============================================================================
    juce::StringArray PresetFileManager::getProgramList() const
    {
        const juce::ScopedLock sl (listLock);
        juce::StringArray list (userPresets);
        list.addArray (factoryPresets);
        list.addArray (designerPresets);
        return list;
    }

    int PresetFileManager::getNumPrograms() const
    {
        const juce::ScopedLock sl (listLock);
        return userPresets.size() + factoryPresets.size() + designerPresets.size();
    }

    int PresetFileManager::getProgramIndex (const juce::String& path) const
    {
        return getProgramList().indexOf (path);
    }

    int PresetFileManager::getCurrentProgram() const
    {
        const juce::ScopedLock sl (listLock);
        return juce::jmax (0, getProgramList().indexOf (currentPreset));
    }

    juce::String PresetFileManager::getProgramName (int index) const
    {
        const auto path = getProgramList()[index];
        return path.isEmpty() ? juce::String() : juce::File (path).getFileNameWithoutExtension();
    }

    void PresetFileManager::setCurrentProgram (int index)
    {
        // The guard is latched so that the wrapping counter cannot close it again.
        if (! startupOver.load())
        {
            if (options.millisecondCounter() - constructionTime < 1000)
                return;

            startupOver.store (true);
        }

        if (messageThread.isCurrent())
        {
            applyProgram (index);
            return;
        }

        auto load = [weak = weakThis, index] {
            if (auto* manager = weak.get())
                manager->applyProgram (index);
        };

        juce::MessageManager::callAsync (std::move (load));
    }

    void PresetFileManager::setCurrentFactoryProgram (int factoryIndex)
    {
        juce::String path;
        {
            const juce::ScopedLock sl (listLock);
            path = factoryPresets[factoryIndex];
        }

        if (path.isEmpty())
            return;

        auto load = [weak = weakThis, path] {
            if (auto* manager = weak.get())
            {
                manager->lastProgramIndex.store (manager->getProgramIndex (path));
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
        if (index == lastProgramIndex.load())
            return;

        lastProgramIndex.store (index);
        const auto path = getProgramList()[index];

        if (path.isNotEmpty())
            loadPresetFile (juce::File (path), nullptr);
    }
} // namespace skelda
