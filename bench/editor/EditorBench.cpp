// The editor's costs, measured in a process of their own because the first opening is the one a user waits for:
// opening (construction to the first full paint at the default size), the first time and after; the CPU an open
// editor at rest takes on a desktop; the resident memory each open editor adds. Run under an X display.
#include "plugin/gui/CorvelEditor.h"
#include "processor/CorvelProcessor.h"

#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <vector>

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
    CorvelProcessor processor;

    const auto first = openAndPaintMs (processor);
    std::vector<double> later;

    for (int i = 0; i < 30; ++i)
        later.push_back (openAndPaintMs (processor));

    std::sort (later.begin(), later.end());
    std::cout << "open to first paint, first in process: " << first << " ms\n";
    std::cout << "open to first paint, later (median of 30): " << later[later.size() / 2] << " ms\n";

    // At rest on the desktop: timers tick, nothing changes.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        const auto cpuStart = cpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10000);
        const auto share = (cpuSeconds() - cpuStart) / ((juce::Time::getMillisecondCounterHiRes() - wallStart) * 1e-3);
        std::cout << "open editor at rest: " << share * 100.0 << " % of a core\n";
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
