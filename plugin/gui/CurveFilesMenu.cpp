/*
 * Builds the curve button's popup menu on demand and keeps a save window tied to one curve file
 * manager. Each call to show rebuilds the menu from the user, factory and designers' folders, and
 * records each file's path at index id - firstFileId. The chosen id then comes back through a weak
 * reference to menuItemChosen, which either opens the save window or loads that path into the
 * function editor's curve. The save window is either a child of the owner component or its own
 * desktop window; which one is fixed at construction by the window-mode switches.
 */
#include "plugin/gui/CurveFilesMenu.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/function/FunctionComponent.h"
#include "framework/processor/PluginProcessor.h"

namespace nv::corvel
{
    namespace
    {
        // The bank tree shows preset folders.
        constexpr int presetsKind = 2;

        juce::Colour saveWindowBackground (const juce::Component& view)
        {
            const auto id = CurveFilesMenu::saveWindowBackgroundColourId;
            // The save window's background comes from the view or its look-and-feel when either
            // one sets this id, and is black otherwise.
            return view.isColourSpecified (id) || view.getLookAndFeel().isColourSpecified (id) ? view.findColour (id) : juce::Colours::black;
        }
    }

    CurveFilesMenu::CurveFilesMenu (skelda::PluginProcessor& processor, skelda::FunctionComponent& editor, juce::Component& curveView, juce::Component& ownerComponent)
        : functionEditor (editor),
          view (curveView),
          owner (ownerComponent),
          manager (std::make_unique<skelda::PresetFileManager> (CurveFiles::makeManagerOptions (processor.getName(), processor.getVersionText()),
                                                                editor.getFunction(), editor.getUndoManager(), processor.getGlobalPreferences())),
          embedded (! CurveFiles::wantsSeparateSaveWindow (CurveFiles::getWindowSwitchesFolder()))
    {
        saveWindow = std::make_unique<skelda::SavePresetWindow> (processor.getName() + " - " + TRANS ("Save Curve"), saveWindowBackground (view), &owner,
                                                                 *manager, presetsKind);

        if (embedded)
        {
            // An embedded window dragged past the owner's edges keeps at least 300 pixels visible
            // past the top and 30 past each other edge.
            constrainer.setMinimumOnscreenAmounts (300, 30, 30, 30);
            saveWindow->setConstrainer (&constrainer);
            // Added hidden: showSaveWindow makes it visible. A separate window is instead put on
            // the desktop only when it is first shown.
            owner.addChildComponent (*saveWindow);
        }

        saveWindow->setSize (450, 300);

        // Dressed like the editor's own save window.
        if (auto* pluginEditor = view.findParentComponentOfClass<skelda::PluginEditor>())
            saveWindow->setLookAndFeel (&pluginEditor->getWindowsHolder().getWindow (skelda::PluginWindowsHolder::Kind::savePreset).getLookAndFeel());
    }

    CurveFilesMenu::~CurveFilesMenu()
    {
        // Cleared first, so that a menu callback still pending from showMenuAsync finds a null
        // reference and does nothing.
        masterReference.clear();
        saveWindow->setVisible (false);
        // The window and the menu drop their borrowed look-and-feels before the window is deleted.
        saveWindow->setLookAndFeel (nullptr);
        saveWindow.reset();
        menu.setLookAndFeel (nullptr);
    }

    void CurveFilesMenu::rebuild()
    {
        menu.clear();
        paths.clear();
        menu.setLookAndFeel (&view.getLookAndFeel());
        menu.addItem (saveAsId, TRANS ("save as") + "...");
        menu.addSeparator();

        // The user list and both sub-menus share one id counter and one paths array. Ids therefore
        // never overlap, and menuItemChosen can find a file at paths[id - firstFileId].
        int nextId = firstFileId;
        const auto extension = manager->getExtension();
        addEntries (menu, CurveFiles::list (manager->getUserRoot(), extension, nextId, paths));

        // Installed curves follow the user's own, each kind in its own sub-menu.
        for (const auto& [root, title] : { std::pair { manager->getFactoryRoot(), TRANS ("factory") },
                                           std::pair { manager->getDesignerRoot(), TRANS ("designers") } })
            if (const auto entries = CurveFiles::list (root, extension, nextId, paths); ! entries.empty())
            {
                juce::PopupMenu sub;
                addEntries (sub, entries);
                menu.addSeparator();
                menu.addSubMenu (title, sub);
            }
    }

    void CurveFilesMenu::addEntries (juce::PopupMenu& target, const std::vector<CurveFiles::Entry>& entries) const
    {
        for (const auto& entry : entries)
        {
            // An id of 0 marks a folder: its children go into a nested sub-menu, to any depth.
            if (entry.id == 0)
            {
                juce::PopupMenu sub;
                addEntries (sub, entry.children);
                target.addSubMenu (entry.name, sub);
            }
            else
            {
                target.addItem (entry.id, entry.name);
            }
        }
    }

    void CurveFilesMenu::show (juce::Component& button)
    {
        // Rebuilt on every click, so files added or removed since the last click show up.
        rebuild();
        const auto options = juce::PopupMenu::Options()
                                 .withTargetComponent (&button)
                                 .withMinimumWidth (button.getWidth())
                                 .withStandardItemHeight (juce::jmax (10, button.getHeight()))
                                 .withParentComponent (&owner);

        // The menu outlives this call. If this object is destroyed before a choice is made, the
        // weak reference turns null and the result is dropped.
        menu.showMenuAsync (options, [weak = juce::WeakReference<CurveFilesMenu> (this)] (int result) {
            if (auto* m = weak.get())
                m->menuItemChosen (result);
        });
    }

    void CurveFilesMenu::menuItemChosen (int id)
    {
        if (id == saveAsId)
        {
            showSaveWindow();
            return;
        }

        const auto path = paths[id - firstFileId];

        // Ids below firstFileId, such as the 0 a dismissed menu returns, and ids with no listed
        // path end here.
        if (id < firstFileId || path.isEmpty())
            return;

        // A failed load leaves the curve as the loader left it, and the error goes to the editor's
        // message window.
        if (const auto loaded = CurveFiles::load (*manager, juce::File (path), functionEditor.getFunction(), functionEditor.getUndoManager()); loaded.failed())
            showMessage (loaded.getErrorMessage());
    }

    void CurveFilesMenu::showSaveWindow()
    {
        auto* pluginEditor = view.findParentComponentOfClass<skelda::PluginEditor>();

        // The same title bar as the editor's other windows, which follow the editor's size.
        if (pluginEditor != nullptr)
            saveWindow->setTitleBarHeight (pluginEditor->getWindowsHolder().getWindow (skelda::PluginWindowsHolder::Kind::savePreset).getTitleBarHeight());

        // Only a separate window is added to the desktop, and only once; an embedded one is
        // already a child of the owner.
        if (! embedded && ! saveWindow->isOnDesktop())
            saveWindow->addToDesktop (saveWindow->getDesktopWindowStyleFlags());

        saveWindow->setVisible (true);
    }

    void CurveFilesMenu::showMessage (const juce::String& message)
    {
        // Outside a plug-in editor the message is dropped.
        if (auto* pluginEditor = view.findParentComponentOfClass<skelda::PluginEditor>())
            pluginEditor->getWindowsHolder().showMessage (message);
    }
} // namespace nv::corvel
