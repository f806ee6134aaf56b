#!/usr/bin/python3
"""Writes the OBJ fixture with meshio (Debian python3-meshio).

mixed.obj: a 3 x 2 grid of points in the plane z = x + y with two quads
(left half) and two triangles (right square), with texture coordinates.
runtime_nonfinite.obj: a square of four vertices and four vertices whose
coordinates are NaN and infinities as one C runtime's printf spells them
("1.#IND", "-1.#INF", "1.#QNAN00", ...); runtime_nonfinite.txt holds the
vertices as Python writes them and numpy's box of the finite coordinates.
"""
import meshio
import numpy as np

points = np.array([[x, y, 0.5 * (x + y)] for y in (0.0, 1.0, 2.0) for x in (0.0, 1.0, 2.0)])
cells = [
    ("quad", np.array([[0, 1, 4, 3], [3, 4, 7, 6]])),
    ("triangle", np.array([[1, 2, 5], [1, 5, 4]])),
]
uv = points[:, :2] / 2.0
meshio.write_points_cells("mixed.obj", points, cells, point_data={"obj:vt": uv})

nan, inf = float("nan"), float("inf")
vertices = np.array([[0, 0, 0], [2, 0, 0], [2, 3, 1], [0, 3, 1],
                     [nan, -nan, nan], [inf, -inf, inf], [-nan, nan, 0.5], [1, -inf, nan]])
# The spellings of that runtime: "%g" gives "1.#IND" and "1.#INF", "%f"
# pads them with digits, and a signalling NaN reads "1.#SNAN".
runtime = {("nan", 0): "1.#IND", ("nan", 1): "-1.#IND", ("inf", 0): "1.#INF", ("inf", 1): "-1.#INF"}
padded = {"1.#IND": "1.#QNAN00", "-1.#IND": "-1.#SNAN", "1.#INF": "1.#INF00", "-1.#INF": "-1.#INF00e+000"}
lines = []
for row, v in enumerate(vertices):
    words = []
    for c in v:
        if np.isfinite(c):
            words.append("%g" % c)
        else:
            word = runtime[("nan" if np.isnan(c) else "inf", int(np.signbit(c)))]
            words.append(padded[word] if row >= 6 else word)
    lines.append("v " + " ".join(words))
with open("runtime_nonfinite.obj", "w") as f:
    f.write("\n".join(lines) + "\nf 1 2 3\nf 1 3 4\nf 3 4 5\nf 4 5 6\nf 6 7 8\n")
finite = np.where(np.isfinite(vertices), vertices, np.nan)
box = [v for axis in range(3) for v in (np.nanmin(finite[:, axis]), np.nanmax(finite[:, axis]))]
with open("runtime_nonfinite.txt", "w") as f:
    f.write("# vertices (x y z each, as Python writes them), then numpy's box of the finite coordinates\n")
    for v in vertices:
        f.write("vertex " + " ".join(repr(float(c)) for c in v) + "\n")
    f.write("box " + " ".join(repr(float(c)) for c in box) + "\n")
