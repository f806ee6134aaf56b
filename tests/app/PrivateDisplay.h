#pragma once
// A virtual X display of this test process alone, so that pointer and key
// events sent through the X server reach only this process's windows (other
// GUI tests run at the same time on the suite's display). DISPLAY and
// XAUTHORITY are set before the first window opens and stay for the process.
//
// The server takes only clients that hold its key (XAUTHORITY): a display
// number is taken again by the next test's server as soon as one ends, and a
// client of an ended test (a delayed xdotool, a poll for a window) must not
// reach the next test's server. It runs until the test process ends, however
// many clients come and go before the program connects.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvex::test {

class PrivateDisplay {
 public:
  // The display of the process, started on first use; with a window
  // manager (openbox) when MIRVEX_TEST_WINDOW_MANAGER is set (the suite's
  // window-manager pass, scripts/with-window-manager). `screen` as below.
  static bool Use(const char* screen = kScreen) {
    const char* wm = std::getenv("MIRVEX_TEST_WINDOW_MANAGER");
    return Started(wm && *wm, screen);
  }
  // The display of the process with openbox managing it, whatever the pass:
  // for faults that only a window manager shows. `screen` is Xvfb's screen
  // (WxHxDepth) of the first call in the process.
  static bool UseWithWindowManager(const char* screen = kScreen) { return Started(true, screen); }
  // Whether the process runs on its display, which came up.
  static bool InUse() { return up_; }

 private:
  static constexpr const char* kScreen = "1280x1024x24";
  static bool Started(bool windowManager, const char* screen = kScreen) {
    static PrivateDisplay display(windowManager, screen);
    return display.ok_ && display.managed_ == windowManager;
  }
  PrivateDisplay(bool windowManager, const char* screen) {
    if (!WriteKey()) {
      Fail("its key could not be written");
      return;
    }
    // Xvfb servers started side by side on a loaded machine sometimes lose
    // the race for a display number and end: a few tries.
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
      if (attempt > 0) usleep(200000 * attempt);
      number = StartServer(screen);
    }
    if (number.empty()) {
      Fail("Xvfb did not come up");
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("XAUTHORITY", key_.c_str(), 1);
    ok_ = !windowManager || StartWindowManager();
    managed_ = windowManager;
    if (!ok_) Fail("openbox did not come up");
    up_ = ok_;
  }
  // Says on the test's output that the display never came up, the one
  // failure that the suite's run (scripts/test) gives a second chance.
  static void Fail(const char* why) { std::fprintf(stderr, "mirvex test: no private display: %s\n", why); }
  ~PrivateDisplay() {
    for (pid_t pid : {wm_, pid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (key_.empty()) return;
    unlink(key_.c_str());
    rmdir(key_.substr(0, key_.rfind('/')).c_str());
  }

  // An authority file with one random key that stands for any display
  // (address and number left empty); the server and every client of the
  // process read it.
  bool WriteKey() {
    char folder[] = "/tmp/mirvex-display-XXXXXX";
    if (!mkdtemp(folder)) return false;
    key_ = std::string(folder) + "/key";
    uint8_t cookie[16];
    const int random = open("/dev/urandom", O_RDONLY);
    const bool drawn = random >= 0 && read(random, cookie, sizeof cookie) == static_cast<ssize_t>(sizeof cookie);
    if (random >= 0) close(random);
    std::string entry;
    auto field = [&entry](const void* data, size_t size) {
      entry += static_cast<char>(size >> 8);
      entry += static_cast<char>(size & 0xff);
      entry.append(static_cast<const char*>(data), size);
    };
    entry = "\xff\xff";  // FamilyWild
    field("", 0);       // any address
    field("", 0);       // any display number
    field("MIT-MAGIC-COOKIE-1", 18);
    field(cookie, sizeof cookie);
    FILE* file = drawn ? std::fopen(key_.c_str(), "wb") : nullptr;
    const bool written = file && std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    if (file && std::fclose(file) != 0) return false;
    return written;
  }

  // Starts Xvfb and answers its display number; empty when it did not come
  // up (the server then has ended and is reaped).
  std::string StartServer(const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return std::string();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      EndWithParent(parent);
      // The write end becomes fd 3 (the read end may be fd 3 itself).
      if (fds[0] != 3) close(fds[0]);
      if (fds[1] != 3) dup2(fds[1], 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-auth", key_.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty() && pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    return number;
  }

  // openbox on the display; it runs its startup command (which creates a
  // file) once it manages the screen.
  bool StartWindowManager() {
    char folder[] = "/tmp/mirvex-wm-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string ready = std::string(folder) + "/up";
    const pid_t parent = getpid();
    wm_ = fork();
    if (wm_ == 0) {
      EndWithParent(parent);
      execlp("openbox", "openbox", "--sm-disable", "--startup", ("touch " + ready).c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    bool up = false;
    for (int i = 0; wm_ > 0 && i < 400 && !up; ++i) {
      up = access(ready.c_str(), F_OK) == 0;
      if (!up && waitpid(wm_, nullptr, WNOHANG) == wm_) break;  // openbox ended
      if (!up) usleep(25000);
    }
    unlink(ready.c_str());
    rmdir(folder);
    return up;
  }

  // In a forked child: ends it when the test process ends, however it ends
  // (a crash runs no destructor), and keeps its output off the test's, so
  // that no server outlives the test holding the pipes ctest reads to their
  // end.
  static void EndWithParent(pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
      if (null > 3) close(null);
    }
  }

  std::string key_;  // the authority file
  pid_t pid_ = -1;
  pid_t wm_ = -1;
  bool ok_ = false;
  bool managed_ = false;
  static inline bool up_ = false;
};

// Whether a test may send pointer and key events through the X server: only
// on a display of its own. The suite's display is shared by the GUI tests
// that run at the same time, its pointer and focus too: a click sent there
// lands on another test's window where one lies on top (two print previews
// open at one place). A failure of the test otherwise.
inline bool InputGoesToOwnDisplay() {
  if (PrivateDisplay::InUse()) return true;
  ADD_FAILURE() << "input sent through the X server without a display of the test's own (PrivateDisplay::Use)";
  return false;
}

// One xdotool command line; true when it ran.
inline bool Xdo(const std::string& args) {
  return InputGoesToOwnDisplay() && std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// A shell line of xdotool commands, run in the background so that the
// program's loop runs meanwhile.
inline void XdoInBackground(const std::string& line) {
  if (InputGoesToOwnDisplay()) std::system(("(" + line + ") >/dev/null 2>&1 &").c_str());
}

}  // namespace mirvex::test
