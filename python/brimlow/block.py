"""Blocks of the module's charts, stepped from Python with the loop in C++."""

import os
import threading

import numpy as np

from . import _brimlow
from ._errors import SimulationStopped, UsageError


def record_dtype(ports):
    """The structured dtype of one step's record of these ports, packed in
    port order: a field per port, of its own type, (width,) when wider than one."""
    return np.dtype([(name, dtype, (width,)) if width > 1 else (name, dtype) for name, dtype, width in ports])


class Block(_brimlow.BlockCore):
    """One block of a chart, started at once and terminated by `terminate()`,
    at the end of a `with` statement, or when it is collected.

    `step(*inputs)` runs one step: one value per input port, in port order or
    by name; it gives the outputs as a dict by port name, a float for a port
    of one double, else a numpy array. `run(...)` runs many steps with the
    loop in C++ and gives their outputs as a structured array of
    `output_dtype`, one record per step. `state()` and `set_state()` give and
    take the block's snapshot as a dict of named numpy values; `save_state()`,
    `load_state()` and `Block.from_state()` use the command line's snapshot
    files. A block pickles through its snapshot, its pending input and its
    step count, so another process can go on with it exactly. A step that
    stops leaves the block as it was before that step.
    """

    def __init__(self, machine, chart, checks=True, path=None):
        super().__init__(str(machine), float(chart), bool(checks), "" if path is None else str(path))
        self.input_dtype = record_dtype(self.inputs)
        self.output_dtype = record_dtype(self.outputs)

    @classmethod
    def from_state(cls, file, checks=True, path=None):
        """A new block of the chart a snapshot file is of, in its state."""
        machine, chart = _brimlow._snapshot_file_chart(os.fspath(file))
        block = cls(machine, chart, checks=checks, path=path)
        block.load_state(file)
        return block

    def run(self, *inputs, **by_port):
        """Steps over many steps' inputs and gives their outputs, one record per step.

        The inputs: one array per input port with a leading step axis, in port
        order or by name (`run(lat, lon, alt)`, `run(Lat=..., ...)`); or one
        structured array of records with a field per input port; or raw
        records as bytes or a 1-D uint8 array (for the assembler, its byte
        stream), any bytes that do not fill a record kept for the next call.
        A stop raises SimulationStopped, its `outputs` the steps before it;
        Ctrl-C raises KeyboardInterrupt after the step in progress, with
        `outputs` and `consumed`, the bytes of this call's raw input that the
        steps done used: run(raw[consumed:]) goes on exactly.
        """
        records = self._records(inputs, by_port)
        interruptible = threading.current_thread() is threading.main_thread()
        out, steps, consumed, end, text, where = self._run_records(records, interruptible)
        outputs = out.view(self.output_dtype)[:steps]
        if end == "interrupted":
            stop = KeyboardInterrupt(f"brimlow: interrupted after {self.steps} steps of block {self.path}")
            stop.outputs, stop.consumed = outputs, consumed
            raise stop
        if end == "stopped":
            raise SimulationStopped(text, where, self.steps + 1, outputs)
        return outputs

    def save_state(self, file):
        """Saves the block's state and its pending input to a snapshot file,
        as `brimlow block --save-state` does."""
        super().save_state(os.fspath(file))

    def load_state(self, file):
        """Puts the block into the state of a snapshot file of its chart, its
        pending input the file's, as `brimlow block --load-state` does; a file
        of another chart, or a damaged one, raises StateFileError and changes
        nothing."""
        super().load_state(os.fspath(file))

    def set_state(self, state):
        """Puts the block into the state a dict of state() gives. Plain Python
        numbers and lists take the element's class when they fit it exactly."""
        layout = {key: dtype for key, dtype, *_ in self._state_layout()}
        self._set_state({key: _exact(value, layout.get(key)) for key, value in dict(state).items()})

    def _records(self, inputs, by_port):
        if by_port and inputs:
            raise TypeError("give the inputs in port order or by name, not both")
        if len(inputs) == 1 and not by_port:
            raw = _raw_records(inputs[0], self.input_dtype)
            if raw is not None:
                return raw
        columns = dict(zip(self.input_dtype.names, inputs)) if inputs else by_port
        return _records_from_columns(columns, self.input_dtype)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.terminate()

    def __reduce__(self):
        if self.closed:
            raise UsageError(f"the block {self.path} is terminated; there is nothing to move")
        return (_restore, (type(self), self.machine, self.chart, self.checks, self.path, self._snapshot_bytes(),
                           self.steps))

    def __repr__(self):
        end = ", terminated" if self.closed else ""
        return f"<brimlow.Block {self.machine} {self.chart} '{self.path}' after {self.steps} steps{end}>"


def _restore(cls, machine, chart, checks, path, snapshot, steps):
    """A moved block: its snapshot file's bytes hold its state and its pending input."""
    block = cls(machine, chart, checks=checks, path=path)
    block._load_snapshot_bytes(snapshot)
    block.steps = steps
    return block


def _exact(value, dtype):
    """A plain Python value in the element's class when it converts exactly."""
    if value is None or dtype is None or isinstance(value, (np.ndarray, np.generic)):
        return value
    given = np.asarray(value)
    if given.dtype.kind not in "biuf":
        return value
    with np.errstate(all="ignore"):
        converted = given.astype(dtype)
    return converted if np.array_equal(converted, given, equal_nan=True) else value


def _raw_records(value, dtype):
    """The bytes of raw records, or None when the value is a column of values."""
    if isinstance(value, (bytes, bytearray, memoryview)):
        return value
    if isinstance(value, np.ndarray) and value.dtype.names is not None:
        if value.dtype == dtype:
            return np.ascontiguousarray(value)
        return _records_from_columns({n: value[n] for n in value.dtype.names}, dtype)
    if isinstance(value, np.ndarray) and value.dtype == np.uint8 and value.ndim == 1:
        return np.ascontiguousarray(value)
    if isinstance(value, dict):
        return _records_from_columns(value, dtype)
    return None


def _records_from_columns(columns, dtype):
    missing = [n for n in dtype.names if n not in columns]
    extra = [n for n in columns if n not in dtype.names]
    if missing or extra:
        raise TypeError(f"the inputs are the ports {', '.join(dtype.names)}; "
                        + (f"missing {', '.join(missing)}" if missing else f"no port {', '.join(map(str, extra))}"))
    arrays = [_column(name, np.asarray(columns[name]), dtype.fields[name][0]) for name in dtype.names]
    steps = {len(a) for a in arrays}
    if len(steps) > 1:
        raise ValueError(f"the inputs differ in their number of steps: {sorted(steps)}")
    records = np.empty(steps.pop() if steps else 0, dtype)
    for name, a in zip(dtype.names, arrays):
        records[name] = a
    return records


def _column(name, values, field):
    """A port's values with a leading step axis, checked against the port's type and width."""
    base, shape = field.base, field.shape
    if not np.can_cast(values.dtype, base, "safe"):
        raise TypeError(f"the input port '{name}' takes {base} values, not {values.dtype}")
    if values.ndim == 0 or values.shape[1:] != shape:
        wanted = f"(steps, {shape[0]})" if shape else "(steps,)"
        raise ValueError(f"the input port '{name}' takes an array of shape {wanted}, not {values.shape}")
    return values
