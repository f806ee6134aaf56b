// The geometry table of the binary document: the model data block's exact
// bytes, every entity kind back as it was written, and hostile tables.
#include "files/GeometryTable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>

#include "BinaryBytes.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "platform/SafeFileWriter.h"

using mirvex::test::Compressed;
using mirvex::test::FirstDifference;
using mirvex::test::Int;
using mirvex::test::ReadBytes;
using mirvex::test::RawBytes;
using mirvex::test::Real;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Reads a table from a body made of `bytes`; the reason on failure.
bool ReadTable(const TempDir& dir, const std::string& bytes, GeometryList& list, BinaryFailure* failure = nullptr) {
  // Each call in a test writes the same file name in that test's folder, so a table has to be read
  // before the next one is made.
  const std::string path = dir.File("table.bin");
  WriteBytes(path, Compressed(bytes));
  BinaryInStream in;
  // The helper returns a bool, so it can't use ASSERT, which needs a void function. A file that
  // fails to open is reported here, BeginBody is then skipped, and the read below still runs.
  EXPECT_TRUE(in.Open(path) && in.BeginBody());
  const bool ok = ReadGeometryTable(in, list);
  // The stream's reason is copied whether or not the read succeeded, so it overwrites whatever
  // value the caller set before the call.
  if (failure) *failure = in.Failure;
  return ok;
}

// Gives the mesh the unit square in the plane z = 0: points 0 to 3 are (0,0), (1,0), (0,1) and
// (1,1), and the two triangles share the edge from 1 to 2. Type 20 uses three nodes, so the fourth
// slot of each element is filler that never reaches the written bytes.
void SetSquare(CGeometry& mesh) {
  ModelData& m = mesh.Model;
  m.Points.Points = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  m.Elements = {{20, {0, 1, 2, 0}}, {20, {1, 3, 2, 0}}};
}

// Builds the expected block by hand and compares it byte by byte, so a change to the order or
// width of any field shows up here. The order is layer number, number of counts, the ten counts,
// colour, points, then elements as a type followed by its nodes.
TEST(GeometryTable, MeshBlockHasItsExactBytes) {
  TempDir dir;
  CGeometry_Mesh mesh;
  mesh.LayerNumber = 3;
  mesh.Color[0] = 0.5;
  SetSquare(mesh);
  std::string expected = Int(3) + Int(10) + Int(4) + Int(0) + Int(0) + Int(2);
  for (int i = 0; i < 6; ++i) expected += Int(0);
  // Only the first colour component was set above; 0.8 and 0.0 are the values a new mesh already
  // has.
  expected += Real(0.5) + Real(0.8) + Real(0.0);
  for (double v : mesh.Model.Points.Points) expected += Real(v);
  expected += Int(20) + Int(0) + Int(1) + Int(2) + Int(20) + Int(1) + Int(3) + Int(2);
  const std::string block = RawBytes(dir, [&](BinaryOutStream& o) { WriteGraphDataArrays(o, mesh); });
  // The sizes are layer 4, number of counts 4, ten counts 40, colour 3 x 8 = 24, four points 4 x 3
  // x 8 = 96, and two triangles 2 x (1 + 3) x 4 = 32, which makes 200 bytes.
  EXPECT_EQ(block.size(), 4u + 4 + 40 + 24 + 96 + 32);
  EXPECT_EQ(block, expected);

  // Node counts by type: a quadrilateral four, a point one, an unknown code none.
  mesh.Model.Elements = {{30, {0, 1, 2, 3}}, {0, {2, 0, 0, 0}}, {99, {0, 0, 0, 0}}};
  const std::string quad = RawBytes(dir, [&](BinaryOutStream& o) { WriteGraphDataArrays(o, mesh); });
  // The tail holds 5 integers for the quadrilateral, 2 for the point and 1 for the unknown type,
  // so 8 x 4 = 32 bytes. The unknown type keeps its code but loses its node slots.
  EXPECT_EQ(quad.substr(quad.size() - 32),
            Int(30) + Int(0) + Int(1) + Int(2) + Int(3) + Int(0) + Int(2) + Int(99));

  // A value array of 3 components and 5 tuples: name, 5, 3, kind, 15 reals.
  mesh.Model.Elements.clear();
  // Allocate takes tuples before components. The array has 5 tuples although the mesh has 4
  // points, and it is written with its own count.
  DataArray a;
  a.Allocate(5, 3, kArrayVector);
  a.Name = "v";
  mesh.Model.DataArrays.Items.push_back(a);
  const std::string arrays = RawBytes(dir, [&](BinaryOutStream& o) { WriteGraphDataArrays(o, mesh); });
  // With no elements left, the arrays start right after the points, at 8 + 40 + 24 + 96 = 168. The
  // last integer is the index of the current array, which follows the data of the last array.
  EXPECT_EQ(arrays.substr(8 + 40 + 24 + 96), Str("v") + Int(5) + Int(3) + Int(1) + std::string(15 * 8, '\0') + Int(0));
}

// Every kind with every piece filled.
void BuildAllKinds(GeometryList& list) {
  auto* point = static_cast<CGeometry_Point*>(list.AddNew(GeometryPoint));
  point->Model.Points.Points = {1, 2, 3};
  point->Model.Points.PointNumbers = {77};
  point->Model.Points.Labels = {PointLabel{"A 点", 12, {0.5, 0.25, 1.0}}};

  auto* mesh = list.AddNew(GeometryMesh);
  SetSquare(*mesh);
  ModelData& m = mesh->Model;
  // Normals are set for points 0 and 3 and for element 1 only. The gaps are deliberate input: the
  // read-back test checks that an unset normal is still unset, not turned into a zero vector.
  m.PointNormals.Allocate(4);
  const double up[3] = {0, 0, 1};
  m.PointNormals.Set(0, up);
  m.PointNormals.Set(3, up);
  m.ElementNormals.Allocate(2);
  m.ElementNormals.Set(1, up);
  DataArray values;
  values.Allocate(4, 2, kArrayTwoValues);
  values.Values = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two arrays of different kinds with the second one current, so an index that fell back to 0
  // would be noticed.
  m.DataArrays.Items = {DataArray(), values};
  m.DataArrays.Items[0].Allocate(4, 1, kArrayValue);
  m.DataArrays.Items[0].Name = "Data";
  m.CurrentDataArrayIndex = 1;
  // The coordinates are pairs, four of them, so the mesh's own elements with indices 0 to 3 are
  // valid texture elements too.
  m.TextureCoords = {0, 0, 1, 0, 0, 1, 1, 1};
  m.TextureElements = m.Elements;
  m.TextureImage.SetFileName("tex.png");
  m.TextureImage.Width = 1;
  m.TextureImage.Height = 2;
  // A 1 x 2 image with four bytes per pixel gives 1 x 2 x 4 = 8 bytes.
  m.TextureImage.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  mesh->LayerNumber = 2;

  auto* line = static_cast<CGeometry_Line*>(list.AddNew(GeometryLine));
  line->End[0] = 4;
  auto* poly = static_cast<CGeometry_PolyLine*>(list.AddNew(GeometryPolyLine));
  // The segments form a geometry list of their own, so a polyline can mix lines and arcs, and its
  // table is nested inside the outer one.
  static_cast<CGeometry_Line*>(poly->Segments.AddNew(GeometryLine))->Start[1] = 2;
  auto* arc = static_cast<CGeometry_Circle*>(poly->Segments.AddNew(GeometryCircle));
  arc->Radius = 2;
  arc->EndAngle = 1.5;
  auto* ellipse = static_cast<CGeometry_Ellipse*>(list.AddNew(GeometryEllipse));
  ellipse->MajorRadius = 3;
  ellipse->MinorRadius = 1;
  ellipse->Frame.Origin[2] = -1;
  auto* curve = static_cast<CGeometry_NurbsCurve*>(list.AddNew(GeometryNurbsCurve));
  // The knot counts of the curve and the surfaces here equal degree + control points - 1. This
  // curve has 2 + 3 - 1 = 4 knots, and the surface below has 1 + 2 - 1 = 2 in U and 2 + 3 - 1 = 4
  // in V.
  curve->Init(true, 2, 3);
  for (int i = 0; i < 3; ++i) {
    const double p[3] = {double(i), double(i * i), 0.5};
    curve->SetControlPoint(i, p);
    // SetWeight and SetKnot take the value first and the index second, the reverse of
    // SetControlPoint.
    curve->SetWeight(1.0 + i, i);
  }
  for (int k = 0; k < 4; ++k) curve->SetKnot(k < 2 ? 0.0 : 1.0, k);
  auto* surface = static_cast<CGeometry_NurbsSurface*>(list.AddNew(GeometryNurbsSurface));
  surface->Init(false, 1, 2, 2, 3);
  for (size_t i = 0; i < surface->ControlNet.size(); ++i) surface->ControlNet[i] = 0.1 * double(i);
  surface->KnotsU = {0, 1};
  surface->KnotsV = {0, 0, 1, 1};

  auto* brep = static_cast<CGeometry_Brep*>(list.AddNew(GeometryBrep));
  auto* face = static_cast<CGeometry_BrepFace*>(brep->Faces.AddNew(GeometryBrepFace));
  face->Init(false, 1, 1, 2, 2);
  face->KnotsU = {0, 1};
  face->KnotsV = {0, 1};
  // The loop gets one parameter curve and two model curves. With unequal counts, a reader that
  // swapped the two lists would fail the check for two model curves.
  auto* outer = static_cast<CGeometry_BrepLoop*>(face->Loops.AddNew(GeometryBrepLoop));
  outer->LoopKind = CGeometry_BrepLoop::Outer;
  outer->ParameterCurves.AddNew(GeometryLine);
  outer->ModelCurves.AddNew(GeometryLine);
  outer->ModelCurves.AddNew(GeometryLine);
  // The inner loop has no curves at all, so empty nested lists are part of the round trip.
  static_cast<CGeometry_BrepLoop*>(face->Loops.AddNew(GeometryBrepLoop))->LoopKind = CGeometry_BrepLoop::Inner;

  auto* text = static_cast<CGeometry_Text*>(list.AddNew(GeometryText));
  text->Frame.XAxis[0] = 2;
  const double at[2] = {1.5, -2};
  text->AddTextLineAt(2.5, 0.75, "寸法 text", at);
  // An empty text must still count as a line; the read-back test expects two lines.
  text->AddTextLineAt(1, 1, "", at);

  auto* dimension = static_cast<CGeometry_Dimension*>(list.AddNew(GeometryDimension));
  auto* dline = static_cast<CGeometry_DimensionLine*>(dimension->Parts.AddNew(GeometryDimensionLine));
  const double a[3] = {1, 1, 0}, b[3] = {2, 1, 0};
  // The number passed with an arrow ends up in the fourth slot of its point, which is where the
  // read-back test looks for -0.5.
  dline->Arrows.Add(0.5, a);
  dline->Arrows.Add(-0.5, b);
  auto* dcircle = static_cast<CGeometry_DimensionCircle*>(dimension->Parts.AddNew(GeometryDimensionCircle));
  dcircle->Radius = 5;
  dcircle->Arrows.Add(1, a);

  auto* group = static_cast<CGeometry_Group*>(list.AddNew(GeometryGroup));
  // The two matrices are changed in different slots, 12 and 13, so that mixing them up would be
  // seen.
  group->LocalTransform[12] = 10;
  group->WorldTransform[13] = 20;
  group->Items.AddNew(GeometryPoint)->Model.Points.Points = {9, 9, 9};
  // Child groups live in Children, apart from the plain entities in Items, and the two lists are
  // checked separately.
  static_cast<CGeometry_Group*>(group->Children.AddNew(GeometryGroup))->LocalTransform[0] = 2;
}

// Arrays none of which has the name the legend colours by leave the mesh
// without a current array (-1), as a frame does: it reads back so.
TEST(GeometryTable, NoCurrentValueArrayReadsBack) {
  TempDir dir;
  GeometryList list;
  auto* mesh = list.AddNew(GeometryMesh);
  SetSquare(*mesh);
  mesh->Model.DataArrays.Items.resize(1);
  mesh->Model.DataArrays.Items[0].Allocate(4, 1, kArrayValue);
  // -1 is the lowest index the reader takes; -2 is refused with BadIndex in the table of hostile
  // cases.
  mesh->Model.CurrentDataArrayIndex = -1;
  const std::string first = RawBytes(dir, [&](BinaryOutStream& o) { WriteGeometryTable(o, list); });
  GeometryList back;
  ASSERT_TRUE(ReadTable(dir, first, back));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.At(0)->Model.DataArrays.Count(), 1);
  EXPECT_EQ(back.At(0)->Model.CurrentDataArrayIndex, -1);
}

// Writes the list, reads it back and writes it again. Equal bytes prove that the reader keeps what
// the writer stored, but a piece the writer left out would be absent from both strings, so the
// field checks further down compare against the values set in BuildAllKinds.
TEST(GeometryTable, EveryKindReadsBackAndWritesTheSameBytes) {
  TempDir dir;
  GeometryList list;
  BuildAllKinds(list);
  // The entity has to come last: it is skipped by the writer, so anywhere else it would shift the
  // indices on which the comparison of types relies.
  list.AddNew(GeometryBare);  // not written
  const std::string first = RawBytes(dir, [&](BinaryOutStream& o) { WriteGeometryTable(o, list); });
  GeometryList back;
  ASSERT_TRUE(ReadTable(dir, first, back));
  const std::string again = RawBytes(dir, [&](BinaryOutStream& o) { WriteGeometryTable(o, back); });
  // Comparing inside EXPECT_TRUE keeps a failure readable: only the result of FirstDifference is
  // printed, not two whole binary strings.
  EXPECT_TRUE(again == first) << FirstDifference(again, first);
  // This must be an ASSERT, since the lines below index into the list that was read.
  ASSERT_EQ(back.Count(), list.Count() - 1);
  for (int i = 0; i < back.Count(); ++i) EXPECT_EQ(back.At(i)->Type, list.At(i)->Type);

  const ModelData& point = back.At(0)->Model;
  EXPECT_EQ(point.Points.PointNumbers, std::vector<int64_t>{77});
  ASSERT_EQ(point.Points.Labels.size(), 1u);
  EXPECT_EQ(point.Points.Labels[0].Text, "A 点");
  EXPECT_EQ(point.Points.Labels[0].Size, 12);
  EXPECT_DOUBLE_EQ(point.Points.Labels[0].Color[1], 0.25);
  const ModelData& mesh = back.At(1)->Model;
  EXPECT_EQ(back.At(1)->LayerNumber, 2);
  double n[3];
  EXPECT_TRUE(mesh.PointNormals.Get(3, n));
  // Point 1 never had a normal, so Get has to say so after the read as well.
  EXPECT_FALSE(mesh.PointNormals.Get(1, n));
  EXPECT_TRUE(mesh.ElementNormals.Get(1, n));
  ASSERT_EQ(mesh.DataArrays.Count(), 2);
  EXPECT_EQ(mesh.DataArrays.Items[1].Values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(mesh.DataArrays.Items[1].Kind, 3);
  EXPECT_EQ(mesh.CurrentDataArrayIndex, 1);
  EXPECT_EQ(mesh.TextureImage.Pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(mesh.TextureImage.FileName, "tex.png");
  const auto& curve = static_cast<const CGeometry_NurbsCurve&>(*back.At(5));
  // Compared as exact doubles, with no tolerance: weights and coordinates must come back bit for
  // bit.
  EXPECT_EQ(curve.ControlValues, static_cast<const CGeometry_NurbsCurve&>(*list.At(5)).ControlValues);
  EXPECT_TRUE(curve.Rational);
  EXPECT_EQ(curve.Knots, (std::vector<double>{0, 0, 1, 1}));
  const auto& face = static_cast<const CGeometry_BrepFace&>(*static_cast<const CGeometry_Brep&>(*back.At(7)).Faces.At(0));
  ASSERT_EQ(face.Loops.Count(), 2);
  EXPECT_EQ(static_cast<const CGeometry_BrepLoop&>(*face.Loops.At(0)).LoopKind, CGeometry_BrepLoop::Outer);
  EXPECT_EQ(static_cast<const CGeometry_BrepLoop&>(*face.Loops.At(0)).ModelCurves.Count(), 2);
  EXPECT_EQ(static_cast<const CGeometry_BrepLoop&>(*face.Loops.At(1)).LoopKind, CGeometry_BrepLoop::Inner);
  const auto& text = static_cast<const CGeometry_Text&>(*back.At(8));
  ASSERT_EQ(text.LineCount(), 2);
  EXPECT_EQ(text.Lines[0].Text, "寸法 text");
  // Length counts characters, not bytes: 2 + 1 + 4 = 7, while the same text takes 6 + 1 + 4 = 11
  // bytes in UTF-8.
  EXPECT_EQ(text.Lines[0].Length, 7);
  EXPECT_DOUBLE_EQ(text.Lines[0].XScale, 2.5);
  EXPECT_DOUBLE_EQ(text.Lines[0].Y, -2);
  const auto& parts = static_cast<const CGeometry_Dimension&>(*back.At(9)).Parts;
  EXPECT_EQ(static_cast<const CGeometry_DimensionLine&>(*parts.At(0)).Arrows.Count, 2);
  EXPECT_DOUBLE_EQ(static_cast<const CGeometry_DimensionLine&>(*parts.At(0)).Arrows.Points[1][3], -0.5);
  const auto& group = static_cast<const CGeometry_Group&>(*back.At(10));
  EXPECT_DOUBLE_EQ(group.LocalTransform[12], 10);
  EXPECT_DOUBLE_EQ(group.WorldTransform[13], 20);
  EXPECT_EQ(group.Items.Count(), 1);
  EXPECT_DOUBLE_EQ(static_cast<const CGeometry_Group&>(*group.Children.At(0)).LocalTransform[0], 2);
}

// A loop type without a name is written as an empty name and read back as
// the type a new loop has.
TEST(GeometryTable, UnknownLoopTypeReadsAsCreated) {
  TempDir dir;
  GeometryList list;
  static_cast<CGeometry_BrepLoop*>(list.AddNew(GeometryBrepLoop))->LoopKind = 7;
  const std::string bytes = RawBytes(dir, [&](BinaryOutStream& o) { WriteGeometryTable(o, list); });
  // A string is stored as a 4-byte length and its bytes, so the opening mark takes 4 + 19 = 23
  // bytes. The 20 bytes after it are the kind name (4 + 8), the length 0 of the empty loop type
  // name, and 19, the length of the opening mark of the first nested table.
  EXPECT_EQ(bytes.substr(23, 20), Str("BrepLoop") + Int(0) + Int(19));
  GeometryList back;
  ASSERT_TRUE(ReadTable(dir, bytes, back));
  EXPECT_EQ(static_cast<const CGeometry_BrepLoop&>(*back.First()).LoopKind, CGeometry_BrepLoop::Unknown);
}

// A text line longer than 2,047 bytes is cut there, at a character boundary.
TEST(GeometryTable, LongTextLinesAreCutAt2047Bytes) {
  TempDir dir;
  TextLine line;
  // The text is one byte plus 700 characters of three bytes, 2,101 bytes in all. The loop replaces
  // three bytes by three, so the size and the positions stay as they are.
  line.Text = "a" + std::string(700 * 3, '\0');
  for (size_t i = 1; i < line.Text.size(); i += 3) line.Text.replace(i, 3, "漢");
  GeometryList list;
  list.Add(std::make_unique<CGeometry_Text>());
  static_cast<CGeometry_Text*>(list.First())->Lines.push_back(line);
  const std::string table = RawBytes(dir, [&](BinaryOutStream& o) { WriteGeometryTable(o, list); });
  // Steps over the kind name (4 bytes), the frame of nine reals (72) and the line count (4) to
  // reach the length of the first line's text.
  const size_t at = table.find("Text") + 4 + 72 + 4;
  EXPECT_EQ(table.substr(at, 4), Int(2047));  // 1 + 682 x 3 bytes
  // The number after the text is the character count of what is left, 1 + 682 = 683, not the 701
  // characters of the full line.
  EXPECT_EQ(table.substr(at + 4 + 2047, 4), Int(683));
}

// Feeds the reader one damaged table at a time and checks the exact reason for the refusal, not
// just that it failed. The accepted older layouts follow at the end, so that tightening a check
// can't silently shut them out.
TEST(GeometryTable, HostileTablesFailWithTheirReason) {
  TempDir dir;
  CGeometry_Mesh mesh;
  SetSquare(mesh);
  // The block of the square with the counts and elements replaced.
  auto block = [](std::vector<int32_t> counts, const std::string& rest) {
    // The number of counts comes from the vector's size, which lets a case claim a header of 5, 8
    // or 11 counts. The layer is 0 and the 24 zero bytes are the colour.
    std::string b = Int(0) + Int(static_cast<int32_t>(counts.size()));
    for (int32_t c : counts) b += Int(c);
    return b + std::string(24, '\0') + rest;
  };
  // Twelve reals make four points, so the valid element indices are 0 to 3.
  std::string points;
  for (int i = 0; i < 12; ++i) points += Real(i);
  const std::string begin = Str("GeometryTable Begin") + Str("Mesh");
  const std::string end = Str("GeometryTable End");
  std::string deep;
  // Each round opens a polyline and its nested table, and none is closed. The reader has to stop
  // because of the depth, before it runs out of data, or the reason would be RecordCut.
  for (int i = 0; i < 100; ++i) deep += Str("PolyLine") + Str("GeometryTable Begin");
  // Counting from 0, the header holds points at 0, elements at 3, legacy value tuples at 5,
  // texture pairs at 6, texture elements at 7, value arrays at 8 and labels at 9. The reason
  // depends on which check comes first: 5,000,000 elements pass the budget and then run out of
  // data (RecordCut), while 2^31 - 1 elements are refused up front (TooLarge). The surface net of
  // 65536 x 65536 is 2^32 points, more than a signed 32-bit count can hold.
  const struct {
    const char* Name;
    std::string Bytes;
    BinaryFailure Failure;
  } cases[] = {
      {"element index at the point count", begin + block({4, 0, 0, 1, 0, 0, 0, 0, 0, 0}, points + Int(20) + Int(0) + Int(1) + Int(4)) + end,
       BinaryFailure::BadIndex},
      {"negative element index", begin + block({4, 0, 0, 1, 0, 0, 0, 0, 0, 0}, points + Int(10) + Int(-1) + Int(1)) + end,
       BinaryFailure::BadIndex},
      {"texture element past the pairs",
       begin + block({0, 0, 0, 0, 0, 0, 1, 1, 0, 0}, Real(0) + Real(0) + Int(0) + Int(1)) + end, BinaryFailure::BadIndex},
      {"current value array outside the arrays",
       begin + block({0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Str("v") + Int(1) + Int(1) + Int(0) + Real(1) + Int(1)) + end,
       BinaryFailure::BadIndex},
      {"current value array below none",
       begin + block({0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Str("v") + Int(1) + Int(1) + Int(0) + Real(1) + Int(-2)) + end,
       BinaryFailure::BadIndex},
      {"value array of 11 components",
       begin + block({0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Str("v") + Int(1) + Int(11) + Int(0)) + end,
       BinaryFailure::BadCount},
      {"header of 5 counts", begin + block({0, 0, 0, 0, 0}, "") + end, BinaryFailure::BadCount},
      {"header of 11 counts", begin + block({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "") + end, BinaryFailure::BadCount},
      {"negative point count", begin + block({-1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "") + end, BinaryFailure::BadCount},
      {"2^31 - 1 points claimed", begin + block({0x7fffffff, 0, 0, 0, 0, 0, 0, 0, 0, 0}, points) + end,
       BinaryFailure::BadCount},
      {"5 M elements claimed, within the budget", begin + block({4, 0, 0, 5000000, 0, 0, 0, 0, 0, 0}, points) + end,
       BinaryFailure::RecordCut},
      {"2^31 - 1 elements claimed, past the budget", begin + block({4, 0, 0, 0x7fffffff, 0, 0, 0, 0, 0, 0}, points) + end,
       BinaryFailure::TooLarge},
      {"label name with a comma",
       Str("GeometryTable Begin") + Str("Point") + block({1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, Real(0) + Real(0) + Real(0) + Str("a,b,1,0,0,0")) + end,
       BinaryFailure::BadLabel},
      {"label with a non-number id",
       Str("GeometryTable Begin") + Str("Point") + block({1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, Real(0) + Real(0) + Real(0) + Str("a,x,0,0,0")) + end,
       BinaryFailure::BadLabel},
      {"curve of 2^31 - 1 control points", Str("GeometryTable Begin") + Str("NurbsCurve") + Int(1) + Int(3) + Int(0x7fffffff) + Int(0) + end,
       BinaryFailure::BadCount},
      {"surface net past 2^31", Str("GeometryTable Begin") + Str("NurbsSurface") + Int(0) + Int(1) + Int(1) + Int(65536) + Int(65536) + end,
       BinaryFailure::BadCount},
      {"negative text line count", Str("GeometryTable Begin") + Str("Text") + std::string(72, '\0') + Int(-3), BinaryFailure::BadCount},
      {"polylines nested 100 deep", Str("GeometryTable Begin") + deep, BinaryFailure::TooDeep},
      {"cut inside the points", begin + block({4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, points.substr(0, 50)), BinaryFailure::RecordCut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    GeometryList list;
    BinaryFailure failure = BinaryFailure::None;
    EXPECT_FALSE(ReadTable(dir, c.Bytes, list, &failure));
    // Compared as integers so that a mismatch is reported with readable numbers.
    EXPECT_EQ(static_cast<int>(failure), static_cast<int>(c.Failure));
  }

  // An older writer's block of 8 counts: no value arrays, no labels.
  GeometryList old;
  // The last index, 3, is the highest that four points allow, one below the case that fails with
  // BadIndex.
  ASSERT_TRUE(ReadTable(dir, begin + block({4, 0, 0, 1, 0, 0, 0, 0}, points + Int(20) + Int(0) + Int(1) + Int(3)) + end, old));
  EXPECT_EQ(old.First()->Model.PointCount(), 4);
  EXPECT_EQ(old.First()->Model.ElementCount(), 1);
  EXPECT_EQ(old.First()->Model.DataArrays.Count(), 0);
  // Legacy value tuples become one unnamed array.
  GeometryList legacy;
  // The count at position 5 claims two tuples. The two reals after the pair of integers, 4 and 5,
  // become the values of the array, although the mesh has just one point.
  ASSERT_TRUE(ReadTable(dir, begin + block({1, 0, 0, 0, 0, 2, 0, 0, 0, 0}, Real(0) + Real(0) + Real(0) + Int(1) + Int(0) + Real(4) + Real(5)) + end, legacy));
  ASSERT_EQ(legacy.First()->Model.DataArrays.Count(), 1);
  EXPECT_EQ(legacy.First()->Model.DataArrays.Items[0].Values, (std::vector<double>{4, 5}));
}

}  // namespace
