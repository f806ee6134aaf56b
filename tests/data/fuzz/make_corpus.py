#!/usr/bin/python3
"""Writes the fuzzing corpus of the readers, one folder per file extension:
the fixtures of the reader, every input that once found a fault, and
generated large cases that coverage-guided fuzzing doesn't reach (thousands
of elements). scripts/fuzz starts from these folders; the test suite replays
them through the import dispatch in the sanitizer build. Inputs that a fuzzing
run finds go into the folder of their reader by hand, named for the fault.

Run with /usr/bin/python3 tests/data/fuzz/make_corpus.py.
"""
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)


def put(reader, name, data):
    folder = os.path.join(HERE, reader)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fixtures(reader, source, suffixes):
    for name in sorted(os.listdir(os.path.join(DATA, source))):
        if name.endswith(suffixes):
            with open(os.path.join(DATA, source, name), "rb") as f:
                put(reader, "fixture_" + name, f.read())


fixtures("stl", "stl", (".stl",))
fixtures("obj", "obj", (".obj",))
fixtures("xyz", "xyz", (".xyz",))
fixtures("nas", "nastran", (".nas",))
fixtures("vtp", "vtk", (".vtp",))
fixtures("las", "las", (".las",))
fixtures("csv", "csv", (".csv", ".txt"))
fixtures("dxf", "dxf", (".dxf",))
fixtures("igs", "iges", (".igs",))
fixtures("jww", "jww", (".jww",))
fixtures("wrl", "vrml", (".wrl",))

# Inputs that found faults.
# A free-field large-format card of 13 fields with a fixed-column
# continuation wrote past the reader's field array.
put("nas", "fault_card_fields_overflow.nas", "G*" + "," * 12 + "\n*\n")
# A whole ASCII solid on one line was taken for a binary file.
put("stl", "fault_one_line_ascii.stl",
    "solid s facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet endsolid s")
# Infinite corners spread into the box.
tri = struct.pack("<3f9fH", 0, 0, 1, float("inf"), 0, 0, 1, float("-inf"), 0, 0, 1, float("nan"), 0)
put("stl", "fault_infinite_corner.stl", b" " * 80 + struct.pack("<I", 1) + tri)
put("xyz", "fault_nan_first_line.xyz", "nan 0 0\n1 2 3\n")
put("obj", "fault_relative_and_fan.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\nf -5 -4 -3 -2 -1\n")
put("vtp", "fault_polyline.vtp",
    '<VTKFile type="PolyData"><PolyData><Piece NumberOfPoints="4" NumberOfLines="1">'
    '<Points><DataArray NumberOfComponents="3" format="ascii">0 0 0 1 0 0 1 1 0 0 1 0</DataArray></Points>'
    '<Lines><DataArray Name="connectivity" RangeMin="0" RangeMax="3">0 1 2 3</DataArray>'
    '<DataArray Name="offsets" RangeMin="4" RangeMax="4">4</DataArray></Lines></Piece></PolyData></VTKFile>')
put("csv", "fault_empty_field.csv", "FormatType,5\nh\nh\n0,0,0,1,,1\n1,0,0,1,0,1\n")
with open(os.path.join(DATA, "las", "v12_f3_16bit.las"), "rb") as f:
    las = bytearray(f.read())
las[96:100] = struct.pack("<I", 100)  # points inside the header
put("las", "fault_offset_inside_header.las", bytes(las))

# Generated large cases.
# Thousands of empty data-array headers over many points reserved room for
# every point per header.
rows = ["FormatType,200", "h", "h", "<point>"] + ["%d,0,0" % i for i in range(20000)]
rows += ["<element>", "0,1,2"] + ["<data_array>\nName=a%d" % i for i in range(2000)]
put("csv", "large_empty_arrays.csv", "\n".join(rows) + "\n")
# Many empty elements: the whole document was held as a tree.
piece = '<Piece NumberOfPoints="1" NumberOfVerts="1">' + "<x/>" * 50000
piece += ('<Points><DataArray NumberOfComponents="3">0 0 0</DataArray></Points>'
          '<Verts><DataArray Name="connectivity" RangeMin="0" RangeMax="0">0</DataArray>'
          '<DataArray Name="offsets" RangeMin="1" RangeMax="1">1</DataArray></Verts></Piece>')
put("vtp", "large_empty_elements.vtp", '<VTKFile type="PolyData"><PolyData>' + piece + "</PolyData></VTKFile>")
put("vtp", "large_deep_nesting.vtp", "<a>" * 5000)
put("obj", "large_fan.obj", "".join("v %d %d 0\n" % (i % 100, i // 100) for i in range(3000)) +
    "f " + " ".join(str(i + 1) for i in range(3000)) + "\n")

# Own documents (read through the graph core, not the import dispatch).
def document(blocks):
    return "".join("%s\r\n%s" % (head, "".join(line + "\r\n" for line in lines)) for head, lines in blocks)

settings = ["[GraphDraw]", "DrawFlg=1", "Name=d", "GroupIndex=0", "[GraphPoint]", "PointSize=4.000000"]
mesh = ["FormatType,200", "#head", "h", "<point>", "0,0,0", "1,0,0", "0,1,0", "1,1,1", "<element>", "0,1,2", "1,3,2",
        "<data_array>", "Name=Depth", "1", "2", "3", "4"]
grid = ["FormatType,1", "h", "h", ",0,1,2", "0,1,2,3", "1,4,5,6"]
labels = ["FormatType,53", "h", "h", "0,0,0,a,12,1,0,0", "1,1,1,b,10,0,1,0"]
numbered = ["FormatType,201", "h", "h", "<point>", "10,0,0,0", "20,1,0,0", "30,0,1,0", "<element>", "10,20,30",
            "<data>", "10,1", "20,2", "30,3"]
common = [("#DrawSetting", ["[Window]", "BackColor=1.000000 0.500000 1.000000"]),
          ("#GroupSetting", ["[Group]", "ActiveGroupIndex=0", "GroupData=1 Graph", "[ContourData]", "Name=L",
                             "GroupIndex=0"]),
          ("#SectionSetting", []), ("#ContourSetting", ["[ContourDraw]", "ColorCount=10"])]
data_blocks = [("#GraphData", table + [""] + settings) for table in (mesh, grid, labels, numbered)]
put("mirvex", "doc_blocks.mirvex", document(common + data_blocks))
put("mirvex", "doc_shuffled.mirvex",
    document(data_blocks[::-1] + [("#Unknown", ["[X]", "Y=1"])] + common[::-1] + [("#ContourSetting", [])]))
put("mirvex", "doc_index_outside.mirvex",
    document(common + [("#GraphData", [r if r != "1,3,2" else "1,3,9" for r in mesh] + [""] + settings)]))

# Binary documents and settings files (read through the graph core): the
# fixtures the program wrote (tests/data/binary/make_fixtures.sh) and small
# hand-made files of the container's pieces, hostile counts included.
fixtures("binary", "binary", (".mirvex", ".MirvexSetting"))


def s32(v):
    return struct.pack("<i", v)


def bstr(text):
    data = text.encode("utf-8") if isinstance(text, str) else text
    return s32(len(data)) + data


def container(magic, header, body):
    field = magic.encode() + b"\0" + b" " * (24 - len(magic))
    return field + b"".join(s32(v) for v in header) + zlib.compress(body)


def section(name, lines):
    return bstr(name + " Begin") + s32(len(lines)) + b"".join(bstr(l) for l in lines) + bstr(name + " End")


def mesh_block(counts, rest):
    return s32(0) + s32(len(counts)) + b"".join(s32(c) for c in counts) + b"\0" * 24 + rest


points = b"".join(struct.pack("<3d", x, y, 0.0) for x, y in ((0, 0), (1, 0), (0, 1)))
triangle = s32(20) + s32(0) + s32(1) + s32(2)
shape = (bstr("ShapeData Begin") + bstr("ShapeInfo Begin") + bstr("t.csv") + s32(5) + s32(200) + s32(0) + s32(0) +
         bstr("") + bstr("") + bstr("ShapeInfo End") + bstr("GeometryTable Begin") + bstr("Mesh") +
         mesh_block([3, 0, 0, 1, 0, 0, 0, 0, 0, 0], points + triangle) + bstr("GeometryTable End") +
         section("ShapeSetting", ["[GraphDraw]\n", "Name=t\n"]) + bstr("ShapeData End"))
put("binary", "hand_mesh.mirvex", container("Mirvex Binary", [5], bstr("File Begin") + shape + bstr("File End")))
put("binary", "hand_no_file_end.mirvex", container("Mirvex Binary", [3], shape))
put("binary", "hand_version1.mirvex", container("Mirvex Binary", [1], shape + section(
    "DrawSetting", ["[Window]\n", "BackColor=0.5 0.5 0.5\n", "[ContourDraw]\n", "ColorCount=12\n"])))
put("binary", "hand_huge_counts.mirvex", container("Mirvex Binary", [5], bstr("ShapeData Begin") +
    bstr("GeometryTable Begin") + bstr("Mesh") + mesh_block([0x7fffffff] * 10, b"\0" * 64)))
put("binary", "hand_deep.mirvex", container("Mirvex Binary", [5], bstr("ShapeData Begin") +
    (bstr("GeometryTable Begin") + bstr("PolyLine")) * 200))
# A valid empty document: it reads, and a graph without data saves nothing.
put("binary", "hand_empty.mirvex", container("Mirvex Binary", [5], bstr("File Begin") + bstr("File End")))
put("binary", "hand_v3.MirvexSetting", container("Mirvex Setting Binary", [3], section(
    "ShapeSetting", ["[GraphPoint]\n", "PointSize=7\n"]) + section("ContourSetting", ["[ContourDraw]\n"]) +
    section("SectionLineSetting", []) + bstr("File End")))
put("binary", "hand_images.MirvexSetting", container("Mirvex Setting Binary", [4, -1, 0, 0, 0, 0],
    bstr("ImageData Begin") + bstr("BackImageDraw Begin") + bstr("a.png") + s32(1) + s32(1) + s32(1) +
    b"\1\2\3\4" + bstr("BackImageDraw End") + bstr("ScalePlaneDrawXZ Begin") + bstr("") + s32(1) + s32(-4) +
    s32(2) + bstr("ImageData End")))

# Settings texts (applied through the graph core onto one data set).
put("settings", "blocked.txt", document(common + [("#GraphData", settings)]))
put("settings", "plain.txt", "\r\n".join(settings + ["[ShapeData]", "DrawScale=2.5", "[Window]", "WindowSize=320 240",
                                                     "[MemoData]", "MemoType=0", "TextLines=a"]) + "\r\n")
put("settings", "fault_bad_value.txt", "[ShapeData]\nDrawScale=abc\n")
put("settings", "fault_last_block_empty.txt", "#DrawSetting\n[Window]\nWindowSize=50 50\n#SectionSetting\n")
# A few legends each: the limit on legends is tested with generated files,
# seeds past it would slow every fuzzing run.
put("settings", "legend_sections.txt",
    "#GroupSetting\n[Group]\nGroupData=1 g\n" + "[ContourData]\nName=L\n" * 3)
put("settings", "legend_blocks.txt", "#ContourSetting\n[ContourDraw]\n" * 3)
put("settings", "large_group_lines.txt",
    "#GroupSetting\n[Group]\n" + "".join("GroupData=1 g%d\n" % i for i in range(5000)))
