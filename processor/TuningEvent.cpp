/*
 * Turns a raw MIDI channel message into a TuningEvent, or nothing for short, other-channel or
 * unhandled messages.
 */
#include "processor/TuningEvent.h"

namespace nv::corvel
{
    std::optional<TuningEvent> TuningEvent::decode (const std::uint8_t* data, int numBytes, int channel) noexcept
    {
        // Channel 0 accepts any; otherwise 1 to 16 is matched against the low nibble.
        if (numBytes < 3 || (channel != 0 && channel != (data[0] & 0x0f) + 1))
            return std::nullopt;

        const auto status = data[0] & 0xf0;
        const int data1 = data[1] & 0x7f, data2 = data[2] & 0x7f;

        // A note-on with velocity 0 falls through to note-off.
        if (status == 0x90 && data2 > 0)
            return TuningEvent { Kind::noteOn, data1 };

        if (status == 0x80 || status == 0x90)
            return TuningEvent { Kind::noteOff, data1 };

        // 14-bit value, low byte first.
        if (status == 0xe0)
            return TuningEvent { Kind::pitchWheel, data1 | (data2 << 7) };

        if (status == 0xb0 && data1 == 64)
            return TuningEvent { Kind::sustainPedal, data2 >= 64 ? 1 : 0 };

        // Controller 123 and controller 120 both clear notes.
        if (status == 0xb0 && (data1 == 123 || data1 == 120))
            return TuningEvent { Kind::allNotesOff, 0 };

        return std::nullopt;
    }
} // namespace nv::corvel
