#pragma once
// The clipboard's text as a test sets it (SetClipboardTextSource), removed
// again when the object goes, however the test leaves the scope.
#include <string>
#include <utility>

#include "import/ClipboardTable.h"

namespace mirvex::test {

class FakeClipboard {
 public:
  explicit FakeClipboard(std::string text) : text_(std::move(text)) {
    SetClipboardTextSource([this](std::string& out) {
      out = text_;
      return has_;
    });
  }
  ~FakeClipboard() { SetClipboardTextSource(nullptr); }
  FakeClipboard(const FakeClipboard&) = delete;
  FakeClipboard& operator=(const FakeClipboard&) = delete;
  void Set(std::string text) { text_ = std::move(text), has_ = true; }
  void Empty() { has_ = false; }

 private:
  std::string text_;
  bool has_ = true;
};

}  // namespace mirvex::test
