// The preferences tab: each setting changes what it names at once or in the next editor, and survives a new
// instance on the same settings file; its rows fit the panel at every editor size.
#include "support/gui/EditorHarness.h"

#include "framework/lookandfeel/SkeldaColourIds.h"
#include "framework/lookandfeel/SkeldaFlatLookAndFeel.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "plugin/gui/CorvelPrefsComp.h"

using namespace nv::corvel;

using namespace testing_support;
using Kind = skelda::PluginWindowsHolder::Kind;

namespace
{
    // Item ids of the two theme boxes; the stored theme value is the id less one, so dark is "0"
    // and light is "1", as the theme test shows.
    constexpr int darkId = 1, lightId = 2;

    /** Waits for the settings file's own save timer, then opens the file as a new instance would. */
    std::unique_ptr<skelda::GlobalPreferences> reopenedPreferences (EditorHarness& h)
    {
        // Until the save timer has flushed, the file still holds the old values, so a new instance
        // read now would miss the change; the expectation fails if the flush never comes.
        EXPECT_TRUE (waitFor ([&h] { return ! h.processor.getGlobalPreferences().getFile().needsToBeSaved(); }));
        // Built from the same default options the plugin uses, so it reads the same file the
        // running instance writes.
        return std::make_unique<skelda::GlobalPreferences> (skelda::defaultPreferencesOptions ("Corvel"));
    }

    CorvelPrefsComp& openPreferences (EditorHarness& h)
    {
        // Shows the settings window, then runs the message loop so the panel is placed before it
        // is returned.
        h.editor->showPreferences();
        runMessageLoop (20);
        return h.editor->getPrefsComponent();
    }

    /** A click in the middle of a control, through the editor's window. */
    void click (EditorHarness& h, juce::Component& c)
    {
        h.mouse().click (c, c.getLocalBounds().getCentre().toFloat());
        runMessageLoop (20);
    }
} // namespace

TEST (PreferencesPanel, IsTheFirstSettingsTabAndShowsTheEditorsFlags)
{
    EditorHarness h;
    // The default theme (light) and the instance theme (dark) differ on purpose, so the panel must
    // fill each box from its own source.
    h.processor.getGlobalPreferences().setDefaultTheme ("1");
    h.processor.getLocalisedStringsManager().setLanguage ("fr");
    h.processor.getGlobalPreferences().setCheckVersionOnStartup (false);
    h.processor.getInstancePreferences().setValue ("theme", "0");
    // Closing and reopening makes the panel read these values as a new editor would.
    h.close();
    h.open();

    auto& panel = openPreferences (h);
    auto& tabs = h.editor->getWindowsHolder().getSettingsTabs();
    EXPECT_TRUE (h.editor->getWindowsHolder().getWindow (Kind::settings).isVisible());
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (tabs.getCurrentContentComponent(), &panel);
    EXPECT_TRUE (panel.isShowing());

    // Light is id 2 from the stored "1"; dark is id 1 from the instance's "0".
    EXPECT_EQ (panel.getDefaultThemeBox().getSelectedId(), lightId);
    EXPECT_EQ (panel.getCurrentThemeBox().getSelectedId(), darkId) << "the instance's own theme, not the default";
    EXPECT_EQ (panel.getLanguageBox().getText(), juce::String::fromUTF8 ("Fran\xc3\xa7"
                                                                         "ais"));
    EXPECT_FALSE (panel.getCheckVersionToggle().getToggleState());
    // Hi-res and ringing were left alone, so they show their defaults, both on.
    EXPECT_TRUE (panel.getHiResToggle().getToggleState());
    EXPECT_TRUE (panel.getShowRingingToggle().getToggleState());
    EXPECT_FALSE (panel.getNotice().isVisible());

    // Both theme boxes list dark then light, with the ids the other tests select by.
    for (auto* box : { &panel.getDefaultThemeBox(), &panel.getCurrentThemeBox() })
    {
        ASSERT_EQ (box->getNumItems(), 2);
        EXPECT_EQ (box->getItemId (0), darkId);
        EXPECT_EQ (box->getItemId (1), lightId);
    }

    // The order matches the language ids used elsewhere: 1 to 4 for en, es, fr and pt.
    EXPECT_EQ (CorvelPrefsComp::languageNames().joinIntoString ("|"), juce::String::fromUTF8 ("English|Espa\xc3\xb1ol|Fran\xc3\xa7"
                                                                                              "ais|Portugu\xc3\xaas (br)"));
    // Puts the language back to English so the French set here does not carry into later tests
    // that read English text.
    h.processor.getLocalisedStringsManager().setLanguage ("en");
}

// English writes no space before a colon.
TEST (PreferencesPanel, RowTitlesEndInAColon)
{
    EditorHarness h;
    auto& panel = openPreferences (h);
    juce::StringArray titles;

    for (auto* box : { &panel.getLanguageBox(), &panel.getDefaultThemeBox(), &panel.getCurrentThemeBox() })
    {
        // Each box sits in a SettingComp row, whose title label holds the row's name.
        auto* row = dynamic_cast<CorvelPrefsComp::SettingComp*> (box->getParentComponent());
        ASSERT_NE (row, nullptr);
        titles.add (row->getTitle().getText());
    }

    EXPECT_EQ (titles.joinIntoString ("|"), "Language:|Default theme:|Current theme:");
}

// The settings window's second tab: the framework's six tips after the curves tip, in the editor's language, its
// font following the tab's height.
TEST (PreferencesPanel, TheTipsTabFollowsItWithTheCurvesTipFirst)
{
    EditorHarness h;

    // Each pass reopens the editor in one language and checks the tab name and the first tip
    // there; the French tip has a space before its colon, the English one none.
    for (const auto& [language, title, curvesTip] : { std::tuple { "en", "Tips", "Curves: Shift-click" }, std::tuple { "fr", "Astuces", "Courbes : Maj-clic" } })
    {
        h.reopenIn (language);
        openPreferences (h);

        auto& tabs = h.editor->getWindowsHolder().getSettingsTabs();
        auto& tips = h.editor->getTipsComponent();
        ASSERT_EQ (tabs.getNumTabs(), 2) << language;
        EXPECT_EQ (tabs.getTabNames()[1], title) << language;
        // Seven tips: the curves tip first, then the framework's six.
        EXPECT_EQ (tips.getTips().size(), 7) << language;
        EXPECT_TRUE (tips.getTips()[0].startsWith (juce::String::fromUTF8 (curvesTip))) << tips.getTips()[0];

        // The tips tab must be shown to get a height, from which its font is derived.
        tabs.setCurrentTabIndex (1);
        ASSERT_TRUE (tips.isShowing()) << language;
        EXPECT_GT (tips.getHeight(), 0);
        // The display's font height is 0.06 of the tab's height, rounded to whole pixels: a
        // 300-pixel tab gives 18.
        EXPECT_FLOAT_EQ (tips.getDisplay().getTextEditor().getFont().getHeight(), (float) juce::roundToInt (0.06f * (float) tips.getHeight())) << language;
    }

    h.processor.getLocalisedStringsManager().setLanguage ("en");
}

// Where the tabs' font keeps its floor, the tabs grow with it: their words stay whole in every language (the Spanish
// "Consejos" was cut to "Conse..." at the smallest editor).
TEST (PreferencesPanel, TheTabsWordsAreWholeAtTheSmallestEditor)
{
    EditorHarness h;

    // All four languages at the smallest editor, where a long word is most at risk of being cut.
    for (const auto* language : { "en", "fr", "es", "pt" })
    {
        h.reopenIn (language);
        h.editor->setSize (300, 314);
        openPreferences (h);
        auto& bar = h.editor->getWindowsHolder().getSettingsTabs().getTabbedButtonBar();
        auto* lookAndFeel = dynamic_cast<skelda::SkeldaFlatLookAndFeel*> (&bar.getLookAndFeel());
        ASSERT_NE (lookAndFeel, nullptr);

        for (int i = 0; i < bar.getNumTabs(); ++i)
        {
            // Where and how the flat style draws a tab's word.
            const auto* tab = bar.getTabButton (i);
            // The word is drawn in the tab's active area less tabTextMargin on each side, with a
            // font sized from that area's height, so the same measure is taken here.
            const auto area = tab->getActiveArea().reduced (skelda::SkeldaFlatLookAndFeel::tabTextMargin, 0);
            const auto font = lookAndFeel->getTabTextFont ((float) area.getHeight());
            EXPECT_LE (font.getStringWidthFloat (tab->getButtonText().trim()), (float) area.getWidth()) << language << ": " << tab->getButtonText();
        }
    }

    h.processor.getLocalisedStringsManager().setLanguage ("en");
}

TEST (PreferencesPanel, DefaultThemeWaitsForTheNextEditorWhileCurrentThemeSwitchesAtOnce)
{
    EditorHarness h;
    auto& panel = openPreferences (h);
    // Kept to prove the open editor's colours do not move when only the default changes.
    const auto darkBackground = h.editor->getCorvelLookAndFeel().findColour (skelda::colourIds::mainBackground);

    // sendNotificationSync runs the box's change handler at once, so the stored value can be
    // checked on the next line.
    panel.getDefaultThemeBox().setSelectedId (lightId, juce::sendNotificationSync);
    EXPECT_EQ (h.processor.getGlobalPreferences().getDefaultTheme(), "1");
    EXPECT_EQ (h.editor->getTheme(), CorvelEditor::Theme::dark) << "the open editor stays dark";
    EXPECT_EQ (h.editor->getCorvelLookAndFeel().findColour (skelda::colourIds::mainBackground), darkBackground);
    EXPECT_EQ (reopenedPreferences (h)->getDefaultTheme(), "1") << "a new instance reads it from the file";

    {
        // A new instance: no theme of its own yet, so it opens in the default.
        CorvelProcessor fresh;
        // The editor is declared after its processor, so it is destroyed first; createEditor
        // returns the base editor type, hence the cast.
        std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (fresh.createEditor()));
        // With no theme of its own, the fresh instance takes the default just written.
        EXPECT_EQ (editor->getTheme(), CorvelEditor::Theme::light);
        EXPECT_EQ (editor->getPrefsComponent().getDefaultThemeBox().getSelectedId(), lightId);
    }

    auto& current = h.editor->getPrefsComponent().getCurrentThemeBox();
    // The current theme acts on the open editor straight away and is stored per instance, not as
    // the default.
    current.setSelectedId (lightId, juce::sendNotificationSync);
    EXPECT_EQ (h.editor->getTheme(), CorvelEditor::Theme::light);
    EXPECT_NE (h.editor->getCorvelLookAndFeel().findColour (skelda::colourIds::mainBackground), darkBackground);
    EXPECT_EQ (h.processor.getInstancePreferences().getValue ("theme"), "1");

    current.setSelectedId (darkId, juce::sendNotificationSync);
    EXPECT_EQ (h.editor->getTheme(), CorvelEditor::Theme::dark);
    // Switching back writes "0", so the instance's value follows every change, not only the first.
    EXPECT_EQ (h.processor.getInstancePreferences().getValue ("theme"), "0");
    EXPECT_EQ (h.processor.getGlobalPreferences().getDefaultTheme(), "1") << "the current theme leaves the default alone";
}

TEST (PreferencesPanel, ChoosingALanguageStoresItsCodeAndShowsTheNoticeInThatLanguage)
{
    // Each case pairs a box id with the language code it stores and the notice text shown in that
    // language.
    struct Case
    {
        int id;
        const char* code;
        const char* notice;
    };

    // The cases end on English, so English is the stored language once the loop is done.
    const std::vector<Case> cases = {
        { 4, "pt", "O idioma ser\xc3\xa1 alterado quando Corvel for reiniciado" },
        { 2, "es", "El idioma cambiar\xc3\xa1 cuando se reinicie Corvel" },
        { 3, "fr", "La langue sera mise \xc3\xa0 jour \xc3\xa0 la prochaine ouverture de Corvel" },
        { 1, "en", "The language will change when Corvel will be restarted" },
    };

    EditorHarness h;
    // The interface in French: the notice is still written in the language chosen.
    h.processor.getLocalisedStringsManager().setLanguage ("fr");
    h.close();
    h.open();
    auto& panel = openPreferences (h);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        // Choosing a language updates the strings manager and the global preferences at once,
        // while the notice tells the user the change waits for a restart.
        panel.getLanguageBox().setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (h.processor.getLocalisedStringsManager().getLanguage(), c.code);
        EXPECT_EQ (h.processor.getGlobalPreferences().getLanguage(), c.code);
        EXPECT_EQ (panel.getNotice().getText(), juce::String::fromUTF8 (c.notice));
        EXPECT_TRUE (panel.getNotice().isVisible());
        // A visible notice must also have room in the layout, not a zero-size rectangle.
        EXPECT_FALSE (panel.getNotice().getBounds().isEmpty());
        // Each choice is flushed to the file before the next one overwrites it.
        EXPECT_EQ (reopenedPreferences (h)->getLanguage(), c.code);
    }

    // Set straight on the strings manager, not through the box; the next editor must still select
    // it, as id 4.
    h.processor.getLocalisedStringsManager().setLanguage ("pt");
    h.close();
    h.open();
    EXPECT_EQ (openPreferences (h).getLanguageBox().getSelectedId(), 4) << "the next editor selects the current language";
    // Restores English for the tests that follow.
    h.processor.getLocalisedStringsManager().setLanguage ("en");
}

TEST (PreferencesPanel, EachSwitchChangesWhatItNamesAndSurvivesANewInstance)
{
    EditorHarness h;
    auto& panel = openPreferences (h);
    // Reports a high-resolution display, so hi-res drawing then depends only on the preference.
    h.editor->retinaStateChanged (true);
    ASSERT_TRUE (h.editor->getCorvelLookAndFeel().isHighResolution());
    ASSERT_TRUE (h.editor->getMainComponent().isShowingRinging());

    // Each toggle starts on, so one click turns it off.
    click (h, panel.getCheckVersionToggle());
    EXPECT_FALSE (h.processor.getGlobalPreferences().getCheckVersionOnStartup());

    click (h, panel.getHiResToggle());
    EXPECT_FALSE (h.processor.getGlobalPreferences().getAllowHiResUI());
    EXPECT_FALSE (h.editor->getCorvelLookAndFeel().isHighResolution()) << "the open editor leaves hi-res drawing at once";

    click (h, panel.getShowRingingToggle());
    EXPECT_FALSE (h.processor.getGlobalPreferences().getShowRinging());
    EXPECT_FALSE (h.editor->getMainComponent().isShowingRinging());

    {
        const auto reopened = reopenedPreferences (h);
        EXPECT_FALSE (reopened->getCheckVersionOnStartup());
        EXPECT_FALSE (reopened->getAllowHiResUI());
        EXPECT_FALSE (reopened->getShowRinging());
    }

    // The next editor must open with all three off, read from the stored preferences.
    h.close();
    h.open();
    auto& next = openPreferences (h);
    EXPECT_FALSE (next.getCheckVersionToggle().getToggleState());
    EXPECT_FALSE (h.editor->getCheckVersionOnStartup()) << "the next editor asks for no update when it opens";
    EXPECT_FALSE (next.getHiResToggle().getToggleState());
    EXPECT_FALSE (next.getShowRingingToggle().getToggleState());
    EXPECT_FALSE (h.editor->getMainComponent().isShowingRinging()) << "the next editor draws no ringing";
    // Even with a high-resolution display reported again, the next editor stays at normal
    // resolution, since the preference is off.
    h.editor->retinaStateChanged (true);
    EXPECT_FALSE (h.editor->getCorvelLookAndFeel().isHighResolution());

    // And back on, in an editor that opened with them off.
    click (h, next.getHiResToggle());
    // Turning hi-res back on applies at once in this editor, as the display is already reported
    // high resolution.
    EXPECT_TRUE (h.editor->getCorvelLookAndFeel().isHighResolution());
    click (h, next.getShowRingingToggle());
    EXPECT_TRUE (h.editor->getMainComponent().isShowingRinging());
    click (h, next.getCheckVersionToggle());
    EXPECT_TRUE (h.editor->getCheckVersionOnStartup());
    // The three switches are flushed again, now all on.
    const auto reopened = reopenedPreferences (h);
    EXPECT_TRUE (reopened->getCheckVersionOnStartup());
    EXPECT_TRUE (reopened->getAllowHiResUI());
    EXPECT_TRUE (reopened->getShowRinging());
}

TEST (PreferencesPanel, LayoutFollowsTheRowRhythm)
{
    // 400 by 200: row 20, margin 5, even half 20, width 390.
    const auto l = CorvelPrefsComp::layout (400, 200);
    // Row 20 is 0.1 of the height and the margin a quarter of that; the language row starts one
    // margin plus one row down (5 + 20 = 25) and spans the width less two margins.
    EXPECT_EQ (l.language, juce::Rectangle<int> (5, 25, 390, 20));
    // The notice follows directly under the language row, at 45.
    EXPECT_EQ (l.notice, juce::Rectangle<int> (5, 45, 390, 14));
    // The default theme starts half a row after the notice (45 + 14 + 10 = 69), and the current
    // theme one margin after that (89 + 5 = 94).
    EXPECT_EQ (l.defaultTheme, juce::Rectangle<int> (5, 69, 390, 20));
    EXPECT_EQ (l.currentTheme, juce::Rectangle<int> (5, 94, 390, 20));
    // Toggles are indented by 0.1 of the inner width (39 of 390, so 5 + 39 = 44, width 351), start
    // a row below the current theme (114 + 20 = 134), then follow row on row to 194, under 200 −
    // 5.
    EXPECT_EQ (l.checkVersion, juce::Rectangle<int> (44, 134, 351, 20));
    EXPECT_EQ (l.hiRes, juce::Rectangle<int> (44, 154, 351, 20));
    EXPECT_EQ (l.showRinging, juce::Rectangle<int> (44, 174, 351, 20));

    // Odd row heights: 0.1 of 135 rounds to 14 (margin 3, even half 14); the items stop where the height runs out.
    const auto odd = CorvelPrefsComp::layout (90, 135);
    // Width 84 = 90 − 6, and the row starts at 3 + 14 = 17.
    EXPECT_EQ (odd.language, juce::Rectangle<int> (3, 17, 84, 14));
    EXPECT_EQ (odd.notice.getHeight(), 10);
    EXPECT_EQ (odd.defaultTheme.getY(), 48);
    // The indent is 0.1 of 84, rounded to 8.
    EXPECT_EQ (odd.checkVersion.getX(), 3 + 8);
    EXPECT_EQ (odd.checkVersion, juce::Rectangle<int> (11, 93, 76, 14));
    EXPECT_EQ (odd.hiRes, juce::Rectangle<int> (11, 107, 76, 12)) << "the last two share what remains";
    // The last row ends at 131, inside 135 − 3.
    EXPECT_EQ (odd.showRinging, juce::Rectangle<int> (11, 119, 76, 12));

    // Every height: the rows stay inside the panel, and the last two keep most of a row.
    for (int height = 100; height <= 1000; ++height)
    {
        const auto any = CorvelPrefsComp::layout (500, height);
        // b is the row height for this panel height; the last row must end at least b / 4 above
        // the panel's bottom and keep all but two pixels of a row: at height 200, b is 20, the
        // bound is 195 and the row is at least 18 tall.
        const auto b = juce::roundToInt (0.1 * height);
        EXPECT_LE (any.showRinging.getBottom(), height - b / 4) << height;
        EXPECT_GE (any.showRinging.getHeight(), b - 2) << height;
        EXPECT_EQ (any.hiRes.getHeight(), any.showRinging.getHeight()) << height;
    }

    // At zero size the last row comes out empty.
    const auto none = CorvelPrefsComp::layout (0, 0);
    EXPECT_TRUE (none.showRinging.isEmpty());

    // A row: the title on the left 40 %, half the row height of gap, the control 0.6 of what is left.
    const auto row = CorvelPrefsComp::SettingComp::layout (300, 20, 0.6f);
    // 300 by 20: the title takes 40 % (120), the gap half the row height (10), and the control 0.6
    // of the 170 left, 102.
    EXPECT_EQ (row.title, juce::Rectangle<int> (0, 0, 120, 20));
    EXPECT_EQ (row.control, juce::Rectangle<int> (130, 0, 102, 20));
    const auto tiny = CorvelPrefsComp::SettingComp::layout (10, 40, 0.6f);
    // Where the gap overruns what is left, the control starts at the row's end with no width: 10
    // wide gives a 4-pixel title and the control at x 10, 0 wide.
    EXPECT_EQ (tiny.title, juce::Rectangle<int> (0, 0, 4, 40));
    EXPECT_EQ (tiny.control, juce::Rectangle<int> (10, 0, 0, 40));
}

TEST (PreferencesPanel, EveryTextFitsAtTheSmallestAndLargestEditor)
{
    for (const auto size : { juce::Point<int> (300, 314), juce::Point<int> (956, 1000) })
    {
        SCOPED_TRACE (size.toString());
        EditorHarness h;
        h.editor->setSize (size.x, size.y);
        runMessageLoop (20);
        auto& panel = openPreferences (h);
        panel.getLanguageBox().setSelectedId (3, juce::sendNotificationSync); // the longest notice
        // A theme switch sends a look-and-feel change, on which the boxes make their text labels anew.
        panel.getCurrentThemeBox().setSelectedId (lightId, juce::sendNotificationSync);
        // The panel must have a size after the theme switch, or the fits below would be measured
        // against nothing.
        const auto panelArea = panel.getLocalBounds();
        ASSERT_FALSE (panelArea.isEmpty());

        auto* lookAndFeel = dynamic_cast<skelda::SkeldaFlatLookAndFeel*> (&panel.getLookAndFeel());
        ASSERT_NE (lookAndFeel, nullptr);

        // Every child must lie wholly inside the panel.
        for (auto* c : panel.getChildren())
            EXPECT_TRUE (panelArea.contains (c->getBounds())) << c->getName();

        // Every label the panel draws, as the look-and-feel draws it: titles, the notice and the boxes' texts.
        juce::Array<juce::Label*> labels { &panel.getNotice() };
        juce::StringArray texts { panel.getNotice().getText() };

        for (auto* box : { &panel.getDefaultThemeBox(), &panel.getCurrentThemeBox(), &panel.getLanguageBox() })
        {
            auto* row = dynamic_cast<CorvelPrefsComp::SettingComp*> (box->getParentComponent());
            ASSERT_NE (row, nullptr);
            labels.add (&row->getTitle());
            texts.add (row->getTitle().getText());

            for (int i = 0; i < box->getNumItems(); ++i)
            {
                // Selecting each item without notification makes the box's text label, its first
                // child, show that item's text; the same label is added once per item, paired with
                // that item's text.
                box->setSelectedItemIndex (i, juce::dontSendNotification);
                labels.add (dynamic_cast<juce::Label*> (box->getChildComponent (0)));
                ASSERT_NE (labels.getLast(), nullptr);
                texts.add (box->getItemText (i));
            }
        }

        // labels and texts are filled in step, so index i pairs a label with the text it shows.
        for (int i = 0; i < labels.size(); ++i)
        {
            auto& label = *labels[i];
            const auto font = lookAndFeel->getLabelFont (label);
            const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (texts[i]), (float) area.getWidth()) << texts[i];
            EXPECT_LE (font.getHeight(), (float) label.getHeight()) << texts[i];
        }

        for (auto* toggle : { &panel.getCheckVersionToggle(), &panel.getHiResToggle(), &panel.getShowRingingToggle() })
        {
            // As the flat style draws a toggle: a box of 0.7 of the height, the text at 0.6 of it beside the box.
            const auto height = (float) toggle->getHeight();
            // The text starts beside the box: at height 20 the box is 14 (0.7 of 20, capped at
            // 22), 1.3 × 14 rounds to 18, plus 4 gives 22, and a 12-pixel font must fit the width
            // less 22 and 2 more.
            const auto textX = juce::roundToInt (1.3f * juce::jmin (22.0f, 0.7f * height)) + 4;
            const auto font = lookAndFeel->getRegularFont().withHeight (0.6f * height);
            EXPECT_LE (font.getStringWidthFloat (toggle->getButtonText()), (float) (toggle->getWidth() - textX - 2)) << toggle->getButtonText();
        }
    }
}
