#include "VrmlTokenizer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/RegularFile.h"

namespace {

bool IsBracket(char c) { return c == '[' || c == ']' || c == '{' || c == '}'; }
bool IsOpening(char c) { return c == '[' || c == '{'; }
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The end of the quoted string that starts at `i`: past its closing quote, or
// the end of the text.
size_t StringEnd(std::string_view text, size_t i) {
  for (++i; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;  // an escaped quote or backslash
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

// A word that is a value: a number or one of the keywords that stand for one.
bool IsValueWord(std::string_view w) {
  const char c = w[0];
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '"') return true;
  return w == "TRUE" || w == "FALSE" || w == "NULL";
}

// The tokens of one statement, and what the statement takes next: a field
// name takes a value (numbers, strings, a node type, USE or DEF words, a
// bracket); once it has its value, the next word starts the next statement.
class Statement {
 public:
  bool Empty() const { return begin_ == nullptr; }
  std::string_view Text() const {
    return Empty() ? std::string_view() : std::string_view(begin_, static_cast<size_t>(end_ - begin_));
  }
  void Clear() { begin_ = end_ = nullptr, state_ = State::Done, route_ = 0; }

  // Whether the word belongs to a new statement rather than to this one.
  bool EndsBefore(std::string_view word) const {
    if (Empty()) return false;
    if (IsValueWord(word)) return state_ == State::Done;
    return state_ == State::Done || state_ == State::Values || state_ == State::TypeName;
  }

  void Add(std::string_view word) {
    if (Empty()) begin_ = word.data();
    end_ = word.data() + word.size();
    if (IsValueWord(word)) {
      if (state_ != State::Route) state_ = State::Values;
      else Step();
      return;
    }
    switch (state_) {
      case State::Done:  // the first word
        state_ = word == "DEF" ? State::DefName : word == "USE" ? State::UseName
                 : word == "ROUTE"                              ? State::Route
                                                                : State::Field;
        if (state_ == State::Route) route_ = 3;
        break;
      case State::Field:
        state_ = word == "DEF"                    ? State::DefName
                 : word == "USE" || word == "IS" ? State::UseName
                                                  : State::Type;
        break;
      case State::DefName: state_ = State::DefType; break;
      case State::DefType: state_ = State::Type; break;
      case State::Type: state_ = State::TypeName; break;
      case State::UseName: state_ = State::Done; break;
      case State::Route: Step(); break;
      case State::Values:
      case State::TypeName: break;  // EndsBefore started a new statement
    }
  }

 private:
  // Field: a field name (or a node type) waits for its value or bracket.
  // Type: a node type, or an interface declaration's type, takes its
  // bracket or one more word (the declared name, TypeName). Route: the words
  // of a ROUTE still to come.
  enum class State { Done, Field, DefName, DefType, UseName, Type, TypeName, Values, Route };
  void Step() {
    if (--route_ <= 0) state_ = State::Done;
  }

  const char* begin_ = nullptr;
  const char* end_ = nullptr;
  State state_ = State::Done;
  int route_ = 0;
};

}  // namespace

std::string_view TrimVrmlText(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsWhite(text[b])) ++b;
  while (e > b && IsWhite(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string_view VrmlNodeType(std::string_view name) {
  name = TrimVrmlText(name);
  size_t start = name.size();
  while (start > 0 && !IsWhite(name[start - 1])) --start;
  return name.substr(start);
}

bool VrmlSourceText::Load(const std::string& path, FailureReason& reason) {
  text_ = std::string_view();
  const int fd = mirvex::OpenRegularFile(path);
  if (fd < 0) {
    reason = FailureReason(FailureCode::OpenFailed);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) {
    ::close(fd);
    reason = FailureReason(FailureCode::VrmlCannotRead);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > SIZE_MAX || !storage_.Allocate(static_cast<size_t>(size))) {
    ::close(fd);
    reason = FailureReason(FailureCode::VrmlTooLargeFile);
    return false;
  }
  char* data = storage_.Data();
  uint64_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, static_cast<size_t>(std::min<uint64_t>(size - done, 1u << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint64_t>(n);
  }
  ::close(fd);
  if (done != size) {
    storage_.Release();
    reason = FailureReason(FailureCode::VrmlCannotRead);
    return false;
  }
  text_ = std::string_view(data, static_cast<size_t>(size));
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  return true;
}

void VrmlSourceText::BlankSeparators() {
  char* data = storage_.Data() + (text_.data() - storage_.Data());
  const size_t n = text_.size();
  size_t i = 0;
  while (i < n) {
    const char c = data[i];
    if (c == '"') {
      i = StringEnd(text_, i);
    } else if (c == '#') {
      for (; i < n && data[i] != '\n' && data[i] != '\r'; ++i) data[i] = ' ';
    } else {
      if (c == ',' || (c != ' ' && IsWhite(c))) data[i] = ' ';
      ++i;
    }
  }
}

bool VrmlTokenReader::Next(std::string_view& token) {
  while (position_ < text_.size() && text_[position_] == ' ') ++position_;
  if (position_ >= text_.size()) return false;
  const size_t start = position_;
  const char c = text_[position_];
  if (IsBracket(c)) {
    position_ = start + 1;
  } else if (c == '"') {
    position_ = StringEnd(text_, start);
  } else {
    while (position_ < text_.size() && text_[position_] != ' ' && !IsBracket(text_[position_]) &&
           text_[position_] != '"')
      ++position_;
  }
  token = text_.substr(start, position_ - start);
  return true;
}

bool BuildVrmlNodeTree(VrmlTokenReader& tokens, VrmlNode& node, int depth, int maxDepth) {
  Statement statement;
  auto flush = [&] {
    if (!statement.Empty()) node.ValueLines.push_back(statement.Text());
    statement.Clear();
  };
  std::string_view t;
  while (tokens.Next(t)) {
    if (IsOpening(t[0])) {
      if (depth + 1 > maxDepth) return false;
      auto child = std::make_unique<VrmlNode>();
      child->Name = statement.Text();
      statement.Clear();
      VrmlNode* c = child.get();
      node.Children.push_back(std::move(child));
      if (!BuildVrmlNodeTree(tokens, *c, depth + 1, maxDepth)) return false;
    } else if (IsBracket(t[0])) {
      flush();
      return true;
    } else {
      if (statement.EndsBefore(t)) flush();
      statement.Add(t);
    }
  }
  flush();
  return true;
}
