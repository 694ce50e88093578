"""Reads a one-port Touchstone file with scikit-rf, as an RF engineer would,
and checks it against the samples it should hold: frequency, S11 and the
comments. Usage: check_touchstone.py FILE.s1p EXPECTED.txt, where each line
of EXPECTED.txt is "mhz re im", or "! comment". Exit status 0 when they
agree, 1 (saying where) when not."""

import sys

import skrf


def main(path, expected_path):
    network = skrf.Network(path)
    expected = []
    comments = []
    with open(expected_path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("! "):
                comments.append(line[2:])
            elif line:
                mhz, re, im = (float(v) for v in line.split())
                expected.append((mhz, complex(re, im)))
    problems = []
    if network.nports != 1:
        problems.append(f"{network.nports} ports, not 1")
    if len(network.f) != len(expected):
        problems.append(f"{len(network.f)} points, not {len(expected)}")
    for hz, s, (mhz, want) in zip(network.f, network.s[:, 0, 0], expected):
        if abs(hz - mhz * 1e6) > 1e-6 * hz or abs(s - want) > 1e-9:
            problems.append(f"at {hz} Hz: {s}, not {want} at {mhz} MHz")
    if float(network.z0[0, 0].real) != 50.0:
        problems.append(f"reference {network.z0[0, 0]}, not 50 ohms")
    for comment in comments:
        if comment not in network.comments:
            problems.append(f"comment missing: {comment}")
    for problem in problems[:10]:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
