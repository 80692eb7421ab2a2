#pragma once

#include "framework/gui/footer/PluginFooterComponent.h"
#include "framework/gui/function/FunctionComponent.h"
#include "framework/gui/header/PluginHeaderComponent.h"
#include "framework/gui/midi/MidiCCLearnComponent.h"
#include "framework/gui/presets/PresetInfoComponent.h"
#include "framework/gui/presets/PresetsBrowserTabbedComponent.h"
#include "framework/gui/presets/PresetsFreezerComponent.h"
#include "framework/gui/presets/PresetsTable.h"
#include "framework/gui/presets/SavePresetComponent.h"
#include "framework/gui/tips/PopupBubbleComponent.h"
#include "framework/gui/widgets/ButtonsListBox.h"
#include "framework/gui/widgets/PluginWidget.h"
#include "framework/gui/windows/ConfirmDialogComponent.h"
#include "framework/lookandfeel/FilledPathButton.h"
#include "framework/lookandfeel/SharedFonts.h"
#include "framework/lookandfeel/SkeldaColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** The framework's look-and-feel: default colours for every framework id, the embedded fonts and every drawing hook. */
    class SkeldaLookAndFeel : public juce::LookAndFeel_V3,
                              public PluginWidget::SkeldaLookAndFeelMethods,
                              public MidiCCLearnComponent::SkeldaLookAndFeelMethods,
                              public PopupBubbleComponent::SkeldaLookAndFeelMethods,
                              public FilledPathButton::SkeldaLookAndFeelMethods,
                              public FunctionComponent::SkeldaLookAndFeelMethods,
                              public PluginHeaderComponent::SkeldaLookAndFeelMethods,
                              public PluginFooterComponent::SkeldaLookAndFeelMethods,
                              public ConfirmDialogComponent::SkeldaLookAndFeelMethods,
                              public SavePresetComponent::SkeldaLookAndFeelMethods,
                              public PresetsTable::SkeldaLookAndFeelMethods,
                              public PresetInfoComponent::SkeldaLookAndFeelMethods,
                              public PresetsBrowserTabbedComponent::SkeldaLookAndFeelMethods,
                              public ButtonsListBox::SkeldaLookAndFeelMethods,
                              public PresetsFreezerComponent::SkeldaLookAndFeelMethods
    {
    public:
        static constexpr int trackColourId = colourIds::track;
        static constexpr int trackSecondColourId = colourIds::trackSecond;
        static constexpr int tickBoxOuterColourId = colourIds::tickBoxOuter;
        static constexpr int fillColourId = colourIds::fill;
        static constexpr int frozenFillColourId = colourIds::frozenFill;
        static constexpr int headerBackgroundColourId = colourIds::headerBackground;
        static constexpr int resizerColourId = colourIds::resizer;
        static constexpr int panelBackgroundColourId = colourIds::panelBackground;
        static constexpr int accentExtraColourId = colourIds::accentExtra;

        /** The text editors' caret: a thin flat bar. */
        class MyCaretComponent : public juce::CaretComponent
        {
        public:
            explicit MyCaretComponent (juce::Component* keyFocusOwner);
            void paint (juce::Graphics&) override;

        private:
            juce::Component* owner;
        };

        SkeldaLookAndFeel();
        ~SkeldaLookAndFeel() override;

        // Editor size, set by the editor on every resize; pop-up fonts scale with its height.
        void setEditorSize (int width, int height);
        int getEditorWidth() const noexcept { return editorWidth; }
        int getEditorHeight() const noexcept { return editorHeight; }

        /** Whether hair lines are drawn half a pixel thick (high-density displays). */
        void setHighResolution (bool shouldBeHighResolution) { highResolution = shouldBeHighResolution; }
        bool isHighResolution() const noexcept { return highResolution; }

        juce::Font getRegularFont() const { return regularFont; }
        juce::Font getBoldFont() const { return boldFont; }
        juce::Font getMonoFont() const { return monoFont; }

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        // Hooks of the widgets
        void drawMidiLearnHighlight (juce::Graphics&, PluginWidget&, bool mouseOver, bool learnPopupOpen) override;
        int getMidiLearnPanelWidth (PluginWidget&) override;
        int getMidiLearnPanelHeight (PluginWidget&) override;

        // Hook of the MIDI learn panel
        void layoutMidiCCLearnComponent (MidiCCLearnComponent&, juce::Label&, juce::Button& clearButton, const juce::String& paramId) override;

        // Hooks of the pop-up bubble
        juce::Font getPopupBubbleFont (PopupBubbleComponent&, juce::Component* target) override;
        int getPopupBubbleAllowedPlacements (PopupBubbleComponent&, juce::Component* target) override;

        // Hook of the filled-path button
        void drawFilledPathButton (juce::Graphics&, FilledPathButton&, bool highlighted, bool down) override;

        // Hooks of the curve editor
        void drawFunctionBackground (juce::Graphics&, FunctionComponent&) override;
        void drawFunctionPoint (juce::Graphics&, FunctionComponent&, const FunctionComponent::Point&) override;
        void drawFunctionCurve (juce::Graphics&, FunctionComponent&, const juce::Array<FunctionComponent::Point>&, int numPoints) override;
        int getFunctionPointRadius (FunctionComponent&) override;

        // JUCE widgets
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool enabled, bool highlighted, bool down) override;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
        juce::Font getPopupMenuFont() override;
        /** The menu font, made small enough for rows this high (none when not above 0): menus sized to a small
            control keep their text inside their rows. */
        juce::Font getPopupMenuFontFor (int itemHeight);
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;
        /** A section header takes one row, as the items do, so that it is drawn in their font. */
        void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight, const juce::PopupMenu::Options&) override;
        /** Every window that a menu (or sub-menu) window covered is drawn again where it covered it when the menu goes. */
        void preparePopupMenuWindow (juce::Component& menuWindow) override;

        void drawLabel (juce::Graphics&, juce::Label&) override;
        juce::Font getLabelFont (juce::Label&) override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider&) override;
        juce::Font getSliderPopupFont (juce::Slider&) override;

        juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
        void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

        void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
        /** From a file browser row's left edge, the width that shows `name` whole, as drawFileBrowserRow draws it. */
        int getFileBrowserRowWidth (const juce::String& name, int rowHeight) const;
        void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;
        void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

        juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;
        juce::Button* createDocumentWindowButton (int buttonType) override;

        /** 0..1 hover amount of a control: from its mouse animator when it has one, else whether the mouse is over it; 0 when disabled. */
        static float getHoverAmount (juce::Component&);
        /** 0..1 press transition of a control; 1 without an animator. */
        static float getPressProgress (juce::Component&);
        /** Whether the control belongs to a parameter widget whose parameter is frozen. */
        static bool isFrozen (juce::Component&);
        /** Whether the component and all its parents are enabled. */
        static bool isEnabledWithParents (const juce::Component&);
        /** The first parameter widget among the component and its parents. */
        static PluginWidget* findWidget (juce::Component&);
        /** An odd whole number of at least 1 near v. */
        static int makeOdd (float v);

    protected:
        /** The fill of a value: the frozen colour for a frozen parameter, at half alpha when disabled. */
        juce::Colour getValueFillColour (juce::Component&);
        /** Width of a hair line in logical pixels. */
        float getHairLine() const noexcept { return highResolution ? 0.5f : 1.0f; }

    private:
        juce::Font fileBrowserRowFont (int rowHeight) const { return regularFont.withHeight ((float) rowHeight * 0.6f); }
        static int fileBrowserRowTextX (int rowHeight) noexcept { return rowHeight + 4; }

        SharedFonts sharedFonts;
        juce::Font regularFont, boldFont, monoFont;
        int editorWidth = 100, editorHeight = 100;
        bool highResolution = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkeldaLookAndFeel)
    };
} // namespace skelda
