#!/usr/bin/python3
"""Big matrix tables for the document tests, made and checked with numpy.

  matrix_table.py make ROWS COLS DIGITS OUT
      writes a bare matrix (ROWS rows of COLS comma-separated numbers, no
      FormatType row) of seeded random values with DIGITS decimals
  matrix_table.py check ROWS COLS DIGITS POINTS
      reads POINTS ("x y z" per line, as the graph holds the table: x the
      column, y the row, z the value) and compares every point with the
      matrix that make writes; prints "ok N" or the first difference

Exit status 1 on a difference. Needs python3-numpy.
"""
import sys

import numpy as np


def matrix(rows, cols, digits):
    rng = np.random.default_rng(62)
    return np.round(rng.uniform(-1000.0, 1000.0, (rows, cols)), digits)


def main(argv):
    what, rows, cols, digits, path = argv[1], int(argv[2]), int(argv[3]), int(argv[4]), argv[5]
    m = matrix(rows, cols, digits)
    if what == "make":
        np.savetxt(path, m, fmt="%%.%df" % digits, delimiter=",")
        return 0
    points = np.loadtxt(path, ndmin=2)
    if points.shape != (rows * cols, 3):
        print("shape %s, expected %d x 3" % (points.shape, rows * cols))
        return 1
    r, c = np.divmod(np.arange(rows * cols), cols)
    expected = np.column_stack([c, r, m.reshape(-1)])
    bad = np.nonzero(np.any(points != expected, axis=1))[0]
    if bad.size:
        i = bad[0]
        print("point %d is %s, expected %s (%d differ)" % (i, points[i].tolist(), expected[i].tolist(), bad.size))
        return 1
    print("ok %d" % (rows * cols))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
