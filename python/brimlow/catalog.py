"""What the module holds, and its command road."""

import json

from . import _brimlow


def charts():
    """The module's charts, each a dict as `brimlow info MACHINE CHART --json`
    gives it: machine, chart, title, sample time, input and output ports
    (name, type, width, unit, meaning; here also the port's numpy `dtype`),
    the encoding of the outputs, the snapshot layout and the checksum."""
    dtypes = _brimlow._port_dtypes()
    described = [json.loads(text) for text in _brimlow._charts()]
    for chart in described:
        for port in chart["inputs"] + chart["outputs"]:
            port["dtype"] = dtypes[port["type"]]
    return described


def query(*args):
    """Asks the module a command, as `brimlow query` does, and gives the answer
    as Python values: numeric answers as numpy arrays of their own class and
    size, texts as str, structs as dicts (a struct array as a list of them),
    cells as lists, no answer as None.

    Arguments: str (a text), int or float (a double), bool (a logical), a
    numpy array (of its own class; a 1-D array is a row), dict (a struct),
    list or tuple (a cell), None (an empty value).

        brimlow.query("sf_get_check_sum", "chart", 6)
    """
    return _brimlow._query(*args)
