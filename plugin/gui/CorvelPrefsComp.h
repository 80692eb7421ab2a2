#pragma once

#include "framework/gui/widgets/AnimatedComponent.h"
#include "framework/gui/widgets/ExtendedComboBox.h"

namespace nv::corvel
{
    class CorvelEditor;

    /** The "Preferences" tab of the settings window: default and current theme, language, the update check and the
        interface's switches. It reads the editor's flags once, when built. */
    class CorvelPrefsComp : public juce::Component,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener
    {
    public:
        /** A titled row: the title takes the left part, then a gap of half the row height, then the control (not owned). */
        class SettingComp : public juce::Component
        {
        public:
            SettingComp (const juce::String& title, juce::Component& control, float widthFactor = 0.6f);

            struct Bounds
            {
                juce::Rectangle<int> title, control;
            };
            /** Where title and control go in a row of this size. */
            static Bounds layout (int width, int height, float widthFactor);

            juce::Label& getTitle() noexcept { return title; }
            void resized() override;

        private:
            juce::Label title;
            juce::Component& control;
            float widthFactor;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingComp)
        };

        /** The rows of a panel of this size, top to bottom. */
        struct Layout
        {
            juce::Rectangle<int> language, notice, defaultTheme, currentTheme, checkVersion, hiRes, showRinging;
        };
        static Layout layout (int width, int height);

        explicit CorvelPrefsComp (CorvelEditor& editor);
        ~CorvelPrefsComp() override;

        /** "en", "es", "fr" or "pt" for a name of the language list. */
        static juce::String codeForLanguageName (const juce::String& name);
        /** That the language changes at the next opening, written in that language itself: never translated. */
        static juce::String noticeFor (const juce::String& code);
        static const juce::StringArray& languageNames();

        void resized() override;
        void comboBoxChanged (juce::ComboBox* box) override;
        void buttonClicked (juce::Button* button) override;

        juce::ComboBox& getDefaultThemeBox() noexcept { return defaultThemeBox; }
        juce::ComboBox& getCurrentThemeBox() noexcept { return currentThemeBox; }
        juce::ComboBox& getLanguageBox() noexcept { return languageBox; }
        juce::Label& getNotice() noexcept { return notice; }
        juce::ToggleButton& getCheckVersionToggle() noexcept { return checkVersionToggle; }
        juce::ToggleButton& getHiResToggle() noexcept { return hiResToggle; }
        juce::ToggleButton& getShowRingingToggle() noexcept { return showRingingToggle; }

    private:
        using Toggle = skelda::AnimatedComponent<juce::ToggleButton>;

        /** Its text shrinks to let the longest item fit rather than be cut; its text label is made anew on every
            look-and-feel change, so it fits on every layout. */
        struct FittingComboBox : skelda::ExtendedComboBox
        {
            using skelda::ExtendedComboBox::ExtendedComboBox;
            void resized() override;
        };

        void setUpToggle (Toggle& toggle, const juce::String& name, const juce::String& text, bool state);

        CorvelEditor& editor;
        FittingComboBox defaultThemeBox { "defaultThemeBox" }, currentThemeBox { "currentThemeBox" }, languageBox { "languageBox" };
        SettingComp defaultThemeRow, currentThemeRow;
        SettingComp languageRow;
        juce::Label notice;
        Toggle checkVersionToggle, hiResToggle, showRingingToggle;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvelPrefsComp)
    };
} // namespace nv::corvel
