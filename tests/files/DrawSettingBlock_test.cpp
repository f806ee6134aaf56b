// The "#DrawSetting" block: camera, memos, scale axes and window.
#include <gtest/gtest.h>

#include "SettingLines.h"
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"
#include "files/DrawSettingBlock.h"
#include "render/AxisTriad.h"
#include "render/CBackImageDraw.h"
#include "render/CTitleDraw.h"
#include "render/CScalePlaneDraw.h"
#include "render/MemoData.h"
#include "render/ScaleAxesDraw.h"
#include "render/ScaleSetting.h"
#include "render/SelectMarkerStyle.h"
#include "render/ViewTransform.h"

using mirvex::test::ExpectEveryKeyReachesItsField;
using mirvex::test::SettingLines;

namespace {

// Holds the parts that a draw setting block fills, so a test can read text into them, inspect the
// fields and write them back. The parts belong to this object and Targets() only hands out
// pointers to them, so those must not outlive it.
struct Graph {
  ViewTransform View;
  double BackColor[3] = {1.0, 1.0, 1.0};
  MemoList Memos;
  ScaleSetting Axes[3];
  bool SameDataScaleFlg = false;
  CBackImageDraw BackImage;
  CScalePlaneDraw Planes[3];
  AxisTriad Axis;
  CTitleDraw Title;
  ScaleAxesDraw ScaleAxes;
  SelectMarkerStyle Marker;

  // One set of assignments serves both directions: the reader takes DrawSettingTargets, the writer
  // DrawSettingSources. Both types therefore need the same member names, and a part added to one
  // must be added to the other and here.
  template <class Parts = DrawSettingTargets>
  Parts Targets() {
    Parts t;
    t.View = &View;
    t.BackColor = BackColor;
    t.Memos = &Memos;
    t.Axes = Axes;
    t.SameDataScaleFlg = &SameDataScaleFlg;
    t.BackImage = &BackImage;
    t.Planes = Planes;
    t.Axis = &Axis;
    t.Title = &Title;
    t.ScaleAxes = &ScaleAxes;
    t.Marker = &Marker;
    return t;
  }
  // Reads onto the present state, so settings from earlier calls stay unless the new lines change
  // them. The memo list is the exception: each read replaces it.
  bool Read(const std::vector<std::string>& lines) {
    CSettingTextReader r;
    r.Lines = lines;
    return r.ReadDrawSettings(Targets());
  }
  std::vector<std::string> Write() {
    CSettingTextWriter w;
    w.BuildDrawSettingLines(Targets<DrawSettingSources>());
    return w.Lines;
  }
};

// Shared by the three axis sections. ScaleSubStep=1e3 must come back as typed and not as 1000,
// while the step counts and Size are written with six decimals.
const std::string kScaleKeys =
    "ScaleMin=0.25\n"
    "ScaleMax=1e-05\n"
    "ScaleStep=0.4\n"
    "ScaleSubStep=1e3\n"
    "ScaleInputTypeStep=0\n"
    "ScaleCountStep=7.000000\n"
    "ScaleCountSubStep=3.000000\n"
    "Size=80.000000\n"
    "Label=長さ\n"
    "Unit=mm\n"
    "ScaleColor=0.100000 0.200000 0.300000\n"
    "ScaleSubColor=0.400000 0.500000 0.600000\n"
    "ValueFontPrintValueFiguret=5\n"
    "ValueFontPrintValueType=2\n"
    "ReverseFlg=1\n"
    "LogScaleFlg=1\n"
    "DrawSubScaleFlg=1\n"
    "AutoScaleFlg=1\n"
    "DrawValueFlg=0\n";

// Has no text lines, so a test can append some to one memo and leave the next without.
const std::string kMemo =
    "[MemoData]\n"
    "MemoType=3\n"
    "FrameEdgeColor=0.100000 0.100000 0.200000\n"
    "FrameEdgeWidth=2.000000\n"
    "BackColor=0.900000 0.800000 0.700000\n"
    "MemoPosition=-120.000000 45.500000\n"
    "MemoPositionType=4\n"
    "TextFontName=Sans\n"
    "TextFontSize=20\n"
    "TextColor=0.300000 0.200000 0.100000\n"
    "AnimationZeroValue=-5.000000\n"
    "AnimationStepValue=0.500000\n";

// The title contains " = " itself, so a value has to run from the first '=' to the end of the
// line.
const std::string kHead =
    "[ShapeData]\n"
    "DrawPosition=40.000000 -80.000000\n"
    "DrawScale=250.000000\n"
    "DrawRotate=0.000000 0.000000 1.000000 30.000000\n"
    "[TitleDraw]\n"
    "DrawFlg=0\n"
    "DrawPosition=12.000000 -40.000000\n"
    "TitleColor=0.200000 0.300000 0.400000\n"
    "Title=測定結果 = 2024\n"
    "FontName=Serif\n"
    "FontSize=18\n"
    "[BackImageDraw]\n"
    "DrawFlg=0\n"
    "FileName=背景.png\n";
const std::string kPlaneKeys =
    "PlaneType=2\n"
    "PlaneScaleDrawFlg=0\n"
    "Plane2DScaleType=1\n"
    "PlaneColor=0.100000 0.900000 0.500000\n"
    "ImageFileName=plane.bmp\n"
    "ImageSpecifyPositionFlg=1\n"
    "ImagePosition0=-1.000000 -2.000000\n"
    "ImagePosition1=3.000000 4.000000\n";
// Built at run time from kScaleKeys and kPlaneKeys, which must stay defined above it: globals in
// one source file are initialised in order of definition. Memos are written between kHead and this
// part.
const std::string kTail =
    "[AxisDraw]\n"
    "DrawFlg=0\n"
    "PositionType=0\n"
    "LabelX=East\n"
    "LabelY=北\n"
    "LabelZ=Up\n"
    "Size=150.000000\n"
    "FontName=Mono\n"
    "FontSize=9\n"
    "DrawPosition=-100.000000 -120.000000\n"
    "LabelColor=0.500000 0.000000 0.500000\n"
    "ColorX=0.900000 0.100000 0.100000\n"
    "ColorY=0.100000 0.900000 0.100000\n"
    "ColorZ=0.100000 0.100000 0.900000\n"
    "[ScaleDraw]\n"
    "DrawFlg=0\n"
    "SameDataScaleFlg=1\n"
    "ValueFontName=V\n"
    "ValueFontSize=11\n"
    "ValueFontColor=0.100000 0.000000 0.000000\n"
    "LabelFontName=L\n"
    "LabelFontSize=13\n"
    "LabelFontColor=0.000000 0.100000 0.000000\n"
    "UnitFontName=U\n"
    "UnitFontSize=15\n"
    "UnitFontColor=0.000000 0.000000 0.100000\n"
    "[ScaleX]\n" + kScaleKeys + "[ScaleY]\n" + kScaleKeys + "[ScaleZ]\n" + kScaleKeys +
    "[ScalePlaneDrawXY]\n" + kPlaneKeys + "[ScalePlaneDrawXZ]\n" + kPlaneKeys + "[ScalePlaneDrawYZ]\n" + kPlaneKeys +
    "[SelectMarker]\n"
    "MarkerColor=0.000000 0.500000 0.000000\n"
    "MarkerSize=50.000000\n"
    "MarkerShadeFlg=0\n"
    "MarkerType=4\n"
    "LabelNumberDrawFlg=0\n"
    "LabelCoordinateDrawFlg=0\n"
    "LabelCoordinatePrintValueType=3\n"
    "LabelCoordinatePrintValueFiguret=5\n"
    "LabelDataDrawFlg=0\n"
    "LabelDataNameDrawFlg=0\n"
    "LabelDataPrintValueType=2\n"
    "LabelDataPrintValueFiguret=1\n"
    "LabelLineColor=0.300000 0.300000 0.300000\n"
    "LabelLineWidth=2.000000\n"
    "LabelEdgeColor=0.400000 0.400000 0.400000\n"
    "LabelEdgeWidth=3.000000\n"
    "LabelBackColor=0.900000 0.900000 0.800000\n"
    "MarkerFontName=Sans\n"
    "MarkerFontSize=16\n"
    "MarkerFontColor=0.200000 0.000000 0.000000\n"
    "[Window]\n"
    "WindowSize=640 480\n"
    "BackColor=0.000000 0.000000 0.250000\n";

TEST(DrawSettingBlock, RoundTripAndEveryKey) {
  // Two [MemoData] sections, the first with text lines and the second without, must give two memos
  // in the same order. "TextLine1=a=b" again checks that only the first '=' splits the line.
  const std::string text = kHead + kMemo + "TextLine1=a=b\nTextLine2=二行目\nSubTextLine1=x\n" + kMemo + kTail;
  Graph g;
  ASSERT_TRUE(g.Read(SettingLines(text)));
  ASSERT_EQ(g.Memos.GetCount(), 2);
  EXPECT_EQ(g.Memos.Memos[0].TextLines, (std::vector<std::string>{"a=b", "二行目"}));
  EXPECT_EQ(g.Write(), SettingLines(text));
  Graph again;
  ASSERT_TRUE(again.Read(g.Write()));
  EXPECT_EQ(again.Write(), SettingLines(text));

  // Each key alone; a fresh graph here carries one memo so the layouts match.
  ExpectEveryKeyReachesItsField(kHead + kMemo + kTail, [](const std::vector<std::string>& lines) {
    Graph fresh;
    // A fresh graph has no memo and would write no [MemoData] section, so one is added in front.
    // Lines that already start with that heading are used as they are, since a second heading
    // would make a second memo.
    std::vector<std::string> withMemo = {"[MemoData]\n"};
    if (!lines.empty() && lines[0] == "[MemoData]\n") withMemo = lines;
    else withMemo.insert(withMemo.end(), lines.begin(), lines.end());
    EXPECT_TRUE(fresh.Read(withMemo));
    return fresh.Write();
  });
}

TEST(DrawSettingBlock, Camera) {
  Graph g;
  // The pan is set first on purpose: the DrawScale line that follows must not move it.
  ASSERT_TRUE(g.Read(SettingLines("[ShapeData]\nDrawPosition=40 -80\nDrawScale=500\n")));
  double p[2];
  g.View.GetDrawPosition(p);
  EXPECT_NEAR(p[0], 40.0, 1e-9);  // the scale line keeps the pan
  EXPECT_NEAR(p[1], -80.0, 1e-9);
  // The first number is the rotation mode, the other two are angles, and the first angle goes to
  // AngleX.
  ASSERT_TRUE(g.Read(SettingLines("[ShapeData]\nDrawAxisRotate=1 30 45\n")));
  EXPECT_EQ(g.View.RotationMode, 1);
  const std::vector<std::string> out = g.Write();
  EXPECT_NE(std::find(out.begin(), out.end(), "DrawAxisRotate=1 30.000000 45.000000\n"), out.end());
  // With mode 0 the mode is taken over but the angles 10 10 are ignored, so AngleX keeps the 30
  // from the line before.
  ASSERT_TRUE(g.Read(SettingLines("[ShapeData]\nDrawAxisRotate=0 10 10\n")));
  EXPECT_EQ(g.View.RotationMode, 0);
  EXPECT_EQ(g.View.AngleX, 30.0);  // the rotation stays
  // The triad's position is taken only while PositionType is 0.
  ASSERT_TRUE(g.Read(SettingLines("[AxisDraw]\nDrawPosition=1 2\nPositionType=1\nDrawPosition=3 4\n")));
  // "1 2" arrives while PositionType is still 0 and is kept; "3 4" follows PositionType=1 and is
  // dropped.
  EXPECT_EQ(g.Axis.DrawPosition[0], 1.0);
  EXPECT_FALSE(g.Read(SettingLines("[AxisDraw]\nSize=inf\n")));  // no finite number: does not convert
  // Out-of-range numbers are corrected without failing the read. Size=5 rises to 10, a title y of
  // 9 falls to 0, MarkerSize=0.2 rises to 1, a font size of 0 becomes 12 and negative figures
  // become 0.
  ASSERT_TRUE(g.Read(SettingLines("[AxisDraw]\nSize=5\n[TitleDraw]\nDrawPosition=3 9\n"
                                  "[SelectMarker]\nMarkerSize=0.2\nMarkerFontSize=0\nLabelDataPrintValueFiguret=-1\n"
                                  "MarkerType=7\n[ScaleDraw]\nValueFontSize=0\n[ScaleX]\nValueFontPrintValueFiguret=-4\n")));
  EXPECT_EQ(g.Axis.Size, 10.0);
  EXPECT_EQ(g.Title.DrawPosition[1], 0.0);
  EXPECT_EQ(g.Marker.MarkerSize, 1.0);
  EXPECT_EQ(g.Marker.Template.FontSize, 12);
  EXPECT_EQ(g.Marker.LabelDataPrintValueFiguret, 0);
  // The marker type is stored unchanged, with no limit applied to 7. The change also records the
  // former type, 2, and sets the rebuild state.
  EXPECT_EQ(g.Marker.MarkerType, 7);
  EXPECT_EQ(g.Marker.PreviousMarkerType, 2);
  EXPECT_EQ(g.Marker.MarkerRebuildState, 3);
  // ValueFontSize stands in [ScaleDraw] and reaches the three axes together, whereas the figures
  // come from [ScaleX] and are checked on that axis alone.
  for (const ScaleSetting& axis : g.Axes) EXPECT_EQ(axis.ValueLabel.FontSize, 12);
  EXPECT_EQ(g.Axes[0].ValueLabel.Figures, 0);
  ASSERT_TRUE(g.Read(SettingLines("[Window]\nWindowSize=0 -5\n")));
  EXPECT_EQ(g.View.WindowWidth, 1);
  EXPECT_EQ(g.View.WindowHeight, 1);
}

TEST(DrawSettingBlock, MemosScalesAndFailures) {
  Graph g;
  // Each heading starts a new memo, even an empty one, and the keys go to the latest. "TextLine="
  // needs something after the name, which may be a letter as in "TextLineA", but "SubTextLine="
  // works without. "MemoTypes" is not taken for "MemoType".
  ASSERT_TRUE(g.Read(SettingLines("[MemoData]\n[MemoData]\nTextLine2=b\nTextLine1=a\nTextLine=no\n"
                                  "SubTextLine=yes\nTextLineA=c\nMemoTypes=1\nFrameEdgeWidth=0\n"
                                  "TextFontSize=-3\n")));
  ASSERT_EQ(g.Memos.GetCount(), 2);
  const MemoData& m = g.Memos.Memos[1];
  // Text lines are appended in the order they stand in the file; the number in the key does not
  // sort them, so "b" from TextLine2 comes first.
  EXPECT_EQ(m.TextLines, (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(m.SubTextLines, (std::vector<std::string>{"yes"}));
  EXPECT_EQ(m.FrameEdgeWidth, 0.001);
  // A memo font size below 1 becomes 1, not the 12 used for marker and scale fonts.
  EXPECT_EQ(m.TextFontSize, 1);
  EXPECT_EQ(m.MemoType, 0);
  // A block without memos leaves none.
  ASSERT_TRUE(g.Read(SettingLines("[Window]\nBackColor=0 0 0\n")));
  EXPECT_EQ(g.Memos.GetCount(), 0);

  // Range texts: a typed text stays, any other number is written in its
  // shortest exact form, so a save and reopen never moves the range.
  ASSERT_TRUE(g.Read(SettingLines("[ScaleY]\nScaleMin=-2\nScaleMax=1E5\nScaleStep=0.1\nSize=0.5\n")));
  EXPECT_EQ(g.Axes[1].ScaleMin, -2.0);
  // The number is taken, but "-2" leaves the typed text empty, and so does "1E5". Such a range is
  // written from the number.
  EXPECT_EQ(g.Axes[1].ScaleMinText, "");
  EXPECT_EQ(g.Axes[1].ScaleMax, 100000.0);
  EXPECT_EQ(g.Axes[1].ScaleMaxText, "");
  EXPECT_EQ(g.Axes[1].Size, 1.0);
  EXPECT_EQ(g.Axes[0].ScaleMin, 0.0);  // [ScaleY] touches Y only
  // Neither this sum nor one third has a short decimal form, so any rounding on the way out would
  // show in the exact comparisons below.
  g.Axes[2].ScaleMin = 0.1 + 0.2;
  g.Axes[2].ScaleMax = 1.0 / 3.0;
  Graph back;
  ASSERT_TRUE(back.Read(g.Write()));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Axes[i].ScaleMin, g.Axes[i].ScaleMin) << i;
    EXPECT_EQ(back.Axes[i].ScaleMax, g.Axes[i].ScaleMax) << i;
    EXPECT_EQ(back.Axes[i].ScaleStep, g.Axes[i].ScaleStep) << i;
  }
  // The fewest digits that read back to the same double: 0.4 stays "0.4" and does not become
  // 0.40000000000000002.
  EXPECT_EQ(ShortestSettingReal(0.4), "0.4");
  EXPECT_EQ(ShortestSettingReal(0.00001), "1e-05");

  // A value of letters ends the block with earlier lines applied; a '#' line
  // after a section ends it too, one before any section is passed over.
  Graph f;
  EXPECT_FALSE(f.Read(SettingLines("[ScaleX]\nSize=50\nSize=abc\nLabel=no\n")));
  // Size=50 was applied before Size=abc ended the read, and the Label line after it was not
  // reached.
  EXPECT_EQ(f.Axes[0].Size, 50.0);
  EXPECT_EQ(f.Axes[0].Label, "");
  // The "#DrawSetting" line stands before any section and is skipped. "#GraphData" follows one and
  // ends the block successfully, so Label=b is not applied.
  ASSERT_TRUE(f.Read(SettingLines("#DrawSetting\n[ScaleX]\nLabel=a\n#GraphData\n[ScaleX]\nLabel=b\n")));
  EXPECT_EQ(f.Axes[0].Label, "a");
  // Section names are case-sensitive: [scalex] is not [ScaleX], so Label=c has no effect. The read
  // fails only at Size=inf, which leaves the 50 in place.
  EXPECT_FALSE(f.Read(SettingLines("[scalex]\nLabel=c\n[ScaleX]\nSize=inf\n")));
  EXPECT_EQ(f.Axes[0].Label, "a");
  EXPECT_EQ(f.Axes[0].Size, 50.0);
}

}  // namespace
