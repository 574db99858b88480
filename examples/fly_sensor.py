"""Fly the cell sensor along a path and map the towers it hears.

    PYTHONPATH=build/release/python python3 examples/fly_sensor.py [FLIGHT.csv] [-o map.png]

FLIGHT.csv holds Lat, Lon, Alt per line, as `brimlow block Marrowfield 2
--format csv` reads it; without one the aircraft flies a circle over the
towers. Prints the towers heard per step and writes the map.
"""

import argparse

import numpy as np

import brimlow
import brimlow.plot


def circle_over_the_towers(steps=120):
    towers = brimlow.towers()
    turn = np.linspace(0, 2 * np.pi, steps)
    lat = towers["latitude"].mean() + 0.08 * np.sin(turn)
    lon = towers["longitude"].mean() + 0.12 * np.cos(turn)
    return lat, lon, np.full(steps, 600.0)


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("flight", nargs="?", help="Lat, Lon, Alt per line (default: a circle over the towers)")
    args.add_argument("-o", "--out", default="map.png", help="the map to write (default map.png)")
    args = args.parse_args()

    lat, lon, alt = brimlow.sensor.read_flight(args.flight) if args.flight else circle_over_the_towers()
    heard = brimlow.sense(lat, lon, alt)
    for step in heard[:: max(len(heard) // 10, 1)]:
        towers = ", ".join(f"{c:.0f} at {r / 1000:.1f} km" for c, r in zip(step["cell_id"], step["range"])
                           if not np.isnan(c))
        print(f"step {step['step']:4d}: {step['heard']} heard: {towers}")
    brimlow.plot.sensor_map(heard).savefig(args.out)
    print(f"{len(heard)} steps; map written to {args.out}")


if __name__ == "__main__":
    main()
