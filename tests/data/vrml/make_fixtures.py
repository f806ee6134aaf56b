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
points).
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
for name, text in CHECKED.items():
    with open(name, "w") as f:
        f.write(text)

with open("expected.txt", "w") as f:
    f.write("# file actors points triangles box-source xmin xmax ymin ymax zmin zmax\n")
    for name in ("vtk_plain.wrl", "vtk_normals.wrl", "vtk_texcoords.wrl"):
        f.write(imported(name) + "\n")
    f.write(imported("vtk_turned.wrl", actors_box([turned])) + "\n")
    for name in CHECKED:
        f.write(imported(name, merged=True) + "\n")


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
