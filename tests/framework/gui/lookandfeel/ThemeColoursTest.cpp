/*
 * Checks the colour ids each theme sets, how an accent colour spreads to related ids, and how the
 * flat style differs from the framework's. It also checks that contrast follows the WCAG measure
 * and that small button words keep enough contrast in a live editor. One table gives each themed
 * id with its light and dark colour, and expectTheme compares a look-and-feel against one column
 * by exact ARGB. The last test drives a full editor through EditorHarness, switching theme and
 * note tuning, and measures text contrast against the colour actually under the words.
 */
#include "framework/lookandfeel/Contrast.h"
#include "framework/lookandfeel/SkeldaColourIds.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "plugin/gui/SpectralConstraintsComp.h"
#include "support/gui/EditorHarness.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

namespace
{
    namespace ids = skelda::colourIds;

    // One row of the theme table: the colour id, a label used only in failure messages, and the
    // colour expected in each theme.
    struct ThemedColour
    {
        int id;
        const char* use;
        juce::Colour light, dark;
    };

    // The two accent colours are shared by every row that follows the accent, so those rows cannot
    // drift apart in the table.
    const juce::Colour lightAccent (0xffce7d00), darkAccent (0xffb88d00);

    // The rows every theme must set, with their colours in both themes.
    const ThemedColour themeTable[] = {
        { ids::functionBackground, "curve area", juce::Colour (0xffdddddd), juce::Colour (0xff000000) },
        { ids::functionCurve, "curve", juce::Colour (0xff7e3632), juce::Colour (0xff7e3632) },
        { ids::functionPoint, "points", lightAccent, darkAccent },
        { ids::functionSelectedPoint, "selected points", lightAccent, darkAccent },
        { ids::functionBubbleBackground, "value bubble", juce::Colours::white.withAlpha ((juce::uint8) 0x80), juce::Colours::black.withAlpha ((juce::uint8) 0x80) },
        { ids::functionBubbleText, "value bubble text", juce::Colours::black, juce::Colours::lightgrey.darker (0.1f) },
        { ids::mainBackground, "page background", juce::Colour (0xffdddddd), juce::Colour (0xff111111) },
        { ids::mainShortDecay, "bars, short decay", juce::Colour (0xff007800), juce::Colour (0xff007800) },
        { ids::mainLongDecay, "bars, long decay", juce::Colour (0xff007dff), juce::Colour (0xff007dff) },
        { ids::axisText, "axis text", juce::Colour (0xff4a4a4a), juce::Colour (0xff666666) },
        { ids::tickBoxOuter, "outer tick-box shade", juce::Colour (0xffdddddd), juce::Colour (0xff111111) },
        { ids::track, "track", juce::Colour (0xff5a5a5a), juce::Colour (0xff444444) },
        { ids::trackSecond, "second track shade", juce::Colour (0xff898989), juce::Colour (0xff303030) },
        { ids::fill, "fill", lightAccent, darkAccent },
        { ids::frozenFill, "frozen fill", juce::Colour (0xff0088ee), juce::Colour (0xff0088ee) },
        { ids::headerBackground, "header, footer, accent", lightAccent, darkAccent },
        { ids::resizer, "corner resizer", juce::Colour (0xffd2d2d2), juce::Colour (0xff000000) },
        { juce::PopupMenu::backgroundColourId, "menu", juce::Colour (0xffe6e6e6), juce::Colour (0xff191919) },
        { juce::PopupMenu::highlightedBackgroundColourId, "menu highlight", juce::Colour (0xffe6e6e6), juce::Colour (0xff191919) },
        { juce::PopupMenu::textColourId, "menu text", juce::Colour (0xff222222), juce::Colour (0xffaeaeae) },
        { juce::PopupMenu::highlightedTextColourId, "menu highlighted text", lightAccent, darkAccent },
        { juce::TextButton::textColourOnId, "button text on", lightAccent, darkAccent },
        { juce::TextButton::textColourOffId, "button text off", juce::Colour (0xff1a1a1a), juce::Colour (0xffececec) },
        { juce::Slider::textBoxHighlightColourId, "text box highlight", juce::Colour (0xff808080), juce::Colour (0xff808080) },
        { ids::filledPathButtonOn, "path button on", lightAccent, darkAccent },
        { ids::filledPathButtonOff, "path button off", juce::Colour (0xff5a5a5a), juce::Colour (0xff444444) },
        { ids::filledPathButtonOffOver, "path button hovered", juce::Colour (0xff808080), juce::Colour (0xff808080) },
    };

    // EXPECT_EQ does not stop the loop, so every row is checked even after a failure, and each
    // message names the row and the theme.
    void expectTheme (const juce::LookAndFeel& lnf, bool light)
    {
        for (const auto& row : themeTable)
            EXPECT_EQ (lnf.findColour (row.id).getARGB(), (light ? row.light : row.dark).getARGB())
                << row.use << " (" << (light ? "light" : "dark") << ")";
    }
} // namespace

TEST (Themes, LightThenDarkLeavesEveryThemedIdAtItsDarkColour)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // The constructor argument and applyThemeColours take the same number: 0 selects the dark
    // column and 1 the light one, as the expectTheme calls pair them.
    CorvelLookAndFeel lnf (0);
    expectTheme (lnf, false);

    lnf.applyThemeColours (1);
    expectTheme (lnf, true);

    // Going back to dark after light proves that every light colour is overwritten, so no listed
    // id keeps a stale light value.
    lnf.applyThemeColours (0);
    expectTheme (lnf, false);
}

TEST (Themes, TheAccentColourReachesFillsHeaderMenusAndButtons)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::SkeldaFlatLookAndFeel lnf;
    // Dark is applied first, so the track colour checked below is the dark theme's, the 0xff444444
    // of the table.
    lnf.applyThemeColours (0);
    const juce::Colour accent (0xff12ab34);

    lnf.setAccentColour (accent);

    // The ids come from different enums, so they are cast to int to fit one initializer list; a
    // failure prints the id in hex.
    for (auto id : { (int) juce::PopupMenu::highlightedTextColourId, (int) ids::fill, (int) ids::headerBackground, (int) juce::TextButton::textColourOnId, (int) ids::accentExtra })
        EXPECT_EQ (lnf.findColour (id), accent) << juce::String::toHexString (id);

    EXPECT_EQ (lnf.findColour (ids::track), juce::Colour (0xff444444)) << "the accent leaves the other colours alone";
}

TEST (Themes, TheFlatStyleRefinesTheFrameworkDefaults)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    skelda::SkeldaLookAndFeel framework;
    skelda::SkeldaFlatLookAndFeel flat;

    // No theme is applied in this test, so the values checked are the ones each constructor
    // leaves.
    EXPECT_EQ (framework.findColour (ids::functionCurve), juce::Colour (0xffa56b2a));
    EXPECT_EQ (framework.findColour (ids::functionSelectedPoint), juce::Colour (0xff9babda));
    EXPECT_EQ (flat.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffaa8800));
    EXPECT_EQ (flat.findColour (ids::tickBoxOuter), juce::Colour (0xff333333));
    EXPECT_EQ (flat.findColour (ids::track), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (flat.findColour (ids::frozenFill), juce::Colour (0xff0088ee));
}

TEST (Themes, ContrastIsMeasuredAsWcagMeasuresIt)
{
    struct Case
    {
        juce::uint32 a, b;
        double ratio;
    };

    // The WCAG ratio is (L1 + 0.05) / (L2 + 0.05) with the lighter luminance on top. Black and
    // white therefore give 1.05 / 0.05 = 21 in either order, and equal colours give 1.
    for (const auto& c : { Case { 0xff000000, 0xffffffff, 21.0 }, Case { 0xffffffff, 0xff000000, 21.0 }, Case { 0xff777777, 0xffffffff, 4.48 },
                           Case { 0xff595959, 0xffffffff, 7.0 }, Case { 0xff3a3a3a, 0xff3a3a3a, 1.0 } })
        EXPECT_NEAR (skelda::contrast::ratio (juce::Colour (c.a), juce::Colour (c.b)), c.ratio, 0.01) << juce::String::toHexString (c.a);

    // Dimmed as far as the floor allows, and no further; words already below it keep their colour.
    const juce::Colour box (0xff1f1f1f);
    // White dimmed toward the dark box until it just meets the 7.0 floor lands within 0.05 of that
    // ratio.
    EXPECT_NEAR (skelda::contrast::ratio (skelda::contrast::dimmed (juce::Colours::white, box, 7.0), box), 7.0, 0.05);
    // Grey 0x555555 already has far less than 7:1 against this box, so dimmed returns it
    // unchanged.
    EXPECT_EQ (skelda::contrast::dimmed (juce::Colour (0xff555555), box, 7.0), juce::Colour (0xff555555));
}

// The footer's "MIDI..." and the note tuning's mode ("Mono", also while note tuning is off, when it is disabled) are
// words of 9 pixels on a box: in either theme they keep the contrast of the editor's other texts against the box.
TEST (Themes, SmallButtonWordsStayLegibleOnTheirBoxInBothThemesAlsoWhenDisabled)
{
    using testing_support::EditorHarness;
    // MIDI is switched on before the footer's MIDI button is looked up, and that button is
    // measured only once it is showing.
    EditorHarness h;
    h.processor.setMidiEnabled (true);
    auto* midi = dynamic_cast<juce::TextButton*> (h.editor->getFooter().getButtons().midiMenu);
    ASSERT_NE (midi, nullptr);
    ASSERT_TRUE (testing_support::waitFor ([midi] { return midi->isShowing(); }));
    auto& panel = h.editor->getMainComponent().getConstraintPanel();

    // The words sit on the button's box colour, on or off by toggle state, laid over the parent's
    // background. overlaidWith therefore gives the colour actually under the text even when the
    // box is translucent. A button without a flat look-and-feel yields 0, which also fails the
    // contrast checks.
    const auto wordsAndBox = [] (juce::TextButton& button, int backgroundId) {
        auto* look = dynamic_cast<skelda::SkeldaFlatLookAndFeel*> (&button.getLookAndFeel());
        EXPECT_NE (look, nullptr) << button.getName();
        const auto box = button.findColour (button.getToggleState() ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        const auto under = button.getParentComponent()->findColour (backgroundId).overlaidWith (box);
        return look != nullptr ? skelda::contrast::ratio (look->getButtonTextColour (button), under) : 0.0;
    };

    for (const auto theme : { nv::corvel::CorvelEditor::Theme::dark, nv::corvel::CorvelEditor::Theme::light })
    {
        h.editor->setTheme (theme);

        for (const auto noteTuning : { false, true })
        {
            SCOPED_TRACE (juce::String (theme == nv::corvel::CorvelEditor::Theme::light ? "light" : "dark") + (noteTuning ? ", note tuning on" : ", note tuning off"));
            h.processor.setNoteTuningEnabled (noteTuning);
            panel.showNoteTuning();
            auto& mode = panel.getNoteTuningModeButton();
            // With note tuning off the mode button is disabled, so across the two passes both the
            // enabled and the disabled words are measured.
            ASSERT_EQ (mode.isEnabled(), noteTuning);
            ASSERT_EQ (mode.getButtonText(), "Mono");

            // Each button is measured over its own background id: the resizer colour for the
            // footer's MIDI button and the page background for the mode button.
            EXPECT_GE (wordsAndBox (*midi, skelda::colourIds::resizer), skelda::contrast::smallText) << "MIDI...";
            EXPECT_GE (wordsAndBox (mode, skelda::colourIds::mainBackground), skelda::contrast::smallText) << "Mono";
        }
    }
}
