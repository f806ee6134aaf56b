// Requests of the link library run on a graph core: the checks every command
// makes before it acts, the texts the requests carry, and the replies.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SquareTables.h"
#include "TestSupport.h"
#include "MirvexPlusLink/LinkProcess.h"
#include "core/CGraphDrawCore.h"
#include "platform/TextEncoding.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "util/StringHelpers.h"

namespace {

using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;
using mirvex::test::kFarSquare;
using mirvex::test::kSquare;

// What one command hands back. Run points the request's reply at Reply and passes the other
// members by reference, so a test can compare the return value, the reply block and the messages
// of the same call.
struct Outcome {
  bool Result = false;
  LinkReply Reply;
  std::vector<std::string> Messages;
  bool DataChanged = false;
  bool VideoRequested = false;
  std::string RequestText;
};

// Members are destroyed in reverse order, so gl outlives the core, which holds a plain pointer to
// it. TearDown releases the core's resources first, while the context made current in SetUp still
// exists.
class LinkCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl.Create(64, 64));
    ASSERT_TRUE(gl.MakeCurrent());
    core.Render.Context = &gl;
    core.View.SetWindowSize(64, 64, false);
  }
  void TearDown() override { core.ReleaseAll(); }

  // The request with the text's bytes, the rest of the 256 bytes zero.
  Outcome Run(int32_t command, int32_t param, const std::string& text, uint32_t byteCount = 264) {
    LinkRequestRecord record;
    record.Param = param;
    // Copying at most the size of the field lets a test pass a text of 256 bytes, which fills it
    // and leaves no closing NUL. A shorter text ends at the zeros after it.
    std::memcpy(record.Text, text.data(), std::min(text.size(), sizeof record.Text));
    uint8_t bytes[link_packet::kRequestBytes];
    link_packet::EncodeRequest(record, bytes);
    Outcome out;
    LinkCopyData copyData;
    copyData.Command = command;
    // The stated size is independent of the buffer, which has kRequestBytes bytes whatever the
    // test claims. A test can therefore state 263 or 265 bytes without changing what is encoded.
    copyData.ByteCount = byteCount;
    copyData.Data = bytes;
    copyData.Reply = &out.Reply;
    out.Result =
        core.ExecuteLinkCommand(&copyData, out.Messages, out.DataChanged, out.RequestText, out.VideoRequested);
    return out;
  }
  // CmdReadData replaces the graph and CmdReadDataAdd appends to it, so a second call in the same
  // test starts again with a.csv at index 0 and b.csv at index 1. A failed ASSERT here returns
  // from this helper but does not stop the calling test.
  void LoadTwo() {
    WriteBytes(dir.File("a.csv"), kSquare);
    WriteBytes(dir.File("b.csv"), kFarSquare);
    ASSERT_TRUE(Run(CmdReadData, 0, dir.File("a.csv")).Result);
    ASSERT_TRUE(Run(CmdReadDataAdd, 0, dir.File("b.csv")).Result);
  }
  std::string Name(int i) { return core.GetDataAt(i)->Data.GetName(); }

  mirvex::OffscreenGlContext gl;
  CGraphDrawCore core;
  TempDir dir;
};

TEST_F(LinkCommands, NullAndWrongSizedRequestsGetNoReply) {
  std::vector<std::string> messages;
  // Both flags start as true, so the check below proves that even a null request sets them to
  // false.
  bool changed = true, video = true;
  std::string text;
  EXPECT_FALSE(core.ExecuteLinkCommand(nullptr, messages, changed, text, video));
  EXPECT_FALSE(changed || video);
  // One byte less and one byte more than the accepted 264, and zero. The command is one that
  // succeeds on an empty graph, so its failure here comes from the size.
  for (uint32_t size : {263u, 265u, 0u}) {
    const Outcome out = Run(CmdGetNumberOfData, 0, "", size);
    EXPECT_FALSE(out.Result) << size;
    EXPECT_FALSE(out.Reply.Written) << size;
  }
}

TEST_F(LinkCommands, OnAnEmptyGraphOnlyLoadsAndTheCountSucceed) {
  const Outcome count = Run(CmdGetNumberOfData, 0, "");
  EXPECT_TRUE(count.Result);
  EXPECT_EQ(count.Reply.Block.OkFlg, 1);
  EXPECT_EQ(count.Reply.Block.IntValues[0], 0);
  const std::string path = dir.File("out.txt");
  for (int32_t code : {10, 11, 12, 13, 20, 21, 30, 31, 51, 52, 53, 60, 62, 63, 65, 68, 70, 71, 100, 110, 120}) {
    const Outcome out = Run(code, 0, code == 53 ? "0" : path);
    EXPECT_FALSE(out.Result) << code;
    EXPECT_TRUE(out.Reply.Written) << code;
    EXPECT_EQ(out.Reply.Block.OkFlg, 0) << code;
    EXPECT_TRUE(out.Messages.empty()) << code;
  }
  // A refused command must leave no trace: no group has been created on the way, and the path
  // handed to the commands names no file.
  EXPECT_EQ(core.Groups.GetCount(), 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(LinkCommands, IndexesOutsideTheGraphChangeNothing) {
  LoadTwo();
  // With two data sets the valid indexes are 0 and 1, so these are the nearest ones outside at
  // either end. The text names an existing file, so a refusal can't be put down to a missing one.
  for (int32_t index : {-1, 2}) {
    for (int32_t code : {11, 12, 13, 30, 31, 51, 52}) {
      const Outcome out = Run(code, index, dir.File("a.csv"));
      EXPECT_FALSE(out.Result) << code << " " << index;
      EXPECT_EQ(out.Reply.Block.OkFlg, 0);
      EXPECT_TRUE(out.Messages.empty());
    }
    // These codes index groups, and the two loads leave a single group 0. The nearest index past
    // the end is therefore 1, not 2.
    for (int32_t code : {62, 63, 65, 68, 70}) EXPECT_FALSE(Run(code, index == 2 ? 1 : -1, "1").Result) << code;
  }
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(Name(0), "a.csv");
  EXPECT_EQ(Name(1), "b.csv");
  EXPECT_TRUE(core.Groups.Entries[0].DrawFlg);
}

TEST_F(LinkCommands, GroupIndexTextIsADecimalIntegerWithAnOptionalSign) {
  LoadTwo();
  ASSERT_TRUE(Run(CmdAddGroupData, 0, "g1").Result);
  ASSERT_TRUE(Run(CmdAddGroupData, 0, "g2").Result);
  ASSERT_EQ(core.Groups.GetCount(), 3);
  struct Case {
    const char* text;
    bool ok;
    int group;
  };
  // The cases share one data set, so their order matters: the accepted texts set the group to 2, 1
  // and then 0, and each refused text after them must leave that 0 in place. "3" is one past the
  // last of the three groups, and the last text is too large for a 32-bit integer.
  const Case cases[] = {{"+2", true, 2}, {"1", true, 1}, {"0", true, 0}, {"3", false, 0}, {"-1", false, 0},
                        {"", false, 0},  {"1x", false, 0}, {" 1", false, 0}, {"++1", false, 0}, {"+-1", false, 0},
                        {"99999999999", false, 0}};
  for (const Case& c : cases) {
    const Outcome out = Run(CmdSetDataGroupIndex, 1, c.text);
    EXPECT_EQ(out.Result, c.ok) << c.text;
    EXPECT_EQ(core.GetDataAt(1)->Data.GroupIndex, c.group) << c.text;
  }
}

TEST_F(LinkCommands, OnlyTheText1ShowsAGroup) {
  LoadTwo();
  // The order makes the flag change back and forth, so a text that left it alone would show. Each
  // of these texts is accepted; one such as "01" or "true" hides the group instead of failing.
  for (const char* text : {"0", "1", "", "01", "true", "10", "1"}) {
    EXPECT_TRUE(Run(CmdSetGroupDataDrawFlg, 0, text).Result) << text;
    EXPECT_EQ(core.Groups.Entries[0].DrawFlg, std::string(text) == "1") << text;
  }
}

TEST_F(LinkCommands, NameRepliesAreCutAtACharacterBoundary) {
  LoadTwo();
  std::string name = "a";
  for (int i = 0; i < 100; ++i) name += "名";  // three bytes each
  // 1 + 3 * 80 = 241 bytes fit the request's text field, while the whole name of 301 bytes does
  // not. That is why the long name is set on the data set directly.
  ASSERT_TRUE(Run(CmdSetDataName, 0, name.substr(0, 1 + 3 * 80)).Result);
  core.GetDataAt(0)->Data.SetName(name);  // longer than a request could set
  const Outcome out = Run(CmdGetDataName, 0, "");
  ASSERT_TRUE(out.Result);
  const std::string replied(out.Reply.Block.Text);
  // 84 whole characters after the "a" make 253 bytes. The 85th would bring the text to 256, so the
  // reply ends before it instead of carrying one or two of its bytes.
  EXPECT_EQ(replied.size(), 1u + 3 * 84);
  EXPECT_TRUE(mirvex::IsValidUtf8(replied));
  EXPECT_EQ(name.compare(0, replied.size(), replied), 0);

  ASSERT_TRUE(Run(CmdSetGroupDataName, 0, "グループ").Result);
  EXPECT_STREQ(Run(CmdGetGroupDataName, 0, "").Reply.Block.Text, "グループ");
}

TEST_F(LinkCommands, BadTextsAndUnknownCodesRunNothing) {
  LoadTwo();
  const std::string noNul(256, 'n');
  // Three ways to be unusable: bytes that occur nowhere in UTF-8, a three-byte character cut after
  // its second byte, and a field filled to the end without a NUL.
  for (const std::string& text : {std::string("\xff\xfe"), std::string("\xe5\x90"), noNul}) {
    const Outcome out = Run(CmdSetDataName, 0, text);
    EXPECT_FALSE(out.Result);
    EXPECT_TRUE(out.Reply.Written);
    EXPECT_EQ(out.RequestText, "");
  }
  for (int32_t code : {-1, 2, 61, 64, 66, 67, 69, 99, 121}) {
    const Outcome out = Run(code, 0, "x");
    EXPECT_FALSE(out.Result) << code;
    EXPECT_TRUE(out.Reply.Written) << code;
    EXPECT_FALSE(out.DataChanged) << code;
  }
  EXPECT_EQ(Name(0), "a.csv");
  EXPECT_EQ(core.GetDataCount(), 2);
}

TEST_F(LinkCommands, DeletingFollowsTheScaleResetFlag) {
  LoadTwo();
  // The X maximum of 20 comes from b.csv and that of a.csv alone is 1. With the flag off the
  // deletion keeps 20, with it on the range is computed again from what remains. The second
  // LoadTwo restores both data sets in between.
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 20.0);
  core.DeleteAfterScaleResetFlg = false;
  ASSERT_TRUE(Run(CmdDeleteData, 1, "").Result);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 20.0);
  LoadTwo();
  core.DeleteAfterScaleResetFlg = true;
  const Outcome out = Run(CmdDeleteData, 1, "");
  ASSERT_TRUE(out.Result);
  EXPECT_TRUE(out.DataChanged);
  EXPECT_DOUBLE_EQ(core.AxisScales[0].DataMax, 1.0);
}

TEST_F(LinkCommands, FailedLoadsAndSavesSayWhy) {
  LoadTwo();
  const std::string missing = dir.File("missing.csv");
  const std::string unwritable = dir.File("no/such/folder.mirvex");
  struct Case {
    int32_t code;
    int32_t param;
    std::string text;
  };
  // Reads get a file that does not exist and writes a folder that does not exist, so each command
  // passes its index check and fails on the file itself.
  const Case cases[] = {{CmdReadDataAdd, 0, missing},       {CmdChangeData, 1, missing},
                        {CmdReadDrawSetting, 0, missing},   {CmdReadDataSetting, 0, missing},
                        {CmdWriteDataAll, 0, unwritable},  {CmdWriteData, 0, unwritable},
                        {CmdWriteDrawSetting, 0, unwritable}, {CmdWriteDataSetting, 0, unwritable},
                        {CmdWriteImage, 0, dir.File("no/such/folder.png")}};
  for (const Case& c : cases) {
    const Outcome out = Run(c.code, c.param, c.text);
    EXPECT_FALSE(out.Result) << c.code;
    std::string said;
    for (const std::string& m : out.Messages) said += m + "\n";
    // The file is named.
    EXPECT_NE(said.find(GetFileName(c.text)), std::string::npos) << c.code << ": " << said;
  }
  // The failed CmdChangeData named index 1, and that data set must still be the old one.
  EXPECT_EQ(core.GetDataCount(), 2);
  EXPECT_EQ(Name(1), "b.csv");
  // A text without any settings section (a table) says that it holds none.
  core.SetLanguage(mirvex::Language::English);
  for (int32_t code : {CmdReadDrawSetting, CmdReadDataSetting}) {
    const Outcome none = Run(code, 0, dir.File("a.csv"));
    EXPECT_FALSE(none.Result) << code;
    ASSERT_FALSE(none.Messages.empty()) << code;
    EXPECT_NE(none.Messages[0].find("holds no settings"), std::string::npos) << none.Messages[0];
  }
  // Nor does a text of sections and keys no reader takes.
  const std::string unknown = dir.File("unknown.txt");
  WriteBytes(unknown, "[Nothing]\nA=1\n");
  for (int32_t code : {CmdReadDrawSetting, CmdReadDataSetting}) {
    const Outcome none = Run(code, 0, unknown);
    EXPECT_FALSE(none.Result) << code;
    ASSERT_FALSE(none.Messages.empty()) << code;
    EXPECT_NE(none.Messages[0].find("holds no setting the program reads"), std::string::npos) << none.Messages[0];
  }
  // A value that does not convert is named whole, a NUL in it shown escaped.
  const std::string nul = dir.File("nul.txt");
  // The length is given because the literal holds a NUL, at which a plain conversion would stop.
  // The header line has 13 bytes, "PointSize=9" has 11, and the NUL and the line end make 26.
  WriteBytes(nul, std::string("[GraphPoint]\nPointSize=9\0\n", 26));
  const Outcome bad = Run(CmdReadDataSetting, 0, nul);
  EXPECT_FALSE(bad.Result);
  EXPECT_EQ(bad.Messages, std::vector<std::string>{"The settings file could not be read: " + nul +
                                                   ": the value \"9\\x00\" of PointSize in [GraphPoint] (line 2) "
                                                   "does not convert (not a number: 9\\x00)"});
}

TEST_F(LinkCommands, AVideoRequestIsHandedToTheView) {
  LoadTwo();
  const Outcome out = Run(CmdWriteAnimationVideo, 0, "/tmp/v.avi");
  // The command succeeds as soon as the request is accepted; the path and the flag go back to the
  // caller, which has to act on them.
  EXPECT_TRUE(out.Result);
  EXPECT_TRUE(out.VideoRequested);
  EXPECT_EQ(out.RequestText, "/tmp/v.avi");
  EXPECT_EQ(out.Reply.Block.OkFlg, 1);
}

// The list of selected points is written once a point is selected; an empty
// list and an unwritable path fail with a message.
TEST_F(LinkCommands, SelectedPointsAreWrittenAsTheirList) {
  LoadTwo();
  const std::string path = dir.File("points.csv");
  Outcome out = Run(CmdWriteSelectMarkerData, 0, path);
  EXPECT_FALSE(out.Result);
  EXPECT_FALSE(out.Messages.empty());
  // Picks the point with ID 3 of data set 1, which is b.csv; the row expected below shows the same
  // name and ID.
  ASSERT_TRUE(core.OnPointPicked(1, 0, 3, false));
  out = Run(CmdWriteSelectMarkerData, 0, path);
  EXPECT_TRUE(out.Result);
  EXPECT_EQ(ReadBytes(path), "No.,Name,ID,X,Y,Z,\r\n1,b.csv,3,20,20,7,\r\n");
  out = Run(CmdWriteSelectMarkerData, 0, dir.File("no/such/folder.csv"));
  EXPECT_FALSE(out.Result);
  EXPECT_FALSE(out.Messages.empty());
}

}  // namespace

namespace {

// A settings file read for one data set gives the legend the range of the
// graph's data, as the read of the draw settings and Open Settings File do:
// a file whose legend was saved before any update (0 to 0, colouring by a
// data array) read onto a graph of values 0 to 40.
TEST_F(LinkCommands, DataSettingsGiveTheLegendTheRangeOfTheData) {
  CGraphDrawCore source;
  std::vector<std::string> messages;
  ASSERT_TRUE(source.LoadDataFile(mirvex::test::DataPath("csv/ft1_header.csv"), &messages, false));
  const std::string path = dir.File("all.txt");
  ASSERT_TRUE(source.SaveSettingFile(-1, path, &messages));
  std::string text = ReadBytes(path);
  const size_t from = text.find("[ContourDraw]\r\n");
  ASSERT_NE(from, std::string::npos);
  // The section runs up to the line end before the next header. If it were the last one, the
  // search would give npos, and substr and replace would both stop at the end of the text.
  const size_t to = text.find("\r\n[", from + 1);
  std::string section = text.substr(from, to - from);
  for (const auto& [key, value] : {std::pair{"ScaleDataType=", "3"}, std::pair{"ScaleMin=", "0"}, std::pair{"ScaleMax=", "0"}}) {
    // The line end in front ties the key to the start of a line, so a longer key that ends in the
    // same letters is not matched. The value then starts 2 + strlen(key) bytes further on.
    const size_t at = section.find(std::string("\r\n") + key);
    ASSERT_NE(at, std::string::npos) << key;
    const size_t start = at + 2 + std::strlen(key);
    section.replace(start, section.find("\r\n", start) - start, value);
  }
  WriteBytes(path, text.replace(from, to - from, section));
  WriteBytes(dir.File("z.csv"), "0,0,0\n1,0,10\n0,1,20\n1,1,40\n");
  for (const int32_t code : {CmdReadDataSetting, CmdReadDrawSetting}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(Run(CmdReadData, 0, dir.File("z.csv")).Result);
    ASSERT_TRUE(Run(code, 0, path).Result);
    // A legend keeps one minimum and maximum for each data type, so the slot has to be found from
    // the type the file has just set. The file says 0 to 0 there; 0 to 40 is the range of the
    // values in z.csv.
    const ContourScale& scale = core.Legends.Legends.front().Scale;
    const int slot = ScaleDataTypeIndex(scale.ScaleDataType);
    EXPECT_EQ(std::make_pair(scale.ScaleMin[slot], scale.ScaleMax[slot]), std::make_pair(0.0, 40.0));
  }
}

}  // namespace
