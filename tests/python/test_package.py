"""The package as installed beside its module: what it loads and from where."""

import json
import os

import numpy as np

import brimlow
from conftest import cli


def loaded_files():
    with open("/proc/self/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def test_the_module_and_the_host_library_are_the_ones_beside_the_package():
    brimlow.Block("Brimlow", 5).terminate()
    package = os.path.dirname(os.path.realpath(brimlow.__file__))
    ours = {f for f in loaded_files() if os.path.basename(f) in ("Brimlow_sfun.mexa64", "libbrimlow_host.so")}
    assert {os.path.dirname(f) for f in ours} == {package} and len(ours) == 2
    assert brimlow._brimlow._module_path() == os.path.join(package, "Brimlow_sfun.mexa64")


def test_the_mat_file_library_is_loaded_from_beside_the_package_at_the_first_snapshot_file(tmp_path):
    def mat_libraries():
        return {f for f in loaded_files() if os.path.basename(f).startswith(("libbrimlow_mat.so", "libmatio.so"))}

    block = brimlow.Block("Brimlow", 6)
    if not mat_libraries():  # no earlier test of this process has read or written one
        block.run(np.zeros(83, np.uint8))
        assert not mat_libraries()
    block.save_state(tmp_path / "state.mat")
    block.terminate()
    package = os.path.dirname(os.path.realpath(brimlow.__file__))
    assert os.path.join(package, "libbrimlow_mat.so") in mat_libraries()


def test_the_charts_are_those_brimlow_info_describes():
    for chart in brimlow.charts():
        status, out, err = cli("info", chart["machine"], chart["chart"], "--json")
        assert status == 0, err
        for port in chart["inputs"] + chart["outputs"]:
            assert np.zeros(port["width"], port.pop("dtype")).nbytes == port["width"] * {"double": 8, "uint8": 1}[port["type"]]
        assert chart == json.loads(out)
    assert [(c["machine"], c["chart"]) for c in brimlow.charts()] == \
           [("Brimlow", 5), ("Brimlow", 6), ("Brimlow", 7), ("Marrowfield", 2)]


def test_the_towers_are_those_brimlow_info_lists():
    status, out, err = cli("info", "Marrowfield", 2, "--towers", "--json")
    assert status == 0, err
    listed = json.loads(out)["towers"]
    assert [tuple(t.values()) for t in listed] == brimlow.towers().tolist()
