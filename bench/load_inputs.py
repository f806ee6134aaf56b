#!/usr/bin/python3
"""Inputs of bench_loads and the numpy reference timings.

load_inputs.py make DIR       writes the files that are missing into DIR
load_inputs.py las FILE       seconds numpy takes to read the points and scale x, y, z
load_inputs.py loadtxt FILE   seconds numpy.loadtxt takes for the matrix table
load_inputs.py loadtxt_xyz FILE   the same for the headerless x,y,z table
"""
import os
import struct
import sys
import time

import numpy as np

LAS_POINTS = 20_000_000
STL_SIDE = 1000            # 2 x 1000 x 1000 triangles
MATRIX_ROWS, MATRIX_COLS = 2500, 2000   # 5,000,000 values
CUBE_POINTS = 1_000_000

LAS3 = np.dtype([("X", "<i4"), ("Y", "<i4"), ("Z", "<i4"), ("intensity", "<u2"), ("flags", "u1"),
                 ("classification", "u1"), ("scan_angle", "i1"), ("user", "u1"), ("source", "<u2"),
                 ("gps", "<f8"), ("red", "<u2"), ("green", "<u2"), ("blue", "<u2")])


def write_las(path):
    rng = np.random.default_rng(5)
    n = LAS_POINTS
    scale = (0.001, 0.001, 0.001)
    offset = (500000.0, 4000000.0, 0.0)
    records = np.zeros(n, dtype=LAS3)
    # A scan in strips: x sweeps, y advances, z a rolling terrain.
    t = np.arange(n, dtype=np.float64)
    x = (t % 20000) * 0.05 + rng.random(n) * 0.01
    y = np.floor(t / 20000) * 1.0 + rng.random(n) * 0.01
    z = 20 * np.sin(x / 50) * np.cos(y / 70) + rng.random(n) * 0.05 + 30
    records["X"] = np.round(x / scale[0]).astype(np.int32)
    records["Y"] = np.round(y / scale[1]).astype(np.int32)
    records["Z"] = np.round(z / scale[2]).astype(np.int32)
    records["intensity"] = rng.integers(0, 65535, n, dtype=np.uint16)
    records["flags"] = 0x09
    records["gps"] = t * 1e-5
    records["red"] = rng.integers(0, 65535, n, dtype=np.uint16)
    records["green"] = rng.integers(0, 65535, n, dtype=np.uint16)
    records["blue"] = rng.integers(0, 65535, n, dtype=np.uint16)
    header = struct.pack("<4sHH16sBB32s32sHHHIIBHI5I3d3d6d", b"LASF", 0, 0, b"\0" * 16, 1, 2,
                         b"bench".ljust(32, b"\0"), b"numpy".ljust(32, b"\0"), 1, 2026, 227, 227, 0, 3, 34,
                         n, n, 0, 0, 0, 0, *scale, *offset,
                         x.max() + offset[0], x.min() + offset[0], y.max() + offset[1], y.min() + offset[1],
                         z.max(), z.min())
    assert len(header) == 227
    with open(path + ".tmp", "wb") as f:
        f.write(header)
        records.tofile(f)
    os.replace(path + ".tmp", path)


def write_stl(path):
    s = STL_SIDE
    rng = np.random.default_rng(6)
    gx, gy = np.meshgrid(np.arange(s + 1, dtype=np.float32), np.arange(s + 1, dtype=np.float32))
    gz = (5 * np.sin(gx / 40) * np.cos(gy / 30) + rng.random(gx.shape) * 0.1).astype(np.float32)
    p = np.stack([gx, gy, gz], axis=-1)
    a, b, c, d = p[:-1, :-1], p[:-1, 1:], p[1:, 1:], p[1:, :-1]
    tris = np.concatenate([np.stack([a, b, c], axis=2).reshape(-1, 3, 3),
                           np.stack([a, c, d], axis=2).reshape(-1, 3, 3)])
    tris = tris[rng.permutation(len(tris))]
    rec = np.zeros(len(tris), dtype=np.dtype([("n", "<f4", 3), ("v", "<f4", (3, 3)), ("attr", "<u2")]))
    rec["v"] = tris
    n = np.cross(tris[:, 1] - tris[:, 0], tris[:, 2] - tris[:, 0])
    rec["n"] = n / np.linalg.norm(n, axis=1, keepdims=True)
    with open(path + ".tmp", "wb") as f:
        f.write(b"bench".ljust(80, b" "))
        f.write(struct.pack("<I", len(rec)))
        rec.tofile(f)
    os.replace(path + ".tmp", path)


def write_matrix(path):
    rng = np.random.default_rng(7)
    z = rng.random((MATRIX_ROWS, MATRIX_COLS)) * 100
    with open(path + ".tmp", "w") as f:
        f.write("FormatType,4\nheader one\nheader two\n0,0.5\n10,2\n")
        np.savetxt(f, z, fmt="%.6f", delimiter=",")
    os.replace(path + ".tmp", path)


def write_cube(path):
    rng = np.random.default_rng(8)
    np.savetxt(path + ".tmp", rng.random((CUBE_POINTS, 3)), fmt="%.9f", delimiter=",")
    os.replace(path + ".tmp", path)


FILES = {"points20m.las": write_las, "triangles2m.stl": write_stl, "matrix5m.csv": write_matrix,
         "cube1m.csv": write_cube}


def read_las(path):
    """The scaled x, y, z of a LAS file's point records (format 3)."""
    with open(path, "rb") as f:
        head = f.read(375)
        offset = struct.unpack_from("<I", head, 96)[0]
        count = struct.unpack_from("<I", head, 107)[0]
        sx, sy, sz, ox, oy, oz = struct.unpack_from("<6d", head, 131)
        f.seek(offset)
        records = np.fromfile(f, dtype=LAS3, count=count)
    return records["X"] * sx + ox, records["Y"] * sy + oy, records["Z"] * sz + oz


def main():
    mode, target = sys.argv[1], sys.argv[2]
    if mode == "make":
        for name, write in FILES.items():
            path = os.path.join(target, name)
            if not os.path.exists(path):
                write(path)
    elif mode == "las":
        t = time.perf_counter()
        x, y, z = read_las(target)
        print(time.perf_counter() - t, len(x) + len(y) + len(z))
    elif mode == "loadtxt":
        t = time.perf_counter()
        values = np.loadtxt(target, delimiter=",", skiprows=5)
        print(time.perf_counter() - t, values.size)
    elif mode == "loadtxt_xyz":
        t = time.perf_counter()
        values = np.loadtxt(target, delimiter=",")
        print(time.perf_counter() - t, values.size)


if __name__ == "__main__":
    main()
