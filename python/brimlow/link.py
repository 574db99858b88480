"""Captures of the link decoded into frames: a block of the frame assembler
(chart 6) feeding one of the frame decoder (chart 5), the loop in C++."""

import os

import numpy as np

from . import _brimlow

FRAME_VALUES = 10

FRAME_DTYPE = np.dtype([("frame", np.int64), ("step", np.int64), ("offset", np.int64)]
                       + [(f"frameOut_{k}", np.float64) for k in range(1, FRAME_VALUES + 1)])


def decode(capture, as_frame=False, flush=False):
    """The frames of a capture of the link (bytes, a 1-D uint8 array, or the
    path of a capture file), in stream order: a structured array of the
    frame's number (1 for the first), the assembler step that completed it
    (1 for the first step), the stream offset of its header, and the ten
    values the decoder made of it; a pandas DataFrame with `as_frame`. With
    `flush`, bytes at the end that do not fill a step are padded with zeros
    and stepped, so a frame that ends there is not lost."""
    if isinstance(capture, (str, os.PathLike)):
        raw = _brimlow._decode_capture_file(os.fspath(capture), bool(flush))
    elif isinstance(capture, (bytes, bytearray, memoryview)):
        raw = _brimlow._decode_capture(capture, bool(flush))
    elif isinstance(capture, np.ndarray) and capture.dtype == np.uint8 and capture.ndim == 1:
        raw = _brimlow._decode_capture(np.ascontiguousarray(capture), bool(flush))
    else:
        raise TypeError(f"a capture is bytes, a 1-D uint8 array or a file's path, not {type(capture).__name__}")
    frames = np.frombuffer(raw, dtype=FRAME_DTYPE).copy()
    if as_frame:
        import pandas as pd

        return pd.DataFrame(frames)
    return frames
