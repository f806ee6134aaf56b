// CAD drawings with entities that can't be drawn: the rest of the drawing
// opens and the message names what was left out.
#include "import/CadImport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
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
                          "degenerate_surfaces.igs: entity 2 (surface) can't be drawn; it is left out and the rest "
                          "of the drawing is shown",
                          "degenerate_surfaces.igs: entity 3 (surface) can't be drawn; it is left out and the rest "
                          "of the drawing is shown"}));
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
  EXPECT_EQ(notes[0], "degenerate_surfaces.igs: 要素 2（曲面）は表示できないため除き、残りの図面を表示します");
  EXPECT_EQ(named.GetBoundingBox(), box);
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
