/*
 * Shows the freezable parameters as a multi-select list whose checked rows are the frozen
 * parameters, kept in step with the frozen-state manager in both directions. The rows are built
 * once from the given ids, and rowIds holds the id of each row at the same index. Selection
 * changes are written to the manager, and the manager's own changes select or deselect the
 * matching row. Buttons save or recall the frozen set through the preferences file, unfreeze
 * everything, or close the window holding the panel. Placement comes from a look-and-feel hook
 * with a default layout scaled to the panel's height.
 */
#include "framework/gui/presets/PresetsFreezerComponent.h"

#include "framework/lookandfeel/ColourFallbacks.h"
#include "framework/lookandfeel/SkeldaLookAndFeel.h"
#include "framework/params/ParamSet.h"
#include "framework/state/GlobalPreferences.h"

#include <cmath>

namespace skelda
{
    namespace
    {
        // std::lround rounds halves away from zero, e.g. 2.5 gives 3.
        int roundToPixels (double v) { return (int) std::lround (v); }

        // Only unaccented Latin letters count: "Gain 2" passes, while "123" or a name written only
        // in other scripts does not.
        bool containsAsciiLetter (const juce::String& text)
        {
            for (auto c : text)
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    return true;

            return false;
        }
    } // namespace

    // Sizes scale with the height. Example: a 400 x 600 panel gives d 20, an 80-pixel label with
    // font height 30, l 44, s 8, F 360 and q 120, so the list sits at x 28, y 80, 352 x 400; the
    // button rows start at y 496 and 548, 44 high, the right column is at least 176 wide and the
    // left one takes the rest less the 8-pixel gap.
    void PresetsFreezerComponent::SkeldaLookAndFeelMethods::layoutPresetsFreezerComponent (
        PresetsFreezerComponent& panel, juce::Label& label, ButtonsListBox& list, juce::Button& saveAsDefault,
        juce::Button& recallDefault, juce::Button& clearAll, juce::Button& close)
    {
        const auto W = panel.getWidth();
        const auto H = panel.getHeight();

        const auto d = roundToPixels (0.033 * H);
        const auto labelHeight = juce::jmin (H, 4 * d);
        label.setBounds (0, 0, W, labelHeight);
        label.setFont (label.getFont().withHeight ((float) juce::jmax (1, d) * 1.5f));

        const auto R = juce::jmax (0, H - labelHeight);
        const auto l = roundToPixels (0.073 * H);
        const auto s = roundToPixels (0.013 * H);
        const auto F = juce::jmax (0, W - 2 * d);
        const auto D = F - s;
        const auto q = juce::jmin (4 * s + 2 * l, R);

        list.setMinimumRowHeight (2 * d);
        list.setBounds (d + s, labelHeight, juce::jmax (0, D), R - q);

        const auto top = list.getBottom() + juce::jmin (2 * s, q);
        // Text buttons are measured for the button height l; any other button keeps its current
        // width.
        const auto bestWidth = [l] (juce::Button& b) {
            auto* text = dynamic_cast<juce::TextButton*> (&b);
            return text != nullptr ? text->getBestWidthForHeight (l) : b.getWidth();
        };
        const auto rightWidth = juce::jmin (F, juce::jmax (D / 2, bestWidth (saveAsDefault), bestWidth (recallDefault)));
        const auto rightX = d + F - rightWidth;
        const auto leftWidth = juce::jmax (0, F - rightWidth - s);

        saveAsDefault.setBounds (rightX, top, rightWidth, l);
        recallDefault.setBounds (rightX, top + l + s, rightWidth, l);
        clearAll.setBounds (d, top, leftWidth, l);
        close.setBounds (d, top + l + s, leftWidth, l);
    }

    //==============================================================================
    PresetsFreezerComponent::PresetsFreezerComponent (FrozenPresetStateManager& frozen, ParamSet& params, GlobalPreferences& prefs,
                                                      const juce::StringArray& parameterIds, HostParameterName hostParameterName)
        : frozenState (&frozen),
          paramSet (&params),
          preferences (prefs),
          saveAsDefaultButton ("saveAsDefault"),
          recallDefaultButton ("recallDefault"),
          clearAllButton ("clearAll"),
          closeButton ("close")
    {
        label.setName ("freezerLabel");
        label.setText (TRANS ("Checked parameters will not get changed when loading presets"), juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        label.getProperties().set ("fontScale", 0.5);
        addAndMakeVisible (label);

        saveAsDefaultButton.setButtonText (TRANS ("Save As Default"));
        recallDefaultButton.setButtonText (TRANS ("Recall Default"));
        clearAllButton.setButtonText (TRANS ("Clear all"));
        closeButton.setButtonText (TRANS ("Close"));

        // All four are added hidden; three are shown at once, and Close's visibility is decided in
        // resized.
        for (auto* b : { &saveAsDefaultButton, &recallDefaultButton, &clearAllButton, &closeButton })
        {
            b->addListener (this);
            addChildComponent (*b);
        }

        saveAsDefaultButton.setVisible (true);
        recallDefaultButton.setVisible (true);
        clearAllButton.setVisible (true);

        list.setName ("freezerList");
        list.setMultipleSelection (true);
        addAndMakeVisible (list);

        // The list listener is registered after the rows carry the manager's frozen state, so
        // building them cannot reach buttonsListBoxSelectionChanged.
        buildRows (parameterIds, hostParameterName);

        frozen.addListener (static_cast<FrozenPresetStateManager::Listener*> (this));
        list.addListener (this);
    }

    PresetsFreezerComponent::~PresetsFreezerComponent()
    {
        list.removeListener (this);

        if (auto* frozen = getFrozen())
            frozen->removeListener (static_cast<FrozenPresetStateManager::Listener*> (this));
    }

    // Returns null when frozenState holds nothing; every caller checks for that.
    FrozenPresetStateManager* PresetsFreezerComponent::getFrozen() const
    {
        return static_cast<FrozenPresetStateManager*> (frozenState.get());
    }

    // Parameters known to the ParamSet are listed only when freezable, under their own name; other
    // ids are named through the host callback and kept only if the name has an ASCII letter. Rows
    // start selected when already frozen.
    void PresetsFreezerComponent::buildRows (const juce::StringArray& parameterIds, const HostParameterName& hostParameterName)
    {
        auto* params = static_cast<ParamSet*> (paramSet.get());
        auto* frozen = getFrozen();

        for (const auto& id : parameterIds)
        {
            juce::String text;

            if (auto* param = params != nullptr ? params->getParam (id) : nullptr)
            {
                if (! param->isFreezable())
                    continue;

                text = param->name;
            }
            else
            {
                text = hostParameterName != nullptr ? hostParameterName (id) : juce::String();

                if (! containsAsciiLetter (text))
                    continue;
            }

            if (text.isEmpty())
                continue;

            list.addRow (TRANS (text));
            rowIds.add (id);

            if (frozen != nullptr && frozen->isFrozen (id))
                list.selectRow (rowIds.size() - 1, false);
        }
    }

    void PresetsFreezerComponent::frozenStateChanged (FrozenPresetStateManager*, const juce::String& id, bool frozen)
    {
        // Ids without a row, such as skipped parameters, are ignored.
        const auto row = rowIds.indexOf (id);

        if (row < 0)
            return;

        if (frozen)
            list.selectRow (row, false);
        else
            list.deselectRow (row);
    }

    void PresetsFreezerComponent::buttonsListBoxSelectionChanged (ButtonsListBox*, const juce::StringArray&, const juce::Array<bool>& selected)
    {
        auto* frozen = getFrozen();

        if (frozen == nullptr)
            return;

        // The copy guards against rows changing while the manager tells its listeners.
        const auto ids = rowIds;

        // Rows and the selected flags match by index; the loop stops at the shorter of the two.
        for (int i = 0; i < ids.size() && i < selected.size(); ++i)
            frozen->setFrozen (ids[i], selected[i]);
    }

    void PresetsFreezerComponent::buttonClicked (juce::Button* button)
    {
        // Close is handled before the manager check, so it works even without a manager.
        if (button == &closeButton)
        {
            // The window may delete this panel: nothing may follow.
            if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
                window->closeButtonPressed();

            return;
        }

        auto* frozen = getFrozen();

        if (frozen == nullptr)
            return;

        if (button == &saveAsDefaultButton)
            frozen->saveFrozenAsDefault (preferences.getFile());
        else if (button == &recallDefaultButton)
            frozen->recallDefaultFrozen (preferences.getFile());
        else if (button == &clearAllButton)
            frozen->unfreezeAll();
    }

    void PresetsFreezerComponent::paint (juce::Graphics& g)
    {
        // The list sits in a rounded box drawn 4 % darker than the panel background with an
        // outline 8 % darker.
        const auto id = SkeldaLookAndFeel::panelBackgroundColourId;
        const auto background = colourOr (*this, id, defaultPanelBackground);

        auto* skeldaLookAndFeel = dynamic_cast<SkeldaLookAndFeel*> (&getLookAndFeel());
        // High-resolution looks draw a half-pixel outline, others one pixel.
        const auto lineThickness = skeldaLookAndFeel != nullptr && skeldaLookAndFeel->isHighResolution() ? 0.5f : 1.0f;

        const auto listArea = list.getBounds();
        // The box reaches 5 pixels left of the list and 1 pixel above and below it, and is inset
        // by half the line so the stroke stays inside.
        const auto box = juce::Rectangle<int> (listArea.getX() - 5, listArea.getY() - 1, listArea.getWidth() + 5, listArea.getHeight() + 2)
                             .toFloat()
                             .reduced (lineThickness * 0.5f);

        g.setColour (background.darker (0.04f));
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (background.darker (0.08f));
        g.drawRoundedRectangle (box, 2.0f, lineThickness);
    }

    void PresetsFreezerComponent::resized()
    {
        // "Close" only makes sense where there is a window to close.
        closeButton.setVisible (findParentComponentOfClass<juce::DocumentWindow>() != nullptr);

        // Same hook lookup as in the tabbed browser: the look and feel's layout when it provides
        // one, else a shared default.
        static SkeldaLookAndFeelMethods defaults;
        auto* hooks = dynamic_cast<SkeldaLookAndFeelMethods*> (&getLookAndFeel());
        (hooks != nullptr ? hooks : &defaults)
            ->layoutPresetsFreezerComponent (*this, label, list, saveAsDefaultButton, recallDefaultButton, clearAllButton, closeButton);

        // The box painted around the list follows the list's new bounds, so the panel is redrawn
        // after each layout.
        repaint();
    }
} // namespace skelda
