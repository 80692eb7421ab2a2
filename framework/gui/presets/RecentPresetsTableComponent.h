#pragma once

#include "framework/gui/presets/PresetInfoComponent.h"
#include "framework/gui/presets/PresetsTable.h"

namespace skelda
{
    /** The "recent" tab: a table of the manager's recent presets above an information panel. */
    class RecentPresetsTableComponent : public juce::Component
    {
    public:
        RecentPresetsTableComponent (PresetFileManager& manager, juce::UndoManager* undoManager);

        /** Lists the presets that still exist, most recent first. */
        void setPresets (const juce::StringArray& paths);

        PresetsTable& getTable() noexcept { return table; }
        PresetInfoComponent& getInfo() noexcept { return info; }

        void resized() override;

    private:
        PresetsTable table;
        PresetInfoComponent info;
        juce::StretchableLayoutManager layout;
        juce::StretchableLayoutResizerBar bar { &layout, 1, false };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentPresetsTableComponent)
    };
} // namespace skelda
