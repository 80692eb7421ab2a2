#!/usr/bin/env python3
"""Writes Corvel's factory presets from the table below.

    python3 tools/make_factory_presets.py [--out DIR] [--prune]

Every preset is one entry of PRESETS: its bank, name, one-line description,
the parameters that differ from the defaults, and the three curves. Curve
points are written (frequency in Hz, y, curve): the frequency is mapped onto
the curves' logarithmic axis (20 Hz .. 20 kHz -> x 0..1), y is the normalised
value, and curve (-1..1, usually 0) bends the segment that starts at the point.
A segment's bend exponent is |curve| * 999 + 1, so useful bends are small,
e.g. 0.002 (exponent about 3).

Reminders for reading the table:
  density    where the resonators sit (more than 3 points, or it counts as flat)
  decay      y -> (y * 1.9 + 0.1) * masterDecay seconds of ringing (60 dB)
  amplitude  linear gain per resonator at that frequency

The files are written as the plug-in writes them: UTF-8, CR LF line ends,
attributes wrapped after 60 characters. Standard library only; running it twice
gives identical files. --prune removes .nvpreset files under the output folder
that the table no longer names (init.nvpreset is kept).
"""

import argparse
import math
import os
import struct
import sys

COMPANY = "Nuvara"
VERSION = "1.2.1"
ROOT_TAG = "Corvel"
AUTHOR = "Nuvara Sound Design"
EXTENSION = ".nvpreset"

MIN_HZ = 20.0
MAX_HZ = 20000.0

# Parameter ids in the order the plug-in saves them, with their defaults and ranges.
PARAMETERS = [
    # id,               default,  minimum,  maximum
    ("numModes",          200.0,     10.0,   1000.0),
    ("constraintActive",    0.0,      0.0,      1.0),
    ("relaxation",          0.0,      0.0,    100.0),
    ("baseFreq",           50.0,     20.0,   1000.0),
    ("inharmonicity",       0.0,      0.0,      1.0),
    ("masterDecay",         1.0,      0.1,     10.0),
    ("hipassFreq",         20.0,     20.0,  20000.0),
    ("lowpassFreq",     20000.0,     20.0,  20000.0),
    ("bypassFilter",        0.0,      0.0,      1.0),
    ("width",               0.0,      0.0,    100.0),
    ("dry",                 0.0,    -61.0,     18.0),
    ("wet",                 0.0,    -61.0,     18.0),
    ("bypassDrySignal",     0.0,      0.0,      1.0),
    ("bypassWetSignal",     0.0,      0.0,      1.0),
    ("dryWetLink",          0.0,      0.0,      1.0),
]

CURVES = ("densityFunction", "decayFunction", "amplitudeFunction")
FLAT = [(MIN_HZ, 0.5, 0.0), (MAX_HZ, 0.5, 0.0)]

# Short names used in the table.
ALIASES = {
    "modes": "numModes",
    "constraint": "constraintActive",
    "relax": "relaxation",
    "f0": "baseFreq",
    "inharm": "inharmonicity",
    "decay": "masterDecay",
    "hp": "hipassFreq",
    "lp": "lowpassFreq",
}

BANKS = [
    "Metals and Bells",
    "Woods and Membranes",
    "Glass",
    "Strings and Combs",
    "Rooms and Bodies",
    "Drones and Pads",
    "Special Effects",
]

# Density shapes shared by several presets. Points: (Hz, y, curve).
BROAD = [(20, 0.0, 0), (40, 0.6, 0), (200, 1.0, 0), (8000, 1.0, 0), (16000, 0.5, 0), (20000, 0.2, 0)]
HIGH = [(20, 0.0, 0), (600, 0.0, 0), (1500, 0.7, 0), (6000, 1.0, 0), (14000, 0.5, 0), (20000, 0.0, 0)]

# fmt: off
PRESETS = [
    # ------------------------------------------------------------------ Metals and Bells
    dict(bank="Metals and Bells", name="Church Bell",
         description="Large cast bell: stretched inharmonic partials on 110 Hz, long low hum",
         params=dict(modes=300, constraint=1, f0=110.0, inharm=0.35, decay=5.0, dry=-10.5, wet=7.5, width=40.0),
         density=[(20, 0.0, 0), (90, 0.2, 0), (200, 1.0, 0), (2500, 0.8, 0), (9000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (150, 1.0, 0), (1000, 0.55, 0), (5000, 0.2, 0), (20000, 0.05, 0)],
         amplitude=[(20, 0.9, 0), (300, 1.0, 0), (3000, 0.6, 0), (20000, 0.2, 0)]),
    dict(bank="Metals and Bells", name="Hand Bell",
         description="Small bright bell on 660 Hz with a clear, stretched overtone series",
         params=dict(modes=120, constraint=1, f0=660.0, inharm=0.25, decay=2.5, dry=-10.2, wet=10.3, width=30.0),
         density=[(20, 0.0, 0), (500, 0.0, 0), (700, 1.0, 0), (6000, 0.7, 0), (14000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (700, 0.9, 0), (3000, 0.45, 0), (20000, 0.1, 0)],
         amplitude=[(20, 1.0, 0), (1000, 1.0, 0), (8000, 0.5, 0), (20000, 0.3, 0)]),
    dict(bank="Metals and Bells", name="Tubular Chime",
         description="Hanging metal tube on 180 Hz: strongly stretched partials, long shimmer",
         params=dict(modes=200, constraint=1, f0=180.0, inharm=0.5, decay=4.0, dry=-18.1, wet=1.9, width=50.0),
         density=[(20, 0.0, 0), (160, 0.0, 0), (250, 1.0, 0), (4000, 0.8, 0), (12000, 0.3, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (300, 0.9, 0), (2000, 0.5, 0), (20000, 0.1, 0)],
         amplitude=[(20, 1.0, 0), (600, 1.0, 0), (5000, 0.6, 0), (20000, 0.3, 0)]),
    dict(bank="Metals and Bells", name="Gong Wash",
         description="Wide gong: dense inharmonic cloud on 45 Hz that blooms and hangs",
         params=dict(modes=600, constraint=1, f0=45.0, inharm=0.7, relax=15.0, decay=6.0, dry=-12.7, wet=5.3, width=100.0),
         density=[(20, 0.0, 0), (60, 0.5, 0), (300, 1.0, 0), (3000, 0.8, 0), (10000, 0.3, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (200, 0.9, 0), (2000, 0.55, 0), (20000, 0.15, 0)],
         amplitude=[(20, 0.7, 0), (200, 1.0, 0), (2000, 0.8, 0), (20000, 0.3, 0)]),
    dict(bank="Metals and Bells", name="Steel Plate",
         description="Thin struck sheet of steel: clangy inharmonic modes from 60 Hz up",
         params=dict(modes=800, constraint=1, f0=60.0, inharm=0.85, relax=30.0, decay=3.0, dry=-12.6, wet=1.9, width=80.0),
         density=[(20, 0.0, 0), (80, 0.4, 0), (500, 1.0, 0), (6000, 1.0, 0), (15000, 0.4, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (400, 0.8, 0), (4000, 0.45, 0), (20000, 0.15, 0)],
         amplitude=[(20, 0.6, 0), (400, 1.0, 0), (6000, 0.8, 0), (20000, 0.4, 0)]),

    # ------------------------------------------------------------------ Woods and Membranes
    dict(bank="Woods and Membranes", name="Marimba Bar",
         description="Tuned rosewood bar on 196 Hz: warm fundamental, quickly damped overtones",
         params=dict(modes=60, constraint=1, f0=196.0, inharm=0.45, decay=0.9, dry=-16.6, wet=-2.1),
         density=[(20, 0.0, 0), (150, 0.0, 0), (200, 1.0, 0), (1500, 0.5, 0), (5000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.6, 0), (200, 0.6, 0), (800, 0.2, 0), (4000, 0.05, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (300, 1.0, 0), (2000, 0.5, 0), (20000, 0.2, 0)]),
    dict(bank="Woods and Membranes", name="Wood Block",
         description="Hard hollow block: a short knock of mid-range modes",
         params=dict(modes=80, decay=0.25, dry=-6.6, wet=5.4),
         density=[(20, 0.0, 0), (400, 0.0, 0), (700, 1.0, 0), (2500, 1.0, 0), (5000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.5, 0), (800, 0.5, 0), (2500, 0.25, 0), (20000, 0.0, 0)],
         amplitude=[(20, 0.5, 0), (800, 1.0, 0), (3000, 0.8, 0), (20000, 0.3, 0)]),
    dict(bank="Woods and Membranes", name="Hollow Log",
         description="Slit log drum on 130 Hz: a round, woody tone with a short ring",
         params=dict(modes=100, constraint=1, f0=130.0, inharm=0.15, relax=5.0, decay=0.6, dry=-13.6, wet=-0.1),
         density=[(20, 0.0, 0), (110, 0.0, 0), (140, 1.0, 0), (900, 0.8, 0), (3000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.7, 0), (150, 0.7, 0), (1000, 0.3, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (250, 1.0, 0), (2000, 0.5, 0), (20000, 0.1, 0)]),
    dict(bank="Woods and Membranes", name="Tom Skin",
         description="Stretched drum head on 90 Hz: inharmonic membrane modes, quick thump",
         params=dict(modes=150, constraint=1, f0=90.0, inharm=0.6, relax=20.0, decay=0.5, dry=-20.7, wet=-6.2, width=30.0),
         density=[(20, 0.0, 0), (80, 0.3, 0), (120, 1.0, 0), (800, 0.7, 0), (3000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.9, 0), (120, 0.9, 0), (600, 0.35, 0), (3000, 0.1, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (200, 1.0, 0), (1500, 0.5, 0), (20000, 0.1, 0)]),
    dict(bank="Woods and Membranes", name="Cardboard Box",
         description="Dull boxy thud: many damped modes in the low mids",
         params=dict(modes=200, decay=0.2, dry=-15.2, wet=-4.7),
         density=[(20, 0.0, 0), (100, 0.5, 0), (250, 1.0, 0), (1200, 0.8, 0), (3000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.6, 0), (300, 0.6, 0), (1500, 0.2, 0), (20000, 0.0, 0)],
         amplitude=[(20, 0.8, 0), (300, 1.0, 0), (2000, 0.4, 0), (20000, 0.1, 0)]),

    # ------------------------------------------------------------------ Glass
    dict(bank="Glass", name="Wine Glass",
         description="Rubbed wine glass on 880 Hz: a few pure high partials that sing for seconds",
         params=dict(modes=40, constraint=1, f0=880.0, inharm=0.12, decay=6.0, dry=-7.1, wet=9.9, width=40.0),
         density=[(20, 0.0, 0), (800, 0.0, 0), (900, 1.0, 0), (4000, 0.6, 0), (9000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 0.9, 0), (1000, 0.9, 0), (5000, 0.6, 0), (20000, 0.3, 0)],
         amplitude=[(20, 1.0, 0), (1000, 1.0, 0), (8000, 0.6, 0), (20000, 0.3, 0)]),
    dict(bank="Glass", name="Crystal Shards",
         description="Scattered high glints: two dozen free resonators between 2 and 14 kHz",
         params=dict(modes=24, decay=4.0, dry=-6.6, wet=12.4, width=100.0),
         density=[(20, 0.0, 0), (1800, 0.0, 0), (2500, 1.0, 0), (9000, 1.0, 0), (14000, 0.3, 0), (20000, 0.0, 0)],
         decay=[(20, 0.9, 0), (3000, 0.9, 0), (12000, 0.6, 0), (20000, 0.4, 0)],
         amplitude=[(20, 1.0, 0), (3000, 1.0, 0), (12000, 0.7, 0), (20000, 0.5, 0)]),
    dict(bank="Glass", name="Glass Harmonica",
         description="Spinning glass bowl on C5: near-harmonic, soft and very long",
         params=dict(modes=50, constraint=1, f0=523.3, inharm=0.05, decay=8.0, dry=-9.8, wet=10.7, width=60.0),
         density=[(20, 0.0, 0), (480, 0.0, 0), (530, 1.0, 0), (3000, 0.5, 0), (8000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.9, 0), (600, 0.9, 0), (4000, 0.6, 0), (20000, 0.3, 0)],
         amplitude=[(20, 1.0, 0), (600, 1.0, 0), (3000, 0.5, 0), (20000, 0.2, 0)]),
    dict(bank="Glass", name="Ice Sheet",
         description="Frozen pane: a wide spray of sparse high modes with long, cold tails",
         params=dict(modes=60, decay=4.5, dry=-6.2, wet=12.8, width=100.0),
         density=HIGH,
         decay=[(20, 0.8, 0), (2000, 0.8, 0), (10000, 0.5, 0), (20000, 0.3, 0)],
         amplitude=[(20, 1.0, 0), (2000, 1.0, 0), (10000, 0.6, 0), (20000, 0.4, 0)]),
    dict(bank="Glass", name="Bottle Row",
         description="Blown bottles on 330 Hz: hollow, breathy partials with a gentle ring",
         params=dict(modes=30, constraint=1, f0=330.0, inharm=0.08, relax=3.0, decay=3.0, dry=-7.7, wet=8.3, width=50.0),
         density=[(20, 0.0, 0), (300, 0.0, 0), (340, 1.0, 0), (2000, 0.6, 0), (6000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 0.9, 0), (400, 0.9, 0), (3000, 0.5, 0), (20000, 0.2, 0)],
         amplitude=[(20, 1.0, 0), (500, 1.0, 0), (3000, 0.5, 0), (20000, 0.2, 0)]),

    # ------------------------------------------------------------------ Strings and Combs
    dict(bank="Strings and Combs", name="Low E String",
         description="Steel string on 82.4 Hz: harmonic series, bright attack, long body",
         params=dict(modes=200, constraint=1, f0=82.4, inharm=0.06, decay=3.5, dry=-13.1, wet=8.9, width=20.0),
         density=[(20, 0.0, 0), (75, 0.0, 0), (85, 1.0, 0), (2000, 0.8, 0), (8000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (100, 1.0, 0), (1000, 0.5, 0), (6000, 0.15, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (200, 1.0, 0), (3000, 0.5, 0), (20000, 0.2, 0)]),
    dict(bank="Strings and Combs", name="Open A String",
         description="Plucked string on 110 Hz: pure harmonic partials, natural treble fade",
         params=dict(modes=200, constraint=1, f0=110.0, decay=3.0, dry=-13.7, wet=8.3, width=20.0),
         density=[(20, 0.0, 0), (100, 0.0, 0), (112, 1.0, 0), (2500, 0.8, 0), (9000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (120, 1.0, 0), (1200, 0.5, 0), (6000, 0.15, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (250, 1.0, 0), (3000, 0.5, 0), (20000, 0.2, 0)]),
    dict(bank="Strings and Combs", name="Nylon D",
         description="Soft nylon string on 146.8 Hz: mellow harmonics, darker and shorter",
         params=dict(modes=150, constraint=1, f0=146.8, decay=2.0, lp=6000.0, dry=-11.8, wet=11.2, width=20.0),
         density=[(20, 0.0, 0), (130, 0.0, 0), (150, 1.0, 0), (1500, 0.6, 0), (5000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (160, 1.0, 0), (800, 0.45, 0), (4000, 0.1, 0), (20000, 0.0, 0)],
         amplitude=[(20, 1.0, 0), (300, 1.0, 0), (2000, 0.4, 0), (20000, 0.1, 0)]),
    dict(bank="Strings and Combs", name="Comb 100 Hz",
         description="Harmonic comb on 100 Hz: every partial up to 18 kHz, one even decay, gentle treble tilt",
         params=dict(modes=400, constraint=1, f0=100.0, decay=1.5, dry=-7.0, wet=6.5),
         density=[(20, 0.0, 0), (90, 0.0, 0), (100, 1.0, 0), (18000, 1.0, 0), (20000, 0.0, 0)],
         decay=FLAT,
         amplitude=[(20, 1.0, 0), (1000, 1.0, 0), (20000, 0.4, 0)]),
    dict(bank="Strings and Combs", name="Sympathetic Sitar",
         description="Buzzy drone string on 138.6 Hz: harmonics with a slightly loose tuning",
         params=dict(modes=250, constraint=1, f0=138.6, inharm=0.1, relax=8.0, decay=4.0, dry=-11.5, wet=4.0, width=60.0),
         density=[(20, 0.0, 0), (120, 0.0, 0), (140, 0.6, 0), (1500, 1.0, 0), (7000, 0.6, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (150, 1.0, 0), (2000, 0.6, 0), (20000, 0.2, 0)],
         amplitude=[(20, 0.8, 0), (1000, 1.0, 0), (6000, 0.8, 0), (20000, 0.3, 0)]),

    # ------------------------------------------------------------------ Rooms and Bodies
    dict(bank="Rooms and Bodies", name="Small Room",
         description="Dense modal room: short, even ambience with damped highs",
         params=dict(modes=800, decay=0.3, dry=-5.4, wet=-2.4, width=100.0),
         density=BROAD,
         decay=[(20, 1.0, 0), (200, 0.8, 0), (2000, 0.45, 0), (8000, 0.2, 0), (20000, 0.05, 0)],
         amplitude=[(20, 0.6, 0), (200, 1.0, 0), (4000, 0.8, 0), (20000, 0.3, 0)]),
    dict(bank="Rooms and Bodies", name="Concert Hall",
         description="A thousand resonators: long, warm tail that darkens as it fades",
         params=dict(modes=1000, decay=1.4, dry=-3.8, wet=-0.3, width=100.0),
         density=BROAD,
         decay=[(20, 1.0, 0), (250, 0.9, 0), (2000, 0.5, 0), (8000, 0.2, 0), (20000, 0.05, 0)],
         amplitude=[(20, 0.7, 0), (250, 1.0, 0), (4000, 0.7, 0), (20000, 0.2, 0)]),
    dict(bank="Rooms and Bodies", name="Stone Chamber",
         description="Hard stone vault: long low tail, bright early ring that dies fast",
         params=dict(modes=1000, decay=2.2, lp=9000.0, dry=-3.0, wet=1.0, width=100.0),
         density=BROAD,
         decay=[(20, 1.0, 0), (150, 1.0, 0), (1000, 0.5, 0), (5000, 0.15, 0), (20000, 0.0, 0)],
         amplitude=[(20, 0.8, 0), (200, 1.0, 0), (3000, 0.7, 0), (20000, 0.3, 0)]),
    dict(bank="Rooms and Bodies", name="Guitar Body",
         description="Hollow wooden body: dense low-mid modes that add a short woody bloom",
         params=dict(modes=400, decay=0.45, dry=-11.5, wet=-3.5, width=60.0),
         density=[(20, 0.0, 0), (80, 0.5, 0), (100, 1.0, 0), (500, 1.0, 0), (2500, 0.4, 0), (8000, 0.1, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (120, 1.0, 0), (800, 0.5, 0), (4000, 0.15, 0), (20000, 0.0, 0)],
         amplitude=[(20, 0.6, 0), (120, 1.0, 0), (800, 0.8, 0), (5000, 0.4, 0), (20000, 0.1, 0)]),
    dict(bank="Rooms and Bodies", name="Metal Tank",
         description="Empty steel tank: dense mid modes, long metallic flutter",
         params=dict(modes=900, decay=2.0, dry=-2.0, wet=0.5, width=100.0),
         density=[(20, 0.0, 0), (100, 0.3, 0), (500, 1.0, 0), (4000, 1.0, 0), (12000, 0.3, 0), (20000, 0.0, 0)],
         decay=[(20, 0.8, 0), (400, 0.9, 0), (3000, 0.7, 0), (10000, 0.35, 0), (20000, 0.1, 0)],
         amplitude=[(20, 0.5, 0), (500, 1.0, 0), (4000, 0.9, 0), (20000, 0.3, 0)]),

    # ------------------------------------------------------------------ Drones and Pads
    dict(bank="Drones and Pads", name="Deep Drone A",
         description="Harmonic drone on 55 Hz: lower partials sustain for many seconds",
         params=dict(modes=300, constraint=1, f0=55.0, decay=9.0, lp=5000.0, dry=-61.0, wet=8.0, width=70.0),
         density=[(20, 0.0, 0), (50, 0.0, 0), (56, 1.0, 0), (1000, 0.8, 0), (5000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (200, 1.0, 0), (2000, 0.6, 0), (20000, 0.2, 0)],
         amplitude=[(20, 1.0, 0), (300, 1.0, 0), (3000, 0.4, 0), (20000, 0.1, 0)]),
    dict(bank="Drones and Pads", name="Organ Pipe C",
         description="Flue pipe on C2 (65.4 Hz): steady harmonic stack, breathy and long",
         params=dict(modes=250, constraint=1, f0=65.4, decay=7.0, dry=-61.0, wet=6.4, width=50.0),
         density=[(20, 0.0, 0), (60, 0.0, 0), (66, 1.0, 0), (3000, 0.9, 0), (10000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (500, 1.0, 0), (5000, 0.7, 0), (20000, 0.3, 0)],
         amplitude=[(20, 1.0, 0), (400, 1.0, 0), (4000, 0.6, 0), (20000, 0.2, 0)]),
    dict(bank="Drones and Pads", name="Choir Pad",
         description="Harmonics on 130.8 Hz shaped by three vowel-like formant humps",
         params=dict(modes=400, constraint=1, f0=130.8, relax=2.0, decay=8.0, dry=-61.0, wet=9.1, width=100.0),
         density=[(20, 0.0, 0), (120, 0.0, 0), (140, 0.5, 0), (500, 1.0, 0), (900, 0.3, 0), (1500, 0.9, 0),
                  (2000, 0.3, 0), (2700, 0.8, 0), (4000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (800, 1.0, 0), (5000, 0.6, 0), (20000, 0.3, 0)],
         amplitude=[(20, 0.8, 0), (500, 1.0, 0), (3000, 0.7, 0), (20000, 0.2, 0)]),
    dict(bank="Drones and Pads", name="Shimmer Pad",
         description="Harmonics on C4 with a lifted top: bright, airy and sustained",
         params=dict(modes=300, constraint=1, f0=261.6, relax=1.0, decay=9.0, dry=-61.0, wet=14.3, width=100.0),
         density=[(20, 0.0, 0), (240, 0.0, 0), (265, 0.6, 0), (2000, 1.0, 0), (12000, 1.0, 0), (20000, 0.2, 0)],
         decay=[(20, 0.9, 0), (1000, 0.9, 0), (8000, 0.8, 0), (20000, 0.5, 0)],
         amplitude=[(20, 0.6, 0), (1000, 0.8, 0), (6000, 1.0, 0), (20000, 0.6, 0)]),
    dict(bank="Drones and Pads", name="Sub Hum",
         description="Dark harmonic hum on 41.2 Hz, filtered below 1.5 kHz, nearly endless",
         params=dict(modes=150, constraint=1, f0=41.2, decay=10.0, lp=1500.0, dry=-61.0, wet=8.7, width=40.0),
         density=[(20, 0.0, 0), (38, 0.0, 0), (42, 1.0, 0), (400, 0.8, 0), (1500, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (200, 1.0, 0), (1500, 0.7, 0), (20000, 0.3, 0)],
         amplitude=[(20, 1.0, 0), (200, 1.0, 0), (1000, 0.5, 0), (20000, 0.1, 0)]),

    # ------------------------------------------------------------------ Special Effects
    dict(bank="Special Effects", name="Robot Voice",
         description="Tight harmonic comb on 100 Hz with very short decays: a buzzy, robotic timbre",
         params=dict(modes=300, constraint=1, f0=100.0, decay=0.15, dry=-61.0, wet=1.8),
         density=[(20, 0.0, 0), (90, 0.0, 0), (100, 1.0, 0), (5000, 1.0, 0), (10000, 0.2, 0), (20000, 0.0, 0)],
         decay=FLAT,
         amplitude=[(20, 1.0, 0), (3000, 1.0, 0), (20000, 0.4, 0)]),
    dict(bank="Special Effects", name="Spring Boing",
         description="Extremely stretched partials on 30 Hz: a dispersive, springy twang",
         params=dict(modes=500, constraint=1, f0=30.0, inharm=0.95, decay=3.0, dry=-10.1, wet=3.4, width=60.0),
         density=[(20, 0.0, 0), (30, 0.5, 0), (300, 1.0, 0), (5000, 0.8, 0), (12000, 0.2, 0), (20000, 0.0, 0)],
         decay=[(20, 1.0, 0), (300, 0.9, 0), (3000, 0.5, 0), (20000, 0.1, 0)],
         amplitude=[(20, 0.8, 0), (300, 1.0, 0), (4000, 0.7, 0), (20000, 0.2, 0)]),
    dict(bank="Special Effects", name="Telephone Line",
         description="Narrow 300 Hz to 3.4 kHz band of short resonances: lo-fi phone colour",
         params=dict(modes=400, decay=0.1, hp=300.0, lp=3400.0, dry=-61.0, wet=5.4),
         density=[(20, 0.0, 0), (280, 0.0, 0), (400, 1.0, 0), (3000, 1.0, 0), (3600, 0.0, 0), (20000, 0.0, 0)],
         decay=FLAT,
         amplitude=[(20, 0.5, 0), (1000, 1.0, 0), (3000, 0.8, 0), (20000, 0.3, 0)]),
    dict(bank="Special Effects", name="Freeze Cloud",
         description="A thousand free resonators ringing for seconds: input smeared into a frozen wash",
         params=dict(modes=1000, decay=10.0, dry=-61.0, wet=6.4, width=100.0),
         density=BROAD,
         decay=[(20, 1.0, 0), (1000, 1.0, 0), (10000, 0.8, 0), (20000, 0.6, 0)],
         amplitude=[(20, 0.6, 0), (300, 1.0, 0), (5000, 0.8, 0), (20000, 0.4, 0)]),
    dict(bank="Special Effects", name="Alien Radio",
         description="Loose inharmonic bands above 300 Hz: a detuned, metallic transmission",
         params=dict(modes=500, constraint=1, f0=300.0, inharm=0.75, relax=40.0, decay=1.2, hp=250.0, dry=-61.0, wet=11.6, width=100.0),
         density=[(20, 0.0, 0), (280, 0.0, 0), (500, 1.0, 0), (3000, 0.8, 0), (9000, 0.3, 0), (20000, 0.0, 0)],
         decay=[(20, 0.5, 0), (1000, 0.7, 0), (5000, 0.4, 0), (20000, 0.1, 0)],
         amplitude=[(20, 0.5, 0), (600, 1.0, 0), (4000, 0.8, 0), (20000, 0.3, 0)]),
]
# fmt: on


# ------------------------------------------------------------------------------ number text
def to_float32(v):
    return struct.unpack("<f", struct.pack("<f", float(v)))[0]


def float32_text(v):
    """The shortest text that reads back as the same 32-bit float, fixed or exponent form, whichever is shorter."""
    v = to_float32(v)

    if v == 0.0:
        return "-0" if math.copysign(1.0, v) < 0 else "0"

    sign = "-" if v < 0 else ""
    a = abs(v)

    for precision in range(1, 10):
        text = "%.*e" % (precision - 1, a)

        if to_float32(float(text)) == a:
            break

    mantissa, exponent = text.split("e")
    digits = mantissa.replace(".", "")
    exponent = int(exponent)

    # Fixed form.
    if exponent >= 0:
        if len(digits) <= exponent + 1:
            fixed = digits + "0" * (exponent + 1 - len(digits))
        else:
            fixed = digits[: exponent + 1] + "." + digits[exponent + 1 :]
    else:
        fixed = "0." + "0" * (-exponent - 1) + digits

    # Exponent form, at least two exponent digits.
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific += "e" + ("-" if exponent < 0 else "+") + "%02d" % abs(exponent)

    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def parameter_text(v):
    """Parameter values in real units: whole numbers keep one decimal ("200.0"), others their short form ("-6.5")."""
    v = float(v)

    if v == int(v):
        return "%.1f" % v

    return repr(round(v, 6))


# ------------------------------------------------------------------------------ XML text
_LEGAL = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-()_+=?!$#@[]/|*%~{}'\\")


def escape_attribute(text):
    out = []

    for ch in text:
        if ch in _LEGAL:
            out.append(ch)
        elif ch == "&":
            out.append("&amp;")
        elif ch == '"':
            out.append("&quot;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == "<":
            out.append("&lt;")
        else:
            out.append("&#%d;" % ord(ch))

    return "".join(out)


class Element:
    def __init__(self, tag, attributes=None, children=None):
        self.tag = tag
        self.attributes = list(attributes or [])
        self.children = list(children or [])

    def write(self, out, indent, newline="\r\n", wrap=60):
        """Indented elements, attributes wrapped onto a new line once a line's attributes pass `wrap` bytes."""
        out.append(" " * indent + "<" + self.tag)
        attribute_indent = indent + len(self.tag) + 1
        line_length = 0

        for name, value in self.attributes:
            if line_length > wrap:
                out.append(newline + " " * attribute_indent)
                line_length = 0

            text = " " + name + '="' + escape_attribute(value) + '"'
            out.append(text)
            line_length += len(text.encode("utf-8"))

        if not self.children:
            out.append("/>")
            return

        out.append(">")

        for child in self.children:
            out.append(newline)
            child.write(out, indent + 2, newline, wrap)

        out.append(newline + " " * indent + "</" + self.tag + ">")


def document_text(root):
    out = ['<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n']
    root.write(out, 0)
    out.append("\r\n")
    return "".join(out)


# ------------------------------------------------------------------------------ presets
def hz_to_x(hz):
    """Position of a frequency on the curves' axis, rounded to 4 decimals; the ends are exactly 0 and 1."""
    if hz <= MIN_HZ:
        return 0.0

    if hz >= MAX_HZ:
        return 1.0

    return round(math.log(hz / MIN_HZ) / math.log(MAX_HZ / MIN_HZ), 4)


def curve_points(points, where):
    result = []

    for point in points:
        hz, y, bend = point if len(point) == 3 else (point[0], point[1], 0.0)
        x = hz_to_x(hz)

        if not (0.0 <= y <= 1.0 and -1.0 <= bend <= 1.0):
            raise ValueError("%s: point %r is out of range" % (where, point))

        if result and x <= result[-1][0]:
            raise ValueError("%s: points must rise in frequency (%r)" % (where, point))

        result.append((x, float(y), float(bend)))

    if len(result) < 2 or result[0][0] != 0.0 or result[-1][0] != 1.0:
        raise ValueError("%s: a curve runs from 20 Hz to 20 kHz" % where)

    return with_level_ends(result)


# The editor hides a curve's two end points and keeps each level with its inner neighbour: an end that is not would
# jump as soon as the user edits beside it. A visible point a hair inside the end takes over its height and its bend.
EDGE = 0.0001


def with_level_ends(points):
    points = list(points)

    if len(points) >= 2 and points[0][1] != points[1][1]:
        x, y, bend = points[0]
        points[0:1] = [(x, y, 0.0), (x + EDGE, y, bend)]

    if len(points) >= 2 and points[-1][1] != points[-2][1]:
        x, y, bend = points[-1]
        points[-1:] = [(x - EDGE, y, 0.0), (x, y, bend)]

    return points


def parameter_values(params, where):
    values = {pid: default for pid, default, _, _ in PARAMETERS}
    ranges = {pid: (lo, hi) for pid, _, lo, hi in PARAMETERS}

    for key, value in params.items():
        pid = ALIASES.get(key, key)

        if pid not in values:
            raise ValueError("%s: no parameter %r" % (where, key))

        lo, hi = ranges[pid]

        if not lo <= value <= hi:
            raise ValueError("%s: %s = %r is outside %r..%r" % (where, pid, value, lo, hi))

        values[pid] = float(value)

    return values


def preset_element(author, description, values, curves):
    params = Element("PARAMS", [(pid, parameter_text(values[pid])) for pid, _, _, _ in PARAMETERS])
    children = [params]

    for name in CURVES:
        points = [Element("point", [("x", float32_text(x)), ("y", float32_text(y)), ("curve", float32_text(c))])
                  for x, y, c in curves[name]]
        children.append(Element(name, [("norm", "1"), ("type", "function")], points))

    return Element(ROOT_TAG, [("company", COMPANY), ("version", VERSION), ("author", author), ("description", description)], children)


def check_name(name):
    if not name.strip() or "/" in name or "\\" in name or ".." in name or name.startswith(".") \
            or any(ord(c) < 0x20 or ord(c) == 0x7F for c in name):
        raise ValueError("unusable file name %r" % name)


def build_all():
    """(relative path, text) for every file, init first."""
    files = []
    flat = curve_points(FLAT, "init")
    init_values = parameter_values({}, "init")
    files.append(("init" + EXTENSION, document_text(preset_element(COMPANY, "Neutral starting point", init_values,
                                                                  {name: flat for name in CURVES}))))
    seen = set()

    for preset in PRESETS:
        where = "%s/%s" % (preset["bank"], preset["name"])

        if preset["bank"] not in BANKS:
            raise ValueError("%s: unknown bank" % where)

        check_name(preset["bank"])
        check_name(preset["name"])

        if where.lower() in seen:
            raise ValueError("%s: named twice" % where)

        seen.add(where.lower())

        if len(preset["density"]) < 4:
            raise ValueError("%s: a density of 3 points or fewer counts as flat" % where)

        curves = {
            "densityFunction": curve_points(preset["density"], where + " density"),
            "decayFunction": curve_points(preset["decay"], where + " decay"),
            "amplitudeFunction": curve_points(preset["amplitude"], where + " amplitude"),
        }
        values = parameter_values(preset["params"], where)
        element = preset_element(preset.get("author", AUTHOR), preset["description"], values, curves)
        files.append((os.path.join(preset["bank"], preset["name"] + EXTENSION), document_text(element)))

    return files


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Write the factory presets.")
    parser.add_argument("--out", default=os.path.join(here, os.pardir, "resources", "presets"),
                        help="output folder (default: resources/presets)")
    parser.add_argument("--prune", action="store_true", help="remove .nvpreset files the table no longer names")
    args = parser.parse_args(argv)
    out_dir = os.path.normpath(args.out)

    files = build_all()

    for relative, text in files:
        path = os.path.join(out_dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)

        with open(path, "wb") as f:
            f.write(text.encode("utf-8"))

    if args.prune:
        wanted = {os.path.normpath(os.path.join(out_dir, r)) for r, _ in files}

        for folder, _, names in os.walk(out_dir):
            for n in sorted(names):
                path = os.path.normpath(os.path.join(folder, n))

                if n.endswith(EXTENSION) and path not in wanted:
                    os.remove(path)
                    print("removed", path)

    banks = sorted({p["bank"] for p in PRESETS}, key=BANKS.index)
    print("wrote %d presets in %d banks (plus init%s) to %s" % (len(PRESETS), len(banks), EXTENSION, out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
