# Reference of bench_pick: the same points as the benchmark made again, then
# a brute-force projection by numpy: every point mapped to graph space and
# through the model-view matrix, the points under the pick square kept and
# the nearest one (largest depth) taken. Prints the median seconds of the
# projection and selection, and the index found (-1 none).
import sys
import time

import numpy as np

shape = sys.argv[1]
values = [float(v) for v in sys.argv[2:]]
m = values[0:16]
scale = values[16:22:2]
offset = values[17:22:2]
px, py, r = values[22:25]

if shape == "cloud":
    columns, rows = 4000, 2500
    i = np.arange(columns * rows)
    x = (i % columns) / (columns - 1.0)
    y = ((i // columns) % rows) / (rows - 1.0)
else:
    side = 1000
    i = np.arange((side + 1) ** 2)
    x = (i % (side + 1)) / float(side)
    y = (i // (side + 1)) / float(side)
z = 0.1 * np.sin(7.0 * x) * np.cos(5.0 * y)


def pick():
    gx = x * scale[0] + offset[0]
    gy = y * scale[1] + offset[1]
    gz = z * scale[2] + offset[2]
    sx = m[0] * gx + m[4] * gy + m[8] * gz + m[12]
    sy = m[1] * gx + m[5] * gy + m[9] * gz + m[13]
    depth = m[2] * gx + m[6] * gy + m[10] * gz + m[14]
    inside = np.flatnonzero((np.abs(sx - px) <= r) & (np.abs(sy - py) <= r))
    if inside.size == 0:
        return -1
    return int(inside[np.argmax(depth[inside])])


times = []
found = -1
for run in range(5):
    t = time.perf_counter()
    found = pick()
    times.append(time.perf_counter() - t)
times.sort()
print(times[2], found)
