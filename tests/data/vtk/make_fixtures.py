#!/usr/bin/python3
"""Writes the VTK PolyData fixtures with VTK's own XML writer (Debian
python3-vtk9), in ASCII form.

triangles.vtp: 5 points, 3 triangles and 1 quad (Polys), a scalar point
array "height", a vector point array "velocity" and a scalar cell array
"cellid".
lines_and_polys.vtp: 4 points, 2 lines and 2 triangles; a scalar cell array
"cellid" (0..3 over lines then triangles) only, and a vector cell array.
verts.vtp: 3 points as Verts of one point each, scalar point array "w".
polylines.vtp: 6 points, Lines of 3 and 4 points, a scalar cell array
"cellid" (5, 6).
verts_and_polys.vtp: 4 points, Verts of one and of two points, 2 triangles,
a scalar cell array "cellid" (1..4).
appended.vtp, binary.vtp: triangles.vtp in the writer's default (appended,
raw) and its inline binary form.
cylinder.vtp: vtkCylinderSource (resolution 8, capped): 8 side quads and two
octagonal caps; vtkTriangleFilter makes 28 triangles of it.
strips.vtp: a 3 x 2 vtkPlaneSource triangulated and put through vtkStripper:
3 strips, which vtkTriangleFilter turns into 12 triangles.
pieces.vtp: a vtkSphereSource (4 x 3) with a scalar point array "Elevation",
written in two pieces; VTK's own reader gives 10 points, 8 triangles and the
box -0.5..0.5 on each axis.
"""
import vtk


def points(coords):
    p = vtk.vtkPoints()
    for c in coords:
        p.InsertNextPoint(*c)
    return p


def cells(lists):
    a = vtk.vtkCellArray()
    for ids in lists:
        a.InsertNextCell(len(ids))
        for i in ids:
            a.InsertCellPoint(i)
    return a


def scalars(name, values, components=1):
    a = vtk.vtkDoubleArray()
    a.SetName(name)
    a.SetNumberOfComponents(components)
    for v in values:
        if components == 1:
            a.InsertNextValue(v)
        else:
            a.InsertNextTuple(v)
    return a


def write(name, poly, mode="ascii"):
    w = vtk.vtkXMLPolyDataWriter()
    w.SetFileName(name)
    w.SetInputData(poly)
    if mode == "ascii":
        w.SetDataModeToAscii()
    elif mode == "binary":
        w.SetDataModeToBinary()
    w.Write()


pd = vtk.vtkPolyData()
pd.SetPoints(points([(0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0.5), (1, 3, -1)]))
pd.SetPolys(cells([[0, 1, 2], [0, 2, 3], [2, 4, 3], [0, 1, 2, 3]]))
pd.GetPointData().AddArray(scalars("height", [0.0, 0.0, 0.0, 0.5, -1.0]))
pd.GetPointData().AddArray(scalars("velocity", [(1, 0, 0)] * 5, 3))
pd.GetCellData().AddArray(scalars("cellid", [10.0, 11.0, 12.0, 13.0]))
write("triangles.vtp", pd)
write("appended.vtp", pd, "default")
write("binary.vtp", pd, "binary")

lp = vtk.vtkPolyData()
lp.SetPoints(points([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 1)]))
lp.SetLines(cells([[0, 1], [1, 2]]))
lp.SetPolys(cells([[0, 1, 2], [0, 2, 3]]))
lp.GetCellData().AddArray(scalars("vector", [(0, 0, 1)] * 4, 3))
lp.GetCellData().AddArray(scalars("cellid", [0.0, 1.0, 2.0, 3.0]))
write("lines_and_polys.vtp", lp)

vp = vtk.vtkPolyData()
vp.SetPoints(points([(0, 0, 0), (1, 2, 3), (-1, -2, -3)]))
vp.SetVerts(cells([[0], [1], [2]]))
vp.GetPointData().AddArray(scalars("w", [1.0, 2.0, 3.0]))
write("verts.vtp", vp)

pl = vtk.vtkPolyData()
pl.SetPoints(points([(0, 0, 0), (1, 0, 0), (1, 1, 0), (2, 1, 0), (2, 2, 1), (3, 2, 1)]))
pl.SetLines(cells([[0, 1, 2], [2, 3, 4, 5]]))
pl.GetCellData().AddArray(scalars("cellid", [5.0, 6.0]))
write("polylines.vtp", pl)

vq = vtk.vtkPolyData()
vq.SetPoints(points([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]))
vq.SetVerts(cells([[3], [0, 1]]))
vq.SetPolys(cells([[0, 1, 2], [0, 2, 3]]))
vq.GetCellData().AddArray(scalars("cellid", [1.0, 2.0, 3.0, 4.0]))
write("verts_and_polys.vtp", vq)

cy = vtk.vtkCylinderSource()
cy.SetResolution(8)
cy.SetHeight(2)
cy.SetRadius(1)
cy.CappingOn()
cy.Update()
write("cylinder.vtp", cy.GetOutput())

plane = vtk.vtkPlaneSource()
plane.SetResolution(3, 2)
tri = vtk.vtkTriangleFilter()
tri.SetInputConnection(plane.GetOutputPort())
stripper = vtk.vtkStripper()
stripper.SetInputConnection(tri.GetOutputPort())
stripper.Update()
write("strips.vtp", stripper.GetOutput())

def elevated_sphere(theta, phi):
    sphere = vtk.vtkSphereSource()
    sphere.SetThetaResolution(theta)
    sphere.SetPhiResolution(phi)
    elevation = vtk.vtkElevationFilter()
    elevation.SetInputConnection(sphere.GetOutputPort())
    elevation.SetLowPoint(0, 0, -0.5)
    elevation.SetHighPoint(0, 0, 0.5)
    return elevation


elevation = elevated_sphere(4, 3)
w = vtk.vtkXMLPolyDataWriter()
w.SetFileName("pieces.vtp")
w.SetInputConnection(elevation.GetOutputPort())
w.SetNumberOfPieces(2)
w.SetDataModeToAscii()
w.Write()

# noranges.vtp: a vtkSphereSource (6 x 4) with a scalar point array
# "Elevation" and a scalar cell array "cellid", in ASCII with every RangeMin
# and RangeMax attribute removed, as some simulation tools write their
# arrays; VTK's own reader reads it as it reads the file with them.
import re

elevation = elevated_sphere(6, 4)
elevation.Update()
sp = elevation.GetOutput()
ids = vtk.vtkDoubleArray()
ids.SetName("cellid")
for i in range(sp.GetNumberOfCells()):
    ids.InsertNextValue(float(i))
sp.GetCellData().AddArray(ids)
write("noranges.vtp", sp)
with open("noranges.vtp") as f:
    text = f.read()
text = re.sub(r' Range(Min|Max)="[^"]*"', "", text)
with open("noranges.vtp", "w") as f:
    f.write(text)
r = vtk.vtkXMLPolyDataReader()
r.SetFileName("noranges.vtp")
r.Update()
o = r.GetOutput()
e = o.GetPointData().GetArray("Elevation")
print("noranges.vtp: points", o.GetNumberOfPoints(), "polys", o.GetNumberOfPolys(), "bounds", o.GetBounds(),
      "Elevation", [e.GetValue(i) for i in range(o.GetNumberOfPoints())])
