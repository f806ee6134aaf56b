#pragma once
// First stage of the VRML97 reader: the text of a ".wrl" file cut into
// bracket-delimited segments, one line at a time, and the tree of bracketed
// nodes built from them. It is a lenient line-oriented reading, not a
// grammar: a node is named by the text in front of its opening bracket.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/FailureReason.h"
#include "platform/LargeBuffer.h"

// The whole file in memory, tabs turned into blanks; nodes point into it.
class VrmlSourceText {
 public:
  // Reads the file (a UTF-8 byte-order mark skipped). False when it cannot be
  // opened or read; `reason` says why.
  bool Load(const std::string& path, FailureReason& reason);
  std::string_view Text() const { return text_; }

 private:
  mirvex::LargeBuffer storage_;
  std::string_view text_;
};

// Hands out the segments of a text in order: every line cut at its first
// '#' outside a quoted string, then after each of '[', ']', '{', '}'. A
// segment never spans two lines, and a bracket is always its last character.
class VrmlSegmentReader {
 public:
  explicit VrmlSegmentReader(std::string_view text) : text_(text) {}
  // The next segment; false at the end of the text.
  bool Next(std::string_view& segment);

 private:
  bool NextLine();
  std::string_view text_;
  size_t position_ = 0;
  std::string_view line_;  // rest of the current line
};

// One bracketed node: the trimmed text in front of its opening bracket, the
// lines and line pieces inside it that open no bracket, and its child nodes.
struct VrmlNode {
  std::string_view Name;
  std::vector<std::string_view> ValueLines;
  std::vector<std::unique_ptr<VrmlNode>> Children;
};

// Deepest node nesting that is read; deeper files fail.
constexpr int kMaxVrmlDepth = 1000;

// Fills `node` from the segments until the segment that closes it (or the end
// of the text). `depth` is the node's nesting level; false when a child would
// pass `maxDepth`.
bool BuildVrmlNodeTree(VrmlSegmentReader& segments, VrmlNode& node, int depth, int maxDepth);

// White space of both ends removed.
std::string_view TrimVrmlText(std::string_view text);
