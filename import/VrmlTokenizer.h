#pragma once
// First stage of the VRML97 reader: the text of a ".wrl" file cut into
// tokens (words, quoted strings, brackets) wherever white space, commas,
// comments or brackets stand, line breaks included, and the tree of
// bracketed nodes built from them. It is a lenient reading, not a grammar:
// tokens are grouped into statements (a field and its value, a node's
// DEF/USE words, a run of numbers), and a node is named by the statement in
// front of its opening bracket.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cad/FailureReason.h"
#include "platform/LargeBuffer.h"

// The whole file in memory; nodes point into it.
class VrmlSourceText {
 public:
  // Reads the file (a UTF-8 byte-order mark skipped). False when it cannot be
  // opened or read; `reason` says why.
  bool Load(const std::string& path, FailureReason& reason);
  std::string_view Text() const { return text_; }
  // Turns line breaks, tabs, commas and comments outside quoted strings into
  // blanks, so that the words of a statement stand between blanks alone.
  void BlankSeparators();

 private:
  mirvex::LargeBuffer storage_;
  std::string_view text_;
};

// Hands out the tokens of a text whose separators are blanks: a bracket
// ('[', ']', '{', '}'), a quoted string with its quotes (to the end of the
// text when it is not closed), or a word up to the next blank, bracket or
// quote.
class VrmlTokenReader {
 public:
  explicit VrmlTokenReader(std::string_view text) : text_(text) {}
  // The next token; false at the end of the text.
  bool Next(std::string_view& token);

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// One bracketed node: the statement in front of its opening bracket, the
// statements inside it that open no bracket, and its child nodes.
struct VrmlNode {
  std::string_view Name;
  std::vector<std::string_view> ValueLines;
  std::vector<std::unique_ptr<VrmlNode>> Children;
};

// Deepest node nesting that is read; deeper files fail.
constexpr int kMaxVrmlDepth = 1000;

// Fills `node` from the tokens until the token that closes it (or the end of
// the text). `depth` is the node's nesting level; false when a child would
// pass `maxDepth`.
bool BuildVrmlNodeTree(VrmlTokenReader& tokens, VrmlNode& node, int depth, int maxDepth);

// White space of both ends removed.
std::string_view TrimVrmlText(std::string_view text);

// A node's type: the last word of its name, the word in front of its opening
// bracket ('Group' of 'DEF myShape_18 Group', 'Shape' of 'children Shape',
// 'coordIndex' of a field's list). A DEF name never is the type.
std::string_view VrmlNodeType(std::string_view name);
