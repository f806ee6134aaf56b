// Files that are not regular ones are refused at once, never waited on.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "TestSupport.h"
#include "platform/RegularFile.h"

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = dir.File("link.sock");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string file = dir.File("table.csv");
  WriteBytes(file, "1,2,3\n");
  const std::string empty = dir.File("empty.csv");
  WriteBytes(empty, "");

  const struct {
    std::string path;
    int error;  // 0: opens
  } cases[] = {
      {fifo, ENXIO},          // a FIFO no writer holds: open() would wait for ever
      {"/dev/zero", ENXIO},   // a device that never ends
      {socketPath, ENXIO},    // a socket can't be opened as a file at all
      {dir.Path(), EISDIR},   // a folder
      {dir.File("missing.csv"), ENOENT},
      {"", ENOENT},
      {file, 0},
      {empty, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    const int fd = mirvex::OpenRegularFile(c.path);
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      close(fd);
      EXPECT_FALSE(mirvex::IsIrregularFile(c.path));
    } else {
      EXPECT_EQ(fd, -1);
      // A socket fails in open() itself (ENXIO too).
      EXPECT_EQ(errno, c.error);
      EXPECT_EQ(mirvex::IsIrregularFile(c.path), c.error != ENOENT);
    }
  }
  close(listener);

  std::vector<uint8_t> bytes = {1};
  EXPECT_EQ(mirvex::ReadWholeRegularFile(fifo, bytes, 1 << 20), mirvex::WholeFileResult::OpenFailed);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(mirvex::ReadWholeRegularFile(file, bytes, 1 << 20), mirvex::WholeFileResult::Read);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "1,2,3\n");
  EXPECT_EQ(mirvex::ReadWholeRegularFile(file, bytes, 5), mirvex::WholeFileResult::TooLarge);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(mirvex::ReadWholeRegularFile(empty, bytes, 5), mirvex::WholeFileResult::Read);

  // The descriptor reads as a blocking one again.
  const int fd = mirvex::OpenRegularFile(file);
  ASSERT_GE(fd, 0);
  char head[2];
  EXPECT_EQ(read(fd, head, 2), 2);
  close(fd);
}

}  // namespace
