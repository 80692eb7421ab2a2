#pragma once

#include "framework/gui/windows/ConfirmDialogComponent.h"
#include "framework/gui/windows/NonModalTopWindow.h"
#include "framework/gui/windows/SavePresetWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    class FrozenPresetStateManager;
    class GlobalPreferences;
    class ParamSet;
    class PresetFileManager;
    class PresetsBrowserTabbedComponent;
    class PresetsFreezerComponent;
    class AnimatedTabbedComponent;

    /** Creates the editor's floating windows once, as children of the editor, sizes them in proportion to it, keeps
        them inside it, and shows them on request. Contents never know they float. */
    class PluginWindowsHolder : private juce::ComponentListener, private ConfirmDialogComponent::Listener
    {
    public:
        enum class Kind
        {
            savePreset,
            presetsBrowser,
            updatePreset,
            freezer,
            saveMidiPreset,
            midiPresetsBrowser,
            settings,
            message
        };

        /** Width and height of a window as fractions of the editor's; a value not above 0 applies no ratio. */
        struct Ratios
        {
            float width = 0.0f, height = 0.0f;
        };

        /** The model objects the windows' contents work on. */
        struct Models
        {
            PresetFileManager& presets;
            PresetFileManager& midiPresets;
            juce::UndoManager& undoManager;
            FrozenPresetStateManager& frozen;
            ParamSet& params;
            GlobalPreferences& preferences;
            juce::StringArray frozenParameterIds;
            juce::String processorName;
        };

        PluginWindowsHolder (juce::Component& editor, Models models);
        ~PluginWindowsHolder() override;

        void setRatios (Kind kind, Ratios ratios);
        void setTitleBarRatio (float ratio) { titleBarRatio = ratio; }
        void setTabDepthRatio (float ratio) { tabDepthRatio = ratio; }

        /** Sized to its ratios (or its fallback size) and shown; a window that was hidden is centred over the editor. */
        void showSizedWindow (Kind kind, const juce::String& proposedName = {});
        /** Asks before overwriting the preset with the current settings. */
        void showUpdatePresetDialog (const juce::File& preset);
        void showSettingsWindow (bool show, int tab);
        /** A short notice in its own window (a refused paste, a failed save). */
        void showMessage (const juce::String& message);

        NonModalTopWindow& getWindow (Kind kind);
        juce::Component& getContent (Kind kind);
        ConfirmDialogComponent& getUpdatePresetDialog() noexcept { return *updatePresetDialog; }
        AnimatedTabbedComponent& getSettingsTabs() noexcept { return *settingsTabs; }
        const juce::String& getLastMessage() const noexcept { return lastMessage; }

        void setWindowsLookAndFeel (juce::LookAndFeel* lookAndFeel);
        int getNumWindows() const noexcept { return (int) windows.size(); }

        /** The size a window of these ratios takes in an editor of this size; empty when a ratio is not set. */
        static juce::Point<int> sizeFor (Ratios ratios, juce::Point<int> editorSize);

    private:
        struct Entry
        {
            Kind kind;
            std::unique_ptr<NonModalTopWindow> window;
            juce::Component* content = nullptr;
            juce::ComponentBoundsConstrainer* constrainer = nullptr;
            Ratios ratios;
            juce::Point<int> fallbackSize;
        };

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
        void confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled) override;
        Entry& add (Kind kind, std::unique_ptr<NonModalTopWindow> window, juce::Component* content,
                    juce::ComponentBoundsConstrainer* constrainer, juce::Point<int> fallbackSize);
        Entry& entry (Kind kind);
        void applyRatios (Entry& e);

        juce::Component& editor;
        Models models;
        std::unique_ptr<PresetsBrowserTabbedComponent> presetsBrowser, midiPresetsBrowser;
        std::unique_ptr<PresetsFreezerComponent> freezer;
        std::unique_ptr<AnimatedTabbedComponent> settingsTabs;
        std::unique_ptr<ConfirmDialogComponent> updatePresetDialog, messageDialog;
        juce::ComponentBoundsConstrainer saveLimits, browserLimits, updateLimits, freezerLimits, settingsLimits;
        std::vector<Entry> windows;
        juce::File presetToUpdate;
        juce::String lastMessage;
        juce::LookAndFeel* windowsLookAndFeel = nullptr;
        float titleBarRatio = 0.0f, tabDepthRatio = 0.0f;
    };
}
