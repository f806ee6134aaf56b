// The data files that settings files load into an empty graph: a file that
// can't be had leaves out only its data set, a repeated file is read once,
// and the data sets and points one settings file may make are bounded.
#include "core/SettingDataFiles.h"
#include "import/DataSetContent.h"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BinaryBytes.h"
#include "DomeSurface.h"
#include "GraphSnapshot.h"
#include "OpenCounter.h"
#include "GraphData.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "util/StringHelpers.h"

using mirvex::test::Compressed;
using mirvex::test::Data;
using mirvex::test::DataPath;
using mirvex::test::GraphSnapshot;
using mirvex::test::Int;
using mirvex::test::OpenCounter;
using mirvex::test::ReadBytes;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Peak resident memory from here on, in KiB, as getrusage reports it: the
// peak mark is set back to what is resident now.
class PeakGrowth {
 public:
  PeakGrowth() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    ok_ = clear.good();
    start_ = MaxRss();
  }
  bool Ready() const { return ok_; }
  long KiB() const { return MaxRss() - start_; }

 private:
  static long MaxRss() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  }
  bool ok_ = false;
  long start_ = 0;
};

// A settings text of one graph block per stored path, each with its point size.
std::string TextNaming(const std::vector<std::string>& files) {
  std::string text;
  for (size_t i = 0; i < files.size(); ++i)
    text += "#GraphData\r\n[GraphDraw]\r\nFileName=" + files[i] + "\r\n[GraphPoint]\r\nPointSize=" +
            std::to_string(i % 9 + 1) + "\r\n";
  return text + "#DrawSetting\r\n[Window]\r\nBackColor=0 0 0.25\r\n";
}

// The same as a binary settings file for all data sets, composed byte by
// byte and compressed by zlib itself.
std::string BinaryNaming(const std::vector<std::string>& files) {
  std::string marker = "Mirvex Setting Binary";
  marker += '\0';
  marker.resize(25, ' ');
  std::string body = Str("File Begin");
  for (size_t i = 0; i < files.size(); ++i) {
    body += Str("ShapeSetting Begin") + Int(4) + Str("[GraphDraw]\n") + Str("FileName=" + files[i] + "\n") +
            Str("[GraphPoint]\n") + Str("PointSize=" + std::to_string(i % 9 + 1) + "\n") + Str("ShapeSetting End");
  }
  body += Str("File End");
  return marker + Int(4) + Int(-1) + Int(static_cast<int32_t>(files.size())) + Int(0) + Int(0) + Int(0) +
         Compressed(body);
}

struct Form {
  const char* Name;
  std::string (*Make)(const std::vector<std::string>&);
};
const Form kForms[] = {{"look.txt", TextNaming}, {"look.MirvexSetting", BinaryNaming}};

// A bare matrix of rows x cols one-digit values: 2 bytes a point.
std::string WriteGrid(const TempDir& dir, int rows, int cols) {
  std::string text;
  text.reserve(static_cast<size_t>(rows) * cols * 2);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      text += static_cast<char>('0' + (r + c) % 10);
      text += c + 1 < cols ? ',' : '\n';
    }
  const std::string path = dir.File("grid.csv");
  WriteBytes(path, text);
  return path;
}

bool SamePoints(const CShapeData& a, const CShapeData& b) {
  const MeshTable& ma = a.Model.Meshes;
  const MeshTable& mb = b.Model.Meshes;
  if (ma.Count() != mb.Count() || ma.TotalPointCount != mb.TotalPointCount) return false;
  for (int32_t i = 0; i < ma.Count(); ++i)
    if (ma.Entities[i]->Model.Points.Points != mb.Entities[i]->Model.Points.Points ||
        ma.Entities[i]->Model.Elements.size() != mb.Entities[i]->Model.Elements.size())
      return false;
  return true;
}

}  // namespace

// Of three data sets, one whose file is gone and one whose file no longer
// reads are left out alone: the third loads with its own settings, and the
// messages name both files, the data sets and why, in either language. With
// every file gone nothing applies and the file fails as before.
TEST(SettingDataFiles, AMissingOrUnreadableFileLeavesOutOnlyItsDataSet) {
  for (const Form& form : kForms) {
    for (const mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      SCOPED_TRACE(std::string(form.Name) + (language == mirvex::Language::English ? " en" : " ja"));
      TempDir dir;
      WriteBytes(dir.File("good.xyz"), "0 0 0\n1 2 3\n");
      WriteBytes(dir.File("bad.xyz"), "not a point\n");
      const std::string path = dir.File(form.Name);
      WriteBytes(path, form.Make({dir.File("gone.xyz"), dir.File("bad.xyz"), dir.File("good.xyz")}));
      CGraphDrawCore core;
      core.SetLanguage(language);
      std::vector<std::string> messages;
      EXPECT_TRUE(core.LoadSettingFile(-1, path, &messages));
      ASSERT_EQ(core.GetDataCount(), 1);
      EXPECT_EQ(Data(core, 0).GetFilePath(), dir.File("good.xyz"));
      EXPECT_EQ(Data(core, 0).Draw.PointDraw.PointSize, 3);  // the third block's
      ASSERT_GE(messages.size(), 3u);  // gone, bad, and the reason bad.xyz gave
      EXPECT_NE(messages[0].find("gone.xyz"), std::string::npos) << messages[0];
      EXPECT_NE(messages[0].find(": 1"), std::string::npos) << messages[0];
      EXPECT_NE(messages[1].find("bad.xyz"), std::string::npos) << messages[1];
      EXPECT_NE(messages[1].find(": 2"), std::string::npos) << messages[1];
      EXPECT_NE(messages[2].find("bad.xyz"), std::string::npos) << messages[2];
      for (const std::string& m : messages) EXPECT_EQ(m.find("good.xyz"), std::string::npos) << m;
      if (language == mirvex::Language::Japanese) {
        EXPECT_NE(messages[0].find("見つかりません"), std::string::npos) << messages[0];
      }

      std::filesystem::remove(dir.File("good.xyz"));
      CGraphDrawCore none;
      none.SetLanguage(language);
      messages.clear();
      EXPECT_FALSE(none.LoadSettingFile(-1, path, &messages));
      EXPECT_EQ(none.GetDataCount(), 0);
      ASSERT_GE(messages.size(), 4u);
      EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                              [](const std::string& m) { return m.find("good.xyz") != std::string::npos; }));
      EXPECT_NE(messages.back().find(GetFileName(path)), std::string::npos) << messages.back();
    }
  }
}

// A mesh and a CAD drawing each named three times are each opened as often
// as one open of them takes; every data set holds the same points as a
// fresh open, has its own settings, and changes on its own.
TEST(SettingDataFiles, ARepeatedFileIsReadOnceAndEachDataSetOwnsACopy) {
  TempDir dir;
  for (const char* fixture : {"stl/cube_ascii.stl", "iges/box.igs", "csv/ft3_grid.csv"}) {
    const std::string file = dir.File(GetFileName(fixture));
    std::filesystem::copy_file(DataPath(fixture), file, std::filesystem::copy_options::overwrite_existing);
    OpenCounter opens(file);
    ASSERT_TRUE(opens.Ready());
    CGraphDrawCore fresh;
    std::vector<std::string> messages;
    ASSERT_TRUE(fresh.LoadDataFile(file, &messages, false));
    const int oneOpen = opens.Take();
    for (const Form& form : kForms) {
      SCOPED_TRACE(std::string(fixture) + " " + form.Name);
      const std::string path = dir.File(form.Name);
      WriteBytes(path, form.Make({file, file, file}));
      opens.Take();
      CGraphDrawCore core;
      ASSERT_TRUE(core.LoadSettingFile(-1, path, &messages)) << (messages.empty() ? "" : messages[0]);
      EXPECT_EQ(opens.Take(), oneOpen);
      ASSERT_EQ(core.GetDataCount(), 3);
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(SamePoints(Data(core, i), Data(fresh, 0))) << i;
        EXPECT_EQ(Data(core, i).GetDataKind(), Data(fresh, 0).GetDataKind());
        EXPECT_EQ(Data(core, i).Draw.PointDraw.PointSize, i + 1);
        EXPECT_EQ(Data(core, i).GetFilePath(), file);
      }
      for (CGeometry* leaf : Data(core, 0).Model.Meshes.Entities) {
        if (leaf->Model.Points.Points.empty()) continue;
        leaf->Model.Points.Points[0] += 1.0;
        break;
      }
      EXPECT_FALSE(SamePoints(Data(core, 0), Data(fresh, 0)));
      EXPECT_TRUE(SamePoints(Data(core, 1), Data(fresh, 0)));
    }
  }
}

// 100,000 data sets naming one small mesh are refused whole, naming the
// limit, before the graph changes or the mesh is opened. 100 naming a
// 500,000-point grid of 1 MB, which together would take many gigabytes,
// read it once and refuse the file whole, naming the ceiling, within about
// two opens of the grid.
TEST(SettingDataFiles, BoundsAreNamedAndTheMemoryStaysWithinTheBudget) {
  TempDir dir;
  const std::string mesh = dir.File("cube.stl");
  std::filesystem::copy_file(DataPath("stl/cube_ascii.stl"), mesh);
  const std::string grid = WriteGrid(dir, 500, 1000);
  ASSERT_EQ(std::filesystem::file_size(grid), 1000000u);
  long oneOpenKiB = 0;
  int gridOpens = 0;
  {
    OpenCounter opens(grid);
    PeakGrowth peak;
    if (!peak.Ready()) GTEST_SKIP() << "/proc/self/clear_refs can't be written";
    CGraphDrawCore one;
    std::vector<std::string> messages;
    ASSERT_TRUE(one.LoadDataFile(grid, &messages, false));
    ASSERT_EQ(Data(one, 0).Model.Meshes.TotalPointCount, 500000);
    oneOpenKiB = peak.KiB();
    gridOpens = opens.Take();
  }
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.Name);
    const std::string path = dir.File(form.Name);
    {
      WriteBytes(path, form.Make(std::vector<std::string>(100000, mesh)));
      OpenCounter opens(mesh);
      CGraphDrawCore core;
      core.SetLanguage(mirvex::Language::English);
      std::vector<std::string> messages;
      EXPECT_FALSE(core.LoadSettingFile(-1, path, &messages));
      EXPECT_EQ(core.GetDataCount(), 0);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_NE(messages[0].find(std::to_string(SettingDataFiles::kMaxDataSets)), std::string::npos) << messages[0];
      EXPECT_EQ(opens.Take(), 0);
    }
    WriteBytes(path, form.Make(std::vector<std::string>(100, grid)));
    OpenCounter opens(grid);
    PeakGrowth peak;
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    std::vector<std::string> messages;
    EXPECT_FALSE(core.LoadSettingFile(-1, path, &messages));
    const long kib = peak.KiB();
    EXPECT_EQ(opens.Take(), gridOpens);
    EXPECT_EQ(core.GetDataCount(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("its 100 data sets naming grid.csv would take more memory than one settings file may "
                               "load with the rest (1024 MB)"),
              std::string::npos)
        << messages[0];
    EXPECT_LT(kib, 2 * oneOpenKiB + 64 * 1024) << oneOpenKiB;
  }
}

// Twenty data sets naming one dome surface of about 263,000 points, each
// spelling it its own way or reaching it through a link, read it once; the
// twenty of them would take about 1.4 GB once drawn, past the ceiling of one
// settings file, so the file is refused whole with that reason and the
// graph stays as it was.
TEST(SettingDataFiles, DataSetsPastTheCeilingRefuseTheFileWhole) {
  TempDir dir;
  const std::string dome = dir.File("dome.igs");
  WriteBytes(dome, mirvex::test::DomeSurfaceIges(10000.0));
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_symlink(dome, dir.File("sub/linked.igs"));
  std::filesystem::create_hard_link(dome, dir.File("hard.igs"));
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    const std::string forms[] = {dome, dir.File("sub/../dome.igs"), dir.File("sub/linked.igs"), dir.File("hard.igs"),
                                 dir.File(".//sub/.//linked.igs")};
    names.push_back(forms[i % 5]);
  }
  OpenCounter opens(dome);
  ASSERT_TRUE(opens.Ready());
  int oneOpen = 0;
  {
    CGraphDrawCore one;
    std::vector<std::string> messages;
    ASSERT_TRUE(one.LoadDataFile(dome, &messages, false));
    oneOpen = opens.Take();
  }
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.Name);
    const std::string path = dir.File(form.Name);
    WriteBytes(path, form.Make(names));
    CGraphDrawCore core;
    core.SetLanguage(mirvex::Language::English);
    // The legend every settings load makes first is there already, and its group.
    CreateContourLegends(core.Legends, 1);
    core.RebuildGroupMembers();
    const std::string before = GraphSnapshot(core);
    std::vector<std::string> messages;
    EXPECT_FALSE(core.LoadSettingFile(-1, path, &messages));
    EXPECT_EQ(core.GetDataCount(), 0);
    EXPECT_EQ(GraphSnapshot(core), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("its 20 data sets naming dome.igs would take more memory than one settings file may "
                               "load with the rest (1024 MB)"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(opens.Take(), oneOpen);
  }
}
