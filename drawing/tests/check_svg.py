"""Reads a one-sheet SVG as a viewer would and checks its size is given in
millimetres and that a drawn outline sits where each slot should be.

usage: check_svg.py SHEET.svg EXPECTED.json
EXPECTED holds the sheet's width and height in mm and each slot's box in
sheet millimetres, y down from the top edge. Prints each problem found;
exits 1 if there is any."""

import json
import re
import sys
import xml.etree.ElementTree as ET

# cairo keeps path coordinates to 1/256 of a unit, here a millimetre.
TOLERANCE = 0.01
SVG = "{http://www.w3.org/2000/svg}"


def curve_points(start, c1, c2, end, steps=64):
    """Points along a cubic Bezier, close enough to find its extremes."""
    points = []
    for k in range(steps + 1):
        t = k / steps
        u = 1 - t
        points.append(
            tuple(
                u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3
                for p0, p1, p2, p3 in zip(start, c1, c2, end)
            )
        )
    return points


def path_points(d):
    """Points on a path cairo wrote (M, L, C and Z), curves sampled."""
    tokens = re.findall(r"[MLCZ]|-?[0-9.]+(?:e-?[0-9]+)?", d)
    points, command, numbers = [], None, []
    for token in tokens + ["Z"]:
        if token in "MLCZ":
            if command in ("M", "L"):
                points += list(zip(numbers[0::2], numbers[1::2]))
            elif command == "C":
                for i in range(0, len(numbers), 6):
                    c1, c2, end = [(numbers[i + k], numbers[i + k + 1]) for k in (0, 2, 4)]
                    points += curve_points(points[-1], c1, c2, end)
            command, numbers = token, []
        else:
            numbers.append(float(token))
    return points


def drawn_boxes(root):
    boxes = []
    for element in root.iter(SVG + "path"):
        if "transform" in element.attrib:
            continue
        points = path_points(element.get("d", ""))
        if points:
            xs = [p[0] for p in points]
            ys = [p[1] for p in points]
            boxes.append((min(xs), min(ys), max(xs), max(ys)))
    return boxes


def main():
    root = ET.parse(sys.argv[1]).getroot()
    with open(sys.argv[2]) as f:
        expected = json.load(f)
    problems = []
    for key in ("width", "height"):
        value = root.get(key, "")
        if not value.endswith("mm"):
            problems.append(f"{key} is {value!r}, not in mm")
        elif abs(float(value[:-2]) - expected[key]) > 0.01:
            problems.append(f"{key} is {value}, expected {expected[key]:.2f}mm")
    view = [float(v) for v in root.get("viewBox", "").split()]
    if view != [0, 0, float(root.get("width")[:-2]), float(root.get("height")[:-2])]:
        problems.append(f"viewBox {view} is not one unit to the millimetre")

    # Glyph outlines live in <defs>; only paths drawn on the sheet count.
    defs = root.find(SVG + "defs")
    if defs is not None:
        root.remove(defs)
    boxes = drawn_boxes(root)
    for i, slot in enumerate(expected["slots"], start=1):
        if not any(all(abs(a - b) <= TOLERANCE for a, b in zip(box, slot)) for box in boxes):
            problems.append(f"no outline at slot {i}'s place {slot}")
    for problem in problems:
        print(problem)
    print(f"{len(expected['slots'])} slots checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
