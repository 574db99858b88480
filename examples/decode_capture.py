"""Decode a capture of the link and plot its signals.

    PYTHONPATH=build/release/python python3 examples/decode_capture.py [CAPTURE] [-o values.png]

CAPTURE is the link's byte stream as the aircraft sends it (frames of the
header 171 171 170 and ten big-endian doubles); without one the default
model's models/capture.bin. Prints the frames as a table and writes a plot
of the ten values against the step that completed each frame.
"""

import argparse
import pathlib

import brimlow
import brimlow.plot

DEFAULT_CAPTURE = pathlib.Path(__file__).resolve().parent.parent / "models" / "capture.bin"


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("capture", nargs="?", default=DEFAULT_CAPTURE, help="a capture of the link")
    args.add_argument("-o", "--out", default="values.png", help="the plot to write (default values.png)")
    args = args.parse_args()

    frames = brimlow.decode(args.capture, as_frame=True, flush=True)
    print(frames.to_string(index=False, max_rows=20, float_format=lambda v: f"{v:.6g}"))
    brimlow.plot.signals(frames).savefig(args.out)
    print(f"{len(frames)} frames; plot written to {args.out}")


if __name__ == "__main__":
    main()
