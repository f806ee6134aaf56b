// libFuzzer target of one reader: the input, written to a file with the
// reader's extension, is loaded through the import dispatch as the program
// opens a file, then reloaded over the data it gave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "import/CShapeData.h"

#ifndef MIRVEX_FUZZ_EXTENSION
#error "MIRVEX_FUZZ_EXTENSION names the reader's file extension"
#endif

namespace {

// A file of this process in the temporary folder, named with the extension.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string p = std::string(folder && *folder ? folder : "/tmp") + "/mirvex-fuzz-" +
                    std::to_string(::getpid()) + MIRVEX_FUZZ_EXTENSION;
    return p;
  }();
  return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return 0;
  CShapeData shape;
  shape.LanguageName = "English";
  std::vector<std::string> messages;
  if (shape.LoadFile(InputPath(), messages, true, false)) {
    messages.clear();
    shape.ReloadFile(messages);
  } else if (messages.empty()) {
    std::fprintf(stderr, "a failed load without a message\n");
    std::abort();
  }
  return 0;
}
