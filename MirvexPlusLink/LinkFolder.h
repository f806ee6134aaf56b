#pragma once
// Where the running program's link socket lives: a private folder of the
// user, $XDG_RUNTIME_DIR/MirvexPlus, else /run/user/<uid>/MirvexPlus, else
// /tmp/MirvexPlus-<uid>; one socket per program, link.<pid>.sock.
#include <cstdint>
#include <string>

namespace link_folder {

// The folder, made (mode 0700) when `create` is set and it is missing. Empty,
// with `reason` set, when it cannot be made or is not a real folder owned by
// the user with no group or other permission bits (checked with lstat, so a
// symbolic link is refused).
std::string PrivateFolder(bool create, std::string& reason);
std::string SocketPath(const std::string& folder, uint32_t pid);

}  // namespace link_folder
