#pragma once

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/tips/TipsComponent.h"
#include "framework/lookandfeel/ThemeColourTable.h"
#include "plugin/gui/AboutComponent.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/RecordingFitter.h"

namespace nv::corvel
{
    class CorvelProcessor;
    class CorvelMainComponent;
    class CorvelPrefsComp;

    /** Corvel's editor: the framework frame with the product's page, look-and-feel, themes and constants. */
    class CorvelEditor : public skelda::PluginEditor
    {
    public:
        explicit CorvelEditor (CorvelProcessor& processor);
        ~CorvelEditor() override;

        /** A new editor on the processor, opened: the processor's editor factory. */
        static juce::AudioProcessorEditor* open (CorvelProcessor& processor);

        juce::String getReleaseNotesURL() const override { return "https://nuvara.audio/releaseNotes/corvel"; }
        juce::String getProductURL() const override { return "https://nuvara.audio/product/corvel"; }
        SizeLimits getSizeLimits() const override { return { 300, 300, 1000, 1000 }; }
        double getAspectRatio() const override { return 22.0 / 23.0; }

        using Theme = skelda::ThemeColourTable::Theme;

        /** Saved with the instance as the theme's number ("0" dark, "1" light): the user's choice, or the theme the
            editor opened in. */
        void setTheme (Theme theme);
        Theme getTheme() const noexcept { return currentTheme; }
        /** The theme new editors open in, kept in the global preferences; the open editor keeps its own. */
        void setDefaultTheme (Theme theme);
        Theme getDefaultTheme() const noexcept { return defaultTheme; }

        /** Whether high-density displays get the hi-res drawing; kept in the global preferences and applied at once. */
        void setHiResInterfaceAllowed (bool allowed);
        bool isHiResInterfaceAllowed() const noexcept { return hiResAllowed; }
        /** Whether the resonator bars brighten with how strongly each rings; kept in the global preferences. */
        void setShowRinging (bool shouldShow);
        bool isShowingRinging() const noexcept;

        /** The settings window, on its preferences tab. */
        void showPreferences();
        /** Over the whole editor until the next click. */
        void showAbout();

        void setRetinaMode (bool on) override;
        void retinaStateChanged (bool isRetina) override;
        CorvelLookAndFeel& getCorvelLookAndFeel() noexcept { return ownLookAndFeel; }
        CorvelMainComponent& getMainComponent() noexcept { return *mainComponent; }
        CorvelPrefsComp& getPrefsComponent() noexcept { return *prefsComponent; }
        skelda::TipsComponent& getTipsComponent() noexcept { return tipsComponent; }
        nv::corvel::AboutComponent& getAboutComponent() noexcept { return aboutBox; }

        void paint (juce::Graphics& g) override;
        void resized() override;

        /** Recordings are fitted; presets load as the frame loads them. */
        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;
        /** "Fit to recording...": a file chooser, then the fit. */
        void chooseRecordingToFit();
        RecordingFitter& getRecordingFitter() noexcept { return fitter; }

        /** The logo paths drawn in the header: the product's mark and the maker's. */
        static juce::Path createProductLogo (const juce::Font& bold);
        static juce::Path createMakerLogo();

    private:
        CorvelProcessor& corvel;
        skelda::SharedLookAndFeel<CorvelLookAndFeel> sharedCorvelLookAndFeel;
        CorvelLookAndFeel ownLookAndFeel;
        nv::corvel::AboutComponent aboutBox;
        std::unique_ptr<CorvelMainComponent> mainComponent;
        std::unique_ptr<CorvelPrefsComp> prefsComponent;
        skelda::TipsComponent tipsComponent;
        RecordingFitter fitter;
        std::unique_ptr<juce::FileChooser> recordingChooser;
        Theme defaultTheme = Theme::dark, currentTheme = Theme::dark;
        bool hiResAllowed = true, onRetinaDisplay = false;
        int prefsTabIndex = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelEditor)
    };
} // namespace nv::corvel
