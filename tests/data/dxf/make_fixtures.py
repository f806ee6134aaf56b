#!/usr/bin/python3
"""Writes the DXF fixtures with ezdxf (Debian python3-ezdxf) and, from what
ezdxf reads back, expected.txt: entity counts by kind of the entity model,
bounding boxes, layer colours and the dimensions' definition and arrow points.

Run from this folder: /usr/bin/python3 make_fixtures.py
"""
import math

import ezdxf
from ezdxf import bbox

EXPECTED = []


def add_layers(doc):
    doc.layers.add("RED", color=1)
    doc.layers.add("GREEN", color=3)
    off = doc.layers.add("OFF_BLUE", color=5)
    off.off()  # written as a negative colour


def add_curves(msp, modern):
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "RED"})
    msp.add_line((0, 0, 0), (0, 10, 5), dxfattribs={"layer": "GREEN", "color": 2})
    msp.add_point((12, 3, 1))
    msp.add_circle((20, 0), 2, dxfattribs={"layer": "OFF_BLUE"})
    msp.add_arc((30, 0), 3, 100, 10)   # counter-clockwise: 270 degrees
    msp.add_arc((40, 0), 3, 350, 10)   # 20 degrees through 0
    # Mirrored entities: extrusion (0, 0, -1).
    mirror = {"extrusion": (0, 0, -1)}
    msp.add_circle((50, 5), 1.5, dxfattribs=mirror)
    msp.add_arc((60, 5), 2, 0, 90, dxfattribs=mirror)
    msp.add_text("MIRROR", dxfattribs={"insert": (70, 5), "height": 1, **mirror})
    # 2-D polylines with bulges, open and closed.
    p = msp.add_polyline2d([(0, 20), (5, 20), (5, 25)], format="xy", close=True)
    p.vertices[0].dxf.bulge = 0.5
    p.vertices[2].dxf.bulge = -1.0
    msp.add_polyline3d([(0, 30, 0), (5, 30, 2), (5, 35, 4)], close=True)
    msp.add_polyline3d([(10, 30, 0), (15, 30, -2)])
    msp.add_text("%%c25 %%d %%p %%u %%%", dxfattribs={"insert": (0, -5), "height": 0.5, "rotation": 30})
    msp.add_text("narrow", dxfattribs={"insert": (0, -8), "height": 0.5, "width": 0})
    # An ordinary block and its reference: neither becomes an entity.
    block = msp.doc.blocks.new("PLAIN")
    block.add_line((0, 0), (100, 100))
    block.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    msp.add_blockref("PLAIN", (200, 200))
    if modern:
        msp.add_ellipse((80, 0), major_axis=(4, 0, 0), ratio=0.5, start_param=math.pi, end_param=0.5)
        msp.add_ellipse((90, 0), major_axis=(0, 3, 0), ratio=0.5, dxfattribs=mirror)
        lw = msp.add_lwpolyline([(0, 40, 0, 0, 0.5), (4, 40, 0, 0, -2.0), (8, 40), (8, 44, 0, 0, 1.0)],
                                format="xyseb", close=True)
        lw.dxf.layer = "GREEN"
        msp.add_lwpolyline([(20, 40), (24, 40, 0, 0, 0.5), (24, 40, 0, 0, 1), (28, 44)], format="xyseb")
        m = msp.add_lwpolyline([(30, 40, 0, 0, 0.5), (34, 40), (34, 44)], format="xyseb",
                               dxfattribs={"extrusion": (0, 0, -1), "elevation": 2})
        m.closed = True
        mt = msp.add_mtext("Chunks " + "x" * 600 + " end", dxfattribs={"insert": (0, -12), "char_height": 0.7})
        mt.dxf.text_direction = (0, 1, 0)
        msp.add_mtext("12{\\H0.7x;\\S+0.1^-0.1;}", dxfattribs={"insert": (0, -15), "char_height": 1})
        msp.add_mtext("caf\u00e9 \u03b1\u03b2 \u6e2c\u70b9", dxfattribs={"insert": (0, -18), "char_height": 1,
                                                                        "rotation": 45})
        # Skipped entities whose values look like keywords.
        hatch = msp.add_hatch(color=2, dxfattribs={"layer": "LINE"})
        hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
        msp.add_spline([(0, 0), (1, 2), (3, 1), (4, 4)])


def add_faces(msp):
    # A 3 x 2 grid of faces sharing edges over a tilted plane, the last cell
    # as two triangles (the fourth corner repeats the third).
    def corner(x, y):
        return (100 + x, 10 + y, 0.25 * x + 0.5 * y)

    for i in range(3):
        for j in range(2):
            if i == 2 and j == 1:
                msp.add_3dface([corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)])
                msp.add_3dface([corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)])
            else:
                msp.add_3dface([corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)])


def kind_counts(msp):
    """Entity counts as the entity model keeps them."""
    counts = {}

    def add(kind, n=1):
        counts[kind] = counts.get(kind, 0) + n

    for e in msp:
        t = e.dxftype()
        if t == "LINE":
            add(3)
        elif t == "POINT":
            add(1)
        elif t in ("CIRCLE", "ARC"):
            add(5)
        elif t == "ELLIPSE":
            add(6)
        elif t == "LWPOLYLINE" or (t == "POLYLINE" and not e.is_poly_face_mesh and not e.is_polygon_mesh):
            add(4)
        elif t in ("TEXT", "MTEXT"):
            add(12)
        elif t == "DIMENSION":
            add(13)
    faces = len(msp.query("3DFACE"))
    if faces:
        add(2)
    return counts, faces


def geometry_box(msp):
    """Extents of what becomes points in the model: texts carry none."""
    entities = [e for e in msp if e.dxftype() not in ("TEXT", "MTEXT", "INSERT", "HATCH", "SPLINE", "DIMENSION")]
    box = bbox.extents(entities)
    return box.extmin, box.extmax


def record(name, doc):
    msp = doc.modelspace()
    counts, faces = kind_counts(msp)
    EXPECTED.append(f"file {name}")
    for kind in sorted(counts):
        EXPECTED.append(f"kind {kind} {counts[kind]}")
    EXPECTED.append(f"faces {faces}")
    if any(e.dxftype() not in ("TEXT", "MTEXT", "DIMENSION") for e in msp):
        lo, hi = geometry_box(msp)
        EXPECTED.append(f"box {lo.x!r} {hi.x!r} {lo.y!r} {hi.y!r} {lo.z!r} {hi.z!r}")
    for layer in doc.layers:
        if layer.dxf.name in ("RED", "GREEN", "OFF_BLUE"):
            EXPECTED.append(f"layer {layer.dxf.name} {abs(layer.dxf.color)}")
    for dim in msp.query("DIMENSION"):
        block = doc.blocks.get(dim.dxf.geometry)
        arrows = [e for e in block if e.dxftype() == "INSERT"]
        d = dim.dxf
        EXPECTED.append(f"dimension {d.geometry} {dim.dimtype & 7}")
        for code, attr in ((10, "defpoint"), (13, "defpoint2"), (14, "defpoint3"), (15, "defpoint4")):
            if d.hasattr(attr):
                p = d.get(attr)
                EXPECTED.append(f"defpoint {code} {p.x!r} {p.y!r} {p.z!r}")
        for a in arrows:
            p = a.dxf.insert
            EXPECTED.append(f"arrow {p.x!r} {p.y!r} {a.dxf.rotation!r}")
    EXPECTED.append("end")
    doc.saveas(name)


def entities(version, name):
    doc = ezdxf.new(version)
    add_layers(doc)
    msp = doc.modelspace()
    add_curves(msp, version != "R12")
    add_faces(msp)
    record(name, doc)


def dimensions(version, name):
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    doc.layers.add("DIMS", color=4)
    attribs = {"layer": "DIMS"}
    msp.add_linear_dim(base=(3, 2), p1=(0, 0), p2=(3, 0), dimstyle="Standard", dxfattribs=attribs).render()
    msp.add_aligned_dim(p1=(10, 0), p2=(13, 3), distance=1, dimstyle="Standard", dxfattribs=attribs).render()
    msp.add_radius_dim(center=(20, 0), radius=3, angle=45, dimstyle="Standard", dxfattribs=attribs).render()
    msp.add_diameter_dim(center=(30, 0), radius=3, angle=30, dimstyle="Standard", dxfattribs=attribs).render()
    msp.add_linear_dim(base=(3, 12), p1=(0, 10), p2=(4, 10), angle=0, dimstyle="EZDXF", dxfattribs=attribs).render()
    record(name, doc)


def faces_only(name):
    doc = ezdxf.new("R2000")
    add_faces(doc.modelspace())
    record(name, doc)


def code_pages():
    # Texts in the drawing's code page (R2000) and in UTF-8 (R2018).
    doc = ezdxf.new("R2000")
    doc.encoding = "cp932"
    doc.modelspace().add_text("\u6e2c\u70b9 %%c5", dxfattribs={"insert": (0, 0), "height": 1})
    doc.saveas("cp932_text.dxf")
    doc = ezdxf.new("R2000")
    doc.encoding = "cp1252"
    doc.modelspace().add_text("caf\u00e9 \u03a9", dxfattribs={"insert": (0, 0), "height": 1})
    doc.saveas("cp1252_text.dxf")


def stale_extents():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 20))
    msp.dxf.extmin = (0, 0, 0)  # written as $EXTMIN, $EXTMAX
    msp.dxf.extmax = (1, 1, 0)  # left from an older drawing
    doc.saveas("stale_extents.dxf")
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 20))
    msp.dxf.extmin = (-5, -5, -1)
    msp.dxf.extmax = (50, 60, 1)
    doc.saveas("set_extents.dxf")


if __name__ == "__main__":
    entities("R12", "r12_entities.dxf")
    entities("R2000", "r2000_entities.dxf")
    entities("R2018", "r2018_entities.dxf")
    dimensions("R2000", "r2000_dimensions.dxf")
    dimensions("R12", "r12_dimensions.dxf")
    faces_only("faces.dxf")
    code_pages()
    stale_extents()
    with open("expected.txt", "w") as f:
        f.write(f"# written by make_fixtures.py with ezdxf {ezdxf.__version__}\n")
        f.write("\n".join(EXPECTED) + "\n")
