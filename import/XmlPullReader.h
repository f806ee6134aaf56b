#pragma once
// A streaming XML reader over text in memory: start tags with their
// attributes, end tags and character data are handed out one at a time as
// views into the text, so memory stays that of the text itself. Comments,
// processing instructions and the document type are skipped; CDATA sections
// are character data. End tags must match, nesting is limited.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XmlPullReader {
 public:
  enum class Event { StartTag, EndTag, Text, End, Error };

  explicit XmlPullReader(std::string_view text) : text_(text) {}

  // The next event. A self-closing tag gives a StartTag, then an EndTag.
  // After End or Error every call gives the same again.
  Event Next();

  // Of the last StartTag or EndTag.
  std::string_view Name() const { return name_; }
  // An attribute of the last StartTag, with its character and entity
  // references decoded; false when the tag doesn't have it.
  bool Attribute(std::string_view name, std::string& value) const;
  // Of the last Text event (entity references not decoded).
  std::string_view Text() const { return chars_; }
  // Open elements, the current one included.
  size_t Depth() const { return open_.size(); }
  // Where and why reading stopped, after Error ("line 3: ...").
  const std::string& ErrorText() const { return error_; }

  static constexpr size_t kMaxDepth = 256;

 private:
  Event Fail(const char* why);
  bool SkipPast(std::string_view terminator);
  bool ReadStartTag();
  bool ReadEndTag();

  std::string_view text_;
  size_t pos_ = 0;
  std::string_view name_;
  std::string_view chars_;
  std::vector<std::pair<std::string_view, std::string_view>> attributes_;
  std::vector<std::string_view> open_;
  bool pendingEnd_ = false;  // a self-closing tag still owes its EndTag
  bool rootClosed_ = false;
  bool done_ = false;
  Event last_ = Event::Text;
  std::string error_;
};
