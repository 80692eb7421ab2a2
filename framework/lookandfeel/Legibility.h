// The smallest text and icons the editor draws. Its layout is fractions of its size, which at the smallest sizes
// give captions of 5 pixels and icons of 8; these floors stop the fractions there. They lie below what the fractions
// give at the default size, so the default and larger sizes are drawn as before.
#pragma once

#include <algorithm>

namespace skelda::legibility
{
    /** Font height, in pixels. */
    inline constexpr float minimumTextHeight = 8.0f;
    /** Side of an icon button, in pixels. */
    inline constexpr int minimumIconSide = 12;

    inline float textHeight (float fromLayout) noexcept { return std::max (minimumTextHeight, fromLayout); }
    inline int iconSide (int fromLayout) noexcept { return std::max (minimumIconSide, fromLayout); }
    /** Whether the layout's font is below the floor, so that what holds the text must grow with it. */
    inline bool textFloored (float fromLayout) noexcept { return fromLayout < minimumTextHeight; }
} // namespace skelda::legibility
