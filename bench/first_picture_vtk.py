#!/usr/bin/python3
"""The reference of bench_first_picture: VTK reading a file and drawing its
first frame in an 800 x 600 window, as a user of VTK would show it.

first_picture_vtk.py stl|las|matrix FILE
prints "picture_ms frame_ms": from the start of the read to the end of the
first frame, and the median of ten later frames.
"""
import os
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from load_inputs import read_las  # noqa: E402


def stl(path):
    reader = vtk.vtkSTLReader()
    reader.SetFileName(path)
    normals = vtk.vtkPolyDataNormals()
    normals.SetInputConnection(reader.GetOutputPort())
    normals.Update()
    return elevation(normals.GetOutputPort(), normals.GetOutput().GetBounds())


def las(path):
    x, y, z = read_las(path)
    count = len(x)
    xyz = np.column_stack([x, y, z])
    points = vtk.vtkPoints()
    points.SetData(numpy_support.numpy_to_vtk(xyz, deep=False))
    cells = vtk.vtkCellArray()
    ids = np.arange(count, dtype=np.int64)
    cells.SetData(numpy_support.numpy_to_vtkIdTypeArray(np.arange(count + 1, dtype=np.int64), deep=True),
                  numpy_support.numpy_to_vtkIdTypeArray(ids, deep=True))
    poly = vtk.vtkPolyData()
    poly.SetPoints(points)
    poly.SetVerts(cells)
    source = vtk.vtkTrivialProducer()
    source.SetOutput(poly)
    return elevation(source.GetOutputPort(), poly.GetBounds(), keep=xyz)


def matrix(path):
    z = np.loadtxt(path, delimiter=",", skiprows=5)
    rows, cols = z.shape
    image = vtk.vtkImageData()
    image.SetDimensions(cols, rows, 1)
    image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(z.ravel(), deep=True))
    surface = vtk.vtkImageDataGeometryFilter()
    surface.SetInputData(image)
    warp = vtk.vtkWarpScalar()
    warp.SetInputConnection(surface.GetOutputPort())
    warp.SetScaleFactor(1.0)
    warp.Update()
    return colored(warp.GetOutputPort(), (float(z.min()), float(z.max())))


def elevation(port, bounds, keep=None):
    colours = vtk.vtkElevationFilter()
    colours.SetInputConnection(port)
    colours.SetLowPoint(0, 0, bounds[4])
    colours.SetHighPoint(0, 0, bounds[5])
    return colored(colours.GetOutputPort(), (0.0, 1.0), keep)


def colored(port, scalar_range, keep=None):
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(port)
    mapper.SetScalarRange(*scalar_range)
    actor = vtk.vtkActor()
    actor.SetMapper(mapper)
    actor.keep = keep  # the numpy arrays VTK's arrays point into
    return actor


def main():
    kind, path = sys.argv[1], sys.argv[2]
    # "same-view": the view of the program's picture instead of VTK's own
    # (straight down the z axis, the data at their own scales); its frames
    # are slow enough that four give a steady median.
    same_view = len(sys.argv) > 3 and sys.argv[3] == "same-view"
    frame_count = 4 if same_view else 10
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.SetSize(800, 600)
    renderer = vtk.vtkRenderer()
    window.AddRenderer(renderer)
    window.Render()  # the window exists before the data, as the program's does
    start = time.perf_counter()
    actor = {"stl": stl, "las": las, "matrix": matrix}[kind](path)
    renderer.AddActor(actor)
    renderer.ResetCamera()
    if same_view:
        # The program's picture: each axis scaled to the same length, seen
        # from a corner of the box as its default view is.
        b = actor.GetBounds()
        actor.SetScale(*(1.0 / max(b[2 * i + 1] - b[2 * i], 1e-30) for i in range(3)))
        renderer.ResetCamera()
        camera = renderer.GetActiveCamera()
        camera.Azimuth(-45.0)
        camera.Elevation(35.26)
        camera.OrthogonalizeViewUp()
        renderer.ResetCamera()
    window.Render()
    window.WaitForCompletion()
    picture = time.perf_counter() - start
    frames = []
    camera = renderer.GetActiveCamera()
    for _ in range(frame_count):
        camera.Azimuth(1.0)
        t = time.perf_counter()
        window.Render()
        window.WaitForCompletion()
        frames.append(time.perf_counter() - t)
    frames.sort()
    middle = frame_count // 2
    print(picture * 1000.0, (frames[middle - 1] + frames[middle]) / 2 * 1000.0)


main()
