#pragma once

#include <optional>
#include <utility>

/** The size, in its window's pixels, of the editor shown in the UI window `widget` (the native window the UI entry
    handed the host) when it differs from the window's own, or nothing. Message thread only. */
std::optional<std::pair<int, int>> corvelLv2EditorSizeIfUnlikeItsWindow (void* widget);

/** Runs `call (data)` on the message thread once the current call has returned. */
void corvelLv2CallAsync (void (*call) (void*), void* data);
