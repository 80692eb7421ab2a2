#include "framework/gui/windows/PluginWindowsHolder.h"

namespace skelda
{
    PluginWindowsHolder::PluginWindowsHolder (juce::Component& e) : editor (e) { editor.addComponentListener (this); }

    PluginWindowsHolder::~PluginWindowsHolder()
    {
        editor.removeComponentListener (this);

        for (auto& entry : windows)
            if (auto* w = entry.window.getComponent())
                w->setLookAndFeel (nullptr);
    }

    void PluginWindowsHolder::addWindow (juce::Component& window, Ratios ratios)
    {
        windows.add ({ &window, ratios });
        window.setLookAndFeel (windowsLookAndFeel);
        editor.addChildComponent (window);
    }

    void PluginWindowsHolder::setWindowsLookAndFeel (juce::LookAndFeel* lookAndFeel)
    {
        windowsLookAndFeel = lookAndFeel;

        for (auto& entry : windows)
            if (auto* w = entry.window.getComponent())
                w->setLookAndFeel (lookAndFeel);
    }

    juce::Point<int> PluginWindowsHolder::sizeFor (Ratios ratios, juce::Point<int> editorSize)
    {
        if (ratios.width <= 0.0f || ratios.height <= 0.0f)
            return {};

        return { static_cast<int> (ratios.width * static_cast<float> (editorSize.x)),
                 static_cast<int> (ratios.height * static_cast<float> (editorSize.y)) };
    }

    void PluginWindowsHolder::componentMovedOrResized (juce::Component&, bool, bool wasResized)
    {
        if (! wasResized)
            return;

        for (auto& entry : windows)
        {
            auto* w = entry.window.getComponent();

            if (w == nullptr)
                continue;

            auto bounds = w->getBounds();
            const auto size = sizeFor (entry.ratios, { editor.getWidth(), editor.getHeight() });

            if (! size.isOrigin())
                bounds.setSize (size.x, size.y);

            w->setBounds (bounds.constrainedWithin (editor.getLocalBounds()));
        }
    }
}
