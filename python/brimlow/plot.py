"""Figures of a flight's sensor readings and of a capture's frames, drawn
with matplotlib's object API (no pyplot state, any backend); each function
returns its Figure.

    fig = brimlow.plot.sensor_map(brimlow.sense(lat, lon, alt))
    fig.savefig("map.png")
"""

import math

import matplotlib
import numpy as np
from matplotlib.collections import EllipseCollection
from matplotlib.figure import Figure

from .sensor import SLOTS, towers as sensor_towers

# The map is drawn in metres east and north of the towers' centre, on a
# sphere of the Earth's mean radius: close enough over the few tens of
# kilometres the towers span, and range rings stay circles.
EARTH_MEAN_RADIUS = 6371000.0

PATH_COLOURS = "viridis"
MAP_MARGIN_KM = 3.0


def sensor_map(result, towers=None, figsize=(8, 8), dpi=100):
    """The towers with their cell identifiers, the flight path, and per step
    the towers heard with their timing-advance range rings (coloured by
    step). `result` is what brimlow.sense() gives, as an array or a
    DataFrame; `towers` defaults to the sensor's own table."""
    towers = sensor_towers() if towers is None else towers
    path, heard = _flight(result)
    origin = (float(np.mean(towers["latitude"])), float(np.mean(towers["longitude"])))
    fig = Figure(figsize=figsize, dpi=dpi, layout="constrained")
    ax = fig.add_subplot()
    steps = matplotlib.colors.Normalize(*_span(path["step"]))
    _draw_rings(ax, towers, heard, origin, steps)
    _draw_towers(ax, towers, origin)
    fig.colorbar(_draw_path(ax, path, origin, steps), ax=ax, label="step", shrink=0.8)
    _frame_the_map(ax, towers, path, origin)
    ax.set_xlabel("km east of the towers' centre")
    ax.set_ylabel("km north of the towers' centre")
    ax.set_title("Cell sensor: the towers heard along the flight")
    ax.legend(loc="lower left", fontsize="small", framealpha=0.9)
    return fig


def signals(frames, figsize=(10, 12), dpi=100):
    """The ten decoded values of a capture's frames (what brimlow.decode()
    gives, as an array or a DataFrame) against the assembler step that
    completed each frame, one panel per value."""
    names = [n for n in _names(frames) if n not in ("frame", "step", "offset")]
    step = np.asarray(frames["step"])
    fig = Figure(figsize=figsize, dpi=dpi, layout="constrained")
    rows = math.ceil(len(names) / 2)
    axes = fig.subplots(rows, 2, sharex=True, squeeze=False).ravel()
    for ax, name in zip(axes, names):
        ax.plot(step, np.asarray(frames[name]), marker=".", linewidth=1)
        ax.set_ylabel(name)
        ax.grid(True, alpha=0.3)
    for ax in axes[len(names):]:
        ax.set_visible(False)
    for ax in axes[-2:]:
        ax.set_xlabel("assembler step")
    fig.suptitle(f"Link frames: the decoded values of {len(step)} frames")
    return fig


def _names(table):
    return list(table.dtype.names) if hasattr(table, "dtype") and table.dtype.names else list(table.columns)


def _flight(result):
    """The path (step, Lat, Lon per step) and the towers heard (step, cell_id, range per tower heard)."""
    if hasattr(result, "columns"):  # a DataFrame from sense(as_frame=True): a row per tower heard
        per_step = result.drop_duplicates("step").sort_values("step")
        path = {k: per_step[k].to_numpy() for k in ("step", "Lat", "Lon")}
        heard = {k: result[k].to_numpy() for k in ("step", "cell_id", "range")}
        return path, heard
    path = {k: np.asarray(result[k]) for k in ("step", "Lat", "Lon")}
    steps, slots = np.nonzero(np.arange(SLOTS)[None, :] < result["heard"][:, None])
    heard = {"step": result["step"][steps], "cell_id": result["cell_id"][steps, slots],
             "range": result["range"][steps, slots]}
    return path, heard


def _km(lat, lon, origin):
    """Kilometres east and north of the origin (latitude, longitude)."""
    lat0, lon0 = origin
    scale = EARTH_MEAN_RADIUS * math.pi / 180 / 1000
    return (np.asarray(lon) - lon0) * scale * math.cos(math.radians(lat0)), (np.asarray(lat) - lat0) * scale


def _frame_the_map(ax, towers, path, origin):
    """The towers and the path with a margin; rings beyond them are cut."""
    x, y = _km(np.concatenate([towers["latitude"], path["Lat"]]), np.concatenate([towers["longitude"], path["Lon"]]),
               origin)
    finite = np.isfinite(x) & np.isfinite(y)
    margin = MAP_MARGIN_KM
    ax.set_xlim(x[finite].min() - margin, x[finite].max() + margin)
    ax.set_ylim(y[finite].min() - margin, y[finite].max() + margin)
    ax.set_aspect("equal", adjustable="datalim")


def _draw_towers(ax, towers, origin):
    x, y = _km(towers["latitude"], towers["longitude"], origin)
    ax.scatter(x, y, marker="^", s=60, color="black", zorder=3, label="tower (cell identifier)")
    for xi, yi, cell in zip(x, y, towers["cell_id"]):
        ax.annotate(f"{cell:.0f}", (xi, yi), textcoords="offset points", xytext=(4, 4), fontsize=8, zorder=4)


def _span(steps):
    return (float(np.min(steps)), float(np.max(steps))) if len(steps) else (0.0, 1.0)


def _draw_path(ax, path, origin, steps):
    x, y = _km(path["Lat"], path["Lon"], origin)
    ax.plot(x, y, color="grey", linewidth=1, zorder=2, label="flight path")
    return ax.scatter(x, y, c=path["step"], cmap=PATH_COLOURS, norm=steps, s=12, zorder=3)


def _draw_rings(ax, towers, heard, origin, steps):
    place = {float(c): i for i, c in enumerate(towers["cell_id"])}
    rows = [(place[float(c)], r, s) for c, r, s in zip(heard["cell_id"], heard["range"], heard["step"])
            if float(c) in place and np.isfinite(r)]
    if not rows:
        return
    index, radius, step = (np.array(v) for v in zip(*rows))
    x, y = _km(towers["latitude"][index], towers["longitude"][index], origin)
    diameter = 2 * radius / 1000
    cmap = matplotlib.colormaps[PATH_COLOURS]
    rings = EllipseCollection(diameter, diameter, np.zeros_like(diameter), units="xy", offsets=np.column_stack([x, y]),
                              offset_transform=ax.transData, facecolors="none", edgecolors=cmap(steps(step)),
                              linewidths=0.6, alpha=0.35, zorder=1)
    ax.add_collection(rings)
    ax.plot([], [], color=cmap(0.5), linewidth=0.6, label="timing-advance range of a tower heard")
