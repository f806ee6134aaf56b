// Text values of DXF files: the drawing's code page up to AC1018, UTF-8 from
// AC1021 on, and \U+XXXX escapes in either.
#include <cstdlib>

#include "DxfReader.h"
#include "platform/TextEncoding.h"

namespace {

bool IsPlainAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 || c == '\\') return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces every \U+XXXX by its character.
std::string ReplaceUnicodeEscapes(const std::string& text) {
  if (text.find("\\U+") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size()) {
      int cp = 0;
      bool hex = true;
      for (size_t k = 3; k < 7; ++k) {
        const int d = HexDigit(text[i + k]);
        if (d < 0) hex = false;
        cp = cp * 16 + d;
      }
      if (hex) {
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        out += mirvex::WideToUtf8(std::wstring(1, static_cast<wchar_t>(cp)));
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

void DxfTextDecoder::Configure(std::string_view version, std::string_view codePage) {
  utf8_ = version.size() > 2 && version.compare(0, 2, "AC") == 0 &&
          std::atoi(std::string(version.substr(2)).c_str()) >= 1021;
  iconvName_.clear();
  // ANSI_932 (and no code page at all) is read as the platform's CP932.
  if (codePage.empty() || codePage == "ANSI_932") return;
  if (codePage.compare(0, 5, "ANSI_") == 0) iconvName_ = "CP" + std::string(codePage.substr(5));
  else if (codePage.compare(0, 3, "DOS") == 0) iconvName_ = "CP" + std::string(codePage.substr(3));
  else iconvName_.assign(codePage);
}

std::string DxfTextDecoder::Decode(std::string_view bytes) const {
  if (IsPlainAscii(bytes)) return std::string(bytes);
  std::string text;
  if (utf8_ || iconvName_.empty()) text = mirvex::DecodeToUtf8(bytes);
  else text = mirvex::DecodeCodePageToUtf8(bytes, iconvName_.c_str());
  return ReplaceUnicodeEscapes(text);
}
