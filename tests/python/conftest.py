"""What the package's tests share: the command line to compare with, link
captures and flights made on the spot, and the check that a suite's worth
of calls leaves no live array value in the host."""

import collections
import gc
import os
import subprocess

import numpy as np
import pytest

import brimlow

BRIMLOW = os.environ.get("BRIMLOW_BIN", "brimlow")
SOURCE_DIR = os.environ.get("BRIMLOW_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
HEADER = bytes([171, 171, 170])
CHUNK = 83


def cli(*args, input=None):
    """Runs the command line; its status, standard output and standard error."""
    done = subprocess.run([BRIMLOW, *map(str, args)], input=input, capture_output=True)
    return done.returncode, done.stdout, done.stderr.decode()


def frame(values):
    """A frame of the link: the header, then ten doubles most significant byte first."""
    return HEADER + np.asarray(values, dtype=">f8").tobytes()


Capture = collections.namedtuple("Capture", "stream values offsets")


def capture(frames, seed=1, lead=5, noise=(0, 9), repeat=()):
    """A capture: `lead` noise bytes, then frames of ten random values, each
    followed by 0 to 8 noise bytes that hold no header byte (the frames
    numbered in `repeat` carry the payload of the frame before them); its
    stream, the frames' values and the offsets of their headers."""
    rng = np.random.default_rng(seed)
    values = rng.normal(size=(frames, 10)) * 100
    for k in repeat:
        values[k] = values[k - 1]
    parts, offsets, at = [bytes(rng.integers(0, 160, lead, dtype=np.uint8))], [], lead
    for v in values:
        offsets.append(at)
        gap = bytes(rng.integers(0, 160, rng.integers(*noise), dtype=np.uint8))
        parts += [frame(v), gap]
        at += 83 + len(gap)
    return Capture(b"".join(parts), values, np.array(offsets))


def flight(steps, seed=2):
    """A path over the tower area: latitudes, longitudes, altitudes."""
    rng = np.random.default_rng(seed)
    t = np.linspace(0, 1, steps)
    lat = 44.60 + 0.20 * t + rng.normal(scale=0.002, size=steps)
    lon = -93.25 + 0.35 * t + rng.normal(scale=0.002, size=steps)
    alt = 300 + 400 * np.sin(np.pi * t)
    return lat, lon, alt


def raw_inputs(machine, chart, steps, seed=3):
    """Raw input records of `steps` steps for any chart: bytes as the command line reads them."""
    rng = np.random.default_rng(seed)
    if (machine, chart) == ("Brimlow", 6):
        return capture(steps, seed).stream[: steps * CHUNK]
    if (machine, chart) == ("Marrowfield", 2):
        return np.column_stack(flight(steps, seed)).astype("<f8").tobytes()
    if chart == 5:
        return b"".join(np.asarray(v, ">f8").tobytes() for v in rng.normal(size=(steps, 10)) * 1e3)
    return (rng.normal(size=(steps, 33)) * 1e6).astype("<f8").tobytes()


ALL_CHARTS = [("Brimlow", 5), ("Brimlow", 6), ("Brimlow", 7), ("Marrowfield", 2)]


@pytest.fixture(scope="session", autouse=True)
def no_live_values_left():
    """After every test of the file, with every block collected, the host
    holds as many live array values as before the first."""
    for machine, chart in ALL_CHARTS:  # the module's own values, made once at the first start
        brimlow.Block(machine, chart).terminate()
    gc.collect()
    before = brimlow._brimlow._live_values()
    yield
    gc.collect()
    assert brimlow._brimlow._live_values() == before
