/*
 * Runs the INI reader and writer against real files, each test in its own TempDir. Tests put raw
 * bytes on disk, call the profile functions, and compare either the returned value or the exact
 * bytes left in the file. Two tables of cases drive the parameterized suites, one for reading and
 * one for writing, and each written value is also read back. The remaining tests cover unreadable
 * paths, refused names and values, lines in different encodings, grouped updates, and threads and
 * processes writing one file together.
 */
#include "platform/IniProfile.h"
#include <algorithm>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestSupport.h"
#include "platform/TextEncoding.h"

using mirvex::ReadProfileString;
using mirvex::WriteProfileString;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

struct ReadCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  const char* def;
  std::string expected;
};
// GoogleTest finds this overload through the argument's namespace, so a failure shows the case
// name instead of a dump of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniProfileRead, FindsValueOrDefault) {
  TempDir dir;
  std::string path = dir.File("a.ini");
  const ReadCase& c = GetParam();
  WriteBytes(path, c.content);
  EXPECT_EQ(ReadProfileString(path, c.section, c.key, c.def), c.expected);
}

// Some results come from rules that are easy to break. Quotes go only as a matching pair, so "a b
// " keeps its inner trailing blank while "x' stays whole. A second [S] is ignored, so b=3 there
// yields the default. The default is trimmed too: "d  " comes back as "d". The name field becomes
// part of the test name, so it must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniProfileRead,
    ::testing::Values(
        ReadCase{"Empty", "", "S", "k", "d", "d"},
        ReadCase{"Plain", "[S]\nk=v\n", "S", "k", "d", "v"},
        ReadCase{"NamesIgnoreCase", "[system]\nrunmultiappflg=0\n", "System", "RunMultiAppFlg", "1", "0"},
        ReadCase{"BlanksTrimmed", "  [ S ]  \n  k  =  a b  \n", "S", "k", "d", "a b"},
        ReadCase{"DoubleQuotes", "[S]\nk=\"a b \"\n", "S", "k", "d", "a b "},
        ReadCase{"SingleQuotes", "[S]\nk='x'\n", "S", "k", "d", "x"},
        ReadCase{"UnmatchedQuotes", "[S]\nk=\"x'\n", "S", "k", "d", "\"x'"},
        ReadCase{"EmptyValue", "[S]\nk=\n", "S", "k", "d", ""},
        ReadCase{"KeyWithoutValue", "[S]\nk\n", "S", "k", "d", ""},
        ReadCase{"FirstKeyWins", "[S]\nk=1\nk=2\n", "S", "k", "d", "1"},
        ReadCase{"OnlyFirstSectionCounts", "[S]\na=1\n[T]\nb=2\n[S]\nb=3\n", "S", "b", "d", "d"},
        ReadCase{"OtherSection", "[T]\nk=1\n", "S", "k", "d", "d"},
        ReadCase{"KeysBeforeAnySection", "k=1\n[S]\n", "S", "k", "d", "d"},
        ReadCase{"CommentLine", "[S]\n;k=1\nk=2\n", "S", "k", "d", "2"},
        ReadCase{"CrLf", "[S]\r\nk=v\r\n", "S", "k", "d", "v"},
        ReadCase{"CrOnly", "[S]\rk=v\r", "S", "k", "d", "v"},
        ReadCase{"NoFinalLineEnd", "[S]\nk=v", "S", "k", "d", "v"},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "d", "v"},
        ReadCase{"Cp932Value", "[S]\nk=\x83\x4f\x83\x89\x83\x74\n", "S", "k", "d", "グラフ"},
        ReadCase{"Utf8Value", "[S]\nk=ＭＳ Ｐゴシック\n", "S", "k", "d", "ＭＳ Ｐゴシック"},
        ReadCase{"DefaultLosesTrailingSpaces", "", "S", "k", "d  ", "d"},
        ReadCase{"JunkLines", "garbage\n[S\n]]\n[S]\n=x\nk=v\n", "S", "k", "d", "v"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(IniProfile, MissingOrUnreadableFileGivesDefault) {
  TempDir dir;
  EXPECT_EQ(ReadProfileString(dir.File("none.ini"), "S", "k", "d"), "d");
  EXPECT_EQ(ReadProfileString(dir.Path(), "S", "k", "d"), "d");  // a folder
  EXPECT_EQ(ReadProfileString("", "S", "k", "d"), "d");
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniProfileWrite, RewritesOnlyTheKey) {
  TempDir dir;
  std::string path = dir.File("a.ini");
  const WriteCase& c = GetParam();
  // An empty "before" means that no file exists yet, so the NewFile case also checks that the file
  // is created.
  if (!c.before.empty()) WriteBytes(path, c.before);
  ASSERT_TRUE(WriteProfileString(path, c.section, c.key, c.value));
  EXPECT_EQ(ReadBytes(path), c.after);
  // The fallback differs from each value in the table, so the EmptyValue case shows that a stored
  // empty value is returned as empty and not replaced by the default.
  EXPECT_EQ(ReadProfileString(path, c.section, c.key, "default"), c.value);
}

// Replacing " Key = old" through the name KEY gives "Key=new": the file's spelling stays, the
// blanks around it go. A new key lands after the section's last entry, before the blank line that
// separates it from [T]. In NewSectionAtEnd the unfinished line "a=1" is ended first, then a blank
// line and the new header follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniProfileWrite,
    ::testing::Values(
        WriteCase{"NewFile", "", "S", "k", "v", "[S]\nk=v\n"},
        WriteCase{"ReplaceKeepsSpellingAndComments", "; note\n[s]\n Key = old\nz=1\n", "S", "KEY", "new",
                  "; note\n[s]\nKey=new\nz=1\n"},
        WriteCase{"AppendToSectionBeforeBlankAndNext", "[S]\na=1\n\n[T]\nb=2\n", "S", "k", "v",
                  "[S]\na=1\nk=v\n\n[T]\nb=2\n"},
        WriteCase{"AppendToEmptySection", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        WriteCase{"NewSectionAtEnd", "[S]\na=1", "T", "k", "v", "[S]\na=1\n\n[T]\nk=v\n"},
        WriteCase{"CrLfKept", "[S]\r\na=1\r\n", "S", "a", "2", "[S]\r\na=2\r\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[S]\na=1\n", "S", "a", "2", "\xEF\xBB\xBF[S]\na=2\n"},
        WriteCase{"Cp932FileBecomesUtf8", "[S]\nn=\x83\x4f\x83\x89\x83\x74\n", "S", "a", "1",
                  "[S]\nn=グラフ\na=1\n"},
        WriteCase{"EmptyValue", "[S]\na=1\n", "S", "a", "", "[S]\na=\n"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST(IniProfile, RefusesWhatCannotBeOneLine) {
  TempDir dir;
  std::string path = dir.File("a.ini");
  WriteBytes(path, "[S]\nk=v\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } bad[] = {{"", "k", "v"},   {"S", "", "v"},       {"S", " ", "v"},     {"S]", "k", "v"},   {"S\n", "k", "v"},
             {"S", "k=", "v"}, {"S", "[k", "v"},     {"S", ";k", "v"},    {"S", "k", "a\nb"}, {"S", "k", "a\rb"},
             {"S", "k\n", "v"}};
  // Written out, these would read back as something else: "S]" closes its header early, "k=" moves
  // the split between key and value, "[k" looks like a header, ";k" like a comment, and a line
  // break starts another line.
  for (const auto& b : bad) EXPECT_FALSE(WriteProfileString(path, b.section, b.key, b.value)) << b.section << b.key;
  EXPECT_EQ(ReadBytes(path), "[S]\nk=v\n");
}

TEST(IniProfile, WriteFailsWithoutTouchingWhatItCannotRead) {
  TempDir dir;
  // The parent folder does not exist, and the writer is expected to fail rather than create it.
  EXPECT_FALSE(WriteProfileString(dir.File("missing/a.ini"), "S", "k", "v"));
  // A folder in place of the file is neither read nor replaced.
  std::string path = dir.File("sub");
  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  EXPECT_FALSE(WriteProfileString(path, "S", "k", "v"));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// One byte that is no UTF-8 (a Latin-1 folder name) spoils only its own line:
// the other values read as written, and a save writes nothing but UTF-8.
TEST(IniProfile, EachLineDecodesOnItsOwn) {
  TempDir dir;
  std::string path = dir.File("a.ini");
  const std::string font = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ Ｐゴシック
  // 0xE9 opens a three-byte UTF-8 sequence, but "/" cannot continue it, so this line is invalid.
  // Were one encoding chosen for the whole file, that byte would make the font name be read as
  // CP932 as well.
  WriteBytes(path, "[Dlg]\nInitialDir=/home/caf\xE9/\n[Select1]\nMarkerFontName=" + font +
                       "\nLabel=\x93\xFA\x96\x7B\n");  // 日本 in CP932
  EXPECT_EQ(ReadProfileString(path, "Select1", "MarkerFontName", ""), font);
  EXPECT_EQ(ReadProfileString(path, "Select1", "Label", ""), "\xE6\x97\xA5\xE6\x9C\xAC");
  ASSERT_TRUE(WriteProfileString(path, "Select1", "MarkerSize", "5"));
  ASSERT_TRUE(WriteProfileString(path, "Select1", "Note", "caf\xE9"));  // a value that is no UTF-8 either
  const std::string text = ReadBytes(path);
  EXPECT_TRUE(mirvex::IsValidUtf8(text));
  EXPECT_NE(text.find("MarkerFontName=" + font + "\n"), std::string::npos);
  EXPECT_EQ(ReadProfileString(path, "Select1", "MarkerFontName", ""), font);
}

// A group of keys is one update: all keys reach the file in one rename, and
// one key that cannot be written keeps the whole group out.
TEST(IniProfile, GroupWritesAllOrNothing) {
  TempDir dir;
  std::string path = dir.File("a.ini");
  WriteBytes(path, "[S]\nk=old\n");
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Entries apply in order, so the second T/a entry overwrites the first and 4 remains. The key b
  // joins the existing [S] although [T] was named before it.
  ASSERT_TRUE(mirvex::WriteProfileStrings(path, {{"S", "k", "1"}, {"T", "a", "2"}, {"S", "b", "3"}, {"T", "a", "4"}}));
  EXPECT_EQ(ReadBytes(path), "[S]\nk=1\nb=3\n\n[T]\na=4\n");
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // Writing in place would keep the inode number.
  EXPECT_NE(before.st_ino, after.st_ino);  // replaced by a rename
  // The valid entry comes first, so a writer that saved entry by entry would leave k=9 behind.
  EXPECT_FALSE(mirvex::WriteProfileStrings(path, {{"S", "k", "9"}, {"S", "bad=key", "9"}}));
  EXPECT_EQ(ReadBytes(path), "[S]\nk=1\nb=3\n\n[T]\na=4\n");
}

// Writers in several threads and processes each set their own keys; every
// key must survive and the file must stay well formed.
TEST(IniProfile, ConcurrentWritersLoseNothing) {
  TempDir dir;
  std::string path = dir.File("shared.ini");
  constexpr int kWriters = 4;
  constexpr int kKeys = 20;
  auto writeKeys = [&](const std::string& prefix) {
    // Results are not checked here; a key that failed to arrive shows up as "lost" in the read
    // loop below. Alternating sections makes the writers compete for both, including their
    // creation.
    for (int k = 0; k < kKeys; ++k)
      WriteProfileString(path, k % 2 ? "Odd" : "Even", prefix + std::to_string(k), std::to_string(k));
  };
  std::vector<pid_t> children;
  for (int p = 0; p < 2; ++p) {
    // The forks come before the threads start: a child inherits only the calling thread, and a
    // lock held by another thread at that moment would stay locked in it forever.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, which runs no destructors or exit handlers, so the parent's
    // TempDir and the test framework's state are not torn down twice.
    if (pid == 0) {
      writeKeys("p" + std::to_string(p) + "_");
      ::_exit(0);
    }
    children.push_back(pid);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) threads.emplace_back(writeKeys, "t" + std::to_string(t) + "_");
  for (std::thread& t : threads) t.join();
  // Threads and children must all be finished before the file is checked, otherwise a key still on
  // its way would count as lost.
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Two processes and four threads with 20 keys each make 120 keys to find.
  std::vector<std::string> prefixes = {"p0_", "p1_"};
  for (int t = 0; t < kWriters; ++t) prefixes.push_back("t" + std::to_string(t) + "_");
  for (const std::string& prefix : prefixes)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(ReadProfileString(path, k % 2 ? "Odd" : "Even", prefix + std::to_string(k), "lost"),
                std::to_string(k))
          << prefix << k;
  std::string text = ReadBytes(path);
  // No key or value contains "[", so two of them mean one [Even] and one [Odd] header. Writers
  // that each created the same section would leave more.
  EXPECT_EQ(std::count(text.begin(), text.end(), '['), 2);
}

}  // namespace
