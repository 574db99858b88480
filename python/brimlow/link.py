"""Captures of the link decoded into frames: a block of the frame assembler
(chart 6) feeding one of the frame decoder (chart 5), the loop in C++."""

import os
import threading

import numpy as np

from . import _brimlow
from ._errors import raise_run_error

FRAME_VALUES = _brimlow.FRAME_VALUES

FRAME_DTYPE = np.dtype([("frame", np.int64), ("step", np.int64), ("offset", np.int64)]
                       + [(f"frameOut_{k}", np.float64) for k in range(1, FRAME_VALUES + 1)])


def decode(capture, as_frame=False, flush=False):
    """The frames of a capture of the link (bytes, a 1-D uint8 array, or the
    path of a capture file), in stream order, as `brimlow decode` finds
    them: a structured array of the frame's number (1 for the first), the
    assembler step that completed it (1 for the first step), the stream
    offset of its header, and the ten values the decoder made of it; a
    pandas DataFrame with `as_frame`. With `flush`, bytes at the end that do
    not fill a step are padded with zeros and stepped, so a frame that ends
    there is not lost. A stop raises SimulationStopped with `outputs`, and
    Ctrl-C (after the step in progress) KeyboardInterrupt with `frames`:
    the frames found before it."""
    interruptible = threading.current_thread() is threading.main_thread()
    if isinstance(capture, (str, os.PathLike)):
        with open(capture, "rb") as f:
            raw, _, errors, interrupted = _brimlow._decode_capture_file(f.fileno(), os.fspath(capture), bool(flush),
                                                                       interruptible)
    elif isinstance(capture, (bytes, bytearray, memoryview)) or (
            isinstance(capture, np.ndarray) and capture.dtype == np.uint8 and capture.ndim == 1):
        raw, _, errors, interrupted = _brimlow._decode_capture(np.ascontiguousarray(capture) if isinstance(capture, np.ndarray) else capture, bool(flush), interruptible)
    else:
        raise TypeError(f"a capture is bytes, a 1-D uint8 array or a file's path, not {type(capture).__name__}")
    frames = raw.view(FRAME_DTYPE)
    if interrupted:
        stop = KeyboardInterrupt(f"brimlow: decoding interrupted after {len(frames)} frames")
        stop.frames = frames
        raise stop
    raise_run_error(errors, frames)
    if as_frame:
        import pandas as pd

        return pd.DataFrame(frames)
    return frames
