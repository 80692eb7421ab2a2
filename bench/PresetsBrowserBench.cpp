// The presets browser over the factory library and 1000 user presets in 20 banks: opening it, and one keystroke
// of the search field; and the header's next arrow over the same presets.
#include "BenchRoots.h"

#include "framework/gui/header/PluginHeaderComponent.h"
#include "framework/gui/presets/PresetsBrowserTabbedComponent.h"
#include "framework/utils/PlatformPaths.h"
#include "processor/CorvelProcessor.h"

#include <benchmark/benchmark.h>

using namespace nv::corvel;

namespace
{
    using skelda::PresetsBrowserTabbedComponent;

    constexpr int userPresets = 1000, userBanks = 20;

    std::unique_ptr<PresetsBrowserTabbedComponent> openBrowser (CorvelProcessor& processor)
    {
        auto browser = std::make_unique<PresetsBrowserTabbedComponent> (processor.getPresetManager(), &processor.getUndoManager(), 2, PresetsBrowserTabbedComponent::allTabs);
        browser->setBounds (0, 0, 800, 500);
        return browser;
    }

    // Until the user tab's tree shows every bank, scanned on the navigator thread and handed to the message thread.
    void waitForTheUserTree (PresetsBrowserTabbedComponent& browser)
    {
        auto& tree = browser.getRootTab (PresetsBrowserTabbedComponent::userTab)->getTree().getTree();

        for (int i = 0; i < 10000 && tree.getNumRowsInTree() < userBanks; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    void browserOpening (benchmark::State& state)
    {
        const skelda::PlatformPaths::ScopedTestRoots roots (corvel_bench::makeRoots (userPresets));
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        std::unique_ptr<PresetsBrowserTabbedComponent> browser;

        for (auto _ : state)
        {
            browser = openBrowser (processor);
            waitForTheUserTree (*browser);
            benchmark::DoNotOptimize (browser.get());

            state.PauseTiming();
            browser.reset();
            state.ResumeTiming();
        }

        browser = openBrowser (processor);
        waitForTheUserTree (*browser);
        auto* user = browser->getRootTab (PresetsBrowserTabbedComponent::userTab);
        state.counters["userRows"] = user->getTable().getModel().getNumRows();
        state.counters["userBanks"] = user->getTree().getTree().getNumRowsInTree();
    }

    // Alternates two texts so that every iteration changes the filter of every tab.
    void searchKeystroke (benchmark::State& state)
    {
        const skelda::PlatformPaths::ScopedTestRoots roots (corvel_bench::makeRoots (userPresets));
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        auto browser = openBrowser (processor);
        auto& field = browser->getSearchField();
        const juce::String texts[] = { "Preset 01", "Preset 0" };
        int which = 0;

        for (auto _ : state)
        {
            field.setText (texts[which ^= 1], false);
            browser->textEditorTextChanged (field);
        }

        state.counters["userRows"] = browser->getRootTab (PresetsBrowserTabbedComponent::userTab)->getTable().getModel().getNumRows();
    }

    // One click of the header's next arrow: the preset loads, and the header, listening, rebuilds its menu of all
    // 1000-odd presets. Walks the whole ring, user banks and factory alike.
    void nextPreset (benchmark::State& state)
    {
        const skelda::PlatformPaths::ScopedTestRoots roots (corvel_bench::makeRoots (userPresets));
        const juce::ScopedJuceInitialiser_GUI gui;
        CorvelProcessor processor;
        auto& presets = processor.getPresetManager();
        skelda::ABStateSlots slots (presets);
        skelda::StateClipboard clipboard (presets, processor.getStateRootTag());
        skelda::PluginHeaderComponent header (presets, slots, clipboard, processor.getUndoManager());
        header.setBounds (0, 0, 640, 58);
        auto* next = header.getButtons().next;
        int loads = 0, clicks = 0;

        for (auto _ : state)
        {
            const auto before = presets.getCurrentPreset();
            next->triggerClick(); // delivered through the message loop, as a user's click
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
            loads += presets.getCurrentPreset() != before ? 1 : 0;
            ++clicks;
        }

        state.counters["presets"] = (double) (presets.getUserPresets().size() + presets.getFactoryPresets().size());
        state.counters["loadsPerClick"] = (double) loads / (double) clicks;
    }
} // namespace

BENCHMARK (browserOpening)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMicrosecond);
BENCHMARK (nextPreset)->Unit (benchmark::kMillisecond);
