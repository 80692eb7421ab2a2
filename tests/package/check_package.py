#!/usr/bin/env python3
"""Builds the Debian package from the build tree and checks it as a user's machine would meet it.

Usage: check_package.py BUILD_DIR HOST_TESTS REPORT

- apt can resolve its dependencies, and lintian finds no error in it;
- every file it holds lies where a Debian system expects Corvel's files, and none names the build folder;
- configuring it names a copy of the plug-ins a user installed by hand;
- unpacked into a temporary root, its `corvel` finds the factory presets there, and its VST3 and LV2 bundles load
  and play in the host suite.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

build, host_tests, report = (pathlib.Path(a).resolve() for a in sys.argv[1:4])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message, flush=True)


def run(args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


ALLOWED = (
    "usr/bin/corvel", "usr/bin/corvel-standalone",
    "usr/lib/vst3/Corvel.vst3/", "usr/lib/lv2/Corvel.lv2/",
    "usr/share/Nuvara/Corvel/presets/", "usr/share/Nuvara/Corvel/midi/", "usr/share/Nuvara/Corvel/curves/",
    "usr/share/applications/corvel.desktop", "usr/share/icons/hicolor/scalable/apps/corvel.svg",
    "usr/share/man/man1/corvel.1.gz", "usr/share/man/man1/corvel-standalone.1.gz", "usr/share/doc/corvel/",
)

with tempfile.TemporaryDirectory(prefix="corvel-package-") as scratch:
    scratch = pathlib.Path(scratch)
    made = run(["cpack", "-G", "DEB", "-B", scratch / "out", "--config", build / "CPackConfig.cmake"], cwd=build)
    debs = sorted((scratch / "out").glob("corvel_*_amd64.deb"))
    check(made.returncode == 0 and len(debs) == 1, "cpack made no corvel_<version>_amd64.deb:\n" + made.stdout + made.stderr)
    if failures:
        sys.exit(1)
    deb = debs[0]

    lint = run(["lintian", "--fail-on", "error", "--no-tag-display-limit", deb])
    tags = [line for line in lint.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
    check(lint.returncode == 0 and not any(t.startswith("E:") for t in tags), "lintian reports errors:\n" + lint.stdout + lint.stderr)

    listing = run(["dpkg-deb", "--contents", deb]).stdout.splitlines()
    files = [line.split(None, 5)[5][2:] for line in listing if line.startswith("-")]
    stray = [f for f in files if not f.startswith(ALLOWED)]
    check(files and not stray, "files outside Corvel's places: " + ", ".join(stray))
    for expected in ("usr/bin/corvel", "usr/bin/corvel-standalone", "usr/share/doc/corvel/copyright",
                     "usr/lib/vst3/Corvel.vst3/Contents/x86_64-linux/Corvel.so", "usr/lib/lv2/Corvel.lv2/libCorvel.so",
                     "usr/share/Nuvara/Corvel/presets/Metals and Bells/Church Bell.nvpreset",
                     "usr/share/Nuvara/Corvel/curves/Air.curv", "usr/share/man/man1/corvel.1.gz"):
        check(expected in files, "missing " + expected)

    fields = run(["dpkg-deb", "--field", deb, "Package", "Version", "Architecture", "Depends"]).stdout
    check("Depends:" in fields and "libc6" in fields, "no dependencies declared:\n" + fields)

    # apt resolves the declared dependencies from Debian's archive (simulated: nothing is installed).
    apt = run(["apt-get", "install", "--simulate", "--no-install-recommends", deb])
    check(apt.returncode == 0 and "Inst corvel" in apt.stdout, "apt cannot install the package:\n" + apt.stdout[-2000:] + apt.stderr[-2000:])

    root = scratch / "root"
    check(run(["dpkg-deb", "-x", deb, root]).returncode == 0, "the package does not unpack")

    build_folder = str(build).encode()
    named = [str(p.relative_to(root)) for p in root.rglob("*") if p.is_file() and build_folder in p.read_bytes()]
    check(not named, "files that name the build folder: " + ", ".join(named))

    # Configuring the package names a user's own copy of the plug-ins (make install) and changes nothing; the users
    # come from getent, here a stand-in listing one user with a copy and one without.
    control = scratch / "control"
    check(run(["dpkg-deb", "-e", deb, control]).returncode == 0 and (control / "postinst").exists(), "the package has no postinst")
    mine, other = scratch / "users/mine", scratch / "users/other"
    (mine / ".lv2/Corvel.lv2").mkdir(parents=True)
    other.mkdir(parents=True)
    stand_in = scratch / "bin/getent"
    stand_in.parent.mkdir()
    stand_in.write_text(f"#!/bin/sh\necho 'mine:x:1000:1000::{mine}:/bin/sh'\necho 'other:x:1001:1001::{other}:/bin/sh'\n")
    stand_in.chmod(0o755)
    told = run(["sh", control / "postinst", "configure"], env=dict(os.environ, PATH=f"{stand_in.parent}:{os.environ['PATH']}"))
    check(told.returncode == 0 and told.stdout.count("second copy") == 1 and f"{mine}/.lv2/Corvel.lv2" in told.stdout
          and (mine / ".lv2/Corvel.lv2").is_dir(), "configuring the package does not name the user's copy:\n" + told.stdout + told.stderr)

    home = scratch / "home"
    env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_DATA_DIRS=str(root / "usr/share"))
    presets = run([root / "usr/bin/corvel", "presets"], env=env)
    check(presets.returncode == 0 and "Church Bell" in presets.stdout and "factory" in presets.stdout,
          "the packaged corvel does not list the packaged factory presets:\n" + presets.stdout + presets.stderr)

    hosted = run([host_tests, "--gtest_filter=Formats/HostedPlugin.ShowsItsIdentityBusesAndTail/*"
                  ":Formats/HostedPlugin.OutputEqualsTheInProcessProcessorSampleForSample/*"
                  ":Formats/HostedPlugin.StateRoundTripsIntoAFreshInstance/*"],
                 env=dict(os.environ, CORVEL_TEST_VST3_BUNDLE=str(root / "usr/lib/vst3/Corvel.vst3"),
                          CORVEL_TEST_LV2_BUNDLE=str(root / "usr/lib/lv2/Corvel.lv2")))
    passed = hosted.stdout.count("[       OK ]")
    check(hosted.returncode == 0 and passed >= 6, "the packaged bundles fail in the host suite:\n" + hosted.stdout[-3000:] + hosted.stderr[-2000:])

    with open(report, "a") as out:
        out.write(f"Package: {deb.name}, {len(files)} files; lintian: {len(tags)} tags, "
                  f"{sum(t.startswith('E:') for t in tags)} errors; packaged bundles: {passed} host cases passed\n")
        for t in tags:
            out.write("  " + t + "\n")

print("package checks:", "failed" if failures else "passed")
sys.exit(1 if failures else 0)
