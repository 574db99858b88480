"""The cell sensor (chart 2 of Marrowfield) flown along a path, its outputs
decoded into the towers heard."""

import warnings

import numpy as np

from . import _brimlow
from .block import Block

METRES_PER_TIMING_ADVANCE = _brimlow.METRES_PER_TIMING_ADVANCE
SLOTS = _brimlow.SENSOR_SLOTS

TOWER_DTYPE = np.dtype([("row", np.int64), ("cell_id", np.float64), ("latitude", np.float64),
                        ("longitude", np.float64), ("altitude", np.float64)])

SENSE_DTYPE = np.dtype([("step", np.int64), ("Lat", np.float64), ("Lon", np.float64), ("Alt", np.float64),
                        ("heard", np.int64), ("cell_id", np.float64, (SLOTS,)),
                        ("timing_advance", np.float64, (SLOTS,)), ("range", np.float64, (SLOTS,))])

_towers = None


def towers():
    """The towers the sensor can hear, from the chart's tower table (as
    `brimlow info Marrowfield 2 --towers` lists them): a structured array of
    row, cell_id, latitude and longitude (degrees, east positive) and
    altitude (metres)."""
    global _towers
    if _towers is None:
        _towers = np.array(_brimlow._towers(), dtype=TOWER_DTYPE)
    return _towers.copy()


def sense(lat, lon, alt, as_frame=False, checks=True):
    """Flies a block of the sensor through the positions (one per step;
    scalars are broadcast) and gives per step the towers heard, nearest
    first: a structured array of step (1 for the first), Lat, Lon, Alt,
    heard, and per slot cell_id, timing_advance and range (metres), NaN in
    slots not heard. With `as_frame`, a pandas DataFrame with a row per
    tower heard. Warns once when every tower a step hears is beyond the
    largest timing advance a network reports: the position is far outside
    the tower area."""
    lat, lon, alt = np.broadcast_arrays(*(np.asarray(v, dtype=np.float64) for v in (lat, lon, alt)))
    lat, lon, alt = (np.atleast_1d(v).ravel() for v in (lat, lon, alt))
    with Block("Marrowfield", 2, checks=checks) as sensor:
        places = np.column_stack([lat, lon, alt]).tobytes()
        out = sensor.run(places)
    heard, cell_ids, timing_advances, ranges, far = _brimlow._decode_sensor(places, out.tobytes())
    if far:
        warnings.warn(f"brimlow.sense: {far}", stacklevel=2)
    result = np.empty(len(lat), SENSE_DTYPE)
    result["step"] = np.arange(1, len(lat) + 1)
    result["Lat"], result["Lon"], result["Alt"] = lat, lon, alt
    result["heard"] = heard
    result["cell_id"] = cell_ids
    result["timing_advance"] = timing_advances
    result["range"] = ranges
    return towers_heard_frame(result) if as_frame else result


def towers_heard_frame(result):
    """A sense() result as a pandas DataFrame: one row per tower heard, with
    its step, position, slot (1 for the nearest), cell_id, timing_advance and range."""
    import pandas as pd

    steps, slots = np.nonzero(np.arange(SLOTS)[None, :] < result["heard"][:, None])
    return pd.DataFrame({
        "step": result["step"][steps], "Lat": result["Lat"][steps], "Lon": result["Lon"][steps],
        "Alt": result["Alt"][steps], "slot": slots + 1,
        "cell_id": result["cell_id"][steps, slots], "timing_advance": result["timing_advance"][steps, slots],
        "range": result["range"][steps, slots],
    })


def read_flight(path, format="csv"):
    """The positions of a flight file, as `brimlow block Marrowfield 2` reads
    them (a record of Lat, Lon, Alt per line for csv): (lat, lon, alt)."""
    block_inputs = np.dtype([("Lat", np.float64), ("Lon", np.float64), ("Alt", np.float64)])
    raw = _brimlow._read_records(str(path), "Marrowfield", 2.0, format)
    records = np.frombuffer(raw[: len(raw) - len(raw) % block_inputs.itemsize], dtype=block_inputs)
    return records["Lat"].copy(), records["Lon"].copy(), records["Alt"].copy()
