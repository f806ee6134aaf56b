#pragma once
// A small tmpfs of its own, for saves that meet a full disk: mounted on a
// fresh folder, filled up by Fill once the test has put its files there, and
// unmounted when the object goes. Mounting needs the right to mount (root in
// CI); where it is refused, Mounted() is false and Why() says why.
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "TestSupport.h"

namespace mirvex::test {

class FullFileSystem {
 public:
  explicit FullFileSystem(int kib = 256) {
    const std::string options = "size=" + std::to_string(kib) + "k";
    if (::mount("tmpfs", dir_.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::string("a tmpfs can't be mounted here: ") + std::strerror(errno);
  }
  ~FullFileSystem() {
    if (mounted_) ::umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  FullFileSystem(const FullFileSystem&) = delete;
  FullFileSystem& operator=(const FullFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::string& Path() const { return dir_.Path(); }
  std::string File(std::string_view name) const { return dir_.File(name); }

  // Writes a filler file until the file system has no byte left.
  void Fill() const {
    const int fd = ::open(File(".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace mirvex::test
