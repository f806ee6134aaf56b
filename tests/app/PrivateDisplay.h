#pragma once
// A virtual X display of this test process alone, so that pointer and key
// events sent through the X server reach only this process's windows (other
// GUI tests run at the same time on the suite's display). DISPLAY is set
// before the first window opens and stays for the process.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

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

 private:
  static constexpr const char* kScreen = "1280x1024x24";
  static bool Started(bool windowManager, const char* screen = kScreen) {
    static PrivateDisplay display(windowManager, screen);
    return display.ok_ && display.managed_ == windowManager;
  }
  PrivateDisplay(bool windowManager, const char* screen) {
    // Xvfb servers started side by side on a loaded machine sometimes lose
    // the race for a display number and end: a few tries.
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
      if (attempt > 0) usleep(200000 * attempt);
      number = StartServer(screen);
    }
    if (number.empty()) return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = !windowManager || StartWindowManager();
    managed_ = windowManager;
  }
  ~PrivateDisplay() {
    for (pid_t pid : {wm_, pid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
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
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-terminate",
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

  pid_t pid_ = -1;
  pid_t wm_ = -1;
  bool ok_ = false;
  bool managed_ = false;
};

}  // namespace mirvex::test
