"""The command road from Python against `brimlow query`: the same answers,
as Python values that keep each value's class."""

import json

import numpy as np
import pytest

import brimlow
from conftest import cli

CLASSES = {"float64": "double", "float32": "single", "bool": "logical", "uint8": "uint8", "uint32": "uint32",
           "int32": "int32"}


def numbers(values):
    return ["NaN" if np.isnan(v) else v for v in values] if values and isinstance(values[0], float) else values


def like_the_command_line(value):
    """The answer in the command line's JSON, in what a Python value keeps of it."""
    if isinstance(value, str):
        return {"class": "char", "text": value}
    if isinstance(value, np.ndarray):
        return {"class": CLASSES[value.dtype.name], "size": list(value.shape),
                "values": numbers(value.ravel(order="F").tolist())}
    if isinstance(value, dict):
        value = [value]
    if isinstance(value, list) and value and all(isinstance(e, dict) for e in value):
        return {"class": "struct", "fields": list(value[0]),
                "elements": [{k: like_the_command_line(v) for k, v in e.items()} for e in value]}
    return {"class": "cell", "cells": [like_the_command_line(v) for v in value]}


def kept(answer):
    """The command line's JSON without what Python values do not keep (the
    size of texts, structs and cells)."""
    if answer["class"] in ("char", "struct", "cell"):
        answer = {k: v for k, v in answer.items() if k != "size"}
    for key in ("elements",):
        if key in answer:
            answer[key] = [{k: kept(v) for k, v in e.items()} for e in answer[key]]
    if "cells" in answer:
        answer["cells"] = [kept(c) for c in answer["cells"]]
    return answer


QUERIES = [
    ("sf_get_check_sum",),
    ("sf_get_check_sum", "makefile"),
    ("sf_get_check_sum", "chart", 6),
    ("sf_get_check_sum", "library", "Marrowfield", 2),
    ("get_testpoint_info", "Marrowfield", 2),
    ("get_autoinheritance_info", "Brimlow", 6, "LslHtuTfbWVT29sRzQidG"),
    ("get_eml_resolved_functions_info", "Brimlow", 5),
    ("get_eml_resolved_functions_info", "Marrowfield", 2),
]


@pytest.mark.parametrize("words", QUERIES)
def test_an_answer_equals_the_command_line_s(words):
    status, out, err = cli("query", *words)
    assert status == 0, err
    assert like_the_command_line(brimlow.query(*words)) == kept(json.loads(out))


def test_the_catalogue_s_checksums_are_the_module_s():
    for c in brimlow.charts():
        words = ("chart", c["chart"]) if c["machine"] == "Brimlow" else ("library", c["machine"], c["chart"])
        assert brimlow.query("sf_get_check_sum", *words).tolist() == [c["checksum"]]


def test_a_command_without_an_answer_gives_none_and_one_nobody_knows_raises_the_module_s_text():
    assert brimlow.query("sf_mex_unlock") is None
    with pytest.raises(brimlow.Error, match="Unsuccessful command."):
        brimlow.query("nonsense")


@pytest.mark.parametrize("argument, error", [(object(), TypeError), (np.zeros(2, np.complex128), TypeError),
                                             ("a\0b", ValueError), ({1: 2}, TypeError)])
def test_an_argument_without_a_value_of_the_module_s_is_refused(argument, error):
    with pytest.raises(error):
        brimlow.query("sf_get_check_sum", argument)
