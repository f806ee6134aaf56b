/*
 * Settles on one per-user directory and vets it before giving out its name, so that sockets are
 * made and looked for in that place alone. The listening program and the sender each work the path
 * out for themselves, and they meet only when both arrive at the same one.
 */
#include "LinkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace link_folder {

namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderPath() {
  const std::string uid = std::to_string(static_cast<unsigned long>(geteuid()));
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is passed over, since it would depend on each process's working directory.
  if (runtime && runtime[0] == '/') return std::string(runtime) + "/MirvexPlus";
  const std::string userRun = "/run/user/" + uid;
  if (IsDirectory(userRun)) return userRun + "/MirvexPlus";
  return "/tmp/MirvexPlus-" + uid;
}

}  // namespace

std::string PrivateFolder(bool create, std::string& reason) {
  const std::string folder = FolderPath();
  if (create && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = folder + ": " + std::strerror(errno);
    return std::string();
  }
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    reason = folder + ": " + std::strerror(errno);
    return std::string();
  }
  // The mask 077 covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050
  // and is refused.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    reason = folder + ": not a private folder of this user";
    return std::string();
  }
  return folder;
}

std::string SocketPath(const std::string& folder, uint32_t pid) {
  return folder + "/link." + std::to_string(pid) + ".sock";
}

}  // namespace link_folder
