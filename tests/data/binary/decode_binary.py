#!/usr/bin/python3
"""Decodes a binary document or binary settings file of the program with
struct and zlib alone and prints one line per item: the frame, every
section with its counts, every entity with the counts of its model data.
Exit status 1, with the reason on stderr, when the file does not decode.

    /usr/bin/python3 decode_binary.py FILE [KEY...]

With keys, also "value SECTION KEY VALUE" for each line "KEY=VALUE" of the
settings sections (their string lists).
"""
import json
import struct
import sys
import zlib

KINDS = ["", "Point", "Mesh", "Line", "PolyLine", "Circle", "Ellipse", "NurbsCurve", "NurbsSurface",
         "BrepLoop", "BrepFace", "Brep", "Text", "Dimension", "DimensionLine", "DimensionCircle", "Group"]
NODES = {0: 1, 10: 2, 11: 2, 12: 2, 20: 3, 21: 3, 30: 4}


class Body:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise ValueError("content ends inside a record at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def int(self):
        return struct.unpack("<i", self.take(4))[0]

    def ints(self, n):
        return struct.unpack("<%di" % n, self.take(4 * n))

    def reals(self, n):
        return struct.unpack("<%dd" % n, self.take(8 * n))

    def byte(self):
        return self.take(1)[0]

    def string(self):
        return self.take(self.int()).decode("utf-8", "replace")

    def strings(self):
        return [self.string() for _ in range(self.int())]

    def more(self):
        return self.pos < len(self.data)


def image(b, name, out):
    fname = b.string()
    tag, w, h = b.ints(3)
    px = b.take(w * h * 4) if w and h else b""
    out.append("image %s name=%s tag=%d size=%dx%d first=%s" % (name, fname, tag, w, h, px[:4].hex()))


def elements(b, n, limit, what):
    for _ in range(n):
        code = b.int()
        for node in b.ints(NODES.get(code, 0)):
            if not 0 <= node < limit:
                raise ValueError("%s node %d outside %d" % (what, node, limit))


def normals(b, n):
    have = 0
    for _ in range(n):
        if b.byte() == 1:
            b.reals(3)
            have += 1
    return have


def model(b):
    layer, n = b.ints(2)
    c = list(b.ints(n)) + [0] * (10 - n)
    b.take(24)
    b.reals(3 * c[0])
    b.reals(c[1])
    pn = normals(b, c[2])
    elements(b, c[3], c[0], "element")
    normals(b, c[4])
    arrays = []
    if c[8] > 0:
        for _ in range(c[8]):
            name = b.string()
            tuples, comps, kind = b.ints(3)
            b.reals(tuples * comps)
            arrays.append("%s:%dx%d:%d" % (name, tuples, comps, kind))
        b.int()
    tex = ""
    if c[6] > 0:
        b.reals(2 * c[6])
        elements(b, c[7], c[6], "texture element")
        sub = []
        image(b, "Texture", sub)
        tex = " texture=" + sub[0].split("size=")[1].split()[0]
    if c[9] > 0 and c[9] == c[0]:
        for _ in range(c[9]):
            if len(b.string().split(",")) != 5:
                raise ValueError("bad point label")
    return "layer=%d points=%d numbers=%d normals=%d/%d elements=%d elementnormals=%d arrays=%s labels=%d%s" % (
        layer, c[0], c[1], pn, c[2], c[3], c[4], ",".join(arrays) or "-", c[9], tex)


def frame(b):
    return b.reals(9)


def curve(b):
    rational, degree, n, knots = b.ints(4)
    b.reals(n * (4 if rational else 3))
    b.reals(n + degree - 1)
    return "curve(r=%d,p=%d,n=%d)" % (rational, degree, n)


def surface(b):
    rational, du, dv, nu, nv = b.ints(5)
    b.reals(nu * nv * (4 if rational else 3))
    b.reals(nu + du - 1)
    b.reals(nv + dv - 1)
    return "surface(r=%d,%dx%d)" % (rational, nu, nv)


def table(b, depth, out):
    marker = b.string()
    if marker != "GeometryTable Begin":
        raise ValueError("table starts with %r" % marker)
    while True:
        kind = b.string()
        if kind == "GeometryTable End":
            return
        if kind not in KINDS[1:]:
            raise ValueError("unknown entity kind %r" % kind)
        code = KINDS.index(kind)
        extra = ""
        line = len(out)
        out.append(None)
        if code in (3, 14):
            b.reals(6)
        if code in (5, 15):
            frame(b)
            b.reals(3)
        if code == 6:
            frame(b)
            b.reals(4)
        if code in (14, 15):
            extra = " dimpoints=%d" % len([b.reals(4) for _ in range(b.int())])
        if code == 7:
            extra = " " + curve(b)
        if code in (8, 10):
            extra = " " + surface(b)
        if code == 9:
            extra = " loop=%s" % b.string()
            table(b, depth + 1, out)
            table(b, depth + 1, out)
        if code in (4, 10, 11, 13):
            table(b, depth + 1, out)
        if code == 12:
            frame(b)
            texts = []
            for _ in range(b.int()):
                texts.append(b.string())
                b.int()
                b.reals(5)
            extra = " texts=" + json.dumps(texts, ensure_ascii=False)
        if code == 16:
            b.int()
            b.reals(32)
            table(b, depth + 1, out)
            table(b, depth + 1, out)
            out[line] = "entity %d %s" % (depth, kind)
            continue
        out[line] = "entity %d %s%s %s" % (depth, kind, extra, model(b))


def shape(b, out, keys):
    while True:
        m = b.string()
        if m == "ShapeData End":
            return
        if m == "ShapeInfo Begin":
            path = b.string()
            kind, fmt, g1, g2 = b.ints(4)
            h1, h2 = b.string(), b.string()
            out.append("shapeinfo path=%s kind=%d format=%d grid=%d,%d header=%s|%s" % (path, kind, fmt, g1, g2, h1, h2))
        elif m == "GeometryTable Begin":
            b.pos -= 4 + len(m.encode())
            table(b, 0, out)
        elif m == "LayerTable Begin":
            n, _, _ = b.ints(3)
            names = []
            for _ in range(n):
                b.int()
                names.append(b.string())
            out.append("layers %d %s" % (n, ",".join(names)))
        elif m == "ShapeSetting Begin":
            lines = b.strings()
            out.append("section ShapeSetting lines=%d first=%s" % (len(lines), lines[0].strip() if lines else ""))
            values("ShapeSetting", lines, keys, out)
        elif m.endswith(" End"):
            pass
        else:
            raise ValueError("unexpected %r in ShapeData" % m)


def values(section, lines, keys, out):
    for line in lines:
        key, eq, value = line.rstrip("\r\n").partition("=")
        if eq and key in keys:
            out.append("value %s %s %s" % (section, key, value))


def decode(path, keys=()):
    raw = open(path, "rb").read()
    out = []
    field = raw[:25]
    if len(field) < 25 or b"\0" not in field:
        raise ValueError("no marker field")
    magic = field[:field.index(b"\0")].decode()
    out.append("magic %s padding=%s" % (magic, field[field.index(b"\0") + 1:].hex()))
    version = struct.unpack("<i", raw[25:29])[0]
    out.append("version %d" % version)
    start = 29
    if magic == "Mirvex Setting Binary" and version == 4:
        out.append("header %s" % " ".join(str(v) for v in struct.unpack("<5i", raw[29:49])))
        start = 49
    z = zlib.decompressobj(wbits=15)
    data = z.decompress(raw[start:])
    if not z.eof:
        raise ValueError("the zlib stream is cut short")
    out.append("zlib header=%s" % raw[start:start + 2].hex())
    b = Body(data)
    while b.more():
        m = b.string()
        if m == "ShapeData Begin":
            out.append("section ShapeData")
            shape(b, out, keys)
        elif m == "ImageData Begin":
            out.append("section ImageData")
            while True:
                name = b.string()
                if name == "ImageData End":
                    break
                if name.endswith(" Begin"):
                    image(b, name[:-6], out)
        elif m.endswith(" Begin") and m != "File Begin":
            lines = b.strings()
            out.append("section %s lines=%d first=%s" % (m[:-6], len(lines), lines[0].strip() if lines else ""))
            values(m[:-6], lines, keys, out)
        elif m in ("File Begin", "File End"):
            out.append("marker %s" % m)
        elif not m.endswith(" End"):
            raise ValueError("unknown marker %r" % m)
    return out


if __name__ == "__main__":
    try:
        print("\n".join(decode(sys.argv[1], set(sys.argv[2:]))))
    except (ValueError, zlib.error, struct.error, IndexError) as e:
        print("decode failed: %s" % e, file=sys.stderr)
        sys.exit(1)
