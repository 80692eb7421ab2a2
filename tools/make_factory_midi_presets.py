#!/usr/bin/env python3
"""Writes the factory MIDI presets (controller maps) and the example "MIDI Programs" bank.

    python3 tools/make_factory_midi_presets.py

MIDI presets go to resources/midi/<name>.nvpreset; the example program bank to
resources/midi-programs/<NN name>.nvpreset (copies of factory presets, numbered in program order).
"""
import pathlib
import shutil

ROOT = pathlib.Path(__file__).resolve().parent.parent
AUTHOR = "Nuvara Sound Design"
IDS = ["numModes", "constraintActive", "relaxation", "baseFreq", "inharmonicity", "masterDecay", "hipassFreq",
       "lowpassFreq", "bypassFilter", "width", "dry", "wet", "bypassDrySignal", "bypassWetSignal", "dryWetLink"]

MIDI_PRESETS = [
    ("Performance Basics", "Mod wheel on master decay, volume on wet, pan knob on width",
     {"masterDecay": 1, "wet": 7, "width": 10}),
    ("Filter Sweeps", "Brightness and resonance knobs open the low-pass and the high-pass",
     {"lowpassFreq": 74, "hipassFreq": 71}),
    ("Spectrum Shaper", "Knobs 21-25 on count, base frequency, inharmonicity, relaxation and constraint",
     {"numModes": 21, "baseFreq": 22, "inharmonicity": 23, "relaxation": 24, "constraintActive": 25}),
    ("Full Control", "Every parameter on controllers 20 to 34, in the plug-in's order",
     {pid: 20 + i for i, pid in enumerate(IDS)}),
]

PROGRAMS = ["Metals and Bells/Church Bell", "Woods and Membranes/Marimba Bar", "Glass/Wine Glass",
            "Strings and Combs/Open A String", "Rooms and Bodies/Small Room", "Drones and Pads/Choir Pad"]


def midi_preset(description, mapping):
    # Written last parameter first, as the plug-in writes its mapping.
    attributes = " ".join(f'{pid}="{mapping[pid]}"' for pid in reversed(IDS) if pid in mapping)
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
            f"<Corvel company=\"Nuvara\" version=\"1.2.1\" author=\"{AUTHOR}\" description=\"{description}\">\r\n"
            f"  <MIDImapping {attributes}/>\r\n"
            "</Corvel>\r\n")


def main():
    midi = ROOT / "resources" / "midi"
    midi.mkdir(parents=True, exist_ok=True)

    for name, description, mapping in MIDI_PRESETS:
        (midi / f"{name}.nvpreset").write_bytes(midi_preset(description, mapping).encode("utf-8"))

    programs = ROOT / "resources" / "midi-programs"
    shutil.rmtree(programs, ignore_errors=True)
    programs.mkdir(parents=True)

    for number, source in enumerate(PROGRAMS, start=1):
        shutil.copyfile(ROOT / "resources" / "presets" / f"{source}.nvpreset",
                        programs / f"{number:02d} {source.split('/')[1]}.nvpreset")

    print(f"wrote {len(MIDI_PRESETS)} MIDI presets and {len(PROGRAMS)} example programs")


if __name__ == "__main__":
    main()
