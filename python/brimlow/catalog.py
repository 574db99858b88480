"""What the module holds, and its command road."""

from . import _brimlow


def charts():
    """The module's charts, as the command line's catalogue gives them: one
    dict per chart with its machine, chart number, title, input and output
    ports (name, numpy dtype, width), snapshot layout and checksum."""
    listed = []
    for c in _brimlow._charts():
        listed.append({
            "machine": c["machine"],
            "chart": c["chart"],
            "title": c["title"],
            "inputs": [_port(p) for p in c["inputs"]],
            "outputs": [_port(p) for p in c["outputs"]],
            "snapshot": [{"name": n, "class": cls, "rows": r, "cols": k, "may_be_empty": e}
                         for n, cls, r, k, e in c["snapshot"]],
            "checksum": list(c["checksum"]),
        })
    return listed


def _port(port):
    name, dtype, width = port
    return {"name": name, "dtype": dtype, "width": width}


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
