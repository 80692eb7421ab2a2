/*
 * Checks the label font that two look-and-feels pick for a 50 by 20 label in three settings: as a
 * slider's text box, standing alone, and inside the tooltip display, with the label's vertical,
 * bold and fontScale properties varied. One table holds the cases both must pass, each
 * look-and-feel adds the cases where they differ, and the template runs both sets. Heights are
 * compared exactly: 14 is 0.7 of the label's 20-pixel height, 35 is 0.7 of its 50-pixel width when
 * vertical, and fontScale multiplies either.
 */
#include "framework/gui/tips/TooltipDisplayComponent.h"
#include "plugin/gui/CorvelLookAndFeel.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

namespace
{
    struct LabelCase
    {
        const char* name;
        bool inSlider, vertical, bold;
        bool inTooltipDisplay;
        double fontScale;
        float expectedHeight; // for a 50 x 20 label
        bool expectBold;
    };

    // A 50 wide, 20 high label; inside a slider it is the slider's own text box.
    const LabelCase labelCases[] = {
        { "slider text box", true, false, false, false, 1.0, 14.0f, false },
        { "vertical slider text box at scale 2", true, true, false, false, 2.0, 70.0f, false },
        { "vertical slider text box", true, true, false, false, 1.0, 35.0f, false },
        { "plain label", false, false, false, false, 1.0, 14.0f, false },
        { "plain label at scale 1.5", false, false, false, false, 1.5, 21.0f, false },
        { "bold label", false, false, true, false, 1.0, 14.0f, true },
        { "label in the tooltip display", false, false, false, true, 1.0, 12.0f, false },
        { "label in the tooltip display at scale 2", false, false, false, true, 2.0, 24.0f, false },
    };

    template <class LookAndFeel>
    void checkLabelFonts (const char* lnfName, std::initializer_list<LabelCase> extra = {})
    {
        LookAndFeel lnf;
        std::vector<LabelCase> cases (std::begin (labelCases), std::end (labelCases));
        cases.insert (cases.end(), extra);

        for (const auto& c : cases)
        {
            juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            slider.setLookAndFeel (&lnf);
            // The text box is sized 50 by 20 so that it matches the plain label and the table's
            // heights hold for both.
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 50, 20);
            slider.setSize (100, 100);

            juce::Label plain;
            plain.setSize (50, 20);
            skelda::TooltipDisplayComponent display;
            // The plain label joins the display only in the tooltip cases, where the expected
            // height is 12, or 24 at scale 2.
            if (c.inTooltipDisplay)
                display.addAndMakeVisible (plain);

            juce::Label* label = &plain;
            if (c.inSlider)
            {
                // The slider's text box is its Label child; the size checks confirm it is the 50
                // by 20 box.
                for (auto* child : slider.getChildren())
                    if (auto* l = dynamic_cast<juce::Label*> (child))
                        label = l;

                ASSERT_NE (label, &plain) << "the slider made no text box";
                ASSERT_EQ (label->getBounds().getWidth(), 50);
                ASSERT_EQ (label->getBounds().getHeight(), 20);
            }

            label->getProperties().set ("vertical", c.vertical);
            label->getProperties().set ("bold", c.bold);
            label->getProperties().set ("fontScale", c.fontScale);

            const auto font = lnf.getLabelFont (*label);
            EXPECT_FLOAT_EQ (font.getHeight(), c.expectedHeight) << lnfName << ": " << c.name;

            // The typeface is compared only for labels outside sliders and outside the tooltip
            // display.
            if (! c.inSlider && ! c.inTooltipDisplay)
            {
                EXPECT_EQ (font.getTypefacePtr(), (c.expectBold ? lnf.getBoldFont() : lnf.getRegularFont()).getTypefacePtr()) << lnfName << ": " << c.name;
            }

            slider.setLookAndFeel (nullptr);
        }
    }
} // namespace

TEST (LabelFont, FlatStyleScalesFromTheLabelsHeightOrTheTextBoxWidth)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // The flat style ignores vertical on a plain label, so it stays at 14, taken from the height.
    checkLabelFonts<skelda::SkeldaFlatLookAndFeel> ("flat", { { "vertical plain label is not turned", false, true, false, false, 1.0, 14.0f, false } });
}

TEST (LabelFont, CorvelAlsoReadsVerticalAndBoldOutsideSliders)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // Corvel turns a plain vertical label to 35, and a bold one at scale 2 to 70 in the bold face.
    checkLabelFonts<CorvelLookAndFeel> ("corvel", { { "vertical plain label", false, true, false, false, 1.0, 35.0f, false }, { "vertical bold label at scale 2", false, true, true, false, 2.0, 70.0f, true } });
}
