"""Model files (README "Models") run from Python."""

import threading
from dataclasses import dataclass, field

import numpy as np

from . import _brimlow
from ._errors import raise_run_error
from .block import record_dtype


@dataclass
class ModelRun:
    """What a model's run gave: its steps, the records of each sink without a
    file (a structured array by sink name, a field per port named
    BLOCK.PORT), and what the run noticed without failing."""
    steps: int
    sinks: dict = field(default_factory=dict)
    warnings: list = field(default_factory=list)


def run_model(path, steps=None):
    """Runs a model file from its blocks' start to their terminate, the loop
    in C++. A stop raises SimulationStopped, a model that cannot run
    ModelError, a file that cannot be read or written Error; Ctrl-C raises
    KeyboardInterrupt."""
    interruptible = threading.current_thread() is threading.main_thread()
    d = _brimlow._run_model(str(path), steps, interruptible)
    if d["interrupted"]:
        raise KeyboardInterrupt(f"brimlow: {path} interrupted after {d['steps']} steps")
    sinks = {name: np.frombuffer(raw, dtype=record_dtype(ports)).copy() for name, (raw, ports) in d["sinks"].items()}
    raise_run_error(d["errors"])
    return ModelRun(d["steps"], sinks, list(d["warnings"]))
