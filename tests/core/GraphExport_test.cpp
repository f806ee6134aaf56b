#include "core/GraphExport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "core/CGraphDrawCore.h"
#include "ExportReader.h"
#include "TestSupport.h"

using mirvex::test::AddMesh;
using mirvex::test::ReadBytes;
using mirvex::test::ReadWithTools;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using ExportLines = std::vector<std::string>;

namespace {

// A graph of a triangle (3 points), a hidden unit quadrilateral (4 points)
// and a data set of two points only.
class GraphExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core.SetLanguage(mirvex::Language::English);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(core.AddData());
    AddMesh(Model(0), {0, 0, 0, 1, 0, 0, 0, 1, 0}, {{20, {0, 1, 2, 0}}});
    AddMesh(Model(1), {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}, {{30, {0, 1, 2, 3}}});
    core.GetDataAt(1)->Data.SetDrawFlg(false);
    AddMesh(Model(2), {5, 5, 5, 6, 6, 6}, {});
  }
  GeometryModel& Model(int i) { return core.GetDataAt(i)->Data.Model; }

  CGraphDrawCore core;
  TempDir dir;
};

TEST_F(GraphExportTest, EveryDataSetInChainOrder) {
  SKIP_WITHOUT_EXPORT_READERS();
  ASSERT_TRUE(core.SaveGraphFile(dir.File("g.obj"), false));
  const ExportLines obj = ReadWithTools("obj", dir.File("g.obj"));
  ASSERT_FALSE(obj.empty());
  EXPECT_EQ(obj.front(), "points 9");
  EXPECT_EQ(ExportLines(obj.end() - 2, obj.end()), (ExportLines{"triangle 0 1 2", "quad 3 4 6 5"}));
  EXPECT_EQ(core.DocumentPath, dir.File("g.obj"));

  ASSERT_TRUE(core.SaveGraphFile(dir.File("g.STL"), false));
  EXPECT_EQ(ReadWithTools("stl", dir.File("g.STL")),
            (ExportLines{"facet 0 0 0 1 0 0 0 1 0", "facet 0 0 1 1 0 1 0 1 1", "facet 0 1 1 1 0 1 1 1 1"}));

  ASSERT_TRUE(core.SaveGraphFile(dir.File("g.dxf"), false));
  EXPECT_EQ(ReadWithTools("dxf", dir.File("g.dxf")),
            (ExportLines{"3DFACE 0 0 0 0 1 0 0 0 1 0 0 1 0", "3DFACE 0 0 0 1 1 0 1 1 1 1 0 1 1"}));

  ASSERT_TRUE(core.SaveGraphFile(dir.File("g.txt"), false));
  const ExportLines xyz = ReadWithTools("xyz", dir.File("g.txt"));
  ASSERT_EQ(xyz.size(), 10u);
  EXPECT_EQ(xyz.front(), "rows 9");
  EXPECT_EQ(xyz.back(), "6 6 6");
  EXPECT_EQ(core.DocumentPath, dir.File("g.txt"));
}

TEST_F(GraphExportTest, FailuresChangeNothing) {
  core.DocumentPath = "/docs/old.Mirvex";
  core.DeleteDataAt(1);
  core.DeleteDataAt(0);  // only the point data set is left
  WriteBytes(dir.File("old.dxf"), "old");
  for (const char* name : {"p.stl", "p.obj", "p.dxf", "old.dxf"}) {
    std::vector<std::string> messages;
    EXPECT_FALSE(core.SaveGraphFile(dir.File(name), false, &messages)) << name;
    const std::string holds = name[2] == 's' ? "no triangle or quadrilateral" : "no line, triangle or quadrilateral";
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Can't save ") + name + ": the data holds " + holds + "."});
  }
  EXPECT_EQ(access(dir.File("p.stl").c_str(), F_OK), -1);
  EXPECT_EQ(ReadBytes(dir.File("old.dxf")), "old");
  {
    std::vector<std::string> messages;  // the binary document, into no folder
    EXPECT_FALSE(core.SaveGraphFile(dir.File("none/d.MIRVEX"), true, &messages));
    EXPECT_EQ(messages.size(), 1u);
  }
  EXPECT_FALSE(core.SaveGraphFile("", false));
  EXPECT_EQ(core.DocumentPath, "/docs/old.Mirvex");

  ASSERT_TRUE(WriteModelXyz(dir.File("p.xyz"), core));
  EXPECT_EQ(ReadBytes(dir.File("p.xyz")), "5.000000 5.000000 5.000000\n6.000000 6.000000 6.000000\n");
}

// A graph with nothing to save writes no file, in any form.
TEST(GraphExport, EmptyGraphWritesNoXyzAndNoMesh) {
  CGraphDrawCore core;
  TempDir dir;
  EXPECT_FALSE(WriteModelDxf(dir.File("e.dxf"), core));
  EXPECT_FALSE(core.SaveGraphFile(dir.File("e.xyz"), false));
  EXPECT_FALSE(std::filesystem::exists(dir.File("e.xyz")));
}

// One data set by its extension: only that data set, which then takes the
// file's path and name; a bad index or a refused save changes nothing.
TEST_F(GraphExportTest, OneDataSetByItsExtension) {
  const std::string stl = dir.File("one.stl");
  EXPECT_FALSE(core.SaveShapeDataFile(3, stl, false));
  EXPECT_FALSE(core.SaveShapeDataFile(-1, stl, false));
  ASSERT_TRUE(core.SaveShapeDataFile(1, stl, false));
  EXPECT_EQ(ReadBytes(stl).find("vertex 0.00000000e+00 0.00000000e+00 0.00000000e+00"), std::string::npos);
  EXPECT_EQ(core.GetDataAt(1)->Data.GetFilePath(), stl);
  EXPECT_EQ(core.GetDataAt(1)->Data.GetName(), "one.stl");
  EXPECT_FALSE(core.SaveShapeDataFile(2, dir.File("points.stl"), false));  // points only
  EXPECT_EQ(access(dir.File("points.stl").c_str(), F_OK), -1);
  // As the source, a ".csv" path gets the one-data CSV and becomes the path.
  ASSERT_TRUE(core.SaveShapeDataFile(0, dir.File("t.csv"), true));
  EXPECT_EQ(core.GetDataAt(0)->Data.GetFilePath(), dir.File("t.csv"));
  EXPECT_NE(ReadBytes(dir.File("t.csv")).find("\r\n\r\n[GraphDraw]\r\n"), std::string::npos);
}

}  // namespace
