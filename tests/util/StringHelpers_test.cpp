#include "util/StringHelpers.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

struct PathCase {
  std::string path;
  std::string folder, name, title, lowerExtension, withStl;
};

TEST(StringHelpers, PathParts) {
  const std::vector<PathCase> cases = {
      {"data.csv", "", "data.csv", "data", ".csv", "data.stl"},
      {"C:\\x\\data.csv", "C:\\x\\", "data.csv", "data", ".csv", "C:\\x\\data.stl"},
      {"C:\\x\\archive.tar.gz", "C:\\x\\", "archive.tar.gz", "archive.tar", ".gz", "C:\\x\\archive.tar.stl"},
      {"C:\\x\\README", "C:\\x\\", "README", "README", "c:\\x\\readme", "C:\\x\\README.stl"},
      {"C:\\X\\DATA.CSV", "C:\\X\\", "DATA.CSV", "DATA", ".csv", "C:\\X\\DATA.stl"},
      {"C:\\x\\a", "C:\\x\\", "a", "a", "c:\\x\\a", "C:\\x\\a.stl"},
      // A dot in a folder name is no extension: nothing moves into another folder.
      {"C:\\a.b\\file", "C:\\a.b\\", "file", "file", "c:\\a.b\\file", "C:\\a.b\\file.stl"},
      {"/home/u/v1.2/Mesh", "/home/u/v1.2/", "Mesh", "Mesh", "/home/u/v1.2/mesh", "/home/u/v1.2/Mesh.stl"},
      {"/data/x\\y.Stl", "/data/x\\", "y.Stl", "y", ".stl", "/data/x\\y.stl"},
      {"/tmp/", "/tmp/", "", "", "/tmp/", "/tmp/.stl"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFolderPath(c.path), c.folder);
    EXPECT_EQ(GetFileName(c.path), c.name);
    EXPECT_EQ(GetFileTitle(c.path), c.title);
    EXPECT_EQ(GetLowerExtension(c.path), c.lowerExtension);
    EXPECT_EQ(ChangeExtension(c.path, ".stl"), c.withStl);
  }
}

TEST(StringHelpers, Splitting) {
  struct Case {
    std::string text, delimiters;
    std::vector<std::string> tokens;
  };
  const std::vector<Case> cases = {
      {",,a,,b,", ",", {"a", "b"}},
      {"", ",", {}},
      {",,,", ",", {}},
      {"1 2\t3,4", " \t,", {"1", "2", "3", "4"}},
      {"abc", ",", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> tokens = {"stale"};
    EXPECT_EQ(SplitString(c.text, c.delimiters, tokens), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(tokens, c.tokens);
    std::set<char> set(c.delimiters.begin(), c.delimiters.end());
    tokens = {"stale"};
    EXPECT_EQ(SplitStringByCharSet(c.text, set, tokens), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(tokens, c.tokens);
  }
}

TEST(StringHelpers, FileExistsTellsFilesFromFolders) {
  TempDir dir;
  WriteBytes(dir.File("f.txt"), "x");
  EXPECT_TRUE(FileExists(dir.File("f.txt"), false));
  EXPECT_FALSE(FileExists(dir.File("f.txt"), true));
  EXPECT_TRUE(FileExists(dir.Path(), true));
  EXPECT_FALSE(FileExists(dir.Path(), false));
  EXPECT_FALSE(FileExists(dir.File("none"), false));
}

TEST(StringHelpers, WideTextConversions) {
  EXPECT_EQ(CStringToInt(L"12abc"), 12);
  EXPECT_EQ(CStringToInt(L"abc"), 0);
  EXPECT_EQ(CStringToInt(L"  -7"), -7);
  EXPECT_EQ(CStringToInt(L"99999999999"), 2147483647);
  EXPECT_DOUBLE_EQ(CStringToDouble(L"3.5e2x"), 350.0);
  EXPECT_DOUBLE_EQ(CStringToDouble(L"x"), 0.0);
  EXPECT_EQ(CStringToStdString(L"\u65e5\u672c"), "\xE6\x97\xA5\xE6\x9C\xAC");

  // A text longer than the buffer is cut at a character boundary, never overrun.
  char buffer[6];
  std::memset(buffer, 'Z', sizeof buffer);
  CopyCStringToBuffer(L"\u3042\u3042", buffer, 5);
  EXPECT_STREQ(buffer, "\xE3\x81\x82");
  EXPECT_EQ(buffer[5], 'Z');
  CopyCStringToBuffer(L"abc", buffer, 1);
  EXPECT_STREQ(buffer, "");
  // A long number still converts from its first 127 bytes.
  EXPECT_EQ(CStringToInt(std::wstring(L"42") + std::wstring(300, L'0')), 2147483647);
}

TEST(StringHelpers, LineFilesRoundTripWithCrLf) {
  TempDir dir;
  std::string path = dir.File("lines.txt");
  ASSERT_TRUE(WriteFileLines(path, {"a", "", "b,c"}));
  EXPECT_EQ(ReadBytes(path), "a\r\n\r\nb,c\r\n");
  std::vector<std::string> lines = {"kept"};
  ASSERT_TRUE(ReadFileLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a", "", "b,c"}));

  WriteBytes(path, "x\ry\nz");
  lines.clear();
  ASSERT_TRUE(ReadFileLines(path, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "z"}));

  EXPECT_FALSE(ReadFileLines(dir.File("missing.txt"), lines));
  EXPECT_FALSE(WriteFileLines(dir.File("no/such/folder.txt"), {"a"}));
}

// A path stored in a file that was moved with its data: the path as stored,
// else below the file's folder its tails from the longest to the bare name.
TEST(StringHelpers, StoredPathsAreFoundBelowAMovedFile) {
  TempDir dir;
  const std::string proj = dir.File("new/proj");
  ASSERT_EQ(std::system(("mkdir -p '" + proj + "/cad' '" + proj + "/proj/x'").c_str()), 0);
  WriteBytes(proj + "/cad/box.igs", "");
  WriteBytes(proj + "/proj/x/deep.igs", "");
  WriteBytes(proj + "/plain.igs", "");
  const std::string document = proj + "/doc.mirvex";
  struct Case {
    std::string stored, found;
  };
  const std::vector<Case> cases = {
      {proj + "/cad/box.igs", proj + "/cad/box.igs"},
      {"/old/proj/cad/box.igs", proj + "/cad/box.igs"},
      {"C:\\old\\proj\\cad\\box.igs", proj + "/cad/box.igs"},
      {"cad/box.igs", proj + "/cad/box.igs"},
      {"/old/proj/x/deep.igs", proj + "/proj/x/deep.igs"},  // the longest tail first
      {"/old/cad/plain.igs", proj + "/plain.igs"},
      {"//old//plain.igs", proj + "/plain.igs"},
      {"/old/proj/cad/none.igs", "/old/proj/cad/none.igs"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FindStoredFile(c.stored, document), c.found) << c.stored;
  // A relative path beside a document given relative stays relative.
  EXPECT_EQ(FindStoredFile("/elsewhere/cad/box.igs", "doc.mirvex"), "/elsewhere/cad/box.igs");
}

// A stored path of 450,000 folders, split by slashes or backslashes, is
// longer than the system opens: it comes back as it is at once, although
// its file name lies beside the document. A path the system can open still
// finds its longest tail that fits below the document's folder.
TEST(StringHelpers, PathsLongerThanTheSystemOpensAreReturnedAtOnce) {
  TempDir dir;
  WriteBytes(dir.File("plain.igs"), "");
  const std::string document = dir.File("doc.mirvex");
  for (const char* separator : {"/", "\\"}) {
    std::string stored;
    for (int i = 0; i < 450000; ++i) stored += std::string("a") + separator;
    stored += "plain.igs";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FindStoredFile(stored, document), stored) << separator;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0) << separator;
  }
  // Just short enough to open beside the document: the tails that fit are tried.
  std::string fits;
  while (dir.Path().size() + 1 + fits.size() + 12 < PATH_MAX) fits += "x/";
  EXPECT_EQ(FindStoredFile("/old/" + fits + "plain.igs", document), dir.File("plain.igs"));
}

// A path is written from the root without "." and ".."; a Windows path read
// from a file stays as written.
TEST(StringHelpers, StoredPathFormIsAbsoluteAndNormal) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = std::strcmp(cwd, "/") == 0 ? std::string() : std::string(cwd);
  EXPECT_EQ(StoredPathForm("data/../cad/./box.igs"), here + "/cad/box.igs");
  EXPECT_EQ(StoredPathForm("/a/b/../c.stl"), "/a/c.stl");
  EXPECT_EQ(StoredPathForm("/a/c.stl"), "/a/c.stl");
  EXPECT_EQ(StoredPathForm("C:\\x\\..\\c.stl"), "C:\\x\\..\\c.stl");
  EXPECT_EQ(StoredPathForm(""), "");
}

}  // namespace
