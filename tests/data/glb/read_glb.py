#!/usr/bin/python3
"""Reads a glTF binary file with python's struct and json (or with VTK) and
prints what it finds, one item per line, for the model export tests.

  read_glb.py json FILE  the container checked with struct, then every leaf of
                         the JSON chunk as "POINTER VALUE" (arrays also as
                         "POINTER#len N"), then per accessor "data/K min..max"
                         from the binary chunk, per image "png/K W H" from its
                         PNG header, "uv/K umin umax vmin vmax" and "indexmax/K N"
  read_glb.py vtk FILE   vtkGLTFReader: "triangles N", "lines N",
                         "bbox xmin ymin zmin xmax ymax zmax"

Exit status 1 with a message on a broken container. Needs python3-vtk9 for vtk.
"""
import json
import struct
import sys

COMPONENTS = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}
FORMATS = {5120: "b", 5121: "B", 5122: "h", 5123: "H", 5125: "I", 5126: "f"}


def fail(text):
    print("broken " + text)
    sys.exit(1)


def flatten(value, pointer, out):
    if isinstance(value, dict):
        for k, v in value.items():
            flatten(v, pointer + "/" + k, out)
    elif isinstance(value, list):
        out.append("%s#len %d" % (pointer, len(value)))
        for i, v in enumerate(value):
            flatten(v, "%s/%d" % (pointer, i), out)
    elif isinstance(value, bool):
        out.append("%s %s" % (pointer, "true" if value else "false"))
    elif isinstance(value, float):
        out.append("%s %.9g" % (pointer, value))
    else:
        out.append("%s %s" % (pointer, value))


def read_json(path):
    data = open(path, "rb").read()
    if len(data) < 20:
        fail("short file")
    magic, version, length = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67 or version != 2:
        fail("header")
    if length != len(data):
        fail("length %d of a %d-byte file" % (length, len(data)))
    json_length, json_type = struct.unpack_from("<II", data, 12)
    if json_type != 0x4E4F534A or json_length % 4 or 20 + json_length > len(data):
        fail("json chunk")
    doc = json.loads(data[20:20 + json_length].decode("utf-8"))
    binary = b""
    at = 20 + json_length
    if at < len(data):
        bin_length, bin_type = struct.unpack_from("<II", data, at)
        if bin_type != 0x004E4942 or bin_length % 4 or at + 8 + bin_length != len(data):
            fail("bin chunk")
        binary = data[at + 8:]
    print("container %d %d" % (json_length, len(binary)))
    lines = []
    flatten(doc, "", lines)
    for line in lines:
        print(line)
    views = doc.get("bufferViews", [])
    for k, a in enumerate(doc.get("accessors", [])):
        view = views[a["bufferView"]]
        n = COMPONENTS[a["type"]]
        start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
        fmt = "<%d%s" % (a["count"] * n, FORMATS[a["componentType"]])
        values = struct.unpack_from(fmt, binary, start)
        if struct.calcsize(fmt) > view["byteLength"]:
            fail("accessor %d past its view" % k)
        if a["type"] == "VEC3" and a["componentType"] == 5126 and a["count"]:
            lo = [min(values[c::3]) for c in range(3)]
            hi = [max(values[c::3]) for c in range(3)]
            print("data/%d %s" % (k, " ".join("%.9g" % v for v in lo + hi)))
        if a["type"] == "VEC2" and a["count"]:
            print("uv/%d %.9g %.9g %.9g %.9g" % (k, min(values[0::2]), max(values[0::2]),
                                                  min(values[1::2]), max(values[1::2])))
        if a["type"] == "SCALAR" and a["componentType"] == 5125 and a["count"]:
            print("indexmax/%d %d" % (k, max(values)))
    for k, image in enumerate(doc.get("images", [])):
        view = views[image["bufferView"]]
        png = binary[view.get("byteOffset", 0):view.get("byteOffset", 0) + view["byteLength"]]
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            fail("image %d is no PNG" % k)
        w, h = struct.unpack(">II", png[16:24])
        print("png/%d %d %d" % (k, w, h))
        try:
            import io
            from PIL import Image
        except ImportError:
            continue
        rgb = [p[:3] for p in Image.open(io.BytesIO(png)).convert("RGBA").getdata()]
        print("pngcolours/%d %d" % (k, len(set(rgb))))
        print("pngmax/%d %d" % (k, max(max(p) for p in rgb)))


def read_vtk(path):
    import vtk
    reader = vtk.vtkGLTFReader()
    reader.SetFileName(path)
    reader.Update()
    output = reader.GetOutput()
    it = output.NewIterator()
    it.InitTraversal()
    triangles = lines = 0
    box = None
    while not it.IsDoneWithTraversal():
        block = it.GetCurrentDataObject()
        for c in range(block.GetNumberOfCells()):
            n = block.GetCell(c).GetNumberOfPoints()
            kind = block.GetCellType(c)
            if kind == vtk.VTK_TRIANGLE:
                triangles += 1
            elif kind == vtk.VTK_LINE or n == 2:
                lines += 1
        if block.GetNumberOfPoints():
            b = block.GetBounds()
            box = list(b) if box is None else [min(box[0], b[0]), max(box[1], b[1]), min(box[2], b[2]),
                                               max(box[3], b[3]), min(box[4], b[4]), max(box[5], b[5])]
        it.GoToNextItem()
    print("triangles %d" % triangles)
    print("lines %d" % lines)
    if box:
        print("bbox %.9g %.9g %.9g %.9g %.9g %.9g" % (box[0], box[2], box[4], box[1], box[3], box[5]))


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "json":
        read_json(path)
    elif kind == "vtk":
        read_vtk(path)
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main()
