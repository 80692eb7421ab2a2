#pragma once

#include "framework/gui/widgets/AnimatedTextButton.h"
#include "framework/gui/widgets/ButtonsListBox.h"
#include "framework/processor/FrozenPresetStateManager.h"

#include <functional>

namespace skelda
{
    class GlobalPreferences;
    class ParamSet;

    /** The freezer panel: one tick box per freezable parameter, ticked while the parameter is frozen, with buttons to
        save, recall and clear the default frozen set, and "Close" while it sits in a window. Message thread only. */
    class PresetsFreezerComponent : public juce::Component,
                                    public juce::Button::Listener,
                                    public ButtonsListBox::Listener,
                                    public FrozenPresetStateManager::Listener
    {
    public:
        /** Layout hook of the look-and-feel; the default is the framework's proportional layout. */
        class SkeldaLookAndFeelMethods
        {
        public:
            virtual ~SkeldaLookAndFeelMethods() = default;
            virtual void layoutPresetsFreezerComponent (PresetsFreezerComponent& panel, juce::Label& label, ButtonsListBox& list,
                                                        juce::Button& saveAsDefault, juce::Button& recallDefault,
                                                        juce::Button& clearAll, juce::Button& close);
        };

        /** The display name of a host parameter that the parameter set does not hold; empty when there is none. */
        using HostParameterName = std::function<juce::String (const juce::String& id)>;

        /** Rows follow parameterIds, the list the frozen state walks, skipping parameters that cannot be frozen.
            The preferences are read at each click, so the holder may reopen its file meanwhile. */
        PresetsFreezerComponent (FrozenPresetStateManager& frozen, ParamSet& params, GlobalPreferences& preferences,
                                 const juce::StringArray& parameterIds, HostParameterName hostParameterName = {});
        ~PresetsFreezerComponent() override;

        /** The parameter id of each row, in row order. */
        const juce::StringArray& getRowIds() const noexcept { return rowIds; }
        ButtonsListBox& getList() noexcept { return list; }
        juce::Label& getLabel() noexcept { return label; }
        juce::Button& getSaveAsDefaultButton() noexcept { return saveAsDefaultButton; }
        juce::Button& getRecallDefaultButton() noexcept { return recallDefaultButton; }
        juce::Button& getClearAllButton() noexcept { return clearAllButton; }
        juce::Button& getCloseButton() noexcept { return closeButton; }

        void frozenStateChanged (FrozenPresetStateManager* manager, const juce::String& id, bool frozen) override;
        void buttonsListBoxRowChanged (ButtonsListBox*, const juce::String&, int) override {}
        void buttonsListBoxSelectionChanged (ButtonsListBox* box, const juce::StringArray& texts, const juce::Array<bool>& selected) override;
        void buttonClicked (juce::Button*) override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override { resized(); }
        void parentHierarchyChanged() override { resized(); }

    private:
        FrozenPresetStateManager* getFrozen() const;
        void buildRows (const juce::StringArray& parameterIds, const HostParameterName& hostParameterName);

        // Weak: the processor owns the managers, and a window's teardown order is not ours to rely on.
        juce::WeakReference<PresetStateManager> frozenState, paramSet;
        GlobalPreferences& preferences;
        juce::Label label;
        AnimatedTextButton saveAsDefaultButton, recallDefaultButton, clearAllButton, closeButton;
        ButtonsListBox list { ButtonsListBox::tickBoxRows };
        juce::StringArray rowIds;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsFreezerComponent)
    };
} // namespace skelda
