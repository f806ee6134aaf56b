#!/usr/bin/python3
"""Writes meshes.dxf with ezdxf (Debian python3-ezdxf): a polyface mesh (a
box without its top, under a roof of four triangles) and an open 3 x 4
polygon mesh, the two kinds of POLYLINE mesh, and a MESH entity (a pentagonal
prism: two pentagons and five quadrilaterals); and, from what ezdxf's
MeshBuilder makes of them, mesh_expected.txt: the distinct corner points,
the triangles (a face of n > 4 corners counts as n - 2, the fan it is drawn
as) and quadrilaterals, and the box.

Run from this folder: /usr/bin/python3 make_mesh_fixtures.py
"""
import math

import ezdxf
from ezdxf import bbox
from ezdxf.render import MeshBuilder

doc = ezdxf.new("R2010")
msp = doc.modelspace()
box = [(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0), (0, 0, 1), (2, 0, 1), (2, 1, 1), (0, 1, 1)]
apex = (1, 0.5, 1.75)
polyface = msp.add_polyface(dxfattribs={"layer": "HOUSE"})
quads = [(0, 3, 2, 1), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
polyface.append_faces([[box[i] for i in q] for q in quads])
polyface.append_faces([[box[a], box[b], apex] for a, b in ((4, 5), (5, 6), (6, 7), (7, 4))])
polyface.optimize()  # shared vertices, as CAD programs write them
polymesh = msp.add_polymesh(size=(3, 4), dxfattribs={"layer": "TERRAIN"})
for m in range(3):
    for n in range(4):
        polymesh.set_mesh_vertex((m, n), (4 + m, n, 0.25 * m * n))
ring = [(8 + math.cos(2 * math.pi * k / 5), 1 + math.sin(2 * math.pi * k / 5)) for k in range(5)]
prism = msp.add_mesh(dxfattribs={"layer": "PRISM"})
with prism.edit_data() as data:
    data.vertices = [(x, y, 0.0) for x, y in ring] + [(x, y, 2.0) for x, y in ring]
    data.faces = [list(range(4, -1, -1)), list(range(5, 10))] + [[k, (k + 1) % 5, 5 + (k + 1) % 5, 5 + k]
                                                                 for k in range(5)]
doc.saveas("meshes.dxf")

points, triangles, quads_made = set(), 0, 0
for e in msp.query("POLYLINE MESH"):
    mesh = MeshBuilder.from_polyface(e) if e.dxftype() == "POLYLINE" else MeshBuilder.from_mesh(e)
    for face in mesh.faces:
        corners = [mesh.vertices[i] for i in face]
        points.update((c.x, c.y, c.z) for c in corners)
        triangles += len(face) - 2 if len(face) != 4 else 0
        quads_made += len(face) == 4
extents = bbox.extents(msp)
lo, hi = extents.extmin, extents.extmax
with open("mesh_expected.txt", "w") as f:
    f.write(f"# written by make_mesh_fixtures.py with ezdxf {ezdxf.__version__}\n")
    f.write(f"points {len(points)}\ntriangles {triangles}\nquads {quads_made}\n")
    f.write(f"box {lo.x!r} {hi.x!r} {lo.y!r} {hi.y!r} {lo.z!r} {hi.z!r}\n")
