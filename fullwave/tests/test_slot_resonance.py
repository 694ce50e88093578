"""A single slot resonates lower as it is cut longer, roughly in inverse
proportion to its length, and a passive guide never reflects more than it
is sent."""

import numpy as np

import fwtest

fwtest.require_engine()
c = fwtest.Checks()
resonance = {}
for length in (13.8, 14.47):
    status, result, err = fwtest.run(fwtest.array_job(1, length, points=201, share_of=8))
    c.check(status == 0, f"{length} mm slot: simulate.py exits 0 (got {status}: {err[-1:]})")
    if result is None:
        continue
    f, s = fwtest.s11(result)
    c.check(
        np.max(np.abs(s)) <= 1 + 1e-3,
        f"{length} mm slot: |S11| <= 1 at every frequency (max {np.max(np.abs(s)):.5f})",
    )
    # Admittance at the slot's centre: the conductance peaks at resonance,
    # the short a quarter guide wavelength behind adding only susceptance.
    g = ((1 - s) / (1 + s)).real
    k = int(np.argmax(g))
    c.check(
        0 < k < len(f) - 1,
        f"{length} mm slot: the conductance peaks inside the sweep (at {f[k]:.0f} MHz)",
    )
    resonance[length] = f[k]
    c.check(
        abs(f[int(np.argmin(np.abs(s)))] - f[k]) < 0.01 * f[k],
        f"{length} mm slot: the best match lies at that peak",
    )
if len(resonance) == 2:
    short, long_ = resonance[13.8], resonance[14.47]
    c.check(
        long_ < short, f"the longer slot resonates lower ({long_:.0f} MHz against {short:.0f} MHz)"
    )
    ratio = short / long_
    c.check(
        1.02 < ratio < 1.07,
        f"the resonance moves about as 1/length (ratio {ratio:.4f}, lengths {14.47 / 13.8:.4f})",
    )
c.finish()
