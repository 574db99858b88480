"""The examples run on small data the test makes."""

import os
import subprocess
import sys

import pytest

from conftest import SOURCE_DIR, capture, flight


def write_flight(path):
    path.write_text("".join(f"{a!r},{b!r},{c!r}\n" for a, b, c in zip(*flight(24))))


def write_capture(path):
    path.write_bytes(capture(9).stream)


EXAMPLES = [
    # script, its data, the lines it prints last
    ("fly_sensor.py", write_flight, "24 steps; map written to"),
    ("decode_capture.py", write_capture, "9 frames; plot written to"),
]


@pytest.mark.parametrize("script, write, last_line", EXAMPLES)
def test_an_example_runs_and_writes_its_figure(script, write, last_line, tmp_path):
    data = tmp_path / "data"
    write(data)
    out = tmp_path / "figure.png"
    done = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "examples", script), data, "-o", out],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[-1].startswith(last_line)
    assert out.read_bytes()[:4] == b"\x89PNG"


def test_the_readme_s_python_example_runs(tmp_path):
    with open(os.path.join(SOURCE_DIR, "README.md")) as f:
        readme = f.read()
    section = readme[readme.index("## Python"):]
    example = section[section.index("```python\n") + len("```python\n"):]
    example = example[: example.index("```")]
    os.symlink(os.path.join(SOURCE_DIR, "models"), tmp_path / "models")
    done = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "map.png").read_bytes()[:4] == (tmp_path / "values.png").read_bytes()[:4] == b"\x89PNG"
