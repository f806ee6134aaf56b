#include "import/VtpReader.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

std::vector<std::vector<int>> VtpElements(const ModelData& m) {
  std::vector<std::vector<int>> out;
  for (const ElementRecord& e : m.Elements) out.push_back({e.Type, e.Node[0], e.Node[1], e.Node[2], e.Node[3]});
  return out;
}

// Files of VTK's own XML writer in ASCII form.
TEST(VtpReader, IndependentFixtures) {
  const struct {
    const char* file;
    int formatType;
    int points;
    std::vector<std::vector<int>> elements;
    const char* array;
    int kind;
    std::vector<double> values;
  } cases[] = {
      // Polys: three triangles kept, the quad split into two; the scalar point
      // array is read, the vector one is not.
      {"vtk/triangles.vtp", 200, 5,
       {{20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}, {20, 2, 4, 3, 0}, {20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}}, "height", 0,
       {0, 0, 0, 0.5, -1}},
      // Every cell section is read, each element with the value of its cell.
      {"vtk/lines_and_polys.vtp", 210, 4, {{10, 0, 1, 0, 0}, {10, 1, 2, 0, 0}, {20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}},
       "cellid", 5, {0, 1, 2, 3}},
      {"vtk/verts.vtp", 200, 3, {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}}, "w", 0, {1, 2, 3}},
      // Polylines give their segments, never a triangle.
      {"vtk/polylines.vtp", 210, 6,
       {{10, 0, 1, 0, 0}, {10, 1, 2, 0, 0}, {10, 2, 3, 0, 0}, {10, 3, 4, 0, 0}, {10, 4, 5, 0, 0}}, "cellid", 5,
       {5, 5, 6, 6, 6}},
      // A Verts cell gives one point element per point; the triangles stay.
      {"vtk/verts_and_polys.vtp", 210, 4,
       {{0, 3, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}}, "cellid", 5,
       {1, 2, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(c.file), messages, true, true)) << c.file;
    EXPECT_EQ(d.GetDataKind(), 5);
    EXPECT_EQ(d.FormatType, c.formatType) << c.file;
    const ModelData& m = d.Model.Entities.First()->Model;
    EXPECT_EQ(m.PointCount(), c.points) << c.file;
    EXPECT_EQ(VtpElements(m), c.elements) << c.file;
    ASSERT_EQ(m.DataArrays.Count(), 1) << c.file;
    const DataArray& a = m.DataArrays.Items[0];
    EXPECT_EQ(a.Name, c.array) << c.file;
    EXPECT_EQ(a.Kind, c.kind) << c.file;
    EXPECT_EQ(a.Components, 1);
    EXPECT_EQ(a.ValueCount, static_cast<int>(c.values.size()));
    EXPECT_EQ(a.Values, c.values) << c.file;
  }
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("vtk/triangles.vtp"), messages, true, true));
  const double* p = d.Model.Entities.First()->Model.Points.Point(4);
  EXPECT_EQ(p[0], 1.0);
  EXPECT_EQ(p[1], 3.0);
  EXPECT_EQ(p[2], -1.0);
}

// VTK's writer's sphere with every RangeMin and RangeMax removed, as some
// simulation tools write their arrays: read as VTK's reader reads it (14
// points, 24 triangles, its box and the "Elevation" values). The points'
// InformationKey values are no coordinates.
TEST(VtpReader, ArraysWithoutRanges) {
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("vtk/noranges.vtp"), messages, true, true));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(d.FormatType, 200);
  const ModelData& m = d.Model.Entities.First()->Model;
  ASSERT_EQ(m.PointCount(), 14);
  ASSERT_EQ(m.Elements.size(), 24u);
  for (const ElementRecord& e : m.Elements) EXPECT_EQ(e.Type, 20);
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  for (int i = 0; i < m.PointCount(); ++i)
    for (int k = 0; k < 3; ++k) {
      box[2 * k] = std::min(box[2 * k], m.Points.Point(i)[k]);
      box[2 * k + 1] = std::max(box[2 * k + 1], m.Points.Point(i)[k]);
    }
  const double vtkBox[6] = {-0.4330126941204071, 0.4330126941204071, -0.375, 0.375, -0.5, 0.5};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], vtkBox[k], 1e-7) << k;
  ASSERT_EQ(m.DataArrays.Count(), 1);
  EXPECT_EQ(m.DataArrays.Items[0].Name, "Elevation");
  EXPECT_EQ(m.DataArrays.Items[0].Values,
            (std::vector<double>{1, 0, 0.75, 0.25, 0.75, 0.25, 0.75, 0.25, 0.75, 0.25, 0.75, 0.25, 0.75, 0.25}));
}

// A file of two pieces (VTK's writer asked for two) is read whole, as VTK's
// own reader reads it; each piece's cells stay on its own points.
TEST(VtpReader, EveryPieceIsRead) {
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("vtk/pieces.vtp"), messages, true, true));
  EXPECT_TRUE(messages.empty());
  const ModelData& m = d.Model.Entities.First()->Model;
  ASSERT_EQ(m.PointCount(), 10);
  ASSERT_EQ(m.ElementCount(), 8);
  const double box[6] = {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m.Points.BoundingBox[i], box[i], 1e-6) << i;
  for (int e = 0; e < 8; ++e) {
    const ElementRecord& r = m.Elements[e];
    EXPECT_EQ(r.Type, 20);
    const int low = e < 4 ? 0 : 5;  // four triangles on each piece's five points
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(r.Node[k], low) << e;
      EXPECT_LT(r.Node[k], low + 5) << e;
    }
  }
  // The elevation from z = -0.5 to 0.5 is z + 0.5 at every point of both pieces.
  ASSERT_EQ(m.DataArrays.Count(), 1);
  const DataArray& a = m.DataArrays.Items[0];
  EXPECT_EQ(a.Name, "Elevation");
  ASSERT_EQ(a.ValueCount, 10);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(a.Values[i], m.Points.Point(i)[2] + 0.5, 1e-6) << i;
}

// Polygons of more than three corners and triangle strips give as many
// triangles as VTK's own vtkTriangleFilter makes of the same file.
TEST(VtpReader, PolygonsAndStripsBecomeTriangles) {
  const struct {
    const char* file;
    int triangles;
  } cases[] = {{"vtk/cylinder.vtp", 28}, {"vtk/strips.vtp", 12}};
  for (const auto& c : cases) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(c.file), messages, true, true)) << c.file;
    const ModelData& m = d.Model.Entities.First()->Model;
    int triangles = 0;
    for (const ElementRecord& e : m.Elements) {
      EXPECT_EQ(e.Type, 20) << c.file;
      triangles += e.Type == 20;
    }
    EXPECT_EQ(triangles, c.triangles) << c.file;
  }
  // The strips' triangles all face one way: the plane's normal is +z.
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("vtk/strips.vtp"), messages, true, true));
  const ModelData& m = d.Model.Entities.First()->Model;
  for (const ElementRecord& e : m.Elements) {
    const double* a = m.Points.Point(e.Node[0]);
    const double* b = m.Points.Point(e.Node[1]);
    const double* c = m.Points.Point(e.Node[2]);
    const double z = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    EXPECT_GT(z, 0.0);
  }
}

// A piece with the given points, Polys connectivity and offsets, and extra
// data sections.
std::string Piece(int points, const std::string& coords, const std::string& connectivity, const std::string& offsets,
                  int polys, const std::string& data = "", const std::string& connectivityAttrs = " RangeMin=\"0\" RangeMax=\"9\"") {
  return "<?xml version=\"1.0\"?>\n<VTKFile type=\"PolyData\">\n <PolyData>\n  <Piece NumberOfPoints=\"" +
         std::to_string(points) + "\" NumberOfPolys=\"" + std::to_string(polys) + "\">\n" + data +
         "   <Points><DataArray NumberOfComponents=\"3\" format=\"ascii\">" + coords +
         "</DataArray></Points>\n   <Polys>\n    <DataArray Name=\"connectivity\" format=\"ascii\"" +
         connectivityAttrs + ">" + connectivity +
         "</DataArray>\n    <DataArray Name=\"offsets\" format=\"ascii\" RangeMin=\"0\" RangeMax=\"9\">" + offsets +
         "</DataArray>\n   </Polys>\n  </Piece>\n </PolyData>\n</VTKFile>\n";
}

std::string Array(const char* name, const std::string& values, const char* extra = "") {
  return std::string("<DataArray Name=\"") + name + "\" RangeMin=\"0\" RangeMax=\"1\"" + extra + ">" + values +
         "</DataArray>";
}

TEST(VtpReader, CellsAndArraysChecked) {
  const std::string square = "0 0 0  1 0 0  1 1 0  0 1 0";
  const struct {
    const char* name;
    std::string xml;
    bool ok;
    std::vector<std::vector<int>> elements;
    std::vector<std::string> arrays;  // names read
    std::vector<double> firstValues;
  } cases[] = {
      {"14 values for 4 points", Piece(4, square + " 7 7", "0 1 2", "3", 1), true, {{20, 0, 1, 2, 0}}, {}, {}},
      {"11 values for 4 points", Piece(4, "0 0 0 1 0 0 1 1 0 0 1", "0 1 2", "3", 1), false, {}, {}, {}},
      {"quads only", Piece(4, square, "0 1 2 3", "4", 1), true, {{20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}}, {}, {}},
      // RangeMin and RangeMax are optional, on cell arrays and data arrays alike.
      {"connectivity without ranges", Piece(4, square, "0 1 2", "3", 1, "", ""), true, {{20, 0, 1, 2, 0}}, {}, {}},
      {"offset beyond the connectivity", Piece(4, square, "0 1 2", "3 6", 2), false, {}, {}, {}},
      {"offsets going back", Piece(4, square, "0 1 2 2 3 0", "3 2 6", 3), false, {}, {}, {}},
      // A cell naming a point that doesn't exist is dropped, and so is its value.
      {"index out of range",
       Piece(4, square, "0 1 2 2 3 9 2 3 0", "3 6 9", 3,
             "<CellData>" + Array("c", "10 11 12") + "</CellData>"),
       true, {{20, 0, 1, 2, 0}, {20, 2, 3, 0, 0}}, {"c"}, {10, 12}},
      // Empty cells go with their cell values; a quad's two triangles keep its value.
      {"dropped cells drop their values",
       Piece(4, square, "0 1 2 3 0 1 2", "4 4 7", 3, "<CellData>" + Array("c", "5 6 7") + "</CellData>"), true,
       {{20, 0, 1, 2, 0}, {20, 0, 2, 3, 0}, {20, 0, 1, 2, 0}}, {"c"}, {5, 5, 7}},
      // Arrays whose length differs from the points are left out.
      {"point array lengths",
       Piece(4, square, "0 1 2", "3", 1,
             "<PointData>" + Array("short", "1 2 3") + Array("good", "1 2 3 4") +
                 Array("vector", "1 2 3 4 5 6 7 8 9 10 11 12", " NumberOfComponents=\"3\"") + "</PointData>"),
       true, {{20, 0, 1, 2, 0}}, {"good"}, {1, 2, 3, 4}},
      {"cell array of the wrong length",
       Piece(4, square, "0 1 2", "3", 1, "<CellData>" + Array("c", "1 2") + "</CellData>"), true,
       {{20, 0, 1, 2, 0}}, {}, {}},
      {"array without RangeMax",
       Piece(4, square, "0 1 2", "3", 1, "<PointData><DataArray Name=\"x\" RangeMin=\"0\">1 2 3 4</DataArray></PointData>"),
       true, {{20, 0, 1, 2, 0}}, {"x"}, {1, 2, 3, 4}},
      {"binary form", Piece(4, "AAAAAAAA", "AAAA", "AAAA", 1), false, {}, {}, {}},
      {"malformed xml", "<VTKFile><PolyData><Piece NumberOfPoints=\"1\">", false, {}, {}, {}},
      {"empty", "", false, {}, {}, {}},
      {"negative point count", Piece(-3, square, "0 1 2", "3", 1), false, {}, {}, {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("case.vtp");
    WriteBytes(path, c.xml);
    CGeometry_Mesh mesh;
    ASSERT_EQ(ReadVtpFile(path, mesh), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(VtpElements(mesh.Model), c.elements) << c.name;
    std::vector<std::string> names;
    for (const DataArray& a : mesh.Model.DataArrays.Items) names.push_back(a.Name);
    EXPECT_EQ(names, c.arrays) << c.name;
    if (!c.arrays.empty()) {
      EXPECT_EQ(mesh.Model.DataArrays.Items[0].Values, c.firstValues) << c.name;
    }
  }
}

// The writer's default (appended raw data) and its inline binary form are
// refused with a message that says which form is read; so is broken XML.
TEST(VtpReader, FailedLoadsSayWhy) {
  const std::string ascii = "VTK files are read in ASCII form; this file holds binary or appended data";
  for (const char* file : {"appended.vtp", "binary.vtp"}) {
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(DataPath(std::string("vtk/") + file), messages, true, true)) << file;
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + std::string(file) + ": " + ascii + "."});
  }
  TempDir dir;
  const struct {
    std::string xml;
    std::string reason;
  } cases[] = {
      {"<VTKFile><PolyData><Piece NumberOfPoints=\"1\">",
       "the XML is not well formed (line 1: the document ends inside an element)"},
      {"<VTKFile>\n<PolyData></Piece></VTKFile>",
       "the XML is not well formed (line 2: an end tag that doesn't match its start tag)"},
      {std::string(300, '<'), "the XML is not well formed (line 1: a malformed start tag)"},
      {"<VTKFile type=\"PolyData\"><PolyData/></VTKFile>", "no PolyData piece with points and cells was found"},
      {Piece(4, "0 0 0 1 0 0 1 1 0 0 1", "0 1 2", "3", 1),
       "the arrays don't match the counts the file declares (points)"},
      {Piece(4, "0 0 0 1 0 0 1 1 0 0 1 0", "0 1 2", "3 6", 2),
       "the arrays don't match the counts the file declares (Polys)"},
      // Cells declared and an array of them missing or empty.
      {Piece(4, "0 0 0 1 0 0 1 1 0 0 1 0", "0 1 2", "", 1),
       "a cell section lacks an array it needs, or its values (Polys: offsets)"},
      {Piece(4, "0 0 0 1 0 0 1 1 0 0 1 0", "", "3", 1),
       "a cell section lacks an array it needs, or its values (Polys: connectivity)"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("case.vtp");
    WriteBytes(path, c.xml);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(path, messages, true, true)) << c.reason;
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read case.vtp: " + c.reason + "."});
  }
  // Nesting deeper than the reader's limit is an error, not a deep recursion.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  const std::string path = dir.File("deep.vtp");
  WriteBytes(path, deep);
  CGeometry_Mesh mesh;
  ReadStatus status;
  EXPECT_FALSE(ReadVtpFile(path, mesh, &status));
  EXPECT_EQ(status.Detail, "line 1: elements nested too deep");
}

TEST(VtpReader, Tokens) {
  std::vector<std::string_view> tokens;
  EXPECT_TRUE(SplitVtpTokens(" 1,2\"3;4\t5\r\n6 ", tokens));
  EXPECT_EQ(tokens, (std::vector<std::string_view>{"1", "2", "3", "4", "5", "6"}));
  EXPECT_FALSE(SplitVtpTokens(" \n\t ", tokens));
}

}  // namespace
