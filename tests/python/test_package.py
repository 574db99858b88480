"""The package as installed beside its module: what it loads and from where."""

import os

import brimlow


def loaded_files():
    with open("/proc/self/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def test_the_module_and_the_host_library_are_the_ones_beside_the_package():
    brimlow.Block("Brimlow", 5).terminate()
    package = os.path.dirname(os.path.realpath(brimlow.__file__))
    ours = {f for f in loaded_files() if os.path.basename(f) in ("Brimlow_sfun.mexa64", "libbrimlow_host.so")}
    assert {os.path.dirname(f) for f in ours} == {package} and len(ours) == 2
    assert brimlow._brimlow._module_path() == os.path.join(package, "Brimlow_sfun.mexa64")


def test_the_charts_are_the_module_s_four_with_their_ports():
    ports = {(c["machine"], c["chart"]): ([p["name"] for p in c["inputs"]], len(c["outputs"])) for c in brimlow.charts()}
    assert ports == {("Brimlow", 5): (["frameIn"], 1), ("Brimlow", 6): (["dataIn"], 1),
                     ("Brimlow", 7): (["frameIn"], 1), ("Marrowfield", 2): (["Lat", "Lon", "Alt"], 14)}
