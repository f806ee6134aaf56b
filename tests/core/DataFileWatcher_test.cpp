// The data-file watch: which checks report a rewritten data file.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "core/DataFileWatcher.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Drives CheckDataFilesChanged by hand against real CSV files in a temporary folder, with file
// times set explicitly so that no test has to wait. The watcher carries the state from one check
// to the next: FileTimes holds what was recorded, Changing what was seen to differ but is not yet
// reported. A change is therefore noted by one check and reported by a later one that finds the
// file unaltered since. The order and number of checks in each test matter, as every call can move
// that state on.
class DataFileWatch : public ::testing::Test {
 protected:
  // Returns a value, so it uses EXPECT: gtest's ASSERT macros need a function returning void. The
  // write comes before Touch because writing sets the modification time to now.
  std::string Add(const std::string& name) {
    const std::string path = dir.File(name);
    WriteBytes(path, "0,0,0\n1,0,1\n0,1,1\n1,1,2\n");
    Touch(path, "2020-01-01 00:00:00");
    std::vector<std::string> messages;
    EXPECT_TRUE(core.LoadDataFile(path, &messages, false));
    return path;
  }
  static void Touch(const std::string& path, const std::string& when) {
    ASSERT_EQ(std::system(("touch -d '" + when + "' '" + path + "'").c_str()), 0);
  }

  TempDir dir;
  CGraphDrawCore core;
  DataFileWatcher watcher;
};

TEST_F(DataFileWatch, FirstCheckRecordsAndARewriteCountsOnce) {
  const std::string a = Add("a.csv");
  Add("b.csv");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  EXPECT_EQ(watcher.FileTimes.size(), 2u);
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  // The content stays the same here; a new time alone counts as a change.
  Touch(a, "2020-01-01 00:00:05");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));  // seen; read once it stays so
  EXPECT_TRUE(CheckDataFilesChanged(watcher, core));
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  // Emptied by the open dialog: the next check only records again.
  Touch(a, "2020-01-01 00:00:09");
  watcher.FileTimes.clear();
  // The time moved from :05 to :09, yet with no record to compare against nothing is reported.
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
}

TEST_F(DataFileWatch, OneFileReadTwiceIsLookedAtOnce) {
  const std::string a = Add("a.csv");
  std::vector<std::string> messages;
  // Passing false adds a second data set beside the first, so two data sets now name one path.
  ASSERT_TRUE(core.LoadDataFile(a, &messages, false));
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  EXPECT_EQ(watcher.FileTimes.size(), 1u);
}

TEST_F(DataFileWatch, ClipboardDataIsNeverWatched) {
  const std::string a = Add("a.csv");
  core.GetDataAt(0)->Data.FromClipboardFlg = true;
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  Touch(a, "2020-01-01 00:00:05");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  // The file was not even recorded, so the false above is not just a change still waiting.
  EXPECT_TRUE(watcher.FileTimes.empty());
}

TEST_F(DataFileWatch, AFileThatVanishesAndComesBackWithANewTimeCounts) {
  const std::string a = Add("a.csv");
  Add("b.csv");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  ASSERT_EQ(std::remove(a.c_str()), 0);
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));  // deleting reports nothing
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  // Only one digit differs, so the size is the same as before and the new time has to reveal the
  // change.
  WriteBytes(a, "0,0,0\n1,0,1\n0,1,1\n1,1,3\n");
  Touch(a, "2020-01-01 00:00:30");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  EXPECT_TRUE(CheckDataFilesChanged(watcher, core));
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
}

// Changes within one second, told apart by size and by nanoseconds as stat
// gives them, and a file that grows at every check is read only once it has
// stopped.
TEST_F(DataFileWatch, ChangesWithinASecondCountOnceTheFileIsQuiet) {
  const std::string a = Add("a.csv");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  Touch(a, "2020-01-01 00:00:00.5");
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
  EXPECT_TRUE(CheckDataFilesChanged(watcher, core));
  std::string text = "0,0,0\n1,0,1\n0,1,1\n1,1,2\n";
  // The text grows by 6 bytes a pass, from 24 to 30, 36, 42 and 48, so each check finds another
  // size than the one before and keeps waiting.
  for (int i = 0; i < 4; ++i) {
    text += "2,2,2\n";
    WriteBytes(a, text);
    Touch(a, "2020-01-01 00:00:00.5");  // the same time, a new size
    EXPECT_FALSE(CheckDataFilesChanged(watcher, core)) << i;
  }
  struct stat st;
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
  EXPECT_EQ(watcher.Changing.at(a).Size, static_cast<int64_t>(st.st_size));
  // The size is still 48, as at the last check in the loop, so the file now counts as quiet.
  EXPECT_TRUE(CheckDataFilesChanged(watcher, core));
  EXPECT_FALSE(CheckDataFilesChanged(watcher, core));
}

}  // namespace
