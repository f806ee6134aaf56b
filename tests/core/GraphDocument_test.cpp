// The own text document: written from a graph, read back into a fresh one.
#include "core/GraphDocument.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "core/SettingFiles.h"
#include "import/FormatTypeWriter.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

CShapeData& Data(CGraphDrawCore& core, int i) { return core.GetDataAt(i)->Data; }

int32_t PointCount(CGraphDrawCore& core, int i) {
  const ModelData* mesh = FirstTableMesh(Data(core, i));
  return mesh ? mesh->PointCount() : -1;
}

// Something other than the defaults in every block.
void Decorate(CGraphDrawCore& core) {
  core.Groups.AppendGroup(true, "第二");
  core.Groups.ActiveIndex = 1;
  CreateContourLegends(core.Legends, 2);
  core.Legends.Legends[1].Groups = {1};
  core.Legends.Legends[1].Label = "圧力";
  Data(core, 0).GroupIndex = 1;
  Data(core, 0).Draw.PointDraw.SetPointType(5);
  Data(core, 0).Draw.SurfaceColor[1] = 0.25;
  core.SectionLines.Lines.resize(1);
  core.SectionLines.Lines[0].SectionType = 2;
  core.SectionLines.RebuildGroupIndex();
  core.Memos.Memos.resize(1);
  core.Memos.Memos[0].TextLines = {"メモ", "line two"};
  core.View.SetDrawScale(321);
  core.View.SetWindowSize(800, 600, true);
  core.BackColor[2] = 0.5;
  core.AxisScales[1].Label = "Y軸";
  core.RebuildGroupMembers();
}

// The first line where two texts differ, with its number.
std::string DiffLines(const std::string& a, const std::string& b) {
  size_t i = 0, line = 1;
  while (i < a.size() && i < b.size() && a[i] == b[i]) line += a[i++] == '\n';
  const size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  return "line " + std::to_string(line) + ": \"" + a.substr(start, a.find('\n', start) - start) + "\" vs \"" +
         b.substr(start, b.find('\n', start) - start) + "\"";
}

class GraphDocumentTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::vector<std::string> messages;

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir.File(name);
    WriteBytes(path, bytes);
    return path;
  }
};

// Every reader's data, with settings changed in every block, saves, reopens
// into a fresh graph and saves again to the same bytes.
TEST_F(GraphDocumentTest, EveryReaderRoundTripsByteForByte) {
  const char* const fixtures[] = {
      "csv/ft1_header.csv",    "csv/ft4_steps.csv",     "csv/ft2_grid.csv",       "csv/ft3_grid.csv",
      "csv/ft5_vectors.csv",   "csv/ft6_vectors.csv",   "csv/ft23_grid.csv",      "csv/ft24_ellipses.csv",
      "csv/ft32_segments.csv", "csv/ft33_segments.csv", "csv/ft52_colours.csv",   "csv/ft53_labels.csv",
      "csv/ft53_cp932.csv",    "csv/ft102_header.csv",  "csv/ft103_noheader.csv", "csv/ft112_planes.csv",
      "csv/ft113_planes.csv",  "csv/ft200_arrays.csv",  "csv/ft200_mesh.csv",     "csv/ft201_numbered.csv",
      "csv/ft210_elements.csv", "stl/cube_ascii.stl",   "stl/cube_binary.stl",    "obj/mixed.obj",
      "xyz/named_tabs.xyz",    "nastran/small.nas",     "vtk/triangles.vtp",      "vtk/lines_and_polys.vtp",
      "las/v12_f2.las",        "dxf/faces.dxf",         "dxf/r12_entities.dxf",   "iges/box.igs",
      "jww/minimal.jww",       "vrml/vtk_plain.wrl",
  };
  for (const char* fixture : fixtures) {
    SCOPED_TRACE(fixture);
    CGraphDrawCore a;
    ASSERT_TRUE(a.LoadDataFile(DataPath(fixture), &messages, false)) << messages.front();
    ASSERT_TRUE(a.LoadDataFile(DataPath("csv/ft200_mesh.csv"), &messages, false));
    Decorate(a);
    const std::string first = dir.File("first.mirvex");
    ASSERT_TRUE(a.SaveGraphFile(first, false, &messages));
    EXPECT_EQ(a.DocumentPath, first);

    CGraphDrawCore b;
    messages.clear();
    ASSERT_TRUE(b.LoadDataFile(first, &messages, false)) << (messages.empty() ? "" : messages.front());
    ASSERT_EQ(b.GetDataCount(), 2);
    EXPECT_EQ(b.DocumentPath, first);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Data(b, i).GetDataKind(), Data(a, i).GetDataKind());
      EXPECT_EQ(Data(b, i).GetFilePath(), Data(a, i).GetFilePath());
      EXPECT_EQ(PointCount(b, i), PointCount(a, i));
    }
    const std::string second = dir.File("second.mirvex");
    ASSERT_TRUE(b.SaveGraphFile(second, false, &messages));
    EXPECT_TRUE(ReadBytes(second) == ReadBytes(first)) << DiffLines(ReadBytes(first), ReadBytes(second));
  }
}

}  // namespace
