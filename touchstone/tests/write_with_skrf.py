"""Writes a one-port trace with scikit-rf, as other RF tools would hand one
over: write_with_skrf.py SAMPLES.txt OUT.s1p FORM UNIT, where each line of
SAMPLES.txt is "mhz re im", FORM is ri, ma or db and UNIT the frequency unit
(hz, khz, mhz or ghz)."""

import sys

import numpy as np
import skrf


def main(samples_path, out_path, form, unit):
    rows = np.loadtxt(samples_path, ndmin=2)
    frequency = skrf.Frequency.from_f(rows[:, 0] * 1e6, unit="hz")
    frequency.unit = unit
    network = skrf.Network(frequency=frequency, s=rows[:, 1] + 1j * rows[:, 2], z0=75, name="trace")
    text = network.write_touchstone(return_string=True, form=form)
    with open(out_path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
