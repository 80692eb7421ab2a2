/*
 * Shows the manager's recent presets in a table stacked over a resizer bar and an information
 * panel, using the presets browser's vertical layout helper; setPresets filters out missing files
 * before the table sees the list.
 */
#include "framework/gui/presets/RecentPresetsTableComponent.h"

#include "framework/gui/presets/PresetsBrowserComponent.h"

namespace skelda
{
    RecentPresetsTableComponent::RecentPresetsTableComponent (PresetFileManager& manager, juce::UndoManager* undoManager)
        : table (manager, undoManager)
    {
        PresetsBrowserComponent::SmallVerticalCompHolder::setUpLayout (layout);
        addAndMakeVisible (table);
        addAndMakeVisible (bar);
        addAndMakeVisible (info);
    }

    void RecentPresetsTableComponent::setPresets (const juce::StringArray& paths)
    {
        // The recent list outlives files deleted or moved behind the manager's back.
        juce::StringArray existing;

        // Input order is kept, so a list given newest first stays newest first; if every file is
        // missing, the table receives an empty list.
        for (const auto& path : paths)
            if (juce::File (path).existsAsFile())
                existing.add (path);

        table.setPresets (existing);
    }

    void RecentPresetsTableComponent::resized()
    {
        // The three children are restacked below the browser's top gap on every resize.
        PresetsBrowserComponent::SmallVerticalCompHolder::stack (layout, table, bar, info, getLocalBounds().withTrimmedTop (PresetsBrowserComponent::topGap));
    }
} // namespace skelda
