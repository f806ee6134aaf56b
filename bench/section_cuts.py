# Reference of bench_section_cuts: VTK's vtkCutter cutting the same grid
# surface with the same ten planes. Prints the median cut seconds and the
# number of line cells.
import sys
import time

import numpy as np
from vtkmodules.util import numpy_support
from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPlane, vtkPolyData
from vtkmodules.vtkFiltersCore import vtkCutter

n = int(sys.argv[1])
levels = [float(v) for v in sys.argv[2:]]
x = np.linspace(0.0, 1.0, n)
X, Y = np.meshgrid(x, x)
Z = np.sin(6 * X) * np.cos(5 * Y)
points = vtkPoints()
points.SetData(numpy_support.numpy_to_vtk(np.column_stack([X.ravel(), Y.ravel(), Z.ravel()]), deep=True))
j, i = np.mgrid[0 : n - 1, 0 : n - 1]
a = (j * n + i).ravel()
b, c = a + 1, a + n
d = c + 1
tris = np.empty((2 * a.size, 3), dtype=np.int64)
tris[0::2] = np.column_stack([a, b, d])
tris[1::2] = np.column_stack([a, d, c])
cells = vtkCellArray()
offsets = numpy_support.numpy_to_vtkIdTypeArray(np.arange(0, tris.size + 1, 3, dtype=np.int64), deep=True)
connectivity = numpy_support.numpy_to_vtkIdTypeArray(tris.ravel(), deep=True)
cells.SetData(offsets, connectivity)
surface = vtkPolyData()
surface.SetPoints(points)
surface.SetPolys(cells)

plane = vtkPlane()
plane.SetOrigin(0.0, 0.0, 0.0)
plane.SetNormal(0.0, 0.0, 1.0)
cutter = vtkCutter()
cutter.SetInputData(surface)
cutter.SetCutFunction(plane)
cutter.SetNumberOfContours(len(levels))
for k, v in enumerate(levels):
    cutter.SetValue(k, v)
times = []
for run in range(3):
    cutter.Modified()
    t = time.perf_counter()
    cutter.Update()
    times.append(time.perf_counter() - t)
times.sort()
print(times[1], cutter.GetOutput().GetNumberOfCells())
