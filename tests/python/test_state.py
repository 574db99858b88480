"""A block's state through a dict, a snapshot file and pickle: resuming
from it equals the whole run, also in another process."""

import multiprocessing
import pickle

import numpy as np
import pytest

import brimlow
from conftest import ALL_CHARTS, cli, raw_inputs


def record_bytes(machine, chart):
    return brimlow.Block(machine, chart).input_dtype.itemsize


def through_dict(block, tmp_path):
    moved = brimlow.Block(block.machine, block.chart)
    moved.set_state(block.state())
    moved.pending = block.pending
    return moved


def through_file(block, tmp_path):
    block.save_state(tmp_path / "state.mat")
    return brimlow.Block.from_state(tmp_path / "state.mat")


def through_pickle(block, tmp_path):
    return pickle.loads(pickle.dumps(block))


@pytest.mark.parametrize("move", [through_dict, through_file, through_pickle])
@pytest.mark.parametrize("machine, chart", ALL_CHARTS)
def test_resuming_from_a_moved_state_equals_the_whole_run(machine, chart, move, tmp_path):
    raw = raw_inputs(machine, chart, 30)
    record = record_bytes(machine, chart)
    cut = 13 * record + record // 2  # the part-record moves with the state
    with brimlow.Block(machine, chart) as whole, brimlow.Block(machine, chart) as first:
        expected = whole.run(raw)
        before = first.run(raw[:cut])
        with move(first, tmp_path) as second:
            after = second.run(raw[cut:])
    assert np.concatenate([before, after]).tobytes() == expected.tobytes()


@pytest.mark.parametrize("machine, chart", ALL_CHARTS)
def test_the_state_dict_keeps_every_element_by_name_and_class(machine, chart):
    snapshot = next(c for c in brimlow.charts() if (c["machine"], c["chart"]) == (machine, chart))["snapshot"]
    classes = {"double": np.float64, "uint8": np.uint8, "uint32": np.uint32}
    with brimlow.Block(machine, chart) as block:
        block.run(raw_inputs(machine, chart, 3))
        state = block.state()
        assert len(state) == len(snapshot)
        for (key, value), element in zip(state.items(), snapshot):
            assert key.split("/")[-1] == element["name"]
            if value is None:  # a persistent variable not yet given a value
                assert element["may_be_empty"]
                continue
            assert np.asarray(value).dtype == classes[element["class"]]
            assert np.asarray(value).size == element["size"][0] * element["size"][1]
        block.set_state(state)
        again = block.state()
    assert list(again) == list(state)
    assert all(np.asarray(again[k]).tobytes() == np.asarray(state[k]).tobytes() for k in state)


@pytest.mark.parametrize("cut", [10 * 83, 10 * 83 + 40])
def test_a_snapshot_file_saved_from_python_resumes_the_command_line_exactly(cut, tmp_path):
    raw = raw_inputs("Brimlow", 6, 30)
    with brimlow.Block("Brimlow", 6) as whole, brimlow.Block("Brimlow", 6) as first:
        expected = whole.run(raw)
        first.run(raw[:cut])
        first.save_state(tmp_path / "half.mat")
    status, out, err = cli("block", "Brimlow", 6, "--load-state", tmp_path / "half.mat", input=raw[cut:])
    assert status == 0, err
    assert out == expected[10:].tobytes()


def test_a_snapshot_file_the_command_line_saved_mid_record_resumes_in_python(tmp_path):
    raw = raw_inputs("Brimlow", 6, 30)
    cut = 12 * 83 + 50
    status, out, err = cli("block", "Brimlow", 6, "--save-state", tmp_path / "cut.mat", input=raw[:cut])
    assert status == 0, err
    with brimlow.Block.from_state(tmp_path / "cut.mat") as block, brimlow.Block("Brimlow", 6) as whole:
        assert block.pending == raw[12 * 83: cut]
        assert out + block.run(raw[cut:]).tobytes() == whole.run(raw).tobytes()


def go_on(block, raw):
    """In another process: the moved block's next steps, and the block itself."""
    return block.run(raw), block


def test_a_block_moved_to_another_process_mid_stream_goes_on_exactly():
    raw = raw_inputs("Marrowfield", 2, 60)
    cuts = [0, 17 * 24 + 5, 40 * 24 + 11, len(raw)]
    with brimlow.Block("Marrowfield", 2) as whole:
        expected = whole.run(raw)
    block = brimlow.Block("Marrowfield", 2)
    parts = [block.run(raw[cuts[0]:cuts[1]])]
    with multiprocessing.get_context("spawn").Pool(1) as pool:
        there, block = pool.apply(go_on, (block, raw[cuts[1]:cuts[2]]))
    parts += [there, block.run(raw[cuts[2]:])]
    assert block.steps == 60
    assert np.concatenate(parts).tobytes() == expected.tobytes()


OTHER_CHARTS = [
    # the state's chart, the block's chart, words of the refusal
    (("Brimlow", 5), ("Brimlow", 7), "is_active_c5_Brimlow' is none of Brimlow 7's"),
    (("Brimlow", 6), ("Marrowfield", 2), "'frameOut' is none of Marrowfield 2's"),
    (("Marrowfield", 2), ("Brimlow", 6), "is none of Brimlow 6's"),
]


@pytest.mark.parametrize("source, target, words", OTHER_CHARTS)
def test_a_state_of_another_chart_is_refused(source, target, words, tmp_path):
    with brimlow.Block(*source) as other, brimlow.Block(*target) as block:
        other.run(raw_inputs(*source, 2))
        other.save_state(tmp_path / "other.mat")
        before = block.state()
        with pytest.raises(brimlow.StateFileError, match=words):
            block.set_state(other.state())
        with pytest.raises(brimlow.StateFileError, match="the snapshot is of"):
            block.load_state(tmp_path / "other.mat")
        assert pickle.dumps(block.state()) == pickle.dumps(before)


BAD_ELEMENTS = [
    # element, value, words of the refusal
    ("buffer", np.zeros(199, np.uint8), "must be 200x1 uint8 or empty, not 199 elements of uint8"),
    ("count", np.float32(1), "must be 1x1 double or empty, not 1 elements of single"),
    ("frameOut", None, "must hold a 80x1 uint8 value"),
    ("lastFrame", "text", "must be 80x1 uint8 or empty, not 4 elements of char"),
]


@pytest.mark.parametrize("key, value, words", BAD_ELEMENTS)
def test_an_element_that_does_not_fit_is_refused_and_nothing_is_applied(key, value, words):
    with brimlow.Block("Brimlow", 6) as block:
        block.run(raw_inputs("Brimlow", 6, 3))
        state = block.state()
        changed = {**state, "countHeader": np.float64(2), key: value}
        with pytest.raises(brimlow.StateFileError, match=words):
            block.set_state(changed)
        assert block.state()["countHeader"] == state["countHeader"] != 2


def test_plain_python_numbers_take_the_elements_class():
    with brimlow.Block("Brimlow", 6) as block:
        block.run(raw_inputs("Brimlow", 6, 2))
        state = block.state()
        block.set_state(dict(state, count=7, buffer=[1] * 200))
        assert block.state()["count"] == 7.0 and block.state()["buffer"].dtype == np.uint8
