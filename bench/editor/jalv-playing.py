#!/usr/bin/env python3
"""The CPU jalv takes with Corvel playing, as a user runs it: a private JACK server on the dummy driver (48 kHz,
512-frame periods), a metronome at 120 bpm into Corvel's inputs, "Concert Hall" (1000 resonators) as the default
preset, the editor open at a given size, the ringing display on or off. Prints the share of a core jalv's process
took (utime + stime of /proc/PID/stat) over MEASURE_SECONDS, for each case, and for the console jalv without an editor.

Usage (on an X display with a window manager, see tests/host/with-xvfb.sh):
    jalv-playing.py LV2_BUNDLE URI PRESET_FILE"""

import importlib.util
import os
import subprocess
import sys
import time

MEASURE_SECONDS = 10.0
SETTLE_SECONDS = 3.0

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("jalv_session", os.path.join(here, "../../tests/host/jalv-session.py"))
jalv_session = importlib.util.module_from_spec(spec)
spec.loader.exec_module(jalv_session)


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(folder, uri, preset, size, show_ringing, with_editor):
    s = jalv_session.Session(folder, uri)
    try:
        values = ['<VALUE name="checkVersionOnStartup" val="0"/>', '<VALUE name="showRinging" val="%d"/>' % show_ringing,
                  '<VALUE name="PARAMS"><PARAMS><DEFAULT defaultPreset="%s"/></PARAMS></VALUE>' % preset]
        if size:
            values += ['<VALUE name="defaultWidth" val="%d"/>' % size[0], '<VALUE name="defaultHeight" val="%d"/>' % size[1]]
        with open(s.temp + "/config/Nuvara/Corvel/Corvel.settings", "w") as settings:
            settings.write('<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>%s</PROPERTIES>\n' % "".join(values))

        jackd = s.start("jackd", ["jackd", "--no-realtime", "-n", s.server, "-d", "dummy", "-r", "48000", "-p", "512"])
        if s.run(["jack_wait", "-w", "-t", "10"]).returncode != 0:
            raise jalv_session.Failure("JACK server did not start:\n" + s.log("jackd"))

        # The console host takes only short options.
        host = ["jalv.gtk3", "--jack-name", s.client, "--exact-jack-name"] if with_editor else ["jalv", "-n", s.client, "-x"]
        if with_editor:
            jalv = s.start("jalv", host + [uri])
        else:
            # The console host reads commands from its input and quits at its end: keep it open.
            log = s.temp + "/jalv.log"
            jalv = subprocess.Popen(host + [uri], env=s.env, stdin=subprocess.PIPE, stdout=open(log, "w"), stderr=subprocess.STDOUT)
            s.processes.append(("jalv", jalv, log))
        if with_editor:
            jalv_session.wait_for('window named "Corvel"', jalv_session.corvel_windows, jalv_session.WINDOW_TIMEOUT,
                                  [("jalv", jalv), ("jackd", jackd)])
        else:
            jalv_session.wait_for("jalv's ports", lambda: s.client + ":audio_in_1" in s.run(["jack_lsp"]).stdout, 20,
                                  [("jalv", jalv)])

        metro = s.start("metro", ["jack_metro", "-n", "metro", "-b", "120"])
        jalv_session.wait_for("metronome", lambda: "metro:" in s.run(["jack_lsp"]).stdout, 5, [("jack_metro", metro)])
        for ch in ("1", "2"):
            s.run(["jack_connect", "metro:120_bpm", "%s:audio_in_%s" % (s.client, ch)])

        time.sleep(SETTLE_SECONDS)
        before, started = cpu_seconds(jalv.pid), time.monotonic()
        time.sleep(MEASURE_SECONDS)
        share = (cpu_seconds(jalv.pid) - before) / (time.monotonic() - started)
        window = jalv_session.corvel_windows()[0] if with_editor else "no editor"
        return share, window
    finally:
        s.stop_all()
        s.run(["rm", "-rf", s.temp])


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    folder, uri, preset = os.path.dirname(os.path.abspath(sys.argv[1])), sys.argv[2], os.path.abspath(sys.argv[3])
    cases = [("no editor (console jalv)", None, 1, False),
             ("editor at its default size, ringing shown", None, 1, True),
             ("editor at its default size, ringing not shown", None, 0, True),
             ("editor at its largest size, ringing shown", (1000, 1000), 1, True)]
    for what, size, ringing, editor in cases:
        share, window = measure(folder, uri, preset, size, ringing, editor)
        print("%s: jalv takes %.1f %% of a core (%s)" % (what, share * 100.0, window), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
