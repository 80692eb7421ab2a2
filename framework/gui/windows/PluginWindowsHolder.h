#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skelda
{
    /** Keeps the editor's floating windows: children of the editor, sized in proportion to it and kept inside it. */
    class PluginWindowsHolder : private juce::ComponentListener
    {
    public:
        /** Width and height of a window as fractions of the editor's; a value not above 0 applies no ratio. */
        struct Ratios
        {
            float width = 0.0f, height = 0.0f;
        };

        explicit PluginWindowsHolder (juce::Component& editor);
        ~PluginWindowsHolder() override;

        /** Adds a hidden window to the editor; it follows the editor's size by its ratios. */
        void addWindow (juce::Component& window, Ratios ratios);
        void setWindowsLookAndFeel (juce::LookAndFeel* lookAndFeel);
        int getNumWindows() const noexcept { return windows.size(); }

        /** The size a window of these ratios takes in an editor of this size; empty when a ratio is not set. */
        static juce::Point<int> sizeFor (Ratios ratios, juce::Point<int> editorSize);

    private:
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;

        struct Entry
        {
            juce::Component::SafePointer<juce::Component> window;
            Ratios ratios;
        };

        juce::Component& editor;
        juce::Array<Entry> windows;
        juce::LookAndFeel* windowsLookAndFeel = nullptr;
    };
}
