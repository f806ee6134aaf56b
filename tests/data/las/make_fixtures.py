#!/usr/bin/python3
"""Writes the LAS fixtures from the published ASPRS LAS 1.0 to 1.4 layouts
(no independent LAS writer is packaged in Debian 12).

Every file holds 5 points i = 0..4 with the raw integers
X = 100 i + 7, Y = -50 i, Z = 25 i + 1, scales (0.01, 0.01, 0.001) and
offsets (1000, 2000, -5): x = 1000.07 + i, y = 2000 - 0.5 i,
z = -4.999 + 0.025 i. Colours, where the format has them, are
16-bit R = 65535 - 1000 i, G = 1000 i, B = 32768, or 8-bit values in 16-bit
fields R = 255 - 10 i, G = 10 i, B = 128. Extra bytes after the standard
record are 0xFF so that reading colours from the record's end would show.
"""
import struct

N = 5
SCALE = (0.01, 0.01, 0.001)
OFFSET = (1000.0, 2000.0, -5.0)
BASE_LENGTH = {0: 20, 1: 28, 2: 26, 3: 34, 5: 63, 6: 30, 7: 36, 8: 38, 10: 67}
COLOR_OFFSET = {2: 20, 3: 28, 5: 28, 7: 30, 8: 30, 10: 30}
HEADER_SIZE = {0: 227, 1: 227, 2: 227, 3: 235, 4: 375}


def raw(i):
    return 100 * i + 7, -50 * i, 25 * i + 1


def color(i, sixteen):
    return (65535 - 1000 * i, 1000 * i, 32768) if sixteen else (255 - 10 * i, 10 * i, 128)


def record(fmt, i, extra, sixteen):
    x, y, z = raw(i)
    r = bytearray(struct.pack("<iii", x, y, z))
    if fmt < 6:
        r += struct.pack("<HBBbBH", 100 + i, 0x09, 2, -3, 0, 7)  # intensity .. point source
        if fmt in (1, 3, 5):
            r += struct.pack("<d", 1000.5 + i)
    else:
        r += struct.pack("<HBBBBhHd", 100 + i, 0x11, 0, 2, 0, -300, 7, 1000.5 + i)
    if fmt in COLOR_OFFSET:
        assert len(r) == COLOR_OFFSET[fmt]
        r += struct.pack("<HHH", *color(i, sixteen))
    if fmt in (8, 10):
        r += struct.pack("<H", 4000)  # near infrared
    if fmt in (5, 10):
        # wave packet: descriptor index, offset, size, return location, x(t), y(t), z(t)
        r += struct.pack("<BQIf3f", 1, 0, 0, 0.0, 0.0, 0.0, 0.0)
    assert len(r) == BASE_LENGTH[fmt]
    return bytes(r) + b"\xff" * extra


def write(name, minor, fmt, extra=0, sixteen=True, vlr=False, legacy_count=None):
    length = BASE_LENGTH[fmt] + extra
    header_size = HEADER_SIZE[minor]
    vlr_bytes = b""
    if vlr:
        # One variable-length record with a 10-byte payload.
        vlr_bytes = struct.pack("<H16sHH32s", 0, b"fixture", 1, 10, b"padding record") + b"0123456789"
    offset = header_size + len(vlr_bytes) + (2 if minor == 0 else 0)  # 1.0 start-of-data signature
    xs = [SCALE[0] * raw(i)[0] + OFFSET[0] for i in range(N)]
    ys = [SCALE[1] * raw(i)[1] + OFFSET[1] for i in range(N)]
    zs = [SCALE[2] * raw(i)[2] + OFFSET[2] for i in range(N)]
    h = bytearray()
    h += b"LASF"
    h += struct.pack("<HH", 0, 0)  # file source id, global encoding (reserved in 1.0)
    h += struct.pack("<IHH8s", 0, 0, 0, b"\0" * 8)  # project GUID
    h += struct.pack("<BB", 1, minor)
    h += struct.pack("<32s32s", b"fixture", b"make_fixtures.py")
    h += struct.pack("<HH", 100, 2024)
    h += struct.pack("<HIIBHI", header_size, offset, 1 if vlr else 0, fmt, length,
                     N if legacy_count is None else legacy_count)
    h += struct.pack("<5I", N, 0, 0, 0, 0)
    h += struct.pack("<3d", *SCALE)
    h += struct.pack("<3d", *OFFSET)
    h += struct.pack("<6d", max(xs), min(xs), max(ys), min(ys), max(zs), min(zs))
    assert len(h) == 227
    if minor >= 3:
        h += struct.pack("<Q", 0)
    if minor >= 4:
        h += struct.pack("<QI", 0, 0)
        h += struct.pack("<Q", N)
        h += struct.pack("<15Q", N, *([0] * 14))
    assert len(h) == header_size
    data = bytes(h) + vlr_bytes + (b"\xdd\xcc" if minor == 0 else b"")
    assert len(data) == offset
    for i in range(N):
        data += record(fmt, i, extra, sixteen)
    with open(name, "wb") as f:
        f.write(data)


write("v10_f0.las", 0, 0)
write("v11_f1.las", 1, 1, vlr=True)
write("v12_f2.las", 2, 2)
write("v12_f3_16bit.las", 2, 3)
write("v12_f3_8bit_extra.las", 2, 3, extra=4, sixteen=False)
write("v13_f3_extra.las", 3, 3, extra=3)
write("v14_f6.las", 4, 6, legacy_count=0)
write("v14_f7_extra.las", 4, 7, extra=6, legacy_count=0, vlr=True)
write("v14_f8.las", 4, 8, legacy_count=0)
write("v13_f5.las", 3, 5)
write("v14_f10_8bit.las", 4, 10, legacy_count=0, sixteen=False)
