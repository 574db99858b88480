#!/usr/bin/python3
"""Writes flight.csv, a straight flight of 200 positions across the tower
area of the cellular sensor (Marrowfield chart 2), one Lat,Lon,Alt line per
step. outputs.csv holds what the module's sensor wrote for that flight:

    /usr/bin/python3 make_flight.py > flight.csv
    brimlow block Marrowfield 2 --in flight.csv --format csv --out outputs.csv

tests/charts/sensor_flight_test.cpp holds every build of the module to
those same bits, straight through and across a snapshot."""

print("Lat,Lon,Alt")
for k in range(200):
    print(f"{44.58 + 0.0012 * k!r},{-93.25 + 0.0019 * k!r},{300 + 8.0 * k!r}")
