// The default graph settings: saved from one data set, read by a new graph,
// reset.
#include <gtest/gtest.h>

#include "GraphData.h"
#include "SquareTables.h"
#include "TestSupport.h"
#include "core/CGraphDrawCore.h"

using mirvex::test::Data;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using mirvex::test::kSquare;

namespace {

// Passes the default look from one graph core to another through a file, then checks reset and
// failure. Saving takes the look of one data set, its legend and graph-wide values such as the
// background colour. Loading sets the graph-wide values at once but keeps the rest in
// DefaultGraphSettings and the default legend, to be applied to data sets loaded afterwards.
// DefaultSettingPath must therefore be set first, and the defaults loaded before the data files
// they are to shape.
TEST(DefaultSettings, SavedLookReachesNewDataSetsAndLegendsOfANewGraph) {
  TempDir dir;
  const std::string table = dir.File("a.csv"), other = dir.File("other.csv");
  WriteBytes(table, kSquare);
  WriteBytes(other, kSquare);
  CGraphDrawCore first;
  first.DefaultSettingPath = dir.File("DefaultSetting.txt");
  std::vector<std::string> messages;
  ASSERT_TRUE(first.LoadDataFile(table, &messages, false));
  Data(first, 0).Draw.PointDraw.PointSize = 6;
  Data(first, 0).SetName("Saved name");
  first.Legends.Legends[0].Height = 222;
  first.BackColor[1] = 0.25;
  ASSERT_TRUE(first.SaveDefaultSettingFile(0));
  const std::string text = ReadBytes(first.DefaultSettingPath);
  EXPECT_EQ(text.find("[GraphDraw]\r\n"), 0u) << text.substr(0, 40);
  // Name, file and group stay each data set's own.
  CShapeData probe;
  // Values unlike the saved ones, so an overwrite by ApplyTo would show.
  probe.SetName("kept");
  probe.GroupIndex = 3;
  first.DefaultGraphSettings.ApplyTo(probe);
  EXPECT_EQ(probe.GetName(), "kept");
  EXPECT_EQ(probe.GroupIndex, 3);
  EXPECT_DOUBLE_EQ(probe.Draw.PointDraw.PointSize, 6.0);

  CGraphDrawCore next;
  next.DefaultSettingPath = first.DefaultSettingPath;
  ASSERT_TRUE(next.LoadDefaultGraphSettings());
  EXPECT_DOUBLE_EQ(next.BackColor[1], 0.25);
  ASSERT_TRUE(next.LoadDataFile(other, &messages, false));
  EXPECT_DOUBLE_EQ(Data(next, 0).Draw.PointDraw.PointSize, 6.0);
  // The name comes from the file just loaded, not from "Saved name".
  EXPECT_EQ(Data(next, 0).GetName(), "other.csv");
  EXPECT_EQ(Data(next, 0).GetFilePath(), other);
  ASSERT_EQ(next.Legends.GetCount(), 1);
  EXPECT_DOUBLE_EQ(next.Legends.Legends[0].Height, 222.0);

  // Reset: nothing kept, the file empty, later loads take the built-in look.
  next.ResetDefaultSettingFile();
  EXPECT_TRUE(next.DefaultGraphSettings.Empty());
  EXPECT_FALSE(next.Legends.DefaultLegend.has_value());
  EXPECT_EQ(ReadBytes(next.DefaultSettingPath), "");
  ASSERT_TRUE(next.LoadDataFile(other, &messages, false));
  // The second load adds data set 1, which gets the built-in size 3 instead of the saved 6.
  EXPECT_DOUBLE_EQ(Data(next, 1).Draw.PointDraw.PointSize, 3.0);
  EXPECT_FALSE(next.LoadDefaultGraphSettings());  // an empty file
}

TEST(DefaultSettings, FailuresKeepTheKeptLines) {
  TempDir dir;
  CGraphDrawCore core;
  // Fills the defaults without a file. Size 4 differs from the built-in 3, so the probe below can
  // tell kept lines from lost ones.
  ASSERT_TRUE(core.DefaultGraphSettings.Parse({"[GraphPoint]", "PointSize=4"}));
  core.DefaultSettingPath = dir.File("missing.txt");
  EXPECT_FALSE(core.LoadDefaultGraphSettings());
  core.DefaultSettingPath.clear();
  EXPECT_FALSE(core.SaveDefaultSettingFile(0));
  core.DefaultSettingPath = dir.File("no/such/folder/DefaultSetting.txt");
  std::vector<std::string> messages;
  // Saving does not create the missing folders; the system's reason ends up in the message.
  EXPECT_FALSE(core.SaveDefaultSettingFile(0, &messages));
  EXPECT_EQ(messages, std::vector<std::string>{"DefaultSetting.txt を保存できません: No such file or directory"});
  CShapeData probe;
  core.DefaultGraphSettings.ApplyTo(probe);
  EXPECT_DOUBLE_EQ(probe.Draw.PointDraw.PointSize, 4.0);
  // Without data the active group's legend and the draw sections are saved.
  core.DefaultSettingPath = dir.File("DefaultSetting.txt");
  core.Legends.CreateContourLegend(1);
  core.RebuildGroupMembers();
  // Index 0 names no data set here, yet the save succeeds and the file starts with [ContourDraw]
  // instead of [GraphDraw].
  ASSERT_TRUE(core.SaveDefaultSettingFile(0));
  EXPECT_EQ(ReadBytes(core.DefaultSettingPath).find("[ContourDraw]\r\n"), 0u);
  // A reset that cannot empty the file says why (and forgets the defaults).
  core.DefaultSettingPath = dir.File("DefaultSetting.txt/DefaultSetting.txt");
  core.SetLanguage(mirvex::Language::English);
  messages.clear();
  // The path treats the file saved above as a folder, which gives "Not a directory", so that save
  // has to come first.
  EXPECT_FALSE(core.ResetDefaultSettingFile(&messages));
  EXPECT_EQ(messages, std::vector<std::string>{"Can't save DefaultSetting.txt: Not a directory."});
}

}  // namespace
