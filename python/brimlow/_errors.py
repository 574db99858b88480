"""The exceptions of brimlow: every failure it reports is an Error."""


class Error(Exception):
    """A failure of brimlow; the text says what failed, where, and what to do."""


class SimulationStopped(Error):
    """A block stopped: the chart's own text (or the module's), the block's
    path, and the number of the step that stopped (1 for the block's first;
    None when it was not a step). `outputs` holds what the steps before it
    gave, when a run was under way; `where` the place as the command line
    tells it, for a stop in a model's run."""

    def __init__(self, text, path=None, step=None, outputs=None, where=None):
        super().__init__(text, path, step)
        self.text = text
        self.path = path
        self.step = step
        self.outputs = outputs
        self.where = where

    def __str__(self):
        if self.where:
            return f"{self.text} ({self.where})"
        where = []
        if self.path:
            where.append(f"block {self.path}")
        if self.step is not None:
            where.append(f"step {self.step}")
        return self.text + (f" ({', '.join(where)})" if where else "")


class StateFileError(Error):
    """A state or a snapshot file that cannot be read or written, or that is
    not of the block's chart."""


class ModelError(Error, ValueError):
    """A model file that cannot run: the text names the file and the entry."""


class UsageError(Error, ValueError):
    """A call that cannot be made: a chart the module does not hold, a block
    already terminated, a bad command."""


def raise_run_error(errors, outputs=None):
    """Raises the first of a run's errors, each (kind, text, where, block
    path, step) as sim gives them; a run's interrupt is its caller's."""
    if not errors:
        return
    kind, text, where, block, step = errors[0]
    if kind == "stopped":
        raise SimulationStopped(text, block or None, step if step >= 0 else None, outputs, where or None)
    if kind == "usage":
        raise UsageError(text)
    raise Error(text)


for _error in (Error, SimulationStopped, StateFileError, ModelError, UsageError):
    _error.__module__ = "brimlow"  # as the package names them
