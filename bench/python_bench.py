"""Speed of the Python package against its own C++ loop and the command line.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py [--megabytes N]

- Block.step from Python, per chart: the whole call, the same step inside
  Block.run's C++ loop, and the difference, what Python adds to a step.
- decode of a capture of N MB (default 100) against `brimlow decode` on the
  same capture written to a file, and Block.run of the assembler against
  `brimlow block Brimlow 6`: throughput and their ratio.
Each figure is the best of a few repeats; throughput counts processor time
(the command line's as its process's), which other work on a shared
machine disturbs less than wall time.
"""

import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np

import brimlow

HERE = os.path.dirname(os.path.abspath(__file__))
BRIMLOW = os.environ.get("BRIMLOW_BIN", os.path.join(HERE, "..", "build", "release", "bin", "brimlow"))


def best(seconds_of_one_go, repeats=5):
    return min(seconds_of_one_go() for _ in range(repeats))


def one_step_inputs(machine, chart):
    rng = np.random.default_rng(1)
    if (machine, chart) == ("Marrowfield", 2):
        return (44.7, -93.1, 300.0)
    if chart == 6:
        return (rng.integers(0, 256, 83, dtype=np.uint8),)
    if chart == 5:
        return (rng.integers(0, 256, 80, dtype=np.uint8),)
    return (rng.normal(size=33),)


def step_costs():
    print("Block.step from Python (ns per call): whole call, the same step in Block.run's loop, Python's part")
    for machine, chart in [("Brimlow", 5), ("Brimlow", 6), ("Brimlow", 7), ("Marrowfield", 2)]:
        block = brimlow.Block(machine, chart)
        args = one_step_inputs(machine, chart)
        n = 20000 if chart == 2 else 200000
        stmt = "b.step(x)" if len(args) == 1 else "b.step(lat, lon, alt)"
        names = {"b": block, "x": args[0]} if len(args) == 1 else {"b": block, "lat": args[0], "lon": args[1],
                                                                     "alt": args[2]}
        call = best(lambda: timeit.timeit(stmt, number=n, globals=names)) / n
        record = np.zeros(1, block.input_dtype)
        for name, value in zip(block.input_dtype.names, args):
            record[name] = value
        records = np.tile(record, n).tobytes()
        in_loop = best(lambda: _timed(lambda: block.run(records))) / n
        print(f"  {machine} {chart}: {call * 1e9:7.0f} {in_loop * 1e9:7.0f} {(call - in_loop) * 1e9:7.0f}")
        block.terminate()


def _timed(f):
    began = time.perf_counter()
    f()
    return time.perf_counter() - began


def capture_of(megabytes):
    """Frames of ten values behind a few noise bytes each, repeated to the size."""
    rng = np.random.default_rng(2)
    parts = []
    for values in rng.normal(size=(997, 10)):
        parts.append(bytes([171, 171, 170]) + values.astype(">f8").tobytes())
        parts.append(bytes(rng.integers(0, 160, rng.integers(0, 9), dtype=np.uint8)))
    piece = b"".join(parts)
    return (piece * (megabytes * 2**20 // len(piece) + 1))[: megabytes * 2**20]


def processor_seconds(f):
    """The processor time of f() in this process."""
    began = time.process_time()
    f()
    return time.process_time() - began


def command_seconds(command):
    """The processor time of a program run to its end."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def throughput(megabytes):
    data = capture_of(megabytes)
    mb = len(data) / 2**20
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "capture.bin")
        with open(path, "wb") as f:
            f.write(data)
        rows = [
            ("decode", lambda: brimlow.decode(data),
             [BRIMLOW, "decode", path, "--out-format", "raw", "--out", os.devnull]),
            ("assembler run", lambda: brimlow.Block("Brimlow", 6).run(data),
             [BRIMLOW, "block", "Brimlow", "6", "--in", path, "--out", os.devnull]),
        ]
        print(f"Throughput over a capture of {mb:.0f} MB (MB per processor second): Python, the command line, "
              "their ratio")
        for name, in_python, command in rows:
            python_s = min(processor_seconds(in_python) for _ in range(3))
            command_s = min(command_seconds(command) for _ in range(3))
            print(f"  {name:14s} {mb / python_s:8.1f} {mb / command_s:8.1f}   {command_s / python_s:5.2f}")


def main():
    args = argparse.ArgumentParser(description="Speed of the Python package")
    args.add_argument("--megabytes", type=int, default=100, help="the capture's size (default 100)")
    args = args.parse_args()
    step_costs()
    throughput(args.megabytes)


if __name__ == "__main__":
    sys.exit(main())
