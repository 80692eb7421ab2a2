#pragma once

#include "framework/gui/widgets/AnimatedDrawableButton.h"
#include "framework/gui/widgets/AnimatedTextButton.h"
#include "framework/state/ABStateSlots.h"
#include "framework/state/PresetFileManager.h"
#include "framework/state/PresetFileManagerListener.h"
#include "framework/state/StateClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace skelda
{
    /** The bar across the top of the editor: logos, the preset name with its menus, previous and next, A/B, undo and
        redo, and the whole state through the clipboard. It acts on the model objects it is given; windows it only
        asks for, through its callbacks. */
    class PluginHeaderComponent : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::ChangeListener,
                                  private PresetFileManagerListener,
                                  private juce::AsyncUpdater,
                                  private juce::Timer
    {
    public:
        class PresetNameButton : public AnimatedTextButton
        {
        public:
            explicit PresetNameButton (PluginHeaderComponent& h) : AnimatedTextButton ("presetNameButton"), header (h) {}
            void mouseDown (const juce::MouseEvent& e) override;

        private:
            PluginHeaderComponent& header;
        };

        struct Buttons
        {
            juce::Button *leftLogo, *rightLogo, *presetName, *previous, *next, *undo, *redo, *a, *b, *copy, *randomise;
        };

        struct SkeldaLookAndFeelMethods
        {
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual std::unique_ptr<juce::Button> createHeaderNextButton (PluginHeaderComponent& header);
            virtual std::unique_ptr<juce::Button> createHeaderPreviousButton (PluginHeaderComponent& header);
            virtual std::unique_ptr<juce::Button> createHeaderUndoButton (PluginHeaderComponent& header);
            virtual std::unique_ptr<juce::Button> createHeaderRedoButton (PluginHeaderComponent& header);
            virtual void layoutHeader (PluginHeaderComponent& header, const Buttons& buttons);
            virtual void paintHeader (juce::Graphics& g, PluginHeaderComponent& header, const Buttons& buttons);
        };

        enum PresetsMenuIds
        {
            saveId = 1,
            saveAsId,
            browseId,
            freezerId,
            initId
        };

        enum ClipboardMenuIds
        {
            copyToClipboardId = 1,
            pasteFromClipboardId
        };

        PluginHeaderComponent (PresetFileManager& presets, ABStateSlots& slots, StateClipboard& clipboard, juce::UndoManager& undoManager);
        ~PluginHeaderComponent() override;

        std::function<void()> onLeftLogoClicked, onRightLogoClicked;
        /** "Save" on a preset the user may write: confirm, then overwrite it. */
        std::function<void (const juce::File& preset)> onUpdatePresetRequested;
        /** "Save as", or "Save" on a preset the user cannot write: the save dialog, proposing a name (may be empty). */
        std::function<void (const juce::String& proposedName)> onSaveAsRequested;
        std::function<void()> onBrowseRequested, onFreezerRequested;
        /** A paste the clipboard refused; nothing changed. */
        std::function<void (const juce::String& message)> onMessage;

        /** An item of the product's own below "Freezer...", with its action; the header names none itself. */
        void addProductMenuItem (const juce::String& text, std::function<void()> action);

        void setLeftLogoPath (const juce::Path& path);
        void setRightLogoPath (const juce::Path& path);

        /** The menus as they would open, and their results, for the owner and for tests (no native menu involved). */
        const juce::PopupMenu& getPresetsMenu() const noexcept { return presetsMenu; }
        const juce::PopupMenu& getClipboardMenu() const noexcept { return clipboardMenu; }
        void presetsMenuItemChosen (int id);
        void clipboardMenuItemChosen (int id);

        Buttons getButtons() noexcept;
        juce::String getDisplayName() const { return displayName; }
        bool isCurrentPresetWritable() const noexcept { return currentIsUserPreset; }
        /** Whether the previous and next arrows show (the mouse is over the header). */
        bool areArrowsShown() const noexcept { return arrowsShown; }

        void paint (juce::Graphics& g) override;
        void resized() override;
        void colourChanged() override;
        void lookAndFeelChanged() override { colourChanged(); }
        void enablementChanged() override { updateUndoButtons(); }

    private:
        void buttonClicked (juce::Button* button) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { updateUndoButtons(); }
        void handleAsyncUpdate() override;
        void timerCallback() override;

        void presetSaved (PresetFileManager*, const juce::File&, const juce::String&) override;
        void presetLoaded (PresetFileManager*, const juce::File&, const juce::String&) override;
        void factoryPresetsChanged (PresetFileManager* m) override;
        void designerPresetsChanged (PresetFileManager* m) override;
        void userPresetsChanged (PresetFileManager* m) override;
        void presetRenamed (PresetFileManager*, const juce::File&, const juce::File&) override;
        void presetDeleted (PresetFileManager*, const juce::File&, const juce::String&) override;
        void bankCreated (PresetFileManager* m, const juce::File&) override;
        void dirtyChanged (PresetFileManager*, const juce::File&, bool) override;

        SkeldaLookAndFeelMethods& hooks();
        void rebuildPresetsMenu();
        void addRoot (const juce::File& root, const juce::StringArray& presets, const juce::String& title, const juce::File& init);
        void showMenu (const juce::PopupMenu& menu, bool presets);
        void updateUndoButtons();
        void rebuildButtons();
        void rebuildLogo (std::unique_ptr<AnimatedDrawableButton>& button, const juce::Path& path, std::function<void()>& callback);
        bool isUserPreset (const juce::File& file) const;

        PresetFileManager& presets;
        ABStateSlots& slots;
        StateClipboard& clipboard;
        juce::UndoManager& undoManager;

        std::unique_ptr<AnimatedDrawableButton> leftLogo, rightLogo;
        juce::Path leftLogoPath, rightLogoPath;
        std::unique_ptr<AnimatedDrawableButton> aButton, bButton, copyButton;
        std::unique_ptr<juce::Button> undoButton, redoButton, previousButton, nextButton;
        PresetNameButton presetNameButton { *this };

        juce::PopupMenu presetsMenu, clipboardMenu;
        juce::StringArray menuPresetPaths;
        int firstPresetItemId = initId;
        // Far above any preset's id, which count up from the fixed items.
        static constexpr int firstProductItemId = 1 << 20;
        std::vector<std::pair<juce::String, std::function<void()>>> productItems;
        bool initPresetPresent = false, currentIsUserPreset = false, arrowsShown = true;
        juce::String currentPresetFile, displayName;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PluginHeaderComponent)
        JUCE_DECLARE_NON_COPYABLE (PluginHeaderComponent)
    };
}
