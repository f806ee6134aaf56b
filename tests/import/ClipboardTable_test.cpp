#include "import/ClipboardTable.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeClipboard.h"
#include "TestSupport.h"
#include "import/CShapeData.h"

namespace {

using mirvex::test::ReadBytes;

using mirvex::test::FakeClipboard;

TEST(ClipboardTable, CellsEndAtTabsAndRowsAtLineEnds) {
  const std::string long150(150, 'x');
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    ClipboardTable table;
  };
  const std::vector<Case> cases = {
      {"spreadsheet rows", "1\t2\t3\r\n4\t5\t6\r\n", true, {{"1", "2", "3"}, {"4", "5", "6"}}},
      {"lone line feeds", "1\t2\n3\t4\n", true, {{"1", "2"}, {"3", "4"}}},
      {"old Mac line ends", "1\t2\r3\t4\r", true, {{"1", "2"}, {"3", "4"}}},
      {"no line end: last cell lost", "a\tb\tc", true, {{"a", "b"}}},
      {"last line without its end is dropped", "1\t2\r\n3\t4", true, {{"1", "2"}}},
      {"empty cells kept", "\t\t\r\n", true, {{"", "", ""}}},
      {"long cell cut at 120 bytes", long150 + "\r\n", true, {{long150.substr(0, 120)}}},
      {"three bytes are scanned", "ab\r", true, {{"ab"}}},
      {"two bytes fail", "a\r", false, {}},
      {"nothing fails", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClipboardTable table{{"old"}};
    EXPECT_EQ(CutClipboardTable(c.text, table), c.ok);
    EXPECT_EQ(table, c.table);
  }
  // A cell of 3-byte characters ends at the last whole character within
  // 120 bytes, whatever the bytes before them.
  for (const std::string lead : {"", "a", "ab"}) {
    SCOPED_TRACE("lead of " + std::to_string(lead.size()));
    std::string japanese = lead;
    for (int i = 0; i < 50; ++i) japanese += "表";
    ClipboardTable table;
    ASSERT_TRUE(CutClipboardTable(japanese + "\t\r\n", table));
    EXPECT_EQ(table[0][0], japanese.substr(0, lead.size() + (120 - lead.size()) / 3 * 3));
  }
}

TEST(ClipboardTable, TemporaryFileHasAFieldPerCellAndCrLfLines) {
  ClipboardTable table{{"1", "2", "3"}, {"a,b", ""}};
  std::string path;
  ASSERT_TRUE(WriteClipboardTableCsv(table, path));
  EXPECT_EQ(path.substr(path.size() - 4), ".csv");
  // Every cell followed by a comma; a comma inside a cell splits it.
  EXPECT_EQ(ReadBytes(path), "1,2,3,\r\na,b,,\r\n");
  std::string second;
  ASSERT_TRUE(WriteClipboardTableCsv(table, second));
  EXPECT_NE(second, path);
  std::remove(path.c_str());
  std::remove(second.c_str());
}

TEST(ClipboardTable, DataSetReadsAndReloadsTheClipboard) {
  FakeClipboard clipboard("0\t0\t0\r\n1\t0\t1\r\n0\t1\t1\r\n1\t1\t2\r\n");
  CShapeData data;
  data.SetFilePath("/somewhere/old.csv", true);
  std::vector<std::string> messages;
  ASSERT_TRUE(data.ReadClipboardText(messages)) << (messages.empty() ? "" : messages[0]);
  EXPECT_TRUE(data.FromClipboardFlg);
  EXPECT_EQ(data.GetName(), "ClipBoard");
  EXPECT_EQ(data.GetFilePath(), "ClipBoard");
  EXPECT_EQ(data.GetBoundingBox()[5], 2.0);
  // The caller reads the temporary table once more and removes it.
  ASSERT_FALSE(data.TempFilePath.empty());
  EXPECT_EQ(ReadBytes(data.TempFilePath), "0,0,0,\r\n1,0,1,\r\n0,1,1,\r\n1,1,2,\r\n");
  std::remove(data.TempFilePath.c_str());

  // A reload reads the clipboard as it is now; its file goes afterwards.
  clipboard.Set("0\t0\t0\r\n1\t0\t1\r\n0\t1\t1\r\n1\t1\t9\r\n");
  ASSERT_TRUE(data.ReloadFile(messages));
  EXPECT_EQ(data.GetBoundingBox()[5], 9.0);
  EXPECT_TRUE(data.FromClipboardFlg);
  // No table on the clipboard: the reload fails and keeps the content.
  clipboard.Empty();
  EXPECT_FALSE(data.ReloadFile(messages));
  EXPECT_EQ(data.GetBoundingBox()[5], 9.0);

  // A text the table reader refuses says why; its file is removed.
  clipboard.Set("just\twords\r\nno\tnumbers\r\n");
  CShapeData refused;
  messages.clear();
  EXPECT_FALSE(refused.ReadClipboardText(messages));
  EXPECT_FALSE(messages.empty());
  EXPECT_TRUE(refused.TempFilePath.empty());
}

}  // namespace
