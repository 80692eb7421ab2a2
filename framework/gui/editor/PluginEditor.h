#pragma once

#include "framework/gui/editor/PluginMoveDetector.h"
#include "framework/gui/footer/PluginFooterComponent.h"
#include "framework/gui/header/PluginHeaderComponent.h"
#include "framework/gui/widgets/PluginWidget.h"
#include "framework/gui/windows/PluginWindowsHolder.h"
#include "framework/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "framework/lookandfeel/PluginHeaderLookAndFeel.h"
#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"
#include "framework/lookandfeel/SharedLookAndFeel.h"
#include "framework/params/PluginProcessor.h"

namespace skelda
{
    /** The framework's editor frame: header, footer, floating windows, size rules, file drops and the widgets' refresh. */
    class PluginEditor : public juce::AudioProcessorEditor,
                         private juce::Timer,
                         public juce::FileDragAndDropTarget,
                         public PluginMoveDetector::Listener
    {
    public:
        explicit PluginEditor (PluginProcessor& processor);
        ~PluginEditor() override;

        struct SizeLimits
        {
            int minWidth, minHeight, maxWidth, maxHeight;
        };
        virtual juce::String getReleaseNotesURL() const = 0;
        virtual juce::String getProductURL() const = 0;
        virtual SizeLimits getSizeLimits() const = 0;
        /** Width over height. */
        virtual double getAspectRatio() const = 0;

        /** Run by the editor factory once the editor exists: limits and ratio take effect. */
        void finishOpening();

        PluginProcessor& getPluginProcessor() noexcept { return pluginProcessor; }

        /** Takes ownership of a widget, registers it for refresh and shows it inside parent. */
        void addWidget (PluginWidget* widgetToOwn, juce::Component& parent);
        const juce::OwnedArray<PluginWidget>& getWidgets() const noexcept { return widgets; }
        /** Refreshes every widget whose parameter changed since the last call. */
        void updateWidgets();
        void closeWidgetPopups();

        virtual void setMidiLearnMode (bool on);
        bool isMidiLearnMode() const noexcept { return midiLearnMode; }
        virtual void setRetinaMode (bool on);
        bool isAllowHiResUI() const noexcept { return allowHiResUI; }

        /** Whether opening an editor asks the maker's site for a newer release (at most once a day); kept in the preferences. */
        void setCheckVersionOnStartup (bool shouldCheck);
        bool getCheckVersionOnStartup() const noexcept { return checkVersionOnStartup; }

        PluginHeaderComponent& getHeader() noexcept { return *header; }
        ABStateSlots& getABSlots() noexcept { return *abSlots; }
        StateClipboard& getStateClipboard() noexcept { return *stateClipboard; }
        PluginFooterComponent& getFooter() noexcept { return *footer; }
        PluginWindowsHolder& getWindowsHolder() noexcept { return *windowsHolder; }
        PluginMoveDetector& getMoveDetector() noexcept { return *moveDetector; }
        bool isDragOver() const noexcept { return dragOver; }
        juce::Component* getCornerResizer() const noexcept { return resizableCorner.get(); }

        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray&, int, int) override { dragOver = true; }
        void fileDragExit (const juce::StringArray&) override { dragOver = false; }
        void filesDropped (const juce::StringArray& files, int, int) override;

        void pluginMoved() override;
        void hostActiveStateChanged (bool becameInactive) override;
        void retinaStateChanged (bool isRetina) override;

        void focusLost (FocusChangeType) override;
        int getControlParameterIndex (juce::Component& c) override;

        /** Lets tests stand in for the display the editor is on; null uses the real displays. */
        std::function<juce::Rectangle<int>()> userAreaForTests;

    protected:
        /** Applies the size rules after a resize; the host, the corner or the code may have made it. */
        void sizeChanged();

        PluginProcessor& pluginProcessor;
        SharedLookAndFeel<SkeldaLookAndFeel> sharedLookAndFeel;
        PluginWindowsLookAndFeel windowsLookAndFeel;
        AboutAndPrefsLookAndFeel aboutAndPrefsLookAndFeel;
        PluginHeaderLookAndFeel headerLookAndFeel;
        std::unique_ptr<PluginWindowsHolder> windowsHolder;
        // The compared sides live as long as the editor: closing it forgets them.
        std::unique_ptr<ABStateSlots> abSlots;
        std::unique_ptr<StateClipboard> stateClipboard;
        std::unique_ptr<PluginHeaderComponent> header;
        std::unique_ptr<PluginFooterComponent> footer;
        juce::ComponentBoundsConstrainer ownConstrainer;
        std::unique_ptr<PluginMoveDetector> moveDetector;
        juce::OwnedArray<PluginWidget> widgets;
        juce::TextButton workaroundButton;

    private:
        struct PluginEditorListener : juce::ComponentListener
        {
            explicit PluginEditorListener (PluginEditor& e) : editor (e) {}
            void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
            PluginEditor& editor;
            juce::Point<int> lastSize;
        };

        void timerCallback() override { updateWidgets(); }
        void dismissPopups();
        juce::Rectangle<int> findUserArea() const;

        bool allowHiResUI = true, dragOver = false, midiLearnMode = false;
        bool checkVersionOnStartup = true;
        std::unique_ptr<PluginEditorListener> editorListener;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
    };
}
