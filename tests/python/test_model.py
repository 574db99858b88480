"""Model files run from Python against `brimlow run`."""

import json

import numpy as np
import pytest

import brimlow
from conftest import capture, cli, flight


def write_model(folder, **changes):
    stream = capture(12).stream
    (folder / "capture.bin").write_bytes(stream)
    (folder / "flight.csv").write_text("".join(f"{a!r},{b!r},{c!r}\n" for a, b, c in zip(*flight(10))))
    model = {
        "name": "Test",
        "blocks": [{"name": "assembler", "machine": "Brimlow", "chart": 6},
                   {"name": "decoder", "machine": "Brimlow", "chart": 5},
                   {"name": "sensor", "machine": "Marrowfield", "chart": 2}],
        "connections": [{"from": "assembler.frameOut", "to": "decoder.frameIn"}],
        "sources": [{"name": "capture", "to": "assembler.dataIn", "file": "capture.bin", "at_end": "zeros"},
                    {"name": "flight", "to": ["sensor.Lat", "sensor.Lon", "sensor.Alt"], "file": "flight.csv",
                     "format": "csv"}],
        "sinks": [{"name": "values", "from": "decoder.frameOut"},
                  {"name": "towers", "from": ["sensor.CellID1", "sensor.TA1"]}],
    }
    model.update(changes)
    path = folder / "model.json"
    path.write_text(json.dumps(model))
    return path


def printed_sinks(text):
    """The command line's csv sections, by sink name, without their header row's step and time columns."""
    sinks, name, skip = {}, None, 0
    for line in text.decode().splitlines():
        if line.startswith("# sink "):
            name, skip = line[len("# sink "):].split(":")[0], 0
            sinks[name] = []
        elif line.startswith("step,time,"):
            skip = 2
        elif line:
            sinks[name].append([float(v) for v in line.split(",")[skip:]])
    return {k: np.array(v) for k, v in sinks.items()}


def test_a_model_s_sinks_equal_what_brimlow_run_prints(tmp_path):
    path = write_model(tmp_path)
    status, out, err = cli("run", path)
    assert status == 0, err
    run = brimlow.run_model(path)
    assert run.steps == 10
    expected = printed_sinks(out)
    assert set(run.sinks) == set(expected) == {"values", "towers"}
    assert run.sinks["values"].dtype.names == ("decoder.frameOut",)
    assert run.sinks["values"]["decoder.frameOut"].tobytes() == expected["values"].tobytes()
    towers = np.column_stack([run.sinks["towers"]["sensor.CellID1"], run.sinks["towers"]["sensor.TA1"]])
    assert towers.tobytes() == expected["towers"].tobytes()


def test_steps_given_override_the_model_s(tmp_path):
    assert brimlow.run_model(write_model(tmp_path), steps=4).steps == 4


def test_a_model_that_cannot_run_is_refused_naming_the_file_and_the_entry(tmp_path):
    path = write_model(tmp_path, connections=[{"from": "assembler.frameOut", "to": "decoder.nothing"}])
    with pytest.raises(brimlow.ModelError, match="model.json.*connections\\[0\\]"):
        brimlow.run_model(path)


def test_a_stop_in_a_model_names_its_block_and_step(tmp_path):
    with brimlow.Block("Brimlow", 6) as block:
        block.run(bytes(83))
        block.set_state({**block.state(), "countBuffer": np.float64(np.nan)})
        block.save_state(tmp_path / "damaged.mat")
    path = write_model(tmp_path)
    model = json.loads(path.read_text())
    model["blocks"][0].update(load_state="damaged.mat", path="Test/Link/Assembler")
    path.write_text(json.dumps(model))
    status, _, err = cli("run", path)
    with pytest.raises(brimlow.SimulationStopped) as stop:
        brimlow.run_model(path)
    assert status == 1 and stop.value.text == err.splitlines()[0]
    assert (stop.value.path, stop.value.step) == ("Test/Link/Assembler", 1)
