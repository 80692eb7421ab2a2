// The editor's costs, measured in a process of their own because the first opening is the one a user waits for:
// opening (construction to the first full paint at the default size), the first time and after; the CPU an open
// editor at rest takes on a desktop; the resident memory each open editor adds; the message thread's share while
// sound plays through a ringing preset, at each size (`--playing` runs that part alone). Run under an X display.
#include "framework/gui/editor/EditorSizeRules.h"
#include "plugin/gui/CorvelEditor.h"
#include "plugin/gui/CorvelMainComponent.h"
#include "processor/CorvelProcessor.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>
#include <thread>
#include <vector>

namespace juce
{
    // JUCE's own: dispatches the next message, waiting for one unless told to return.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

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

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // A host's message loop sleeps until the next event. JUCE's runDispatchLoopUntil wakes every millisecond when idle,
    // which costs about two per cent of a core here and would be counted as the editor's.
    void runHostLoop (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Counts the paints of the area it covers: laid over a curve view's plot, how often the ringing bars are drawn.
    struct PaintCounter : juce::Component
    {
        PaintCounter() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };

    // What a host does while the user listens: blocks of 512 samples at 48 kHz, in real time, carrying a metronome's
    // click (a 10 ms tone burst) twice a second.
    class PlayingHost
    {
    public:
        static constexpr double rate = 48000.0;
        static constexpr int block = 512;

        explicit PlayingHost (CorvelProcessor& p) : processor (p)
        {
            processor.setRateAndBufferSizeDetails (rate, block);
            processor.prepareToPlay (rate, block);
            audio = std::thread ([this] { run(); });
        }

        ~PlayingHost()
        {
            running = false;
            audio.join();
            processor.releaseResources();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            const auto period = std::chrono::microseconds ((int) std::lround (1e6 * block / rate));
            auto next = std::chrono::steady_clock::now();
            constexpr int beat = (int) rate / 2, burst = (int) rate / 100;

            for (juce::int64 start = 0; running; start += block)
            {
                for (int i = 0; i < block; ++i)
                {
                    const auto inBeat = (int) ((start + i) % beat);
                    const auto window = inBeat < burst ? std::sin (juce::MathConstants<double>::pi * inBeat / burst) : 0.0;
                    const auto v = (float) (0.5 * window * std::sin (2.0 * juce::MathConstants<double>::pi * 880.0 * inBeat / rate));
                    buffer.setSample (0, i, v);
                    buffer.setSample (1, i, v);
                }

                processor.processBlock (buffer, midi);
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        CorvelProcessor& processor;
        std::atomic<bool> running { true };
        std::thread audio;
    };

    // The message thread's share of a core, and the density plot's paints a second, over a few seconds of sound
    // through "Concert Hall" at 1000 resonators with the ringing shown: at the smallest, default and largest sizes,
    // then at the default size with the preferences window over the editor.
    void playingCosts (CorvelProcessor& processor)
    {
        processor.getPresetManager().loadPresetFile (juce::File (CORVEL_SOURCE_DIR).getChildFile ("resources/presets/Rooms and Bodies/Concert Hall.nvpreset"), nullptr);
        processor.getParams().numModes->setValue (skelda::Param::fromHost, nullptr, 1000.0);
        const PlayingHost host (processor);
        const auto messageThreadShare = [] (int milliseconds) {
            const auto cpuBefore = threadCpuSeconds();
            const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
            runHostLoop (milliseconds);
            return (threadCpuSeconds() - cpuBefore) / ((juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1e-3);
        };

        // The instance's own share (its program-change poll), so that the editor's is the difference.
        runHostLoop (1000);
        const auto alone = messageThreadShare (5000);
        std::cout << "playing, no editor: the instance's message thread " << alone * 100.0 << " % of a core\n";

        std::unique_ptr<CorvelEditor> editor (dynamic_cast<CorvelEditor*> (processor.createEditor()));
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        auto& view = editor->getMainComponent().getCurveView (CorvelMainComponent::densityView);
        PaintCounter counter;
        view.addAndMakeVisible (counter);

        const auto measure = [&] (const juce::String& what) {
            counter.setBounds (view.getPlotBounds());
            runHostLoop (1000);
            const auto paintsBefore = counter.paints;
            const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
            const auto share = messageThreadShare (5000);
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1e-3;
            std::cout << "playing, " << what << " " << editor->getWidth() << " x " << editor->getHeight() << ": message thread "
                      << share * 100.0 << " % of a core, the editor's share " << (share - alone) * 100.0 << " %, the density plot painted "
                      << (counter.paints - paintsBefore) / seconds << " times a second\n";
        };

        // Sizes as the resizable corner would give them: within the limits, at the editor's ratio.
        const auto sizeTo = [&] (int width, int height) {
            auto bounds = editor->getBounds().withSize (width, height);
            editor->getConstrainer()->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
            editor->setBounds (bounds);
        };
        const auto* limits = editor->getConstrainer();
        sizeTo (limits->getMinimumWidth(), limits->getMinimumHeight());
        measure ("smallest");
        sizeTo (skelda::EditorSizeRules::fallbackWidth, skelda::EditorSizeRules::fallbackHeight);
        measure ("default");
        sizeTo (limits->getMaximumWidth(), limits->getMaximumHeight());
        measure ("largest");
        sizeTo (skelda::EditorSizeRules::fallbackWidth, skelda::EditorSizeRules::fallbackHeight);
        editor->getMainComponent().setShowRinging (false);
        measure ("ringing not shown, default");
        editor->getMainComponent().setShowRinging (true);
        editor->showPreferences();
        measure ("preferences open, default");
        view.removeChildComponent (&counter);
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

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    // No update check: a benchmark never asks the real site.
    skelda::PluginEditor::releaseNotesURLForTests = [] { return juce::String(); };
    // As a host does: the instance comes from the plug-in's entry, and the message loop runs before the user opens it.
    std::unique_ptr<CorvelProcessor> instance (dynamic_cast<CorvelProcessor*> (createPluginFilter()));
    auto& processor = *instance;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    if (argc > 1 && juce::String (argv[1]) == "--playing")
    {
        playingCosts (processor);
        return 0;
    }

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

    playingCosts (processor);
    return 0;
}
