#pragma once
// The process's standard error caught in a file, and the toolkit's
// complaints read from a console's text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mirvex::test {

// The process's standard error goes to a file while this lives.
class StandardErrorCapture {
 public:
  explicit StandardErrorCapture(std::string path) : path_(std::move(path)) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int file = ::open(path_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    if (file >= 0) {
      ::dup2(file, 2);
      ::close(file);
    }
  }
  ~StandardErrorCapture() { Restore(); }
  // What was written so far; the capture ends.
  std::string Text() {
    Restore();
    std::string text;
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// The lines of `console` in which GTK, GLib's object system or pixman
// complain (a size or rectangle the toolkit refused).
inline std::vector<std::string> ToolkitComplaints(const std::string& console) {
  std::vector<std::string> found;
  std::istringstream lines(console);
  for (std::string line; std::getline(lines, line);)
    for (const char* complaint : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-GObject-CRITICAL", "*** BUG ***", "pixman"})
      if (line.find(complaint) != std::string::npos) {
        found.push_back(line);
        break;
      }
  return found;
}

}  // namespace mirvex::test
