/*
 * Builds small models in memory, exports them as DXF, OBJ, STL and XYZ text, and compares the
 * bytes or what the outside readers behind ReadWithTools report. Models are filled through AddMesh
 * with flat x, y, z coordinates and elements of a type with four zero-based nodes: 0 is a point,
 * 10 and 11 are lines, 20 a triangle, 30 a quadrilateral in Z order. Files go to a TempDir. Other
 * tests cover refused and failing saves, and the way CShapeData picks a format by extension and
 * keeps or changes its path.
 */
#include "import/MeshExport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <limits>
#include <locale.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportReader.h"
#include "import/CShapeData.h"
#include "platform/NumberText.h"
#include "TestSupport.h"

using mirvex::test::AddMesh;
using mirvex::test::ReadBytes;
using mirvex::test::ReadWithTools;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using Lines = std::vector<std::string>;

namespace {

// The unit square as one quadrilateral in Z order: a, b, c, d at (0,0), (1,0),
// (0,1), (1,1); its outline runs a, b, d, c.
void UnitQuad(GeometryModel& model) { AddMesh(model, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {{30, {0, 1, 2, 3}}}); }

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A quadrilateral stores its nodes in Z order but DXF and OBJ take the outline, so nodes 0, 1, 2,
// 3 leave as 0, 1, 3, 2; unswapped, the face would cross itself like a bow tie. In the DXF row the
// first 0 is the layer and the corners follow.
TEST(MeshExport, QuadCornersInEveryFormatAsOtherToolsReadThem) {
  SKIP_WITHOUT_EXPORT_READERS();
  GeometryModel model;
  UnitQuad(model);
  TempDir dir;
  const GeometryModelList scope = {&model};

  ASSERT_TRUE(WriteMeshDxf(dir.File("q.dxf"), scope));
  EXPECT_EQ(ReadWithTools("dxf", dir.File("q.dxf")), (Lines{"3DFACE 0 0 0 0 1 0 0 1 1 0 0 1 0"}));

  ASSERT_TRUE(WriteMeshObj(dir.File("q.obj"), scope));
  // The reader counts points from 0 and OBJ from 1, so this quad 0 1 3 2 is the line f 1 2 4 3 in
  // the bytes.
  EXPECT_EQ(ReadWithTools("obj", dir.File("q.obj")),
            (Lines{"points 4", "v 0 0 0", "v 1 0 0", "v 0 1 0", "v 1 1 0", "quad 0 1 3 2"}));
  EXPECT_EQ(ReadBytes(dir.File("q.obj")),
            "v 0.00000000e+00 0.00000000e+00 0.00000000e+00\n"
            "v 1.00000000e+00 0.00000000e+00 0.00000000e+00\n"
            "v 0.00000000e+00 1.00000000e+00 0.00000000e+00\n"
            "v 1.00000000e+00 1.00000000e+00 0.00000000e+00\n"
            "f 1 2 4 3\n");

  // Both diagonals are sqrt(2) long: the tie gives a, b, c and c, b, d.
  ASSERT_TRUE(WriteMeshStl(dir.File("q.stl"), scope));
  EXPECT_EQ(ReadWithTools("stl", dir.File("q.stl")), (Lines{"facet 0 0 0 1 0 0 0 1 0", "facet 0 1 0 1 0 0 1 1 0"}));

  ASSERT_TRUE(WriteMeshXyz(dir.File("q.xyz"), scope));
  EXPECT_EQ(ReadWithTools("xyz", dir.File("q.xyz")), (Lines{"rows 4", "0 0 0", "1 0 0", "0 1 0", "1 1 0"}));
}

TEST(MeshExport, WholeFilesHaveTheExactLayout) {
  GeometryModel model;
  AddMesh(model, {12.5, 0, -1, 0, 2, 0, 1, 1, 1}, {{20, {0, 1, 2, 0}}, {10, {0, 1, 0, 0}}});
  TempDir dir;
  ASSERT_TRUE(WriteShapeDxf(dir.File("t.dxf"), model));
  const std::string a = " 10\n 1.25000000e+01\n 20\n 0.00000000e+00\n 30\n -1.00000000e+00\n";
  // A 3DFACE has four corners, so the triangle repeats its third: codes 13, 23 and 33 carry the
  // same (1, 1, 1) as 12, 22 and 32. Each entity ends with the 0 code that announces the next one,
  // so dropping an entity must drop that code with it.
  EXPECT_EQ(ReadBytes(dir.File("t.dxf")),
            " 0\nSECTION\n 2\nENTITIES\n 0\n"
            "3DFACE\n 8\n0\n" + a +
                " 11\n 0.00000000e+00\n 21\n 2.00000000e+00\n 31\n 0.00000000e+00\n"
                " 12\n 1.00000000e+00\n 22\n 1.00000000e+00\n 32\n 1.00000000e+00\n"
                " 13\n 1.00000000e+00\n 23\n 1.00000000e+00\n 33\n 1.00000000e+00\n 0\n"
                "LINE\n 8\n0\n" + a +
                " 11\n 0.00000000e+00\n 21\n 2.00000000e+00\n 31\n 0.00000000e+00\n 0\n"
                "ENDSEC\n 0\nEOF\n");

  // The line element has no place in STL and is skipped without failing the save. The normal is
  // zero although this triangle has an area, so only the order of the corners tells which side
  // faces out.
  ASSERT_TRUE(WriteMeshStl(dir.File("t.stl"), {&model}));
  EXPECT_EQ(ReadBytes(dir.File("t.stl")),
            "solid ascii\n"
            "   facet normal 0.00000 0.00000 0.00000\n"
            "      outer loop\n"
            "         vertex 1.25000000e+01 0.00000000e+00 -1.00000000e+00\n"
            "         vertex 0.00000000e+00 2.00000000e+00 0.00000000e+00\n"
            "         vertex 1.00000000e+00 1.00000000e+00 1.00000000e+00\n"
            "      endloop\n"
            "   endfacet\n"
            "endsolid\n");

  ASSERT_TRUE(WriteShapeXyz(dir.File("t.txt"), model));
  EXPECT_EQ(ReadBytes(dir.File("t.txt")), "12.500000 0.000000 -1.000000\n0.000000 2.000000 0.000000\n"
                                          "1.000000 1.000000 1.000000\n");

  ASSERT_TRUE(WriteMeshObj(dir.File("t.obj"), {&model}));
  const std::string obj = ReadBytes(dir.File("t.obj"));
  EXPECT_NE(obj.find("\nf 1 2 3\nl 1 2\n"), std::string::npos) << obj;
}

// Either split keeps the turning direction of the outline: a, b, d and a, d, c along a-d, or a, b,
// c and c, b, d along b-c. Another corner order would turn one facet against its neighbour.
TEST(MeshExport, QuadSplitsAlongTheShorterDiagonal) {
  SKIP_WITHOUT_EXPORT_READERS();
  const struct {
    const char* what;
    std::vector<double> points;  // a, b, c, d
    Lines facets;
  } cases[] = {
      // |b - c|^2 = 10 > |a - d|^2 = 2: along a-d
      {"b-c longer", {0, 0, 0, 3, 0, 0, 0, 1, 0, 1, 1, 0}, {"facet 0 0 0 3 0 0 1 1 0", "facet 0 0 0 1 1 0 0 1 0"}},
      // |b - c|^2 = 2 < |a - d|^2 = 18: along b-c
      {"a-d longer", {0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 3, 0}, {"facet 0 0 0 1 0 0 0 1 0", "facet 0 1 0 1 0 0 3 3 0"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    GeometryModel model;
    AddMesh(model, c.points, {{30, {0, 1, 2, 3}}});
    ASSERT_TRUE(WriteMeshStl(dir.File("s.stl"), {&model})) << c.what;
    EXPECT_EQ(ReadWithTools("stl", dir.File("s.stl")), c.facets) << c.what;
  }
}

// OBJ numbers vertices through the whole file, so a model's nodes are raised by the points written
// before it. After three points, the outline 0, 1, 3, 2 becomes 4, 5, 7, 6; without the offset the
// second face would hang on the first model's vertices.
TEST(MeshExport, ObjIndicesRunOnAcrossModels) {
  SKIP_WITHOUT_EXPORT_READERS();
  GeometryModel first, second;
  AddMesh(first, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{20, {0, 1, 2, 0}}});
  UnitQuad(second);
  TempDir dir;
  ASSERT_TRUE(WriteMeshObj(dir.File("two.obj"), {&first, &second}));
  const std::string text = ReadBytes(dir.File("two.obj"));
  EXPECT_NE(text.find("\nf 1 2 3\nf 4 5 7 6\n"), std::string::npos) << text;
  const Lines seen = ReadWithTools("obj", dir.File("two.obj"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "points 7");
  EXPECT_EQ(Lines(seen.end() - 2, seen.end()), (Lines{"triangle 0 1 2", "quad 3 4 6 5"}));
}

// DXF and OBJ hold lines, STL only faces: a drawing of lines goes to the
// first two; a scope without anything a format holds is refused with its
// reason, creating no file and keeping one that was there.
TEST(MeshExport, LineDrawingsGoToDxfAndObjNotStl) {
  SKIP_WITHOUT_EXPORT_READERS();
  GeometryModel lines, points, empty;
  // Types 10 and 11 both come out as lines, while the point element of type 0 gets no record. An
  // empty model beside this one adds nothing and doesn't spoil the save.
  AddMesh(lines, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {{10, {0, 1, 0, 0}}, {11, {1, 2, 0, 0}}, {0, {2, 0, 0, 0}}});
  AddMesh(points, {0, 0, 0, 1, 2, 3}, {{0, {0, 0, 0, 0}}});
  TempDir dir;
  ASSERT_TRUE(WriteMeshDxf(dir.File("l.dxf"), {&lines, &empty}));
  EXPECT_EQ(ReadWithTools("dxf", dir.File("l.dxf")), (Lines{"LINE 0 0 0 0 1 0 0", "LINE 0 1 0 0 2 0 0"}));
  ASSERT_TRUE(WriteMeshObj(dir.File("l.obj"), {&lines, &empty}));
  const std::string obj = ReadBytes(dir.File("l.obj"));
  // Compares everything from the first l line to the end of the file, so a record written for the
  // point element would fail here.
  EXPECT_EQ(obj.substr(obj.find("\nl") + 1), "l 1 2\nl 2 3\n");

  struct Refusal {
    const char* name;
    // A direct call may leave the status out, but default arguments aren't part of a function
    // pointer's type, so calls through this one pass it.
    bool (*write)(const std::string&, const GeometryModelList&, SaveStatus*);
    const GeometryModel* scope;
    SaveFailure reason;
  };
  const Refusal refusals[] = {
      {"l.stl", WriteMeshStl, &lines, SaveFailure::NoFaces},
      {"p.stl", WriteMeshStl, &points, SaveFailure::NoFaces},
      {"p.dxf", WriteMeshDxf, &points, SaveFailure::NoLinesOrFaces},
      {"p.obj", WriteMeshObj, &points, SaveFailure::NoLinesOrFaces},
      {"e.obj", WriteMeshObj, &empty, SaveFailure::NoLinesOrFaces},
  };
  for (const Refusal& r : refusals) {
    SaveStatus status;
    EXPECT_FALSE(r.write(dir.File(r.name), {r.scope}, &status)) << r.name;
    EXPECT_EQ(status.Code, r.reason) << r.name;
    EXPECT_FALSE(Exists(dir.File(r.name))) << r.name;
  }
  WriteBytes(dir.File("old.stl"), "old");
  EXPECT_FALSE(WriteMeshStl(dir.File("old.stl"), {&lines}));
  EXPECT_EQ(ReadBytes(dir.File("old.stl")), "old");

  ASSERT_TRUE(WriteMeshXyz(dir.File("l.xyz"), {&lines}));
  EXPECT_EQ(ReadBytes(dir.File("l.xyz")), "0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
                                          "2.000000 0.000000 0.000000\n");
  // XYZ asks for no elements and not even for points: an empty model saves as a file of zero
  // bytes.
  ASSERT_TRUE(WriteMeshXyz(dir.File("e.xyz"), {&empty}));
  EXPECT_EQ(ReadBytes(dir.File("e.xyz")), "");
  SaveStatus status;
  EXPECT_FALSE(WriteMeshXyz("", {&lines}, &status));
  EXPECT_EQ(status.Code, SaveFailure::NoPath);
}

// Coordinates that "%f" would change (survey values keep theirs) are
// written so that numpy reads back the same doubles.
TEST(MeshExport, XyzKeepsEveryDigitOfItsCoordinates) {
  SKIP_WITHOUT_EXPORT_READERS();
  GeometryModel model;
  // The form is chosen for each coordinate, not for the file: "%f" would turn 1.3e-7 into
  // 0.000000, so that number takes an exponent while its neighbours keep six decimals.
  AddMesh(model, {512511.822, 5412542.327, 1.3e-7, -0.1, 1e300, 2.5}, {});
  TempDir dir;
  ASSERT_TRUE(WriteMeshXyz(dir.File("s.xyz"), {&model}));
  EXPECT_EQ(ReadWithTools("xyzexact", dir.File("s.xyz")),
            (Lines{"rows 2", "512511.822 5412542.327 1.3e-07", "-0.1 1e+300 2.5"}));
  // Values that "%f" keeps stay in that form.
  EXPECT_EQ(ReadBytes(dir.File("s.xyz")).substr(0, 46), "512511.822000 5412542.327000 1.3e-07\n-0.100000");
}

// A triangulated survey: eastings, northings and heights to the millimetre,
// which "%.8e" would round to the centimetre, come back from OBJ and DXF as
// the same doubles (meshio and ezdxf against numpy); STL keeps "%.8e".
TEST(MeshExport, ObjAndDxfKeepEveryDigitOfSurveyCoordinates) {
  SKIP_WITHOUT_EXPORT_READERS();
  const int n = 6;
  std::vector<double> points;
  // i runs fastest, so the point at (i, j) has index j * n + i, which the triangles below depend
  // on.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      points.insert(points.end(), {512345.678 + 1.237 * i + 0.011 * j, 3912345.678 + 0.983 * j + 0.007 * i,
                                   12.345 + 0.001 * i * j});
  std::vector<mirvex::test::MeshElement> triangles;
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      triangles.push_back({20, {a, a + 1, a + n, 0}});
      triangles.push_back({20, {a + 1, a + n + 1, a + n, 0}});
    }
  GeometryModel model;
  AddMesh(model, points, triangles);
  auto row = [&](int p) {
    char text[96];
    // Seventeen significant digits identify a double, so the expected text loses nothing. Three
    // numbers of at most 24 characters, two blanks, the newline and the final zero make 76, within
    // the buffer's 96.
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g\n", points[3 * p], points[3 * p + 1], points[3 * p + 2]);
    return std::string(text);
  };
  std::string objExpect, dxfExpect;
  for (int p = 0; p < n * n; ++p) objExpect += row(p);
  // Nodes 0, 1, 2, 2 follow the repeated third corner of a 3DFACE: 5 * 5 cells of two triangles
  // with four corners each give the 200 rows expected below.
  for (const auto& t : triangles)
    for (int k : {0, 1, 2, 2}) dxfExpect += row(t.nodes[static_cast<size_t>(k)]);
  TempDir dir;
  ASSERT_TRUE(WriteMeshObj(dir.File("s.obj"), {&model}));
  WriteBytes(dir.File("s.obj.expect"), objExpect);
  EXPECT_EQ(ReadWithTools("objexact", dir.File("s.obj")), (Lines{"equal 36"}));
  ASSERT_TRUE(WriteMeshDxf(dir.File("s.dxf"), {&model}));
  WriteBytes(dir.File("s.dxf.expect"), dxfExpect);
  EXPECT_EQ(ReadWithTools("dxfexact", dir.File("s.dxf")), (Lines{"equal 200"}));
  ASSERT_TRUE(WriteMeshStl(dir.File("s.stl"), {&model}));
  // The second number shows the rounding: 3912345.678 has ten significant digits and "%.8e" keeps
  // nine, which makes it 3912345.68. 512345.678 has nine and survives.
  EXPECT_NE(ReadBytes(dir.File("s.stl")).find("vertex 5.12345678e+05 3.91234568e+06 1.23450000e+01\n"),
            std::string::npos);
}

TEST(MeshExport, ElementsOutsideThePointsAreLeftOut) {
  GeometryModel model;
  // Three points allow nodes 0 to 2. The first three elements break that with 7, with -1 and with
  // 3, one past the end, which leaves the triangle 2, 1, 0, written as f 3 2 1. Bad elements are
  // dropped singly and the save still succeeds.
  AddMesh(model, {0, 0, 0, 1, 0, 0, 0, 1, 0},
          {{20, {0, 1, 7, 0}}, {30, {0, 1, 2, -1}}, {10, {3, 0, 0, 0}}, {20, {2, 1, 0, 0}}});
  TempDir dir;
  ASSERT_TRUE(WriteMeshObj(dir.File("b.obj"), {&model}));
  const std::string obj = ReadBytes(dir.File("b.obj"));
  EXPECT_EQ(obj.substr(obj.find("\nf") + 1), "f 3 2 1\n");
  ASSERT_TRUE(WriteMeshStl(dir.File("b.stl"), {&model}));
  const std::string stl = ReadBytes(dir.File("b.stl"));
  EXPECT_EQ(stl.find("facet normal"), stl.rfind("facet normal")) << "one facet";
  ASSERT_TRUE(WriteMeshDxf(dir.File("b.dxf"), {&model}));
  const std::string dxf = ReadBytes(dir.File("b.dxf"));
  EXPECT_EQ(dxf.find("3DFACE"), dxf.rfind("3DFACE"));
  EXPECT_EQ(dxf.find("LINE"), std::string::npos);
}

TEST(MeshExport, NumbersMatchTheCLibraryWhateverTheThreadLocale) {
  // A thread locale with a decimal comma, where one is installed.
  mirvex::test::ScopedThreadLocale comma(newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0)));
  // These values sit at the edges of formatting: minus zero, the smallest subnormal and normal
  // doubles, the largest magnitude, with 309 digits before the point in "%f", and the infinities.
  // 9.99999999995e-5 rounds up through its nines to 1.00000000e-04, so the exponent can be settled
  // only after rounding.
  const double values[] = {0.0,     -0.0,        12.5,        0.1,    -3.0,     1e-5,    9.99999999995e-5,
                           5e-324,  2.2250738585072014e-308,  1e300,  -1.7976931348623157e308,
                           123456789.123456789, 0.0000005, 2.5e-7, 999999.9999995,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : values) {
    MeshTextStream out;
    out.PutExponent(v);
    out.PutChar('|');
    out.PutFixed(v);
    EXPECT_EQ(out.Text(), mirvex::FormatC("%.8e|%f", v, v)) << v;
  }
}

// Neither the test nor the writers create the folder, so the output can't be opened, and the
// return value alone has to tell.
TEST(MeshExport, FailedSaveReportsFalse) {
  GeometryModel model;
  UnitQuad(model);
  TempDir dir;
  const std::string missing = dir.File("no/such/folder/q");
  EXPECT_FALSE(WriteMeshDxf(missing + ".dxf", {&model}));
  EXPECT_FALSE(WriteMeshObj(missing + ".obj", {&model}));
  EXPECT_FALSE(WriteMeshStl(missing + ".stl", {&model}));
  EXPECT_FALSE(WriteMeshXyz(missing + ".xyz", {&model}));
}

// A write that fails part-way (file size limit) is reported and keeps the
// old file, for every format.
TEST(MeshExport, WriteFailingPartWayKeepsTheOldFile) {
  GeometryModel model;
  std::vector<double> points;
  std::vector<mirvex::test::MeshElement> faces;
  // 300 separate triangles on 900 points. Even XYZ needs at least 27 bytes a row, 24300 in all, so
  // the exports run well past the 4000 bytes allowed below.
  for (int i = 0; i < 300; ++i) {
    points.insert(points.end(), {double(i), 0, 0, double(i), 1, 0, double(i) + 1, 0, 0});
    faces.push_back({20, {3 * i, 3 * i + 1, 3 * i + 2, 0}});
  }
  AddMesh(model, points, faces);
  TempDir dir;
  for (const char* name : {"f.dxf", "f.obj", "f.stl", "f.xyz"}) {
    const std::string path = dir.File(name);
    WriteBytes(path, "good");
    // The limit holds for a whole process, and a lowered hard limit can't be raised again without
    // privilege, so each export runs in a child and the test runner keeps its own limit.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit return an
      // error, which the writer has to notice.
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{4000, 4000};
      setrlimit(RLIMIT_FSIZE, &limit);
      bool ok = false;
      const std::string ext = path.substr(path.size() - 3);
      if (ext == "dxf") ok = WriteMeshDxf(path, {&model});
      if (ext == "obj") ok = WriteMeshObj(path, {&model});
      if (ext == "stl") ok = WriteMeshStl(path, {&model});
      if (ext == "xyz") ok = WriteMeshXyz(path, {&model});
      // The code is inverted: 0 means the writer reported the failure. _exit skips exit handlers
      // and the flushing of buffers copied from the parent, whose output could otherwise appear
      // twice.
      _exit(ok ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only if the child ended by itself; one killed by a signal
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << name << ": a truncated export was reported as success";
    EXPECT_EQ(ReadBytes(path), "good") << name;
  }
}

TEST(MeshExport, DataSetSavesByExtensionAndReadsBack) {
  // In STL the quadrilateral becomes two facets, whose six vertices read back as 4 points; its
  // upper-case extension has to be recognised too. For m.dat, -1 marks a file that isn't read
  // back: it must be as long as four XYZ rows of 27 bytes, 108 in all.
  const struct {
    const char* name;
    int points;  // as our readers read the file back
    int faces;
  } cases[] = {{"m.STL", 4, 2}, {"m.obj", 4, 1}, {"m.dxf", 4, 1}, {"m.xyz", 4, 0}, {"m.dat", -1, 0}};
  TempDir dir;
  for (const auto& c : cases) {
    CShapeData shape;
    UnitQuad(shape.Model);
    const std::string path = dir.File(c.name);
    ASSERT_TRUE(shape.WriteShapeFile(path)) << c.name;
    EXPECT_EQ(shape.GetFilePath(), path);
    EXPECT_EQ(shape.GetName(), c.name);
    if (c.points < 0) {
      EXPECT_EQ(ReadBytes(path).size(), 4 * std::string("0.000000 0.000000 0.000000\n").size());
      continue;
    }
    CShapeData back;
    std::vector<std::string> messages;
    ASSERT_TRUE(back.LoadFile(path, messages, false, false)) << c.name;
    EXPECT_EQ(back.Model.Meshes.TotalPointCount, c.points) << c.name;
    EXPECT_EQ(back.Model.Meshes.CountFaceElements(), c.faces) << c.name;
    const double* box = back.Model.Meshes.BoundingBox;
    // The box holds the minimum and maximum of x, then of y, then of z.
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{0, 1, 0, 1, 0, 0})) << c.name;
  }
}

TEST(MeshExport, DataSetSaveFailuresKeepPathAndName) {
  TempDir dir;
  CShapeData points;
  points.Language = mirvex::Language::English;
  AddMesh(points.Model, {0, 0, 0, 1, 2, 3}, {});
  points.SetFilePath("/data/p.xyz", true);
  // With points and no elements, the first three formats have nothing to hold, while the last case
  // fails in the system for want of its folder. The messages carry the bare file name, so
  // missing/p.xyz is reported as p.xyz.
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"p.stl", "Can't save p.stl: the data holds no triangle or quadrilateral."},
      {"p.obj", "Can't save p.obj: the data holds no line, triangle or quadrilateral."},
      {"p.dxf", "Can't save p.dxf: the data holds no line, triangle or quadrilateral."},
      {"missing/p.xyz", "Can't save p.xyz: No such file or directory."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> messages;
    EXPECT_FALSE(points.WriteShapeFile(dir.File(c.name), &messages)) << c.name;
    EXPECT_FALSE(Exists(dir.File(c.name))) << c.name;
    // A failed save must not make the data set name a file it was never written to.
    EXPECT_EQ(points.GetFilePath(), "/data/p.xyz");
    EXPECT_EQ(points.GetName(), "p.xyz");
    EXPECT_EQ(messages, Lines{c.message});
  }
  EXPECT_TRUE(points.WriteShapeFile(dir.File("p.xyz")));
  EXPECT_EQ(ReadBytes(dir.File("p.xyz")), "0.000000 0.000000 0.000000\n1.000000 2.000000 3.000000\n");
}

}  // namespace
