// libFuzzer target of one reader: the input, written to a file with the
// reader's extension, is loaded through the import dispatch as the program
// opens a file, then reloaded over the data it gave.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "import/CShapeData.h"
#include "import/FileFormats.h"

#ifndef MIRVEX_FUZZ_EXTENSION
#error "MIRVEX_FUZZ_EXTENSION names the reader's file extension"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = mirvex::fuzz::TempPath(MIRVEX_FUZZ_EXTENSION);
  // Every target is a reader of the format table.
  static const FileFormat* format = FindFileFormat(input);
  if (!format || !format->Read) {
    std::fprintf(stderr, "no reader of the format table reads %s\n", MIRVEX_FUZZ_EXTENSION);
    std::abort();
  }
  if (!mirvex::fuzz::WriteInput(input, data, size)) return 0;
  CShapeData shape;
  shape.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  if (shape.LoadFile(input, messages, true, false)) {
    messages.clear();
    shape.ReloadFile(messages);
  } else if (messages.empty()) {
    std::fprintf(stderr, "a failed load without a message\n");
    std::abort();
  }
  return 0;
}
