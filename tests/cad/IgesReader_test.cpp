/*
 * Checks IgesReader by giving it IGES files and looking at the entities, layers, header values and
 * failure codes that come back. The input is either a fixture found through DataPath or a small
 * file that IgesText lays out column by column from a list of Entity records. ReadText reads such
 * a text without tessellating it, while ReadModel also runs Update after a successful read, so a
 * test that measures triangles needs ReadModel or its own call of Update. Entities name each other
 * by directory line: the one at index n of a list is 2n + 1, so the first three are 1, 3 and 5.
 */
#include "cad/IgesReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "CadTestCommon.h"
#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;

// The box starts inside out, so the first corner measured replaces both ends of each axis. With no
// triangles it stays at 1e300 and -1e300, which fails any comparison with a real box.
struct Measure {
  double area = 0.0;
  double box[6] = {1e300, -1e300, 1e300, -1e300, 1e300, -1e300};  // xmin, xmax, ymin, ...
  int triangles = 0;
};

// Calls visit(a, b, c) with the corners of each triangle of the entity.
template <class Visit>
void ForEachTriangle(const CGeometry& e, Visit visit) {
  // Elements of other types, such as lines and points, are passed over. The coordinates come from
  // the entity's tessellation, so an entity that was read but not updated may have no triangles to
  // visit.
  const ModelData& d = e.Model;
  for (const ElementRecord& el : d.Elements)
    if (el.Type == 20) visit(d.Points.Point(el.Node[0]), d.Points.Point(el.Node[1]), d.Points.Point(el.Node[2]));
}

// Half the length of the cross product of two edges. For (0,0,0), (2,0,0), (0,2,0) the edges are u
// = (2,0,0) and v = (0,2,0), n = (0,0,4) and the area is 2. The order of the corners does not
// matter, and a triangle with no extent gives 0.
double TriangleArea(const double* a, const double* b, const double* c) {
  const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Area of the triangles of one entity.
double EntityArea(const CGeometry& e) {
  double area = 0.0;
  ForEachTriangle(e, [&](const double* a, const double* b, const double* c) { area += TriangleArea(a, b, c); });
  return area;
}

// Area and box of the triangles of every leaf of the tessellated model.
Measure MeasureModel(const GeometryModel& model) {
  // Walks the leaf table that Update fills, not the top-level entities, so faces held inside
  // containers are measured too. Axis k uses box[2k] for its minimum and box[2k + 1] for its
  // maximum.
  Measure m;
  for (CGeometry* e : model.Meshes.Entities)
    ForEachTriangle(*e, [&](const double* a, const double* b, const double* c) {
      m.area += TriangleArea(a, b, c);
      ++m.triangles;
      for (const double* p : {a, b, c})
        for (int k = 0; k < 3; ++k) {
          m.box[2 * k] = std::min(m.box[2 * k], p[k]);
          m.box[2 * k + 1] = std::max(m.box[2 * k + 1], p[k]);
        }
    });
  return m;
}

// Reads the file and tessellates what came out. The failure code is copied whether or not the read
// worked, and the model is not updated after a failed read. The result tells about the read alone;
// what Update returns is not part of it.
bool ReadModel(const std::string& path, GeometryModel& model, FailureCode* failure = nullptr) {
  IgesReader reader;
  const bool ok = reader.Read(&model.Entities, &model.Layers, path);
  if (failure) *failure = reader.Failure.Code;
  if (ok) model.Update(true, nullptr);
  return ok;
}

// Each line of expected.txt gives a name, an area and the low and high corners of a box.
// Tessellated curved shapes only come near the exact values, so the area may be off by 1 percent
// and each side of the box by 1 percent of the box's diagonal.
TEST(IgesReader, OpenCascadeShapesMatchTheirAreaAndBox) {
  std::ifstream expected(DataPath("iges/expected.txt"));
  ASSERT_TRUE(expected.good());
  std::string line;
  int shapes = 0;
  while (std::getline(expected, line)) {
    std::istringstream in(line);
    std::string name;
    double area = 0.0, lo[3], hi[3];
    // A line that does not hold a name and seven numbers is skipped, so the file may contain blank
    // lines or remarks. The count of 8 at the end keeps a damaged list from passing with fewer
    // shapes.
    if (!(in >> name >> area >> lo[0] >> lo[1] >> lo[2] >> hi[0] >> hi[1] >> hi[2])) continue;
    SCOPED_TRACE(name);
    ++shapes;
    GeometryModel model;
    ASSERT_TRUE(ReadModel(DataPath("iges/" + name + ".igs"), model));
    const Measure m = MeasureModel(model);
    EXPECT_NEAR(m.area, area, 0.01 * area);
    const double size = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(m.box[2 * k], lo[k], 0.01 * size) << k;
      EXPECT_NEAR(m.box[2 * k + 1], hi[k], 0.01 * size) << k;
    }
  }
  EXPECT_EQ(shapes, 8);
}

}  // namespace

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// One entity to be written by IgesText. Tests fill it by position, so the order of the members
// matters: {116, {...}, 0, 7} is form 0 on level 7. The params leave out the type number, which
// IgesText puts in front of them.
struct Entity {
  int type;
  std::vector<std::string> params;
  int form = 0;
  int level = 0;
  int transform = 0;  // directory pointer as written
};

// Fills with blanks on the right up to the width. Longer text is returned whole, which would push
// the section letter out of its column.
std::string Pad(const std::string& s, size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }

// Right-aligns a directory value in its 8 columns. The min keeps the unsigned subtraction from
// wrapping when the text is longer than 8; such text is not cut.
std::string Field(const std::string& s) { return std::string(8 - std::min<size_t>(8, s.size()), ' ') + s; }

// A fixed-column file of the entities: one global line, two directory lines
// and the parameter lines of each entity.
std::string IgesText(const std::vector<Entity>& entities, const char* eol = "\n",
                     const std::string& global = "1H,,1H;,4Htest;") {
  std::string text = Pad("test", 72) + "S0000001" + eol + Pad(global, 72) + "G0000001" + eol;
  // Parameter lines are collected apart from the directory because the directory section comes
  // first in the file, yet each of its entries needs the number and count of the entity's
  // parameter lines.
  std::string params;
  int dline = 0, pline = 0;
  for (size_t n = 0; n < entities.size(); ++n) {
    const Entity& e = entities[n];
    std::vector<std::string> lines(1);
    std::vector<std::string> tokens = {std::to_string(e.type)};
    tokens.insert(tokens.end(), e.params.begin(), e.params.end());
    for (size_t i = 0; i < tokens.size(); ++i) {
      const std::string piece = tokens[i] + (i + 1 < tokens.size() ? "," : ";");
      // Parameter text may fill 64 columns. A value is moved to the next line together with its
      // delimiter and is not split, so a search for a short piece such as "116,1,2,3;" finds it
      // unbroken.
      if (lines.back().size() + piece.size() > 64) lines.emplace_back();
      lines.back() += piece;
    }
    const int first = pline + 1;
    for (const std::string& l : lines) {
      char tail[32];
      // The 64 columns of text are followed by 8 for the directory line the block belongs to, then
      // P and a 7-digit sequence number, which makes 80. The sequence number runs on through all
      // entities.
      std::snprintf(tail, sizeof tail, "%8dP%7d", static_cast<int>(2 * n + 1), ++pline);
      params += Pad(l, 64) + tail + eol;
    }
    char seq[16];
    std::snprintf(seq, sizeof seq, "D%7d", ++dline);
    // Nine fields of 8 columns fill the 72 before the D. The level is the fifth field and the
    // transformation pointer the seventh; the second field is the first parameter line.
    text += Field(std::to_string(e.type)) + Field(std::to_string(first)) + Field("0") + Field("0") +
            Field(std::to_string(e.level)) + Field("0") + Field(std::to_string(e.transform)) + Field("0") +
            Field("0") + seq + eol;
    // Five fields and 32 blanks again make 72 columns. This second line carries the number of
    // parameter lines in its fourth field and the form in its fifth. The two lines per entity are
    // why directory pointers go up by 2.
    std::snprintf(seq, sizeof seq, "D%7d", ++dline);
    text += Field(std::to_string(e.type)) + Field("0") + Field("0") + Field(std::to_string(lines.size())) +
            Field(std::to_string(e.form)) + Pad("", 32) + seq + eol;
  }
  text += params + Pad("S      1G      1", 72) + "T0000001" + eol;
  return text;
}

// The model exists even when the read failed, so a test can look at its entities without checking
// the pointer first.
struct Read {
  bool ok = false;
  FailureCode failure = FailureCode::None;
  std::unique_ptr<GeometryModel> model = std::make_unique<GeometryModel>();
};

// Reads the text from a file of its own and keeps the failure code beside the result. Update is
// not called here: tests can check fields such as Start or Radius at once, but must update the
// model before they measure areas.
Read ReadText(const std::string& text) {
  TempDir dir;
  const std::string path = dir.File("t.igs");
  WriteBytes(path, text);
  Read r;
  IgesReader reader;
  r.ok = reader.Read(&r.model->Entities, &r.model->Layers, path);
  r.failure = reader.Failure.Code;
  return r;
}

// The cast is not checked. Where another type could stand at this place, compare Type before using
// the fields of T; an index outside the list is not caught here either.
template <class T>
T* Nth(const GeometryModel& m, int i) {
  return static_cast<T*>(m.Entities.At(i));
}

// The parameters are the start point in 0 to 2 and the end point in 3 to 5, written with the six
// decimals of std::to_string. NestedSubfigures relies on x being at 0 and 3.
Entity Line(double x0, double y0, double z0, double x1, double y1, double z1, int transform = 0) {
  Entity e{110, {}, 0, 0, transform};
  for (double v : {x0, y0, z0, x1, y1, z1}) e.params.push_back(std::to_string(v));
  return e;
}

// The twelve values go row by row, each row being three rotation terms and then the shift along
// that axis. The transform argument points to a further matrix, which acts after this one.
Entity Matrix(const std::vector<std::string>& twelve, int transform = 0) { return Entity{124, twelve, 0, 0, transform}; }

// Each file here has to be refused with its own code and leave the entity list empty.
TEST(IgesReader, FileStructureFailures) {
  const Entity point{116, {"1", "2", "3"}};
  const std::string good = IgesText({point});
  // The directory writes the type followed by blanks, so the first "116," is the start of the
  // parameter data. Cutting there leaves the start, global and directory sections whole.
  std::string noParameters = good.substr(0, good.find("116,"));
  std::string oddDirectory = good;
  oddDirectory.erase(good.find("     116       0"), 81);
  const struct {
    const char* name;
    std::string text;
    FailureCode failure;
  } cases[] = {
      {"start, global and terminate only", Pad("s", 72) + "S0000001\n" + Pad("1H,,1H;;", 72) + "G0000001\n" +
                                               Pad("", 72) + "T0000001\n",
       FailureCode::IgesNoDirectory},
      {"no parameter lines", noParameters, FailureCode::IgesNoParameterData},
      {"directory ends inside an entry", oddDirectory, FailureCode::IgesDirectoryIncomplete},
      {"only unsupported entities", IgesText({Entity{406, {"1", "3HABC"}}, Entity{314, {"1", "2", "3", "2Hxx"}}}),
       FailureCode::IgesNothingConverted},
      {"empty file", "", FailureCode::IgesNoDirectory},
      {"lines shorter than 73 columns", "116,1,2,3;\n", FailureCode::IgesNoDirectory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = ReadText(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_TRUE(r.model->Entities.Empty());
  }
  // A path that does not exist needs its own call, because ReadText writes the file before it
  // reads.
  TempDir dir;
  IgesReader reader;
  GeometryList list;
  EXPECT_FALSE(reader.Read(&list, nullptr, dir.File("missing.igs")));
  EXPECT_EQ(reader.Failure.Code, FailureCode::OpenFailed);
}

// The three values must come out as 0.01, 250 and 15: D works as an exponent letter like E, and "
// 1 . 5E1 " is 1.5E1 once its blanks are dropped.
TEST(IgesReader, LineFormsAndNumbers) {
  // D and E exponents, blanks inside values, CR LF, overlong lines and a
  // global section with other declared delimiters all read the same point.
  const Entity point{116, {"1.0D-2", "2.5D2", " 1 . 5E1 "}};
  std::string crlf = IgesText({point}, "\r\n");
  std::string wide = IgesText({point});
  // Puts five blanks before every line end, making lines of 85 columns. The step of 6 passes the
  // blanks and the line end itself; a smaller one would find the same line end again and the loop
  // would not finish.
  for (size_t at = 0; (at = wide.find('\n', at)) != std::string::npos; at += 6) wide.insert(at, "     ");
  // The fourth text declares / and # in its global section while its parameters still use comma
  // and semicolon. The last one ends its lines with a lone CR.
  const std::string texts[] = {IgesText({point}), crlf, wide, IgesText({point}, "\n", "1H/,1H#,4Htest#"),
                               IgesText({point}, "\r")};
  for (const std::string& text : texts) {
    const Read r = ReadText(text);
    ASSERT_TRUE(r.ok);
    auto* p = Nth<CGeometry_Point>(*r.model, 0);
    ASSERT_EQ(p->Model.PointCount(), 1);
    EXPECT_DOUBLE_EQ(p->Model.Points.Point(0)[0], 0.01);
    EXPECT_DOUBLE_EQ(p->Model.Points.Point(0)[1], 250.0);
    EXPECT_DOUBLE_EQ(p->Model.Points.Point(0)[2], 15.0);
  }
}

// The 20 characters kept from "110," on end inside the second coordinate of the line. The third
// entity still has its directory entry, but its parameters are gone, so the point in front is the
// only entity left.
TEST(IgesReader, ParameterDataThatEndsEarly) {
  const std::string text = IgesText({Entity{116, {"1", "2", "3"}}, Line(0, 0, 0, 1, 1, 1), Entity{116, {"4", "5", "6"}}});
  // Cut inside the line's parameters: the point before it stays.
  const std::string cut = text.substr(0, text.find("110,") + 20);
  const Read r = ReadText(cut);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model->Entities.Count(), 1);
  EXPECT_EQ(r.model->Entities.At(0)->Type, GeometryPoint);
}

// Level 7 is met first and becomes Layer1 with number 0, then level 3 becomes Layer2 with number
// 1, and the third point shares the layer of level 7. Names count from 1, numbers from 0, and
// neither is the level of the file.
TEST(IgesReader, LevelsBecomeLayersInOrderMet) {
  const Read r = ReadText(IgesText({Entity{116, {"0", "0", "0"}, 0, 7}, Entity{116, {"1", "0", "0"}, 0, 3},
                                    Entity{116, {"2", "0", "0"}, 0, 7}, Entity{999, {"1"}, 0, 9}}));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.model->Layers.Count(), 2);  // the unsupported entity on level 9 makes none
  EXPECT_EQ(r.model->Layers.Records[0].Name, "Layer1");
  EXPECT_EQ(r.model->Layers.Records[0].Number, 0);
  EXPECT_EQ(r.model->Layers.Records[1].Name, "Layer2");
  EXPECT_EQ(r.model->Layers.Records[1].Number, 1);
  EXPECT_EQ(r.model->Entities.At(0)->LayerNumber, 0);
  EXPECT_EQ(r.model->Entities.At(1)->LayerNumber, 1);
  EXPECT_EQ(r.model->Entities.At(2)->LayerNumber, 0);
}

// In these lists the line is directory entry 1, the first matrix 3 and the second 5. A pointer
// that can't be followed, or a chain that returns to itself, drops the whole transformation but
// keeps the line, so its start stays at (1, 0, 0).
TEST(IgesReader, TransformationChainsAndBadPointers) {
  const std::vector<std::string> shift = {"1", "0", "0", "10", "0", "1", "0", "0", "0", "0", "1", "0"};
  // A quarter turn about z takes (x, y) to (-y, x). Shifting first takes (1, 0) to (11, 0) and
  // then to (0, 11); in the other order the result would be (10, 1), so the chained case tells the
  // two apart.
  const std::vector<std::string> turn = {"0", "-1", "0", "0", "1", "0", "0", "0", "0", "0", "1", "0"};
  const struct {
    const char* name;
    std::vector<Entity> entities;
    double start[3];
  } cases[] = {
      {"one matrix", {Line(1, 0, 0, 2, 0, 0, 3), Matrix(shift)}, {11, 0, 0}},
      // The shift acts first, then the turn it points to.
      {"a matrix that points to another", {Line(1, 0, 0, 2, 0, 0, 3), Matrix(shift, 5), Matrix(turn)}, {0, 11, 0}},
      {"a cycle", {Line(1, 0, 0, 2, 0, 0, 3), Matrix(shift, 5), Matrix(turn, 3)}, {1, 0, 0}},
      {"pointer to another type", {Line(1, 0, 0, 2, 0, 0, 3), Line(0, 0, 0, 1, 0, 0)}, {1, 0, 0}},
      {"even pointer", {Line(1, 0, 0, 2, 0, 0, 4), Matrix(shift)}, {1, 0, 0}},
      {"negative pointer", {Line(1, 0, 0, 2, 0, 0, -3), Matrix(shift)}, {1, 0, 0}},
      {"pointer past the end", {Line(1, 0, 0, 2, 0, 0, 99), Matrix(shift)}, {1, 0, 0}},
      {"matrix with too few values", {Line(1, 0, 0, 2, 0, 0, 3), Matrix({"1", "0", "0"})}, {1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = ReadText(IgesText(c.entities));
    ASSERT_TRUE(r.ok);
    auto* line = Nth<CGeometry_Line>(*r.model, 0);
    ASSERT_EQ(line->Type, GeometryLine);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(line->Start[k], c.start[k], 1e-12) << k;
  }
}

// The parameters are the height, the centre, the start point and the end point. The start angle is
// 0 in each case, since angles are counted from the start point. In the last case the arc runs
// counterclockwise from (0, 1) to (1, 0), that is from 90 to 360 degrees, which gives 3 pi / 2.
TEST(IgesReader, CircularArcs) {
  const struct {
    std::vector<std::string> params;
    double end;
  } cases[] = {
      {{"0", "0", "0", "1", "0", "1", "0"}, 2 * kPi},       // start = end: full circle
      {{"0", "0", "0", "1", "0", "0", "1"}, kPi / 2},
      {{"0", "0", "0", "0", "1", "1", "0"}, 3 * kPi / 2},
  };
  for (const auto& c : cases) {
    const Read r = ReadText(IgesText({Entity{100, c.params}}));
    ASSERT_TRUE(r.ok);
    auto* circle = Nth<CGeometry_Circle>(*r.model, 0);
    EXPECT_DOUBLE_EQ(circle->Radius, 1.0);
    EXPECT_DOUBLE_EQ(circle->StartAngle, 0.0);
    EXPECT_NEAR(circle->EndAngle, c.end, 1e-12);
  }
  // Too few values: nothing.
  EXPECT_FALSE(ReadText(IgesText({Entity{100, {"0", "0", "0", "1", "0", "1"}}})).ok);
}

TEST(IgesReader, NurbsCurvesAndRefusedData) {
  // K 2, M 2: three control points; knots 0 0 0 1 1 1 over V0 0.2, V1 0.8.
  const std::vector<std::string> head = {"2", "2", "0", "0", "1", "0"};
  // Builds a curve from its knots and whatever follows the control points. Between them stand
  // three weights of 1 and the points (0,0,0), (1,1,0) and (2,0,0). The tail starts with V0 and
  // V1, so an empty tail makes the block end too soon.
  auto curve = [&](std::vector<std::string> knots, std::vector<std::string> tail) {
    std::vector<std::string> p = head;
    p.insert(p.end(), knots.begin(), knots.end());
    p.insert(p.end(), {"1", "1", "1", "0", "0", "0", "1", "1", "0", "2", "0", "0"});
    p.insert(p.end(), tail.begin(), tail.end());
    return Entity{126, p};
  };
  const Read r = ReadText(IgesText({curve({"0", "0", "0", "1", "1", "1"}, {"0.2", "0.8", "0", "0", "1"})}));
  ASSERT_TRUE(r.ok);
  auto* c = Nth<CGeometry_NurbsCurve>(*r.model, 0);
  EXPECT_EQ(c->Degree, 2);
  EXPECT_EQ(c->ControlPointCount, 3);
  EXPECT_TRUE(c->Rational);
  // The file has K + M + 2 = 6 knots. The curve keeps 4, one fewer at each end, and is cut to the
  // range V0 to V1, so its end knots are 0.2 and 0.8 instead of 0 and 1.
  ASSERT_EQ(c->Knots.size(), 4u);
  EXPECT_EQ(c->Knots, (std::vector<double>{0.2, 0.2, 0.8, 0.8}));

  // Each entity breaks one rule and has to be refused whole. For the count 2147483646 with degree
  // 1, the knot count K + M + 2 is 2147483649, which is past the largest signed 32-bit value.
  const struct {
    const char* name;
    Entity entity;
  } refused[] = {
      {"decreasing knots", curve({"0", "0", "0.5", "0.2", "1", "1"}, {"0", "1"})},
      {"empty knot range", curve({"0", "0", "0", "0", "0", "0"}, {"0", "1"})},
      {"values run out", curve({"0", "0", "0", "1", "1", "1"}, {})},
      {"degree 0", Entity{126, {"1", "0", "0", "0", "1", "0", "0", "1", "1", "1", "0", "0", "0", "1", "0", "0", "0", "1"}}},
      {"fewer control points than the degree needs", Entity{126, {"1", "2", "0", "0", "1", "0", "0", "0", "0", "1", "1"}}},
      {"a count of 2^31", Entity{126, {"2147483648", "1", "0", "0", "1", "0", "0", "0", "1", "1"}}},
      {"a count the block can't hold", Entity{126, {"2147483646", "1", "0", "0", "1", "0", "0", "0", "1", "1"}}},
      {"zero weight", Entity{126, {"1", "1", "0", "0", "1", "0", "0", "0", "1", "1", "0", "1", "0", "0", "0", "1", "0", "0", "0", "1"}}},
  };
  // The refused curve is the only entity of its file, so refusing it shows as a read that
  // converted nothing.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const Read bad = ReadText(IgesText({c.entity}));
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.failure, FailureCode::IgesNothingConverted);
  }
}

TEST(IgesReader, CountsAreBoundedByTheBlock) {
  // 2147483648 does not fit a signed 32-bit integer, and 2147483647 does but overflows once 1 is
  // added. 1000000 is harmless as a number, yet the block holds just a few values. The sizes have
  // to be compared with the block before memory is taken for them.
  const char* counts[] = {"2147483648", "2147483647", "-1", "1000000"};
  for (const char* n : counts) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(ReadText(IgesText({Entity{106, {"1", n, "0", "1", "2"}, 1}})).ok);
    EXPECT_FALSE(ReadText(IgesText({Entity{128, {n, "1", "1", "1", "0", "0", "0", "0", "0", "0", "0"}}})).ok);
    // Both counts huge: 4 nu nv overflows 64-bit signed arithmetic.
    EXPECT_FALSE(ReadText(IgesText({Entity{128, {n, n, "1", "1", "0", "0", "0", "0", "0", "0", "0"}}})).ok);
  }
}

TEST(IgesReader, BlocksGoByPositionAndStartWithTheirType) {
  // Parameter pointers in the directory are not used: swap them.
  std::string text = IgesText({Entity{116, {"1", "2", "3"}}, Line(0, 0, 0, 1, 0, 0)});
  const size_t d1 = text.find("     116       1"), d2 = text.find("     110       2");
  text.replace(d1 + 8, 8, "       2");
  text.replace(d2 + 8, 8, "       1");
  Read r = ReadText(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model->Entities.Count(), 2);
  // A block that belongs to another type is not read as this entry.
  text = IgesText({Entity{116, {"1", "2", "3"}}, Line(0, 0, 0, 1, 0, 0)});
  // Only the type inside the block changes, the directory still says 116. The point is then left
  // out, and the line after it is still matched to its own block.
  text.replace(text.find("116,1,2,3;"), 3, "110");
  r = ReadText(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model->Entities.Count(), 1);
  EXPECT_EQ(r.model->Entities.At(0)->Type, GeometryLine);
}

// The surface is entry 1 and its rails are 3 and 5. The refused pointers are a negative one, an
// even one that names the second line of an entry, zero, and one past the end.
TEST(IgesReader, RuledSurfaceRailPointers) {
  const struct {
    const char* a;
    const char* b;
    bool made;
  } cases[] = {{"3", "5", true}, {"-3", "5", false}, {"4", "5", false}, {"0", "5", false}, {"99", "5", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    const Read r = ReadText(IgesText({Entity{118, {c.a, c.b, "0", "0"}}, Line(0, 0, 0, 1, 0, 0), Line(0, 1, 0, 1, 1, 0)}));
    // Looks for a surface among the entities instead of checking r.ok, since the two lines can
    // still be converted on their own when the surface is refused.
    bool surface = false;
    for (CGeometry* e : r.model->Entities) surface |= e->Type == GeometryNurbsSurface;
    EXPECT_EQ(surface, c.made);
  }
}

// The shell is the second entity and so entry 3, which means its face pointer 3 names the shell
// itself. The Brep is still made, without faces. Level 5 is the second level met, hence layer 1.
TEST(IgesReader, ShellIsAnEmptyBrepOnItsLayer) {
  const Read r = ReadText(IgesText({Entity{116, {"0", "0", "0"}, 0, 2}, Entity{514, {"1", "3", "1"}, 1, 5}}));
  ASSERT_TRUE(r.ok);
  auto* brep = Nth<CGeometry_Brep>(*r.model, 1);
  ASSERT_EQ(brep->Type, GeometryBrep);
  EXPECT_TRUE(brep->Faces.Empty());
  EXPECT_EQ(brep->LayerNumber, 1);
}

// Files that each hold one kind of entity, read with ReadModel so that the tessellation can be
// checked as well as the fields.
TEST(IgesReader, HandFixtures) {
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/conic_104.igs"), m));
    ASSERT_EQ(m.Entities.Count(), 1);  // the hyperbola is not read
    auto* e = Nth<CGeometry_Ellipse>(m, 0);
    ASSERT_EQ(e->Type, GeometryEllipse);
    EXPECT_DOUBLE_EQ(e->MajorRadius, 4.0);
    EXPECT_DOUBLE_EQ(e->MinorRadius, 2.0);
    EXPECT_DOUBLE_EQ(e->Frame.Origin[2], 1.0);
    const ModelData& d = e->Model;
    ASSERT_GT(d.PointCount(), 2);
    // The arc is a quarter of the ellipse with radii 4 and 2, so its tessellation has to begin at
    // (4, 0) and end at (0, 2). This checks the direction of the arc as well as its size.
    const double* first = d.Points.Point(0);
    const double* last = d.Points.Point(d.PointCount() - 1);
    EXPECT_NEAR(first[0], 4.0, 1e-9);
    EXPECT_NEAR(first[1], 0.0, 1e-9);
    EXPECT_NEAR(last[0], 0.0, 1e-9);
    EXPECT_NEAR(last[1], 2.0, 1e-9);
  }
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/copious_106.igs"), m));
    ASSERT_EQ(m.Entities.Count(), 2);
    const ModelData& a = Nth<CGeometry_Point>(m, 0)->Model;
    ASSERT_EQ(a.PointCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(a.Points.Point(i)[2], 5.0);
    const ModelData& b = Nth<CGeometry_Point>(m, 1)->Model;
    ASSERT_EQ(b.PointCount(), 2);
    EXPECT_DOUBLE_EQ(b.Points.Point(1)[2], 6.0);
  }
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/plane_108.igs"), m));
    // The plane bounded by a line is dropped; boundaries are converted on
    // their own too.
    ASSERT_EQ(m.Entities.Count(), 3);
    EXPECT_EQ(m.Entities.At(1)->Type, GeometryPoint);
    EXPECT_EQ(m.Entities.At(2)->Type, GeometryLine);
    auto* face = Nth<CGeometry_BrepFace>(m, 0);
    ASSERT_EQ(face->Type, GeometryBrepFace);
    ASSERT_EQ(face->Loops.Count(), 1);
    EXPECT_EQ(static_cast<CGeometry_BrepLoop*>(face->Loops.At(0))->ModelCurves.Count(), 4);
    EXPECT_NEAR(EntityArea(*face), 16.0, 1e-9);
    for (int i = 0; i < face->Model.PointCount(); ++i) EXPECT_NEAR(face->Model.Points.Point(i)[2], 2.0, 1e-12);
  }
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/point_116.igs"), m));
    ASSERT_EQ(m.Entities.Count(), 3);
    EXPECT_EQ(m.Layers.Count(), 2);
    EXPECT_EQ(Nth<CGeometry_Point>(m, 2)->LayerNumber, 0);
    EXPECT_DOUBLE_EQ(Nth<CGeometry_Point>(m, 1)->Model.Points.Point(0)[1], 5.0);
  }
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/ruled_118.igs"), m));
    ASSERT_EQ(m.Entities.Count(), 2);  // the rails are parts of the surfaces
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(EntityArea(*m.Entities.At(i)), 50.0, 1e-6) << i;
  }
  {
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/tabulated_122.igs"), m));
    ASSERT_EQ(m.Entities.Count(), 1);
    // A cylinder of radius 2 and height 3 has a side area of 2 pi * 2 * 3, about 37.7. The flat
    // triangles come close to it, hence the tolerance of 1 percent.
    EXPECT_NEAR(EntityArea(*m.Entities.At(0)), 2 * kPi * 2 * 3, 0.01 * 2 * kPi * 2 * 3);
  }
  {
    // A refused boundary (PREF 1, K = 0) leaves its surface untrimmed and
    // the next bounded surface still trimmed; SENSE 2 turns a member round.
    GeometryModel m;
    ASSERT_TRUE(ReadModel(DataPath("iges/bounded_141_143.igs"), m));
    // The areas also tell the expected types apart: 64 is a trimmed face, 100 the full surface
    // left untrimmed because its boundary was refused.
    const double expected[] = {64.0, 100.0, 100.0, 64.0};
    std::vector<CGeometry*> surfaces;
    for (CGeometry* e : m.Entities)
      if (e->Type == GeometryBrepFace || e->Type == GeometryNurbsSurface) surfaces.push_back(e);
    ASSERT_EQ(surfaces.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(surfaces[i]->Type, expected[i] == 64.0 ? GeometryBrepFace : GeometryNurbsSurface) << i;
      EXPECT_NEAR(EntityArea(*surfaces[i]), expected[i], 0.005 * expected[i]) << i;
    }
  }
}

// A flat 10 by 10 square at height z, written as a surface of degree 1 in both directions. The
// first list holds the counts, degrees, flags, both knot vectors and four weights. Then come the
// corners, with x changing fastest, and last the parameter range 0 to 1 both ways. Its full area
// is 100.
Entity PatchEntity(double z) {
  Entity e{128, {"1", "1", "1", "1", "0", "0", "1", "0", "0", "0", "0", "1", "1", "0", "0", "1", "1", "1", "1", "1", "1"}};
  const double corners[4][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  for (const auto& c : corners)
    for (double v : {c[0], c[1], z}) e.params.push_back(std::to_string(v));
  for (const char* v : {"0", "1", "0", "1"}) e.params.push_back(v);
  return e;
}

TEST(IgesReader, TrimmedSurfacesFromModelSpaceCurves) {
  // The number beside each entity is its directory line, the value other entities use to name it.
  // An entity inserted in the middle shifts all pointers after it by 2.
  const std::vector<Entity> entities = {
      PatchEntity(0),                                          // 1
      Entity{144, {"1", "0", "1", "0", "7"}},                  // 3: no outer boundary, one hole
      Entity{142, {"2", "11", "0", "9", "2"}},                 // 5: CRTN 2, refused
      Entity{142, {"0", "1", "0", "9", "2"}},                  // 7: one circle in model space only
      Entity{100, {"0", "5", "5", "7", "5", "7", "5"}},        // 9
      PatchEntity(1),                                          // 11
      Entity{144, {"11", "1", "0", "5"}},                      // 13: its boundary is refused
      PatchEntity(2),                                          // 15
      Entity{144, {"15", "1", "0", "19"}},                     // 17
      Entity{142, {"0", "15", "0", "21", "2"}},                // 19
      Entity{102, {"4", "23", "25", "27", "29"}},              // 21
      Line(2, 2, 2, 8, 2, 2), Line(8, 2, 2, 8, 8, 2), Line(8, 8, 2, 2, 8, 2), Line(2, 8, 2, 2, 2, 2),
  };
  Read r = ReadText(IgesText(entities));
  ASSERT_TRUE(r.ok);
  GeometryModel& m = *r.model;
  m.Update(true, nullptr);
  std::vector<CGeometry*> surfaces;
  for (CGeometry* e : m.Entities)
    if (e->Type == GeometryBrepFace || e->Type == GeometryNurbsSurface) surfaces.push_back(e);
  // Three patches and three trimmed surfaces give three surfaces in all: a patch used by a trimmed
  // surface does not appear a second time by itself.
  ASSERT_EQ(surfaces.size(), 3u);
  EXPECT_EQ(surfaces[0]->Type, GeometryBrepFace);
  ASSERT_EQ(static_cast<CGeometry_BrepFace*>(surfaces[0])->Loops.Count(), 1);
  EXPECT_EQ(static_cast<CGeometry_BrepLoop*>(static_cast<CGeometry_BrepFace*>(surfaces[0])->Loops.At(0))->LoopKind,
            CGeometry_BrepLoop::Inner);
  // The circle has its centre at (5, 5) and starts at (7, 5), so its radius is 2 and the hole
  // takes 4 pi from the 100 of the patch, leaving about 87.4.
  EXPECT_NEAR(EntityArea(*surfaces[0]), 100.0 - 4 * kPi, 0.005 * 100.0);
  EXPECT_EQ(surfaces[1]->Type, GeometryNurbsSurface);
  EXPECT_NEAR(EntityArea(*surfaces[1]), 100.0, 1e-9);
  EXPECT_EQ(surfaces[2]->Type, GeometryBrepFace);
  // The four lines enclose a square from 2 to 8 in x and y, 6 * 6 = 36.
  EXPECT_NEAR(EntityArea(*surfaces[2]), 36.0, 0.005 * 36.0);
  // The curves of accepted boundaries are parts of their faces.
  for (CGeometry* e : m.Entities) EXPECT_NE(e->Type, GeometryLine);
}

TEST(IgesReader, BoundedPlaneOrigin) {
  // 2 z = 4 is the plane z = 2, whatever the length of the normal.
  const Read r = ReadText(IgesText({Entity{108, {"0", "0", "2", "4", "3", "0", "0", "0", "0"}, 1},
                                    Entity{106, {"1", "4", "7", "0", "0", "3", "0", "3", "3", "0", "3"}, 1}}));
  ASSERT_TRUE(r.ok);
  auto* face = Nth<CGeometry_BrepFace>(*r.model, 0);
  ASSERT_EQ(face->Type, GeometryBrepFace);
  // The height is 4 / 2 = 2. Taking the 4 as the distance would give 4, and the boundary points
  // were written at height 7, so a result of 2 shows that the plane's own equation decides.
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(face->ControlNet[static_cast<size_t>(k) * face->Stride + 2], 2.0, 1e-12);
  // Four points, the last not repeating the first: an open loop of three edges.
  EXPECT_EQ(static_cast<CGeometry_BrepLoop*>(face->Loops.At(0))->ModelCurves.Count(), 3);
}

TEST(IgesReader, GlobalSectionValues) {
  // Strings are written as a length, H and the text. The product name holds a comma and the file
  // name a semicolon, so both are read right only if the reader counts characters instead of
  // looking for the next delimiter.
  const std::string global =
      "1H,,1H;,11HPart, Nr. 7,10Hfile;a.igs,4Hnone,3H6.1,32,38,6,308,15,4Hname,1.,2,4HINCH,1,0.5,"
      "15H20260101.000000,0.5D-1;";
  std::string text = IgesText({Entity{116, {"1", "2", "3"}}}, "\n", global.substr(0, 72));
  // The rest of the global section on a second line.
  const std::string second = Pad(global.substr(72), 72) + "G0000002\n";
  // The second line has to follow the first global line directly, so it goes in just after the
  // line end behind G0000001.
  text.insert(text.find('\n', text.find("G0000001")) + 1, second);
  TempDir dir;
  WriteBytes(dir.File("g.igs"), text);
  IgesReader reader;
  GeometryList list;
  ASSERT_TRUE(reader.Read(&list, nullptr, dir.File("g.igs")));
  EXPECT_EQ(reader.ProductIdentification, "Part, Nr. 7");
  EXPECT_EQ(reader.GlobalFileName, "file;a.igs");
  EXPECT_EQ(reader.PreprocessorVersion, "6.1");
  EXPECT_EQ(reader.UnitName, "INCH");
  EXPECT_DOUBLE_EQ(reader.MinimumResolution, 0.05);

  // A string count past the end of the section takes what is there.
  WriteBytes(dir.File("h.igs"), IgesText({Entity{116, {"1", "2", "3"}}}, "\n", "1H,,1H;,999Hshort"));
  // A new reader, so that nothing from the first file can be mistaken for a result of the second.
  // The string of 999 characters swallows the rest of the section, the unit and the resolution are
  // not reached, and they keep the defaults MM and 0.01.
  IgesReader cut;
  ASSERT_TRUE(cut.Read(&list, nullptr, dir.File("h.igs")));
  EXPECT_EQ(cut.UnitName, "MM");
  EXPECT_DOUBLE_EQ(cut.MinimumResolution, 0.01);
}

TEST(IgesReader, SectionsMissingOrOutOfOrder) {
  const std::string text = IgesText({Entity{116, {"1", "2", "3"}}});
  // Without the terminate line the file still reads.
  const std::string noTerminate = text.substr(0, text.rfind("S      1G"));
  EXPECT_TRUE(ReadText(noTerminate).ok);
  // Parameter lines before the directory: no parameter data after it.
  const size_t d = text.find("     116"), p = text.find("116,1,2,3;");
  const size_t end = text.rfind("S      1G");
  // Puts the pieces together as start and global, parameters, directory, terminate. The lines
  // themselves are unchanged, so only their order can cause the failure.
  const std::string swapped = text.substr(0, d) + text.substr(p, end - p) + text.substr(d, p - d) + text.substr(end);
  const Read r = ReadText(swapped);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.failure, FailureCode::IgesNoParameterData);
}

TEST(IgesReader, CompositeCurveCyclesEnd) {
  // A curve on a surface whose composite curve holds itself: the boundary is
  // refused and the surface stays untrimmed.
  const Read r = ReadText(IgesText({PatchEntity(0), Entity{144, {"1", "1", "0", "5"}},
                                    Entity{142, {"0", "1", "0", "7", "2"}}, Entity{102, {"2", "7", "9"}},
                                    Line(0, 0, 0, 1, 0, 0)}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.model->Entities.At(0)->Type, GeometryNurbsSurface);
  // A composite listing another composite 200 times, eight deep, is refused
  // at the second listing instead of expanding 200^8 members.
  std::vector<Entity> nested = {PatchEntity(0), Entity{144, {"1", "1", "0", "5"}},
                                Entity{142, {"0", "1", "0", "7", "2"}}};
  // The composites stand at entries 7, 9 and so on up to 21, and the one at 7 + 2 * level lists
  // the entry after it 200 times. The last one lists entry 23, the line added after the loop.
  for (int level = 0; level < 8; ++level) {
    Entity composite{102, {"200"}};
    for (int k = 0; k < 200; ++k) composite.params.push_back(std::to_string(9 + 2 * level));
    nested.push_back(composite);
  }
  nested.push_back(Line(0, 0, 0, 1, 0, 0));
  const Read deep = ReadText(IgesText(nested));
  ASSERT_TRUE(deep.ok);
  EXPECT_EQ(deep.model->Entities.At(0)->Type, GeometryNurbsSurface);
}

// A composite curve is expanded once and shared, but every use brings its
// members: past kMaxCompositeMembers in all the file is refused and says so,
// instead of a bounded surface naming one big composite thousands of times.
TEST(IgesReader, CompositeUsesAreBudgeted) {
  // The composite is entry 7 and lists the line at entry 9 two hundred times. The curve on the
  // surface at entry 5 uses it, and the trimmed surface names that curve once as outer boundary
  // and once per hole.
  const int members = 200;
  Entity composite{102, {std::to_string(members)}};
  for (int k = 0; k < members; ++k) composite.params.push_back("9");
  for (const int holes : {1, 1400}) {
    SCOPED_TRACE(holes);
    Entity bounded{144, {"1", "1", std::to_string(holes), "5"}};
    for (int k = 0; k < holes; ++k) bounded.params.push_back("5");
    const Read r = ReadText(IgesText({PatchEntity(0), bounded, Entity{142, {"0", "1", "0", "7", "2"}}, composite,
                                      Line(0, 0, 0, 1, 0, 0)}));
    // The outer boundary counts as a use too: 1 hole gives 2 * 200 = 400 members, 1400 holes give
    // 1401 * 200 = 280,200. The expected result follows the reader's limit, but the two cases
    // differ only while that limit lies between these numbers.
    const bool within = static_cast<int64_t>(holes + 1) * members <= IgesReader::kMaxCompositeMembers;
    EXPECT_EQ(r.ok, within);
    EXPECT_EQ(r.failure, within ? FailureCode::None : FailureCode::IgesCompositesTooLarge);
  }
  // The same through a bounded surface (143): each boundary curve (141) names
  // the composite as its model curve and as its parameter curve.
  for (const int curves : {1, 2000}) {
    SCOPED_TRACE(curves);
    Entity boundary{141, {"1", "3", "1", std::to_string(curves)}};
    // Each curve takes four values: the model curve 7, its sense 1, one parameter curve, and that
    // curve's pointer, again 7. Two uses a curve make 400 members for 1 curve and 800,000 for
    // 2000.
    for (int k = 0; k < curves; ++k) boundary.params.insert(boundary.params.end(), {"7", "1", "1", "7"});
    const Read r = ReadText(IgesText({PatchEntity(0), Entity{143, {"1", "1", "1", "5"}}, boundary, composite,
                                      Line(0, 0, 0, 1, 0, 0)}));
    const bool within = static_cast<int64_t>(2 * curves) * members <= IgesReader::kMaxCompositeMembers;
    EXPECT_EQ(r.ok, within);
    EXPECT_EQ(r.failure, within ? FailureCode::None : FailureCode::IgesCompositesTooLarge);
  }
}

// Eight members (lines or points at x = 0 .. 7) in a subfigure (308),
// placed `levels` deep by `fanout` instances (408) a level, each level's
// instances moved along x by a step ten times the last one's.
std::vector<Entity> NestedSubfigures(const Entity& member, int levels, int fanout) {
  // Gives 8 * fanout^levels placements from a short file: 4 levels of 10 take 8 + 4 * 11 = 52
  // entities and place 80,000 members. The members are at x = 0 to 7 and the first step is 10, so
  // with a fanout of 10 no two placements share an x.
  std::vector<Entity> entities;
  std::vector<int> members;
  for (int k = 0; k < 8; ++k) {
    Entity e = member;
    e.params[0] = std::to_string(k);
    // The end takes the same x as the start, so the line stays parallel to the yz plane. The test
    // below depends on this when it compares both ends.
    if (e.type == 110) e.params[3] = e.params[0];  // a line from (k, 0, 0)
    members.push_back(2 * static_cast<int>(entities.size()) + 1);
    entities.push_back(e);
  }
  double step = 10.0;
  for (int level = 0; level < levels; ++level, step *= 10.0) {
    Entity definition{308, {"0", "4HPART", std::to_string(members.size())}};
    for (int m : members) definition.params.push_back(std::to_string(m));
    const int pointer = 2 * static_cast<int>(entities.size()) + 1;
    entities.push_back(definition);
    // From here on members holds the instances just made, which the definition of the next level
    // will list. Those of the last level are listed by no definition and stand on their own as the
    // outermost ones.
    members.clear();
    for (int i = 0; i < fanout; ++i) {
      members.push_back(2 * static_cast<int>(entities.size()) + 1);
      entities.push_back(Entity{408, {std::to_string(pointer), std::to_string(step * i), "0", "0", "1"}});
    }
  }
  return entities;
}

// What subfigure instances place is budgeted: 80,000 lines are read whole,
// each where its instances put it; placements past the budget, of lines
// (800,000) or of entities drawn on their own (80,000 points), and members
// visited past their budget though they place nothing (8,000,000
// properties), refuse the file with the reason instead of reading the
// instances that happened to fit.
TEST(IgesReader, SubfigurePlacementsAreBudgetedWhole) {
  // A property (406) places nothing: its instances only visit members.
  const Entity line = Line(0, 0, 0, 0, 1, 0.5), point{116, {"0", "0", "0"}}, property{406, {"0"}};
  struct Case {
    const Entity* member;
    int levels;
    FailureCode failure;
  };
  // With a fanout of 10, level counts of 4, 5 and 6 give 80,000, 800,000 and 8,000,000 members.
  // Lines and points differ at the same 80,000: the lines are within their budget and the points
  // are past theirs.
  for (const Case& c : {Case{&line, 4, FailureCode::None}, Case{&line, 5, FailureCode::IgesPlacementsTooLarge},
                        Case{&point, 4, FailureCode::IgesPlacedSurfacesTooLarge},
                        Case{&property, 6, FailureCode::IgesInstanceVisitsTooLarge}}) {
    SCOPED_TRACE(std::to_string(c.member->type) + " placed " + std::to_string(c.levels) + " levels deep");
    const Read r = ReadText(IgesText(NestedSubfigures(*c.member, c.levels, 10)));
    EXPECT_EQ(r.ok, c.failure == FailureCode::None);
    EXPECT_EQ(r.failure, c.failure);
    if (!r.ok) continue;
    // The exact count shows that nothing was left out, since a read that stopped early would have
    // fewer lines.
    ASSERT_EQ(r.model->Entities.Count(), 8 * 10 * 10 * 10 * 10);
    // x of a line: its member's 0..7 plus one step of each level, 10 * i1 +
    // 100 * i2 + 1000 * i3 + 10000 * i4 for i from 0 to 9.
    double lo = 1e300, hi = -1e300;
    for (const CGeometry* e : r.model->Entities) {
      ASSERT_EQ(e->Type, GeometryLine);
      const auto* l = static_cast<const CGeometry_Line*>(e);
      EXPECT_EQ(l->Start[0], l->End[0]);
      lo = std::min(lo, l->Start[0]);
      hi = std::max(hi, l->Start[0]);
    }
    EXPECT_EQ(lo, 0.0);
    // The largest index is 9 on each level, so the farthest line is at 7 + 9 * 11110 = 99,997.
    // Together with the smallest value 0 this shows that the shifts of all four levels add up.
    EXPECT_EQ(hi, 7.0 + 9 * (10 + 100 + 1000 + 10000));
  }
}

TEST(IgesReader, DamagedFilesNeverCrash) {
  // Bytes of a written file changed at random: a result or a failure, never
  // a crash, a hang or a leak.
  const std::string original = mirvex::test::ReadBytes(DataPath("iges/cylinder.igs"));
  // The seed is fixed and the unsigned arithmetic wraps around at 2^32, so each run damages the
  // file in the same way and a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u; };
  const char replacements[] = {'0', '9', '-', ',', ';', ' ', 'D', 'P', '\n', '7', '.'};
  for (int round = 0; round < 60; ++round) {
    std::string text = original;
    // Between 1 and 6 bytes are overwritten, so the length stays the same. Replacing a line end or
    // writing a new one still joins or splits lines and moves the columns.
    const int changes = 1 + static_cast<int>(next() % 6);
    for (int k = 0; k < changes; ++k)
      text[next() % text.size()] = replacements[next() % sizeof(replacements)];
    TempDir dir;
    WriteBytes(dir.File("d.igs"), text);
    GeometryModel model;
    // ReadModel also tessellates what was read, so damaged values that pass the reader go through
    // Update as well. A read that reports success must have left at least one entity.
    if (ReadModel(dir.File("d.igs"), model)) {
      EXPECT_GT(model.Entities.Count(), 0);
    }
  }
}

}  // namespace
