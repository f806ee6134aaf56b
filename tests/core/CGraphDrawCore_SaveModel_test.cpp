// The graph core's 3-D model export, through the core and through the probe,
// read back by VTK's glTF reader; and the rows of the specified-point dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ModelSceneFixture.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::RunLines;
using mirvex::test::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "key: value" lines of the probe as a map.
std::map<std::string, std::string> ProbeSave(const std::string& out, const std::string& file) {
  std::map<std::string, std::string> map;
  for (const std::string& line : RunLines(std::string(MIRVEX_PROBE) + " --save '" + out + "' '" + file + "'")) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) map[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return map;
}

std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// VTK finds the triangles and the box that the probe reports; a graph that
// draws only its faces and the axis triad holds the faces plus the triad's
// three arrows of 28 + 60 + 58 triangles.
TEST(CGraphDrawCoreSaveModelTest, ProbeExportReadByVtk) {
  SKIP_WITHOUT_VTK();
  struct Case {
    const char* file;
    long faces;  // -1: not only faces
  };
  const Case cases[] = {{"stl/cube_ascii.stl", 12}, {"../../examples/surface.csv", -1}, {"csv/ft5_vectors.csv", -1},
                        {"csv/ft32_segments.csv", -1}};
  TempDir dir;
  for (const Case& c : cases) {
    const std::string out = dir.File("model.glb");
    auto probe = ProbeSave(out, DataPath(c.file));
    ASSERT_EQ(probe["saved"], "ok") << c.file;
    EXPECT_EQ(ReadFile(out).substr(0, 4), "glTF") << c.file;
    auto vtk = mirvex::test::KeyValues(
        RunLines("/usr/bin/python3 '" + DataPath("glb/read_glb.py") + "' vtk '" + out + "'"));
    EXPECT_EQ(vtk["triangles"], probe["model_triangles"]) << c.file;
    EXPECT_EQ(vtk["lines"], probe["model_segments"]) << c.file;
    const std::vector<double> a = Numbers(vtk["bbox"]), b = Numbers(probe["model_bbox"]);
    ASSERT_EQ(a.size(), 6u) << c.file;
    ASSERT_EQ(b.size(), 6u) << c.file;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(a[k], b[k], 1e-6) << c.file << " " << k;
    if (c.faces >= 0) {
      EXPECT_EQ(probe["model_triangles"], std::to_string(c.faces + 3 * (28 + 60 + 58))) << c.file;
    }
  }
}

// A graph never drawn exports what its first frame shows: the colour bar
// as the surface's texture, with every texture coordinate inside it
// (python's struct, json and PIL), and the glyphs of a cloud coloured by its
// values (VTK counts them beside the axis triad's 3 x (28 + 60 + 58)
// triangles); the validator finds no error.
TEST(CGraphDrawCoreSaveModelTest, GraphsNeverDrawnExportAsShown) {
  SKIP_WITHOUT_VTK();
  SKIP_WITHOUT_VALIDATOR();
  TempDir dir;
  const std::string cloud = dir.File("cloud.xyz");
  {
    std::ofstream out(cloud);
    out << "x y z value\n";
    for (int i = 0; i < 10; ++i) out << i * 0.5 << ' ' << (i % 3) * 0.25 << ' ' << i * i * 0.1 << ' ' << i << '\n';
  }
  const std::string surface = dir.File("surface.glb"), points = dir.File("cloud.glb");
  ASSERT_EQ(ProbeSave(surface, DataPath("../../examples/surface.csv"))["saved"], "ok");
  const auto json = mirvex::test::ReadGlbJson(surface);
  ASSERT_TRUE(json.count("png/0")) << "no texture";
  EXPECT_GT(std::atoi(json.at("pngcolours/0").c_str()), 10);
  EXPECT_GT(std::atoi(json.at("pngmax/0").c_str()), 100);
  int uvs = 0;
  for (const auto& [key, value] : json) {
    if (key.rfind("uv/", 0) != 0) continue;
    ++uvs;
    for (double v : Numbers(value)) {
      EXPECT_GE(v, 0.0) << key << " " << value;
      EXPECT_LE(v, 1.0) << key << " " << value;
    }
  }
  EXPECT_GT(uvs, 0);

  auto probe = ProbeSave(points, cloud);
  ASSERT_EQ(probe["saved"], "ok") << probe["message"];
  auto vtk = mirvex::test::KeyValues(
      RunLines("/usr/bin/python3 '" + DataPath("glb/read_glb.py") + "' vtk '" + points + "'"));
  EXPECT_GT(std::atol(vtk["triangles"].c_str()), 3 * (28 + 60 + 58) + 10);
  EXPECT_EQ(vtk["triangles"], probe["model_triangles"]);

  for (const std::string& file : {surface, points}) {
    for (const std::string& line :
         RunLines("/usr/bin/node '" + DataPath("glb/validate_glb.js") + "' '" + mirvex::test::ValidatorFolder() + "' '" +
                  file + "'"))
      EXPECT_NE(line.rfind("issue error", 0), 0u) << file << ": " << line;
  }
}

// Nothing to export: false with a reason, and an old file stays.
TEST(CGraphDrawCoreSaveModelTest, EmptyGraphKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("model.glb");
  {
    std::ofstream(path) << "old";
  }
  CGraphDrawCore core;
  std::vector<std::string> messages;
  EXPECT_FALSE(core.SaveGlbFile(path, {1.0, 1.0, 1.0, -1.2, -1.2, -1.2}, &messages));
  EXPECT_FALSE(messages.empty());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_FALSE(core.MemoRebuildFlg);

  ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), nullptr, false));
  ASSERT_TRUE(core.SaveGlbFile(path, {1.0, 0.0, 1.0, -1.2, -1.2, -1.2}, &messages));
  EXPECT_EQ(ReadFile(path).substr(0, 4), "glTF");
  EXPECT_TRUE(core.MemoRebuildFlg);
}

TEST(CGraphDrawCoreSaveModelTest, InputInformationGroupByGroup) {
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), nullptr, false));
  ASSERT_TRUE(core.Groups.AddGroup());
  core.GetDataAt(0)->Data.GroupIndex = 1;
  core.GetDataAt(2)->Data.SetDrawFlg(false);
  core.RebuildGroupMembers();
  core.Groups.Entries[1].DrawFlg = false;
  std::vector<InputInformation> rows(1);
  core.CollectInputInformation(rows);
  ASSERT_EQ(rows.size(), 3u);
  // Group 0 holds data sets 1 and 2, group 1 data set 0.
  EXPECT_EQ(rows[0].DataIndex, 1);
  EXPECT_TRUE(rows[0].Shown);
  EXPECT_EQ(rows[1].DataIndex, 2);
  EXPECT_FALSE(rows[1].Shown);
  EXPECT_FALSE(rows[1].DataDrawFlg);
  EXPECT_EQ(rows[2].DataIndex, 0);
  EXPECT_EQ(rows[2].GroupIndex, 1);
  EXPECT_FALSE(rows[2].Shown);
  EXPECT_TRUE(rows[2].DataDrawFlg);
  EXPECT_FALSE(rows[2].GroupDrawFlg);
  EXPECT_EQ(rows[2].GroupName, core.Groups.Entries[1].Name);
  EXPECT_EQ(rows[2].DataName, "cube_ascii.stl");
}

}  // namespace
