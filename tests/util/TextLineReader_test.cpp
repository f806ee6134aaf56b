#include "util/TextLineReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

std::vector<std::string> ReadAll(TextLineReader& reader) {
  std::vector<std::string> lines;
  while (reader.ReadLine()) lines.push_back(reader.CurrentLine);
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class TextLineReaderModes : public ::testing::TestWithParam<bool> {};

TEST_P(TextLineReaderModes, SplitsLinesInEveryEndingStyle) {
  const std::vector<LineCase> cases = {
      {"mixed endings", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"empty line", "a\n\nb\n", {"a", "", "b"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", {}},
      {"byte-order mark then text", "\xEF\xBB\xBFx", {"x"}},
      {"too short for a mark", "ab", {"ab"}},
      {"empty file", "", {}},
      {"CR LF pairs and a lone CR at the end", "a\r\n\r\nb\r", {"a", "", "b"}},
      {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"mark then CR LF lines", "\xEF\xBB\xBF" "1,2\r\n3,4\r\n", {"1,2", "3,4"}},
  };
  TempDir dir;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.File("lines.txt");
    WriteBytes(path, c.bytes);
    TextLineReader reader;
    reader.AllowMemoryMode = GetParam();
    reader.FileName = path;
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.MemoryMode, GetParam());
    EXPECT_EQ(ReadAll(reader), c.lines);
    // At the end the last line stays current; a rewind starts over after the mark.
    std::string last = reader.CurrentLine;
    EXPECT_FALSE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine, last);
    reader.Rewind();
    EXPECT_EQ(ReadAll(reader), c.lines);
    reader.Close();
    EXPECT_EQ(reader.Size, 0);
  }
}

TEST_P(TextLineReaderModes, BoundedReadingYieldsOnlyTheRange) {
  TempDir dir;
  std::string path = dir.File("blocks.txt");
  WriteBytes(path, "first\r\nsecond\nthird\n");
  TextLineReader reader;
  reader.AllowMemoryMode = GetParam();
  reader.FileName = path;
  ASSERT_TRUE(reader.Open());
  ASSERT_TRUE(reader.ReadLine());
  ASSERT_TRUE(reader.ReadLine());
  const int64_t secondStart = reader.LineStart;
  ASSERT_TRUE(reader.ReadLine());
  const int64_t thirdStart = reader.LineStart;
  EXPECT_EQ(secondStart, 7);
  EXPECT_EQ(thirdStart, 14);

  reader.Bounded = true;
  reader.BoundStart = secondStart;
  reader.BoundEnd = thirdStart;
  reader.Rewind();
  EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"second"});
  std::vector<std::string> lines = {"stale"};
  reader.Rewind();
  reader.ReadAllLines(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"second"});
}

INSTANTIATE_TEST_SUITE_P(MemoryAndStream, TextLineReaderModes, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Memory" : "Stream"; });

TEST(TextLineReader, OpenFailsForMissingFilesAndFolders) {
  TempDir dir;
  TextLineReader reader;
  reader.FileName = dir.File("absent.csv");
  EXPECT_FALSE(reader.Open());
  reader.FileName = dir.Path();
  EXPECT_FALSE(reader.Open());
  EXPECT_FALSE(reader.ReadLine());
}

TEST(TextLineReader, GetNextLineMovesTheLineAndKeepsTheTargetAtTheEnd) {
  TempDir dir;
  WriteBytes(dir.File("a.txt"), "x\ny");
  TextLineReader reader;
  reader.FileName = dir.File("a.txt");
  ASSERT_TRUE(reader.Open());
  std::string out;
  ASSERT_TRUE(reader.GetNextLine(out));
  EXPECT_EQ(out, "x");
  ASSERT_TRUE(reader.GetNextLine(out));
  EXPECT_EQ(out, "y");
  EXPECT_FALSE(reader.GetNextLine(out));
  EXPECT_EQ(out, "y");
}

TEST(TextLineReader, GetSubStringIsClampedToTheLine) {
  TextLineReader reader;
  reader.CurrentLine = "GRID    1";
  reader.LineLength = 9;
  EXPECT_EQ(reader.GetSubString(0, 4), "GRID");
  EXPECT_EQ(reader.GetSubString(8, 16), "1");
  EXPECT_EQ(reader.GetSubString(20, 30), "");
  EXPECT_EQ(reader.GetSubString(-3, 2), "GR");
  EXPECT_EQ(reader.GetSubString(5, 2), "");
}

TEST(TextLineReader, ParseFortranDouble) {
  struct Case {
    std::string text;
    double value;
    std::string rewritten;
  };
  const std::vector<Case> cases = {
      {"2.5d-1", 0.25, "2.5e-1"},   {"1.5D+03", 1500.0, "1.5e+03"}, {"  -3.0E2xyz", -300.0, "  -3.0E2xyz"},
      {"abc", 0.0, "abc"},          {"", 0.0, ""},                   {"7", 7.0, "7"},
      {"1.0d", 1.0, "1.0e"},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_DOUBLE_EQ(TextLineReader::ParseFortranDouble(text), c.value);
    EXPECT_EQ(text, c.rewritten);
  }
}

// Offsets past 2 GiB: a sparse file with a line beyond the 32-bit range.
TEST(TextLineReader, ReadsBeyondTwoGibibytes) {
  TempDir dir;
  std::string path = dir.File("sparse.txt");
  const int64_t farOffset = (int64_t(1) << 31) + 4096;
  {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "first\n", 6, 0), 6);
    ASSERT_EQ(::pwrite(fd, "\nlast\n", 6, farOffset - 1), 6);
    ::close(fd);
  }
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory ? "memory" : "stream");
    TextLineReader reader;
    reader.AllowMemoryMode = memory;
    reader.FileName = path;
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Size, farOffset + 5);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine, "first");
    reader.Bounded = true;
    reader.BoundStart = farOffset;
    reader.BoundEnd = reader.Size;
    reader.Rewind();
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine, "last");
    EXPECT_EQ(reader.LineStart, farOffset);
    EXPECT_EQ(reader.Position, farOffset + 5);
    EXPECT_FALSE(reader.ReadLine());
  }
}

}  // namespace
