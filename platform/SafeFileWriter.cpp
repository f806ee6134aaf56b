#include "SafeFileWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "BusyPulse.h"
#include "SystemError.h"

namespace mirvex {
namespace {

constexpr size_t kBufferSize = 1 << 20;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder (opened) and name of the file a path finally names: symbolic
// links are followed as the system follows them, each target opened from
// the folder its link lies in, so that a relative target is never joined
// to the link's path (whose length would then be the two added together). A
// save so replaces the real file and the links stay; a dangling link names
// the file it would create, and a loop is left for the caller's stat to
// refuse. -1 with errno set when a folder can't be opened.
int OpenTargetFolder(const std::string& path, std::string& name) {
  int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  name = NameOf(path);
  for (int hop = 0; folder >= 0 && hop < 40; ++hop) {
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(folder, name.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    const int next = ::openat(folder, FolderOf(link).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(folder);
    folder = next;
    errno = error;
    name = NameOf(link);
    if (name.empty()) name = ".";  // a link to a folder, written with its slash
  }
  return folder;
}

// A path by which the file `name` of the open folder is reached in one
// short string, for calls that take no folder.
std::string PathInFolder(int folder, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

// The process's file-creation mask as it is now. /proc gives it without
// changing it; only where that is missing is it read (once) by setting it.
mode_t ProcessUmask() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned value = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &value) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(value & 0777);
  }
  static const mode_t mask = [] {
    mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Temporary files of the open writers, for the signal handler: it may only
// read fixed memory and call unlinkat. A writer's temporary is named within
// its open folder, so its path never has to fit beside the target's.
constexpr int kTempSlots = 64;
struct TempSlot {
  std::atomic<int> State{0};  // 0 free, 1 being filled, 2 armed
  int Folder = AT_FDCWD;      // Path is relative to it
  char Path[PATH_MAX];
};
TempSlot gTempSlots[kTempSlots];
constexpr int kCleanSignalCount = 5;
constexpr int kCleanSignals[kCleanSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
struct sigaction gPreviousActions[kCleanSignalCount];

extern "C" void RemoveTempFilesOnSignal(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  for (TempSlot& slot : gTempSlots)
    if (slot.State.load() == 2) ::unlinkat(slot.Folder, slot.Path, 0);
  for (int i = 0; i < kCleanSignalCount; ++i) {
    if (kCleanSignals[i] != sig) continue;
    const struct sigaction& previous = gPreviousActions[i];
    if (previous.sa_flags & SA_SIGINFO) {
      if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
    } else if (previous.sa_handler == SIG_DFL) {
      // Ends the process as the signal would have, once this handler returns.
      ::signal(sig, SIG_DFL);
      ::raise(sig);
    } else if (previous.sa_handler != SIG_IGN) {
      previous.sa_handler(sig);
    }
  }
  errno = savedErrno;
}

// Once per process; a signal the process ignores stays ignored.
void InstallSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < kCleanSignalCount; ++i) {
      struct sigaction current;
      if (::sigaction(kCleanSignals[i], nullptr, &current) != 0) continue;
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      gPreviousActions[i] = current;
      struct sigaction action;
      std::memset(&action, 0, sizeof action);
      action.sa_sigaction = RemoveTempFilesOnSignal;
      action.sa_flags = SA_SIGINFO | SA_RESTART;
      sigemptyset(&action.sa_mask);
      ::sigaction(kCleanSignals[i], &action, nullptr);
    }
  });
}

int ArmTempSlot(int folder, const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expected = 0;
    if (gTempSlots[i].State.compare_exchange_strong(expected, 1)) {
      gTempSlots[i].Folder = folder;
      std::memcpy(gTempSlots[i].Path, path.c_str(), path.size() + 1);
      gTempSlots[i].State.store(2);
      return i;
    }
  }
  return -1;  // more writers open than slots: this one is not cleaned up on a signal
}

void ReleaseTempSlot(int& slot) {
  if (slot >= 0) gTempSlots[slot].State.store(0);
  slot = -1;
}

// The clean-up signals held off while a temporary file is created and
// registered, so that none is left between the two.
class CleanSignalsBlocked {
 public:
  CleanSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanSignals) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~CleanSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// The start of the temporary files of a target: hidden, named after the
// target (its first 96 bytes) so that the rest of a save that died is known.
std::string TempPrefix(const std::string& target) {
  const std::string name = NameOf(target);
  size_t n = std::min<size_t>(name.size(), 96);
  while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return "." + name.substr(0, n) + ".mirvex-save-";
}

// A writer holds a lock on its temporary file until it is renamed or
// removed; one of the target's temporary files that nobody holds was left by
// a save that died (killed, or a crash) and goes.
void RemoveStaleTemps(int folder, const std::string& prefix) {
  const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return;
  DIR* dir = ::fdopendir(listed);
  if (!dir) {
    ::close(listed);
    return;
  }
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// The new file takes the old one's extended attributes (ACLs included) where
// the file system and the process allow; what cannot be copied is left out.
void CopyExtendedAttributes(const std::string& from, int to) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size <= 0) return;
  names.resize(static_cast<size_t>(size));
  std::string value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    at += std::strlen(name) + 1;
    ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
    if (n < 0) continue;
    value.resize(static_cast<size_t>(n));
    n = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (n >= 0) ::fsetxattr(to, name, value.data(), static_cast<size_t>(n), 0);
  }
}

// Six letters or digits for a temporary's name.
std::string UniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
           (static_cast<uint64_t>(::getpid()) << 40);
  }
  bits ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out(6, 'x');
  for (char& c : out) {
    c = kLetters[bits % 62];
    bits /= 62;
  }
  return out;
}

// A new file of mode 0600 named prefix + six characters in `folder`, made
// exclusively as mkstemp makes it; -1 with errno set when none can be made.
int CreateUniqueFile(int folder, const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + UniqueSuffix();
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

int RemoveOnSignal(const std::string& path) {
  InstallSignalCleanup();
  return ArmTempSlot(AT_FDCWD, path);
}

void ForgetOnSignal(int& slot) { ReleaseTempSlot(slot); }

SafeFileWriter::~SafeFileWriter() { Discard(); }

bool SafeFileWriter::Fail(int error) {
  failed_ = true;
  error_ = SystemErrorText(error);
  return false;
}

bool SafeFileWriter::Open(const std::string& path) {
  Discard();
  failed_ = false;
  error_.clear();
  // A path the system would not take is refused as the system refuses it.
  if (path.size() >= PATH_MAX) return Fail(ENAMETOOLONG);
  InstallSignalCleanup();
  // The temporary is made and renamed within the open folder: a target whose
  // path just fits under the system's limit is saved like any other, and so
  // is one a link leads to by a path of any length.
  folder_ = OpenTargetFolder(path, target_);
  if (folder_ < 0) return Fail(errno);
  struct stat st;
  const bool exists = ::fstatat(folder_, target_.c_str(), &st, 0) == 0;
  // A link loop, a folder that can't be searched and the like refuse the
  // save; only a file that is not there yet is made.
  if (!exists && errno != ENOENT) return Fail(errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    if (::faccessat(folder_, target_.c_str(), W_OK, 0) != 0) return Fail(errno);
    // A file made read-only stays, even for a process the permissions do
    // not bind.
    if ((st.st_mode & 0222) == 0) return Fail(EACCES);
  }
  const std::string prefix = TempPrefix(target_);
  RemoveStaleTemps(folder_, prefix);
  std::string name;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    CleanSignalsBlocked blocked;
    fd = CreateUniqueFile(folder_, prefix, name);
    if (fd < 0) return Fail(errno);
    slot_ = ArmTempSlot(folder_, name);
    // Held until the file is renamed or removed. A save that took the new
    // file for a stale one before the lock removed it: a new one is made.
    struct stat own;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &own) == 0 && own.st_nlink > 0) break;
    const int error = errno;
    ::close(fd);
    fd = -1;
    ReleaseTempSlot(slot_);
    if (attempt == 3) return Fail(error != 0 ? error : EAGAIN);
  }
  fd_ = fd;
  temp_ = name;
  // mkstemp creates 0600; a saved file gets the target's owner, group,
  // attributes and mode, or the usual mode under the umask when it is new.
  // The mode comes last: a change of owner clears set-id bits.
  mode_t mode;
  if (!exists) {
    mode = 0666 & ~ProcessUmask();
  } else {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
      // Neither may be given away: the file is the saving user's.
    }
    CopyExtendedAttributes(PathInFolder(folder_, target_), fd);
    mode = st.st_mode & 07777;
  }
  ::fchmod(fd, mode);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool SafeFileWriter::FlushBuffer() {
  if (fd_ < 0) return false;
  if (!buffer_.empty()) {
    if (!failed_ && !WriteAll(fd_, buffer_.data(), buffer_.size())) Fail(errno);
    buffer_.clear();
  }
  return !failed_;
}

bool SafeFileWriter::WriteAt(unsigned long long offset, const void* data, size_t size) {
  if (fd_ < 0 || failed_ || !FlushBuffer()) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t w = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return Fail(w < 0 ? errno : ENOSPC);
    p += w;
    size -= static_cast<size_t>(w);
    offset += static_cast<unsigned long long>(w);
  }
  return true;
}

bool SafeFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  // A long save keeps the program's windows drawn.
  BusyPulse(static_cast<unsigned>(std::min<size_t>(1 + size / 64, kBusyPulseBlock)));
  const char* p = static_cast<const char*>(data);
  if (buffer_.size() + size > kBufferSize) {
    if (!FlushBuffer()) return false;
    if (size >= kBufferSize) {
      if (!WriteAll(fd_, p, size)) Fail(errno);
      return !failed_;
    }
  }
  buffer_.append(p, size);
  return true;
}

bool SafeFileWriter::Commit() {
  if (fd_ < 0) return false;
  bool ok = FlushBuffer();
  if (ok && ::fsync(fd_) != 0) ok = Fail(errno);
  if (::close(fd_) != 0 && ok) ok = Fail(errno);
  fd_ = -1;
  if (ok && ::renameat(folder_, temp_.c_str(), folder_, target_.c_str()) != 0) ok = Fail(errno);
  if (!ok) ::unlinkat(folder_, temp_.c_str(), 0);
  ReleaseTempSlot(slot_);
  temp_.clear();
  // Makes the rename durable; a folder that cannot be synced leaves the save
  // done as it is.
  if (ok) ::fsync(folder_);
  ::close(folder_);
  folder_ = -1;
  failed_ = !ok;
  return ok;
}

void SafeFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlinkat(folder_, temp_.c_str(), 0);
    temp_.clear();
  }
  ReleaseTempSlot(slot_);
  if (folder_ >= 0) {
    ::close(folder_);
    folder_ = -1;
  }
  buffer_.clear();
}

bool WriteFileSafely(const std::string& path, std::string_view bytes, std::string* why) {
  SafeFileWriter writer;
  const bool ok = writer.Open(path) && writer.Write(bytes) && writer.Commit();
  if (!ok && why) *why = writer.ErrorText();
  return ok;
}

}  // namespace mirvex
