#!/usr/bin/python3
"""Writes the VRML97 fixtures (Debian python3-vtk9).

Scenes written by VTK's vtkVRMLExporter:
  vtk_plain.wrl      a cone (no normals) and a moved and scaled cube of
                     triangles, two actors
  vtk_turned.wrl     the cube also turned 30 degrees about z
  vtk_normals.wrl    a sphere with point normals, moved
  vtk_texcoords.wrl  a sphere with normals and texture coordinates (VTK
                     writes no image for them)
  vtk_cylinder.wrl   a capped cylinder of resolution 8 as VTK makes it: 8
                     side quads and two octagonal caps (vtkTriangleFilter
                     makes 28 triangles of them)
expected.txt holds what VTK's own vtkVRMLImporter reads back from each
exported file: actors, points, triangles and the world bounding box
(x min, x max, y min, y max, z min, z max). The importer drops the rotation
of a Transform, so the box of vtk_turned.wrl comes from the exported actors'
points moved by their own matrices instead (marked "actors").

Hand-written scenes: defuse.wrl (DEF/USE of coordinates, appearance and
material), inline_main.wrl with inline_part.wrl (a Windows path in other
letter case), cycle_a.wrl <-> cycle_b.wrl (an Inline cycle), textured.wrl
with checker.png (ImageTexture and TextureTransform), picture_square.wrl
(a unit square showing checker.png through coordinates that follow the
points). instances.wrl places one cube 512 times by USE; nested_instances.wrl
holds the same cubes as USEs of groups of USEs, scale_orientation.wrl a
Transform with a scaleOrientation (expected.txt: see below), def_names.wrl
groups whose DEF names hold node types.
"""
import struct
import zlib

import vtk


def export(name, actors):
    renderer = vtk.vtkRenderer()
    for a in actors:
        renderer.AddActor(a)
    window = vtk.vtkRenderWindow()
    window.SetOffScreenRendering(1)
    window.AddRenderer(renderer)
    exporter = vtk.vtkVRMLExporter()
    exporter.SetRenderWindow(window)
    exporter.SetFileName(name)
    exporter.Write()


def actor(source, color=(1, 1, 1)):
    mapper = vtk.vtkPolyDataMapper()
    mapper.SetInputConnection(source.GetOutputPort())
    a = vtk.vtkActor()
    a.SetMapper(mapper)
    a.GetProperty().SetColor(*color)
    return a


def triangles(source):
    t = vtk.vtkTriangleFilter()
    t.SetInputConnection(source.GetOutputPort())
    return t


def without_normals(source):
    p = vtk.vtkPassArrays()
    p.SetInputConnection(source.GetOutputPort())
    p.RemoveArraysOn()
    p.AddPointDataArray("Normals")
    p.AddCellDataArray("Normals")
    return p


def actors_box(actors):
    box = vtk.vtkBoundingBox()
    for a in actors:
        a.GetMapper().Update()
        points = a.GetMapper().GetInput().GetPoints()
        matrix = a.GetMatrix()
        for i in range(points.GetNumberOfPoints()):
            box.AddPoint(matrix.MultiplyPoint(points.GetPoint(i) + (1.0,))[:3])
    bounds = [0.0] * 6
    box.GetBounds(bounds)
    return bounds


def imported(name, box=None, merged=False):
    importer = vtk.vtkVRMLImporter()
    importer.SetFileName(name)
    importer.Read()
    renderer = importer.GetRenderer()
    actors = renderer.GetActors()
    actors.InitTraversal()
    count = points = tris = 0
    for _ in range(actors.GetNumberOfItems()):
        a = actors.GetNextActor()
        data = a.GetMapper().GetInput()
        if data is None or data.GetNumberOfPolys() == 0:
            continue
        count += 1
        if merged:
            clean = vtk.vtkCleanPolyData()
            clean.SetInputData(data)
            clean.Update()
            points += clean.GetOutput().GetNumberOfPoints()
        else:
            points += data.GetNumberOfPoints()
        tris += data.GetNumberOfPolys()
    source = "actors" if box else "importer"
    box = box or renderer.ComputeVisiblePropBounds()
    return "%s %d %d %d %s %s" % (name, count, points, tris, source, " ".join("%.6f" % v for v in box))


cone = vtk.vtkConeSource()
cone.SetResolution(8)
cube = vtk.vtkCubeSource()
cube.SetXLength(2.0)
moved = actor(without_normals(triangles(cube)), (0.2, 0.4, 0.6))
moved.SetPosition(3.0, -1.0, 0.5)
moved.SetScale(1.0, 2.0, 0.5)
export("vtk_plain.wrl", [actor(without_normals(triangles(cone)), (1.0, 0.0, 0.0)), moved])
turned = actor(without_normals(triangles(cube)), (0.2, 0.4, 0.6))
turned.SetPosition(3.0, -1.0, 0.5)
turned.SetOrientation(0.0, 0.0, 30.0)
turned.SetScale(1.0, 2.0, 0.5)
export("vtk_turned.wrl", [turned])

sphere = vtk.vtkSphereSource()
sphere.SetThetaResolution(12)
sphere.SetPhiResolution(8)
ball = actor(sphere, (0.0, 1.0, 0.0))
ball.SetPosition(-2.0, 0.0, 1.0)
export("vtk_normals.wrl", [ball])

mapped = vtk.vtkTextureMapToSphere()
mapped.SetInputConnection(sphere.GetOutputPort())
export("vtk_texcoords.wrl", [actor(mapped)])

cylinder = vtk.vtkCylinderSource()
cylinder.SetResolution(8)
export("vtk_cylinder.wrl", [actor(cylinder)])

# Hand-written scenes that VTK's importer reads too: tokens split across
# lines, and normals that don't follow the points one each (indexed per
# corner, a single one, one per face). The importer splits points where
# normals differ; their points are counted after merging coincident ones.
CHECKED = {
    "free_form.wrl": '#VRML V2.0 utf8\n# Tokens split wherever white space may stand.\nDEF\nGround\nTransform\n{\n  translation\n    0 -1\n    0   # below the origin\n  children\n  [\n    Shape\n    {\n      appearance Appearance { material Material { diffuseColor\n        0.2 0.6\n        0.2 } }\n      geometry\n      IndexedFaceSet\n      {\n        solid FALSE ccw TRUE coord\n        DEF\n        GroundPoints\n        Coordinate\n        {\n          point\n          [\n            -600 0 -600,\n            600 0 -600,\n            600 0 600,\n            -600 0 600\n          ]\n        }\n        coordIndex\n        [ 0 1 2 -1\n          0 2 3 -1 ]\n      }\n    }\n    Shape{geometry IndexedFaceSet{coord Coordinate{point[0 0 0,1 0 0,0 1 0]}coordIndex[0,1,2,-1]}}\n  ]\n}\n',
    "normal_index.wrl": '#VRML V2.0 utf8\n# A cube whose normals are indexed per corner, one per side.\nShape {\n  geometry IndexedFaceSet {\n    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n    coordIndex [ 0 2 1 -1, 0 3 2 -1, 4 5 6 -1, 4 6 7 -1, 0 1 5 -1, 0 5 4 -1,\n                 1 2 6 -1, 1 6 5 -1, 2 3 7 -1, 2 7 6 -1, 3 0 4 -1, 3 4 7 -1 ]\n    normal Normal { vector [ 0 0 -1, 0 0 1, 0 -1 0, 1 0 0, 0 1 0, -1 0 0 ] }\n    normalIndex [ 0 0 0 -1, 0 0 0 -1, 1 1 1 -1, 1 1 1 -1, 2 2 2 -1, 2 2 2 -1,\n                  3 3 3 -1, 3 3 3 -1, 4 4 4 -1, 4 4 4 -1, 5 5 5 -1, 5 5 5 -1 ]\n  }\n}\n',
    "one_normal.wrl": '#VRML V2.0 utf8\n# A textured square of two triangles with a single normal.\nTransform {\n  translation 3 0 0\n  children [ Shape {\n    geometry IndexedFaceSet {\n      coord Coordinate { point [ 0 0 0, 2 0 0, 2 2 0, 0 2 0 ] }\n      coordIndex [ 0 1 2 -1, 0 2 3 -1 ]\n      normal Normal { vector [ 0 0 1 ] }\n      texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n    }\n  } ]\n}\n',
    "face_normals.wrl": '#VRML V2.0 utf8\n# A triangle with one normal per face.\nTransform {\n  translation 0 3 0\n  children [ Shape {\n    geometry IndexedFaceSet {\n      coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n      coordIndex [ 0 1 2 -1 ]\n      normalPerVertex FALSE\n      normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1 ] }\n    }\n  } ]\n}\n',
}
# 512 placements of one cube: the first placement DEFines it (a Transform
# of its own), the other 511 USE it.
CUBE = ("Shape { appearance Appearance { material Material { diffuseColor 0.8 0.3 0.1 } }\n"
        "  geometry IndexedFaceSet {\n"
        "    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n"
        "    coordIndex [ 0 2 1 -1, 0 3 2 -1, 4 5 6 -1, 4 6 7 -1, 0 1 5 -1, 0 5 4 -1,\n"
        "                 1 2 6 -1, 1 6 5 -1, 2 3 7 -1, 2 7 6 -1, 3 0 4 -1, 3 4 7 -1 ]\n"
        "  }\n}\n")


def placed(t, inner):
    return "Transform { translation %g %g %g children [ %s ] }\n" % (tuple(t) + (inner,))


CELLS = [(2 * i, 2 * j, 2 * k) for k in range(8) for j in range(8) for i in range(8)]
CHECKED["instances.wrl"] = (
    "#VRML V2.0 utf8\n# One cube placed 512 times: DEF once, USE 511 times.\n"
    + placed(CELLS[0], "DEF Cube Transform { children [\n" + CUBE + "] }")
    + "".join(placed(c, "USE Cube") for c in CELLS[1:]))

# Groups named the way a robot simulator names them: every DEF name holds a
# node type ("myShape_18" is a Group, "myViewpoint_2" a Transform), and a
# Coordinate whose DEF name holds "TextureCoordinate".
LINK = ("Shape { appearance DEF myMaterial_%d Appearance { material Material { diffuseColor 0.8 0.2 0.2 } }\n"
        "  geometry IndexedFaceSet {\n"
        "    coord DEF myTextureCoordinate_%d Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0, 0 0 1, 1 0 1, 1 1 1, 0 1 1 ] }\n"
        "    coordIndex [ 0 2 1 -1, 0 3 2 -1, 4 5 6 -1, 4 6 7 -1, 0 1 5 -1, 0 5 4 -1,\n"
        "                 1 2 6 -1, 1 6 5 -1, 2 3 7 -1, 2 7 6 -1, 3 0 4 -1, 3 4 7 -1 ]\n"
        "  }\n}\n")
CHECKED["def_names.wrl"] = (
    "#VRML V2.0 utf8\n# A robot of two links whose group names hold node types.\n"
    "DEF myShape_18 Group { children [\n" + LINK % (1, 1) + "] }\n"
    "DEF myViewpoint_2 Transform { translation 0 0 3 children [\n"
    "  DEF myTransform_3 Group { children [ DEF myInline_4 Group { children [\n" + LINK % (2, 2) + "] } ] }\n"
    "] }\n")

for name, text in CHECKED.items():
    with open(name, "w") as f:
        f.write(text)

# The same 512 cubes as instances of instances: a Group of a row of 8, a
# Group of 8 rows, 8 such layers. VTK's importer expands only the USEs of
# nodes that hold shapes, so the scene of instances.wrl is its reference.
row = ("DEF Row Group { children [\n" + "DEF Cube Transform { children [\n" + CUBE + "] }\n"
       + "".join(placed((2 * i, 0, 0), "USE Cube") for i in range(1, 8)) + "] }\n")
layer = "DEF Layer Group { children [\n" + row + "".join(placed((0, 2 * j, 0), "USE Row") for j in range(1, 8)) + "] }\n"
with open("nested_instances.wrl", "w") as f:
    f.write("#VRML V2.0 utf8\n# instances.wrl's cubes as USEs of a row, a layer and the block.\n" + layer
            + "".join(placed((0, 0, 2 * k), "USE Layer") for k in range(1, 8)))

# A cube scaled by 2 along axes turned 45 degrees about z (scaleOrientation),
# turned 90 degrees about x and moved, all about its center. VTK's importer
# drops rotations, so its box is computed here with numpy from the VRML97
# transform T C R SR S SR^-1 C^-1.
with open("scale_orientation.wrl", "w") as f:
    f.write("#VRML V2.0 utf8\n# scale 2 along the diagonal of x and y, turned 90 degrees about x.\n"
            "Transform {\n  translation 10 0 0\n  rotation 1 0 0 1.5707963267948966\n  center 0.5 0.5 0.5\n"
            "  scaleOrientation 0 0 1 0.7853981633974483\n  scale 2 1 1\n  children [\n" + CUBE + "  ]\n}\n")


def scale_orientation_box():
    import numpy as np

    def axis_rotation(axis, angle):
        x, y, z = np.asarray(axis, float) / np.linalg.norm(axis)
        k = np.array([[0, -z, y], [z, 0, -x], [-y, x, 0]])
        r = np.eye(4)
        r[:3, :3] = np.eye(3) + np.sin(angle) * k + (1 - np.cos(angle)) * k @ k
        return r

    def moved(v):
        m = np.eye(4)
        m[:3, 3] = v
        return m

    c = [0.5, 0.5, 0.5]
    sr = axis_rotation([0, 0, 1], np.pi / 4)
    m = (moved([10, 0, 0]) @ moved(c) @ axis_rotation([1, 0, 0], np.pi / 2) @ sr @ np.diag([2, 1, 1, 1])
         @ np.linalg.inv(sr) @ moved([-v for v in c]))
    corners = np.array([[x, y, z, 1] for x in (0, 1) for y in (0, 1) for z in (0, 1)]) @ m.T
    lo, hi = corners[:, :3].min(axis=0), corners[:, :3].max(axis=0)
    return [lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]]

with open("expected.txt", "w") as f:
    f.write("# file actors points triangles box-source xmin xmax ymin ymax zmin zmax\n")
    for name in ("vtk_plain.wrl", "vtk_normals.wrl", "vtk_texcoords.wrl"):
        f.write(imported(name) + "\n")
    f.write(imported("vtk_turned.wrl", actors_box([turned])) + "\n")
    for name in CHECKED:
        f.write(imported(name, merged=True) + "\n")
    f.write(imported("instances.wrl", merged=True).replace("instances.wrl", "nested_instances.wrl", 1) + "\n")
    f.write("scale_orientation.wrl 1 8 12 numpy " + " ".join("%.6f" % v for v in scale_orientation_box()) + "\n")


def png(name, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(name, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(rows)))
        f.write(chunk(b"IEND", b""))


# Top row red and green, bottom row blue and white.
png("checker.png", 2, 2, lambda x, y: [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)][2 * y + x])

HAND = {
    "defuse.wrl": """#VRML V2.0 utf8
Shape {
  appearance DEF Look Appearance {
    material DEF Red Material { diffuseColor 1 0 0 }
  }
  geometry IndexedFaceSet {
    coord DEF Grid Coordinate {
      point [ 0 0 0, 1 0 0, 2 0 0, 0 1 0, 1 1 0, 2 1 0 ]
    }
    coordIndex [ 0 1 4 3 -1 ]
  }
}
Transform {
  translation 0 0 5
  children [
    Shape {
      appearance USE Look
      geometry IndexedFaceSet {
        coord USE Grid
        coordIndex [ 1, 2, 5, -1, 1, 5, 4, -1 ]
      }
    }
    Shape {
      appearance Appearance { material USE Red }
      geometry IndexedFaceSet {
        coord USE Missing
        coordIndex [ 0 1 2 ]
      }
    }
  ]
}
""",
    "inline_main.wrl": """#VRML V2.0 utf8
Transform {
  translation 10 0 0
  children [ Inline { url "C:\\\\Scenes\\\\INLINE_PART.WRL" } ]
}
Inline { url [ "inline_part.wrl" ] }
""",
    "inline_part.wrl": """#VRML V2.0 utf8
Shape {
  geometry IndexedFaceSet {
    coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }
    coordIndex [ 0 1 2 -1 ]
  }
}
""",
    "cycle_a.wrl": """#VRML V2.0 utf8
Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ] } }
Inline { url "cycle_b.wrl" }
""",
    "cycle_b.wrl": """#VRML V2.0 utf8
Group { children [ Inline { url "cycle_a.wrl" } ] }
""",
    "textured.wrl": """#VRML V2.0 utf8
Shape {
  appearance Appearance {
    texture ImageTexture { url "checker.png" }
    textureTransform TextureTransform {
      translation 0.5 0
      rotation 1.5707963
      scale 2 3
    }
  }
  geometry IndexedFaceSet {
    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }
    coordIndex [ 0 1 2 3 -1 ]
    texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }
    texCoordIndex [ 0 1 2 3 -1 ]
  }
}
""",
    "picture_square.wrl": """#VRML V2.0 utf8
Shape {
  appearance Appearance { texture ImageTexture { url "checker.png" } }
  geometry IndexedFaceSet {
    coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }
    coordIndex [ 0 1 2 3 -1 ]
    texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }
  }
}
""",
}
for name, text in HAND.items():
    with open(name, "w") as f:
        f.write(text)
