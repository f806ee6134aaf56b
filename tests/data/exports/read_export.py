#!/usr/bin/python3
"""Reads an exported mesh file with everyday tools and prints what they see,
one item per line, numbers as %g: the tests compare this with the geometry
they exported.

  read_export.py dxf FILE   ezdxf: "LINE layer x y z x y z", "3DFACE layer" + 4 corners
  read_export.py obj FILE   meshio: "points N", then "<cell type> i j ..." (0-based)
  read_export.py stl FILE   meshio: "facet" + the 3 corners of each triangle
  read_export.py xyz FILE   numpy.loadtxt: "rows N", then "x y z" per row
  read_export.py xyzexact FILE   as xyz, numbers in their shortest exact form (repr)
  read_export.py objexact FILE   meshio's points against FILE.expect (numpy.loadtxt, x y z a row):
                                 "equal N", or "differ" and the first row that differs
  read_export.py dxfexact FILE   ezdxf's 3DFACE corners (4 a face) and LINE ends against FILE.expect, as objexact
  read_export.py csv FILE   python's csv: "rows N", then the fields per row, numbers as repr
  read_export.py stlvolume FILE   meshio and numpy: the signed volume of the facets ("%.6g")
  read_export.py image FILE   PIL: "FORMAT WIDTH HEIGHT", then "colours N" (distinct RGB colours)

Given several FILEs, each is read in turn and their lines follow one another.

Needs the Debian packages python3-ezdxf, python3-meshio, python3-numpy and python3-pil.
"""
import sys


def fmt(values):
    return " ".join("%g" % v for v in values)


def compare_exact(seen, path):
    import numpy
    seen = numpy.array(seen, dtype=numpy.float64).reshape(-1, 3)
    expect = numpy.loadtxt(path + ".expect", dtype=numpy.float64, ndmin=2)
    if seen.shape == expect.shape and numpy.array_equal(seen, expect):
        print("equal", len(seen))
        return
    print("differ", seen.shape, expect.shape)
    for i, (a, b) in enumerate(zip(seen, expect)):
        if not numpy.array_equal(a, b):
            print(i, " ".join(repr(float(v)) for v in a), "expected", " ".join(repr(float(v)) for v in b))
            break


def read(kind, path):
    if kind == "dxf":
        import ezdxf
        doc = ezdxf.readfile(path)
        for e in doc.modelspace():
            if e.dxftype() == "LINE":
                print("LINE", e.dxf.layer, fmt(list(e.dxf.start) + list(e.dxf.end)))
            elif e.dxftype() == "3DFACE":
                corners = [c for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3) for c in v]
                print("3DFACE", e.dxf.layer, fmt(corners))
            else:
                print(e.dxftype())
    elif kind == "obj":
        import meshio
        m = meshio.read(path, file_format="obj")
        print("points", len(m.points))
        for p in m.points:
            print("v", fmt(p))
        for block in m.cells:
            for row in block.data:
                print(block.type, " ".join(str(int(i)) for i in row))
    elif kind == "objexact":
        import meshio
        compare_exact(meshio.read(path, file_format="obj").points, path)
    elif kind == "dxfexact":
        import ezdxf
        corners = []
        for e in ezdxf.readfile(path).modelspace():
            if e.dxftype() == "3DFACE":
                corners += [list(v) for v in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.vtx3)]
            elif e.dxftype() == "LINE":
                corners += [list(e.dxf.start), list(e.dxf.end)]
        compare_exact(corners, path)
    elif kind == "stl":
        import meshio
        m = meshio.read(path, file_format="stl")
        for block in m.cells:
            for row in block.data:
                print("facet", fmt([c for i in row for c in m.points[i]]))
    elif kind == "xyz":
        import numpy
        rows = numpy.loadtxt(path, ndmin=2)
        print("rows", len(rows))
        for r in rows:
            print(fmt(r))
    elif kind == "xyzexact":
        import numpy
        rows = numpy.loadtxt(path, ndmin=2)
        print("rows", len(rows))
        for r in rows:
            print(" ".join(repr(float(v)) for v in r))
    elif kind == "csv":
        import csv
        with open(path, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        print("rows", len(rows))
        for row in rows:
            out = []
            for field in row:
                try:
                    out.append(repr(float(field)))
                except ValueError:
                    out.append(field)
            print(",".join(out))
    elif kind == "stlvolume":
        import meshio
        import numpy
        m = meshio.read(path, file_format="stl")
        t = numpy.concatenate([b.data for b in m.cells if b.type == "triangle"])
        a, b, c = (m.points[t[:, k]] for k in range(3))
        volume = numpy.einsum("ij,ij->i", a, numpy.cross(b, c)).sum() / 6.0
        print("%.6g" % volume)
    elif kind == "image":
        from PIL import Image
        with Image.open(path) as im:
            print(im.format, im.width, im.height)
            # No more colours than pixels: a bound of 1 << 24 costs seconds.
            print("colours", len(im.convert("RGB").getcolors(max(1, im.width * im.height))))
    else:
        sys.exit("unknown kind " + kind)


def main():
    # Several files are read in turn by one start of python.
    for path in sys.argv[2:]:
        read(sys.argv[1], path)


if __name__ == "__main__":
    main()
