#pragma once

#include "framework/gui/editor/PluginMoveDetector.h"
#include "framework/gui/editor/UndoKeys.h"
#include "framework/gui/footer/PluginFooterComponent.h"
#include "framework/gui/header/PluginHeaderComponent.h"
#include "framework/gui/update/UpdateChangeLogComponent.h"
#include "framework/gui/widgets/PluginWidget.h"
#include "framework/gui/windows/PluginWindowsHolder.h"
#include "framework/lookandfeel/AboutAndPrefsLookAndFeel.h"
#include "framework/lookandfeel/PluginHeaderLookAndFeel.h"
#include "framework/lookandfeel/PluginWindowsLookAndFeel.h"
#include "framework/lookandfeel/SharedLookAndFeel.h"
#include "framework/processor/PluginProcessor.h"
#include "framework/services/UpdateChecker.h"

namespace skelda
{
    /** The framework's editor frame: header, footer, floating windows, size rules, file drops and the widgets' refresh. */
    class PluginEditor : public juce::AudioProcessorEditor,
                         public UpdateChecker::Listener,
                         public UpdateChangeLogComponent::Listener,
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

        /** Run by the editor factory once the editor exists: limits and ratio take effect, and the daily update check
            starts when it is due. */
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

        void versionCheckFinished (UpdateChecker*, bool newVersionAvailable, juce::int64 releaseDate) override;
        void changeLogReceived (UpdateChecker*, const juce::String& changeLog) override;
        void changeLogClosed (UpdateChangeLogComponent*, bool downloadClicked, bool closeClicked) override;
        /** Shows the change-log overlay over the whole editor with everything under it disabled; empty text shows nothing. */
        void showChangeLog (const juce::String& changeLog);
        bool isChangeLogPending() const noexcept { return changeLogPending; }
        UpdateChangeLogComponent& getChangeLogOverlay() noexcept { return changeLogOverlay; }
        UpdateChecker& getUpdateChecker() noexcept { return *updateChecker; }

        /** Stand-ins for tests, read when an editor opens and answers: the release-notes address (an empty one checks
            nothing) and the clock in milliseconds since 1970. Empty functions use the real ones. */
        static inline std::function<juce::String()> releaseNotesURLForTests;
        static inline std::function<juce::int64()> clockForTests;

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
        UpdateChangeLogComponent changeLogOverlay;
        std::unique_ptr<UpdateChecker> updateChecker;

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
        static juce::int64 currentTime();
        static constexpr juce::int64 dayMs = 86400000, weekMs = 7 * dayMs;

        bool allowHiResUI = true, dragOver = false, midiLearnMode = false;
        bool checkVersionOnStartup = true, changeLogPending = false;
        juce::int64 lastVersionCheck = 0, lastChangeLogTime = 0;
        // The children the change log disabled; only they are enabled again when it closes.
        juce::Array<juce::Component::SafePointer<juce::Component>> disabledByChangeLog;
        std::unique_ptr<PluginEditorListener> editorListener;
        std::unique_ptr<UndoKeys> undoKeys;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
    };
}
