#!/usr/bin/python3
"""Writes the comma-separated reader fixtures of this folder.

Run with the system Python (numpy from python3-numpy, pandas from
python3-pandas):
    /usr/bin/python3 tests/data/csv/make_fixtures.py
One small file per FormatType code and header variant, then tables written by
independent tools: numpy savetxt, Python's csv module and a LibreOffice-style
export (UTF-8 byte-order mark, CR LF, quoted text, rows padded with empty
fields), tables from pandas with missing values, and a label file in CP932.
"""
import csv
import io
import os
import random

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, text, encoding="utf-8", newline="\n"):
    with open(os.path.join(HERE, name), "w", encoding=encoding, newline=newline) as f:
        f.write(text)


def header(code, first="FormatType,{}"):
    return first.format(code) + "\nheader one\nheader two\n"


def grid_rows(nx, ny, extra=lambda x, y: []):
    rows = []
    for j in range(ny):
        for i in range(nx):
            x, y = float(i), float(j) * 0.5
            rows.append([x, y, x + y] + extra(x, y))
    return rows


def rows_text(rows):
    return "".join(",".join(repr(v) if isinstance(v, float) else str(v) for v in r) + "\n" for r in rows)


random.seed(7)

# 1 with a FormatType row: x values after an empty corner, one row per y.
write("ft1_header.csv", header(1) + ",0,1,2\n0,1,2,3\n1,4,5,6\n2,7,8,9\n")
# 1 with a corner label in the x row.
write("ft1_header_corner.csv", header(1) + "x\\y,0,1,2\n10,1,2,3\n20,4,5,6\n")
# 1 without a FormatType row: a bare matrix of five columns.
write("ft1_noheader.csv", "".join(" ".join(str(r * 5 + c) for c in range(5)) + "\n" for r in range(3)))
# 2: a 4 x 3 grid in shuffled order, with one point repeated.
g = grid_rows(4, 3)
g.append(list(g[5]))
random.shuffle(g)
write("ft2_grid.csv", header(2) + rows_text(g))
# 2 in two parts split by "<" rows: two grids, stored as a mesh (200).
write("ft2_parts.csv", header(2) + rows_text(grid_rows(3, 2)) + "<\n" + rows_text(grid_rows(2, 2)) + "<\n")
# 3: grid with one value per point; comments and blank lines between rows.
g3 = grid_rows(3, 3, lambda x, y: [x * 10 + y])
write("ft3_grid.csv", header(3) + "% comment\n" + rows_text(g3[:4]) + "\n! note\n" + rows_text(g3[4:]) +
      "[GraphDraw]\nDrawType=1\n")
# 4: start and step of x and y, then the z matrix.
write("ft4_steps.csv", header(4) + "0,0.5\n10,2\n1,2,3\n4,5,6\n")
# 5: points with vectors; 6: vector and value.
write("ft5_vectors.csv", header(5) + "0,0,0,1,0,0\n1,0,0,0,1,0\n2,1,0,0,0,1\n")
write("ft6_vectors.csv", header(6) + "0,0,0,1,0,0,5\n1,0,0,0,1,0,6\n2,1,0,0,0,1,7\n")
# 23: grid in file order with two values; 24: six values.
write("ft23_grid.csv", header(23) + rows_text(grid_rows(3, 2, lambda x, y: [x, y])))
write("ft24_ellipses.csv", header(24) + rows_text(grid_rows(2, 2, lambda x, y: [1, 2, 3, 4, 5, 6])))
# 32: segments sharing ends; 33 with a value per end.
write("ft32_segments.csv", header(32) + "0,0,0,1,0,0\n1,0,0,1,1,0\n")
write("ft33_segments.csv", header(33) + "0,0,0,1,0,0,1,2\n1,0,0,1,1,0,3,4\n")
# 52: colour points, components clamped to 0..1.
write("ft52_colours.csv", header(52) + "0,0,0,1.7,0.5,-0.2,1\n1,2,3,0,0,0,0\n")
# 53: labelled points.
write("ft53_labels.csv", header(53) + "0,0,0,alpha,12,1,0,0\n1,1,1,beta,10,0,1,0\n")
# 102 and 103 with a FormatType row, and without one (column count).
tri = [[0, 0, 1], [2, 0, 2], [0, 2, 3], [2, 2, 4], [1, 1, 5]]
write("ft102_header.csv", header(102) + rows_text(tri))
write("ft102_noheader.csv", rows_text(tri))
write("ft103_noheader.csv", rows_text([r + [r[2] * 2] for r in tri]))
# 112: two planar parts with their normals; 113 with values.
write("ft112_planes.csv", header(112) + "0,0,1\n0,0,0\n1,0,0\n0,1,0\n1,1,0\n<\n1,0,0\n5,0,0\n5,1,0\n5,0,1\n")
write("ft113_planes.csv", header(113) + "0,0,0\n0,0,1\n0,0,0,1\n1,0,0,2\n0,1,0,3\n1,1,0,4\n")
# 200: points, elements, values per point and two named arrays.
write("ft200_mesh.csv", header(200) +
      "<point>\n0,0,0\n1,0,0\n0,1,0\n1,1,0\n"
      "<element>\n0,1,2\n1,3,2\n"
      "<data>\n1\n2\n3\n4\n"
      "<data_array>\nName=Depth, metres\n5\n6\n7\n8\n"
      "<data_array>\nName=Speed\n0.5\n0.6\n0.7\n0.8\n")
# 200 with named arrays only.
write("ft200_arrays.csv", header(200) +
      "<point>\n0,0,0\n1,0,0\n0,1,0\n<element>\n0,1,2\n"
      "<data_array>\nName=A\n1\n2\n3\n<data_array>\nB\n4\n5\n6\n")
# 201: numbered points, elements by number, data by number.
write("ft201_numbered.csv", header(201) +
      "<point>\n101,0,0,0\n102,1,0,0\n103,0,1,0\n<element>\n101,102,103\n<data>\n102,5.0\n")
# 210: one value per element.
write("ft210_elements.csv", header(210) +
      "<point>\n0,0,0\n1,0,0\n0,1,0\n1,1,0\n<element>\n0,1,2\n1,3,2\n<data>\n7\n8\n")
# 300: a CAD file named by the first data row.
write("ft300_cad.csv", header(300) + "drawings/plan view.dxf\n")

# numpy savetxt: a headerless 4-column table (default format and blank
# delimiter), and a FormatType 3 table with its header lines and a comma.
rng = np.random.default_rng(3)
xyzv = rng.random((20, 4))
buf = io.StringIO()
np.savetxt(buf, xyzv)
write("numpy_savetxt_4col.txt", buf.getvalue())
xy = np.array([[x, y, x * y, x + y] for y in range(3) for x in range(3)], dtype=float)
buf = io.StringIO()
np.savetxt(buf, xy, delimiter=",", fmt="%.6e", header="FormatType,3\nfrom numpy\n", comments="")
write("numpy_savetxt_ft3.csv", buf.getvalue())

# Python's csv module: CR LF line ends, FormatType 5.
buf = io.StringIO()
w = csv.writer(buf)
w.writerow(["FormatType", 5])
w.writerow(["python csv"])
w.writerow([])
for i in range(4):
    w.writerow([float(i), 0.0, 0.0, 1.0, 0.0, float(i)])
write("python_csv_ft5.csv", buf.getvalue(), newline="")

# LibreOffice-style export of a FormatType 200 sheet with the default filter
# options: byte-order mark, CR LF, only cells holding a separator quoted,
# every row padded to the widest row with empty fields.
rows = [["FormatType", "200", ""], ["exported sheet, page 1", "", ""], ["", "", ""], ["<point>", "", ""],
        ["0", "0", "0"], ["1", "0", "0"], ["0", "1", "0"], ["<element>", "", ""], ["0", "1", "2"],
        ["<data_array>", "", ""], ["Name=Heat", "", ""], ["1.5", "", ""], ["2.5", "", ""], ["3.5", "", ""]]
lines = [",".join('"%s"' % c if "," in c else c for c in r) for r in rows]
write("libreoffice_ft200.csv", "\ufeff" + "\r\n".join(lines) + "\r\n", newline="")

# A label file written by the Windows program: CP932 text.
write("ft53_cp932.csv", header(53) + "0,0,0,測点,12,1,0,0\n", encoding="cp932")

# pandas (python3-pandas) writes a missing value as an empty field: a
# FormatType 5 table of vectors with one vector component missing, comma,
# semicolon and TAB separated, and one of pandas' own header rows.
import pandas as pd

frame = pd.DataFrame({"x": [0.0, 1.0, 2.0, 3.0], "y": [0.0, 0.0, 1.0, 1.0], "z": [0.5, 1.5, 2.5, 3.5],
                      "vx": [1.0, 0.0, 1.0, 0.0], "vy": [0.0, float("nan"), 2.0, 0.0],
                      "vz": [0.0, 1.0, 0.0, 4.0]})
for name, sep in (("pandas_ft5_missing.csv", ","), ("pandas_ft5_missing_semicolon.csv", ";"),
                  ("pandas_ft5_missing_tab.txt", "\t")):
    buf = io.StringIO()
    buf.write("FormatType%s5\nwritten by pandas\n\n" % sep)
    frame.to_csv(buf, sep=sep, index=False, header=False)
    write(name, buf.getvalue())
frame.to_csv(os.path.join(HERE, "pandas_header.csv"), index=False)
