#pragma once
// A virtual X display of this test process alone, so that pointer and key
// events sent through the X server reach only this process's windows (other
// GUI tests run at the same time on the suite's display). DISPLAY is set
// before the first window opens and stays for the process.
#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvex::test {

class PrivateDisplay {
 public:
  // The display of the process, started on first use.
  static bool Use() {
    static PrivateDisplay display;
    return display.ok_;
  }

 private:
  PrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The write end becomes fd 3 (the read end may be fd 3 itself).
      if (fds[0] != 3) close(fds[0]);
      if (fds[1] != 3) dup2(fds[1], 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  ~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace mirvex::test
