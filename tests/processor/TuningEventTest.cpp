/*
 * A table-driven test of TuningEvent::decode: each case gives raw MIDI bytes and a channel, and
 * expects either an event of a given kind and value or no event.
 */
#include "processor/TuningEvent.h"

#include <gtest/gtest.h>

#include <vector>

using nv::corvel::TuningEvent;
using Kind = TuningEvent::Kind;

TEST (TuningEvent, DecodesWhatNoteTuningHearsOnItsChannelAndNothingElse)
{
    struct Case
    {
        std::vector<std::uint8_t> bytes;
        int channel;
        std::optional<TuningEvent> expected;
    };

    // Channel 4 accepts status 0x93 (low nibble 3) and channel 1 refuses it. The pitch wheel value
    // is lsb + 128 * msb, e.g. 0x40 * 128 = 8192. Sustain turns on from controller value 64 and
    // off at 63. Controllers 120 and 123 both yield allNotesOff.
    const std::vector<Case> cases {
        { { 0x90, 60, 100 }, 0, TuningEvent { Kind::noteOn, 60 } },
        { { 0x93, 60, 100 }, 4, TuningEvent { Kind::noteOn, 60 } },
        { { 0x93, 60, 100 }, 1, std::nullopt }, // another channel
        { { 0x90, 60, 0 }, 0, TuningEvent { Kind::noteOff, 60 } }, // a note-on of velocity 0 releases
        { { 0x80, 61, 64 }, 0, TuningEvent { Kind::noteOff, 61 } },
        { { 0xe0, 0x00, 0x40 }, 0, TuningEvent { Kind::pitchWheel, 8192 } },
        { { 0xe0, 0x7f, 0x7f }, 0, TuningEvent { Kind::pitchWheel, 16383 } },
        { { 0xb0, 64, 64 }, 0, TuningEvent { Kind::sustainPedal, 1 } },
        { { 0xb0, 64, 63 }, 0, TuningEvent { Kind::sustainPedal, 0 } },
        { { 0xb0, 123, 0 }, 0, TuningEvent { Kind::allNotesOff, 0 } },
        { { 0xb0, 120, 0 }, 0, TuningEvent { Kind::allNotesOff, 0 } },
        { { 0xb0, 1, 100 }, 0, std::nullopt }, // the mod wheel tunes nothing
        { { 0xd0, 100 }, 0, std::nullopt }, // too short for any of the above
        { { 0xc0, 5 }, 0, std::nullopt },
        { { 0x90, 0xbc, 0xe4 }, 0, TuningEvent { Kind::noteOn, 60 } }, // stray high bits are masked off
        { { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 }, 0, std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto event = TuningEvent::decode (c.bytes.data(), (int) c.bytes.size(), c.channel);
        // The trace prints the first two bytes, which every case has.
        ASSERT_EQ (event.has_value(), c.expected.has_value()) << "status " << (int) c.bytes[0] << ", data " << (int) c.bytes[1];

        if (event)
        {
            EXPECT_EQ (event->kind, c.expected->kind) << "status " << (int) c.bytes[0];
            EXPECT_EQ (event->value, c.expected->value) << "status " << (int) c.bytes[0];
        }
    }
}
