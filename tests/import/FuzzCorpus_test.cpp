// Replays the fuzzing corpus (tests/data/fuzz/<extension>/) through the
// import dispatch in this build, so that a fault once found stays fixed: no
// input crashes or trips a sanitizer, and every failed load says why.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "import/CShapeData.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

TEST(FuzzCorpus, EveryInputLoadsOrSaysWhy) {
  namespace fs = std::filesystem;
  const fs::path root = DataPath("fuzz");
  std::vector<fs::path> inputs;
  for (const auto& folder : fs::directory_iterator(root)) {
    // Own documents, binary files and settings texts are read by the graph
    // core; its tests replay them.
    const std::string name = folder.path().filename().string();
    if (!folder.is_directory() || name == "mirvex" || name == "binary" || name == "settings") continue;
    for (const auto& file : fs::directory_iterator(folder.path()))
      if (file.is_regular_file()) inputs.push_back(file.path());
  }
  std::sort(inputs.begin(), inputs.end());
  ASSERT_GE(inputs.size(), 50u);
  TempDir dir;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    // The folder names the reader; the file takes its extension.
    const std::string path = dir.File("input." + input.parent_path().filename().string());
    WriteBytes(path, ReadBytes(input.string()));
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    if (d.LoadFile(path, messages, true, false)) {
      // A CAD drawing without entities is a valid, empty file.
      const std::string reader = input.parent_path().filename().string();
      const bool cad = reader == "dxf" || reader == "igs" || reader == "jww";
      EXPECT_TRUE(cad || d.HasGeometry());
      messages.clear();
      EXPECT_TRUE(d.ReloadFile(messages));
    } else {
      EXPECT_FALSE(messages.empty());
      EXPECT_FALSE(d.HasGeometry());
    }
  }
}

}  // namespace
