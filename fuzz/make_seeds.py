#!/usr/bin/env python3
"""Writes the fuzz seed corpora from the shipped presets, MIDI presets and the host-state layout.

Run from anywhere: python3 fuzz/make_seeds.py. Seeds are committed; rerun only when the formats change."""
import pathlib
import re
import struct
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
PRESETS = sorted((ROOT / "resources" / "presets").rglob("*.nvpreset"))[:4]
MIDI = sorted((ROOT / "resources" / "midi").glob("*.nvpreset"))[:2]
PROGRAMS = sorted((ROOT / "resources" / "midi-programs").glob("*.nvpreset"))[:2]


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data if isinstance(data, bytes) else data.encode())


def one_line(element):
    return ET.tostring(element, encoding="unicode").replace("\n", "").replace("\r", "")


def state_block(xml_text):
    """The host state wrapping: "VC2!", little-endian length, the UTF-8 document, a zero byte."""
    body = ('<?xml version="1.0" encoding="UTF-8"?>\n' + xml_text).encode()
    return b"VC2!" + struct.pack("<I", len(body) + 1) + body + b"\0"


def host_state(preset, midi, reference):
    root = ET.Element("Corvel", {"pluginEditorWidth": "800", "pluginEditorHeight": "500", "isMidiEnabled": "1",
                                 "isMidiProgramChangeEnabled": "1", "ccMidiChan": "0"})
    ET.SubElement(root, "instancePrefs", {"theme": "1"})
    ET.SubElement(root, "frozenParams", {"numModes": "0", "width": "1"})
    for child in ET.parse(preset).getroot():
        root.append(child)
    if reference:
        ET.SubElement(root, "lastPreset", {"root": "FACTORY", "path": preset.relative_to(ROOT / "resources" / "presets").as_posix(), "dirty": "1"})
    for child in ET.parse(midi).getroot():
        root.append(child)
    return one_line(root)


for i, (preset, midi) in enumerate(zip(PRESETS, MIDI * 2)):
    write("host_state", f"state{i}", state_block(host_state(preset, midi, i % 2 == 0)))
    write("clipboard_paste", f"copy{i}", one_line(ET.parse(preset).getroot()))
    for curve in ET.parse(preset).getroot():
        if curve.get("type") == "function":
            write("curve_state", f"{curve.tag}{i}", one_line(curve))

write("host_state", "legacy", state_block('<Corvel><PARAMS width="10.0"/><PARAMSLastLoadedPreset preset="C:\\ProgramData\\Nuvara\\Corvel\\presets\\Glass\\x.nvpreset" dirty="1"/></Corvel>'))
write("curve_state", "hertz", '<decayFunction><point x="20" y="10" curve="0"/><point x="632.46" y="100" curve="0.5"/><point x="20000" y="200" curve="-1"/></decayFunction>')

for f in PRESETS + MIDI + PROGRAMS:
    write("preset_file", re.sub(r"\W+", "_", f.stem), f.read_bytes())

# Switch byte (learn target in the low four bits, channel filter in the high ones), then events of a length byte
# (low two bits + 1 bytes; the rest is the sample position) and the raw MIDI bytes.
def events(*messages):
    out = bytearray()
    for position, message in messages:
        out.append(((position % 64) << 2) | (len(message) - 1))
        out.extend(message)
    return bytes(out)

write("midi_stream", "controllers", bytes([0xf0]) + events((0, [0xB0, 7, 100]), (5, [0xB0, 8, 3]), (9, [0xB1, 7, 0])))
write("midi_stream", "learn", bytes([0x05]) + events((0, [0xB0, 20, 64]), (1, [0xB0, 21, 127]), (2, [0xB3, 22, 0])))
write("midi_stream", "programs", bytes([0x3f]) + events((0, [0xC0, 0]), (10, [0xC5, 3]), (20, [0xC0, 127])))
write("midi_stream", "mixed", bytes([0x00]) + events((0, [0x90, 60, 100]), (1, [0xF0, 1, 2, 0xF7]), (2, [0xE0, 0, 64]), (3, [0xB0, 123, 0]), (4, [0xFF])))
