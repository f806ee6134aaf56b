// libFuzzer target of the binary document and the binary settings file: the
// input is opened as the program opens it, a settings file (by its marker)
// onto a graph of one data set, anything else as a ".mirvex" document into
// an empty graph. A failed read says why and changes nothing; what was read
// saves again in the binary form, and that must read back.
//
// Its mutator mostly changes the inflated body: byte changes of compressed
// bytes only ever reach the inflater's failures.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/CGraphDrawCore.h"
#include "FuzzInput.h"

namespace {

using mirvex::fuzz::TempPath;

[[noreturn]] void Fault(const char* what, const std::vector<std::string>& messages) {
  std::fprintf(stderr, "%s: %s\n", what, messages.empty() ? "" : messages[0].c_str());
  std::abort();
}

void Settings(const std::string& input, const std::string& again) {
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  core.AddData();
  core.RebuildGroupMembers();
  std::vector<std::string> messages;
  if (!core.LoadSettingFile(-1, input, &messages)) {
    if (messages.empty()) Fault("a failed settings read without a message", messages);
    return;
  }
  messages.clear();
  if (!core.SaveSettingFile(-1, again, &messages)) Fault("a read settings file does not save", messages);
  CGraphDrawCore back;
  back.AddData();
  back.RebuildGroupMembers();
  if (!back.LoadSettingFile(-1, again, &messages)) Fault("a saved settings file does not read back", messages);
}

void Document(const std::string& input, const std::string& again) {
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  if (!core.LoadDataFile(input, &messages, false)) {
    if (messages.empty() || core.GetDataCount() != 0) Fault("a failed read without a message, or with data sets left", messages);
    return;
  }
  // An empty document reads, but a graph without data refuses to overwrite a file.
  if (core.GetDataCount() == 0) return;
  if (!core.SaveGraphFile(again, true, &messages)) Fault("a read document does not save", messages);
  CGraphDrawCore back;
  if (!back.LoadDataFile(again, &messages, false) || back.GetDataCount() != core.GetDataCount())
    Fault("a saved document does not read back", messages);
}

// Where the compressed body starts: after the marker field and the version,
// and for a version-4 settings file five header integers more.
size_t BodyStart(const uint8_t* data, size_t size) {
  for (const size_t at : {size_t(29), size_t(49)}) {
    if (size < at + 2) break;
    const unsigned cmf = data[at], flg = data[at + 1];
    if ((cmf & 0x0f) == 8 && (cmf * 256 + flg) % 31 == 0) return at;
  }
  return 0;
}

// The bytes the body inflates to, as far as it inflates (at most `limit`).
bool Inflate(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& plain) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  plain.resize(std::min<size_t>(limit, std::max<size_t>(4096, size * 8)));
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = static_cast<uInt>(size);
  size_t produced = 0;
  while (true) {
    if (produced == plain.size()) {
      if (plain.size() >= limit) break;
      plain.resize(std::min(limit, plain.size() * 2));
    }
    zs.next_out = plain.data() + produced;
    zs.avail_out = static_cast<uInt>(plain.size() - produced);
    const uInt given = zs.avail_out;
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced += given - zs.avail_out;
    if (rc != Z_OK) break;
  }
  inflateEnd(&zs);
  plain.resize(produced);
  return produced > 0;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Inflates the body, mutates the plain bytes and deflates them again; one
// time in eight, or when there is no body, the file's bytes as they are.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::minstd_rand random(seed);
  const size_t at = BodyStart(data, size);
  std::vector<uint8_t> plain;
  if (at == 0 || random() % 8 == 0 || !Inflate(data + at, size - at, size_t(4) << 20, plain))
    return LLVMFuzzerMutate(data, size, maxSize);
  const size_t plainSize = plain.size();
  plain.resize(std::max<size_t>(plainSize * 2, plainSize + 4096));
  plain.resize(LLVMFuzzerMutate(plain.data(), plainSize, plain.size()));
  uLongf packed = compressBound(static_cast<uLong>(plain.size()));
  std::vector<uint8_t> body(packed);
  if (compress(body.data(), &packed, plain.data(), static_cast<uLong>(plain.size())) != Z_OK || at + packed > maxSize)
    return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data + at, body.data(), packed);
  return at + packed;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string document = TempPath("-binary.mirvex"), settings = TempPath("-binary.MirvexSetting"),
                           again = TempPath("-again.mirvex"), againSettings = TempPath("-again.MirvexSetting");
  static const char kSettingMagic[] = "Mirvex Setting Binary";
  const bool isSettings = size >= sizeof kSettingMagic && std::memcmp(data, kSettingMagic, sizeof kSettingMagic) == 0;
  const std::string& input = isSettings ? settings : document;
  if (!mirvex::fuzz::WriteInput(input, data, size)) return 0;
  if (isSettings) Settings(input, againSettings);
  else Document(input, again);
  return 0;
}
