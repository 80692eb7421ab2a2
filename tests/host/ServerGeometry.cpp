// Apart from the tests: Xlib's macros (None, Bool, Window) clash with JUCE's names.
#include "ServerGeometry.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace host
{
    std::optional<std::pair<int, int>> serverWindowSize (void* nativeHandle)
    {
        // Being static, the display is opened once on the first call and kept. If opening fails,
        // it stays null and every call returns empty.
        static Display* const display = XOpenDisplay (nullptr);

        if (display == nullptr || nativeHandle == nullptr)
            return std::nullopt;

        ::Window root {};
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;

        // The handle's bits are used as the X window id, and XGetGeometry returns zero when it
        // cannot read that window.
        if (XGetGeometry (display, (::Window) reinterpret_cast<std::uintptr_t> (nativeHandle), &root, &x, &y, &width, &height, &border, &depth) == 0)
            return std::nullopt;

        return std::pair { (int) width, (int) height };
    }
}
