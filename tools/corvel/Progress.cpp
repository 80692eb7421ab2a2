/*
 * Draws a text progress bar on standard error by rewriting one terminal line with a carriage
 * return and an erase-to-end-of-line escape. update skips its drawing until a second has passed
 * and at most every 100 ms, and clear erases the line before other output is printed.
 */
#include "corvel/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace nv::corvel::cli
{
    Progress::Progress (bool allowed)
        : enabled (allowed && ::isatty (STDERR_FILENO) != 0),
          start (juce::Time::getMillisecondCounterHiRes())
    {
    }

    Progress::~Progress() { clear(); }

    juce::String Progress::clock (double seconds)
    {
        const auto s = juce::roundToInt (juce::jmax (0.0, seconds));
        // Minutes are not wrapped into hours, so 3725 seconds reads 62:05.
        return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
    }

    void Progress::update (juce::int64 done, juce::int64 total)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        const auto elapsed = (now - start) / 1000.0;

        // lastDraw starts at zero, so the first call past the one-second mark always draws; a
        // skipped call leaves lastDraw unchanged.
        if (! enabled || elapsed < 1.0 || now - lastDraw < 100.0 || total <= 0)
            return;

        lastDraw = now;
        const auto fraction = juce::jlimit (0.0, 1.0, double (done) / double (total));
        constexpr int width = 30;
        const auto filled = juce::roundToInt (fraction * width);
        // Remaining time extrapolates the rate so far: 20 s elapsed at 25 % gives 20 × 0.75 / 0.25
        // = 60 s left, and nothing done shows 0:00.
        const auto remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;

        const auto line = "\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled) + "] "
                          + juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) + "%  " + clock (elapsed)
                          + " elapsed, " + clock (remaining) + " left \033[K";
        std::fputs (line.toRawUTF8(), stderr);
        std::fflush (stderr);
        visible = true;
    }

    void Progress::clear()
    {
        if (! visible)
            return;

        std::fputs ("\r\033[K", stderr);
        std::fflush (stderr);
        visible = false;
    }
}
