"""The slotted guide as an openEMS model: geometry, mesh, port, probes.

Coordinates (mm): z runs along the guide from the end plate's inside face
(z = 0) towards the feed. The inside of the guide is 0 <= x <= a (wide),
0 <= y <= b (narrow); the slotted broad wall is y = b .. b + wall, so its
outward normal is +y. Looking from the end plate towards the feed with the
slotted wall up, left is +x, so a slot's offset (+ is left of the
centreline) puts its centre at x = a/2 + offset.

The geometry here uses no openEMS: plan() gives the mesh lines and places,
and build() turns a plan into an openEMS simulation.
"""

import math
from dataclasses import dataclass, field

from meshlines import graded_lines

C0 = 299792458.0  # m/s, the engine's own light speed

# Mesh settings: cells per free-space wavelength at the highest frequency in
# the guide and air, cells across a slot's width, cells per wavelength along
# a slot, and cells through the slotted wall (even: a line lies halfway
# through, where the slot voltage is read). The slot's resonance is most
# sensitive to the cells through the wall, then to those along the slot.
MESHES = {
    "coarse": {"per_wavelength": 15, "across_slot": 2, "along_slot": 20, "through_wall": 2},
    "normal": {"per_wavelength": 20, "across_slot": 4, "along_slot": 45, "through_wall": 4},
    "fine": {"per_wavelength": 30, "across_slot": 6, "along_slot": 60, "through_wall": 6},
}

PML_CELLS = 12
# Air between the tube and the absorber, in free-space wavelengths at the
# design frequency.
AIR_GAP = 0.25
# A slot's air box is cut this much (mm) inside its outline, so the outline
# itself stays metal: the opening is then exactly the slot's width and length
# on the mesh lines, not half a cell wider.
INSET_MM = 1e-3


class JobError(Exception):
    """A job the model cannot be built from; the text is for the user."""


@dataclass
class Slot:
    centre: float
    offset: float
    length: float
    width: float


@dataclass
class Plan:
    a: float
    b: float
    wall: float
    design_hz: float
    low_hz: float
    high_hz: float
    points: int
    mesh_name: str
    kind: str  # "array", "solid" or "matched"
    slots: list
    end_plate: float | None  # z of the short's inside face; None: no short
    z_ref: float  # S11 reference plane
    z_meas: float  # port measurement plane
    z_exc: float  # port excitation plane
    lines: dict = field(default_factory=dict)
    nf2ff: tuple | None = None  # (start, stop)
    probe_y: float = 0.0

    @property
    def cells(self):
        return len(self.lines["x"]) * len(self.lines["y"]) * len(self.lines["z"])

    def guide_wavelength(self, hz):
        lam = C0 / hz * 1e3
        cut = 2 * self.a
        return lam / math.sqrt(1 - (lam / cut) ** 2)


def _number(obj, key, where, positive=True):
    if key not in obj:
        raise JobError(f"{where} has no {key}")
    v = obj[key]
    if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
        raise JobError(f"{where}: {key} must be a number")
    if positive and v <= 0:
        raise JobError(f"{where}: {key} must be above zero")
    return float(v)


def plan(job):
    """Checks a job (the parsed JSON) and lays out the model's geometry and
    mesh. Raises JobError with a plain message for a job that cannot be
    simulated."""
    if not isinstance(job, dict) or job.get("schema") != 1:
        raise JobError("the job must be a JSON object with schema 1")
    guide = job.get("guide")
    if not isinstance(guide, dict):
        raise JobError("the job has no guide")
    a = _number(guide, "wide_mm", "guide")
    b = _number(guide, "narrow_mm", "guide")
    wall = _number(guide, "wall_mm", "guide")
    if b >= a:
        raise JobError("guide: the narrow side must be smaller than the wide side")
    design_hz = _number(job, "design_mhz", "job") * 1e6
    sweep = job.get("sweep")
    if not isinstance(sweep, dict):
        raise JobError("the job has no sweep")
    low_hz = _number(sweep, "low_mhz", "sweep") * 1e6
    high_hz = _number(sweep, "high_mhz", "sweep") * 1e6
    points = sweep.get("points")
    if isinstance(points, bool) or not isinstance(points, int) or points < 2 or points > 10001:
        raise JobError("sweep: points must be a whole number from 2 to 10001")
    if high_hz <= low_hz:
        raise JobError("sweep: high_mhz must be above low_mhz")
    if not low_hz <= design_hz <= high_hz:
        raise JobError("sweep: the design frequency must lie inside the sweep")
    cutoff = C0 / (2 * a * 1e-3)
    if low_hz < 1.05 * cutoff:
        raise JobError(f"sweep: {low_hz / 1e6:.0f} MHz is too close to the guide's cutoff ({cutoff / 1e6:.0f} MHz)")
    mesh_name = job.get("mesh", "normal")
    if mesh_name not in MESHES:
        raise JobError("mesh must be coarse, normal or fine")
    kind = job.get("port_check") or "array"
    if kind not in ("array", "solid", "matched"):
        raise JobError("port_check must be solid, matched or null")
    end_plate = float(job.get("end_plate_mm", 0.0) or 0.0)

    slots = []
    if kind == "array":
        raw = job.get("slots")
        if not isinstance(raw, list) or not raw:
            raise JobError("the job has no slots")
        for n, s in enumerate(raw, start=1):
            where = f"slot {n}"
            if not isinstance(s, dict):
                raise JobError(f"{where} must be an object")
            slot = Slot(_number(s, "centre_mm", where), _number(s, "offset_mm", where, positive=False),
                        _number(s, "length_mm", where), _number(s, "width_mm", where))
            if abs(slot.offset) + slot.width / 2 >= a / 2:
                raise JobError(f"{where} does not fit across the wall")
            if slot.centre - slot.length / 2 <= end_plate:
                raise JobError(f"{where} runs into the end plate")
            slots.append(slot)
        slots.sort(key=lambda s: s.centre)
        for s1, s2 in zip(slots, slots[1:]):
            if s2.centre - s2.length / 2 <= s1.centre + s1.length / 2 and abs(s1.offset - s2.offset) < (s1.width + s2.width) / 2:
                raise JobError("two slots overlap")

    settings = MESHES[mesh_name]
    lam_min = C0 / high_hz * 1e3
    lam_design = C0 / design_hz * 1e3
    base = lam_min / settings["per_wavelength"]
    along = lam_min / settings["along_slot"]
    lg = Plan(a, b, wall, design_hz, low_hz, high_hz, points, mesh_name, kind, slots,
              None, 0, 0, 0).guide_wavelength(design_hz)

    # The port's measurement plane sits feed_length past the far end of the
    # slot nearest the feed, far enough that the higher modes the slots stir
    # up have died away; the excitation plane lies a few cells behind it.
    if kind == "array":
        last_end = max(s.centre + s.length / 2 for s in slots)
        default_feed = 0.75 * lg
        z_ref = max(slots, key=lambda s: s.centre).centre
    else:
        # Port checks use a fixed length of guide, so one check holds for
        # every array in that guide and mesh.
        last_end = end_plate + lg
        default_feed = 0.75 * lg
        z_ref = end_plate
    feed = job.get("feed_length_mm")
    feed = default_feed if feed is None else _number(job, "feed_length_mm", "job")
    z_meas = last_end + feed
    z_exc = z_meas + 4 * base
    gap = AIR_GAP * lam_design  # air between the tube and the absorber

    x_out = (-wall - gap, a + wall + gap)
    y_out = (-wall - gap, b + wall + gap)
    x_fixed = [x_out[0] - PML_CELLS * base, x_out[0], -wall, 0.0, a, a + wall, x_out[1], x_out[1] + PML_CELLS * base]
    x_regions = []
    for s in slots:
        xc = a / 2 + s.offset
        x_fixed += [xc - s.width / 2, xc, xc + s.width / 2]
        x_regions.append((xc - s.width / 2, xc + s.width / 2, s.width / settings["across_slot"]))
    probe_y = b + wall / 2
    y_fixed = [y_out[0] - PML_CELLS * base, y_out[0], -wall, 0.0, b, b + wall, y_out[1], y_out[1] + PML_CELLS * base]
    if kind == "array":
        y_fixed.append(probe_y)
    y_regions = [(b, b + wall, wall / settings["through_wall"])]

    z_top = z_exc + 4 * base
    if kind == "matched":
        z_low = end_plate - 2 * lg
        z_fixed = [z_low - PML_CELLS * base, z_low]
    else:
        z_low = end_plate - wall - gap
        z_fixed = [z_low - PML_CELLS * base, z_low, end_plate - wall, end_plate]
    z_fixed += [z_ref, z_meas, z_exc, z_top, z_top + PML_CELLS * base]
    z_regions = []
    for s in slots:
        z_fixed += [s.centre - s.length / 2, s.centre, s.centre + s.length / 2]
        z_regions.append((s.centre - s.length / 2, s.centre + s.length / 2, along))

    p = Plan(a, b, wall, design_hz, low_hz, high_hz, points, mesh_name, kind, slots,
             None if kind == "matched" else end_plate, z_ref, z_meas, z_exc)
    p.probe_y = probe_y
    p.lines = {
        "x": graded_lines(x_fixed, base, x_regions),
        "y": graded_lines(y_fixed, base, y_regions),
        "z": graded_lines(z_fixed, base, z_regions),
    }
    if kind == "array":
        # Halfway between the tube and the absorber; its face on the feed side
        # lies between the last slot and the port.
        h = gap / 2
        p.nf2ff = ([-wall - h, -wall - h, end_plate - wall - h],
                   [a + wall + h, b + wall + h, last_end + h])
    p.base = base
    return p


def build(p, threads, max_timesteps):
    """The openEMS simulation for a plan: (fdtd, port, nf2ff box or None,
    slot probe names)."""
    import numpy as np

    # The openEMS Python layer of Debian 12 still uses numpy names that
    # numpy 1.24 removed; they were only aliases of the builtins.
    for name, alias in (("float", float), ("int", int)):
        if not hasattr(np, name):
            setattr(np, name, alias)
    from CSXCAD import ContinuousStructure
    from openEMS import openEMS

    fdtd = openEMS(NrTS=int(max_timesteps), EndCriteria=1e-5)  # -50 dB energy
    centre = 0.5 * (p.low_hz + p.high_hz)
    # A pulse wider than the sweep so every swept frequency carries energy,
    # kept clear of the cutoff where the guide rings for ever.
    half = max(0.75 * (p.high_hz - p.low_hz), 0.1 * centre)
    cutoff = C0 / (2 * p.a * 1e-3)
    half = min(half, centre - 1.02 * cutoff)
    fdtd.SetGaussExcite(centre, half)
    fdtd.SetBoundaryCond([f"PML_{PML_CELLS}"] * 6)

    csx = ContinuousStructure()
    fdtd.SetCSX(csx)
    grid = csx.GetGrid()
    grid.SetDeltaUnit(1e-3)
    for axis in "xyz":
        grid.SetLines(axis, np.array(p.lines[axis]))

    a, b, t = p.a, p.b, p.wall
    z_lo = p.lines["z"][0] if p.end_plate is None else p.end_plate - t
    z_hi = p.lines["z"][-1]
    metal = csx.AddMetal("walls")
    metal.AddBox([-t, -t, z_lo], [a + t, 0, z_hi], priority=10)  # bottom broad wall
    metal.AddBox([-t, b, z_lo], [a + t, b + t, z_hi], priority=10)  # slotted broad wall
    metal.AddBox([-t, 0, z_lo], [0, b, z_hi], priority=10)  # narrow walls
    metal.AddBox([a, 0, z_lo], [a + t, b, z_hi], priority=10)
    if p.end_plate is not None:
        metal.AddBox([-t, -t, p.end_plate - t], [a + t, b + t, p.end_plate], priority=10)

    probes = []
    if p.slots:
        air = csx.AddMaterial("slots", epsilon=1.0)
        for n, s in enumerate(p.slots, start=1):
            xc = a / 2 + s.offset
            air.AddBox([xc - s.width / 2 + INSET_MM, b - INSET_MM, s.centre - s.length / 2 + INSET_MM],
                       [xc + s.width / 2 - INSET_MM, b + t + INSET_MM, s.centre + s.length / 2 - INSET_MM],
                       priority=20)
            # The voltage across the slot: E integrated over the width at
            # its centre, halfway through the wall, in +x.
            name = f"slot_{n}_ut"
            probe = csx.AddProbe(name, p_type=0)
            probe.AddBox([xc - s.width / 2, p.probe_y, s.centre], [xc + s.width / 2, p.probe_y, s.centre])
            probes.append(name)

    # TE10 towards the end plate: excited at z_exc, measured at z_meas.
    port = fdtd.AddRectWaveGuidePort(0, [0, 0, p.z_exc], [a, b, p.z_meas], "z", a * 1e-3, b * 1e-3, "TE10", 1)

    box = None
    if p.nf2ff is not None:
        box = fdtd.CreateNF2FFBox("nf2ff", p.nf2ff[0], p.nf2ff[1], frequency=[p.design_hz])
    return fdtd, port, box, probes
