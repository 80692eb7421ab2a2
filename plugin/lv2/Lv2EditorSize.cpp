// Apart from the entries: the entry file speaks only LV2's C interfaces.
#include "Lv2EditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Looks through the desktop's top-level components for the one whose native handle is `widget`,
// then takes the first AudioProcessorEditor among that window's direct children.
std::optional<std::pair<int, int>> corvelLv2EditorSizeIfUnlikeItsWindow (void* widget)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr || window->getWindowHandle() != widget)
            continue;

        for (auto* child : window->getChildren())
            if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (child))
            {
                // The editor's bounds are converted into the window's coordinates, so an offset or
                // scaled editor is measured as the window sees it.
                const auto area = window->getLocalArea (editor, editor->getLocalBounds());
                // Equal sizes give nothing, so a window that already fits asks the host for no
                // resize.
                if (area.getWidth() == window->getWidth() && area.getHeight() == window->getHeight())
                    return std::nullopt;
                return std::pair { area.getWidth(), area.getHeight() };
            }
    }

    return std::nullopt;
}

void corvelLv2CallAsync (void (*call) (void*), void* data)
{
    // Only the pointers are captured: `data` must still be valid when the message thread runs the
    // call.
    juce::MessageManager::callAsync ([call, data] { call (data); });
}
