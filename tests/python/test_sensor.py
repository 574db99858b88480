"""The sensor flown from Python: the towers heard, as published for the
chart's positions, and the tower table as the chart holds it."""

import numpy as np
import pytest

import brimlow
from conftest import cli


def test_at_each_tower_the_sensor_hears_that_tower_first_at_timing_advance_0():
    towers = brimlow.towers()
    assert list(towers["row"]) == list(range(1, 17))
    heard = brimlow.sense(towers["latitude"], towers["longitude"], towers["altitude"])
    assert list(heard["cell_id"][:, 0]) == list(towers["cell_id"])
    assert list(heard["timing_advance"][:, 0]) == [0] * 16


def test_1000_m_above_a_tower_its_timing_advance_is_2():
    row = brimlow.towers()[0]
    heard = brimlow.sense(row["latitude"], row["longitude"], row["altitude"] + 1000)
    assert (heard["cell_id"][0, 0], heard["timing_advance"][0, 0]) == (row["cell_id"], 2)
    assert heard["range"][0, 0] == 2 * brimlow.METRES_PER_TIMING_ADVANCE


@pytest.mark.filterwarnings("ignore:brimlow.sense")  # (0, 0) is far from every tower
def test_a_fresh_sensor_hears_6_4_7_5_and_6_towers_wherever_it_is():
    for lat, lon in [(44.7, -93.1), (0.0, 0.0)]:
        heard = brimlow.sense(lat, lon, np.full(5, 300.0))
        assert list(heard["heard"]) == [6, 4, 7, 5, 6]
        assert all(np.isnan(heard["cell_id"][k, n:]).all() for k, n in enumerate(heard["heard"]))


def test_without_a_latitude_the_towers_come_in_table_order_without_a_timing_advance():
    heard = brimlow.sense(np.nan, -93.1, [300.0] * 3)
    for k, n in enumerate(heard["heard"]):
        assert list(heard["cell_id"][k, :n]) == list(brimlow.towers()["cell_id"][:n])
        assert np.isnan(heard["timing_advance"][k, :n]).all()


def test_as_a_frame_each_tower_heard_is_a_row():
    lat, lon = np.linspace(44.6, 44.8, 8), np.linspace(-93.2, -92.9, 8)
    heard = brimlow.sense(lat, lon, 400.0)
    frame = brimlow.sense(lat, lon, 400.0, as_frame=True)
    assert len(frame) == heard["heard"].sum()
    assert list(frame.columns) == ["step", "Lat", "Lon", "Alt", "slot", "cell_id", "timing_advance", "range"]
    first = frame[frame["slot"] == 1]
    assert list(first["cell_id"]) == list(heard["cell_id"][:, 0])


def test_positions_of_different_lengths_are_refused():
    with pytest.raises(ValueError):
        brimlow.sense([44.7, 44.8], [-93.1, -93.0, -92.9], 300.0)


def test_far_outside_the_tower_area_the_sensor_warns_once_as_the_command_line_does():
    status, out, err = cli("block", "Marrowfield", 2, "--format", "csv", "--decode", input=b"44.7,93.1,300\n" * 3)
    assert status == 0
    with pytest.warns(UserWarning) as caught:
        heard = brimlow.sense(44.7, 93.1, [300.0] * 3)
    assert [str(w.message) for w in caught] == [f"brimlow.sense: {err.strip()[len('brimlow: '):]}"]
    assert (heard["timing_advance"][:, 0] > 63).all()


def test_the_ranges_are_the_command_line_s():
    lat, lon, alt = np.linspace(44.6, 44.8, 6), np.linspace(-93.2, -92.9, 6), np.full(6, 350.0)
    csv = "".join(f"{a!r},{b!r},{c!r}\n" for a, b, c in zip(lat, lon, alt)).encode()
    status, out, err = cli("block", "Marrowfield", 2, "--format", "csv", "--decode", input=csv)
    assert status == 0, err
    rows = [line.split(",") for line in out.decode().splitlines()[1:]]
    heard = brimlow.sense(lat, lon, alt)
    for row, step in zip(rows, heard):
        n = int(row[4])
        assert n == step["heard"]
        assert [float(v) for v in row[5:5 + 3 * n]] == list(np.column_stack(
            [step["cell_id"][:n], step["timing_advance"][:n], step["range"][:n]]).ravel())
