"""Figures rendered with the Agg backend: their size, and the towers'
identifiers among their texts; and the plot command."""

import io
import struct
import subprocess
import sys

import matplotlib
import numpy as np
import pytest
from matplotlib.text import Text

import brimlow
import brimlow.plot
from conftest import capture, flight

matplotlib.use("Agg")


def png_size(data):
    """Width and height from a PNG's header chunk."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    return struct.unpack(">II", data[16:24])


def rendered(fig):
    out = io.BytesIO()
    fig.savefig(out, format="png")
    return out.getvalue()


def texts(fig):
    return {t.get_text() for t in fig.findobj(Text)}


@pytest.mark.parametrize("as_frame", [False, True])
def test_the_sensor_map_names_every_tower_and_has_the_size_asked_for(as_frame):
    heard = brimlow.sense(*flight(40), as_frame=as_frame)
    fig = brimlow.plot.sensor_map(heard, figsize=(6, 5), dpi=80)
    assert png_size(rendered(fig)) == (480, 400)
    assert {f"{c:.0f}" for c in brimlow.towers()["cell_id"]} <= texts(fig)
    rings = [c for c in fig.axes[0].collections if isinstance(c, matplotlib.collections.EllipseCollection)]
    heard_count = len(heard) if as_frame else int(heard["heard"].sum())
    assert len(rings) == 1 and len(rings[0].get_offsets()) == heard_count


def test_the_signals_panel_each_of_the_ten_values_against_the_step():
    stream, values, _ = capture(15)
    frames = brimlow.decode(stream, flush=True)
    fig = brimlow.plot.signals(frames, figsize=(8, 10), dpi=50)
    assert png_size(rendered(fig)) == (400, 500)
    assert {f"frameOut_{k}" for k in range(1, 11)} <= texts(fig)
    lines = [ax.get_lines()[0] for ax in fig.axes if ax.get_visible()]
    assert [list(line.get_ydata()) for line in lines] == [list(values[:, k]) for k in range(10)]


PLOT_COMMANDS = [("sensor", "flight.csv", (800, 800)), ("frames", "capture.bin", (1000, 1200))]


@pytest.mark.parametrize("kind, data, size", PLOT_COMMANDS)
def test_the_plot_command_writes_the_figure(kind, data, size, tmp_path):
    (tmp_path / "flight.csv").write_text("".join(f"{a!r},{b!r},{c!r}\n" for a, b, c in zip(*flight(30))))
    (tmp_path / "capture.bin").write_bytes(capture(10).stream)
    out = tmp_path / "figure.png"
    done = subprocess.run([sys.executable, "-m", "brimlow", "plot", kind, tmp_path / data, "-o", out],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert png_size(out.read_bytes()) == size


def test_the_plot_command_names_a_file_it_cannot_read(tmp_path):
    done = subprocess.run([sys.executable, "-m", "brimlow", "plot", "sensor", tmp_path / "none.csv", "-o",
                           tmp_path / "map.png"], capture_output=True, text=True)
    assert done.returncode == 3
    assert "none.csv" in done.stderr and not (tmp_path / "map.png").exists()
