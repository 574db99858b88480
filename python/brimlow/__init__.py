"""brimlow: the compiled charts of the unmanned-aircraft model and its
library model, their engine and their decoders, from Python and numpy.

    import brimlow
    frames = brimlow.decode("capture.bin")           # the link's frames and values
    heard = brimlow.sense(lat, lon, alt)             # the towers the sensor hears
    with brimlow.Block("Brimlow", 7) as encoder:     # any chart, step by step or in runs
        out = encoder.run(values)
    fig = brimlow.plot.sensor_map(heard)

Every failure is a brimlow.Error: SimulationStopped, StateFileError,
ModelError, UsageError.
"""

from ._errors import Error, ModelError, SimulationStopped, StateFileError, UsageError
from . import _brimlow
from .block import Block
from .catalog import charts, query
from .link import FRAME_DTYPE, decode
from .model import ModelRun, run_model
from .sensor import METRES_PER_TIMING_ADVANCE, SENSE_DTYPE, sense, towers

__all__ = ["Block", "Error", "FRAME_DTYPE", "METRES_PER_TIMING_ADVANCE", "ModelError", "ModelRun", "SENSE_DTYPE",
           "SimulationStopped", "StateFileError", "UsageError", "charts", "decode", "plot", "query", "run_model",
           "sense", "towers"]


def __getattr__(name):
    # matplotlib loads only when the plots are asked for.
    if name == "plot":
        import importlib

        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module 'brimlow' has no attribute '{name}'")
