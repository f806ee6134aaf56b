// The FormatType table of a data set as a file: every layout the reader knows
// reads back to the same bytes; the ".csv" export writes it.
#include "import/FormatTypeWriter.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "import/CShapeData.h"
#include "import/MeshExport.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

class FormatTypeFile : public ::testing::Test {
 protected:
  // Reads a table text into `data`.
  void Read(const std::string& text, CShapeData& data) {
    const std::string path = dir.File("in" + std::to_string(++count) + ".csv");
    WriteBytes(path, text);
    std::vector<std::string> messages;
    ASSERT_TRUE(data.LoadFile(path, messages, true, false)) << text << (messages.empty() ? "" : messages[0]);
  }
  static ModelData& Mesh(CShapeData& data) { return data.Model.Entities.First()->Model; }

  TempDir dir;
  int count = 0;
};

// Every layout the reader knows: written, read back and written again, the
// same bytes; the line-segment and triangulated layouts go as 200.
TEST_F(FormatTypeFile, EveryReadersLayoutReadsBackToTheSameBytes) {
  struct Case {
    const char* file;
    int writtenCode;
  };
  const Case cases[] = {
      {"ft1_header.csv", 1},     {"ft1_noheader.csv", 1},  {"ft4_steps.csv", 4},      {"ft2_grid.csv", 2},
      {"ft2_parts.csv", 200},    {"ft3_grid.csv", 3},      {"ft5_vectors.csv", 5},    {"ft6_vectors.csv", 6},
      {"ft23_grid.csv", 23},     {"ft24_ellipses.csv", 24}, {"ft52_colours.csv", 52}, {"ft53_labels.csv", 53},
      {"ft53_cp932.csv", 53},    {"ft102_header.csv", 102}, {"ft103_noheader.csv", 103}, {"ft112_planes.csv", 200},
      {"ft113_planes.csv", 200}, {"ft200_arrays.csv", 200}, {"ft200_mesh.csv", 200},  {"ft201_numbered.csv", 201},
      {"ft210_elements.csv", 210}, {"ft32_segments.csv", 200}, {"ft33_segments.csv", 200},
  };
  for (const Case& c : cases) {
    CShapeData first;
    std::vector<std::string> messages;
    ASSERT_TRUE(first.LoadFile(DataPath(std::string("csv/") + c.file), messages, true, false)) << c.file;
    const std::string once = dir.File(std::string("once_") + c.file), twice = dir.File(std::string("twice_") + c.file);
    ASSERT_TRUE(WriteFormatTypeFile(once, first)) << c.file;
    const std::string text = ReadBytes(once);
    EXPECT_EQ(text.rfind("FormatType," + std::to_string(c.writtenCode) + "\r\n", 0), 0u) << c.file << "\n" << text;
    CShapeData second;
    ASSERT_TRUE(second.LoadFile(once, messages, true, false)) << c.file << "\n" << text;
    EXPECT_EQ(Mesh(second).PointCount(), Mesh(first).PointCount()) << c.file;
    EXPECT_EQ(Mesh(second).ElementCount(), Mesh(first).ElementCount()) << c.file;
    ASSERT_TRUE(WriteFormatTypeFile(twice, second)) << c.file;
    EXPECT_EQ(ReadBytes(twice), text) << c.file;
  }
}

TEST_F(FormatTypeFile, NothingToWrite) {
  CShapeData empty;
  MeshTextStream out;
  EXPECT_FALSE(WriteFormatTypeData(out, empty, false));
  EXPECT_EQ(out.Text(), "");
  EXPECT_FALSE(WriteFormatTypeFile("", empty));
  // A failed save leaves the old file.
  const std::string path = dir.File("old.csv");
  WriteBytes(path, "old");
  EXPECT_FALSE(empty.WriteShapeFile(path));
  EXPECT_EQ(ReadBytes(path), "old");
}

// CAD data whose path names a CSV table (it was opened from a one-data CSV)
// can't name its CAD file: its mesh is written instead of a table that
// would point at itself.
TEST_F(FormatTypeFile, CadDataWithATablePathWritesItsMesh) {
  CShapeData data;
  Read("FormatType,200\nh\nh\n<point>\n0,0,0\n1,0,0\n0,1,0\n<element>\n0,1,2\n", data);
  data.FormatType = 300;
  data.SetFilePath(dir.File("one.csv"), true);
  const std::string path = dir.File("out.csv");
  ASSERT_TRUE(WriteFormatTypeFile(path, data));
  EXPECT_EQ(ReadBytes(path).rfind("FormatType,200\r\n", 0), 0u) << ReadBytes(path);
}

// The export by extension: ".csv" in any case is the table alone, and the
// data set is read from there afterwards.
TEST_F(FormatTypeFile, WriteShapeFileCsvInCapitals) {
  CShapeData data;
  Read("FormatType,2\nh\nh\n0,0,0\n1,2,3\n", data);
  data.FromClipboardFlg = true;
  const std::string path = dir.File("OUT.CSV");
  ASSERT_TRUE(data.WriteShapeFile(path));
  EXPECT_EQ(ReadBytes(path), "FormatType,2\r\nh\r\nh\r\n0.000000e+00,0.000000e+00,0.000000e+00\r\n"
                             "1.000000e+00,2.000000e+00,3.000000e+00\r\n");
  EXPECT_EQ(data.GetFilePath(), path);
  EXPECT_EQ(data.GetName(), "OUT.CSV");
  EXPECT_FALSE(data.FromClipboardFlg);
}

}  // namespace
