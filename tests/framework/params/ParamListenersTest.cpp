/*
 * Tests a parameter's listener list on its own: notifications run from the last listener added to
 * the first, a listener may remove itself from inside its own call, the list keeps working after
 * many additions and removals, and a listener removed on one thread is never called by another
 * thread that keeps setting values. Each test builds a ParamFloat over 0 to 1 and removes every
 * listener it added before the end.
 */
#include "framework/params/ParamFloat.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct Recorder : skelda::Param::Listener
    {
        explicit Recorder (std::vector<int>& o, int n) : order (o), number (n) {}
        // Skips fromState, the type addListener sends at once with the current value, so only the
        // setValue calls below are logged.
        void paramChanged (skelda::Param* p, int type, double, double) override
        {
            if (type == skelda::Param::fromState)
                return;

            order.push_back (number);

            if (removeSelf)
                p->removeListener (this);
        }

        std::vector<int>& order;
        const int number;
        bool removeSelf = false;
    };

    // Fails loudly if called after its owner let it go.
    struct Guarded : skelda::Param::Listener
    {
        static constexpr std::uint32_t aliveMark = 0x600d600d;
        ~Guarded() override { mark = 0; }
        void paramChanged (skelda::Param*, int, double, double) override
        {
            // The destructor clears mark, so a call that reaches a destroyed listener finds
            // something other than aliveMark and is counted. The counter is static, so it outlives
            // every listener.
            if (mark.load() != aliveMark)
                ++callsAfterRemoval;
        }

        std::atomic<std::uint32_t> mark { aliveMark };
        static inline std::atomic<int> callsAfterRemoval { 0 };
    };
}

TEST (ParamListeners, CalledFromTheLastAddedToTheFirstAndMayRemoveThemselves)
{
    skelda::ParamFloat param ("p", "P", "", 0.0, 1.0, 0.0, 0.0, 0.0);
    std::vector<int> order;
    Recorder first (order, 1), second (order, 2), third (order, 3);
    param.addListener (&first);
    param.addListener (&second);
    param.addListener (&third);
    second.removeSelf = true;

    param.setValue (skelda::Param::fromHost, nullptr, 0.5);
    param.setValue (skelda::Param::fromHost, nullptr, 0.7);
    // The first call reaches 3, 2 and 1, and 2 removes itself during its turn. The second call
    // reaches only 3 and 1.
    EXPECT_EQ (order, (std::vector<int> { 3, 2, 1, 3, 1 }));

    param.removeListener (&first);
    param.removeListener (&third);
}

TEST (ParamListeners, ManyComeAndGoLongAfterTheListFilledOnce)
{
    skelda::ParamFloat param ("p", "P", "", 0.0, 1.0, 0.0, 0.0, 0.0);
    std::vector<int> order;
    Recorder keeper (order, 0);
    param.addListener (&keeper);

    // Three hundred add and remove pairs come after keeper. Afterwards a notification must reach
    // keeper alone, once.
    for (int round = 0; round < 300; ++round)
    {
        Recorder passing (order, 1);
        param.addListener (&passing);
        param.removeListener (&passing);
    }

    order.clear();
    param.setValue (skelda::Param::fromHost, nullptr, 0.5);
    EXPECT_EQ (order, (std::vector<int> { 0 }));
    param.removeListener (&keeper);
}

// An editor opens and closes while the host automates from its own thread: once removeListener returns, the listener
// is never called again, so it may be deleted at once.
TEST (ParamListeners, ARemovedListenerIsNeverCalledWhileAnotherThreadNotifies)
{
    skelda::ParamFloat param ("p", "P", "", 0.0, 1.0, 0.0, 0.0, 0.0);
    std::atomic<bool> running { true };
    std::thread automation ([&] {
        // The value alternates between 0 and 1, so every call is a real change, notifying whatever
        // listeners are registered at that moment.
        for (int i = 0; running.load(); ++i)
            param.setValue (skelda::Param::fromHost, nullptr, (i % 2) * 1.0);
    });

    for (int round = 0; round < 500; ++round)
    {
        auto listener = std::make_unique<Guarded>();
        param.addListener (listener.get());
        // Gives the automation thread time to run while the listener is registered, so removal can
        // meet a notification in progress.
        std::this_thread::yield();
        param.removeListener (listener.get());
        // Deleted as soon as removeListener returns. Any later call lands in Guarded's counter.
        listener.reset();
    }

    running = false;
    automation.join();
    EXPECT_EQ (Guarded::callsAfterRemoval.load(), 0);
}
