#!/usr/bin/env python3
"""Runs every command of the manual, so that the manual cannot rot.

Usage: check_manual.py MANUAL CORVEL_TOOL SOURCE_DIR [--write IMAGE_DIR]

Each line of a ```sh block is a `corvel` command (run here, in a scratch folder holding the files the manual's
examples name, with the factory content where the package puts it), `mkdir`, or one of the few commands another
test runs. Every picture the manual shows exists, and each of its own spectra comes from one of its commands;
--write copies those spectra to IMAGE_DIR (`make screenshots` does).
"""
import os
import pathlib
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

manual, tool, source = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
write_dir = pathlib.Path(sys.argv[5]).resolve() if len(sys.argv) > 5 and sys.argv[4] == "--write" else None
INSTALLED = "/usr/share/Nuvara/Corvel"
# Commands whose run belongs to another test.
ELSEWHERE = {
    "make deb": "Package.BuildsLintsUnpacksAndLoads builds the same package with CPack",
    "apt install ./build/corvel_*_amd64.deb": "Package.BuildsLintsUnpacksAndLoads installs it with apt (simulated)",
}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def midi_file(path):
    """A short melody (A2, C#3, E3, A3, a quarter note each at 120 bpm) as a standard MIDI file."""
    def var(n):
        out = [n & 0x7F]
        while n > 0x7F:
            n >>= 7
            out.insert(0, (n & 0x7F) | 0x80)
        return bytes(out)
    events = b"\x00\xff\x51\x03\x07\xa1\x20"
    for note in (45, 49, 52, 57):
        events += var(0) + bytes([0x90, note, 100]) + var(480) + bytes([0x80, note, 0])
    events += b"\x00\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)


def chords_file(path):
    """Two chords (A2 C#3 E3, then D3 F#3 A3), a half note each at 120 bpm, as a standard MIDI file."""
    events = b"\x00\xff\x51\x03\x07\xa1\x20"
    for chord in ((45, 49, 52), (50, 54, 57)):
        events += b"".join(b"\x00" + bytes([0x90, note, 100]) for note in chord)
        events += b"".join((b"\x87\x40" if i == 0 else b"\x00") + bytes([0x80, note, 0]) for i, note in enumerate(chord))
    events += b"\x00\xff\x2f\x00"
    path.write_bytes(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)


text = manual.read_text()
commands = [line.strip() for block in re.findall(r"```sh\n(.*?)```", text, re.S) for line in block.splitlines() if line.strip()]
check(any(c.startswith("corvel ") for c in commands), "the manual shows no corvel command")

with tempfile.TemporaryDirectory(prefix="corvel-manual-") as scratch:
    work = pathlib.Path(scratch)
    home = work / "home"
    share = home / "share" / "Nuvara" / "Corvel"
    for folder in ("presets", "midi", "curves"):
        shutil.copytree(source / "resources" / folder, share / folder)
    (work / "files").mkdir()
    for name in ("drums.wav", "bass.wav"):
        shutil.copy(source / "resources/demo/input.wav", work / "files" / name)
    midi_file(work / "files" / "melody.mid")
    chords_file(work / "files" / "chords.mid")
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_DATA_DIRS=str(home / "share"))

    for command in commands:
        if command in ELSEWHERE:
            print(f"{command}: run by {ELSEWHERE[command]}")
            continue
        words = shlex.split(command.replace(INSTALLED, str(share)))
        if words[0] == "mkdir" and len(words) == 2:
            (work / "files" / words[1]).mkdir()
            continue
        check(words[0] == "corvel", f"the manual shows a command no test runs: {command}")
        if words[0] != "corvel":
            continue
        result = subprocess.run([str(tool), *words[1:]], cwd=work / "files", env=env, capture_output=True, text=True, timeout=300)
        check(result.returncode == 0 and result.stdout.strip(), f"{command}\n  exit {result.returncode}: {result.stderr.strip()}")
        # Whatever the command says it wrote must be there.
        for written in re.findall(r"^wrote (.+?) \(", result.stdout, re.M):
            check(pathlib.Path(written).is_file(), f"{command}: {written} is missing")
        print("ran:", command, flush=True)

    produced = {p.name: p for p in (work / "files").glob("*.png")}
    for image in re.findall(r"!\[[^]]*\]\(([^)]+)\)", text):
        path = manual.parent / image
        if image.startswith("manual/"):
            check(pathlib.Path(image).name in produced, f"{image} comes from no command of the manual")
            if write_dir is not None and pathlib.Path(image).name in produced:
                write_dir.mkdir(parents=True, exist_ok=True)
                shutil.copy(produced[pathlib.Path(image).name], write_dir / pathlib.Path(image).name)
                continue
        check(path.is_file(), f"the manual shows {image}, which does not exist")

print("manual:", "failed" if failures else f"{len(commands)} commands checked")
sys.exit(1 if failures else 0)
