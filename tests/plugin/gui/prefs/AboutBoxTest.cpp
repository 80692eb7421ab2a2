// The about box: shown over the whole editor by either header logo, hidden by the next click, and opening the
// maker's site only from its link.
#include "support/gui/EditorHarness.h"

#include "plugin/gui/AboutComponent.h"

using namespace testing_support;

namespace
{
    // Swaps the box's link opener for a recorder for as long as the box lives, so a test sees
    // every URL the box would open and no browser starts.
    struct OpenedLinks
    {
        explicit OpenedLinks (nv::corvel::AboutComponent& box)
        {
            // toString (false) leaves out any parameters, so the recorded text is the plain
            // address.
            box.openLink = [this] (const juce::URL& url) { urls.add (url.toString (false)); };
        }

        juce::StringArray urls;
    };

    // Clicks the centre of a component through the harness's mouse, then runs the message loop
    // briefly so that showing, hiding and repainting land before the next check.
    void click (EditorHarness& h, juce::Component& c)
    {
        h.mouse().click (c, c.getLocalBounds().getCentre().toFloat());
        runMessageLoop (20);
    }
} // namespace

TEST (AboutBox, EitherLogoShowsItOverTheWholeEditorAndTheNextClickHidesIt)
{
    EditorHarness h;
    auto& about = h.editor->getAboutComponent();
    OpenedLinks opened (about);
    const auto buttons = h.editor->getHeader().getButtons();
    EXPECT_FALSE (about.isVisible()) << "hidden until asked for";

    // Both logos are tried in turn, and each pass must end with the box hidden again, so the
    // second logo starts from the same state as the first.
    for (auto* logo : { buttons.leftLogo, buttons.rightLogo })
    {
        click (h, *logo);
        ASSERT_TRUE (about.isVisible());
        EXPECT_EQ (about.getBounds(), h.editor->getLocalBounds());
        EXPECT_EQ (h.editor->getComponentAt (h.editor->getLocalBounds().getCentre()), &about)
            << "nothing of the editor shows through";

        // The version label is part of the box but not its link: clicking it must hide the box and
        // open nothing, which the empty list after the loop confirms.
        click (h, about.getVersion());
        EXPECT_FALSE (about.isVisible());
    }

    EXPECT_TRUE (opened.urls.isEmpty()) << "a click outside the link opens nothing";

    click (h, *buttons.leftLogo);
    // A click on the link opens the address and also hides the box, like any other click on it.
    click (h, about.getLink());
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (opened.urls, juce::StringArray ("https://nuvara.audio"));
    EXPECT_EQ (about.getLink().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Shown again after a resize, it still covers the editor.
    h.editor->setSize (500, 523);
    // The box must take the editor's new size when it is shown again; bounds kept from the earlier
    // size would fail this check.
    click (h, *buttons.rightLogo);
    EXPECT_EQ (about.getBounds(), juce::Rectangle<int> (0, 0, 500, 523));
}

TEST (AboutBox, ShowsNameVersionAndCreditsInItsColours)
{
    EditorHarness h;
    auto& about = h.editor->getAboutComponent();

    EXPECT_EQ (about.getTitle().getText(), "CORVEL");
    EXPECT_EQ (about.getVersion().getText(), h.processor.getVersionText());
    EXPECT_EQ (about.getVersion().getText(), JucePlugin_VersionString);
    EXPECT_EQ (about.getCreditsRole().getText(), "Design / DSP / GUI");
    // Boldness is read from the label's "bold" property rather than from a font.
    EXPECT_TRUE ((bool) about.getCreditsRole().getProperties()["bold"]);
    EXPECT_EQ (about.getCreditsName().getText(), "Nuvara");
    EXPECT_TRUE (about.getLegal().getText().contains ("GPL-3.0"));
    EXPECT_TRUE (about.getLegal().getText().contains ("OFL"));
    EXPECT_EQ (about.getLink().getText(), "nuvara.audio");
    // The bottom line shares the legal text's rectangle, as the layout test shows, so it stays
    // empty and draws nothing over it.
    EXPECT_TRUE (about.getBottomLine().getText().isEmpty());

    // The plain text colour is derived from the background colour, which the snapshot then checks
    // at a corner pixel; only the title and link take the accent.
    const juce::Colour accent (0xffce7d00), text = juce::Colour (0xff121212).contrasting (0.75f);

    for (auto* label : about.getLabels())
    {
        const bool accented = label == &about.getTitle() || label == &about.getLink();
        EXPECT_EQ (label->findColour (juce::Label::textColourId), accented ? accent : text) << label->getName();
    }

    const auto picture = about.createComponentSnapshot (about.getLocalBounds());
    // The alpha is forced to 1 so the pixel is compared by its colour alone.
    EXPECT_EQ (picture.getPixelAt (1, 1).withAlpha (1.0f), juce::Colour (0xff121212));
}

TEST (AboutBox, LayoutPlacesTheLinesFromTheTop)
{
    const auto l = nv::corvel::AboutComponent::layout (440, 460);
    // Margin 13; inner 414 by 434; units 30, 17 and 34.
    EXPECT_EQ (l.bottom, juce::Rectangle<int> (13, 430, 414, 17));
    EXPECT_EQ (l.legal, l.bottom);
    EXPECT_EQ (l.title, juce::Rectangle<int> (13, 81, 414, 102));
    EXPECT_EQ (l.version, juce::Rectangle<int> (13, 172, 414, 30)) << "11 pixels up into the title";
    // The role begins 11 pixels below the version's bottom (202), the name sits right under the
    // role (213 + 17 = 230), and the link row comes one 17-pixel step below the name's bottom (247
    // + 17 = 264).
    EXPECT_EQ (l.role, juce::Rectangle<int> (13, 213, 414, 17));
    EXPECT_EQ (l.name, juce::Rectangle<int> (13, 230, 414, 17));
    EXPECT_EQ (l.linkRow, juce::Rectangle<int> (13, 264, 414, 30));

    // At zero size the title and the link row come out empty.
    const auto none = nv::corvel::AboutComponent::layout (0, 0);
    EXPECT_TRUE (none.title.isEmpty() && none.linkRow.isEmpty());
}

TEST (AboutBox, TheLinkIsNarrowedToItsTextAndEveryTextFitsAtTheSmallestAndLargestEditor)
{
    // Text is checked at both ends of the editor's size range.
    for (const auto size : { juce::Point<int> (300, 314), juce::Point<int> (956, 1000) })
    {
        SCOPED_TRACE (size.toString());
        EditorHarness h;
        h.editor->setSize (size.x, size.y);
        auto& about = h.editor->getAboutComponent();
        auto& lookAndFeel = about.getLookAndFeel();
        const auto row = nv::corvel::AboutComponent::layout (size.x, size.y).linkRow;
        auto& link = about.getLink();
        // The link label is 1.3 times its text's rounded-up width, so it takes clicks only a
        // little beyond the word: text measuring 99.2 pixels gives 100, and a width of 130.
        const auto linkText = std::ceil (lookAndFeel.getLabelFont (link).getStringWidthFloat (link.getText()));
        EXPECT_EQ (link.getWidth(), juce::roundToInt (1.3f * linkText));
        // The narrowed label is centred in its row, to within one pixel of rounding.
        EXPECT_LE (std::abs (link.getBounds().getCentreX() - row.getCentreX()), 1) << "centred, to the pixel";

        for (auto* label : about.getLabels())
        {
            const auto font = lookAndFeel.getLabelFont (*label);
            // Widths are compared inside the label's border, where the text is drawn.
            const auto area = label->getBorderSize().subtractedFrom (label->getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (label->getText()), (float) area.getWidth()) << label->getName();
            EXPECT_LE (font.getHeight(), (float) label->getHeight()) << label->getName();
        }
    }
}
