#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace testing_support
{
    /** Drags files onto a window as a file manager does, through the X server's drag-and-drop protocol (XDND 3), on a
        connection of its own: it offers the files' names when asked and follows the window's answers. Waits run the
        message loop, so that the window under test answers meanwhile. */
    class XdndSource
    {
    public:
        XdndSource();
        ~XdndSource();

        bool isOpen() const noexcept;

        /** Enters the window with the files and moves over the given point of it (in the window's own pixels), then one
            pixel further once the window has had the names. Whether the window offers the drop; false when it never
            answered. */
        bool dragOver (unsigned long window, const juce::StringArray& files, juce::Point<int> at);
        /** Drops what was offered and waits until the window has taken it; false when it did not say it had. */
        bool drop();
        /** Leaves the window, as a source does when its drop was refused. */
        void leave();

    private:
        struct Connection;
        std::unique_ptr<Connection> x;
    };
}
