#include "VrmlTokenizer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

bool IsBracket(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }
bool IsOpening(char c) { return c == '[' || c == '{'; }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The line up to its first '#' that no quoted string holds.
std::string_view CutComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && quoted && i + 1 < line.size()) {
      ++i;  // an escaped quote or backslash inside a string
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

}  // namespace

std::string_view TrimVrmlText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsWhite(text[b])) ++b;
  while (e > b && IsWhite(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool VrmlSourceText::Load(const std::string& path, FailureReason& reason) {
  text_ = std::string_view();
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open()) {
    reason = FailureReason(FailureCode::OpenFailed);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size < 0) {
    reason = FailureReason(FailureCode::VrmlCannotRead);
    return false;
  }
  if (!storage_.Allocate(static_cast<size_t>(size))) {
    reason = FailureReason(FailureCode::VrmlTooLargeFile);
    return false;
  }
  char* data = storage_.Data();
  if (size > 0 && !in.read(data, size)) {
    storage_.Release();
    reason = FailureReason(FailureCode::VrmlCannotRead);
    return false;
  }
  std::replace(data, data + size, '\t', ' ');
  text_ = std::string_view(data, static_cast<size_t>(size));
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  return true;
}

bool VrmlSegmentReader::NextLine() {
  while (position_ < text_.size()) {
    size_t end = position_;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    std::string_view line = text_.substr(position_, end - position_);
    if (end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
    position_ = end + 1;
    line = CutComment(line);
    if (!line.empty()) {
      line_ = line;
      return true;
    }
  }
  return false;
}

bool VrmlSegmentReader::Next(std::string_view& segment) {
  if (line_.empty() && !NextLine()) return false;
  size_t i = 0;
  while (i < line_.size() && !IsBracket(line_[i])) ++i;
  const size_t length = i < line_.size() ? i + 1 : i;
  segment = line_.substr(0, length);
  line_.remove_prefix(length);
  return true;
}

bool BuildVrmlNodeTree(VrmlSegmentReader& segments, VrmlNode& node, int depth, int maxDepth) {
  std::string_view s;
  while (segments.Next(s)) {
    const char last = s.back();
    if (IsOpening(last)) {
      if (depth + 1 > maxDepth) return false;
      auto child = std::make_unique<VrmlNode>();
      child->Name = TrimVrmlText(s.substr(0, s.size() - 1));
      VrmlNode* c = child.get();
      node.Children.push_back(std::move(child));
      if (!BuildVrmlNodeTree(segments, *c, depth + 1, maxDepth)) return false;
    } else if (IsBracket(last)) {
      const std::string_view before = TrimVrmlText(s.substr(0, s.size() - 1));
      if (!before.empty()) node.ValueLines.push_back(before);
      return true;
    } else {
      node.ValueLines.push_back(s);
    }
  }
  return true;
}
