/*
 * Checks that a text file splits into the same lines whether the reader holds it in memory or
 * streams it. The parameterized tests run once per mode: they write a small temporary file, open
 * it, and compare lines and byte offsets with values worked out by hand. The other tests cover
 * single operations and offsets past 2 GiB. A reader carries its position, bound and current line
 * from call to call, so the steps in a test depend on their order, and a new bound needs a rewind
 * before the next read.
 */
#include "util/TextLineReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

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

using Mode = TextLineReader::OpenMode;

class TextLineReaderModes : public ::testing::TestWithParam<Mode> {};

TEST_P(TextLineReaderModes, SplitsLinesInEveryEndingStyle) {
  // In the CR then CR LF case the first CR ends a line by itself and the pair after it counts as
  // one ending, which gives a, an empty line and b. An ending at the very end of the file adds no
  // empty line. The mark is a separate literal before 1,2 because a hex escape takes in every hex
  // digit that follows it.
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
    reader.FileName = path;
    ASSERT_TRUE(reader.Open(GetParam()));
    EXPECT_EQ(reader.MemoryMode, GetParam() == Mode::Memory);
    EXPECT_EQ(reader.Data().size(), GetParam() == Mode::Memory ? c.bytes.size() : 0u);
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
  reader.FileName = path;
  ASSERT_TRUE(reader.Open(GetParam()));
  ASSERT_TRUE(reader.ReadLine());
  ASSERT_TRUE(reader.ReadLine());
  const int64_t secondStart = reader.LineStart;
  ASSERT_TRUE(reader.ReadLine());
  const int64_t thirdStart = reader.LineStart;
  // The word first takes bytes 0 to 4 and its CR LF bytes 5 and 6, so second starts at 7; six
  // letters and one LF put third at 7 + 6 + 1 = 14.
  EXPECT_EQ(secondStart, 7);
  EXPECT_EQ(thirdStart, 14);

  reader.Bounded = true;
  reader.BoundStart = secondStart;
  reader.BoundEnd = thirdStart;
  reader.Rewind();
  EXPECT_EQ(ReadAll(reader), std::vector<std::string>{"second"});
  // The old entry shows that ReadAllLines replaces the contents of the vector and does not append
  // to them.
  std::vector<std::string> lines = {"stale"};
  reader.Rewind();
  reader.ReadAllLines(lines);
  EXPECT_EQ(lines, std::vector<std::string>{"second"});

  // Seek goes to any line start, here past the bound.
  reader.Bounded = false;
  reader.Seek(thirdStart);
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.CurrentLine, "third");
  EXPECT_EQ(reader.LineStart, thirdStart);
  reader.Seek(0);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"first", "second", "third"}));
}

// NextLine reads as ReadLine does in either mode: after the mark, every
// ending style, within a bound.
TEST_P(TextLineReaderModes, NextLineReadsAsReadLine) {
  TempDir dir;
  const std::string path = dir.File("views.txt");
  WriteBytes(path, "\xEF\xBB\xBF" "a\r\n\r\nb\rc\nlast");
  TextLineReader reader;
  reader.FileName = path;
  ASSERT_TRUE(reader.Open(GetParam()));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c", "last"}));
  EXPECT_FALSE(reader.NextLine(line));

  reader.Bounded = true;
  // Bounds are file offsets and count the three bytes of the mark: a is at 3, its CR LF at 4 and
  // 5, the empty line's CR LF at 6 and 7, b at 8, its CR at 9.
  reader.BoundStart = 8;  // "b"
  reader.BoundEnd = 10;   // "c"
  reader.Rewind();
  ASSERT_TRUE(reader.NextLine(line));
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(reader.NextLine(line));
}

INSTANTIATE_TEST_SUITE_P(MemoryAndStream, TextLineReaderModes, ::testing::Values(Mode::Memory, Mode::Stream),
                         [](const auto& info) { return info.param == Mode::Memory ? "Memory" : "Stream"; });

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

// A line walked in place becomes the current line; closing keeps it and
// gives the file's memory back.
TEST(TextLineReader, CloseKeepingLineKeepsTheLineWalkedInPlace) {
  TempDir dir;
  WriteBytes(dir.File("a.txt"), "first\r\nsecond\nthird");
  TextLineReader reader;
  reader.FileName = dir.File("a.txt");
  ASSERT_TRUE(reader.Open());
  std::string_view view;
  ASSERT_TRUE(reader.ReadLine());
  ASSERT_TRUE(reader.NextLineView(view));
  // NextLineView advances without touching CurrentLine, so second is only a view into the file's
  // memory until CloseKeepingLine stores it. The view must not be read after that close, since the
  // memory it points into is gone.
  EXPECT_EQ(reader.CurrentLine, "first");
  reader.CloseKeepingLine();
  EXPECT_EQ(reader.CurrentLine, "second");
  EXPECT_TRUE(reader.Data().empty());
  EXPECT_FALSE(reader.ReadLine());
  reader.Close();
  EXPECT_EQ(reader.CurrentLine, "second");
}

TEST(TextLineReader, GetSubStringIsClampedToTheLine) {
  TextLineReader reader;
  reader.CurrentLine = "GRID    1";
  reader.LineLength = 9;
  EXPECT_EQ(reader.GetSubString(0, 4), "GRID");
  EXPECT_EQ(reader.GetSubString(8, 16), "1");
  EXPECT_EQ(reader.GetSubString(20, 30), "");
  // The arguments are a start and an end, the end excluded: -3 is raised to 0, so 0 to 2 gives GR.
  // An end before the start gives an empty string.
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
    // The parser rewrites a d or D exponent letter to e in the string it is given, so it works on
    // a copy. In 1.0d no digits follow the letter: the value is 1.0 and the letter is still
    // rewritten. Text after the number, as in -3.0E2xyz, is ignored.
    std::string text = c.text;
    EXPECT_DOUBLE_EQ(TextLineReader::ParseFortranDouble(text), c.value);
    EXPECT_EQ(text, c.rewritten);
  }
}

// This is 2147483648 + 4096 = 2147487744, more than a signed 32-bit integer can hold, so the
// offsets must stay 64 bits wide.
const int64_t kFarOffset = (int64_t(1) << 31) + 4096;

// Reads "first" at 0, then within a bound "last" at kFarOffset (size kFarOffset + 5).
void ExpectFarLineFound(TextLineReader& reader) {
  EXPECT_EQ(reader.Size, kFarOffset + 5);
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.CurrentLine, "first");
  reader.Bounded = true;
  // The bound jumps over the long gap after the first line; without it the next ReadLine would
  // take the gap as one line of about 2 GiB.
  reader.BoundStart = kFarOffset;
  reader.BoundEnd = reader.Size;
  reader.Rewind();
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.CurrentLine, "last");
  EXPECT_EQ(reader.LineStart, kFarOffset);
  EXPECT_EQ(reader.Position, kFarOffset + 5);
  EXPECT_FALSE(reader.ReadLine());
  reader.Bounded = false;
  reader.Seek(kFarOffset - 1);  // the empty line before it
  ASSERT_TRUE(reader.ReadLine());
  EXPECT_EQ(reader.CurrentLine, "");
  EXPECT_EQ(reader.Position, kFarOffset);
}

// Offsets past 2 GiB in a sparse file, read as a stream (no 2 GiB read).
TEST(TextLineReader, StreamOffsetsBeyondTwoGibibytes) {
  TempDir dir;
  std::string path = dir.File("sparse.txt");
  {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "first\n", 6, 0), 6);
    // The leading LF lands at kFarOffset - 1 and ends the gap, so last begins exactly at
    // kFarOffset; its four letters and LF bring the file size to kFarOffset + 5.
    ASSERT_EQ(::pwrite(fd, "\nlast\n", 6, kFarOffset - 1), 6);
    ::close(fd);
  }
  TextLineReader reader;
  reader.FileName = path;
  ASSERT_TRUE(reader.Open(Mode::Stream));
  EXPECT_FALSE(reader.MemoryMode);
  ExpectFarLineFound(reader);
}

// The same in memory mode over a buffer mapped past 2 GiB, of which only the
// pages written are touched.
TEST(TextLineReader, MemoryOffsetsBeyondTwoGibibytes) {
  mirvex::LargeBuffer bytes;
  ASSERT_TRUE(bytes.Allocate(static_cast<size_t>(kFarOffset + 5)));
  std::memcpy(bytes.Data(), "first\n", 6);
  std::memcpy(bytes.Data() + kFarOffset - 1, "\nlast\n", 6);
  TextLineReader reader;
  EXPECT_FALSE(reader.OpenInMemory(bytes, kFarOffset + 6));  // more than the buffer holds
  ASSERT_TRUE(reader.OpenInMemory(bytes, kFarOffset + 5));
  // A successful open takes the buffer over and leaves the caller's object empty. The refused call
  // before it must leave the buffer in place, or the second call would have nothing to open.
  EXPECT_EQ(bytes.Data(), nullptr);
  EXPECT_TRUE(reader.MemoryMode);
  EXPECT_EQ(reader.Data().size(), static_cast<size_t>(kFarOffset + 5));
  ExpectFarLineFound(reader);
  reader.Seek(kFarOffset);
  std::string_view view;
  ASSERT_TRUE(reader.NextLineView(view));
  EXPECT_EQ(view, "last");
  EXPECT_EQ(view.data(), reader.Data().data() + kFarOffset);
}

}  // namespace
