#include "FuzzTargets.h"
#include "FuzzWorld.h"
#include "processor/CurveFiles.h"

#include <cmath>

using namespace nv::corvel;

namespace corvel_fuzz
{
    int curveFile (const std::uint8_t* data, std::size_t size)
    {
        auto& world = FuzzWorld::get();
        auto& processor = world.processor();
        auto& function = processor.getSpectrumBuilder().getDensityFunction();

        // One curve file manager over the processor's own curve, as a curve view holds it.
        static skelda::PresetFileManager manager (CurveFiles::makeManagerOptions (processor.getName(), processor.getVersionText()), function,
                                                  nullptr, processor.getGlobalPreferences());
        static juce::UndoManager undoManager;

        const auto file = manager.getUserRoot().getChildFile ("fuzz/input.curv");

        if (! file.getParentDirectory().createDirectory().wasOk() || ! file.replaceWithData (data, size))
            return 0;

        const auto before = function.getPoints();
        undoManager.clearUndoHistory();
        const auto loaded = CurveFiles::load (manager, file, function, &undoManager);
        const auto points = function.getPoints();

        // A refused file leaves the curve exactly as it was, and says why.
        if (loaded.failed() && (points != before || loaded.getErrorMessage().isEmpty() || undoManager.canUndo()))
            __builtin_trap();

        if (points.size() < 2 || points.size() > CurveFiles::maxPoints)
            __builtin_trap();

        for (int i = 0; i < points.size(); ++i)
            if (! (points[i].x >= 0.0f && points[i].x <= 1.0f && points[i].y >= 0.0f && points[i].y <= 1.0f)
                || (i > 0 && points[i].x < points[i - 1].x))
                __builtin_trap();

        std::array<float, 500> samples {};
        function.sample (samples.data(), static_cast<int> (samples.size()));

        for (const auto v : samples)
            if (! std::isfinite (v))
                __builtin_trap();

        // One undo step brings the previous curve back, so the next input starts where this one did.
        if (loaded.wasOk() && (! undoManager.undo() || function.getPoints() != before))
            __builtin_trap();

        return 0;
    }
}
