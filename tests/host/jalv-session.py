#!/usr/bin/env python3
"""Opens the built LV2 bundle with its editor in jalv, the reference LV2 host, on a private JACK server with the dummy
driver, feeds it clicks and records its output while the window is up, then closes it as a user would.

Usage (on an X display with a window manager, see with-xvfb.sh): jalv-session.py LV2_BUNDLE URI [REPORT_FILE]
Every process is started and stopped here by its own id; HOME and the XDG folders point at a temporary folder."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import wave
import array

WINDOW_TIMEOUT = 20.0   # seconds for the editor window to map (the first plug-in load can be slow on a busy machine)
ALIVE_SECONDS = 4.0     # how long jalv must keep running with audio flowing
EXIT_TIMEOUT = 5.0      # how long jalv may take to exit after SIGINT


class Failure(Exception):
    pass


class Session:
    def __init__(self, folder, uri):
        self.folder, self.uri = folder, uri
        self.temp = tempfile.mkdtemp(prefix="corvel-jalv.")
        self.server = "corvel-%d" % os.getpid()
        self.client = "corvel%d" % os.getpid()
        self.env = dict(os.environ, HOME=self.temp, XDG_CONFIG_HOME=self.temp + "/config", XDG_DATA_HOME=self.temp + "/data",
                        XDG_CACHE_HOME=self.temp + "/cache", XDG_RUNTIME_DIR=self.temp + "/run", LV2_PATH=folder,
                        JACK_DEFAULT_SERVER=self.server, JACK_NO_START_SERVER="1")
        os.makedirs(self.temp + "/run", mode=0o700)
        # The editor never asks the real site for updates from a test.
        os.makedirs(self.temp + "/config/Nuvara/Corvel")
        with open(self.temp + "/config/Nuvara/Corvel/Corvel.settings", "w") as settings:
            settings.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                           '<PROPERTIES><VALUE name="checkVersionOnStartup" val="0"/></PROPERTIES>\n')
        self.processes = []  # (name, Popen, log path), stopped in reverse order

    def start(self, name, args):
        path = "%s/%s.log" % (self.temp, name)
        process = subprocess.Popen(args, env=self.env, stdout=open(path, "w"), stderr=subprocess.STDOUT)
        self.processes.append((name, process, path))
        return process

    def run(self, args, timeout=10):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=timeout)

    def log(self, name):
        for n, _, path in self.processes:
            if n == name:
                return open(path, errors="replace").read()
        return ""

    def stop_all(self):
        for name, process, _ in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def corvel_windows():
    """Lines of the X window tree for windows whose name contains "Corvel"."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [line.strip() for line in tree.splitlines() if line.count('"') >= 2 and "Corvel" in line.split('"')[1]]


def wait_for(what, condition, timeout, alive):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        for name, process in alive:
            if process.poll() is not None:
                raise Failure("%s exited with status %d while waiting for %s" % (name, process.returncode, what))
        time.sleep(0.1)
    raise Failure("no %s within %.0f s" % (what, timeout))


def levels(path):
    """RMS of each half of a recorded 16-bit WAV, over all channels."""
    with wave.open(path) as w:
        assert w.getsampwidth() == 2
        samples = array.array("h", w.readframes(w.getnframes()))
    half = len(samples) // 2
    rms = lambda s: (sum(x * x for x in s) / max(1, len(s))) ** 0.5 / 32768.0
    return rms(samples[:half]), rms(samples[half:]), len(samples) // 2 / 48000.0 if samples else 0.0


def session(folder, uri):
    s = Session(folder, uri)
    notes = []
    try:
        jackd = s.start("jackd", ["jackd", "--no-realtime", "-n", s.server, "-d", "dummy", "-r", "48000", "-p", "512"])
        if s.run(["jack_wait", "-w", "-t", "10"]).returncode != 0:
            raise Failure("JACK server %s did not start:\n%s" % (s.server, s.log("jackd")))

        started = time.monotonic()
        jalv = s.start("jalv", ["jalv.gtk3", "--jack-name", s.client, "--exact-jack-name", uri])
        wait_for('window named "Corvel"', corvel_windows, WINDOW_TIMEOUT, [("jalv", jalv), ("jackd", jackd)])
        notes.append("window mapped after %.1f s" % (time.monotonic() - started))
        window = corvel_windows()[0]

        # Clicks in, output recorded: the plug-in is really processing while its window is open.
        metro = s.start("metro", ["jack_metro", "-n", "click", "-b", "240", "-f", "660", "-A", "0.5", "-D", "20"])
        wait_for("click source", lambda: "click:" in s.run(["jack_lsp"]).stdout, 5, [("jack_metro", metro)])
        for ch in ("1", "2"):
            s.run(["jack_connect", "click:240_bpm", "%s:audio_in_%s" % (s.client, ch)])
        recording = s.temp + "/out.wav"
        rec = s.start("rec", ["jack_rec", "-f", recording, "-d", str(int(ALIVE_SECONDS)), "-b", "16",
                              "%s:audio_out_1" % s.client, "%s:audio_out_2" % s.client])

        deadline = time.monotonic() + ALIVE_SECONDS + 0.5
        while time.monotonic() < deadline:
            if jalv.poll() is not None:
                raise Failure("jalv died %.1f s after its window mapped, status %d" % (ALIVE_SECONDS + 0.5 - (deadline - time.monotonic()), jalv.returncode))
            time.sleep(0.1)
        try:
            rec.wait(timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("jack_rec did not finish its %d s recording" % ALIVE_SECONDS)
        first, second, seconds = levels(recording)
        notes.append("%.1f s of output recorded, RMS %.4f then %.4f" % (seconds, first, second))
        if seconds < ALIVE_SECONDS - 1 or first <= 0.0 or second <= 0.0:
            raise Failure("no audio came out of the plug-in: " + notes[-1])

        # A user closing the host: SIGINT is jalv's own quit path.
        jalv.send_signal(signal.SIGINT)
        closing = time.monotonic()
        try:
            status = jalv.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("jalv still running %.0f s after SIGINT" % EXIT_TIMEOUT)
        notes.append("jalv exited with status %d %.1f s after SIGINT" % (status, time.monotonic() - closing))
        if status not in (0, -signal.SIGINT):
            raise Failure(notes[-1])
        if corvel_windows():
            raise Failure("window still shown after jalv exited")
        return "jalv.gtk3 " + ", ".join(notes) + " (" + window + ")"
    except Failure as failure:
        raise Failure("%s\n--- jalv printed:\n%s--- jackd printed:\n%s" % (failure, s.log("jalv"), s.log("jackd")))
    finally:
        s.stop_all()
        subprocess.run(["rm", "-rf", s.temp])


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    started = time.monotonic()
    try:
        line = session(os.path.dirname(os.path.abspath(sys.argv[1])), sys.argv[2])
    except Failure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    line += "; %.1f s in all" % (time.monotonic() - started)
    print("  saw: " + line)
    if len(sys.argv) > 3:
        with open(sys.argv[3], "a") as report:
            report.write("Jalv.OpensEditorAndRunsAudio: LV2: " + line + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
