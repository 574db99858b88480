"""Captures decoded from Python against `brimlow decode`, and against the
frames the test put into them."""

import numpy as np
import pytest

import brimlow
from conftest import CHUNK, capture, cli


def command_line_rows(stream, *flags):
    """The command line's csv rows: frame, step and offset as ints, the ten values as doubles."""
    status, out, err = cli("decode", "-", *flags, input=stream)
    assert status == 0, err
    lines = out.decode().splitlines()
    assert lines[0].split(",") == list(brimlow.FRAME_DTYPE.names)
    rows = np.zeros(len(lines) - 1, brimlow.FRAME_DTYPE)
    for row, line in zip(rows, lines[1:]):
        fields = line.split(",")
        for k, name in enumerate(brimlow.FRAME_DTYPE.names):
            row[name] = int(fields[k]) if k < 3 else float(fields[k])
    return rows


CAPTURES = {
    "noise between frames": capture(25, seed=4),
    "no noise": capture(12, seed=5, lead=0, noise=(0, 1)),
    "a frame sent twice in a row": capture(10, seed=6, repeat=[4]),
    "a part-chunk at the end": capture(7, seed=7, lead=40),
}


@pytest.mark.parametrize("flags", [(), ("--flush",)])
@pytest.mark.parametrize("name", list(CAPTURES))
def test_decode_equals_brimlow_decode_bit_for_bit(name, flags):
    stream = CAPTURES[name].stream
    got = brimlow.decode(stream, flush=bool(flags))
    assert got.dtype == brimlow.FRAME_DTYPE
    assert got.tobytes() == command_line_rows(stream, *flags).tobytes()


@pytest.mark.parametrize("name", list(CAPTURES))
def test_decode_finds_every_frame_sent_once_at_its_offset(name):
    stream, values, offsets = CAPTURES[name]
    got = brimlow.decode(stream, flush=True)
    assert list(got["frame"]) == list(range(1, len(values) + 1))
    assert list(got["offset"]) == list(offsets)
    assert np.array_equal(np.column_stack([got[f"frameOut_{k}"] for k in range(1, 11)]), values)
    assert list(got["step"]) == [(o + 83 - 1) // CHUNK + 1 for o in offsets]


def test_a_capture_as_bytes_an_array_or_a_file_decodes_the_same(tmp_path):
    stream = CAPTURES["noise between frames"].stream
    (tmp_path / "capture.bin").write_bytes(stream)
    forms = [stream, bytearray(stream), np.frombuffer(stream, np.uint8),
             np.frombuffer(stream * 2, np.uint8)[: len(stream)], tmp_path / "capture.bin", str(tmp_path / "capture.bin")]
    decoded = {brimlow.decode(form).tobytes() for form in forms}
    assert len(decoded) == 1


def test_as_a_frame_each_frame_is_a_row_of_the_same_columns():
    stream = CAPTURES["no noise"].stream
    frame = brimlow.decode(stream, as_frame=True)
    assert list(frame.columns) == list(brimlow.FRAME_DTYPE.names)
    assert frame.to_records(index=False).tobytes() == brimlow.decode(stream).tobytes()


@pytest.mark.parametrize("capture_, error", [(12, TypeError), (np.zeros(4), TypeError), ("/no/such/capture", OSError)])
def test_what_is_not_a_capture_is_refused(capture_, error):
    with pytest.raises(error):
        brimlow.decode(capture_)
