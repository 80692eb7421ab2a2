#pragma once

#include "framework/gui/windows/SavePresetWindow.h"
#include "framework/state/PresetFileManager.h"
#include "processor/CurveFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    class FunctionComponent;
    class PluginProcessor;
}

namespace nv::corvel
{
    /** The curve button's menu of a curve view: "save as..." through a save window on the view's own curve file manager,
        then the user's curve files, then the factory and designers' ones, each loaded into the view's curve as one undo
        step. Refused files are shown through the editor's windows. Message thread. */
    class CurveFilesMenu
    {
    public:
        enum MenuIds
        {
            saveAsId = 1,
            firstFileId = 2
        };

        /** No colour table sets it, so that the look-and-feel's fallback, black, fills the save window. */
        static constexpr int saveWindowBackgroundColourId = 0x0cd71a33;

        /** view: the curve view, whose colours and editor are used; owner: the component over which the menu and an
            embedded save window show. The user curves folder is created here when missing. */
        CurveFilesMenu (skelda::PluginProcessor& processor, skelda::FunctionComponent& functionEditor, juce::Component& view, juce::Component& owner);
        ~CurveFilesMenu();

        /** Lists the folders again into the menu and its paths, as every click of the curve button does. */
        void rebuild();
        /** Rebuilds, then shows the menu asynchronously below the button. */
        void show (juce::Component& button);
        /** 0 does nothing, saveAsId opens the save window, any other id loads the file listed under it. */
        void menuItemChosen (int id);

        const juce::PopupMenu& getMenu() const noexcept { return menu; }
        /** The files of the last rebuild, in id order from firstFileId. */
        const juce::StringArray& getPaths() const noexcept { return paths; }
        skelda::PresetFileManager& getManager() noexcept { return *manager; }
        skelda::SavePresetWindow& getSaveWindow() noexcept { return *saveWindow; }
        /** False when the window-mode switches ask for a separate window. */
        bool isSaveWindowEmbedded() const noexcept { return embedded; }

    private:
        void addEntries (juce::PopupMenu& target, const std::vector<CurveFiles::Entry>& entries) const;
        void showSaveWindow();
        void showMessage (const juce::String& message);

        skelda::FunctionComponent& functionEditor;
        juce::Component& view;
        juce::Component& owner;
        std::unique_ptr<skelda::PresetFileManager> manager;
        juce::PopupMenu menu;
        juce::StringArray paths;
        std::unique_ptr<skelda::SavePresetWindow> saveWindow;
        juce::ComponentBoundsConstrainer constrainer;
        const bool embedded;

        JUCE_DECLARE_WEAK_REFERENCEABLE (CurveFilesMenu)
        JUCE_DECLARE_NON_COPYABLE (CurveFilesMenu)
    };
} // namespace nv::corvel
