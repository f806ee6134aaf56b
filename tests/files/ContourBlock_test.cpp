// The "#ContourSetting" block: legends and their colour scales.
#include <gtest/gtest.h>

#include "SettingLines.h"
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"
#include "platform/NumberText.h"
#include "render/ContourLegend.h"

using mirvex::FormatC;
using mirvex::test::ExpectEveryKeyReachesItsField;
using mirvex::test::SettingLines;

namespace {

// The [ContourDraw] section as a format: the first %d takes the contour type, the second the
// colour count. The lines stand in the writer's order and number style, because the result is
// compared byte for byte.
const std::string kContourDraw =
    "[ContourDraw]\n"
    "DrawFlg=0\n"
    "ReverseFlg=1\n"
    "ContourType=%d\n"
    "ScaleDataType=2\n"
    "FrequencyGraphType=2\n"
    "AutoScaleFlg=1\n"
    "ScaleOverCutFlg=1\n"
    "DrawPosition=150.000000 -30.000000\n"
    "Height=300.000000\n"
    "Width=25.000000\n"
    "Size=120.000000\n"
    "FrequencyGraphSize=40.000000\n"
    "Label=圧力 [Pa]\n"
    "AutoLabelFlg=1\n"
    "SelectValueIndex=2\n"
    "ScaleMin=0.4\n"
    "ScaleMax=1e-05\n"
    "ColorCount=%d\n"
    "ContourBarValueMax=10\n"
    "ContourToleranceMin=-0.1\n"
    "ContourToleranceMax=123456.75\n"
    "FrameColor=0.100000 0.200000 0.300000\n"
    "FrequencyGraphColor=0.400000 0.500000 0.600000\n"
    "ValueFontName=Sans\n"
    "ValueFontSize=14\n"
    "ValueFontPrintValueFiguret=2\n"
    "ValueFontPrintValueType=3\n"
    "ValueFontColor=0.700000 0.000000 0.100000\n"
    "LabelFontName=Serif\n"
    "LabelFontSize=16\n"
    "LabelFontColor=0.000000 0.300000 0.900000\n";

// Numbers entries from 1 and gives each its own colour, so a shifted or swapped entry shows up in
// the comparison. With base 0.1, entry 2 is "0.102000 0.500000 0.998000".
std::string ColorLines(const char* format, int count, double base) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += FormatC(format, i) + FormatC("=%f %f %f\n", base + i / 1000.0, 0.5, 1.0 - i / 1000.0);
  return text;
}

// A legend text of the given type and colour count in written form.
std::string LegendText(int type, int count) {
  std::string text = FormatC(kContourDraw.c_str(), type, count) + "[ContourColor]\n";
  // Type 3 leaves [ContourColor] as a bare heading and lists five tolerance colours instead; the
  // other types list twenty base colours there.
  if (type == 3) text += "[ContourToleranceColor]\n" + ColorLines("Color%02d", 5, 0.2);
  else text += ColorLines("Color%02d", 20, 0.1);
  text += "[ContourDetailColor]\n" + ColorLines("Color%03d", count, 0.3);
  if (type == 4) {
    text += "[ContourDetailValue]\n";
    // One value more than there are colours, as the values are the borders of the bands: 12
    // colours need 13 values, here from -0.85 to 2.15.
    for (int i = 1; i <= count + 1; ++i) text += FormatC("Value%03d=%f\n", i, -1.1 + i * 0.25);
  }
  return text;
}

// Reads the lines into the caller's legend and returns what a new writer makes of it. The legend
// is written even when reading failed, so the result of the read is passed out through ok. With no
// lines it simply writes the legend as it stands.
std::vector<std::string> Apply(ContourLegend& legend, const std::vector<std::string>& lines, bool* ok = nullptr) {
  CSettingTextReader r;
  r.Lines = lines;
  const bool read = r.ReadContourSettings(&legend);
  if (ok) *ok = read;
  CSettingTextWriter w;
  w.AddContourLines(legend);
  return w.Lines;
}

TEST(ContourBlock, EveryTypeRoundTripsByteForByte) {
  // These three types cover the three layouts that LegendText can build.
  for (int type : {0, 3, 4}) {
    const std::string text = LegendText(type, 12);
    ContourLegend legend;
    EXPECT_EQ(Apply(legend, SettingLines(text)), SettingLines(text)) << type;
    // The text has ScaleDataType=2, so its range belongs in slot 2.
    EXPECT_EQ(legend.Scale.ScaleMin[2], 0.4);
    EXPECT_FALSE(legend.Scale.ChangedFlg) << "the colour table read is kept";
  }
  // Each key alone, on a legend whose scale has the test's colour count.
  const std::string text = LegendText(4, 20);
  ExpectEveryKeyReachesItsField(text, [](const std::vector<std::string>& lines) {
    ContourLegend fresh;
    // Set up front because the detail values are written for type 4 only. Without it, a run whose
    // lines lack ContourType would give a text without that section.
    fresh.Scale.ContourType = 4;
    return Apply(fresh, lines);
  }, [](const std::string& key) { return key.compare(0, 5, "Color") == 0 || key.compare(0, 5, "Value") == 0; });
}

TEST(ContourBlock, ReadChecks) {
  ContourLegend c;
  // ScaleDataType acts before the range keys wherever it stands.
  Apply(c, SettingLines("[ContourDraw]\nScaleMin=-3\nScaleMax=7\nScaleDataType=5\n"));
  EXPECT_EQ(c.Scale.ScaleDataType, 5);
  EXPECT_EQ(c.Scale.ScaleMin[5], -3.0);
  EXPECT_EQ(c.Scale.ScaleMax[5], 7.0);
  // A fresh legend uses slot 3, as the range check further down relies on. It must stay untouched
  // although ScaleMin is read before ScaleDataType in the text.
  EXPECT_EQ(c.Scale.ScaleMin[3], 0.0);
  // Most numbers are pulled to the nearest limit, such as ColorCount to 2 to 512. A font size of 0
  // becomes 12 instead, and negative figures become 0. The LogScaleFlg and AbsoluteFlg keys have
  // no field of their own here: they choose the ContourType.
  const struct {
    std::string line;
    std::function<bool(const ContourLegend&)> check;
  } cases[] = {
      {"ColorCount=1", [](const ContourLegend& l) { return l.Scale.ColorCount == 2; }},
      {"ColorCount=600", [](const ContourLegend& l) { return l.Scale.ColorCount == 512; }},
      {"ContourBarValueMax=0", [](const ContourLegend& l) { return l.Scale.ContourBarValueMax == 1; }},
      {"ContourBarValueMax=51", [](const ContourLegend& l) { return l.Scale.ContourBarValueMax == 50; }},
      {"Size=5", [](const ContourLegend& l) { return l.Size == 10.0; }},
      {"Size=1000", [](const ContourLegend& l) { return l.Size == 999.0; }},
      {"Height=0", [](const ContourLegend& l) { return l.Height == 1.0; }},
      {"ValueFontSize=0", [](const ContourLegend& l) { return l.ValueLabels.Template.FontSize == 12; }},
      {"ValueFontPrintValueFiguret=-4", [](const ContourLegend& l) { return l.ValueLabels.Template.Figures == 0; }},
      {"LogScaleFlg=0", [](const ContourLegend& l) { return l.Scale.ContourType == 0; }},
      {"LogScaleFlg=1", [](const ContourLegend& l) { return l.Scale.ContourType == 1; }},
      {"AbsoluteFlg=1", [](const ContourLegend& l) { return l.Scale.ContourType == 2; }},
      {"FrequencyGraphFlg=1", [](const ContourLegend& l) { return l.FrequencyGraphType == 1; }},
  };
  for (const auto& k : cases) {
    // A new legend for each case, so that no earlier line can affect the check.
    ContourLegend l;
    Apply(l, {"[ContourDraw]\n", k.line + "\n"});
    EXPECT_TRUE(k.check(l)) << k.line;
  }
  ContourLegend l;
  // The ContourType line comes after the flag and overrides the 1 that the flag set.
  Apply(l, SettingLines("[ContourDraw]\nLogScaleFlg=1\nContourType=0\n"));
  EXPECT_EQ(l.Scale.ContourType, 0);

  // Entry numbers: any number of digits; outside the table nothing.
  ContourLegend e;
  // Slot 19 holds the last of the twenty base colours, the one a clamped Color21 would overwrite.
  // Entry numbers start at 1, so Color00 is outside the table as well.
  const double before = e.Scale.BaseColor[0][19];
  Apply(e, SettingLines("[ContourColor]\nColor1=0.5 0.5 0.5\nColor21=1 1 1\nColor00=1 1 1\n"
                        "[ContourDetailValue]\nValue514=9\nValue513=8\n"));
  EXPECT_EQ(e.Scale.BaseColor[0][0], 0.5);
  EXPECT_EQ(e.Scale.BaseColor[0][19], before);
  // With at most 512 colours there are at most 513 borders. Value513 fills the last index, 512,
  // and Value514 is dropped.
  EXPECT_EQ(e.Scale.GetDetailValues()[512], 8.0);
  EXPECT_TRUE(e.Scale.ChangedFlg);  // base colours changed: the table is rebuilt

  // Ranges are written in their shortest exact form whatever the labels' print type.
  ContourLegend r;
  r.ValueLabels.Template.PrintType = 1;
  r.Scale.ScaleMin[3] = 0.4;
  // This sum is 0.30000000000000004 as a double, so a text rounded to 0.3 would fail the exact
  // comparison below.
  r.Scale.ScaleMax[3] = 0.1 + 0.2;
  r.ValueLabels.Template.PrintType = 9;
  ContourLegend back;
  // The inner call only writes r; the outer one reads that text into back.
  Apply(back, Apply(r, {}));
  EXPECT_EQ(back.Scale.ScaleMin[3], 0.4);
  EXPECT_EQ(back.Scale.ScaleMax[3], 0.1 + 0.2);

  // A bad number ends the block; a graph block line after a section too.
  bool ok = true;
  ContourLegend f;
  Apply(f, SettingLines("[ContourDraw]\nHeight=50\nWidth=x\nSize=50\n"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.Height, 50.0);
  // Width=x stops the read before Size=50, so Size keeps its default of 100 while the earlier
  // Height stays applied.
  EXPECT_EQ(f.Size, 100.0);
  // Ending at "#GraphData" counts as success, unlike a bad number, and the Size=70 behind it is
  // not read.
  Apply(f, SettingLines("[ContourDraw]\nSize=60\n#GraphData\n[ContourDraw]\nSize=70\n"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(f.Size, 60.0);
}

TEST(ContourBlock, NewLegendsTakeTheDefaults) {
  ContourLegendList list;
  list.Language = mirvex::Language::English;
  ContourLegend defaults;
  CSettingTextReader r;
  r.Lines = SettingLines("[ContourDraw]\nHeight=222\n");
  ASSERT_TRUE(r.ReadContourSettings(&defaults));
  // The defaults must be in the list before the legends are created, since the new legends take
  // their Height of 222 from them.
  list.SetDefaultLegend(defaults);
  CreateContourLegends(list, 3);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.Legends[2].Name, "Legend3");
  EXPECT_EQ(list.Legends[2].Height, 222.0);
}

}  // namespace
