// CAD drawings with entities that can't be drawn: the rest of the drawing
// opens and the message names what was left out.
#include "import/CadImport.h"

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "import/CShapeData.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// A hand-written IGES file: a 10 x 10 patch at z = 1, a ruled surface between
// two copies of one line (no area) and a patch whose control points are one
// point.
TEST(CadImport, SurfacesThatCantBeDrawnAreLeftOutAndNamed) {
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("iges/degenerate_surfaces.igs"), messages, true, false));
  EXPECT_EQ(d.GetDataKind(), 6);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "degenerate_surfaces.igs: the entity of directory entry 3 (surface) can't be drawn; it is "
                          "left out and the rest of the drawing is shown",
                          "degenerate_surfaces.igs: the entity of directory entry 9 (surface) can't be drawn; it is "
                          "left out and the rest of the drawing is shown"}));
  const MeshTable& meshes = d.Model.Meshes;
  ASSERT_EQ(meshes.Count(), 3);
  EXPECT_GT(meshes.Entities[0]->Model.ElementCount(), 0);
  EXPECT_EQ(meshes.Entities[1]->Model.PointCount(), 0);
  EXPECT_EQ(meshes.Entities[2]->Model.PointCount(), 0);
  // The box is the good patch's.
  const std::array<double, 6> box = d.GetBoundingBox();
  EXPECT_EQ(box, (std::array<double, 6>{0.0, 10.0, 0.0, 10.0, 1.0, 1.0}));

  // Named by a table, the same drawing opens with the same notes, in the
  // table's language.
  TempDir dir;
  const std::string table = dir.File("plan.csv");
  WriteBytes(table, "FormatType,300\nh\nh\n" + DataPath("iges/degenerate_surfaces.igs") + "\n");
  CShapeData named;
  named.Language = mirvex::Language::Japanese;
  std::vector<std::string> notes;
  ASSERT_TRUE(named.LoadFile(table, notes, true, false));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0],
            "degenerate_surfaces.igs: ディレクトリエントリ 3 の要素（曲面）は表示できないため除き、残りの図面を表示します");
  EXPECT_EQ(named.GetBoundingBox(), box);
}

// A drawing of which no surface can be drawn is refused, and says so.
TEST(CadImport, DrawingWithNothingDrawableSaysWhy) {
  for (const auto language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    CShapeData d;
    d.Language = language;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(DataPath("iges/undrawable_surfaces.igs"), messages, true, false));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            language == mirvex::Language::English
                                ? "Can't read undrawable_surfaces.igs: none of its 2 curves and surfaces can be "
                                  "drawn (they can't be tessellated)."
                                : "undrawable_surfaces.igs を読めません: 2 個の曲線・曲面のどれも分割できないため表示できません"}));
  }
  // One of nothing but kinds that are not read names them.
  const std::string hyperbola = DataPath("iges/hyperbola_104.igs");
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.LoadFile(hyperbola, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"The IGES file can't be read: " + hyperbola,
                                                "The file holds no entity that can be read",
                                                "hyperbola_104.igs: 1 entity of type 104 (form 2) is not drawn"}));
}

// A subfigure (308) placed by two instances (408), one moved, one scaled by 2
// and turned by its matrix: each instance draws the two lines where it puts
// them, the definition draws nothing on its own. The 2-D path (106 form 11)
// and the two parametric splines (112) are not read, and the open says so.
TEST(CadImport, SubfigureInstancesAreDrawnAndLeftOutKindsCounted) {
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("iges/subfigure_408.igs"), messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"subfigure_408.igs: 1 entity of type 106 (form 11) is not drawn",
                                                "subfigure_408.igs: 2 entities of type 112 are not drawn"}));
  std::vector<std::array<double, 4>> lines;
  for (const CGeometry* e : d.Model.Entities) {
    ASSERT_EQ(e->Type, GeometryLine);
    const auto* l = static_cast<const CGeometry_Line*>(e);
    lines.push_back({l->Start[0], l->Start[1], l->End[0], l->End[1]});
  }
  // (x, y) -> (4 + x, 9 + y), and (x, y) -> (10 - 2 y, 2 x).
  const std::vector<std::array<double, 4>> want = {
      {3.5, 8.7, 4.5, 9.3}, {3.5, 9.3, 4.5, 8.7}, {10.6, -1, 9.4, 1}, {9.4, -1, 10.6, 1}};
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(lines[i][static_cast<size_t>(k)], want[i][static_cast<size_t>(k)], 1e-12);
  // Open CASCADE (occt-draw's igesread of the same file) reaches the same
  // x of 10.6 and y from -1 to 9.3; its x from 0 is the 2-D path it reads.
  const std::array<double, 6> box = d.GetBoundingBox();
  EXPECT_NEAR(box[0], 3.5, 1e-12);
  EXPECT_NEAR(box[1], 10.6, 1e-12);
  EXPECT_NEAR(box[2], -1.0, 1e-12);
  EXPECT_NEAR(box[3], 9.3, 1e-12);
  // Each line is named by the directory entry of the member it came from.
  EXPECT_EQ(d.Model.Entities.At(0)->Source, "1");
  EXPECT_EQ(d.Model.Entities.At(3)->Source, "3");

  CShapeData ja;
  ja.Language = mirvex::Language::Japanese;
  std::vector<std::string> notes;
  ASSERT_TRUE(ja.LoadFile(DataPath("iges/subfigure_408.igs"), notes, true, false));
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1], "subfigure_408.igs: タイプ 112 の要素 2 個は表示しません");
}

std::array<double, 6> Box(double x0, double x1, double y0, double y1, double z0, double z1) {
  return {x0, x1, y0, y1, z0, z1};
}

void ExpectBox(const std::array<double, 6>& box, const std::array<double, 6>& want, double tolerance) {
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], tolerance) << k;
}

// A subfigure (308) of a trimmed surface (144) and a point, placed by an
// instance (408) whose matrix turns it a quarter about z: the face and the
// point both follow the instance, and nothing is drawn where the definition
// has them. Open CASCADE (occt-draw: igesread, bounding -optimal) gives the
// box -18.4 .. 18.4 by -38 .. 47.5.
TEST(CadImport, SubfigureOfTrimmedSurfaceIsPlacedWhole) {
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("iges/subfigure_trimmed_408.igs"), messages, true, false));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(d.Model.Entities.Count(), 2);
  EXPECT_EQ(d.Model.Entities.At(0)->Type, GeometryBrepFace);
  EXPECT_EQ(d.Model.Entities.At(1)->Type, GeometryPoint);
  ExpectBox(d.GetBoundingBox(), Box(-18.4, 18.4, -38, 47.5, 0, 0), 1e-9);
}

// Open CASCADE's B-rep form of a box (brepiges with write.iges.brep.mode 1,
// after nurbsconvert): its topology (186, 514, 510, 508, 504, 502, as the
// file's directory counts them) is left out and counted; the six surfaces
// and twelve edge curves are drawn on their own, in igesread's box of the
// file.
TEST(CadImport, BrepTopologyLeftOutIsCounted) {
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("iges/brep_box.igs"), messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"brep_box.igs: 1 entity of type 186 is not drawn",
                                                "brep_box.igs: 1 entity of type 514 (form 1) is not drawn",
                                                "brep_box.igs: 6 entities of type 510 (form 1) are not drawn",
                                                "brep_box.igs: 6 entities of type 508 (form 1) are not drawn",
                                                "brep_box.igs: 1 entity of type 504 (form 1) is not drawn",
                                                "brep_box.igs: 1 entity of type 502 (form 1) is not drawn"}));
  int surfaces = 0, curves = 0;
  for (const CGeometry* e : d.Model.Entities) {
    surfaces += e->Type == GeometryNurbsSurface;
    curves += e->Type == GeometryNurbsCurve;
  }
  EXPECT_EQ(surfaces, 6);
  EXPECT_EQ(curves, 12);
  ExpectBox(d.GetBoundingBox(), Box(0, 10, 0, 20, 0, 30), 1e-7);
}

// A writer that ends each parameter line's data with a comma in column 65:
// read as the same entities in the standard layout, whose box Open CASCADE
// gives as 0 .. 30 by 0 .. 30 by -4 .. 5 (3 entities loaded). Column 65
// holding anything else than a blank, a digit or a delimiter followed by
// the pointer is refused naming the line and the column.
TEST(CadImport, CommaInColumn65) {
  for (const char* file : {"iges/column65.igs", "iges/column65_standard.igs"}) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(file), messages, true, false)) << file;
    EXPECT_TRUE(messages.empty()) << file;
    EXPECT_EQ(d.Model.Entities.Count(), 3) << file;
    ExpectBox(d.GetBoundingBox(), Box(0, 30, 0, 30, -4, 5), 1e-9);
  }
  std::string text;
  {
    std::ifstream in(DataPath("iges/column65.igs"), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  const size_t line12 = text.find("1,1,1,1,1,1,1,1,1,1,1,0.0");  // line 12 of the file
  ASSERT_NE(line12, std::string::npos);
  const struct {
    const char* name;
    size_t column;  // 0-based
    std::string with;
    std::string message;
  } cases[] = {
      {"a letter", 64, "X", "Line 12 holds \"X\" in column 65"},
      {"a comma and no pointer", 64, ",   1 2", "Line 12 holds \",\" in column 65"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    std::string bad = text;
    bad.replace(line12 + c.column, c.with.size(), c.with);
    const std::string path = dir.File("bad.igs");
    WriteBytes(path, bad);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(path, messages, true, false)) << c.name;
    ASSERT_FALSE(messages.empty()) << c.name;
    std::string all;
    for (const std::string& m : messages) all += m + "\n";
    EXPECT_NE(all.find(c.message + ", the first column of the entry's pointer: only a blank, a digit of the "
                                   "pointer, or a delimiter that ends the line's data before the pointer in columns 66 "
                                   "to 72 may stand there"),
              std::string::npos)
        << all;
  }
}

// An ezdxf drawing of a line, a circle of radius 0, a 3DFACE collapsed to a
// point and a line of length 0: every entity is kept, none refused.
TEST(CadImport, DegenerateDxfEntitiesOpenWithTheRest) {
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("dxf/degenerate.dxf"), messages, true, false));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(d.GetDataKind(), 6);
  EXPECT_EQ(d.Model.Entities.Count(), 4);
  const std::array<double, 6> box = d.GetBoundingBox();
  EXPECT_DOUBLE_EQ(box[0], -0.4);
  EXPECT_DOUBLE_EQ(box[1], 0.4);
}

}  // namespace
