/*
 * Checks how Nastran bulk data cards become points and elements. Some tests run NastranReader by
 * itself on text written to a TempDir and look at its Points, PointNumbers and Elements; others
 * load through CShapeData to see the model, its bounding box and the messages. Points are kept in
 * ascending order of their GRID numbers, and elements name them by zero-based position in that
 * order, so a number on a card is not an index in the model.
 */
#include "import/NastranReader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

TEST(NastranReader, RealFields) {
  const struct {
    const char* field;
    double value;
  } cases[] = {{"1.0", 1.0},         {"1.", 1.0},          {"1.5-3", 0.0015}, {"-1.5-3", -0.0015},
               {"1.0D2", 100.0},     {"1.0E-3", 0.001},    {"1.0D-3", 0.001}, {"1.5+3", 1500.0},
               {" 2.5    ", 2.5},    {"-.5+1", -5.0},      {"7.E+0", 7.0},    {"", 0.0},
               {"  -3.25 ", -3.25}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseNastranReal(c.field), c.value) << c.field;
}

// meshio's mesh in small-field, large-field (GRID*, CTRIA3*, CQUAD4* with
// continuations) and free-field GRID cards: the same model each time.
TEST(NastranReader, IndependentFixtures) {
  for (const char* name : {"nastran/small.nas", "nastran/large.nas", "nastran/free.nas"}) {
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(DataPath(name), messages, true, true)) << name;
    EXPECT_EQ(d.GetDataKind(), 5);
    EXPECT_EQ(d.FormatType, 201);
    const ModelData& m = d.Model.Entities.First()->Model;
    ASSERT_EQ(m.PointCount(), 6) << name;
    EXPECT_EQ(m.Points.PointNumbers, (std::vector<int64_t>{1, 2, 3, 4, 5, 6})) << name;
    // 1 and 4 are positions, so these are the coordinates of GRID 2 and GRID 5.
    const double p1[3] = {1.5, 0.0, 0.25}, p4[3] = {1.5, -2.0, 0.75};
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(m.Points.Point(1)[a], p1[a]) << name;
      EXPECT_EQ(m.Points.Point(4)[a], p4[a]) << name;
    }
    const double box[6] = {0, 3, -2, 0, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.Points.BoundingBox[i], box[i]) << name;
    ASSERT_EQ(m.ElementCount(), 3) << name;
    // Each row is the type and four nodes, with 0 where the type uses fewer. The quadrilateral 0,
    // 1, 3, 4 is in Z order: its outline runs 0, 1, 4, 3.
    const int expected[3][5] = {{30, 0, 1, 3, 4}, {20, 1, 2, 5, 0}, {20, 1, 5, 4, 0}};
    for (int e = 0; e < 3; ++e) {
      EXPECT_EQ(m.Elements[e].Type, expected[e][0]) << name;
      for (int k = 0; k < 4; ++k) EXPECT_EQ(m.Elements[e].Node[k], expected[e][k + 1]) << name << " " << e;
    }
  }
}

// Element cards that are not read are named with their counts, once each;
// large-field and lower-case names count under the card's own name.
TEST(NastranReader, LeftOutCardsSaySo) {
  TempDir dir;
  const std::string mixed = dir.File("mixed.nas");
  // CHEXA* and chexa add up to one message with the count 2, and the continuation line isn't
  // counted as a card. CBARAO begins like CBAR but gives no message, so a test on the first
  // letters of a name would be wrong.
  WriteBytes(mixed,
             "GRID    1               0.      0.      0.\nGRID    2               1.      0.      0.\n"
             "GRID    3               0.      1.      0.\nCTRIA3  1       1       1       2       3\n"
             "CHEXA*  2               1               1               2\n*       3\nchexa   3       1       1\n"
             "CBARAO  1       LINE    1\n");
  const struct {
    std::string path;
    mirvex::Language language;
    int points, elements;
    std::vector<std::string> messages;
  } cases[] = {
      {DataPath("nastran/solids.nas"), mirvex::Language::English, 5, 2,
       {"solids.nas: 2 CTETRA element cards are not drawn", "solids.nas: 1 CBAR element card is not drawn"}},
      {DataPath("nastran/solids.nas"), mirvex::Language::Japanese, 5, 2,
       {"solids.nas: CTETRA 要素カード 2 枚は表示しません", "solids.nas: CBAR 要素カード 1 枚は表示しません"}},
      {mixed, mirvex::Language::English, 3, 1, {"mixed.nas: 2 CHEXA element cards are not drawn"}},
  };
  for (const auto& c : cases) {
    CShapeData d;
    d.Language = c.language;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(c.path, messages, true, true)) << c.path;
    const ModelData& m = d.Model.Entities.First()->Model;
    EXPECT_EQ(m.PointCount(), c.points) << c.path;
    EXPECT_EQ(m.ElementCount(), c.elements) << c.path;  // the CTRIA3 cards
    EXPECT_EQ(messages, c.messages);
  }
}

// One input with what the reader should hold afterwards. points is flat, x, y, z for each point in
// ascending GRID number, and numbers runs parallel to it. When ok is false the lists stay empty
// and aren't compared.
struct CardCase {
  const char* name;
  std::string text;
  bool ok;
  std::vector<double> points;
  std::vector<int64_t> numbers;
  std::vector<std::vector<int>> elements;  // type then nodes
};

TEST(NastranReader, Cards) {
  // The card names the corners around the outline, 1, 2, 3, 4. In Z order the last two change
  // places, which gives nodes 0, 1, 3, 2.
  const std::string quad = "CQUAD4  1       1       1       2       3       4\n";
  // In the first case GRID 7 stands before GRID 3, but sorting puts 3 at position 0 and 7 at
  // position 1, so the CROD from 7 to 3 has nodes 1, 0. A large-field GRID* card carries z on its
  // continuation, which may start with a bare * or a name such as *G10; 3.5-1 there is 0.35. The
  // last two cases fail the whole read instead of dropping a card, since a doubled or absent GRID
  // number leaves no single point to use.
  const std::vector<CardCase> cases = {
      {"ascending numbers",
       "GRID    7               1.0     2.0     3.0\nGRID    3               4.0     5.0     6.0\n"
       "CROD    1       1       7       3\n",
       true, {4, 5, 6, 1, 2, 3}, {3, 7}, {{10, 1, 0, 0, 0}}},
      {"quad order",
       "GRID    1               0.      0.      0.\nGRID    2               1.      0.      0.\n"
       "GRID    3               1.      1.      0.\nGRID    4               0.      1.      0.\n" + quad,
       true, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, 2, 3, 4}, {{30, 0, 1, 3, 2}}},
      // Past column 80 nothing counts; a short line ends its fields, so z is 0.
      {"short and long lines",
       "GRID    1               1.5-3   2.      9.      1       2       3       4       5\n"
       "GRID    2               1.\n"
       "CTRIA3  1       1       1       2       1\n",
       true, {0.0015, 2, 9, 1, 0, 0}, {1, 2}, {{20, 0, 1, 0, 0}}},
      {"free field",
       "GRID,1,,1.0,2.0,3.0\nGRID,2,0,1.5+1,0.,-2.\nGRID,3,,0,1,0\nCTRIA3,5,1,1,2,3\nCROD,6,1,3,1\n",
       true, {1, 2, 3, 15, 0, -2, 0, 1, 0}, {1, 2, 3}, {{20, 0, 1, 2, 0}, {10, 2, 0, 0, 0}}},
      {"large field with continuation",
       "GRID*   10                              1.0E+0          2.0E+0          *G10\n"
       "*G10    3.5-1\n"
       "GRID*   20                              -1.0            -2.0\n"
       "*       4.0\n"
       "CROD    1       1       20      10\n",
       true, {1, 2, 0.35, -1, -2, 4}, {10, 20}, {{10, 1, 0, 0, 0}}},
      {"comments and other cards",
       "$ comment\nSOL 101\nCEND\nBEGIN BULK\nGRID    1               0.      0.      0.\n"
       "GRID    2               1.      0.      0.\nCBAR    1       1       1       2\nCROD    2       1       1       2\n"
       "ENDDATA\n",
       true, {0, 0, 0, 1, 0, 0}, {1, 2}, {{10, 0, 1, 0, 0}}},
      // Card names in any case, small, large and free field alike.
      {"lower and mixed case names",
       "grid    1               0.      0.      0.\nGrid,2,,1.,0.,0.\ngrid*   3                               1.0             1.0\n"
       "*       0.0\ngRiD    4               0.      1.      0.\ncquad4  1       1       1       2       3       4\n"
       "ctria3  2       1       1       2       3\ncrod,3,1,4,1\n",
       true, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {1, 2, 3, 4},
       {{30, 0, 1, 3, 2}, {20, 0, 1, 2, 0}, {10, 3, 0, 0, 0}}},
      {"shared number", "GRID    1               0.      0.      0.\nGRID    1               1.      0.      0.\n"
       "CROD    1       1       1       1\n", false, {}, {}, {}},
      {"missing grid", "GRID    1               0.      0.      0.\nCROD    1       1       1       2\n", false, {}, {},
       {}},
  };
  TempDir dir;
  for (const CardCase& c : cases) {
    const std::string path = dir.File("case.nas");
    WriteBytes(path, c.text);
    // A new reader for each case keeps earlier points and elements out of the comparison. FilePath
    // has to be set before Read.
    NastranReader reader;
    reader.FilePath = path;
    ASSERT_EQ(reader.Read(), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(reader.Points, c.points) << c.name;
    EXPECT_EQ(reader.PointNumbers, c.numbers) << c.name;
    ASSERT_EQ(reader.Elements.size(), c.elements.size()) << c.name;
    for (size_t e = 0; e < c.elements.size(); ++e) {
      const ElementRecord& r = reader.Elements[e];
      EXPECT_EQ((std::vector<int>{r.Type, r.Node[0], r.Node[1], r.Node[2], r.Node[3]}), c.elements[e])
          << c.name << " " << e;
    }
  }
}

// The middle of a message: the test adds the file name before it and the full stop after it. It
// serves both for grids without a readable element and for text without cards.
constexpr const char* kNoCards = "no GRID point with an element (CROD, CTRIA3, CQUAD4) was found";

TEST(NastranReader, FilesThatFail) {
  TempDir dir;
  std::string junk;
  // 97 is odd, so the bytes run through all 256 values before repeating, zero and line ends among
  // them, and are the same on each run.
  for (int i = 0; i < 3000; ++i) junk.push_back(static_cast<char>(i * 97 + 13));
  const struct {
    const char* name;
    std::string bytes;
    // Null marks a file that must load, as the one with the overlong GRID* card does.
    const char* reason;
  } cases[] = {
      {"grids only", "GRID    1               0.      0.      0.\n", kNoCards},
      {"other elements only",
       "GRID    1               0.      0.      0.\nGRID    2               1.      0.      0.\n"
       "CBAR    1       1       1       2\nCHEXA   2       1       1       2\n",
       kNoCards},
      {"empty", "", "the file is empty"},
      {"binary junk", junk, kNoCards},
      {"number twice", "GRID    7               0.      0.      0.\nGRID    7               1.      0.      0.\n",
       "two GRID points have the number 7"},
      {"element off the grid", "GRID    1               0.      0.      0.\nCROD    1       1       1       5\n",
       "an element refers to GRID point 5, which the file doesn't have"},
      // A free-field large-format card of 13 fields and a fixed-column
      // continuation: never more fields than the card holds.
      {"long free-field card", "G*,,,,,,,,,,,,\n*\n", kNoCards},
      {"long GRID* card", "GRID*,1,,0.,0.,0.,,,,,,,,,,,,,,\n*       2.\nCROD,1,1,1,1\n", nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("bad.nas");
    WriteBytes(path, c.bytes);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    const bool ok = d.LoadFile(path, messages, true, true);
    EXPECT_EQ(ok, c.reason == nullptr) << c.name;
    if (c.reason) {
      // The list must hold this message alone: when the load fails, the undrawn CBAR and CHEXA
      // cards of the second case aren't reported as well.
      EXPECT_EQ(messages, std::vector<std::string>{std::string("Can't read bad.nas: ") + c.reason + "."});
    }
  }
  NastranReader reader;
  // This file is never written, so Read has to return false when there is nothing to open.
  reader.FilePath = dir.File("none.nas");
  EXPECT_FALSE(reader.Read());
}

}  // namespace
