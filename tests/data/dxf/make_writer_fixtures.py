#!/usr/bin/python3
"""Writes DXF fixtures in the forms recent writers use, with ezdxf (Debian
python3-ezdxf), and what ezdxf reads from them into writer_expected.txt:

- mtext_columns.dxf: MTEXTs with columns, each carrying an embedded object
  (group code 101) after its own codes; mtext_plain.dxf: the same file
  without the embedded objects.
- lwpolyline_no_count.dxf: lightweight polylines written without their
  vertex count (code 90).
- left_out.dxf: entities of kinds the reader does not draw beside one line.

Run from this folder: /usr/bin/python3 make_writer_fixtures.py
"""
import ezdxf
from ezdxf import bbox

EXPECTED = [f"# written by make_writer_fixtures.py with ezdxf {ezdxf.__version__}"]


def pairs(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]


def write_pairs(path, items):
    with open(path, "w", encoding="utf-8") as f:
        for code, value in items:
            f.write(f"{code}\n{value}\n")


def mtext_columns():
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    msp.add_line((0, 0), (40, 10))
    msp.add_mtext_static_columns(["first column", "second"], width=5, gutter_width=1, height=10,
                                 dxfattribs={"insert": (20, 30), "char_height": 0.5})
    msp.add_mtext_static_columns(["one", "two", "three"], width=4, gutter_width=0.5, height=3,
                                 dxfattribs={"insert": (-8, 12), "char_height": 0.8})
    msp.add_mtext("plain", dxfattribs={"insert": (5, -4), "char_height": 1.5})
    doc.saveas("mtext_columns.dxf")
    for mt in msp.query("MTEXT"):
        p = mt.dxf.insert
        EXPECTED.append(f"mtext {p.x!r} {p.y!r} {mt.dxf.char_height!r}")
    # The same drawing without the embedded objects: every pair from a 101
    # to the end of its entity is dropped.
    kept, skipping = [], False
    for code, value in pairs("mtext_columns.dxf"):
        if code.strip() == "0":
            skipping = False
        elif code.strip() == "101":
            skipping = True
        if not skipping:
            kept.append((code, value))
    write_pairs("mtext_plain.dxf", kept)


def lwpolyline_no_count():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (10, 0), (10, 5), (0, 5)], close=True)
    msp.add_lwpolyline([(20, 0, 0, 0, 0.5), (30, 0), (30, 8)], format="xyseb")
    msp.add_lwpolyline([(-5, -5), (-1, -9)])
    doc.saveas("lwpolyline_no_count.dxf")
    for lw in msp.query("LWPOLYLINE"):
        n = len(lw)
        segments = n if lw.closed else n - 1
        EXPECTED.append(f"lwpolyline {n} {segments}")
    # Drop code 90 of every LWPOLYLINE.
    kept, entity = [], ""
    for code, value in pairs("lwpolyline_no_count.dxf"):
        if code.strip() == "0":
            entity = value
        if entity == "LWPOLYLINE" and code.strip() == "90":
            continue
        kept.append((code, value))
    write_pairs("lwpolyline_no_count.dxf", kept)
    box = bbox.extents(msp.query("LWPOLYLINE"))
    lo, hi = box.extmin, box.extmax
    EXPECTED.append(f"lwbox {lo.x!r} {hi.x!r} {lo.y!r} {hi.y!r}")


def left_out():
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (1, 1))
    for k in range(6):
        msp.add_spline([(k, 0), (k + 1, 2), (k + 3, 1), (k + 4, 4)])
    block = doc.blocks.new("PART")
    block.add_line((0, 0), (1, 0))
    msp.add_blockref("PART", (5, 5))
    msp.add_blockref("PART", (6, 5))
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 0), (1, 0), (1, 1)], is_closed=True)
    msp.add_solid([(0, 0), (1, 0), (0, 1)])
    doc.saveas("left_out.dxf")
    drawn = {"LINE", "POINT", "CIRCLE", "ARC", "ELLIPSE", "LWPOLYLINE", "POLYLINE", "TEXT", "MTEXT", "3DFACE",
             "DIMENSION"}
    counts = {}
    for e in msp:
        if e.dxftype() not in drawn:
            counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
    for kind in counts:
        EXPECTED.append(f"leftout {kind} {counts[kind]}")
    line = msp.query("LINE")[0]
    EXPECTED.append(f"linehandle {line.dxf.handle}")


mtext_columns()
lwpolyline_no_count()
left_out()
with open("writer_expected.txt", "w") as f:
    f.write("\n".join(EXPECTED) + "\n")
