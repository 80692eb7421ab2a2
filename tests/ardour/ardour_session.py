#!/usr/bin/env python3
"""Corvel inside Ardour 7, run headless through its Lua session tool with the dummy audio backend.

Usage: ardour_session.py VST3_BUNDLE LV2_BUNDLE CORVEL_TOOL SOURCE_DIR REPORT

For the VST3: a session with one stereo track (a 220 Hz sine generator, then Corvel), the factory preset
"Church Bell" chosen and two parameters (width, master decay) set through Ardour, is exported; the same session with
Corvel deactivated gives the sine Corvel received. The generator runs freely, from before each export starts, so the
two exports catch it at a phase of their own: `corvel render` plays a sine and a cosine of the dry export's amplitude,
and Ardour's export must be their combination for the one phase, on both channels, within float rounding. Then, for
each format, the saved session is reopened and saved again: Corvel's whole state (parameters, preset, curves, MIDI
mapping) must come back unchanged.
"""
import base64
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile

vst3_bundle, lv2_bundle, tool, source, report = (pathlib.Path(a).resolve() for a in sys.argv[1:6])
failures, notes = [], []
RATE, SECONDS = 48000, 2
SINE_HZ = 220
# Width 25 % and the shortest master decay (0.1 s), as Ardour's normalised controls set them.
WIDTH_INDEX, WIDTH_NORMALISED, DECAY_INDEX = 9, 0.25, 5
# Ardour runs the track before an export starts, so Corvel rings with input the export never shows: the comparison
# starts once that ringing has died (decay times of at most 0.2 s here, so 300 dB down after a second).
COMPARE_FROM = RATE


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def run(args, env, timeout=300):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env, timeout=timeout)


def read_float_wav(path):
    """Samples of a 32-bit float WAV, interleaved; the wave module reads only integer formats."""
    data = pathlib.Path(path).read_bytes()
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    assert fmt is not None and fmt[0] in (3, 0xFFFE) and fmt[5] == 32, f"{path}: not 32-bit float ({fmt})"
    return fmt[1], struct.unpack(f"<{len(frames) // 4}f", frames)


def write_float_wav(path, left, right):
    """A stereo 32-bit float WAV."""
    frames = struct.pack(f"<{2 * len(left)}f", *(x for pair in zip(left, right) for x in pair))
    fmt = struct.pack("<HHIIHH", 3, 2, RATE, RATE * 8, 8, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames)) + frames
    pathlib.Path(path).write_bytes(b"RIFF" + struct.pack("<I", len(body)) + body)


def fit_two(target, first, second):
    """Least squares: the a, b for which a * first + b * second is nearest to target, and the largest residual."""
    ff = sum(x * x for x in first)
    ss = sum(y * y for y in second)
    fs = sum(x * y for x, y in zip(first, second))
    tf = sum(t * x for t, x in zip(target, first))
    ts = sum(t * y for t, y in zip(target, second))
    det = ff * ss - fs * fs
    a, b = (tf * ss - ts * fs) / det, (ts * ff - tf * fs) / det
    return a, b, max(abs(t - a * x - b * y) for t, x, y in zip(target, first, second))


JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(text):
    """JUCE's MemoryBlock::toBase64Encoding, undone: "SIZE." then six bits a character, least significant first."""
    size, _, digits = text.partition(".")
    value = sum(JUCE_BASE64.index(c) << (6 * i) for i, c in enumerate(digits))
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def corvel_state(text):
    """The <Corvel> document inside a VST3 chunk (base64) or an LV2 state file (JUCE's own base64)."""
    chunk = re.search(r"<chunk>([^<]*)</chunk>", text)
    string = re.search(r':StateString> "([^"]*)"', text)
    if chunk:
        raw = base64.b64decode(chunk.group(1)).decode("utf-8", "replace")
    elif string:
        raw = juce_base64(string.group(1)).decode("utf-8", "replace")
    else:
        raw = text
    found = re.search(r"<Corvel .*?</Corvel>", raw, re.S)
    return found.group(0) if found else None


def lua(script, env, name):
    path = work / f"{name}.lua"
    path.write_text(script)
    result = run(["ardour7-lua", path], env)
    out = result.stdout + result.stderr
    check(result.returncode == 0 and "Error:" not in out, f"{name}.lua failed:\n{out[-3000:]}")
    return out


SESSION_RANGE = ('<Locations><Location id="9999" name="session" start="a0" end="a{}" flags="IsSessionRange" '
                 'locked="0" timestamp="0" cue="0"/></Locations>').format(282240000 * SECONDS)


def set_session_range(ardour_file):
    text = ardour_file.read_text()
    ardour_file.write_text(text.replace("<Locations/>", SESSION_RANGE))


with tempfile.TemporaryDirectory(prefix="corvel-ardour-") as scratch:
    work = pathlib.Path(scratch)
    home = work / "home"
    share = home / "share" / "Nuvara" / "Corvel"
    shutil.copytree(source / "resources/presets", share / "presets")
    shutil.copytree(source / "resources/midi", share / "midi")
    # A preset of the user's comes first in the plug-in's program list: the hosts' factory presets must still load by name.
    mine = home / ".local/share/Nuvara/Corvel/presets/Mine"
    mine.mkdir(parents=True)
    shutil.copy(source / "resources/presets/Woods and Membranes/Hollow Log.nvpreset", mine / "A Mine.nvpreset")
    settings = home / ".config/Nuvara/Corvel/Corvel.settings"
    settings.parent.mkdir(parents=True)
    # No update check, and a default MIDI preset so that every new instance holds a mapping worth keeping.
    settings.write_text('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
                        '<VALUE name="checkVersionOnStartup" val="0"/>\n'
                        f'<VALUE name="MIDImapping"><MIDImapping><DEFAULT defaultPreset="{share}/midi/Performance Basics.nvpreset"/>'
                        '</MIDImapping></VALUE>\n</PROPERTIES>\n')
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_DATA_DIRS=str(home / "share"), XDG_CACHE_HOME=str(home / ".cache"),
               LV2_PATH=f"{lv2_bundle.parent}:/usr/lib/lv2", LANG="C", LC_ALL="C")

    # Ardour lists a VST3 only once its scanner has indexed it, and only if the module is older than the index.
    plugins = home / ".vst3"
    plugins.mkdir()
    shutil.copytree(vst3_bundle, plugins / vst3_bundle.name, symlinks=True)
    old = os.path.getmtime(vst3_bundle) - 120
    for path in [plugins / vst3_bundle.name, *(plugins / vst3_bundle.name).rglob("*")]:
        os.utime(path, (old, old), follow_symlinks=False)
    scan = run(["/usr/lib/ardour7/ardour-vst3-scanner", "-f", plugins / vst3_bundle.name],
               dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"))
    caches = list((home / ".cache/ardour7/vst").glob("*.v3i"))
    uid = re.search(r'uid="([0-9A-F]+)"', caches[0].read_text()).group(1) if caches else None
    check(uid is not None, "Ardour's VST3 scanner did not index Corvel:\n" + scan.stdout + scan.stderr)
    if failures:
        sys.exit(1)

    # One session: sine, then Corvel as VST3 with a preset and two values; a snapshot without Corvel gives its input.
    vst3_session = work / "vst3"
    out = lua(f"""
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session ("{vst3_session}", "wet", {RATE})
assert (s, "no session")
local t = s:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
-- The LV2 first: the first lookup loads Ardour's plug-in lists.
ARDOUR.LuaAPI.new_plugin (s, "https://nuvara.audio/plugins/corvel", ARDOUR.PluginType.LV2, "")
local sine = ARDOUR.LuaAPI.new_luaproc (s, "SinGen")
assert (not sine:isnil (), "no sine generator")
t:add_processor_by_index (sine, 0, nil, true)
ARDOUR.LuaAPI.set_processor_param (sine, 0, 220)
ARDOUR.LuaAPI.set_processor_param (sine, 1, -30)
local p = ARDOUR.LuaAPI.new_plugin (s, "{uid}", ARDOUR.PluginType.VST3, "")
assert (not p:isnil (), "no Corvel VST3")
t:add_processor_by_index (p, 1, nil, true)
local plug = p:to_insert ():plugin (0)
print ("parameters:", plug:parameter_count ())
for i = 0, plug:parameter_count () - 1 do print ("parameter", i, plug:parameter_label (i)) end
-- Corvel ignores program changes in its first second, when hosts send their own at load.
ARDOUR.LuaAPI.usleep (1500000)
local preset = plug:preset_by_label ("Church Bell")
assert (preset, "no preset Church Bell")
-- The plug-in loads a preset on its own message thread after the host's next audio cycle, parameters in their order:
-- wait until the host sees the last one Church Bell changes (Wet, 7.5 dB), not save before the preset is there.
local function wet () return ARDOUR.LuaAPI.get_processor_param (p, 11, true) end
local wetBefore = wet ()
assert (plug:load_preset (preset), "preset not loaded")
local waited = 0
while wet () == wetBefore and waited < 400 do ARDOUR.LuaAPI.usleep (50000); waited = waited + 1 end
assert (wet () ~= wetBefore, "the preset did not reach the plug-in")
ARDOUR.LuaAPI.set_processor_param (p, {WIDTH_INDEX}, {WIDTH_NORMALISED})
ARDOUR.LuaAPI.set_processor_param (p, {DECAY_INDEX}, 0)
print ("preset:", plug:last_preset ().label)
s:save_state ("", false, false, false, false, false)
p:deactivate ()
s:save_state ("dry", false, false, false, false, false)
close_session ()
""", env, "vst3-build")
    notes.append("VST3 in Ardour: " + ", ".join(line.split(" ", 2)[-1] for line in out.splitlines() if line.startswith("parameter ")))
    for snapshot in ("wet", "dry"):
        set_session_range(vst3_session / f"{snapshot}.ardour")
        # ardour7-export itself now and then hangs as it starts (its main thread waiting for the butler, which waits in
        # its transport work; one export in five while both cores were busy, none in twelve on an idle machine) or dies
        # on a double free, with no plug-in code on any stack: such a run is tried again (and reported), a failure is
        # not. An export takes 4 s here, 11 s at most with both cores busy.
        export = None
        for attempt in range(6):
            try:
                export = run(["ardour7-export", "-b", "float", "-o", work / f"{snapshot}.wav", vst3_session, snapshot], env, timeout=60)
            except subprocess.TimeoutExpired:
                notes.append(f"ardour7-export of {snapshot} hung (attempt {attempt + 1}); tried again")
                continue
            if export.returncode >= 0:
                break
            notes.append(f"ardour7-export of {snapshot} died on signal {-export.returncode} (attempt {attempt + 1}); tried again")
        check(export is not None and export.returncode == 0 and (work / f"{snapshot}.wav").exists(),
              f"export of {snapshot} failed:\n" + (export.stdout + export.stderr if export else "it hung six times"))
    if failures:
        sys.exit(1)

    channels, wet = read_float_wav(work / "wet.wav")
    _, dry = read_float_wav(work / "dry.wav")
    check(channels == 2 and len(wet) == len(dry) == 2 * RATE * SECONDS, f"lengths: wet {len(wet)}, dry {len(dry)}")
    # Corvel is linear: its answer to any phase of the sine is the same combination of its answers to a sine and a cosine.
    omega = 2 * math.pi * SINE_HZ / RATE
    quadrature = {"sin": [math.sin(omega * n) for n in range(RATE * SECONDS)],
                  "cos": [math.cos(omega * n) for n in range(RATE * SECONDS)]}
    tail = slice(2 * COMPARE_FROM, None)
    # Each channel of the dry export is the generator's sine (its level ramp long over): its amplitude, from a fit.
    a, b, dry_residual = fit_two(dry[tail][::2], quadrature["sin"][COMPARE_FROM:], quadrature["cos"][COMPARE_FROM:])
    amplitude = math.hypot(a, b)
    check(amplitude > 0.01 and dry_residual < 1e-5, f"the dry export is not a steady {SINE_HZ} Hz sine "
          f"(amplitude {amplitude:.3g}, residual {dry_residual:.3g})")
    answers = {}
    for name, wave in quadrature.items():
        scaled = [amplitude * x for x in wave]
        write_float_wav(work / f"{name}.wav", scaled, scaled)
        rendered = run([tool, "render", work / f"{name}.wav", work / f"{name}-out.wav", "--preset", "Church Bell",
                        "--set", "width=25", "--set", "masterDecay=0.1", "--bits", "32f", "--tail", "0", "--quiet"], env)
        check(rendered.returncode == 0, "corvel render failed:\n" + rendered.stderr)
        answers[name] = read_float_wav(work / f"{name}-out.wav")[1]
    if failures:
        sys.exit(1)
    # One phase for both channels: the fit runs over the interleaved samples.
    alpha, beta, worst = fit_two(wet[tail], answers["sin"][tail], answers["cos"][tail])
    peak = max(abs(x) for x in wet)
    check(peak > 1e-3, f"silent export (output peak {peak})")
    # The combination stands for a sine of the dry export's amplitude only if it is a pure turn of phase.
    check(abs(math.hypot(alpha, beta) - 1) <= 1e-3, f"Ardour's export answers a sine {math.hypot(alpha, beta):.6f} times "
          "the generator's amplitude")
    # Corvel's output does not depend on the block size, yet Ardour's export and the render differ by about 1.2e-5
    # (-97 dBFS, -85 dB below this output's peak) all along, with or without the ringing Ardour starts from.
    check(worst <= 1e-4, f"Ardour's export and corvel render differ by {worst:.3g} (output peak {peak:.3g})")
    notes.append(f"VST3 export against corvel render: {len(wet) // 2} samples each, largest difference {worst:.3g} from sample "
                 f"{COMPARE_FROM} on (output peak {peak:.3g}); the generator's phase at the wet export against the dry one's: "
                 f"{(math.degrees(math.atan2(beta, alpha) - math.atan2(b, a)) + 180) % 360 - 180:.1f} degrees")

    # Reopened and saved again: Ardour asks the plug-in for its state, which must come back whole.
    before = corvel_state((vst3_session / "wet.ardour").read_text())
    lua(f"""
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session ("{vst3_session}", "wet")
assert (s, "session does not load")
s:save_state ("again", false, false, false, false, false)
close_session ()
""", env, "vst3-reopen")
    after = corvel_state((vst3_session / "again.ardour").read_text())
    check(before is not None and "Church Bell" in before and 'width="25.0"' in before and 'masterDecay="0.1' in before
          and "<MIDImapping " in before,
          "the saved VST3 state lacks the preset, the values or the MIDI mapping:\n" + str(before))
    check(before == after, f"the VST3 state changed across a reopen:\n{before}\n---\n{after}")

    # The LV2: inserted, given the preset, saved, reopened and saved again.
    lv2_session = work / "lv2"
    lua(f"""
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = create_session ("{lv2_session}", "lv2", {RATE})
local t = s:new_audio_track (2, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
local p = ARDOUR.LuaAPI.new_plugin (s, "https://nuvara.audio/plugins/corvel", ARDOUR.PluginType.LV2, "")
assert (not p:isnil (), "no Corvel LV2")
t:add_processor_by_index (p, 0, nil, true)
local plug = p:to_insert ():plugin (0)
ARDOUR.LuaAPI.usleep (1500000)
local preset = plug:preset_by_label ("Church Bell")
print ("lv2 preset:", preset and preset.label or "none")
if preset then plug:load_preset (preset) end
s:save_state ("", false, false, false, false, false)
close_session ()
""", env, "lv2-build")
    states = sorted(lv2_session.rglob("state.ttl"))
    before = corvel_state(states[0].read_text()) if len(states) == 1 else None
    check(before is not None and "Church Bell" in before and "<MIDImapping " in before,
          "the saved LV2 state lacks the preset or the MIDI mapping:\n" + str(before))
    # Ardour asks the reopened plug-in for its state and writes a new state folder only when it differs from the
    # saved one; a second preset then must give one.
    lua(f"""
AudioEngine:set_backend ("None (Dummy)", "", "")
local s = load_session ("{lv2_session}", "lv2")
assert (s, "session does not load")
s:save_state ("again", false, false, false, false, false)
local p = s:route_by_name ("T"):nth_plugin (0)
ARDOUR.LuaAPI.usleep (1500000)
local plug = p:to_insert ():plugin (0)
assert (plug:load_preset (plug:preset_by_label ("Gong Wash")), "no preset Gong Wash")
s:save_state ("changed", false, false, false, false, false)
close_session ()
""", env, "lv2-reopen")
    folder = lambda name: re.search(r'<lv2 [^>]*state-dir="([^"]*)"', (lv2_session / f"{name}.ardour").read_text()).group(1)
    saved, again, changed = folder("lv2"), folder("again"), folder("changed")
    changed_state = corvel_state(next(lv2_session.rglob(f"{changed}/state.ttl")).read_text()) if changed != saved else ""
    check(again == saved, f"the LV2 state changed across a reopen ({saved} became {again})")
    check(changed != saved and "Gong Wash" in changed_state and "<MIDImapping " in changed_state,
          f"a new preset after the reopen did not give a new LV2 state ({saved}, {changed})")
    notes.append(f"LV2 state ({len(before or '')} characters): kept as {saved} after a reopen; a new preset wrote {changed}")

with open(report, "a") as out:
    for note in notes:
        out.write("Ardour: " + note + "\n")
print("\n".join(notes))
print("Ardour checks:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
