/*
 * Declares the footer bar, which sits along the bottom of the editor. The editor and the processor
 * are held by reference and must outlive the footer. The public surface exposes the menu, its
 * handler, the buttons and the update dialog, so tests can drive them without native menus. The
 * footer listens to the processor for MIDI switch and channel changes, to the MIDI preset manager
 * for file changes, and to its own buttons and confirm dialog. A timer and an async updater carry
 * out the blinking and the caption updates.
 */
#pragma once

#include "framework/gui/tips/TooltipDisplayComponent.h"
#include "framework/gui/widgets/AnimatedDrawableButton.h"
#include "framework/gui/windows/ConfirmDialogComponent.h"
#include "framework/gui/windows/NonModalTopWindow.h"
#include "framework/processor/PluginProcessor.h"
#include "framework/state/PresetFileManagerListener.h"

namespace skelda
{
    class PluginEditor;

    /** The bar along the bottom of the editor: the tooltip of whatever the pointer is over on its left 70 %, then the
        MIDI switch, the MIDI menu (channel, learn, MIDI presets), the freezer and the preferences. It follows the
        processor's MIDI settings and the MIDI preset manager, so a restored state or a preset loaded elsewhere shows. */
    class PluginFooterComponent : public juce::Component,
                                  public PluginProcessor::Listener,
                                  private juce::Button::Listener,
                                  private ConfirmDialogComponent::Listener,
                                  private PresetFileManagerListener,
                                  private juce::Timer,
                                  private juce::AsyncUpdater
    {
    public:
        /* Non-owning pointers to the footer's children, passed to the look-and-feel hooks so they
           can place and paint them. */
        struct Buttons
        {
            juce::Component* tooltipDisplay;
            juce::Button *midiSwitch, *midiMenu, *stop, *freezer, *preferences;
        };

        /* Painting and layout hooks. A look-and-feel that also derives from this type takes over
           both; otherwise the base versions are used. */
        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void paintFooter (juce::Graphics& g, PluginFooterComponent& footer, const Buttons& buttons);
            virtual void layoutFooter (PluginFooterComponent& footer, const Buttons& buttons);
        };

        /* Menu item ids: the fixed items come first, presets are numbered upward from
           firstPresetId, and channels 0 to 16 take ids 1000 to 1016. */
        enum MidiMenuIds
        {
            learnId = 1,
            saveId,
            saveAsId,
            browseId,
            firstPresetId,
            allChannelsId = 1000
        };

        PluginFooterComponent (PluginProcessor& processor, PluginEditor& editor);
        ~PluginFooterComponent() override;

        /* Run when the preferences button is clicked; nothing happens while it is empty. */
        std::function<void()> onPreferencesClicked;

        void setMidiLearnMode (bool on);

        /** The menu as it would open, and its results, for tests (no native menu involved). */
        const juce::PopupMenu& getMidiMenu() const noexcept { return midiMenu; }
        /* Handles a menu result as the popup would pass it: 0 ignores the choice, channel ids set
           the channel, fixed ids open their action, and any other id loads the preset at that
           position. */
        void midiMenuItemChosen (int result);

        /* The pointers stay valid until the icon buttons are next rebuilt by a colour or
           look-and-feel change. */
        Buttons getButtons() noexcept;
        TooltipDisplayComponent& getTooltipDisplay() noexcept { return tooltipDisplay; }
        ConfirmDialogComponent& getUpdateDialog() noexcept { return *updateDialog; }
        NonModalTopWindow& getUpdateWindow() noexcept { return *updateWindow; }
        /* True only while a loaded user preset can be overwritten. */
        bool canSaveMidiPreset() const noexcept { return canSave; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override;
        /* Repainted so the top line picks up the dimmed colour used while the footer is disabled. */
        void enablementChanged() override { repaint(); }

        void midiEnabledChanged (PluginProcessor*, bool on) override;
        void midiChannelChanged (PluginProcessor*, int newChannel) override;

    private:
        void buttonClicked (juce::Button* button) override;
        void confirmDialogClosed (ConfirmDialogComponent* dialog, bool cancelled) override;
        void timerCallback() override;
        void handleAsyncUpdate() override;

        void presetSaved (PresetFileManager* m, const juce::File&, const juce::String&) override;
        void presetLoaded (PresetFileManager* m, const juce::File& file, const juce::String& name) override;
        void presetRenamed (PresetFileManager* m, const juce::File&, const juce::File&) override;
        void presetDeleted (PresetFileManager* m, const juce::File& file, const juce::String&) override;
        void bankCreated (PresetFileManager* m, const juce::File&) override;
        void dirtyChanged (PresetFileManager* m, const juce::File& file, bool dirty) override;

        /* Returns the look-and-feel's hooks when it implements them, otherwise a shared default. */
        SkeldaLookAndFeelMethods& hooks();
        std::unique_ptr<AnimatedDrawableButton> makeIconButton (const juce::Path& icon, const juce::String& name);
        void rebuildIconButtons();
        void rebuildMidiMenu();
        void addFolder (juce::PopupMenu& menu, const juce::File& folder);
        void showMidiMenu();
        void setMidiSwitch (bool on);
        /** True on the message thread; elsewhere posts a refresh from the processor's settings there and returns false. */
        bool followOnMessageThread();
        void hideMidiWhenParameterless();

        PluginProcessor& processor;
        PluginEditor& editor;
        TooltipDisplayComponent tooltipDisplay;
        PresetFileManager& midiPresets;
        /* Recreated on each colour change, so pointers to them do not outlive that change. */
        std::unique_ptr<AnimatedDrawableButton> midiSwitch, freezerButton, preferencesButton;
        /* The two share one slot in the layout. */
        juce::TextButton midiMenuButton { "midiMenuButton" }, stopButton { "stopMidiLearnButton" };
        juce::PopupMenu midiMenu;
        /* The channel shown as ticked in the menu: 0 means all channels, 1 to 16 are single
           channels. */
        int channel = 0;
        /* Full paths of the preset items in menu order, indexed by item id minus firstPresetId. */
        juce::StringArray midiPresetPaths;
        /* The next free preset id during a menu rebuild. */
        int nextItemId = firstPresetId;
        bool canSave = false;
        /* Full path of the loaded MIDI preset, empty when none is loaded; renames follow it, and
           dirty and delete events are matched against it. */
        juce::String currentMidiPreset;
        std::unique_ptr<ConfirmDialogComponent> updateDialog;
        std::unique_ptr<NonModalTopWindow> updateWindow;
        juce::ComponentBoundsConstrainer updateWindowConstrainer;
        /* Which colour the next blink tick applies. */
        bool blinkPhase = false;
        /* The intended text of the MIDI menu button; handleAsyncUpdate copies it onto the button. */
        juce::String caption;

        /* Enables the weak references that async menu and refresh callbacks use to detect a
           destroyed footer. */
        JUCE_DECLARE_WEAK_REFERENCEABLE (PluginFooterComponent)
        JUCE_DECLARE_NON_COPYABLE (PluginFooterComponent)
    };
}
