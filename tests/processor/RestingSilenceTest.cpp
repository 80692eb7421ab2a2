// Silence into a plug-in at rest skips the whole audio path; what a user changes meanwhile still takes its course.
#include "processor/CorvelProcessor.h"

#include <gtest/gtest.h>

using namespace nv::corvel;

using skelda::Param;

namespace
{
    struct Resting
    {
        explicit Resting (double wetDecibels)
        {
            processor.getParams().wet->setValue (Param::fromHost, nullptr, wetDecibels);
            processor.setPlayConfigDetails (2, 2, 48000.0, 512);
            processor.prepareToPlay (48000.0, 512);

            for (int b = 0; b < 8; ++b)
                silence();
        }

        void silence()
        {
            buffer.clear();
            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    EXPECT_EQ (buffer.getSample (ch, i), 0.0f) << "silence at rest stays silence";
        }

        const juce::AudioBuffer<float>& noise()
        {
            juce::Random random (5);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.2f * (random.nextFloat() - 0.5f));

            processor.processBlock (buffer, midi);
            return buffer;
        }

        CorvelProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
    };
}

TEST (RestingSilence, ALevelMovedWhileRestingHasArrivedWhenSoundComes)
{
    Resting moved (0.0), there (-20.0);
    ASSERT_TRUE (moved.processor.getBank (0).isAtRest());

    // The wet level glides over 256 samples: a silent block of 512 after the change takes it all the way.
    moved.processor.getParams().wet->setValue (Param::fromHost, nullptr, -20.0);
    moved.silence();
    there.silence();

    const auto& a = moved.noise();
    const auto& b = there.noise();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", sample " << i;
}
