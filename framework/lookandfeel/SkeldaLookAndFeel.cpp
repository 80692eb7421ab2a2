/*
 * Base look-and-feel of the plug-in: it loads one shared table of default colours into each
 * instance, routes every font request to the embedded typefaces, and draws the stock widgets
 * (buttons, tick boxes, sliders, labels, popup menus, tooltips, file-browser rows, table headers,
 * window buttons) plus the plug-in's own function editor, filled-path buttons and MIDI-learn
 * marks. Hover, press, frozen and enabled state are read from the component tree through small
 * static helpers, so the same rules hold for every drawing method. Sizes of menu, slider-popup and
 * tooltip text follow editorHeight, which setEditorSize stores, so the editor should report its
 * size before those are drawn.
 */
#include "framework/lookandfeel/SkeldaLookAndFeel.h"

#include "framework/gui/editor/PluginEditor.h"
#include "framework/gui/widgets/ComponentMouseAnimator.h"
#include "framework/lookandfeel/ColourFallbacks.h"
#include "framework/lookandfeel/FolderIcons.h"
#include "framework/lookandfeel/Legibility.h"
#include "framework/lookandfeel/SkeldaLookAndFeel_DocumentWindowButton.h"

#include <cmath>
#include <utility>
#include <vector>

namespace skelda
{
    namespace
    {
        using ColourPair = std::pair<int, juce::uint32>;

        // Dark defaults with the amber accent; the flat style and the themes refine them.
        std::vector<ColourPair> makeDefaultColours()
        {
            namespace ids = colourIds;
            using namespace juce;

            // Shared values for the table below; changing one of them changes every entry that
            // names it, for example the accent feeds the fills, focused outlines, caret, active
            // text and menu highlight text at once.
            const uint32 accent = 0xffb88d00, text = 0xffc8c8c8, brightText = 0xffececec, dimText = 0xff808080;
            const uint32 surface = 0xff191919, page = 0xff111111, line = 0xff333333, transparent = 0x00000000;

            // Each pair is a colour ID and an ARGB word; the constructor applies them in order, so
            // if an ID appeared twice the later entry would win.
            return {
                { BubbleComponent::backgroundColourId, 0xff1e1e1e },
                { BubbleComponent::outlineColourId, 0xff444444 },
                { TooltipWindow::backgroundColourId, 0xff1e1e1e },
                { TooltipWindow::textColourId, 0xffd8d8d8 },
                { TooltipWindow::outlineColourId, 0xff444444 },
                { Slider::backgroundColourId, surface },
                { Slider::thumbColourId, 0xffd8d8d8 },
                { Slider::trackColourId, 0xff444444 },
                { Slider::rotarySliderFillColourId, accent },
                { Slider::rotarySliderOutlineColourId, 0xff444444 },
                { Slider::textBoxTextColourId, text },
                { Slider::textBoxBackgroundColourId, transparent },
                { Slider::textBoxHighlightColourId, 0xff808080 },
                { Slider::textBoxOutlineColourId, transparent },
                { Label::backgroundColourId, transparent },
                { Label::textColourId, text },
                { Label::outlineColourId, transparent },
                { Label::backgroundWhenEditingColourId, 0xff1a1a1a },
                { Label::textWhenEditingColourId, brightText },
                { Label::outlineWhenEditingColourId, transparent },
                { TextEditor::backgroundColourId, 0xff1a1a1a },
                { TextEditor::textColourId, brightText },
                { TextEditor::highlightColourId, 0x66b88d00 },
                { TextEditor::highlightedTextColourId, 0xffffffff },
                { TextEditor::outlineColourId, line },
                { TextEditor::focusedOutlineColourId, accent },
                { TextEditor::shadowColourId, transparent },
                { CaretComponent::caretColourId, accent },
                { TextButton::buttonColourId, 0xff262626 },
                { TextButton::buttonOnColourId, 0xff333333 },
                { TextButton::textColourOffId, brightText },
                { TextButton::textColourOnId, accent },
                { ToggleButton::textColourId, text },
                { ToggleButton::tickColourId, accent },
                { ToggleButton::tickDisabledColourId, 0xff666666 },
                { ComboBox::backgroundColourId, surface },
                { ComboBox::textColourId, text },
                { ComboBox::outlineColourId, line },
                { ComboBox::buttonColourId, surface },
                { ComboBox::arrowColourId, 0xffaeaeae },
                { ComboBox::focusedOutlineColourId, accent },
                { PopupMenu::backgroundColourId, surface },
                { PopupMenu::textColourId, 0xffaeaeae },
                { PopupMenu::headerTextColourId, dimText },
                { PopupMenu::highlightedBackgroundColourId, surface },
                { PopupMenu::highlightedTextColourId, accent },
                { ResizableWindow::backgroundColourId, 0xff151515 },
                { DocumentWindow::textColourId, text },
                { ScrollBar::backgroundColourId, transparent },
                { ScrollBar::thumbColourId, 0xff555555 },
                { ScrollBar::trackColourId, transparent },
                { ListBox::backgroundColourId, 0xff151515 },
                { ListBox::outlineColourId, transparent },
                { ListBox::textColourId, text },
                { TableHeaderComponent::backgroundColourId, 0xff1e1e1e },
                { TableHeaderComponent::textColourId, text },
                { TableHeaderComponent::outlineColourId, line },
                { TableHeaderComponent::highlightColourId, 0xff2a2a2a },
                { DirectoryContentsDisplayComponent::highlightColourId, 0x66b88d00 },
                { DirectoryContentsDisplayComponent::textColourId, text },
                { DirectoryContentsDisplayComponent::highlightedTextColourId, 0xffffffff },
                { TreeView::backgroundColourId, transparent },
                { TreeView::linesColourId, line },
                { TreeView::selectedItemBackgroundColourId, 0x66b88d00 },
                { TabbedButtonBar::tabOutlineColourId, transparent },
                { TabbedButtonBar::tabTextColourId, dimText },
                { TabbedButtonBar::frontOutlineColourId, transparent },
                { TabbedButtonBar::frontTextColourId, accent },
                { TabbedComponent::backgroundColourId, transparent },
                { TabbedComponent::outlineColourId, transparent },
                { AlertWindow::backgroundColourId, 0xff1e1e1e },
                { AlertWindow::textColourId, text },
                { AlertWindow::outlineColourId, line },
                { ProgressBar::backgroundColourId, surface },
                { ProgressBar::foregroundColourId, accent },
                { HyperlinkButton::textColourId, accent },

                { ids::track, 0xff444444 },
                { ids::trackSecond, 0xff303030 },
                { ids::tickBoxOuter, page },
                { ids::fill, accent },
                { ids::frozenFill, 0xff0088ee },
                { ids::headerBackground, accent },
                { ids::resizer, 0xff000000 },
                { ids::barLine, 0xff2a2a2a },
                { ids::accentExtra, accent },
                { ids::panelBackground, 0xff1a1a1a },
                { ids::headerArrow, 0xffaeaeae },
                { ids::footerIcon, 0xff8a8a8a },
                { ids::footerIconOver, accent },
                { ids::footerButtonText, 0xffaeaeae },
                { ids::midiLearnHighlightOver, 0xffcd853f },
                { ids::midiLearnHighlightNormal, 0xff9babda },
                { ids::midiLearnHighlightOverLnf, 0xffcd853f },
                { ids::midiLearnHighlightNormalLnf, 0xff9babda },
                { ids::tooltipBackground, transparent },
                { ids::tooltipBoldText, accent },
                { ids::tooltipText, 0xffaeaeae },
                { ids::displayTextBackground, 0xff1a1a1a },
                { ids::displayText, text },
                { ids::confirmDialogBackground, 0xff1e1e1e },
                { ids::confirmDialogText, 0xffd8d8d8 },
                { ids::savePresetBackground, 0xff1e1e1e },
                { ids::savePresetText, 0xffd8d8d8 },
                { ids::presetsSelectedRow, 0xff3a2e10 },
                { ids::presetsOddRow, 0xff1a1a1a },
                { ids::presetsEvenRow, 0xff151515 },
                { ids::presetsOddRowText, text },
                { ids::presetsEvenRowText, text },
                { ids::buttonsListBackground, 0xff151515 },
                { ids::midiLearnLabelText, 0xffd0d0d0 },
                { ids::midiLearnClearNormal, 0xff8a8a8a },
                { ids::midiLearnClearOver, 0xffcd853f },
                { ids::midiLearnClearDown, accent },
                { ids::axisText, 0xff666666 },
                { ids::axisTextSecond, 0xff4a4a4a },
                { ids::arrowButtonArrow, dimText },
                { ids::filledPathButtonBackground, transparent },
                { ids::filledPathButtonBackgroundOver, transparent },
                { ids::filledPathButtonOutline, transparent },
                { ids::filledPathButtonOn, accent },
                { ids::filledPathButtonOff, 0xff444444 },
                { ids::filledPathButtonOffOver, 0xff808080 },
                { ids::functionBackground, 0xff000000 },
                { ids::functionCurve, 0xffa56b2a },
                { ids::functionPoint, 0xffa56b2a },
                { ids::functionSelectedPoint, 0xff9babda },
                { ids::functionBubbleBackground, transparent },
                { ids::functionBubbleOutline, transparent },
                { ids::functionBubbleText, 0xffd3d3d3 },
                { ids::mainBackground, page },
                { ids::mainShortDecay, 0xff007800 },
                { ids::mainLongDecay, 0xff007dff }
            };
        }

        // Function-local static: the table is built on the first call only and then shared by
        // every look-and-feel instance, and C++ guarantees that first construction happens once
        // even when threads race.
        const std::vector<ColourPair>& getDefaultColours()
        {
            static const auto table = makeDefaultColours();
            return table;
        }

    } // namespace

    //==============================================================================
    SkeldaLookAndFeel::MyCaretComponent::MyCaretComponent (juce::Component* keyFocusOwner)
        : juce::CaretComponent (keyFocusOwner), owner (keyFocusOwner)
    {
    }

    // Uses the caret colour of the component that owns key focus, so an editor that sets its own
    // caret colour gets it; without an owner the caret looks up its own colour. The bar is half
    // the caret's width but never under one pixel: a 3 px caret paints 1.5 px, a 1 px caret paints
    // 1 px.
    void SkeldaLookAndFeel::MyCaretComponent::paint (juce::Graphics& g)
    {
        const auto colour = owner != nullptr ? owner->findColour (caretColourId) : findColour (caretColourId);
        g.setColour (colour);
        g.fillRect (getLocalBounds().toFloat().withWidth (juce::jmax (1.0f, getWidth() * 0.5f)));
    }

    //==============================================================================
    SkeldaLookAndFeel::SkeldaLookAndFeel()
    {
        // Copies the defaults into this instance; a derived constructor runs after this one, so
        // its own setColour calls replace these values.
        for (const auto& [id, argb] : getDefaultColours())
            setColour (id, juce::Colour (argb));

        // The three working fonts come from the embedded faces held by sharedFonts; sizes are set
        // later with withHeight wherever a font is used.
        regularFont = juce::Font (sharedFonts.getRegularTypeface());
        boldFont = juce::Font (sharedFonts.getBoldTypeface());
        monoFont = juce::Font (sharedFonts.getMonoTypeface());
    }

    SkeldaLookAndFeel::~SkeldaLookAndFeel() = default;

    // editorHeight sets the text size of popup menus, slider popups and tooltips (height / 35), so
    // it must be updated whenever the editor is resized.
    void SkeldaLookAndFeel::setEditorSize (int width, int height)
    {
        editorWidth = width;
        editorHeight = height;
    }

    juce::Typeface::Ptr SkeldaLookAndFeel::getTypefaceForFont (const juce::Font& font)
    {
        // Every font resolves to an embedded face: the editor looks the same on every machine, and JUCE never scans
        // the system's fonts, which costs Linux users some 50 ms at the first opening.
        const auto name = font.getTypefaceName();
        // Both faces are fetched up front: the mono face answers monospace requests, the regular
        // face decides whether embedded faces are available at all.
        auto regular = sharedFonts.getRegularTypeface();
        auto mono = sharedFonts.getMonoTypeface();

        // A request for the platform's default monospaced name, or for the embedded mono face by
        // name, gets the mono face.
        if (mono != nullptr && (name == juce::Font::getDefaultMonospacedFontName() || name == mono->getName()))
            return mono;

        // With the regular face loaded, a bold flag or any style name containing "bold" gets the
        // bold face and every other request, italic included, gets the regular one.
        if (regular != nullptr)
            return font.isBold() || font.getTypefaceStyle().containsIgnoreCase ("bold") ? sharedFonts.getBoldTypeface() : regular;

        // Only reached when no regular embedded face is loaded; the stock lookup then picks a
        // face.
        return juce::LookAndFeel_V3::getTypefaceForFont (font);
    }

    //==============================================================================
    float SkeldaLookAndFeel::getHoverAmount (juce::Component& c)
    {
        // A disabled component or any disabled ancestor reports no hover, so disabled widgets
        // never light up.
        if (! isEnabledWithParents (c))
            return 0.0f;

        // Animated components report an eased amount, clamped to 0..1 so drawing code can blend
        // with it directly.
        if (auto* animated = dynamic_cast<GenericComponentAnimator*> (&c))
            return juce::jlimit (0.0f, 1.0f, animated->getAnimator().getHoverAmount());

        // Without an animator hover is all or nothing; passing true counts the mouse over a child
        // as over this component.
        return c.isMouseOverOrDragging (true) ? 1.0f : 0.0f;
    }

    // Same animator lookup as hover, but with no animator the press counts as complete at once
    // (1), so plain components draw their pressed look immediately.
    float SkeldaLookAndFeel::getPressProgress (juce::Component& c)
    {
        if (auto* animated = dynamic_cast<GenericComponentAnimator*> (&c))
            return juce::jlimit (0.0f, 1.0f, animated->getAnimator().getPressProgress());

        return 1.0f;
    }

    // The component itself if it is a PluginWidget, otherwise the nearest PluginWidget ancestor,
    // or null when there is none.
    PluginWidget* SkeldaLookAndFeel::findWidget (juce::Component& c)
    {
        if (auto* w = dynamic_cast<PluginWidget*> (&c))
            return w;
        return c.findParentComponentOfClass<PluginWidget>();
    }

    // True if any parameter of the owning widget is frozen; null entries are skipped, and a
    // component with no widget above it is never frozen.
    bool SkeldaLookAndFeel::isFrozen (juce::Component& c)
    {
        if (auto* widget = findWidget (c))
            for (auto* p : widget->getParams())
                if (p != nullptr && p->isFrozen())
                    return true;

        return false;
    }

    // Walks from the component up to the top of its hierarchy; a single disabled component on the
    // way makes the result false.
    bool SkeldaLookAndFeel::isEnabledWithParents (const juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (! p->isEnabled())
                return false;

        return true;
    }

    // Rounds, lifts to at least 1, then bumps an even result up by one: 4.4 gives 4 and then 5,
    // 0.2 gives 0, then 1, 7.0 stays 7.
    int SkeldaLookAndFeel::makeOdd (float v)
    {
        auto n = juce::jmax (1, juce::roundToInt (v));
        return (n % 2 == 0) ? n + 1 : n;
    }

    // Frozen parameters switch the fill to the frozen colour; the enabled state, parents included,
    // is then passed to halfIfDisabled.
    juce::Colour SkeldaLookAndFeel::getValueFillColour (juce::Component& c)
    {
        const auto colour = c.findColour (isFrozen (c) ? frozenFillColourId : fillColourId);
        return halfIfDisabled (colour, isEnabledWithParents (c));
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawMidiLearnHighlight (juce::Graphics& g, PluginWidget& widget, bool mouseOver, bool learnPopupOpen)
    {
        // The look-and-feel's own colours, not the widget's: the highlight must read the same on every page.
        g.setColour (findColour ((mouseOver || learnPopupOpen) ? colourIds::midiLearnHighlightOver : colourIds::midiLearnHighlightNormal));

        // The highlight is four corner brackets whose arms are a tenth of each side: a 200×50
        // widget gets 20 px horizontal and 5 px vertical arms.
        const int w = widget.getWidth(), h = widget.getHeight();
        const int armW = juce::roundToInt (0.1 * w), armH = juce::roundToInt (0.1 * h);

        // Horizontal arms, one pixel thick, at the left and right ends of the top and bottom
        // edges.
        g.fillRect (0, 0, armW, 1);
        g.fillRect (w - armW, 0, armW, 1);
        g.fillRect (0, h - 1, armW, 1);
        g.fillRect (w - armW, h - 1, armW, 1);

        // Vertical arms, one pixel wide, down from the top corners and up from the bottom corners.
        g.fillRect (0, 0, 1, armH);
        g.fillRect (w - 1, 0, 1, armH);
        g.fillRect (0, h - armH, 1, armH);
        g.fillRect (w - 1, h - armH, 1, armH);
    }

    // A tenth of the editor's width with an 80 px floor: a 1200 px editor gives 120, a 600 px one
    // gives 80; outside an editor the floor is used.
    int SkeldaLookAndFeel::getMidiLearnPanelWidth (PluginWidget& widget)
    {
        if (auto* editor = widget.findParentComponentOfClass<PluginEditor>())
            return juce::jmax (80, juce::roundToInt (0.1 * editor->getWidth()));
        return 80;
    }

    // Scaled from the editor's width as well, 2.5 % with a 20 px floor: 1200 px wide gives 30.
    int SkeldaLookAndFeel::getMidiLearnPanelHeight (PluginWidget& widget)
    {
        if (auto* editor = widget.findParentComponentOfClass<PluginEditor>())
            return juce::jmax (20, juce::roundToInt (0.025 * editor->getWidth()));
        return 20;
    }

    // The label fills the panel with text as tall as the panel; the clear button is a square of
    // side w/8, its left edge 1.5 sides in from the right and vertically centred. For a 160×31
    // panel: side 20, x 130, y (31 − 20 + 1) / 2 = 6.
    void SkeldaLookAndFeel::layoutMidiCCLearnComponent (MidiCCLearnComponent& panel, juce::Label& label, juce::Button& clearButton, const juce::String&)
    {
        const int w = panel.getWidth(), h = panel.getHeight();

        label.setBounds (0, 0, w, h);
        label.setFont (regularFont.withHeight ((float) h));

        const int c = juce::roundToInt (w / 8.0);
        clearButton.setBounds (w - juce::roundToInt (1.5 * c), juce::roundToInt ((h - c + 1) / 2.0), c, c);
    }

    // A target inside an editor gets text one thirty-fifth of the editor's height, never under 11:
    // 700 px gives 20, 350 px gives 11. Without target or editor the size is fixed at 20.
    juce::Font SkeldaLookAndFeel::getPopupBubbleFont (PopupBubbleComponent&, juce::Component* target)
    {
        if (target != nullptr)
            if (auto* editor = target->findParentComponentOfClass<PluginEditor>())
                return regularFont.withHeight (juce::jmax (11.0f, editor->getHeight() / 35.0f));

        return regularFont.withHeight (20.0f);
    }

    // All four sides are allowed, so the bubble can choose whichever side has room.
    int SkeldaLookAndFeel::getPopupBubbleAllowedPlacements (PopupBubbleComponent&, juce::Component*)
    {
        return juce::BubbleComponent::above | juce::BubbleComponent::below | juce::BubbleComponent::left | juce::BubbleComponent::right;
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawFunctionBackground (juce::Graphics& g, FunctionComponent& component)
    {
        g.fillAll (component.findColour (FunctionComponent::backgroundColourId));
    }

    // 1.2 % of the component's width: 500 px gives 6. Below about 42 px wide this rounds to 0 and
    // points shrink to nothing.
    int SkeldaLookAndFeel::getFunctionPointRadius (FunctionComponent& component)
    {
        return juce::roundToInt (0.012f * (float) component.getWidth());
    }

    void SkeldaLookAndFeel::drawFunctionPoint (juce::Graphics& g, FunctionComponent& component, const FunctionComponent::Point& point)
    {
        const auto r = (float) getFunctionPointRadius (component);
        const auto centre = component.getPointPosition (point);
        const auto dimming = isEnabledWithParents (component) ? 1.0f : 0.5f;
        const auto selected = component.isSelected (point);

        // A ring one pixel larger than the point, in the background colour, clears the curve under
        // the point so it stands apart.
        g.setColour (component.findColour (FunctionComponent::backgroundColourId));
        g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 1.0f), 2.0f * (r + 1.0f)).withCentre (centre));

        auto colour = component.findColour (selected ? FunctionComponent::selectedPointColourId : FunctionComponent::pointColourId);

        // Hover brightens whichever colour was chosen; a disabled hierarchy then halves its alpha,
        // capped at 255.
        if (component.isHovered (point))
            colour = colour.brighter (0.4f);

        g.setColour (colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * dimming))));
        g.fillEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre));

        // A selected point gets a black core half its diameter.
        if (selected)
        {
            g.setColour (juce::Colours::black);
            g.fillEllipse (juce::Rectangle<float> (r, r).withCentre (centre));
        }
    }

    void SkeldaLookAndFeel::drawFunctionCurve (juce::Graphics& g, FunctionComponent& component, const juce::Array<FunctionComponent::Point>& points, int numPoints)
    {
        // The count is clamped to the array; with fewer than two points there is no segment to
        // draw.
        numPoints = juce::jmin (numPoints, points.size());

        if (numPoints < 2)
            return;

        auto& function = component.getFunction();
        const auto dimming = isEnabledWithParents (component) ? 1.0f : 0.5f;
        const auto curveBase = component.findColour (FunctionComponent::curveColourId);
        const auto curveColour = curveBase.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (curveBase.getAlpha() * dimming)));
        const auto background = component.findColour (FunctionComponent::backgroundColourId);
        // The halo is the background made brighter but kept at the background's alpha, drawn wider
        // beneath each segment so the curve reads over grid lines.
        const auto haloColour = background.brighter (0.4f).withAlpha (background.getAlpha());
        // innerWidth maps a pixel column to the function's 0..1 x, (column − margin) / innerWidth;
        // it is held at 1 or more so the division never goes by zero.
        const auto m = (float) component.getMargin();
        const auto innerWidth = juce::jmax (1.0f, (float) component.getWidth() - 2.0f * m);
        const auto r = (float) getFunctionPointRadius (component);

        for (int i = 1; i < numPoints; ++i)
        {
            const auto& left = points.getReference (i - 1);
            const auto& right = points.getReference (i);
            const auto p1 = component.getPointPosition (left);
            const auto p2 = component.getPointPosition (right);

            // A curve value of exactly zero marks a straight segment: a 2.5 px halo line, then a
            // 1.5 px curve line over it.
            if (left.curve == 0.0f)
            {
                const juce::Line<float> line (p1, p2);
                g.setColour (haloColour);
                g.drawLine (line, 2.5f);
                g.setColour (curveColour);
                g.drawLine (line, 1.5f);
            }
            else if ((int) p1.x < (int) p2.x - 1)
            {
                // Bent segments are sampled column by column, since the bend has no closed path form.
                juce::Path path;
                // Only segments spanning more than two pixel columns reach this branch. From p1.x
                // = 10.3 to p2.x = 14.8 the loop samples columns 11 to 14, each joined to the
                // previous sample by a 1.5 px thick segment added to one path.
                auto previous = p1;

                for (int column = (int) p1.x + 1; (float) column <= p2.x; ++column)
                {
                    const auto value = function.getValueAt (((float) column - m) / innerWidth);
                    const juce::Point<float> next ((float) column, component.toPixels (0.0f, value).y);
                    path.addLineSegment ({ previous, next }, 1.5f);
                    previous = next;
                }

                // The path already holds thickened segments, so stroking it traces the halo round
                // them and filling it draws the curve.
                g.setColour (haloColour);
                g.strokePath (path, juce::PathStrokeType (1.0f));
                g.setColour (curveColour);
                g.fillPath (path);
            }
            else
            {
                // A bent segment two pixels wide or less would give no samples, so it is drawn as
                // a vertical line at p2's rounded x, without halo.
                g.setColour (curveColour);
                const auto x = (float) juce::roundToInt (p2.x);
                g.drawLine (x, p1.y, x, p2.y, 1.5f);
            }

            // Flat segments get no bend handle. The handle sits on the curve at the middle pixel
            // column, 1.4 point radii across, filled with background and ringed in the point
            // colour, or the selected colour while hovered.
            if (component.areCurveHandlesEnabled() && left.y != right.y)
            {
                const auto xm = (float) juce::roundToInt (0.5f * (p1.x + p2.x));
                const auto ym = component.toPixels (0.0f, function.getValueAt ((xm - m) / innerWidth)).y;
                const auto handle = juce::Rectangle<float> (1.4f * r, 1.4f * r).withCentre ({ xm, ym });
                g.setColour (background);
                g.fillEllipse (handle);
                g.setColour (component.findColour (component.isHandleHovered (left) ? FunctionComponent::selectedPointColourId
                                                                                    : FunctionComponent::pointColourId));
                g.drawEllipse (handle, 0.75f);
            }
        }
    }

    void SkeldaLookAndFeel::drawFilledPathButton (juce::Graphics& g, FilledPathButton& button, bool highlighted, bool down)
    {
        const auto& path = button.getPath();
        // An empty path has no bounds to scale, so nothing is drawn.
        if (path.isEmpty())
            return;

        // On state takes the on colour regardless of hover; off uses the hover colour when
        // highlighted. Pressing darkens either.
        auto colour = button.findColour (button.getToggleState() ? FilledPathButton::onColourId
                                                                 : (highlighted ? FilledPathButton::offOverColourId : FilledPathButton::offColourId));
        if (down)
            colour = colour.darker (0.2f);

        g.setColour (halfIfDisabled (colour, isEnabledWithParents (button)));
        // The path is scaled to the button inset by 2 px, keeping its proportions, so icons of any
        // drawn size fit.
        g.fillPath (path, path.getTransformToScaleToFit (button.getLocalBounds().toFloat().reduced (2.0f), true));
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted, bool down)
    {
        // Pressing wins over hover: down darkens, only an un-pressed highlight brightens.
        auto colour = background;
        if (down)
            colour = colour.darker (0.2f);
        else if (highlighted)
            colour = colour.brighter (0.15f);

        // The half-pixel inset keeps the edge on pixel boundaries; the corner is a fifth of the
        // height up to 3 px, so a 10 px button (9 after the inset) gets 1.8.
        const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f);
        const auto corner = juce::jmin (3.0f, bounds.getHeight() * 0.2f);

        // Only the button's own enabled flag is used here, not its parents', unlike the value-fill
        // helpers.
        g.setColour (halfIfDisabled (colour, button.isEnabled()));
        g.fillRoundedRectangle (bounds, corner);
    }

    // Buttons can set "fontScale" and "bold" properties; the text height starts at 0.55 × scale ×
    // button height (30 px and scale 1 give 16.5) and is then passed through
    // legibility::textHeight.
    juce::Font SkeldaLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
    {
        const auto scale = (float) (double) button.getProperties().getWithDefault ("fontScale", 1.0);
        return ((bool) button.getProperties().getWithDefault ("bold", false) ? boldFont : regularFont)
            .withHeight (legibility::textHeight (0.55f * scale * (float) buttonHeight));
    }

    void SkeldaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        // Toggle state picks the on or off text colour; hover and press do not change the text.
        const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;

        g.setFont (getTextButtonFont (button, button.getHeight()));
        g.setColour (halfIfDisabled (button.findColour (colourId), button.isEnabled()));

        // The side margin is a quarter of the height up to 4 px: 12 px high gives 3. The text
        // stays on one line and may be squeezed to 80 % width before it is cut.
        const int margin = juce::jmin (4, button.getHeight() / 4);
        g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (margin, 0), juce::Justification::centred, 1, 0.8f);
    }

    void SkeldaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        // The box side is 0.7 of the height up to 20 px (20 px high gives 14, 40 px gives 20),
        // placed 4 px from the left and centred vertically.
        const auto h = (float) button.getHeight();
        const auto side = juce::jmin (20.0f, 0.7f * h);

        drawTickBox (g, button, 4.0f, (h - side) * 0.5f, side, side, button.getToggleState(), button.isEnabled(), highlighted, down);

        g.setColour (halfIfDisabled (button.findColour (juce::ToggleButton::textColourId), button.isEnabled()));
        g.setFont (regularFont.withHeight (legibility::textHeight (0.6f * h)));

        // The gap after the box shrinks with the button, so that small toggles keep their room for the word.
        const int textX = juce::roundToInt (side + 4.0f + 0.3f * h);
        // For a 20 px toggle: side 14, text from 14 + 4 + 6 = 24 px, with 2 px kept free on the
        // right and up to ten lines allowed.
        g.drawFittedText (button.getButtonText(), button.getLocalBounds().withTrimmedLeft (textX).withTrimmedRight (2), juce::Justification::centredLeft, 10);
    }

    void SkeldaLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool ticked, bool enabled, bool, bool)
    {
        const juce::Rectangle<float> box (x, y, w, h);
        // The corner is an eighth of the side; the 1 px outline in the track colour is inset half
        // a pixel to stay sharp.
        const auto corner = w * 0.125f;

        g.setColour (halfIfDisabled (c.findColour (trackColourId), enabled));
        g.drawRoundedRectangle (box.reduced (0.5f), corner, 1.0f);

        // A ticked box gets an inner square inset by a quarter of the side on each edge, so it is
        // half the side, in the value fill colour.
        if (ticked)
        {
            g.setColour (getValueFillColour (c));
            g.fillRoundedRectangle (box.reduced (w * 0.25f), corner * 0.5f);
        }
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        // The outline reuses the menu text colour at 15 % alpha, so it follows every theme without
        // an ID of its own.
        g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.15f));
        g.drawRect (0, 0, width, height);
    }

    void SkeldaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
    {
        // A separator is a 1 px line across the row's vertical centre, 6 px in from each side, in
        // faded text colour.
        if (isSeparator)
        {
            auto r = area.reduced (6, 0).toFloat();
            g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.25f));
            g.fillRect (r.withHeight (1.0f).withY (r.getCentreY()));
            return;
        }

        // An item's own text colour is used unless it is highlighted; then the highlight text
        // colour replaces it.
        auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);

        // Only active items show the highlight background.
        if (isHighlighted && isActive)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (area);
            colour = findColour (juce::PopupMenu::highlightedTextColourId);
        }

        // Inactive items are faded to 40 % of their alpha.
        if (! isActive)
            colour = colour.withMultipliedAlpha (0.4f);

        auto r = area.reduced (1);
        const auto font = getPopupMenuFontFor (area.getHeight());
        // The left square, as wide as the row is high, holds the icon or, for a ticked item
        // without icon, a dot 30 % of the square across.
        const auto mark = r.removeFromLeft (r.getHeight()).toFloat();

        g.setColour (colour);

        if (icon != nullptr)
            icon->drawWithin (g, mark.reduced (mark.getHeight() * 0.2f), juce::RectanglePlacement::centred, 1.0f);
        else if (isTicked)
            g.fillEllipse (mark.withSizeKeepingCentre (mark.getHeight() * 0.3f, mark.getHeight() * 0.3f));

        // The sub-menu arrow takes a square from the right end, so the text area shrinks and the
        // name never runs under it; the triangle is half the font height tall.
        if (hasSubMenu)
        {
            const auto arrowSide = font.getHeight() * 0.5f;
            const auto a = r.removeFromRight (r.getHeight()).toFloat().withSizeKeepingCentre (arrowSide * 0.6f, arrowSide);
            juce::Path arrow;
            arrow.addTriangle (a.getX(), a.getY(), a.getRight(), a.getCentreY(), a.getX(), a.getBottom());
            g.fillPath (arrow);
        }

        g.setFont (font);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

        // The shortcut is drawn in 80 % size text, right-aligned 8 px in from the end of the text
        // area.
        if (shortcutKeyText.isNotEmpty())
        {
            g.setFont (font.withHeight (font.getHeight() * 0.8f));
            g.drawText (shortcutKeyText, r.withTrimmedRight (8), juce::Justification::centredRight, true);
        }
    }

    void SkeldaLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
    {
        // Where the items' text starts.
        auto r = area.reduced (1);
        // The same left square is removed as in drawPopupMenuItem, so the header lines up with the
        // items' text.
        r.removeFromLeft (r.getHeight());
        g.setFont (boldFont.withHeight (getPopupMenuFontFor (area.getHeight()).getHeight()));
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        g.drawFittedText (sectionName, r, juce::Justification::centredLeft, 1);
    }

    juce::Font SkeldaLookAndFeel::getPopupMenuFont()
    {
        // One thirty-fifth of the editor height, never under 11: a 700 px editor gives 20.
        return regularFont.withHeight (juce::jmax (11.0f, editorHeight / 35.0f));
    }

    namespace
    {
        // A closing menu window exposes what lay under it, and the window system asks for it to be drawn again; that
        // request was sometimes lost after a choice from a sub-menu, leaving pieces of the menu on the editor. So the
        // covered windows are asked directly, after the menu's own window is gone from the screen.
        struct MenuCoverRepainter : juce::ComponentListener
        {
            // The menu's screen rectangle is converted into each other showing desktop window's
            // coordinates, and only the overlap with that window is repainted.
            static void repaintUnder (juce::Component& menu)
            {
                const auto covered = menu.getScreenBounds();
                auto& desktop = juce::Desktop::getInstance();

                for (int i = 0; i < desktop.getNumComponents(); ++i)
                    if (auto* window = desktop.getComponent (i); window != nullptr && window != &menu && window->isShowing())
                        if (const auto area = window->getLocalArea (nullptr, covered).getIntersection (window->getLocalBounds()); ! area.isEmpty())
                            window->repaint (area);
            }

            // Hiding the menu window is enough to expose what it covered.
            void componentVisibilityChanged (juce::Component& menu) override
            {
                if (! menu.isVisible())
                    repaintUnder (menu);
            }

            // The listener detaches itself before the component goes, then repaints the area the
            // menu covered.
            void componentBeingDeleted (juce::Component& menu) override
            {
                menu.removeComponentListener (this);
                repaintUnder (menu);
            }
        };
    } // namespace

    // One static listener is shared by every menu window; it is added after the stock preparation.
    void SkeldaLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
    {
        // Stateless and never destroyed before the library, so it outlives every menu and every look-and-feel.
        static MenuCoverRepainter repainter;
        juce::LookAndFeel_V3::preparePopupMenuWindow (menuWindow);
        menuWindow.addComponentListener (&repainter);
    }

    // The menu font is capped so a row holds 1.3 times the text height: a 20 px row allows about
    // 15.4. A row height of 0 or less leaves the font unchanged.
    juce::Font SkeldaLookAndFeel::getPopupMenuFontFor (int itemHeight)
    {
        const auto font = getPopupMenuFont();
        return itemHeight > 0 ? font.withHeight (juce::jmin (font.getHeight(), (float) itemHeight / 1.3f)) : font;
    }

    void SkeldaLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
    {
        const auto font = getPopupMenuFontFor (standardMenuItemHeight);

        // Separators are 50 px wide and 0.6 of a font height tall.
        if (isSeparator)
        {
            idealWidth = 50;
            idealHeight = juce::roundToInt (font.getHeight() * 0.6f);
            return;
        }

        // Items take the menu's row height when it is positive, else 1.6 font heights; the width
        // adds two row heights to the text, one for the left mark square and one for the sub-menu
        // arrow square.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.6f);
        idealWidth = font.getStringWidth (text) + idealHeight * 2;
    }

    void SkeldaLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight, const juce::PopupMenu::Options& options)
    {
        // Only a section header asks without the menu's row height, and JUCE adds half again to the height it is
        // given: two thirds of a row come out a row high (a pixel less where thirds do not divide it).
        if (standardMenuItemHeight < 0)
        {
            // The options' row height is used instead; if it is 0 or less the 1.6-font-height
            // fallback applies. A 24 px row gives (48 + 1) / 3 = 16, which JUCE raises back to 24.
            getIdealPopupMenuItemSize (text, false, options.getStandardItemHeight(), idealWidth, idealHeight);
            idealHeight = (2 * idealHeight + 1) / 3;
            return;
        }

        getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        // The background is always filled; the text is drawn only while not editing, since the
        // editor shows it then; the outline is always drawn, in the colour of the current mode.
        g.fillAll (label.findColour (juce::Label::backgroundColourId));

        if (! label.isBeingEdited())
        {
            const auto font = getLabelFont (label);
            const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

            g.setColour (halfIfDisabled (label.findColour (juce::Label::textColourId), isEnabledWithParents (label)));
            g.setFont (font);
            // The allowed line count is the text height over the font height, at least 1: a 40 px
            // area with 12 px text allows 3 lines.
            g.drawFittedText (label.getText(), textArea, label.getJustificationType(), juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
        }

        g.setColour (label.findColour (label.isBeingEdited() ? juce::Label::outlineWhenEditingColourId : juce::Label::outlineColourId));
        g.drawRect (label.getLocalBounds());
    }

    juce::Font SkeldaLookAndFeel::getLabelFont (juce::Label& label)
    {
        return label.getFont();
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        // Bar styles fill the value area directly: horizontally from the left edge to sliderPos,
        // vertically from sliderPos down to the bottom.
        if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        {
            g.setColour (getValueFillColour (slider));
            if (style == juce::Slider::LinearBar)
                g.fillRect (juce::Rectangle<float> ((float) x, (float) y, sliderPos - (float) x, (float) height));
            else
                g.fillRect (juce::Rectangle<float> ((float) x, sliderPos, (float) width, (float) (y + height) - sliderPos));
            return;
        }

        const bool horizontal = slider.isHorizontal();
        const auto thickness = 3.0f;
        const auto bounds = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height);
        // Other linear styles draw a 3 px track centred across the slider's thickness.
        const auto track = horizontal ? bounds.withSizeKeepingCentre (bounds.getWidth(), thickness)
                                      : bounds.withSizeKeepingCentre (thickness, bounds.getHeight());

        g.setColour (halfIfDisabled (slider.findColour (trackColourId), slider.isEnabled()));
        g.fillRect (track);

        // Two-value sliders fill between their two thumbs; single sliders fill from the left or
        // bottom end to the value. The min/max calls keep the rectangle valid whichever end is
        // larger.
        const auto from = slider.isTwoValue() ? minSliderPos : (horizontal ? track.getX() : track.getBottom());
        const auto to = slider.isTwoValue() ? maxSliderPos : sliderPos;
        g.setColour (getValueFillColour (slider));
        g.fillRect (horizontal ? track.withLeft (juce::jmin (from, to)).withRight (juce::jmax (from, to))
                               : track.withTop (juce::jmin (from, to)).withBottom (juce::jmax (from, to)));
    }

    void SkeldaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle, juce::Slider& slider)
    {
        const auto bounds = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height);
        // The arc radius is 45 % of the smaller side; the value angle is interpolated, so start
        // −2.4, end 2.4 and position 0.25 give −1.2.
        const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.45f;
        const auto centre = bounds.getCentre();
        const auto angle = startAngle + sliderPos * (endAngle - startAngle);

        juce::Path track, value;
        track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, true);
        value.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, angle, true);

        // Stroke width is 8 % of the radius but never under 1.5 px; butt ends stop the value arc
        // exactly at its angle.
        const juce::PathStrokeType stroke (juce::jmax (1.5f, radius * 0.08f), juce::PathStrokeType::curved, juce::PathStrokeType::butt);
        g.setColour (halfIfDisabled (slider.findColour (trackColourId), slider.isEnabled()));
        g.strokePath (track, stroke);
        g.setColour (getValueFillColour (slider));
        g.strokePath (value, stroke);
    }

    juce::Font SkeldaLookAndFeel::getSliderPopupFont (juce::Slider&)
    {
        // Same one-thirty-fifth sizing as the popup menu font.
        return regularFont.withHeight (juce::jmax (11.0f, editorHeight / 35.0f));
    }

    //==============================================================================
    juce::Rectangle<int> SkeldaLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
    {
        // Tooltip text is at least 12 px and wraps at 400 px, so long tips grow downwards rather
        // than sideways.
        const auto font = regularFont.withHeight (juce::jmax (12.0f, editorHeight / 35.0f));
        juce::TextLayout layout;
        juce::AttributedString s;
        s.append (tipText, font);
        layout.createLayout (s, 400.0f);

        // Padding is three quarters of a font height on each side horizontally and 0.4 vertically.
        const int w = (int) (layout.getWidth() + font.getHeight() * 1.5f);
        const int h = (int) (layout.getHeight() + font.getHeight() * 0.8f);

        // The tip is placed on the side of the pointer away from the area's centre: right of
        // centre puts it to the left, below centre puts it above; it is then kept inside the
        // parent area.
        return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                     screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                     w,
                                     h)
            .constrainedWithin (parentArea);
    }

    void SkeldaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
        g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
        g.fillRoundedRectangle (bounds, 3.0f);
        g.setColour (findColour (juce::TooltipWindow::outlineColourId));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 3.0f, 1.0f);

        const auto font = regularFont.withHeight (juce::jmax (12.0f, editorHeight / 35.0f));
        juce::AttributedString s;
        s.setJustification (juce::Justification::centred);
        s.append (text, font, findColour (juce::TooltipWindow::textColourId));

        juce::TextLayout layout;
        // The layout is rebuilt here with the same font and half a font height of margin each
        // side, then centred in the box.
        layout.createLayout (s, (float) width - font.getHeight());
        layout.draw (g, bounds);
    }

    //==============================================================================
    void SkeldaLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& dcc)
    {
        // The display component may not be a Component; then colours come from the look-and-feel
        // itself.
        auto* component = dynamic_cast<juce::Component*> (&dcc);

        if (isItemSelected)
            g.fillAll (component != nullptr ? component->findColour (juce::DirectoryContentsDisplayComponent::highlightColourId)
                                            : findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

        // The icon is a square 4 px smaller than the row, placed 2 px in from the top left.
        const int iconSide = height - 4;
        const auto iconArea = juce::Rectangle<float> (2.0f, 2.0f, (float) iconSide, (float) iconSide);

        if (isDirectory)
        {
            // Directories use the component's "iconFolderStyle" property (0 without a component)
            // and the look-and-feel's fill and track colours, not the component's.
            const int style = component != nullptr ? (int) component->getProperties().getWithDefault ("iconFolderStyle", 0) : 0;
            FolderIcons::draw (g, style, iconArea, findColour (fillColourId), findColour (trackColourId));
        }
        else if (icon != nullptr && icon->isValid())
        {
            g.drawImageWithin (*icon, 2, 2, iconSide, iconSide, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }

        const auto textColourId = isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                                 : juce::DirectoryContentsDisplayComponent::textColourId;
        g.setColour (component != nullptr ? component->findColour (textColourId) : findColour (textColourId));
        g.setFont (fileBrowserRowFont (height));

        const int x = fileBrowserRowTextX (height);
        // Only file rows wider than 450 px show size and date: the name runs up to 70 % of the
        // width, the size is right-aligned in 70 to 80 %, the date from 80 % to 8 px before the
        // end.
        if (width > 450 && ! isDirectory)
        {
            const int sizeX = juce::roundToInt ((float) width * 0.7f);
            const int dateX = juce::roundToInt ((float) width * 0.8f);
            g.drawFittedText (filename, x, 0, sizeX - x, height, juce::Justification::centredLeft, 1);
            g.setFont (regularFont.withHeight ((float) height * 0.5f));
            g.drawText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, true);
            g.drawText (fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, true);
        }
        else
        {
            g.drawFittedText (filename, x, 0, width - x, height, juce::Justification::centredLeft, 1);
        }
    }

    int SkeldaLookAndFeel::getFileBrowserRowWidth (const juce::String& name, int rowHeight) const
    {
        // Built from the same text offset and font helpers as drawFileBrowserRow, plus 2 px, so a
        // row of this width shows the whole name.
        return fileBrowserRowTextX (rowHeight) + (int) std::ceil (fileBrowserRowFont (rowHeight).getStringWidthFloat (name)) + 2;
    }

    void SkeldaLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& columnName, int, int width, int height, bool isMouseOver, bool isMouseDown, int columnFlags)
    {
        // Pressing fills the column with the full highlight, hovering with 60 % of its alpha.
        const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);
        if (isMouseDown)
            g.fillAll (highlight);
        else if (isMouseOver)
            g.fillAll (highlight.withMultipliedAlpha (0.6f));

        juce::Rectangle<int> area (width, height);
        area.reduce (4, 0);

        // Sorted columns get an arrow in a right-hand area half the height wide; forwards points
        // up, backwards down. It takes that area from the text.
        if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
        {
            const auto a = area.removeFromRight (height / 2).toFloat().withSizeKeepingCentre (height * 0.3f, height * 0.2f);
            juce::Path arrow;
            if ((columnFlags & juce::TableHeaderComponent::sortedForwards) != 0)
                arrow.addTriangle (a.getX(), a.getBottom(), a.getCentreX(), a.getY(), a.getRight(), a.getBottom());
            else
                arrow.addTriangle (a.getX(), a.getY(), a.getCentreX(), a.getBottom(), a.getRight(), a.getY());

            g.setColour (findColour (fillColourId));
            g.fillPath (arrow);
        }

        g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));
        // Header names are bold at 55 % of the header height.
        g.setFont (boldFont.withHeight ((float) height * 0.55f));
        g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
    }

    void SkeldaLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
    {
        // The resizer takes the fill colour while hovered or dragged, the track colour otherwise.
        const auto colour = findColour ((isMouseOver || isMouseDragging) ? fillColourId : trackColourId);
        const auto side = (float) juce::jmin (w, h);
        const auto thickness = juce::jmax (1.0f, side * 0.08f);

        g.setColour (colour);
        // Steps of 0.3 give lines at 0.3, 0.6 and about 0.9 of the side, three diagonals nested in
        // the bottom-right corner.
        for (float f = 0.3f; f < 1.0f; f += 0.3f)
            g.drawLine ((float) w - side * f, (float) h, (float) w, (float) h - side * f, thickness);
    }

    juce::CaretComponent* SkeldaLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
    {
        // Every caret becomes MyCaretComponent, so carets follow their focus owner's caret colour.
        return new MyCaretComponent (keyFocusOwner);
    }

    juce::Button* SkeldaLookAndFeel::createDocumentWindowButton (int buttonType)
    {
        juce::Path shape;
        const auto crossThickness = 0.15f;

        // Close is a cross of the two diagonals.
        if (buttonType == juce::DocumentWindow::closeButton)
        {
            shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, crossThickness);
            shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, crossThickness);
            return new SkeldaLookAndFeel_DocumentWindowButton ("close", findColour (juce::DocumentWindow::textColourId), shape, shape);
        }

        // Minimise is one horizontal bar across the middle.
        if (buttonType == juce::DocumentWindow::minimiseButton)
        {
            shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, crossThickness);
            return new SkeldaLookAndFeel_DocumentWindowButton ("minimise", findColour (juce::DocumentWindow::textColourId), shape, shape);
        }

        // Maximise is a plus as the first shape; the second shape is two strokes running from near
        // the centre out to opposite corners, turned into a filled outline so both shapes are
        // filled paths.
        if (buttonType == juce::DocumentWindow::maximiseButton)
        {
            shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, crossThickness);
            shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, crossThickness);

            juce::Path fullscreen;
            fullscreen.startNewSubPath (0.45f, 0.55f);
            fullscreen.lineTo (0.0f, 1.0f);
            fullscreen.startNewSubPath (0.55f, 0.45f);
            fullscreen.lineTo (1.0f, 0.0f);
            juce::Path stroked;
            juce::PathStrokeType (crossThickness).createStrokedPath (stroked, fullscreen);
            return new SkeldaLookAndFeel_DocumentWindowButton ("maximise", findColour (juce::DocumentWindow::textColourId), shape, stroked);
        }

        // Any other button type gets no button.
        return nullptr;
    }
} // namespace skelda
