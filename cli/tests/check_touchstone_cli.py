"""Reads a Touchstone file the command line wrote with scikit-rf and prints,
as JSON, what an RF engineer's script would see: the frequencies (MHz), |S11|
and the comments. Usage: check_touchstone_cli.py FILE.s1p"""

import json
import sys

import skrf


def main(path):
    network = skrf.Network(path)
    print(
        json.dumps(
            {
                "ports": network.nports,
                "mhz": [float(f) / 1e6 for f in network.f],
                "magnitude": [float(abs(s)) for s in network.s[:, 0, 0]],
                "comments": network.comments,
            }
        )
    )
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
