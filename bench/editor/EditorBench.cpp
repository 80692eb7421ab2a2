// The editor's costs, measured in a process of their own because the first opening is the one a user waits for:
// opening (construction to the first full paint at the default size), the first time and after; the CPU an open
// editor at rest takes on a desktop; the resident memory each open editor adds. Run under an X display.
#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "processor/CorvelProcessor.h"

#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <vector>

using namespace nv::corvel;

namespace
{
    double cpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    }

    double residentMiB()
    {
        juce::StringArray fields;
        fields.addTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", "");
        return fields[1].getDoubleValue() * (double) getpagesize() / (1024.0 * 1024.0);
    }

    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }

    // The main view at the default size with 1000 resonators: a full repaint (every cached curve view drawn again),
    // and a point drag on the density curve, from the mouse event through the spectrum rebuild to the repainted view.
    void mainViewCosts (CorvelProcessor& processor)
    {
        // A room: a drawn density curve, so that every drag moves resonators.
        processor.getPresetManager().loadPresetFile (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/Rooms and Bodies/Concert Hall.nvpreset"), nullptr);
        processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 1000.0);
        std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        auto& main = editor->getMainComponent();
        main.refresh();
        juce::Image image (juce::Image::ARGB, main.getWidth(), main.getHeight(), true);

        const auto paintAll = [&] (bool invalidateAll) {
            if (invalidateAll)
                for (auto view : { CorvelMainComponent::densityView, CorvelMainComponent::decayView, CorvelMainComponent::gainsView })
                    main.getCurveView (view).repaint();

            juce::Graphics g (image);
            main.paintEntireComponent (g, true);
        };

        std::vector<double> repaints;

        for (int i = 0; i < 31; ++i)
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            paintAll (true);
            repaints.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        std::cout << "main view, full repaint at " << main.getWidth() << " x " << main.getHeight() << " with "
                  << main.getResonatorDisplay().getCount() << " resonators (median of 31): " << median (repaints) << " ms\n";

        auto& curve = main.getCurveView (CorvelMainComponent::densityView).getFunctionEditor();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto event = [&] (juce::Point<float> at, juce::Point<float> down) {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (source, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &curve, &curve, now, down, now, 1, true);
        };

        // A new point in the middle, then drags of it up and down by a few pixels, each drawn as the next frame.
        const auto down = curve.getLocalBounds().getCentre().toFloat();
        curve.mouseDown (event (down, down));
        std::vector<double> drags;
        int redrawn = 0;

        for (int i = 0; i < 61; ++i)
        {
            const auto at = down + juce::Point<float> ((float) (i % 7), (float) (i % 2 == 0 ? -6 : 6));
            const auto start = juce::Time::getMillisecondCounterHiRes();
            curve.mouseDrag (event (at, down));
            redrawn += main.refresh() ? 1 : 0;
            paintAll (false);
            drags.push_back (juce::Time::getMillisecondCounterHiRes() - start);
        }

        curve.mouseUp (event (down, down));
        std::cout << "main view, point drag on the density curve to the repainted view (median of 61, " << redrawn
                  << " moved the bars): " << median (drags) << " ms\n";
    }

    double openAndPaintMs (CorvelProcessor& processor)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

int main()
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // No update check: a benchmark never asks the real site.
    skelda::PluginEditor::releaseNotesURLForTests = [] { return juce::String(); };
    // As a host does: the instance comes from the plug-in's entry, and the message loop runs before the user opens it.
    std::unique_ptr<CorvelProcessor> instance (dynamic_cast<CorvelProcessor*> (createPluginFilter()));
    auto& processor = *instance;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto first = openAndPaintMs (processor);
    std::vector<double> later;

    for (int i = 0; i < 30; ++i)
        later.push_back (openAndPaintMs (processor));

    std::sort (later.begin(), later.end());
    std::cout << "open to first paint, first in process: " << first << " ms\n";
    std::cout << "open to first paint, later (median of 30): " << later[later.size() / 2] << " ms\n";

    mainViewCosts (processor);

    // At rest on the desktop: timers tick, nothing changes. The instance's own share (its program-change poll) is
    // measured first, without an editor, so that the editor's share is the difference.
    const auto restShare = [] (int milliseconds) {
        const auto cpuStart = cpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return (cpuSeconds() - cpuStart) / ((juce::Time::getMillisecondCounterHiRes() - wallStart) * 1e-3);
    };
    {
        const auto withoutEditor = restShare (10000);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        const auto withEditor = restShare (10000);
        std::cout << "at rest: instance alone " << withoutEditor * 100.0 << " % of a core, with its editor open "
                  << withEditor * 100.0 << " %: the editor's share " << (withEditor - withoutEditor) * 100.0 << " %\n";
    }

    // Each further editor, its instance already there.
    {
        std::vector<std::unique_ptr<CorvelProcessor>> processors;
        std::vector<std::unique_ptr<juce::AudioProcessorEditor>> editors;

        for (int i = 0; i < 9; ++i)
            processors.push_back (std::make_unique<CorvelProcessor>());

        const auto open = [&] (CorvelProcessor& p) {
            editors.emplace_back (p.createEditor());
            editors.back()->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editors.back()->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        };

        // The first editor brings the shared fonts and look-and-feels, which later ones share.
        open (*processors[0]);
        const auto before = residentMiB();

        for (int i = 1; i < 9; ++i)
            open (*processors[(size_t) i]);

        std::cout << "each further open editor adds: " << (residentMiB() - before) / 8.0 << " MiB resident\n";
        editors.clear();
        processors.clear();
    }

    return 0;
}
