#!/usr/bin/python3
"""Writes DXF fixtures in the forms recent writers use, with ezdxf (Debian
python3-ezdxf), and what ezdxf reads from them into writer_expected.txt:

- mtext_columns.dxf: MTEXTs with columns, each carrying an embedded object
  (group code 101) after its own codes; mtext_plain.dxf: the same file
  without the embedded objects.
- lwpolyline_no_count.dxf: lightweight polylines written without their
  vertex count (code 90).
- left_out.dxf: entities of kinds the reader does not draw beside one line.
- oldest_entities.dxf: a drawing of the oldest format, 3DFACEs without z
  codes (one without its fourth corner) beside entities the reader does not
  draw.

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


def oldest_entities():
    """A drawing of the oldest format: no header, a 3DFACE whose corners carry
    only x and y (codes 10-13, 20-23; z defaults to 0) and one of three
    corners (the fourth is the third), beside entities the reader does not
    draw."""
    items = [("0", "SECTION"), ("2", "ENTITIES"),
             ("0", "3DFACE"), ("8", "0"), ("10", "0.0"), ("20", "0.0"), ("11", "4.0"), ("21", "0.0"),
             ("12", "4.0"), ("22", "3.0"), ("13", "0.0"), ("23", "3.0"),
             ("0", "3DFACE"), ("8", "0"), ("10", "5.0"), ("20", "0.0"), ("11", "6.0"), ("21", "0.0"),
             ("12", "6.0"), ("22", "1.0"),
             ("0", "3DLINE"), ("8", "0"), ("10", "0.0"), ("20", "0.0"), ("11", "1.0"), ("21", "1.0"),
             ("0", "TRACE"), ("8", "0"), ("10", "0"), ("20", "0"), ("11", "1"), ("21", "0"), ("12", "0"),
             ("22", "1"), ("13", "1"), ("23", "1"),
             ("0", "SOLID"), ("8", "0"), ("10", "0"), ("20", "0"), ("11", "1"), ("21", "0"), ("12", "0"),
             ("22", "1"), ("13", "1"), ("23", "1"),
             ("0", "SHAPE"), ("8", "0"), ("10", "0"), ("20", "0"), ("40", "1"), ("2", "BOX"),
             ("0", "ATTDEF"), ("8", "0"), ("10", "0"), ("20", "0"), ("40", "1"), ("1", "v"), ("3", "prompt"),
             ("2", "TAG"), ("70", "0"),
             ("0", "INSERT"), ("8", "0"), ("2", "PART"), ("10", "0"), ("20", "0"), ("66", "1"),
             ("0", "ATTRIB"), ("8", "0"), ("10", "0"), ("20", "0"), ("40", "1"), ("1", "v"), ("2", "TAG"),
             ("70", "0"),
             ("0", "SEQEND"), ("8", "0"),
             ("0", "ENDSEC"), ("0", "EOF")]
    write_pairs("oldest_entities.dxf", items)
    msp = ezdxf.readfile("oldest_entities.dxf").modelspace()
    for face in msp.query("3DFACE"):
        EXPECTED.append("oldface " + " ".join(f"{c!r}" for v in face.wcs_vertices() for c in v))
    # Every entity of the file but the face and the SEQEND that closes the
    # INSERT's attributes, in the order written.
    counts = {}
    for code, value in items[2:-2]:
        if code == "0" and value not in ("3DFACE", "SEQEND"):
            counts[value] = counts.get(value, 0) + 1
    for kind in counts:
        EXPECTED.append(f"oldleftout {kind} {counts[kind]}")


mtext_columns()
lwpolyline_no_count()
left_out()
oldest_entities()
with open("writer_expected.txt", "w") as f:
    f.write("\n".join(EXPECTED) + "\n")
