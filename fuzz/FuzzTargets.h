#pragma once

#include <cstddef>
#include <cstdint>

// Entry points shared by the libFuzzer binaries and the replay test: each takes one input and must neither crash,
// hang nor leak, whatever the bytes.
namespace corvel_fuzz
{
    using Entry = int (*) (const std::uint8_t* data, std::size_t size);

    /** A host state block through setStateInformation, then saved again. */
    int hostState (const std::uint8_t* data, std::size_t size);
    /** A preset file through loadPresetFile of the presets' and the MIDI presets' managers. */
    int presetFile (const std::uint8_t* data, std::size_t size);
    /** XML text read by a curve's readState, then evaluated and rebuilt into resonators. */
    int curveState (const std::uint8_t* data, std::size_t size);
    /** Clipboard text through paste. */
    int clipboardPaste (const std::uint8_t* data, std::size_t size);
    /** A MIDI byte stream through processBlock with mapping, learn and program change on. */
    int midiStream (const std::uint8_t* data, std::size_t size);
    /** A curve file loaded through a curve view's file manager into a curve, with undo. */
    int curveFile (const std::uint8_t* data, std::size_t size);
    /** A translation table parsed as the language manager installs one, then looked up. */
    int translationFile (const std::uint8_t* data, std::size_t size);

    struct Target
    {
        const char* name;
        Entry entry;
    };

    inline constexpr Target targets[] = {
        { "host_state", hostState },
        { "preset_file", presetFile },
        { "curve_state", curveState },
        { "clipboard_paste", clipboardPaste },
        { "midi_stream", midiStream },
        { "curve_file", curveFile },
        { "translation_file", translationFile },
    };
}
