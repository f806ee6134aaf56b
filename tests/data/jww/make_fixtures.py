#!/usr/bin/python3
"""Writes JWW drawings from the file layout (no JWW writer is packaged).

The file: the "JwwData." signature, the version, the fixed header (16 layer
groups of 16 layers with their scales, layer and group names, the unused
blocks), then one object archive: the entity list and the block list. Class
and object indices run through the whole archive: a new class (tag 0xFFFF,
schema, name) takes the next index, every object takes the next one before
its data; 0x8000 | index names a class already defined, an index without the
bit refers back to an object already read. A block definition (CDataList) is
the common 15-byte record header, number, two more values, its name and its
own object list. A string is its length (a byte below 0xFF, else 0xFF and a
16-bit value, else 0xFFFF and a 32-bit value) and CP932 bytes, or, after 0xFF
and the marker 0xFFFE, its length in the same form and UTF-16LE text.

minimal.jww  version 700, empty memo, both lists empty.
drawing.jww  version 700; layer-group scales 100 (group 0), 50 (1), 2 (8),
             0.5 (15); every record class; a back-reference and a null tag;
             texts of 0, 127 bytes and with a NUL;
             half-width katakana; three block definitions,
             block 2 inserting block 1, block 3 never inserted; inserts of
             blocks 2, 1 and of the missing block 99.
blocks.jww   laid out as real files hold it, every string UTF-16: see
             blocks(); blocks.txt holds the counts and box it gives.
picture.jww  version 700, every layer group at scale 1, for the picture
             tests inside -0.45 .. 0.45: a horizontal line at y 0.35 from
             x -0.4 to 0.4, a vertical one at x -0.4 from y -0.4 to 0.2,
             the text "AB" of height 0.1 at (-0.2, 0.05), a dimension
             from (0, -0.3) to (0.4, -0.3) with extension lines down from
             y -0.2 and its text "40" of height 0.05 at (0.15, -0.28), and
             a solid square (0.1, 0) .. (0.3, 0.2).
"""
import math
import struct


def cp932(text):
    return text.encode("cp932")


class Archive:
    def __init__(self):
        self.out = bytearray()
        self.next_index = 1
        self.classes = {}

    def u8(self, v): self.out += struct.pack("<B", v)
    def u16(self, v): self.out += struct.pack("<H", v)
    def u32(self, v): self.out += struct.pack("<I", v)
    def f64(self, *vs): self.out += struct.pack("<%dd" % len(vs), *vs)
    def zeros(self, n): self.out += bytes(n)

    # The archive's string length: a byte below 0xFF, else 0xFF and a 16-bit
    # value below 0xFFFF, else 0xFFFF too and a 32-bit value.
    def length(self, n):
        if n < 0xFF:
            self.u8(n)
        elif n < 0xFFFF:
            self.u8(0xFF)
            self.u16(n)
        else:
            self.u8(0xFF)
            self.u16(0xFFFF)
            self.u32(n)

    def string(self, data):
        self.length(len(data))
        self.out += data

    # UTF-16 text: 0xFF, the 0xFFFE marker, then the length in code units.
    def utf16(self, text):
        data = text.encode("utf-16-le")
        self.u8(0xFF)
        self.u16(0xFFFE)
        self.length(len(data) // 2)
        self.out += data

    def count(self, n):
        if n < 0xFFFF:
            self.u16(n)
        else:
            self.u16(0xFFFF)
            self.u32(n)

    # An object of a class: the class tag (new or known), then its data.
    def obj(self, name, write):
        if name in self.classes:
            index = self.classes[name]
            if index < 0x7FFF:
                self.u16(0x8000 | index)
            else:
                self.u16(0x7FFF)
                self.u32(0x80000000 | index)
        else:
            self.u16(0xFFFF)
            self.u16(1)  # schema
            self.u16(len(name))
            self.out += name.encode("ascii")
            self.classes[name] = self.next_index
            self.next_index += 1
        index = self.next_index
        self.next_index += 1
        write()
        return index

    def ref(self, index):
        assert index < 0x7FFF
        self.u16(index)

    def null(self):
        self.u16(0)

    def object_list(self, writers):
        self.count(len(writers))
        for w in writers:
            w()


def header(a, version=700, memo=b"", scales=None, layer_names=None, group_names=None, utf16=False):
    scales = scales or {}
    layer_names = layer_names or {}
    group_names = group_names or {}
    a.out += b"JwwData."
    a.u32(version)
    if utf16:
        a.utf16(memo)
    else:
        a.string(memo)
    a.u32(3)  # paper size
    a.u32(0)  # write layer group
    for g in range(16):
        a.u32(2)  # state
        a.u32(0)  # write layer
        a.f64(scales.get(g, 1.0))
        a.u32(0)  # protection
        for _ in range(16):
            a.u32(2)
            a.u32(0)
    a.zeros(56 + 20 + 4 + 4 + 24 + 4 + 4 + 40)
    for g in range(16):
        for l in range(16):
            name = layer_names.get((g, l), "")
            a.utf16(name) if utf16 else a.string(cp932(name))
    for g in range(16):
        name = group_names.get(g, "")
        a.utf16(name) if utf16 else a.string(cp932(name))
    a.zeros(16 + 4 + 8 + 16 + 4 + 24 + 24)
    a.zeros(8 * 28)
    a.zeros(24 + 4 + 24 + 4 + 80 + 8 + 80 + 8 + 8)
    a.zeros(8 * 16)
    a.zeros(8 + 8)
    a.zeros(8 * 16 + 5 * 20 + 4 * 16)
    a.zeros(48 + 16 + 72 + 8)
    a.zeros(257 * 8)
    for i in range(257):
        a.string(b"")
        a.zeros(16)
    a.zeros(33 * 16)
    for i in range(33):
        a.string(cp932("ＭＳ ゴシック") if i == 0 else b"")
        a.zeros(84)
    a.zeros(10 * 28 + 24 + 8 + 16 + 4 + 48)


def rec_header(a, group=0, pen_style=1, pen_color=1, layer=0):
    a.u32(0)  # group number
    a.u8(pen_style)
    a.u16(pen_color)
    a.u16(0)  # pen width
    a.u16(layer)
    a.u16(group)
    a.u16(0)  # flags


def line(a, x1, y1, x2, y2, group=0):
    rec_header(a, group)
    a.f64(x1, y1, x2, y2)


def arc(a, cx, cy, r, start, sweep, tilt=0.0, flat=1.0, full=0, group=0):
    rec_header(a, group)
    a.f64(cx, cy, r, start, sweep, tilt, flat)
    a.u32(full)


def point(a, x, y, group=0, pen_style=1):
    rec_header(a, group, pen_style)
    a.f64(x, y)
    a.u32(0)
    if pen_style == 100:
        a.u32(7)
        a.f64(0.5, 2.0)


def text(a, x, y, size_y, angle, data, group=0, font=cp932("ＭＳ ゴシック")):
    rec_header(a, group)
    a.f64(x, y, x + 10.0, y)
    a.u32(0)
    a.f64(size_y, size_y, 0.0, angle)
    a.utf16(font) if isinstance(font, str) else a.string(font)
    a.utf16(data) if isinstance(data, str) else a.string(data)


def dimension(a):
    rec_header(a)
    line(a, 0.0, -5.0, 10.0, -5.0)
    text(a, 4.0, -4.0, 2.5, 0.0, b"10")
    a.u16(0)
    line(a, 0.0, 0.0, 0.0, -6.0)
    line(a, 10.0, 0.0, 10.0, -6.0)
    for i in range(4):
        point(a, float(i), -5.0, pen_style=100 if i == 0 else 1)


def solid(a, color):
    rec_header(a, pen_color=color)
    a.f64(0, 0, 1, 0, 1, 1, 0, 1)
    if color == 10:
        a.u32(0x00FF00)


def insert(a, x, y, sx, sy, angle, number, group=0):
    rec_header(a, group)
    a.f64(x, y, sx, sy, angle)
    a.u32(number)


def block_def(a, number, name, writers):
    rec_header(a)
    a.u32(number)
    a.u32(1)  # referenced
    a.u32(0)  # time
    a.utf16(name) if isinstance(name, str) else a.string(name)
    a.object_list(writers)


def minimal():
    a = Archive()
    header(a)
    a.object_list([])
    a.object_list([])
    return a.out


def drawing():
    a = Archive()
    header(a, memo=cp932("テスト図面"), scales={0: 100.0, 1: 50.0, 8: 2.0, 15: 0.5},
           layer_names={(0, 0): "壁", (0, 1): "建具"}, group_names={0: "1階", 8: "詳細"})
    first = []
    entities = [
        # The outline, (-10, -10)..(100, 60) at scale 100.
        lambda: first.append(a.obj("CDataSen", lambda: line(a, -10, -10, 100, -10))),
        lambda: a.obj("CDataSen", lambda: line(a, 100, -10, 100, 60)),
        lambda: a.obj("CDataSen", lambda: line(a, 100, 60, -10, 60)),
        lambda: a.obj("CDataSen", lambda: line(a, -10, 60, -10, -10)),
        lambda: a.obj("CDataSen", lambda: line(a, 1, 2, 3, 4, group=8)),
        lambda: a.obj("CDataSen", lambda: line(a, 1, 2, 3, 4, group=15)),
        lambda: a.ref(first[0]),  # the first line once more
        lambda: a.null(),
        lambda: a.obj("CDataEnko", lambda: arc(a, 0, 0, 5, 0, 1.5707963, group=1)),
        lambda: a.obj("CDataEnko", lambda: arc(a, 2, 2, 1, 0, 2 * math.pi, full=1)),
        lambda: a.obj("CDataEnko", lambda: arc(a, 0, 0, 4, 0, math.pi, tilt=math.pi / 6, flat=0.5)),
        lambda: a.obj("CDataTen", lambda: point(a, 1, 1)),
        lambda: a.obj("CDataTen", lambda: point(a, 2, 3, pen_style=100)),
        lambda: a.obj("CDataMoji", lambda: text(a, 10, 20, 3.5, 90.0, cp932("寸法ABC"))),
        lambda: a.obj("CDataMoji", lambda: text(a, 0, 0, 1.0, 0.0, b"x" * 127)),
        lambda: a.obj("CDataMoji", lambda: text(a, 0, 0, 1.0, 0.0, b"", font=b"")),
        # Half-width katakana that would pass for UTF-8, then a NUL.
        lambda: a.obj("CDataMoji", lambda: text(a, 0, 0, 1.0, 0.0, cp932("ﾛｱ") + b"\0CD")),
        lambda: a.obj("CDataSunpou", lambda: dimension(a)),
        lambda: a.obj("CDataSolid", lambda: solid(a, 10)),
        lambda: a.obj("CDataSolid", lambda: solid(a, 1)),
        lambda: a.obj("CDataBlock", lambda: insert(a, 100, 50, 2, 2, math.pi / 2, 2)),
        lambda: a.obj("CDataBlock", lambda: insert(a, 0, 0, 1, 1, 0, 1, group=8)),
        lambda: a.obj("CDataBlock", lambda: insert(a, 0, 0, 1, 1, 0, 99)),
    ]
    a.object_list(entities)
    door = [
        lambda: a.obj("CDataSen", lambda: line(a, 0, 0, 1, 0)),
        lambda: a.obj("CDataSen", lambda: line(a, 0, 0, 0, 1)),
        lambda: a.obj("CDataEnko", lambda: arc(a, 0, 0, 1, 0, 2 * math.pi, full=1)),
        lambda: a.obj("CDataMoji", lambda: text(a, 0, 0, 0.5, 0.0, cp932("扉"))),
    ]
    room = [
        lambda: a.obj("CDataSen", lambda: line(a, 0, 0, 5, 0)),
        lambda: a.obj("CDataBlock", lambda: insert(a, 5, 0, 1, 1, 0, 1)),
        lambda: a.obj("CDataSolid", lambda: solid(a, 1)),
    ]
    unused = [lambda: a.obj("CDataSen", lambda: line(a, 500, 500, 600, 600))]
    a.object_list([
        lambda: a.obj("CDataList", lambda: block_def(a, 1, cp932("扉"), door)),
        lambda: a.obj("CDataList", lambda: block_def(a, 2, cp932("部屋"), room)),
        lambda: a.obj("CDataList", lambda: block_def(a, 3, cp932("未使用"), unused)),
    ])
    a.u32(0)  # trailing bytes are not read
    return a.out


def picture():
    a = Archive()
    header(a)

    def dim():
        rec_header(a)
        line(a, 0.0, -0.3, 0.4, -0.3)
        text(a, 0.15, -0.28, 0.05, 0.0, b"40")
        a.u16(0)
        line(a, 0.0, -0.2, 0.0, -0.32)
        line(a, 0.4, -0.2, 0.4, -0.32)
        for x in (0.0, 0.4, 0.0, 0.4):
            point(a, x, -0.3)

    def square():
        rec_header(a)
        a.f64(0.1, 0.0, 0.3, 0.0, 0.3, 0.2, 0.1, 0.2)

    a.object_list([
        lambda: a.obj("CDataSen", lambda: line(a, -0.4, 0.35, 0.4, 0.35)),
        lambda: a.obj("CDataSen", lambda: line(a, -0.4, -0.4, -0.4, 0.2)),
        lambda: a.obj("CDataMoji", lambda: text(a, -0.2, 0.05, 0.1, 0.0, b"AB")),
        lambda: a.obj("CDataSunpou", dim),
        lambda: a.obj("CDataSolid", square),
    ])
    a.object_list([])
    return a.out


def blocks():
    """A drawing laid out as real files hold it, and what it must give.

    The frame of an A3 sheet at scale 100, 130 more lines, circles and
    points; 4 block definitions whose own lists use the classes the drawing
    list defined, by their archive-wide indices (0x8001, 0x8084, ...);
    blocks inserted, block 2 inserting block 1. Every string is UTF-16 (an
    empty memo is FF FE FF 00), one text is 300 characters long.
    """
    a = Archive()
    header(a, memo="", scales={0: 100.0, 1: 50.0}, layer_names={(0, 0): "壁"}, group_names={0: "1階"},
           utf16=True)
    counts = {"lines": 0, "arcs": 0, "points": 0, "texts": 0}
    frame = [(-210, -148.5, 210, -148.5), (210, -148.5, 210, 148.5), (210, 148.5, -210, 148.5),
             (-210, 148.5, -210, -148.5)]
    drawn = []  # (kind, points in drawing units) of the converted drawing

    def add_line(x1, y1, x2, y2, s=100.0, dx=0.0, dy=0.0):
        drawn.append(("line", [(s * x1 + dx, s * y1 + dy), (s * x2 + dx, s * y2 + dy)]))

    entities = []
    for f in frame:
        entities.append(lambda f=f: a.obj("CDataSen", lambda: line(a, *f)))
        add_line(*f)
    for i in range(130):
        seg = (-200 + 3 * i, -100.0, -200 + 3 * i, 100.0)
        entities.append(lambda seg=seg: a.obj("CDataSen", lambda: line(a, *seg)))
        add_line(*seg)
    for i in range(6):
        entities.append(lambda i=i: a.obj("CDataEnko", lambda: arc(a, 10.0 * i, 0, 5, 0, 2 * math.pi, full=1)))
        drawn.append(("arc", []))
    for i in range(5):
        entities.append(lambda i=i: a.obj("CDataTen", lambda: point(a, -100.0 + i, 120.0)))
        drawn.append(("point", [(100.0 * (-100.0 + i), 12000.0)]))
    entities.append(lambda: a.obj("CDataMoji", lambda: text(a, 0, 0, 0.01, 0.0, "Printer_Orientation = 0")))
    entities.append(lambda: a.obj("CDataMoji", lambda: text(a, 0, 10, 0.001, 0.0, "設" * 300, font="ＭＳ 明朝")))
    drawn += [("text", []), ("text", [])]
    # Block 1 twice at group 0's scale, block 2 (which holds block 1) once.
    for (x, y, n) in ((50.0, 50.0, 1), (-50.0, 50.0, 1), (0.0, -120.0, 2)):
        entities.append(lambda x=x, y=y, n=n: a.obj("CDataBlock", lambda: insert(a, x, y, 1, 1, 0, n)))
    a.object_list(entities)
    counts["lines"], counts["arcs"], counts["points"], counts["texts"] = 134, 6, 5, 2

    block1 = [(0, 0, 4, 0), (4, 0, 4, 3), (4, 3, 0, 0)]
    block2 = [(0, 0, 20, 0), (20, 0, 20, -28)]

    def place(n, dx, dy):
        if n == 1:
            for seg in block1:
                add_line(*seg, s=100.0, dx=dx, dy=dy)
            drawn.append(("arc", []))
            drawn.append(("point", [(dx + 100.0, dy + 100.0)]))
        else:
            for seg in block2:
                add_line(*seg, s=100.0, dx=dx, dy=dy)
            place(1, dx + 100.0 * 5, dy)

    for (x, y, n) in ((50.0, 50.0, 1), (-50.0, 50.0, 1), (0.0, -120.0, 2)):
        place(n, 100.0 * x, 100.0 * y)

    block_lists = [
        lambda: a.obj("CDataList", lambda: block_def(a, 1, "窓", [
            *[lambda seg=seg: a.obj("CDataSen", lambda: line(a, *seg)) for seg in block1],
            lambda: a.obj("CDataEnko", lambda: arc(a, 2, 1, 0.5, 0, math.pi)),
            lambda: a.obj("CDataTen", lambda: point(a, 1, 1)),
        ])),
        lambda: a.obj("CDataList", lambda: block_def(a, 2, "部屋", [
            *[lambda seg=seg: a.obj("CDataSen", lambda: line(a, *seg)) for seg in block2],
            lambda: a.obj("CDataBlock", lambda: insert(a, 5, 0, 1, 1, 0, 1)),
        ])),
        lambda: a.obj("CDataList", lambda: block_def(a, 3, "未使用", [
            lambda: a.obj("CDataSen", lambda: line(a, 0, 0, 1000, 1000)),
        ])),
        lambda: a.obj("CDataList", lambda: block_def(a, 4, "空", [])),
    ]
    a.object_list(block_lists)
    block_counts = {"lines": 3 + 2 + 1, "arcs": 1, "points": 1, "defs": 4}
    assert a.classes["CDataEnko"] > 0x80  # named from the blocks by a tag past 0x8080

    xs = [p[0] for k, pts in drawn for p in pts]
    ys = [p[1] for k, pts in drawn for p in pts]
    kinds = {k: sum(1 for d in drawn if d[0] == k) for k in ("line", "arc", "point", "text")}
    expected = (
        "# counts and box that blocks.jww gives, from make_fixtures.py\n"
        "drawing %d %d %d %d\n" % (counts["lines"], counts["arcs"], counts["points"], counts["texts"])
        + "blocks %d %d %d %d\n" % (block_counts["defs"], block_counts["lines"], block_counts["arcs"],
                                     block_counts["points"])
        + "entities %d %d %d %d\n" % (kinds["line"], kinds["arc"], kinds["point"], kinds["text"])
        + "box %.6f %.6f %.6f %.6f\n" % (min(xs), max(xs), min(ys), max(ys))
    )
    return a.out, expected


for name, data in (("minimal.jww", minimal()), ("drawing.jww", drawing()), ("picture.jww", picture())):
    with open(name, "wb") as f:
        f.write(data)

data, expected = blocks()
with open("blocks.jww", "wb") as f:
    f.write(data)
with open("blocks.txt", "w") as f:
    f.write(expected)
