#!/usr/bin/python3
"""Writes the NASTRAN fixtures with meshio (Debian python3-meshio).

The same mesh in three card forms: small-field (small.nas), large-field
GRID* / CTRIA3* / CQUAD4* cards with continuations (large.nas), and
comma-separated free-field GRID cards (free.nas). Six points, one quad and two
triangles; coordinates chosen to fit eight columns.
solids.nas: two tetrahedra, two triangles and a line, which meshio writes as
CTETRA, CTRIA3 and CBAR cards.
"""
import meshio
import numpy as np

points = np.array([
    [0.0, 0.0, 0.0],
    [1.5, 0.0, 0.25],
    [3.0, 0.0, 0.5],
    [0.0, -2.0, 0.0],
    [1.5, -2.0, 0.75],
    [3.0, -2.0, 1.0],
])
cells = [
    ("quad", np.array([[0, 1, 4, 3]])),
    ("triangle", np.array([[1, 2, 5], [1, 5, 4]])),
]
m = meshio.Mesh(points, cells)
meshio.nastran.write("small.nas", m, point_format="fixed-small", cell_format="fixed-small")
meshio.nastran.write("large.nas", m, point_format="fixed-large", cell_format="fixed-large")
# meshio 5.0 fails on free-field element cards, so those stay small-field.
meshio.nastran.write("free.nas", m, point_format="free", cell_format="fixed-small")

solid = meshio.Mesh(
    np.array([[0.0, 0.0, 0.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0], [0.0, 0.0, 1.0], [1.0, 1.0, 1.0]]),
    [("tetra", np.array([[0, 1, 2, 3], [1, 2, 3, 4]])), ("triangle", np.array([[0, 1, 2], [1, 2, 4]])),
     ("line", np.array([[3, 4]]))],
)
meshio.nastran.write("solids.nas", solid, point_format="fixed-small", cell_format="fixed-small")
