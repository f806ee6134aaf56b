#!/usr/bin/python3
"""Writes the STL fixtures with numpy-stl (Debian python3-stl).

A unit cube of 12 triangles, 8 distinct corners, box 0..1 x 0..2 x 0..3
(scaled per axis), as ASCII (cube_ascii.stl) and binary (cube_binary.stl).
"""
import numpy as np
from stl import mesh, Mode

corners = np.array([[x, y, z] for z in (0, 1) for y in (0, 1) for x in (0, 1)], dtype=float)
corners *= [1.0, 2.0, 3.0]
faces = [
    (0, 2, 1), (1, 2, 3),  # z = 0
    (4, 5, 6), (5, 7, 6),  # z = 3
    (0, 1, 4), (1, 5, 4),  # y = 0
    (2, 6, 3), (3, 6, 7),  # y = 2
    (0, 4, 2), (2, 4, 6),  # x = 0
    (1, 3, 5), (3, 7, 5),  # x = 1
]
cube = mesh.Mesh(np.zeros(len(faces), dtype=mesh.Mesh.dtype))
for i, f in enumerate(faces):
    cube.vectors[i] = corners[list(f)]
cube.update_normals()
cube.save("cube_ascii.stl", mode=Mode.ASCII)
cube.save("cube_binary.stl", mode=Mode.BINARY)
