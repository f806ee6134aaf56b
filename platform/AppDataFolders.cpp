/*
 * Finds the settings folders from the environment, with the password database and fixed paths as
 * fallbacks, and the program's own path from the kernel or an override. An empty string means "not
 * known", so callers must test for it before they append to a path.
 */
#include "AppDataFolders.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirvex {
namespace {

std::mutex g_programMutex;
std::string g_programFilePath;  // guarded by g_programMutex

// An unset variable and an empty one look the same to the callers.
std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvValue("HOME");
  if (!home.empty()) return home;
  // getpwuid_r puts the strings of `pw` in this buffer, so pw_dir is copied into the result before
  // the buffer goes.
  std::vector<char> buffer(16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return std::string();
}

}  // namespace

std::string UserAppDataFolder() {
  std::string config = EnvValue("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return config;
  std::string home = HomeFolder();
  if (home.empty()) return std::string();
  if (home.back() != '/') home += '/';
  return home + ".config";
}

std::string CommonAppDataFolder() {
  std::string dirs = EnvValue("XDG_CONFIG_DIRS");
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string entry = dirs.substr(start, colon - start);
    // Relative entries are passed over: "rel:/opt/xdg" gives "rel" first, then "/opt/xdg" from
    // position 4.
    if (!entry.empty() && entry.front() == '/') return entry;
    start = colon + 1;
  }
  return "/etc/xdg";
}

std::string ProgramFilePath() {
  {
    std::lock_guard<std::mutex> lock(g_programMutex);
    if (!g_programFilePath.empty()) return g_programFilePath;
  }
  std::vector<char> buffer(4096);
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path without an error, so a full buffer counts as a failure. It also
  // writes no closing zero, hence the explicit length below.
  if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::string();
  return std::string(buffer.data(), static_cast<size_t>(n));
}

void SetProgramFilePath(std::string path) {
  std::lock_guard<std::mutex> lock(g_programMutex);
  g_programFilePath = std::move(path);
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  // EEXIST isn't success yet: a plain file may have that name, so stat decides.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace mirvex
