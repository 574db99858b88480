"""Blocks from Python against the command line, step by step and in runs,
with every form of input, and the arguments they refuse."""

import concurrent.futures
import gc

import numpy as np
import pytest

import brimlow
from conftest import ALL_CHARTS, CHUNK, capture, cli, flight, raw_inputs


@pytest.mark.parametrize("machine, chart", ALL_CHARTS)
def test_run_equals_the_command_line_bit_for_bit(machine, chart):
    raw = raw_inputs(machine, chart, 40)
    status, out, err = cli("block", machine, chart, input=raw)
    assert status == 0, err
    with brimlow.Block(machine, chart) as block:
        got = block.run(raw)
        assert block.steps == 40
    assert got.dtype == block.output_dtype and len(got) == 40
    assert got.tobytes() == out


@pytest.mark.parametrize("machine, chart", ALL_CHARTS)
def test_steps_one_at_a_time_equal_a_run(machine, chart):
    raw = raw_inputs(machine, chart, 12)
    with brimlow.Block(machine, chart) as whole, brimlow.Block(machine, chart) as stepped:
        expected = whole.run(raw)
        records = np.frombuffer(raw, dtype=stepped.input_dtype)
        for k, record in enumerate(records):
            out = stepped.step(*(record[name] for name in records.dtype.names))
            assert list(out) == list(expected.dtype.names)
            for name, value in out.items():
                field = expected.dtype.fields[name][0]
                assert isinstance(value, float) if field.shape == () else value.dtype == field.base
                assert np.asarray(value, field.base).tobytes() == expected[k][name].tobytes()


def sensor_runs(lat, lon, alt):
    """The same flight given to the sensor in every form run() takes."""
    columns = {"Lat": lat, "Lon": lon, "Alt": alt}
    records = np.empty(len(lat), brimlow.Block("Marrowfield", 2).input_dtype)
    for name, values in columns.items():
        records[name] = values
    return {
        "arrays in port order": ((lat, lon, alt), {}),
        "arrays by name": ((), columns),
        "lists": ((list(lat), list(lon), list(alt)), {}),
        "a dict": ((columns,), {}),
        "records": ((records,), {}),
        "records of another field order": ((records[["Alt", "Lat", "Lon"]].copy(),), {}),
        "raw bytes": ((records.tobytes(),), {}),
        "raw uint8 array": ((np.frombuffer(records.tobytes(), np.uint8),), {}),
    }


def test_every_form_of_input_gives_the_same_run():
    lat, lon, alt = flight(25)
    runs = {}
    for form, (args, kwargs) in sensor_runs(lat, lon, alt).items():
        with brimlow.Block("Marrowfield", 2) as sensor:
            runs[form] = sensor.run(*args, **kwargs).tobytes()
    assert len(set(runs.values())) == 1, [form for form in runs if runs[form] != runs["arrays in port order"]]


def test_a_stream_in_pieces_that_cut_records_equals_one_run():
    stream = capture(30).stream
    with brimlow.Block("Brimlow", 6) as whole:
        expected = whole.run(stream)
        assert len(whole.pending) == len(stream) % CHUNK
    cuts = [0, 1, 82, 83, 84, 500, 501, 1000, len(stream)]
    with brimlow.Block("Brimlow", 6) as pieces:
        got = [pieces.run(stream[a:b]) for a, b in zip(cuts, cuts[1:])]
        assert pieces.pending == whole.pending
    assert np.concatenate(got).tobytes() == expected.tobytes()


def test_blocks_in_threads_run_as_they_do_one_after_another():
    raws = [raw_inputs(m, c, 300) for m, c in ALL_CHARTS]

    def run(k):
        with brimlow.Block(*ALL_CHARTS[k]) as block:
            return block.run(raws[k]).tobytes()

    serial = [run(k) for k in range(len(ALL_CHARTS))]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert list(pool.map(run, list(range(len(ALL_CHARTS))) * 3)) == serial * 3


BAD_CALLS = [
    # chart, what, arguments, exception, words of its message
    (("Brimlow", 5), "step", (np.zeros(80),), TypeError, "takes uint8 values, not float64"),
    (("Brimlow", 5), "step", (np.zeros(79, np.uint8),), ValueError, "takes 80 values a step, not 79"),
    (("Brimlow", 5), "step", (), TypeError, "takes 1 inputs a step (frameIn), not 0"),
    (("Marrowfield", 2), "step", (1.0, 2.0), TypeError, "takes 3 inputs a step (Lat, Lon, Alt), not 2"),
    (("Marrowfield", 2), "step", ("north", 0.0, 0.0), TypeError, "'Lat' takes float64 values"),
    (("Brimlow", 7), "run", (np.zeros((4, 33), np.complex128),), TypeError, "takes float64 values, not complex128"),
    (("Brimlow", 7), "run", (np.zeros((4, 32)),), ValueError, "shape (steps, 33), not (4, 32)"),
    (("Marrowfield", 2), "run", (np.zeros(3), np.zeros(4), np.zeros(3)), ValueError, "number of steps"),
    (("Marrowfield", 2), "run", ({"Lat": [1.0], "Lon": [2.0]},), TypeError, "missing Alt"),
    (("Brimlow", 6), "run", (np.zeros(83, np.int64),), TypeError, "takes uint8 values, not int64"),
]


@pytest.mark.parametrize("chart, what, args, error, words", BAD_CALLS)
def test_a_bad_argument_is_refused_with_a_clear_error(chart, what, args, error, words):
    with brimlow.Block(*chart) as block:
        with pytest.raises(error) as e:
            getattr(block, what)(*args)
        assert words in str(e.value)
        assert block.steps == 0


@pytest.mark.parametrize("call", [
    lambda b: b.step(bytes(83)), lambda b: b.run(bytes(83)), lambda b: b.state(),
    lambda b: b.set_state({}), lambda b: b.save_state("never.mat"),
])
def test_a_terminated_block_refuses_every_call(call):
    block = brimlow.Block("Brimlow", 6)
    block.terminate()
    block.terminate()
    with pytest.raises(brimlow.UsageError, match="is terminated"):
        call(block)


@pytest.mark.parametrize("machine, chart", [("Brimlow", 9), ("Brimlow", 5.9), ("Nowhere", 2)])
def test_a_chart_the_module_does_not_hold_is_refused_with_the_ones_it_does(machine, chart):
    with pytest.raises(brimlow.UsageError, match="its charts are Brimlow 5, 6, 7 and Marrowfield 2"):
        brimlow.Block(machine, chart)


def test_pending_input_of_several_records_steps_first():
    raw = raw_inputs("Brimlow", 7, 5)
    record = len(raw) // 5
    with brimlow.Block("Brimlow", 7) as whole, brimlow.Block("Brimlow", 7) as block:
        expected = whole.run(raw)
        block.pending = raw[: 2 * record + 10]
        got = block.run(raw[2 * record + 10:])
        assert block.pending == b""
    assert got.tobytes() == expected.tobytes()


def debugger_instances():
    """The block paths the module's charts have registered with the debugger."""
    charts = brimlow.query("sf_debug_api", "charts")
    return [path for chart in ([charts] if isinstance(charts, dict) else charts) for path in chart["instances"]]


def test_a_block_is_terminated_at_the_end_of_with_and_when_it_is_collected():
    with brimlow.Block("Brimlow", 7, path="Test/With/Encoder") as block:
        assert "Test/With/Encoder" in debugger_instances()
    assert block.closed and "Test/With/Encoder" not in debugger_instances()
    block = brimlow.Block("Brimlow", 7, path="Test/Collected/Encoder")
    assert "Test/Collected/Encoder" in debugger_instances()
    del block
    gc.collect()
    assert "Test/Collected/Encoder" not in debugger_instances()
