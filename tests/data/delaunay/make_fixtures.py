#!/usr/bin/python3
"""Writes the Delaunay fixtures: random points in general position and their
triangles as Qhull (scipy.spatial.Delaunay, Debian python3-scipy) finds
them.

random_3000.csv holds 3000 points "x,y" (x from 0 to 1000, y from 0 to 1,
printed with 17 significant digits so they read back exactly).
random_3000_triangles.csv holds one triangle per line "i,j,k", point indices
in increasing order, the lines sorted. They are the Delaunay triangles of the
points normalised per axis to the unit square, u = (x - x min) / (x max -
x min) computed as (x - x min) * (1 / (x max - x min)), plus the four corners
of the square centred on the ranges with half side 5 times the larger range,
less every triangle that touches a corner.

Qhull merges facets that are flat within its tolerance, which the far corners
make coarse next to the small triangles, and then splits them arbitrarily; the
script therefore checks every edge with an exact in-circle test (fractions)
and flips the few that fail, until every edge passes.
"""
from fractions import Fraction

import numpy as np
from scipy.spatial import Delaunay

N = 3000
rng = np.random.default_rng(20261215)
xy = np.column_stack([rng.uniform(0.0, 1000.0, N), rng.uniform(0.0, 1.0, N)])

with open("random_3000.csv", "w") as f:
    for x, y in xy:
        f.write("%.17g,%.17g\n" % (x, y))
xy = np.loadtxt("random_3000.csv", delimiter=",")  # exactly what the test reads

lo = xy.min(axis=0)
hi = xy.max(axis=0)
scale = 1.0 / (hi - lo)
d = 5.0 * (hi - lo).max()
c = (lo + hi) / 2.0
corners = np.array([[c[0] - d, c[1] - d], [c[0] - d, c[1] + d], [c[0] + d, c[1] + d], [c[0] + d, c[1] - d]])
uv = (np.vstack([xy, corners]) - lo) * scale

P = [(Fraction(float(u)), Fraction(float(v))) for u, v in uv]


def orient(a, b, c):
    return (P[b][0] - P[a][0]) * (P[c][1] - P[a][1]) - (P[b][1] - P[a][1]) * (P[c][0] - P[a][0])


def inside(a, b, c, d):
    """d strictly inside the circle through a, b, c (counter-clockwise)."""
    m = [(P[p][0] - P[d][0], P[p][1] - P[d][1]) for p in (a, b, c)]
    lift = [x * x + y * y for x, y in m]
    return (lift[0] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]) + lift[1] * (m[2][0] * m[0][1] - m[0][0] * m[2][1])
            + lift[2] * (m[0][0] * m[1][1] - m[1][0] * m[0][1])) > 0


def ccw(t):
    a, b, c = (int(i) for i in t)
    return (a, b, c) if orient(a, b, c) > 0 else (a, c, b)


tris = [ccw(t) for t in Delaunay(uv).simplices]
edge_tris = {}
for k, t in enumerate(tris):
    for i in range(3):
        edge_tris.setdefault(frozenset((t[i], t[(i + 1) % 3])), set()).add(k)
todo = list(edge_tris)
flips = 0
while todo:
    e = todo.pop()
    owners = edge_tris.get(e, set())
    if len(owners) != 2:
        continue
    k1, k2 = owners
    t1, t2 = tris[k1], tris[k2]
    c = next(v for v in t1 if v not in e)
    d = next(v for v in t2 if v not in e)
    if not inside(*t1, d):
        continue
    a, b = e
    flips += 1
    for k, t in ((k1, t1), (k2, t2)):
        for i in range(3):
            edge_tris[frozenset((t[i], t[(i + 1) % 3]))].discard(k)
    tris[k1], tris[k2] = ccw((a, c, d)), ccw((b, c, d))
    for k in (k1, k2):
        t = tris[k]
        for i in range(3):
            edge_tris.setdefault(frozenset((t[i], t[(i + 1) % 3])), set()).add(k)
    todo += [frozenset(x) for x in ((a, c), (a, d), (b, c), (b, d))]
print(flips, "edges flipped after Qhull")

tri = np.array(tris)
tri = np.sort(tri[(tri < N).all(axis=1)], axis=1)
tri = tri[np.lexsort((tri[:, 2], tri[:, 1], tri[:, 0]))]
with open("random_3000_triangles.csv", "w") as f:
    for t in tri:
        f.write("%d,%d,%d\n" % tuple(t))
print(len(tri), "triangles")
