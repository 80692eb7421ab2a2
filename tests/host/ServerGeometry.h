#pragma once

#include <optional>
#include <utility>

namespace host
{
    /** The size the X server holds for a top-level window (its native handle), asked on a connection of its own: what
        the window manager has granted, which a window's own idea of its size runs ahead of. Empty without a display. */
    std::optional<std::pair<int, int>> serverWindowSize (void* nativeHandle);
}
