"""python3 -m brimlow plot sensor FLIGHT.csv -o map.png
python3 -m brimlow plot frames CAPTURE -o values.png

Draws a flight's sensor map (the flight file as `brimlow block Marrowfield 2`
reads it: Lat, Lon, Alt per record) or a capture's decoded values to a PNG.
Exit status: 0 done, 1 the simulation stopped, 2 usage, 3 an input, output
or data error, 130 interrupted."""

import argparse
import sys

from ._errors import Error, SimulationStopped, UsageError


def parser():
    p = argparse.ArgumentParser(prog="python3 -m brimlow", description="Plots of the brimlow package.")
    commands = p.add_subparsers(dest="command", required=True)
    plot = commands.add_parser("plot", help="draw a figure to a PNG file")
    kinds = plot.add_subparsers(dest="kind", required=True)
    sensor = kinds.add_parser("sensor", help="the towers heard along a flight (brimlow.plot.sensor_map)")
    sensor.add_argument("flight", help="the flight's positions: Lat, Lon, Alt per record")
    sensor.add_argument("--format", choices=["csv", "raw"], default="csv", help="the flight file's records (default csv)")
    frames = kinds.add_parser("frames", help="the decoded values of a capture's frames (brimlow.plot.signals)")
    frames.add_argument("capture", help="a capture of the link")
    frames.add_argument("--flush", action="store_true", help="step the bytes at the end that do not fill a step")
    for k in (sensor, frames):
        k.add_argument("-o", "--out", required=True, help="the PNG file to write")
    return p


def draw(args):
    import brimlow
    from brimlow import plot

    if args.kind == "sensor":
        return plot.sensor_map(brimlow.sense(*brimlow.sensor.read_flight(args.flight, args.format)))
    return plot.signals(brimlow.decode(args.capture, flush=args.flush))


def main(argv=None):
    args = parser().parse_args(argv)
    try:
        draw(args).savefig(args.out)
    except KeyboardInterrupt:
        return 130
    except SimulationStopped as e:
        print(e, file=sys.stderr)
        return 1
    except UsageError as e:
        print(f"brimlow: {e}", file=sys.stderr)
        return 2
    except (Error, OSError) as e:
        print(f"brimlow: {e}", file=sys.stderr)
        return 3
    print(f"brimlow: wrote {args.out}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
