#!/usr/bin/python3
"""Full-wave simulation of a slotted-waveguide array with openEMS.

    /usr/bin/python3 fullwave/simulate.py JOB.json RESULT.json [--work DIR]

Reads the job, builds the model (model.py), runs the FDTD engine in a child
process whose output it reads for progress, and writes the result. Progress
goes to standard error as one JSON object a line; a failure ends with one
plain line there and a non-zero status. See fullwave/README.md for the
keys.
"""

import argparse
import json
import math
import os
import re
import shutil
import signal
import sys
import tempfile
import time

# The modules beside the script are imported from where it lies (the source
# tree, the build tree or an installed tree): leave no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import model  # noqa: E402
import pattern  # noqa: E402

EXIT_FAILED = 1
EXIT_BAD_JOB = 2
EXIT_NO_ENGINE = 3

# Simulated time allowed before the run is cut short without reaching the
# -50 dB energy decay; a resonant array settles in a few nanoseconds.
MAX_SIMULATED_S = 60e-9
END_DECAY_DB = -50.0

STATEMENT = (
    "openEMS FDTD simulation: perfectly conducting walls of the given thickness, "
    "slots cut through the slotted wall, the end plate a short, a TE10 port at the feed "
    "with a load behind it, and absorbing boundaries around the bare tube in free space; "
    "it leaves out wall loss, rounded slot ends, flanges and anything mounted near the tube."
)


class Stopped(Exception):
    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


class Failure(Exception):
    def __init__(self, message, status=EXIT_FAILED):
        super().__init__(message)
        self.status = status


def progress(**fields):
    sys.stderr.write(json.dumps(fields) + "\n")
    sys.stderr.flush()


_PROGRESS = re.compile(
    r"Timestep:\s*(\d+).*Energy:\s*~?\s*([0-9.eE+-]+)\s*\(\s*-\s*([0-9.]+)\s*dB\)"
)
_TIMESTEP = re.compile(r"FDTD timestep is:\s*([0-9.eE+-]+)")
_DONE = re.compile(r"Time for\s+(\d+)\s+iterations")

_child = None  # the engine's process while it runs
np = None  # numpy, imported once the engine's modules are known to be there


def _on_signal(signum, frame):
    raise Stopped(signum)


def _stop_child():
    global _child
    if _child is None:
        return
    try:
        os.killpg(_child, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        os.waitpid(_child, 0)
    except ChildProcessError:
        pass
    _child = None


def run_engine(fdtd, work, threads, max_timesteps):
    """Runs the engine in a child process and reports its progress. Returns
    (timesteps, energy_db, timestep_s)."""
    global _child
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.setpgid(0, 0)
            try:
                import ctypes

                # Die with the parent, so an engine is never left running.
                ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)
            except OSError:
                pass
            signal.signal(signal.SIGINT, signal.SIG_DFL)
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            os.close(read_end)
            os.dup2(write_end, 1)
            os.dup2(write_end, 2)
            fdtd.Run(work, cleanup=False, numThreads=threads)
            os._exit(0)
        except BaseException as e:  # the child never returns into main()
            try:
                os.write(2, f"engine error: {e}\n".encode())
            finally:
                os._exit(3)
    _child = pid
    os.close(write_end)
    timesteps = 0
    energy_db = 0.0
    dt = None
    tail = []
    buffer = b""
    started = time.monotonic()
    with os.fdopen(read_end, "rb", buffering=0) as out:
        while True:
            chunk = out.read(4096)
            if not chunk:
                break
            buffer += chunk
            *lines, buffer = buffer.split(b"\n")
            for raw in lines:
                line = raw.decode("utf-8", "replace").strip()
                if not line:
                    continue
                tail = (tail + [line])[-5:]
                m = _PROGRESS.search(line)
                if m:
                    timesteps = int(m.group(1))
                    energy_db = -float(m.group(3))
                    progress(
                        stage="run",
                        timestep=timesteps,
                        max_timesteps=max_timesteps,
                        energy_db=round(energy_db, 2),
                        target_db=END_DECAY_DB,
                        seconds=round(time.monotonic() - started, 1),
                    )
                    continue
                m = _TIMESTEP.search(line)
                if m:
                    dt = float(m.group(1))
                    continue
                m = _DONE.search(line)
                if m:
                    timesteps = int(m.group(1))
    _, status = os.waitpid(pid, 0)
    _child = None
    if os.WIFSIGNALED(status):
        raise Failure(f"the openEMS engine stopped unexpectedly (signal {os.WTERMSIG(status)})")
    if os.WEXITSTATUS(status) != 0 or "Setup failed" in " ".join(tail):
        last = tail[-1] if tail else "no output"
        raise Failure(f"the openEMS engine failed: {last}")
    return timesteps, energy_db, dt


def _dft(t, v, hz):
    return 2 * (t[1] - t[0]) * (v * np.exp(-2j * np.pi * hz * t)).sum()


def _read_plane(work, name):
    """A frequency-domain dump of one plane across the guide: x (m), y (m)
    and the field as (component, y, x)."""
    import h5py

    with h5py.File(os.path.join(work, name + ".h5"), "r") as f:
        x, y = (np.array(f["Mesh"][k]) for k in "xy")
        group = f["FieldData"]["FD"]
        field = np.array(group["f0_real"]) + 1j * np.array(group["f0_imag"])
    return x, y, field[:, 0]


def feed_power(work):
    """The power (W) the feed guide carries towards the end plate, from E and
    H across it, recorded as the near-field box's are, so that power in and
    power out are measured alike. TE10's Ey and Hx do not vary across the
    narrow side, so the rows on the broad walls are left out: there the node
    interpolation reads half of each value inside the metal."""
    x, y, e = _read_plane(work, model.FEED_DUMPS[0])
    _, _, h = _read_plane(work, model.FEED_DUMPS[1])
    e, h = e[:, 1:-1].mean(axis=1), h[:, 1:-1].mean(axis=1)  # (component, x)
    s_z = 0.5 * np.real(e[0] * np.conj(h[1]) - e[1] * np.conj(h[0]))
    edges = np.concatenate(([x[0]], 0.5 * (x[1:] + x[:-1]), [x[-1]]))
    return -float((s_z * np.diff(edges)).sum() * (y[-1] - y[0]))


def post_process(work, p, port, box, probes):
    freqs = np.linspace(p.low_hz, p.high_hz, p.points)
    shift = p.z_exc - p.z_ref
    port.CalcPort(work, freqs, ref_plane_shift=shift)
    s11 = port.uf_ref / port.uf_inc
    sweep = [
        {"mhz": round(f / 1e6, 6), "s11_re": float(s.real), "s11_im": float(s.imag)}
        for f, s in zip(freqs, s11)
    ]
    result = {"sweep": sweep}
    mags = np.abs(s11)
    if p.kind == "solid":
        worst = float(np.max(np.abs(mags - 1)))
        result["port_check"] = {
            "kind": "solid",
            "worst_deviation": worst,
            "limit": 0.005,
            "passed": worst <= 0.005,
        }
    elif p.kind == "matched":
        worst = float(20 * np.log10(max(np.max(mags), 1e-12)))
        result["port_check"] = {
            "kind": "matched",
            "worst_db": worst,
            "limit_db": -35.0,
            "passed": worst < -35.0,
        }
    if p.kind != "array":
        return result

    port.CalcPort(work, np.array([p.design_hz]), ref_plane_shift=shift)
    s11_design = complex((port.uf_ref / port.uf_inc)[0])
    accepted = float(np.real(port.P_acc[0]))

    volts = []
    for name in probes:
        data = np.loadtxt(os.path.join(work, name), comments="%")
        volts.append(_dft(data[:, 0], data[:, 1], p.design_hz))
    ref = volts[-1]  # the slots are sorted along z: the last is nearest the feed
    side_ref = math.copysign(1, p.slots[-1].offset)
    slot_voltages = []
    for n, (v, s) in enumerate(zip(volts, p.slots), start=1):
        rel = v / ref
        line = rel * math.copysign(1, s.offset) * side_ref
        slot_voltages.append(
            {
                "number": n,
                "magnitude": float(abs(rel)),
                "phase_deg": float(np.degrees(np.angle(rel))),
                "line_phase_deg": float(np.degrees(np.angle(line))),
            }
        )
    result["slot_voltages"] = slot_voltages
    result["s11_design"] = {"re": s11_design.real, "im": s11_design.imag}
    if box is None:
        return result

    progress(stage="nf2ff")
    result.update(far_field(work, p, box, feed_power(work), s11_design))
    # The port's own figure, from its mode-matched voltage and current, is
    # 0.90 (normal mesh) to 0.92 (fine) of the power down the guide for 8
    # WR-90 slots, so it is not the one compared; its ratio, S11, is unaffected.
    result["port_accepted_w"] = accepted
    return result


def _relative_db(u):
    return [round(float(v), 3) for v in 10 * np.log10(np.maximum(u / u.max(), 1e-10))]


def _radiated(work, p, box):
    """The power through the whole sphere (W) and the largest radiation
    intensity on it (W/sr). For 8 WR-90 slots, a beam 10 degrees wide, a
    1 degree grid changed the integral by under 0.1 % from this 2 degree one."""
    step = 2.0
    theta = np.arange(0, 180.0001, step)
    phi = np.arange(0, 360, step)
    sphere = box.CalcNF2FF(work, p.design_hz, theta, phi, outfile="sphere.h5")
    u = np.array(sphere.P_rad[0]) * float(np.array(sphere.r)) ** 2
    w_theta = np.sin(np.radians(theta)) * np.radians(step)
    w_theta[[0, -1]] *= 0.5
    return float((u * w_theta[:, None]).sum() * np.radians(step)), float(u.max())


def _intensity(cut):
    return np.array(cut.P_rad[0]) * float(np.array(cut.r)) ** 2


def far_field(work, p, box, accepted, s11_design):
    """The pattern along the tube (the slots' H-plane) and across it, the
    directivity and the power balance, at the design frequency."""
    # psi from the wall's normal (+y) towards the feed (+z): theta = 90 - psi
    # in the plane phi = 90.
    fine = np.round(np.arange(-90, 90.0001, 0.1), 6)
    u_cut = _intensity(box.CalcNF2FF(work, p.design_hz, 90 - fine, [90], outfile="cut.h5"))[:, 0]
    # Across the guide (theta = 90), alpha from the wall's normal towards +x:
    # phi = 90 - alpha.
    around = np.arange(-180, 180, 1.0)
    ring = box.CalcNF2FF(work, p.design_hz, [90], 90 - around, outfile="ring.h5")
    u_ring = _intensity(ring)[0, :]
    radiated, u_sphere = _radiated(work, p, box)
    u_max = max(float(u_cut.max()), float(u_ring.max()), u_sphere)
    directivity = 4 * math.pi * u_max / radiated
    coarse = slice(0, None, 5)  # every 0.5 degrees
    mismatch = max(1 - abs(s11_design) ** 2, 1e-12)
    return {
        "pattern": {
            "mhz": p.design_hz / 1e6,
            "plane": "H",
            "angles_deg": [float(a) for a in fine[coarse]],
            "relative_db": _relative_db(u_cut)[coarse],
            **pattern.figures(fine, u_cut),
        },
        "tube_cut": {
            "mhz": p.design_hz / 1e6,
            "plane": "across the guide",
            "angles_deg": [float(a) for a in around],
            "relative_db": _relative_db(u_ring),
            **pattern.tube_figures(around, u_ring),
        },
        "directivity_dbi": 10 * math.log10(directivity),
        "realised_gain_dbi": 10 * math.log10(directivity * mismatch),
        "radiated_w": radiated,
        "accepted_w": accepted,
        "radiated_to_accepted": radiated / accepted if accepted > 0 else None,
    }


def write_atomically(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(prefix=".fullwave-", suffix=".tmp", dir=folder)
    try:
        with os.fdopen(fd, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def check():
    """Exit status 0 when the engine's modules are there, EXIT_NO_ENGINE when not."""
    try:
        import CSXCAD  # noqa: F401
        import openEMS  # noqa: F401
    except ImportError:
        print(
            "openEMS is not installed: sudo apt-get install openems python3-openems",
            file=sys.stderr,
        )
        return EXIT_NO_ENGINE
    return 0


def read_job(path):
    """The job at path, checked and planned, and the threads it asks for."""
    try:
        with open(path) as f:
            job = json.load(f)
    except OSError as e:
        raise Failure(f"cannot read the job {path}: {e.strerror}", EXIT_BAD_JOB)
    except ValueError as e:
        raise Failure(f"the job {path} is not JSON: {e}", EXIT_BAD_JOB)
    try:
        p = model.plan(job)
    except model.JobError as e:
        raise Failure(str(e), EXIT_BAD_JOB)
    threads = job.get("threads", 0)
    if isinstance(threads, bool) or not isinstance(threads, int) or threads < 0:
        raise Failure("threads must be a whole number (0: all cores)", EXIT_BAD_JOB)
    return p, threads


def require_engine():
    """Loads numpy and openEMS, which only a run needs."""
    try:
        global np
        import numpy as np
        import CSXCAD  # noqa: F401
        import openEMS  # noqa: F401
    except ImportError:
        raise Failure(
            "openEMS is not installed: sudo apt-get install openems python3-openems",
            EXIT_NO_ENGINE,
        )


def simulate(p, threads, work):
    """Runs the planned model in work and gives the RESULT.json object."""
    started = time.monotonic()
    smallest = [min(np.diff(p.lines[k])) for k in "xyz"]
    dt_estimate = 1 / (model.C0 * math.sqrt(sum((1e3 / d) ** 2 for d in smallest)))
    max_timesteps = int(math.ceil(MAX_SIMULATED_S / dt_estimate))
    progress(
        stage="mesh",
        mesh=p.mesh_name,
        cells=p.cells,
        lines=[len(p.lines[k]) for k in "xyz"],
        kind=p.kind,
    )
    fdtd, port, box, probes = model.build(p, threads, max_timesteps)
    timesteps, energy_db, dt = run_engine(fdtd, work, threads, max_timesteps)
    result = {
        "schema": 1,
        "kind": p.kind,
        "model": STATEMENT,
        "mesh": {
            "name": p.mesh_name,
            "cells": p.cells,
            "lines": [len(p.lines[k]) for k in "xyz"],
            "smallest_cell_mm": round(float(min(smallest)), 4),
        },
        "threads": threads,
        "reference_plane_mm": p.z_ref,
        "sweep": [],
        "pattern": None,
        "tube_cut": None,
        "directivity_dbi": None,
        "slot_voltages": [],
        "port_check": None,
    }
    result.update(post_process(work, p, port, box, probes))
    result.update(
        {
            "timesteps": timesteps,
            "timestep_s": dt,
            "energy_decay_db": energy_db,
            "converged": energy_db <= END_DECAY_DB,
            "seconds": round(time.monotonic() - started, 1),
        }
    )
    return result


def main(argv):
    if argv == ["--check"]:
        return check()
    parser = argparse.ArgumentParser(
        description="Full-wave simulation of a slotted-waveguide array with openEMS."
    )
    parser.add_argument("job")
    parser.add_argument("result")
    parser.add_argument("--work", help="keep the engine's files in this folder (made if missing)")
    args = parser.parse_args(argv)

    signal.signal(signal.SIGINT, _on_signal)
    signal.signal(signal.SIGTERM, _on_signal)
    work = None
    keep = args.work is not None
    status = 0
    try:
        p, threads = read_job(args.job)
        require_engine()
        if keep:
            work = os.path.abspath(args.work)
            os.makedirs(work, exist_ok=True)
        else:
            work = tempfile.mkdtemp(prefix="pelorin-fullwave-")
        result = simulate(p, threads, work)
        write_atomically(args.result, result)
        progress(stage="done", seconds=result["seconds"])
    except Stopped as e:
        _stop_child()
        sys.stderr.write("stopped\n")
        status = 128 + e.signum
    except Failure as e:
        _stop_child()
        sys.stderr.write(str(e).splitlines()[0] + "\n")
        status = e.status
    except Exception as e:  # anything unforeseen still ends in one plain line
        _stop_child()
        if os.environ.get("PELORIN_FULLWAVE_DEBUG"):
            import traceback

            traceback.print_exc()
        sys.stderr.write(f"the simulation failed: {type(e).__name__}: {e}".splitlines()[0] + "\n")
        status = EXIT_FAILED
    finally:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        if work and not keep:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
