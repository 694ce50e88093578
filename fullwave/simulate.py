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
    "and absorbing boundaries around the bare tube in free space; it leaves out wall "
    "loss, rounded slot ends, flanges and anything mounted near the tube."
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


def _mask_feed(work, p):
    """Clears the fields inside the guide on the near-field box's face that
    the feed guide passes through: the guided wave there is the generator's,
    not radiation, and counting it would make the tube's cut a radiating
    aperture."""
    import h5py

    z_face = p.nf2ff[1][2]
    for name in ("nf2ff_E", "nf2ff_H"):
        for fn in sorted(os.listdir(work)):
            if not (fn.startswith(name + "_") and fn.endswith(".h5")):
                continue
            path = os.path.join(work, fn)
            with h5py.File(path, "r+") as f:
                mesh = f["Mesh"]
                x, y, z = (np.array(mesh[k]) for k in ("x", "y", "z"))
                if len(z) != 1 or abs(z[0] * 1e3 - z_face) > 0.5 * p.base:
                    continue
                # The mesh is stored in metres, the data as (component, z, y, x).
                inside = ((y * 1e3 > -p.wall) & (y * 1e3 < p.b + p.wall))[:, None] & (
                    (x * 1e3 > -p.wall) & (x * 1e3 < p.a + p.wall)
                )[None, :]
                group = f["FieldData"]["FD"]
                for key in group:
                    data = np.array(group[key])
                    data[:, :, inside] = 0
                    group[key][...] = data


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
    if box is None:
        return result

    progress(stage="nf2ff")
    _mask_feed(work, p)
    # psi from the wall's normal (+y) towards the feed (+z): theta = 90 - psi
    # in the plane phi = 90.
    fine = np.round(np.arange(-90, 90.0001, 0.1), 6)
    cut = box.CalcNF2FF(work, p.design_hz, 90 - fine, [90], outfile="cut.h5")
    u_cut = np.array(cut.P_rad[0])[:, 0]
    theta = np.arange(0, 180.0001, 2.0)
    phi = np.arange(0, 360, 2.0)
    sphere = box.CalcNF2FF(work, p.design_hz, theta, phi, outfile="sphere.h5")
    u = np.array(sphere.P_rad[0])
    r = float(np.array(sphere.r))
    w_theta = np.sin(np.radians(theta)) * np.radians(2.0)
    w_theta[[0, -1]] *= 0.5
    radiated = float((u * w_theta[:, None]).sum() * np.radians(2.0) * r**2)
    u_max = max(float(u_cut.max()), float(u.max()))
    directivity = 4 * math.pi * u_max * r**2 / radiated

    peak = u_cut.max()
    relative = 10 * np.log10(np.maximum(u_cut / peak, 1e-10))
    coarse = slice(0, None, 5)  # every 0.5 degrees
    figs = pattern.figures(fine, u_cut)
    result["pattern"] = {
        "mhz": p.design_hz / 1e6,
        "plane": "H",
        "angles_deg": [float(a) for a in fine[coarse]],
        "relative_db": [round(float(v), 3) for v in relative[coarse]],
        **figs,
    }
    result["directivity_dbi"] = 10 * math.log10(directivity)
    mismatch = max(1 - abs(s11_design) ** 2, 1e-12)
    result["realised_gain_dbi"] = 10 * math.log10(directivity * mismatch)
    result["s11_design"] = {"re": s11_design.real, "im": s11_design.imag}
    result["radiated_to_accepted"] = radiated / accepted if accepted > 0 else None
    return result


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
        try:
            with open(args.job) as f:
                job = json.load(f)
        except OSError as e:
            raise Failure(f"cannot read the job {args.job}: {e.strerror}", EXIT_BAD_JOB)
        except ValueError as e:
            raise Failure(f"the job {args.job} is not JSON: {e}", EXIT_BAD_JOB)
        try:
            p = model.plan(job)
        except model.JobError as e:
            raise Failure(str(e), EXIT_BAD_JOB)
        threads = job.get("threads", 0)
        if isinstance(threads, bool) or not isinstance(threads, int) or threads < 0:
            raise Failure("threads must be a whole number (0: all cores)", EXIT_BAD_JOB)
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

        if keep:
            work = os.path.abspath(args.work)
            os.makedirs(work, exist_ok=True)
        else:
            work = tempfile.mkdtemp(prefix="pelorin-fullwave-")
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
