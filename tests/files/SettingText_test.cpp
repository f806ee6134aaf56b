/*
 * Checks the text form of settings from single lines up to whole files. The first tests split
 * lines at '=' and turn values into numbers; the next cut a list of lines into '#' blocks and walk
 * the "[...]" sections, where a value that fails to parse inside the callback ends the walk. The
 * reader test loads files with mixed line ends and encodings and edits the loaded lines in place,
 * so each step works on what the one before left. The writer test builds lines in memory, saves
 * them and checks the status of saves that fail.
 */
#include "files/SettingText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "TestSupport.h"
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"

using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

TEST(SettingText, KeyValueSplit) {
  struct Case {
    std::string line;
    bool ok;
    std::string key, value;
  } cases[] = {
      {"Key=5", true, "Key", "5"},
      {"Key = 5", true, "Key ", " 5"},  // nothing is trimmed
      {"=5", false, "", "=5"},          // a leading '=' does not split
      {"==5", true, "=", "5"},
      {"X==1", true, "X", "=1"},
      {"A=B=C", true, "A", "B=C"},
      {"NoEquals", false, "", "NoEquals"},
      {"", false, "", ""},
      {"K=", true, "K", ""},
      {std::string(600, 'a'), false, "", std::string(600, 'a')},  // no '=': no key
      {std::string(511, 'k') + "=1", true, std::string(511, 'k'), "1"},
      {std::string(512, 'k') + "=1", false, "", ""},
      // Values hold far more than a path of the system (PATH_MAX bytes).
      {"K=" + std::string(4096, 'v'), true, "K", std::string(4096, 'v')},
      {"K=" + std::string(kSettingValueChars, 'v'), true, "K", std::string(kSettingValueChars, 'v')},
      {"K=" + std::string(kSettingValueChars, 'v') + "w", false, "K", ""},
      {"Name=日本語", true, "Name", "日本語"},  // limits count characters
  };
  for (const Case& c : cases) {
    // Both start non-empty, so a row that expects "" shows that the call overwrites them even when
    // it returns false.
    std::string key = "x", value = "y";
    EXPECT_EQ(SplitKeyValue(c.line, key, value), c.ok) << c.line.substr(0, 20);
    EXPECT_EQ(key, c.key) << c.line.substr(0, 20);
    EXPECT_EQ(value, c.value) << c.line.substr(0, 20);
  }
  std::string key, value;
  // Three-byte characters: three times the bytes, as many characters.
  std::string wide;
  for (size_t i = 0; i < kSettingValueChars; ++i) wide += "語";
  EXPECT_TRUE(SplitKeyValue("K=" + wide, key, value));
  EXPECT_EQ(value, wide);
}

TEST(SettingText, TokensAndParsers) {
  std::vector<std::string> t;
  // A run of separators counts as one, so the gap in "1,2,,3" gives no token and the blank and tab
  // form below yields the same three.
  EXPECT_EQ(SplitValue("1,2,,3", t), 3);
  std::vector<std::string> u;
  EXPECT_EQ(SplitValue(" 1 2\t3 ", u), 3);
  EXPECT_EQ(t, u);
  EXPECT_EQ(SplitValue(",, \t", t), 0);
  // One character over the limit gives no token at all, not a shortened one.
  EXPECT_EQ(SplitValue(std::string(kSettingValueChars + 1, '7'), t), 0);
  EXPECT_EQ(SplitValue(std::string(4096, '7'), t), 1);

  int32_t i = -9;
  // There are three outcomes: false with the target left alone for an empty value, true with the
  // target set, and an exception when the first token doesn't convert to its end.
  EXPECT_FALSE(ParseInt("", i));
  EXPECT_EQ(i, -9);
  EXPECT_TRUE(ParseInt("5 ", i));  // the first token counts
  EXPECT_EQ(i, 5);
  EXPECT_TRUE(ParseInt("-12,7", i));
  EXPECT_EQ(i, -12);
  EXPECT_THROW(ParseInt("5x", i), SettingValueError);
  EXPECT_THROW(ParseInt("1.5", i), SettingValueError);
  // Above 2147483647, the largest int32_t, so it throws instead of wrapping.
  EXPECT_THROW(ParseInt("99999999999", i), SettingValueError);
  EXPECT_THROW(ParseInt(",,", i), SettingValueError);  // no token: the whole value
  EXPECT_TRUE(ParseFlag("1"));
  // A number other than 1 is simply false; only text that is no number throws.
  EXPECT_FALSE(ParseFlag("2"));
  EXPECT_FALSE(ParseFlag(""));
  EXPECT_THROW(ParseFlag("yes"), SettingValueError);

  double d = 7;
  EXPECT_TRUE(ParseDouble("2.5e3", d));
  EXPECT_EQ(d, 2500.0);
  // A word of a number that is not finite does not convert, as an overflow doesn't.
  EXPECT_THROW(ParseDouble("nan", d), SettingValueError);
  EXPECT_THROW(ParseDouble("-Infinity", d), SettingValueError);
  EXPECT_THROW(ParseDouble("1e999", d), SettingValueError);
  // Still the result of "2.5e3": the three failed calls in between left the target as it was.
  EXPECT_EQ(d, 2500.0);
  EXPECT_THROW(ParseDouble("1e", d), SettingValueError);
  EXPECT_THROW(ParseDouble("1.0x", d), SettingValueError);
  double a = 0, b = 0;
  EXPECT_TRUE(ParseDouble2("1.5,2.5", a, b));
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, 2.5);
  double c3[3] = {9, 9, 9};
  // Too few numbers return false, while a token that doesn't convert throws.
  EXPECT_FALSE(ParseDouble3("1 2", c3));
  EXPECT_THROW(ParseDouble3("1 inf 3", c3), SettingValueError);
  // The 1 in "1 inf 3" is valid, yet it isn't stored: a failure further on leaves the array
  // untouched.
  EXPECT_EQ(c3[0], 9);
  // Tokens past the third are not converted, so "extra" does no harm.
  EXPECT_TRUE(ParseDouble3("0.1 0.2 0.3 extra", c3));
  EXPECT_EQ(c3[2], 0.3);
  EXPECT_THROW(ParseDouble3("0.1 x 0.3", c3), SettingValueError);
  double c4[4];
  EXPECT_TRUE(ParseDouble4("1 2 3 4", c4));
  int32_t p = 0, q = 0;
  EXPECT_TRUE(ParseIntPair("3 4", p, q));
  EXPECT_EQ(q, 4);
  EXPECT_FALSE(ParseIntPair("3", p, q));
  std::vector<int32_t> list{1};
  EXPECT_EQ(ParseIntList("", list), 0);
  EXPECT_TRUE(list.empty());
  // Unlike ParseInt, the list never throws here: "x" becomes 0 and "7y" becomes 7, and both count.
  EXPECT_EQ(ParseIntList("4 -2 x 7y", list), 4);  // atoi rules
  EXPECT_EQ(list, (std::vector<int32_t>{4, -2, 0, 7}));
}

TEST(SettingText, BlocksAndSectionWalk) {
  const std::vector<std::string> lines = {"ignored",        "#DrawSetting\n", "[Frame]",   "A=1",
                                          "",               "#GraphData",     "[GraphDraw]", "Name=x",
                                          "#DrawSetting ",  "[Frame]",        "A=2"};
  std::vector<SettingBlock> blocks = SplitSettingBlocks(lines);
  // A line starting with '#' opens a block. "ignored" stands before the first one and is dropped,
  // as is the blank line; a line end is cut from the name, but a trailing blank stays and makes a
  // different name.
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].Name, "#DrawSetting");
  EXPECT_EQ(blocks[0].Lines, (std::vector<std::string>{"[Frame]", "A=1"}));
  EXPECT_EQ(blocks[2].Name, "#DrawSetting ");  // an unknown block for the entry points
  // Without a '#' line there is no block to hold the sections, so the result is empty.
  EXPECT_TRUE(SplitSettingBlocks({"[S]", "k=1"}).empty());

  std::map<std::string, std::string> seen;
  const std::vector<std::string> walk = {"before=1", "[S]\n", "k=1\n", "k=2", "bad line", "[T]", "v=3", "#End", "[S]",
                                         "k=9"};
  // The map keeps the last value handed over, so k ends as 2. The line before the first section
  // and the one without '=' are passed over, and "#End" stops the walk, or k=9 would replace the
  // 2.
  EXPECT_TRUE(WalkSettingSections(walk, [&](const std::string& s, const std::string& k, const std::string& v) {
    seen[s + k] = v;
  }));
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"[S]k", "2"}, {"[T]v", "3"}}));
  int calls = 0;
  EXPECT_FALSE(WalkSettingSections({"[S]", "a=1", "b=x", "c=3"}, [&](const std::string&, const std::string&,
                                                                      const std::string& v) {
    ++calls;
    double d;
    // Throws for "x"; the walk turns the exception into its false result, so c=3 is not reached.
    ParseDouble(v, d);
  }));
  EXPECT_EQ(calls, 2);  // the failing value ends the walk
}

TEST(SettingText, ReaderLineOperations) {
  TempDir dir;
  const std::string path = dir.File("s.txt");
  WriteBytes(path, "\xEF\xBB\xBFhead\r\n\r\n[GraphDraw]\r\nFileName=a.csv\r\nName=A\r\nGroupIndex=1\r\n"
                   "[GraphContour]\r\nName=contour\r\n[GraphDraw]\r\nFileName=b.csv\r\n");
  CSettingTextReader reader;
  reader.FileName = path;
  ASSERT_TRUE(reader.LoadAllLines());
  // Ten lines are written, but the blank one isn't kept. The byte order mark is cut too, or "head"
  // would not match below.
  EXPECT_EQ(reader.Lines.size(), 9u);
  EXPECT_EQ(reader.Lines[0], "head");
  // Two sections share this name; the first one that holds the key answers, not b.csv.
  EXPECT_EQ(reader.GetSectionValue("[GraphDraw]", "FileName"), "a.csv");
  EXPECT_EQ(reader.GetSectionValue("[GraphContour]", "FileName"), "");
  ASSERT_TRUE(reader.LoadLinesFromFirstSection());
  EXPECT_EQ(reader.Lines.front(), "[GraphDraw]");
  reader.RemoveSectionKeys("[GraphDraw]", {"FileName", "Name"});
  // The keys go from both "[GraphDraw]" sections, the second keeping only its header, while the
  // Name of "[GraphContour]" stays.
  EXPECT_EQ(reader.Lines, (std::vector<std::string>{"[GraphDraw]", "GroupIndex=1", "[GraphContour]",
                                                    "Name=contour", "[GraphDraw]"}));
  reader.RemoveSection("[GraphDraw]");
  EXPECT_EQ(reader.Lines, (std::vector<std::string>{"[GraphContour]", "Name=contour"}));

  // A table before the settings: a '[' inside a line does not start them.
  WriteBytes(path, "FormatType,2\rhead [mm]\r\r0,0,0\r\r[GraphDraw]\rName=n\r");
  ASSERT_TRUE(reader.LoadLinesFromFirstSection());
  EXPECT_EQ(reader.Lines, (std::vector<std::string>{"[GraphDraw]", "Name=n"}));
  WriteBytes(path, "\xEF\xBB\xBF[S]\nk=1\n");
  ASSERT_TRUE(reader.LoadLinesFromFirstSection());
  EXPECT_EQ(reader.Lines, (std::vector<std::string>{"[S]", "k=1"}));
  WriteBytes(path, "1,2,3\n4,5,[6\n");
  // No line starts with '[', which is still a successful load, with no lines.
  ASSERT_TRUE(reader.LoadLinesFromFirstSection());
  EXPECT_TRUE(reader.Lines.empty());

  // LF files read alike; CP932 text decodes.
  WriteBytes(path, "[Title]\nText=\x93\xFA\x96\x7B\n");
  ASSERT_TRUE(reader.LoadAllLines());
  EXPECT_EQ(reader.GetSectionValue("[Title]", "Text"), "日本");
  reader.FileName = dir.File("missing.txt");
  EXPECT_FALSE(reader.LoadAllLines());
  // A failed load also drops the lines of the file read before it.
  EXPECT_TRUE(reader.Lines.empty());
}

TEST(SettingText, WriterLineFormsAndFile) {
  CSettingTextWriter w;
  // Reals from 0.00001 to 100000 in size, both ends included, take the fixed form with six
  // decimals. Zero and 100000.5 fall outside and take an exponent; the sign plays no part, as -0.5
  // shows.
  w.AddRealLine("R", 0);
  w.AddRealLine("R", 0.00001);
  w.AddRealLine("R", 100000);
  w.AddRealLine("R", 100000.5);
  w.AddRealLine("R", -0.5);
  w.AddIntListLine("L", {});
  w.AddIntListLine("L", {3, -1});
  const double c[3] = {1, 0.5, 0};
  w.AddDouble3Line("Color", c);
  w.AddFlagLine("F", true);
  w.AddSectionName("Group");
  w.AddStringLine("Long", std::string(400, 'x'));  // no fixed line buffer
  const std::vector<std::string> expected = {"R=0.000000e+00\n", "R=0.000010\n", "R=100000.000000\n",
                                             "R=1.000005e+05\n", "R=-0.500000\n", "L=\n", "L=3 -1\n",
                                             "Color=1.000000 0.500000 0.000000\n", "F=1\n", "[Group]\n",
                                             "Long=" + std::string(400, 'x') + "\n"};
  EXPECT_EQ(w.Lines, expected);
  std::vector<int32_t> list{5};
  EXPECT_EQ(ParseIntList("", list), 0);  // the empty list reads back empty

  TempDir dir;
  EXPECT_FALSE(w.WriteLines());  // no path
  w.FilePath = dir.File("out.txt");
  WriteBytes(w.FilePath, "old");
  ASSERT_TRUE(w.WriteLines());
  const std::string text = ReadBytes(w.FilePath);
  // Lines end in LF in memory and in CR LF in the file: 16 and 12 bytes for the first two lines
  // plus 4 of the third make 32.
  EXPECT_EQ(text.substr(0, 32), "R=0.000000e+00\r\nR=0.000010\r\nR=10");
  CSettingTextWriter empty;
  empty.FilePath = w.FilePath;
  SaveStatus status;
  // With no lines the save is refused before the existing file is touched, so its text survives.
  EXPECT_FALSE(empty.WriteLines(&status));
  EXPECT_EQ(status.Code, SaveFailure::NothingToSave);
  EXPECT_EQ(ReadBytes(w.FilePath), text);
  // A failed save names the system's reason: a folder that is not there, a
  // parent that is a file.
  const struct {
    std::string path, reason;
  } failures[] = {{dir.File("no/folder/out.txt"), "No such file or directory"},
                  {w.FilePath + "/out.txt", "Not a directory"}};
  for (const auto& f : failures) {
    w.FilePath = f.path;
    // Clears the result of the save before, so that the checks below see this one's code and
    // reason.
    status.Reset();
    EXPECT_FALSE(w.WriteLines(&status)) << f.path;
    EXPECT_EQ(status.Code, SaveFailure::System) << f.path;
    EXPECT_EQ(status.Detail, f.reason) << f.path;
  }
}

}  // namespace
