/*
 * Checks how text rows of coordinates become points, from a single line up to a loaded model.
 * ParseXyzLine is tried on separate lines first, then whole files go through CShapeData::LoadFile,
 * and the points are looked up in the model of its first entity. XyzReader::Read is also called
 * directly, because it succeeds on a readable file that holds no points, while LoadFile refuses
 * the same file with a message.
 */
#include "import/XyzReader.h"

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Three fields are x, y and z; with four the first is a name and is skipped, so "P7 1 2 3" gives
// 1, 2, 3. Fewer or more fields make no point. In "1 2 word" the row still counts and z becomes 0.
TEST(XyzReader, ParseLineForms) {
  const struct {
    const char* line;
    bool point;
    double x, y, z;
  } cases[] = {
      {"1 2 3", true, 1, 2, 3},
      {"1,2,3", true, 1, 2, 3},
      {"1\t2\t3", true, 1, 2, 3},
      {"  1.5 , -2e1\t3  ", true, 1.5, -20, 3},
      {"P7 1 2 3", true, 1, 2, 3},
      {"1 2 word", true, 1, 2, 0},
      {"1 2", false, 0, 0, 0},
      {"1 2 3 4 5", false, 0, 0, 0},
      {"# 1 2 3", false, 0, 0, 0},
      {"", false, 0, 0, 0},
      {"X Y Z", false, 0, 0, 0},        // a column header is no point at the origin
      {"name X Y Z", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No expected result holds -9, so a coordinate that the parser leaves unwritten fails the
    // comparison, such as the 0 wanted for "word".
    double p[3] = {-9, -9, -9};
    ASSERT_EQ(ParseXyzLine(c.line, p), c.point) << c.line;
    if (!c.point) continue;
    EXPECT_EQ(p[0], c.x) << c.line;
    EXPECT_EQ(p[1], c.y) << c.line;
    EXPECT_EQ(p[2], c.z) << c.line;
  }
}

// Files written by numpy: one with a byte-order mark and a "X Y Z" header,
// one with names, TABs and a comment.
TEST(XyzReader, IndependentFixtures) {
  for (const char* name : {"xyz/header_bom.xyz", "xyz/named_tabs.xyz"}) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(name), messages, true, true)) << name;
    EXPECT_EQ(d.GetDataKind(), 2);
    EXPECT_EQ(d.FormatType, 2);
    const ModelData& m = d.Model.Entities.First()->Model;
    ASSERT_EQ(m.PointCount(), 5) << name;
    EXPECT_EQ(m.Points.Point(0)[0], 0.0) << name;
    EXPECT_EQ(m.Points.Point(3)[2], 0.001) << name;
    const double box[6] = {-4, 10, -2.5, 5.5, -6.75, 3};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(m.Points.BoundingBox[i], box[i]) << name << " " << i;
    EXPECT_EQ(m.ElementCount(), 0);
  }
}

// A NaN or infinite coordinate (even on the first line) takes no part in
// the box of the points or of the model.
TEST(XyzReader, NonFiniteCoordinatesStayOutOfTheBox) {
  TempDir dir;
  const std::string path = dir.File("nan.xyz");
  WriteBytes(path, "nan 0 0\n1 2 3\ninf 5 -1\n-2 -inf 4\n");
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, true));
  ASSERT_EQ(d.Model.Entities.First()->Model.PointCount(), 4);
  // Each coordinate is judged by itself: the row "inf 5 -1" adds nothing to x but still gives the
  // largest y, 5, and the smallest z, -1.
  const double box[6] = {-2, 1, 0, 5, -1, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(d.Model.Entities.First()->Model.Points.BoundingBox[i], box[i]) << i;
    EXPECT_EQ(d.Model.Meshes.BoundingBox[i], box[i]) << i;
  }
}

TEST(XyzReader, SinglePointAndFilesWithoutPoints) {
  TempDir dir;
  const std::string one = dir.File("one.xyz");
  WriteBytes(one, "# only\n\n4 5 6\n");
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(one, messages, true, true));
  const ModelData& m = d.Model.Entities.First()->Model;
  ASSERT_EQ(m.PointCount(), 1);
  const double box[6] = {4, 4, 5, 5, 6, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[i]);

  std::string junk;
  // Bytes from 0x80 to 0xFF in rows of at most 49, so no row holds an ASCII digit.
  for (int i = 0; i < 4096; ++i) junk.push_back(i % 50 == 49 ? '\n' : static_cast<char>(0x80 + (i * 37) % 128));
  const char* const kNoPoint = "no point was found (rows of x y z, or a name and x y z)";
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } bad[] = {{"empty.xyz", "", "the file is empty"}, {"words.xyz", "X Y Z\nx y z\n", kNoPoint}, {"junk.xyz", junk, kNoPoint}};
  for (const auto& b : bad) {
    const std::string path = dir.File(b.name);
    WriteBytes(path, b.bytes);
    XyzReader reader;
    reader.FilePath = path;
    EXPECT_TRUE(reader.Read()) << b.name;  // readable, only without points
    CShapeData e;
    e.Language = mirvex::Language::English;
    // The vector still serves from the earlier loads, and the comparison below wants exactly one
    // message.
    messages.clear();
    EXPECT_FALSE(e.LoadFile(path, messages, true, true)) << b.name;
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + std::string(b.name) + ": " + b.reason + "."});
  }
  // A file that doesn't exist makes Read itself fail, unlike the pointless files above.
  XyzReader missing;
  missing.FilePath = dir.File("none.xyz");
  EXPECT_FALSE(missing.Read());
}

}  // namespace
