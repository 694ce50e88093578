"""Reads a one-sheet SVG as a viewer would and checks its size is given in
millimetres, that it has one group per layer drawn, each with the layer's
name as its id and every shape inside one, that each slot's outline sits in
the SLOTS group where the cutting list puts it with nothing else there, and
that the texts are text in the drawing's font in their layer's group.

usage: check_svg.py SHEET.svg EXPECTED.json
EXPECTED holds the sheet's width and height in mm, the layers drawn, each
slot's box in sheet millimetres (y down from the top edge), the texts each
layer must hold and the font's family. Prints each problem found; exits 1 if
there is any."""

import json
import math
import re
import sys
import xml.etree.ElementTree as ET

# Figures are written to the nanometre.
TOLERANCE = 1e-5
SVG = "{http://www.w3.org/2000/svg}"
SHAPES = {
    "path",
    "line",
    "polyline",
    "polygon",
    "rect",
    "circle",
    "ellipse",
    "text",
    "use",
    "image",
}


def arc_points(start, rx, ry, rotation, large, sweep, end):
    """The end of an SVG arc and the points where it reaches furthest,
    centred as the SVG rules place an arc between two points."""
    if rotation != 0:
        raise ValueError("a rotated arc")
    (x1, y1), (x2, y2) = start, end
    rx, ry = abs(rx), abs(ry)
    if start == end or rx == 0 or ry == 0:
        return [end]
    hx, hy = (x1 - x2) / 2, (y1 - y2) / 2
    # Radii too small for the chord grow until they just span it.
    scale = hx * hx / (rx * rx) + hy * hy / (ry * ry)
    if scale > 1:
        rx, ry = rx * math.sqrt(scale), ry * math.sqrt(scale)
    spare = rx * rx * ry * ry - rx * rx * hy * hy - ry * ry * hx * hx
    root = math.sqrt(max(0.0, spare / (rx * rx * hy * hy + ry * ry * hx * hx)))
    if large == sweep:
        root = -root
    cx = root * rx * hy / ry + (x1 + x2) / 2
    cy = -root * ry * hx / rx + (y1 + y2) / 2
    t1 = math.atan2((y1 - cy) / ry, (x1 - cx) / rx)
    turn = math.atan2((y2 - cy) / ry, (x2 - cx) / rx) - t1
    # Sweep 1 runs towards increasing angles, which on the sheet (y down)
    # is clockwise.
    if sweep and turn < 0:
        turn += 2 * math.pi
    elif not sweep and turn > 0:
        turn -= 2 * math.pi
    points = [end]
    for k in range(-8, 9):
        angle = k * math.pi / 2
        if 0 < (angle - t1) / turn < 1:
            points.append((cx + rx * math.cos(angle), cy + ry * math.sin(angle)))
    return points


def path_points(d):
    """The points that bound a path of absolute M, L, A and Z commands."""
    tokens = re.findall(r"[A-Za-z]|-?[0-9.]+(?:e-?[0-9]+)?", d)
    points, i = [], 0
    while i < len(tokens):
        command = tokens[i]
        i += 1
        if command == "Z":
            continue
        if command in "ML":
            points.append((float(tokens[i]), float(tokens[i + 1])))
            i += 2
        elif command == "A":
            rx, ry, rotation, large, sweep, x, y = (float(t) for t in tokens[i : i + 7])
            points += arc_points(points[-1], rx, ry, rotation, large, sweep, (x, y))
            i += 7
        else:
            raise ValueError(f"path command {command}")
    return points


def shape_box(element):
    """The box around a shape, or None for what is not an outline."""
    tag = element.tag.removeprefix(SVG)

    def number(name):
        return float(element.get(name))

    if tag == "path":
        points = path_points(element.get("d", ""))
    elif tag == "line":
        points = [(number("x1"), number("y1")), (number("x2"), number("y2"))]
    elif tag == "rect":
        x, y = number("x"), number("y")
        points = [(x, y), (x + number("width"), y + number("height"))]
    elif tag == "circle":
        cx, cy, r = number("cx"), number("cy"), number("r")
        points = [(cx - r, cy - r), (cx + r, cy + r)]
    else:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def same_box(a, b):
    return a is not None and all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))


def shapes_in(element):
    return [e for e in element.iter() if e.tag.removeprefix(SVG) in SHAPES]


def layer_problems(root, expected):
    """One group per layer drawn, right under the root and named after the
    layer, and every shape inside one of them."""
    problems = []
    groups = {}
    for group in root.findall(SVG + "g"):
        name = group.get("id")
        if name in groups:
            problems.append(f"two groups with the id {name!r}")
        groups[name] = group
    if sorted(groups, key=str) != sorted(expected["layers"]):
        problems.append(f"layer groups {sorted(groups, key=str)}, expected {expected['layers']}")
    in_layers = {
        id(e) for name, g in groups.items() if name in expected["layers"] for e in shapes_in(g)
    }
    for element in shapes_in(root):
        if id(element) not in in_layers:
            problems.append(f"a {element.tag.removeprefix(SVG)} outside every layer's group")
    return groups, problems


def slot_problems(group, slots):
    """Each slot's outline in the group, and nothing but slots there."""
    problems = []
    shapes = shapes_in(group) if group is not None else []
    boxes = [shape_box(e) for e in shapes]
    for i, slot in enumerate(slots, start=1):
        if not any(same_box(box, slot) for box in boxes):
            problems.append(f"no outline on SLOTS at slot {i}'s place {slot}")
    for element, box in zip(shapes, boxes):
        if not any(same_box(box, slot) for slot in slots):
            problems.append(f"SLOTS holds a {element.tag.removeprefix(SVG)} at {box}, no slot")
    return problems


def text_problems(groups, expected):
    """The texts as text, each on its layer, all in the drawing's font."""
    problems = []
    for name, texts in expected["texts"].items():
        group = groups.get(name)
        found = [e.text for e in group.iter(SVG + "text")] if group is not None else []
        for text in texts:
            if text not in found:
                problems.append(f"no text {text!r} in {name}")
    for group in groups.values():
        for element in group.iter(SVG + "text"):
            family = element.get("font-family", "").split(",")[0].strip(" '\"")
            if family != expected["font"]:
                problems.append(f"text {element.text!r} in {family!r}, not {expected['font']!r}")
    return problems


def main():
    root = ET.parse(sys.argv[1]).getroot()
    with open(sys.argv[2]) as f:
        expected = json.load(f)
    problems = []
    for key in ("width", "height"):
        value = root.get(key, "")
        if not value.endswith("mm"):
            problems.append(f"{key} is {value!r}, not in mm")
        elif abs(float(value[:-2]) - expected[key]) > TOLERANCE:
            problems.append(f"{key} is {value}, expected {expected[key]:.6f}mm")
    view = [float(v) for v in root.get("viewBox", "").split()]
    if view != [0, 0, float(root.get("width")[:-2]), float(root.get("height")[:-2])]:
        problems.append(f"viewBox {view} is not one unit to the millimetre")

    groups, found = layer_problems(root, expected)
    problems += found
    problems += slot_problems(groups.get("SLOTS"), expected["slots"])
    problems += text_problems(groups, expected)
    for problem in problems:
        print(problem)
    print(f"{len(expected['slots'])} slots checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
