// The "#GraphData" block: every key of every section, round trips and the
// read-time checks.
#include <gtest/gtest.h>

#include "SettingLines.h"
#include "TestSupport.h"
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"
#include "import/CShapeData.h"

using mirvex::test::ExpectEveryKeyReachesItsField;
using mirvex::test::KeyOf;
using mirvex::test::SettingLines;

namespace {

// The constants are pieces of the block in the order the writer emits them, with reals in its
// six-decimal form, because the round trip compares whole lines. The backslashes of the file name
// are plain characters in the text and must come back unchanged.
const std::string kDraw =
    "[GraphDraw]\n"
    "DrawFlg=0\n"
    "FileName=C:\\data\\測定.csv\n"
    "Name=測定データ\n"
    "GroupIndex=2\n";
const std::string kContourSurface =
    "[GraphContour]\n"
    "SurfaceType=2\n"
    "SurfaceColor=0.100000 0.200000 0.300000\n"
    "SurfaceShadeType=3\n"
    "SurfaceNormalShadeType=1\n"
    "SurfaceTranslucentFlg=1\n"
    "SurfaceTranslucentAlpha=0.250000\n";
// There is no section header here: these keys continue [GraphContour], so the piece has to follow
// kContourSurface directly. Kind 6 is written with the surface keys alone.
const std::string kContourLines =
    "ContourLineType=1\n"
    "ContourLineColor=0.400000 0.500000 0.600000\n"
    "ContourLineWidth=2.500000\n"
    "WireFrameType=2\n"
    "WireFrameColor=0.700000 0.800000 0.900000\n"
    "WireFrameWidth=3.000000\n"
    "FeatureLineType=1\n"
    "FeatureLineColor=0.150000 0.250000 0.350000\n"
    "FeatureLineWidth=4.000000\n"
    "FeatureLineAngle=30.000000\n"
    "OutSideLineType=2\n"
    "OutSideLineColor=0.450000 0.550000 0.650000\n"
    "OutSideLineWidth=5.000000\n";
// PointSize and PointColor also occur in [GraphSimpleDraw], with other values here, so a reader
// that ignored sections would mix them up.
const std::string kPoint =
    "[GraphPoint]\n"
    "PointType=4\n"
    "PointSize=6.000000\n"
    "PointColor=0.110000 0.120000 0.130000\n"
    "BubbleColor=0.210000 0.220000 0.230000\n"
    "BubbleSizeMin=50.000000\n"
    "BubbleSizeMax=400.000000\n"
    "BubbleRadiusType=1\n"
    "BubbleSubdivNumber=16\n"
    "BubbleTranslucentFlg=1\n"
    "BubbleTranslucentAlpha=0.750000\n";
// Of the kinds tested, only kind 3 writes this section.
const std::string kVector =
    "[GraphVector]\n"
    "VectorType=1\n"
    "VectorColor=0.710000 0.720000 0.730000\n"
    "ArrowSize=30.000000\n"
    "ArrowAngle=45.000000\n"
    "ArrowSizeLinkedWithLengthFlg=1\n"
    "ArrowSizeLinkedSizeMin=20.000000\n"
    "ArrowSizeLinkedSizeMax=120.000000\n"
    "SizeMin=40.000000\n"
    "SizeMax=140.000000\n"
    "SizeScaleRate=2.000000\n"
    "Width=3.000000\n"
    "VectorSizeType=1\n"
    "DrawPositionType=2\n";
// Of the kinds tested, only kind 8 writes this section.
const std::string kEllipse =
    "[GraphEllipse]\n"
    "EllipseType=1\n"
    "EllipseColor=0.810000 0.820000 0.830000\n"
    "EllipseSize=150.000000\n"
    "MajorAxisSubdivisions=24\n"
    "MinorAxisSubdivisions=12\n";
// The three sections that end the block for each kind tested.
const std::string kRest =
    "[GraphLine]\n"
    "LineType=3\n"
    "LineWidth=1.500000\n"
    "LineColor=0.310000 0.320000 0.330000\n"
    "LineDirectionType=0\n"
    "BarSize=0.500000 0.600000 0.700000\n"
    "BarColor=0.410000 0.420000 0.430000\n"
    "BarFrameColor=0.510000 0.520000 0.530000\n"
    "BarFrameFlg=0\n"
    "BarDirectionType=1\n"
    "BarFrameWidth=2.000000\n"
    "[GraphSimpleDraw]\n"
    "NumberOfPointLimit=5000\n"
    "PointSize=7.000000\n"
    "PointColor=0.610000 0.620000 0.630000\n"
    "[GraphMemo]\n"
    "DrawFlg=0\n"
    "Offset=10.000000 -20.000000\n";

// Uses a new writer each time, so the result holds the lines of this block only, each with its
// line break.
std::vector<std::string> Write(const CShapeData& d) {
  CSettingTextWriter w;
  w.AddGraphDrawLines(d);
  return w.Lines;
}

// Hands the lines to the reader directly, without a file. False means that a value could not be
// converted.
bool Read(CShapeData& d, const std::vector<std::string>& lines) {
  CSettingTextReader r;
  r.Lines = lines;
  return r.ReadGraphDrawSettings(&d);
}

// Reads the lines into a new data set and returns what is written from it. The kind decides which
// sections are written, so it has to be set; keys missing from the lines show up with their
// defaults.
std::vector<std::string> ApplyToFresh(int kind, const std::vector<std::string>& lines) {
  CShapeData d;
  d.SetDataKind(kind);
  EXPECT_TRUE(Read(d, lines));
  return Write(d);
}

TEST(GraphDataBlock, EveryKindRoundTripsByteForByte) {
  const struct {
    int kind;
    std::string text;
  } cases[] = {
      {1, kDraw + kContourSurface + kContourLines + kPoint + kRest},
      {5, kDraw + kContourSurface + kContourLines + kPoint + kRest},
      {6, kDraw + kContourSurface + kPoint + kRest},
      {2, kDraw + kPoint + kRest},
      {3, kDraw + kPoint + kVector + kRest},
      {8, kDraw + kPoint + kEllipse + kRest},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = SettingLines(c.text);
    // Comparing the complete lists catches missing, extra and reordered keys, not just wrong
    // values.
    EXPECT_EQ(ApplyToFresh(c.kind, lines), lines) << "kind " << c.kind;
    // The round trip alone would also pass for a key whose value equals its default, so the keys
    // are checked one by one as well, each time on a new data set.
    ExpectEveryKeyReachesItsField(c.text, [&c](const std::vector<std::string>& l) { return ApplyToFresh(c.kind, l); });
  }
}

TEST(GraphDataBlock, ReadChecksAndDerivedKeys) {
  // Each row gives a section, the line to read, and the key with the text expected when written.
  // Out-of-range values are mostly moved to the nearest limit: an alpha of 2.5 becomes 1 and a
  // subdivision of 3 becomes 8. The point limit is special, as -10 becomes 1 but 0 stays 0. A
  // colour of two numbers is not taken in part, while a fourth number is ignored.
  const struct {
    std::string section, line, key, written;
  } cases[] = {
      {"[GraphContour]", "SurfaceTranslucentAlpha=0", "SurfaceTranslucentAlpha", "0.000010"},
      {"[GraphContour]", "SurfaceTranslucentAlpha=2.5", "SurfaceTranslucentAlpha", "1.000000"},
      {"[GraphPoint]", "PointType=7", "PointType", "0"},
      {"[GraphPoint]", "BubbleSizeMin=0.5", "BubbleSizeMin", "1.000000"},
      {"[GraphPoint]", "BubbleSizeMax=-3", "BubbleSizeMax", "1.000000"},
      {"[GraphPoint]", "BubbleSubdivNumber=3", "BubbleSubdivNumber", "8"},
      {"[GraphPoint]", "BubbleTranslucentAlpha=9", "BubbleTranslucentAlpha", "1.000000"},
      {"[GraphLine]", "LineType=9", "LineType", "0"},
      {"[GraphLine]", "BarDirectionType=5", "BarDirectionType", "2"},
      {"[GraphLine]", "LineDirectionType=5", "LineDirectionType", "5"},  // stored as read
      {"[GraphSimpleDraw]", "NumberOfPointLimit=-10", "NumberOfPointLimit", "1"},
      {"[GraphSimpleDraw]", "NumberOfPointLimit=0", "NumberOfPointLimit", "0"},
      {"[GraphEllipse]", "MajorAxisSubdivisions=2", "MajorAxisSubdivisions", "5"},
      {"[GraphDraw]", "DrawFlg=", "DrawFlg", "0"},
      {"[GraphDraw]", "DrawFlg=2", "DrawFlg", "0"},
      {"[GraphDraw]", "GroupIndex=-7", "GroupIndex", "-7"},  // checked where used
      {"[GraphContour]", "SurfaceColor=0.5 0.5", "SurfaceColor", "0.800000 0.000000 0.000000"},
      {"[GraphContour]", "SurfaceColor=0.5,0.25,1,9", "SurfaceColor", "0.500000 0.250000 1.000000"},
      {"[GraphMemo]", "Offset=3", "Offset", "0.000000 0.000000"},
      {"[graphpoint]", "PointSize=9", "PointSize", "3.000000"},  // another case: not a section of the block
  };
  for (const auto& c : cases) {
    CShapeData d;
    // Kind 1 writes no [GraphEllipse] keys, so the ellipse row needs kind 8 for its key to appear
    // at all.
    d.SetDataKind(c.section == "[GraphEllipse]" ? 8 : 1);
    // Starting from types 4 and 3 makes the outcome visible: a refused point type leaves the 4 in
    // place, while line type 9 turns the 3 into 0.
    d.Draw.PointDraw.SetPointType(4);
    d.Draw.LineDraw.SetLineType(3);
    ASSERT_TRUE(Read(d, {c.section + "\n", c.line + "\n"})) << c.line;
    // An unknown point type keeps the former one. This row is checked on the data set itself, and
    // the search of the written lines below lets it through.
    if (c.line == "PointType=7") {
      EXPECT_EQ(d.Draw.PointDraw.GetPointType(), 4);
    }
    const std::vector<std::string> out = Write(d);
    const std::string want = c.key + "=" + c.written + "\n";
    bool found = false;
    for (const std::string& l : out) found = found || (KeyOf(l) == c.key && l == want);
    EXPECT_TRUE(found || c.line == "PointType=7") << c.line;
  }
  // The legacy shade flag, overridden by a later SurfaceShadeType.
  CShapeData d;
  // The same data set is used up to the end of the test, so each read adds to the state the one
  // before left behind.
  ASSERT_TRUE(Read(d, SettingLines("[GraphContour]\nSurfaceShadeFlg=0\n")));
  EXPECT_EQ(d.Draw.SurfaceShadeType, 0);
  ASSERT_TRUE(Read(d, SettingLines("[GraphContour]\nSurfaceShadeFlg=1\nSurfaceShadeType=3\n")));
  EXPECT_EQ(d.Draw.SurfaceShadeType, 3);
  // A key name of two sections acts in its own section only.
  ASSERT_TRUE(Read(d, SettingLines("[GraphSimpleDraw]\nPointSize=9\n[GraphMemo]\nDrawFlg=0\n")));
  // 3.0 is the default, untouched by the 9 meant for the simple drawing. In the same way the
  // memo's DrawFlg=0 doesn't hide the data set.
  EXPECT_EQ(d.Draw.PointDraw.PointSize, 3.0);
  EXPECT_TRUE(d.GetDrawFlg());
}

TEST(GraphDataBlock, BadNumberStopsWithEarlierKeysKept) {
  // A real that is no finite number does not convert either.
  for (const char* bad : {"abc", "inf", "nan"}) {
    SCOPED_TRACE(bad);
    CShapeData d;
    // The defaults are taken from the data set itself, so this test holds even if they change.
    const int surfaceType = d.Draw.SurfaceType;
    const double width = d.Draw.ContourLineWidth;
    // The order of the keys is the point: the width before the bad number is applied, the bad one
    // keeps its old value, and the surface type after it is never reached.
    EXPECT_FALSE(Read(d, SettingLines(std::string("[GraphContour]\nWireFrameWidth=4\nContourLineWidth=") + bad +
                                      "\nSurfaceType=7\n")));
    EXPECT_EQ(d.Draw.WireFrameWidth, 4.0);
    EXPECT_EQ(d.Draw.ContourLineWidth, width);
    EXPECT_EQ(d.Draw.SurfaceType, surfaceType);
  }
  // Block lines do not end this block: both blocks apply, the last wins.
  CShapeData e;
  EXPECT_TRUE(Read(e, SettingLines("#GraphData\n[GraphPoint]\nPointSize=4\n#GraphData\n[GraphPoint]\nPointSize=5\n")));
  EXPECT_EQ(e.Draw.PointDraw.PointSize, 5.0);
  // No data set: nothing read.
  CSettingTextReader r;
  // The value x would make a real read fail, so the true result shows that no line is converted
  // without a data set.
  r.Lines = SettingLines("[GraphContour]\nSurfaceType=x\n");
  EXPECT_TRUE(r.ReadGraphDrawSettings(nullptr));
}

TEST(GraphDataBlock, FeatureLineAngleGoesToEveryMesh) {
  mirvex::test::TempDir dir;
  const std::string path = dir.File("a.stl");
  // One triangle is enough: the angle needs a data set with a loaded mesh to act on.
  mirvex::test::WriteBytes(path, "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                                 "   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n");
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, true));
  // Without a mesh the rest would say nothing about the angle, so the test stops here.
  ASSERT_FALSE(d.Model.Meshes.Entities.empty());
  ASSERT_TRUE(Read(d, SettingLines("[GraphContour]\nFeatureLineAngle=45.5\n")));
  bool found = false;
  // The angle is checked through the writer: 45.5 has to come back in the six-decimal form.
  for (const std::string& l : Write(d)) found = found || l == "FeatureLineAngle=45.500000\n";
  EXPECT_TRUE(found);
}

}  // namespace
