/*
 * Checks EditorSizeRules, the pure rules for editor size, and the editor's use of them. The rules
 * cover the initial size, fitting to a display, header and footer heights, and choosing a display.
 * They keep a 22:23 aspect ratio, and the same numbers (640×670, header 58, footer 29) appear in
 * both the rules tests and the live editor tests. The editor tests also cover the constrainer's
 * limits and where sizes are stored: a corner drag goes to the global preferences, while any
 * resize also goes to the processor's state. The last test walks every visible component at small
 * widths, in four languages, to check minimum font, box and icon sizes.
 */
#include "framework/gui/editor/EditorSizeRules.h"
#include "plugin/gui/CorvelLookAndFeel.h"
#include "support/gui/EditorHarness.h"

using namespace nv::corvel;

using namespace testing_support;
using skelda::EditorSizeRules;

// Each coordinate falls back on its own. A stored value wins, then the preferred one, then
// 640×670. A value of 0 counts as unset, just like -1.
TEST (EditorSizeRules, InitialSizeFallsBackFromStateToPreferencesToDefault)
{
    struct Case
    {
        juce::Point<int> stored, preferred, expected;
    };

    for (const auto& c : { Case { { -1, -1 }, { -1, -1 }, { 640, 670 } },
                           Case { { 0, 0 }, { 0, 0 }, { 640, 670 } },
                           Case { { -1, -1 }, { 500, 523 }, { 500, 523 } },
                           Case { { 880, 920 }, { 500, 523 }, { 880, 920 } },
                           Case { { 880, -1 }, { -1, 523 }, { 880, 523 } } })
        EXPECT_EQ (EditorSizeRules::initialSize (c.stored, c.preferred), c.expected) << c.stored.toString() << " / " << c.preferred.toString();
}

TEST (EditorSizeRules, AnEditorLargerThanItsDisplayShrinksKeepingItsRatio)
{
    // The ratio is width over height, about 0.9565.
    const double ratio = 22.0 / 23.0;
    struct Case
    {
        juce::Point<int> size;
        juce::Rectangle<int> area;
        bool fits;
        juce::Point<int> shrunk;
    };

    // In the narrow case the width becomes 800 − 10 = 790 and the height 790 × 23 / 22 ≈ 825.9 →
    // 826. In the low case the height becomes 700 − 100 = 600 and the width 600 × 22 / 23 ≈ 573.9
    // → 574.
    for (const auto& c : { Case { { 640, 670 }, { 0, 0, 1280, 1024 }, true, { 640, 670 } },
                           Case { { 900, 941 }, { 0, 0, 800, 1024 }, false, { 790, 826 } }, // narrower: 10 px less than the width
                           Case { { 900, 941 }, { 0, 0, 1280, 700 }, false, { 574, 600 } }, // lower: 100 px less than the height
                           Case { { 1280, 1024 }, { 0, 0, 1280, 1024 }, true, { 1280, 1024 } } })
    {
        // The result carries a fits flag and a size. The size is compared only for cases that do
        // not fit.
        const auto fit = EditorSizeRules::fitToDisplay (c.size, c.area, ratio);
        EXPECT_EQ (fit.fits, c.fits) << c.size.toString();

        if (! c.fits)
            EXPECT_EQ (fit.size, c.shrunk) << c.size.toString();
    }

    // The expected maximum height here is 1024 − 90 = 934. The smaller-display test expects 1000 −
    // 90 = 910 in the same way.
    EXPECT_EQ (EditorSizeRules::maximumFor ({ 0, 0, 1280, 1024 }), juce::Point<int> (1280, 934));
}

TEST (EditorSizeRules, HeaderAndFooterKeepTheirShareOfTheHeight)
{
    struct Case
    {
        int height, header, footer;
    };

    // In every case the footer is the header halved and rounded down (27 → 13). At a height of 10,
    // both are 0.
    for (const auto& c : { Case { 460, 40, 20 }, Case { 313, 27, 13 }, Case { 670, 58, 29 }, Case { 1000, 86, 43 }, Case { 10, 0, 0 } })
    {
        EXPECT_EQ (EditorSizeRules::headerHeight (c.height), c.header) << c.height;
        EXPECT_EQ (EditorSizeRules::footerHeight (c.height), c.footer) << c.height;
    }
}

TEST (EditorSizeRules, TheEditorsDisplayIsTheOneHoldingItElseTheNearest)
{
    const juce::Array<juce::Rectangle<int>> displays { juce::Rectangle<int> (0, 0, 1920, 1080), juce::Rectangle<int> (1920, 0, 1280, 1024) };
    // A point inside a display gives that display's index.
    EXPECT_EQ (EditorSizeRules::findDisplay (displays, { 100, 100 }), 0);
    EXPECT_EQ (EditorSizeRules::findDisplay (displays, { 2000, 100 }), 1);
    // A point outside every display gives the nearest one: 5000 is past the second display, and
    // −300 is left of the first.
    EXPECT_EQ (EditorSizeRules::findDisplay (displays, { 5000, 500 }), 1);
    EXPECT_EQ (EditorSizeRules::findDisplay (displays, { -300, 500 }), 0);
    // An empty list of displays gives −1.
    EXPECT_EQ (EditorSizeRules::findDisplay ({}, { 0, 0 }), -1);
}

TEST (Editor, OpensAtTheDefaultSizeWithHeaderAndFooterInProportion)
{
    EditorHarness h;
    EXPECT_EQ (h.editor->getWidth(), 640);
    EXPECT_EQ (h.editor->getHeight(), 670);
    // At the default 670 height, the header is 58 and the footer 29, matching headerHeight and
    // footerHeight for 670. The footer sits at y = 641.
    EXPECT_EQ (h.editor->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 640, 58));
    EXPECT_EQ (h.editor->getFooter().getBounds(), juce::Rectangle<int> (0, 670 - 29, 640, 29));
    // The child named dialogWorkaroundTb must exist and be visible.
    EXPECT_NE (findChild (*h.editor, "dialogWorkaroundTb"), nullptr);
    EXPECT_TRUE (findChild (*h.editor, "dialogWorkaroundTb")->isVisible());
}

TEST (Editor, TheConstrainerKeepsLimitsAndRatio)
{
    EditorHarness h;
    auto* constrainer = h.editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The constrainer's fixed ratio is the same 22:23 that the size rules use.
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 22.0 / 23.0, 1e-9);

    for (const auto& wanted : { juce::Rectangle<int> (0, 0, 100, 100), juce::Rectangle<int> (0, 0, 5000, 5000), juce::Rectangle<int> (0, 0, 700, 400) })
    {
        auto bounds = wanted;
        // Asks for too small, too large and wrong-ratio sizes. Each one comes back at least
        // 300×300, at the ratio, and no taller than the maximum height.
        constrainer->checkBounds (bounds, h.editor->getBounds(), {}, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 300) << wanted.toString();
        EXPECT_GE (bounds.getHeight(), 300) << wanted.toString();
        EXPECT_NEAR (bounds.getWidth() / (double) bounds.getHeight(), 22.0 / 23.0, 0.01) << wanted.toString();
        EXPECT_LE (bounds.getHeight(), constrainer->getMaximumHeight()) << wanted.toString();
    }
}

TEST (Editor, ASizeDraggedWithTheCornerOpensTheNextNewInstanceAndAProjectKeepsItsOwn)
{
    EditorHarness h;
    ASSERT_NE (h.editor->getCornerResizer(), nullptr);
    auto& corner = *h.editor->getCornerResizer();
    // Drag the bottom-right corner 60 px left and up.
    auto mouse = h.mouse();
    const auto start = corner.getLocalBounds().getCentre().toFloat();
    mouse.move (corner, start);
    mouse.down (corner, start);
    mouse.drag (corner, start - juce::Point<float> (60.0f, 60.0f));
    mouse.up (corner, start - juce::Point<float> (60.0f, 60.0f));
    // The preferences are written 10 ms after the last change: a slow machine writes them later.
    ASSERT_TRUE (waitFor ([&] { return ! h.processor.getGlobalPreferences().getFile().needsToBeSaved(); }));

    // Subtracting the position from the bottom-right corner gives the editor's size after the
    // drag.
    const auto dragged = h.editor->getBounds().getBottomRight() - h.editor->getPosition();
    EXPECT_LT (dragged.x, 640);
    EXPECT_NEAR (dragged.x / (double) dragged.y, 22.0 / 23.0, 0.01);
    // A corner drag writes its size to the global preferences as the default for new instances.
    EXPECT_EQ (h.processor.getGlobalPreferences().getDefaultWidth(), dragged.x);
    EXPECT_EQ (h.processor.getGlobalPreferences().getDefaultHeight(), dragged.y);

    // The processor keeps its own size in its state; a new instance takes the dragged size from the preferences.
    juce::MemoryBlock state;
    // The state is saved before the preferences are changed below.
    h.processor.getStateInformation (state);
    {
        // A fresh processor has no saved size, so its editor opens at the dragged default.
        CorvelProcessor fresh;
        std::unique_ptr<juce::AudioProcessorEditor> e (fresh.createEditor());
        EXPECT_EQ (e->getWidth(), dragged.x);
        EXPECT_EQ (e->getHeight(), dragged.y);
    }
    {
        // The default is changed to 500×523 before restoring, so a restored editor at the dragged
        // width shows that the state's size wins over the preferences.
        h.processor.getGlobalPreferences().setDefaultSize (500, 523);
        CorvelProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());
        std::unique_ptr<juce::AudioProcessorEditor> e (restored.createEditor());
        EXPECT_EQ (e->getWidth(), dragged.x) << "a project opens at the size saved with it";
    }
}

TEST (Editor, ResizingByCodeStoresTheSizeInTheProcessorButNotInThePreferences)
{
    EditorHarness h;
    // A resize made by code is recorded in the processor and in the look-and-feel's editor height.
    // It leaves the preference default below 1, meaning unset.
    h.editor->setSize (440, 460);
    EXPECT_EQ (h.processor.getEditorWidth(), 440);
    EXPECT_EQ (h.processor.getEditorHeight(), 460);
    EXPECT_LT (h.processor.getGlobalPreferences().getDefaultWidth(), 1);
    EXPECT_EQ (h.editor->getCorvelLookAndFeel().getEditorHeight(), 460);
}

TEST (Editor, ADisplaySmallerThanTheEditorShrinksIt)
{
    EditorHarness h;
    // Replaces the display's user area with 600×1000 so the requested size does not fit.
    h.editor->userAreaForTests = [] { return juce::Rectangle<int> (0, 0, 600, 1000); };
    h.editor->setSize (700, 732);
    // The width becomes 600 − 10 = 590 and the height 590 × 23 / 22 ≈ 616.8 → 617.
    EXPECT_EQ (h.editor->getWidth(), 590);
    EXPECT_EQ (h.editor->getHeight(), 617);
    EXPECT_EQ (h.editor->getConstrainer()->getMaximumWidth(), 600);
    // The maximum width equals the area's width of 600, and the maximum height is 1000 − 90.
    EXPECT_EQ (h.editor->getConstrainer()->getMaximumHeight(), 910);
}

// At the smallest size the layout's fractions would give captions of 5 pixels and icons of 8; text keeps a font of 8
// pixels in a box that holds it, and the footer's icons 12 pixels, and no switch cuts its word, nor a fader its value,
// in every language.
TEST (Editor, AtSmallSizesTextAndIconsKeepALegibleFloorAndWordsStayWhole)
{
    EditorHarness h;
    // Values as wide as the output faders show (Church Bell's dry level, a full width).
    h.processor.getParams().dry->setValue (skelda::Param::fromHost, nullptr, -10.5);
    h.processor.getParams().wet->setValue (skelda::Param::fromHost, nullptr, -10.5);
    h.processor.getParams().width->setValue (skelda::Param::fromHost, nullptr, 100.0);

    // Each language reopens the editor and is checked at four widths, from the 300 px minimum
    // upward.
    for (const auto* language : { "en", "fr", "es", "pt" })
    {
        h.reopenIn (language);
        for (const auto width : { 300, 360, 420, 480 })
        {
            h.setWidth (width);
            ASSERT_EQ (h.editor->getBounds().getWidth(), width);

            // Held in a std::function so the lambda can call itself for each child and walk the
            // whole component tree.
            std::function<void (juce::Component&)> check = [&] (juce::Component& c) {
                // Hidden and zero-width components are skipped, along with their children.
                if (! c.isVisible() || c.getWidth() == 0)
                    return;

                const auto where = juce::String (language) + " at " + juce::String (width) + ": " + c.getName() + " " + c.getTitle();

                if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty())
                {
                    const auto font = c.getLookAndFeel().getLabelFont (*label).getHeight();
                    EXPECT_GE (font, 8.0f) << where << " \"" << label->getText() << "\"";
                    // The label's box may be up to 1 px shorter than its font height.
                    EXPECT_GE ((float) label->getHeight(), font - 1.0f) << where << " \"" << label->getText() << "\"";

                    // A fader's value is whole, squeezed at most as far as drawn text squeezes before it is cut.
                    if (c.findParentComponentOfClass<juce::Slider>() != nullptr)
                    {
                        const auto area = c.getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                        // The text at 70% of its full width must fit inside the label's area after
                        // the border is removed.
                        EXPECT_LE (0.7f * c.getLookAndFeel().getLabelFont (*label).getStringWidthFloat (label->getText()), (float) area.getWidth())
                            << where << " \"" << label->getText() << "\"";
                    }
                }

                if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
                {
                    EXPECT_GE (c.getLookAndFeel().getTextButtonFont (*button, button->getHeight()).getHeight(), 8.0f) << where << " \"" << button->getButtonText() << "\"";
                }

                // A switch's word is whole, squeezed at most as far as drawn text squeezes before it is cut.
                if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c); toggle != nullptr && toggle->getButtonText().isNotEmpty())
                {
                    // The toggle must be at least as wide as the look-and-feel says its word needs
                    // at the textSqueeze factor.
                    EXPECT_GE (toggle->getWidth(), h.editor->getCorvelLookAndFeel().getToggleButtonWidth (*toggle, toggle->getHeight(), CorvelLookAndFeel::textSqueeze))
                        << where << " \"" << toggle->getButtonText() << "\"";
                }

                for (auto* child : c.getChildren())
                    check (*child);
            };
            check (*h.editor);

            // These three named footer controls must stay at least 12 px tall at every width.
            for (const auto* name : { "midiSwitch", "freezerButton", "preferencesButton" })
                EXPECT_GE (h.child (name).getHeight(), 12) << language << ": " << name;
        }
    }

    // Puts the strings manager back to "en" after the loop over languages.
    h.processor.getLocalisedStringsManager().setLanguage ("en");
}
