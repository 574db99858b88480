"""A chart's stop and Ctrl-C during a run: what the exception carries, what
the block keeps, and that it still terminates."""

import os
import pickle
import signal
import threading
import time

import numpy as np
import pytest

import brimlow
from conftest import cli, raw_inputs


def nan_carried_bytes(state):
    return {**state, "countBuffer": np.float64(np.nan)}


def twister_position_wrapped(state):
    key = "eml_rand_mt19937ar_stateful/state"
    twister = state[key].copy()
    twister[-1] = np.iinfo(np.uint32).max
    return {**state, key: twister}


STOPS = [("Brimlow", 6, nan_carried_bytes), ("Marrowfield", 2, twister_position_wrapped)]


@pytest.mark.parametrize("machine, chart, damage", STOPS)
def test_a_chart_stop_raises_its_text_block_and_step_and_leaves_the_block_as_the_command_line_does(
        machine, chart, damage, tmp_path):
    raw = raw_inputs(machine, chart, 6)
    record = len(raw) // 6
    with brimlow.Block(machine, chart, path="Flight/Link/Chart") as block:
        block.run(raw[: 2 * record])
        damaged_state = damage(block.state())
        block.set_state(damaged_state)
        block.save_state(tmp_path / "damaged.mat")
        with pytest.raises(brimlow.SimulationStopped) as stop:
            block.run(raw[2 * record:])
        status, out, err = cli("block", machine, chart, "--load-state", tmp_path / "damaged.mat", input=raw[2 * record:])
        assert status == 1 and out == b""
        assert stop.value.text == err.splitlines()[0]
        assert (stop.value.path, stop.value.step, len(stop.value.outputs)) == ("Flight/Link/Chart", 3, 0)
        assert str(stop.value) == f"{stop.value.text} (block Flight/Link/Chart, step 3)"
        assert block.steps == 2
        block.save_state(tmp_path / "after.mat")
    assert block.closed
    status, _, err = cli("block", machine, chart, "--load-state", tmp_path / "damaged.mat", "--save-state",
                         tmp_path / "cli_after.mat", input=raw[2 * record:])
    with brimlow.Block.from_state(tmp_path / "after.mat") as ours, \
            brimlow.Block.from_state(tmp_path / "cli_after.mat") as theirs:
        assert pickle.dumps(ours.state()) == pickle.dumps(theirs.state()) == pickle.dumps(damaged_state)


def test_a_stop_in_a_single_step_counts_the_steps_before_it(tmp_path):
    raw = raw_inputs("Brimlow", 6, 4)
    with brimlow.Block("Brimlow", 6) as block:
        for k in range(3):
            block.step(raw[83 * k: 83 * (k + 1)])
        block.set_state(nan_carried_bytes(block.state()))
        with pytest.raises(brimlow.SimulationStopped) as stop:
            block.step(raw[3 * 83:])
    assert stop.value.step == 4 and stop.value.path == "Brimlow/Chart 6/eML_blk_kernel"


def interrupt_once_running():
    """A thread that sends SIGINT once a run has its handler, and a little after."""
    def send():
        while not brimlow._brimlow._interrupts_installed():
            time.sleep(0.001)
        time.sleep(0.05)
        os.kill(os.getpid(), signal.SIGINT)

    sender = threading.Thread(target=send)
    sender.start()
    return sender


def test_ctrl_c_during_a_long_run_keeps_every_step_done_and_goes_on_exactly():
    steps = 400_000  # a second or more of sensor steps, so the signal lands inside the run
    raw = raw_inputs("Marrowfield", 2, steps)
    block = brimlow.Block("Marrowfield", 2)
    sender = interrupt_once_running()
    with pytest.raises(KeyboardInterrupt) as stop:
        block.run(raw)
    sender.join()
    done, consumed = len(stop.value.outputs), stop.value.consumed
    assert 0 < done < steps and block.steps == done and consumed == 24 * done
    more = 500
    after = block.run(raw[consumed: consumed + 24 * more])
    with brimlow.Block("Marrowfield", 2) as whole:
        expected = whole.run(raw[: consumed + 24 * more])
    assert np.concatenate([stop.value.outputs, after]).tobytes() == expected.tobytes()
    block.terminate()


def test_after_a_run_ctrl_c_is_python_s_again():
    with brimlow.Block("Brimlow", 5) as block:
        block.run(raw_inputs("Brimlow", 5, 10))
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler
    with pytest.raises(KeyboardInterrupt):
        os.kill(os.getpid(), signal.SIGINT)
        time.sleep(1)
