// The "#GroupSetting" and "#SectionSetting" blocks.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "SettingLines.h"
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"
#include "files/GroupList.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "render/ContourLegend.h"
#include "render/SectionLineList.h"

using mirvex::test::ExpectEveryKeyReachesItsField;
using mirvex::test::SettingLines;

namespace {

// Uses a new reader for each call, so only the groups and legends passed in carry state from one
// call to the next.
bool ReadGroups(const std::string& text, GroupList& groups, ContourLegendList& legends) {
  CSettingTextReader r;
  r.Lines = SettingLines(text);
  return r.ReadGroupSettings(groups, legends);
}

TEST(GroupBlock, GroupsAndLegendsRoundTrip) {
  // Written exactly as the writer emits it, since the lines are compared at the end: an empty name
  // keeps the space after its flag, and a legend without groups keeps a bare GroupIndex key.
  const std::string text =
      "[Group]\n"
      "ActiveGroupIndex=1\n"
      "GroupData=1 Alpha\n"
      "GroupData=0 グラフ 2\n"
      "GroupData=1 \n"
      "[ContourData]\n"
      "Name=凡例A\n"
      "GroupIndex=0 2\n"
      "[ContourData]\n"
      "Name=Second\n"
      "GroupIndex=\n";
  GroupList groups;
  ContourLegendList legends;
  // Four legends against two sections in the text, so a count of 2 proves that the old ones were
  // dropped.
  legends.Legends.resize(4);
  ASSERT_TRUE(ReadGroups(text, groups, legends));
  ASSERT_EQ(groups.GetCount(), 3);
  EXPECT_EQ(groups.ActiveIndex, 1);
  EXPECT_EQ(groups.Entries[1].Name, "グラフ 2");
  EXPECT_FALSE(groups.Entries[1].DrawFlg);
  EXPECT_EQ(groups.Entries[2].Name, "");
  ASSERT_EQ(legends.GetCount(), 2);  // exactly one per section, whatever was there
  EXPECT_EQ(legends.Legends[0].Groups, (std::vector<int>{0, 2}));
  EXPECT_TRUE(legends.Legends[1].Groups.empty());
  CSettingTextWriter w;
  w.BuildGroupSettingLines(groups, legends);
  EXPECT_EQ(w.Lines, SettingLines(text));
}

// The legends a [ContourData] section replaces take their display lists
// with them.
TEST(GroupBlock, ReplacedLegendsReleaseTheirLists) {
  // The GL calls below need a current context. Declared before the legends, it is also destroyed
  // after them.
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(8, 8));
  ASSERT_TRUE(gl.MakeCurrent());
  GroupList groups;
  ContourLegendList legends;
  legends.Legends.resize(2);
  std::vector<GLuint> lists;
  for (ContourLegend& legend : legends.Legends) {
    // An empty list is enough, because only its existence is tested.
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    legend.BarList = static_cast<int>(list);
    // The ids are kept separately because the legends holding them are gone after the read.
    lists.push_back(list);
  }
  ASSERT_TRUE(ReadGroups("[Group]\nGroupData=1 A\n[ContourData]\nName=New\n", groups, legends));
  ASSERT_EQ(legends.GetCount(), 1);
  for (GLuint list : lists) EXPECT_FALSE(glIsList(list)) << list;
}

TEST(GroupBlock, EdgeCases) {
  GroupList groups;
  ContourLegendList legends;
  // The legend that is added when the list is empty takes its default name from this language.
  legends.Language = mirvex::Language::English;
  // The second character is the separator, whatever it is; an empty value
  // adds nothing.
  ASSERT_TRUE(ReadGroups("[Group]\nGroupData=1Alpha\nGroupData=\nGroupData=x\n", groups, legends));
  ASSERT_EQ(groups.GetCount(), 2);
  // In "1Alpha" the 1 is the flag and the A is consumed as the separator, which leaves "lpha".
  EXPECT_EQ(groups.Entries[0].Name, "lpha");
  EXPECT_TRUE(groups.Entries[0].DrawFlg);
  EXPECT_FALSE(groups.Entries[1].DrawFlg);
  // No [ContourData]: the legends stay, but an empty list gets one.
  ASSERT_EQ(legends.GetCount(), 1);
  EXPECT_EQ(legends.Legends[0].Name, "Legend1");
  // No GroupData: the groups stay. A bad active index fails the block.
  EXPECT_FALSE(ReadGroups("[Group]\nActiveGroupIndex=one\n", groups, legends));
  // Still the two groups from the first read, as the same objects are passed to every call in this
  // test.
  EXPECT_EQ(groups.GetCount(), 2);
  // The active index is stored as read; the core checks it where it is used.
  ASSERT_TRUE(ReadGroups("[Group]\nActiveGroupIndex=99\n", groups, legends));
  EXPECT_EQ(groups.ActiveIndex, 99);
}

// The flag, type, position and line width values differ from the defaults tested further down, so
// a key that is not read shows up. The step is in exponent form because six fixed decimals would
// keep only one digit of it. The last plane coordinate is 10, not 9: with 9 the three points would
// lie on one line and span no plane.
const std::string kSectionLine =
    "[SectionLine]\n"
    "Name=断面 A\n"
    "GroupIndex=0 3\n"
    "DrawFlg=0\n"
    "SectionType=4\n"
    "PositionMin=-2.500000\n"
    "PositionMax=7.000000\n"
    "PositionStep=1.500000e-06\n"
    "LineType=2\n"
    "LineWidth=3.000000\n"
    "LineColor=0.100000 0.200000 0.300000\n"
    "DrawPositionTextFlg=1\n"
    "PlanePoint3_Point0=1.000000 2.000000 3.000000\n"
    "PlanePoint3_Point1=4.000000 5.000000 6.000000\n"
    "PlanePoint3_Point2=7.000000 8.000000 10.000000\n"
    "CylindricalOrigin=0.500000 0.250000 250000.000000\n";

// Reads the lines into the list and writes the whole list back; -1 selects the lines of all
// groups. The writing also happens after a failed read, so callers that care about failure must
// pass ok.
std::vector<std::string> ApplySections(const std::vector<std::string>& lines, SectionLineList& list, bool* ok = nullptr) {
  CSettingTextReader r;
  r.Lines = lines;
  const bool read = r.ReadSectionLineSettings(list);
  if (ok) *ok = read;
  CSettingTextWriter w;
  w.BuildSectionLineSettingLines(-1, list);
  return w.Lines;
}

TEST(SectionLineBlock, EveryKeyRoundTrips) {
  SectionLineList list;
  const std::vector<std::string> lines = SettingLines(kSectionLine + kSectionLine);
  EXPECT_EQ(ApplySections(lines, list), lines);
  ASSERT_EQ(list.GetCount(), 2);
  // Index is the position in the list; it is not part of the text.
  EXPECT_EQ(list.Lines[1].Index, 1);
  std::vector<SectionLineData> ofGroup3;
  EXPECT_TRUE(list.GetGroupLines(3, ofGroup3));
  EXPECT_EQ(ofGroup3.size(), 2u);
  // The writer for one group.
  CSettingTextWriter w;
  // Both lines belong to groups 0 and 3, so group 1 has nothing to write.
  w.BuildSectionLineSettingLines(1, list);
  EXPECT_TRUE(w.Lines.empty());
  ExpectEveryKeyReachesItsField(kSectionLine, [](const std::vector<std::string>& l) {
    // A new list per call keeps one variant of the text from affecting the next. Empty input is
    // replaced by a bare section header, since a block without sections would give no line at all
    // instead of one with defaults.
    SectionLineList fresh;
    return ApplySections(l.empty() ? std::vector<std::string>{"[SectionLine]\n"} : l, fresh);
  });
}

TEST(SectionLineBlock, DefaultsFlagsAndFailures) {
  SectionLineList list;
  ApplySections(SettingLines("[SectionLine]\nName=only\n"), list);
  ASSERT_EQ(list.GetCount(), 1);
  const SectionLineData& s = list.Lines[0];
  EXPECT_TRUE(s.DrawFlg);
  EXPECT_EQ(s.SectionType, 0);
  EXPECT_EQ(s.PositionMin, -1.0);
  EXPECT_EQ(s.PositionMax, 1.0);
  EXPECT_EQ(s.PositionStep, 1.0);
  EXPECT_EQ(s.LineType, 1);
  EXPECT_EQ(s.LineWidth, 1.0);
  // An empty value and 2 both give false, although a section without the key is drawn.
  for (const char* value : {"", "2"}) {
    ApplySections(SettingLines(std::string("[SectionLine]\nDrawFlg=") + value + "\n"), list);
    EXPECT_FALSE(list.Lines[0].DrawFlg) << value;
  }
  // A value that does not convert leaves the graph's lines unchanged.
  bool ok = true;
  // The first section is valid, yet it is not kept either: a block is applied as a whole or not at
  // all.
  ApplySections(SettingLines("[SectionLine]\nName=a\n[SectionLine]\nDrawFlg=x\n"), list, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(list.GetCount(), 1);
  // A block without sections removes every line.
  ApplySections({}, list, &ok);
  // ok was false after the previous call, so true here comes from this read.
  EXPECT_TRUE(ok);
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
