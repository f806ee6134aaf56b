// The format table: each extension means one format, every reader has its
// fuzz corpus, and a file is read by the row of its extension or as a table.
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "import/CShapeData.h"
#include "import/FileFormats.h"

namespace {

namespace fs = std::filesystem;

TEST(FileFormats, EachExtensionNamesOneRowAndEveryReaderHasItsCorpus) {
  std::set<std::string> extensions, fuzzNames;
  for (const FileFormat& format : FileFormats()) {
    EXPECT_EQ(&FileFormatOf(format.Id), &format);
    ASSERT_NE(format.Extensions[0], nullptr);
    for (const char* e : format.Extensions) {
      if (!e) continue;
      const std::string ext = e;
      EXPECT_EQ(ext[0], '.');
      for (char c : ext) EXPECT_FALSE(c >= 'A' && c <= 'Z') << ext;
      EXPECT_TRUE(extensions.insert(ext).second) << ext << " in two rows";
      // Any letter case finds the row.
      std::string upper = "x" + ext;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(FindFileFormat(upper), &format) << upper;
    }
    // Only data formats have readers, and every reader is fuzzed from a
    // committed corpus of its own.
    EXPECT_EQ(format.Read != nullptr, format.Kind == FileKind::Data) << format.Extensions[0];
    if (format.Read) {
      ASSERT_NE(format.FuzzName, nullptr) << format.Extensions[0];
      EXPECT_TRUE(fs::is_directory(mirvex::test::DataPath(std::string("fuzz/") + format.FuzzName)))
          << format.FuzzName;
    }
    if (format.FuzzName) fuzzNames.insert(format.FuzzName);
    if (format.WriteDataSet) {
      EXPECT_NE(format.SaveFilter, nullptr) << format.Extensions[0];
    }
  }
  // Every corpus folder belongs to a row, or to the graph core's own files.
  for (const auto& folder : fs::directory_iterator(mirvex::test::DataPath("fuzz"))) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    if (name == "binary" || name == "settings") continue;
    EXPECT_EQ(fuzzNames.count(name), 1u) << name;
  }
}

TEST(FileFormats, DataFilesOfNoOtherFormatAreReadAsTables) {
  EXPECT_EQ(DataReadFormat("/d/points.txt").Id, FileFormatId::Table);
  EXPECT_EQ(DataReadFormat("/d/no_extension").Id, FileFormatId::Table);
  EXPECT_EQ(DataReadFormat("/d/picture.png").Id, FileFormatId::Table);  // a picture has no reader
  EXPECT_EQ(DataReadFormat("/d/part.IGES").Id, FileFormatId::Iges);
  EXPECT_TRUE(IsFileFormat("/d/Graph.Mirvex", FileFormatId::Document));
  EXPECT_FALSE(IsFileFormat("/d/graph.mirvex.csv", FileFormatId::Document));
  EXPECT_EQ(FindFileFormat("/d/readme"), nullptr);
}

// The save dialogs' entries: each format's text, its patterns and the
// extension that is written.
TEST(FileFormats, SaveDialogEntriesOfTheRows) {
  std::vector<std::string> filter, extensions;
  SaveDialogEntries({FileFormatId::Table, FileFormatId::Points, FileFormatId::Jpeg, FileFormatId::Nastran}, filter,
                    extensions);
  EXPECT_EQ(filter, (std::vector<std::string>{"Graph Data File (*.csv)", "*.csv", "Points Files (*.xyz)", "*.xyz",
                                              "JPEG File (*.jpg,*.jpeg)", "*.jpg;*.jpeg"}));
  EXPECT_EQ(extensions, (std::vector<std::string>{".csv", ".xyz", ".jpeg"}));  // no writer of NASTRAN files
}

}  // namespace
