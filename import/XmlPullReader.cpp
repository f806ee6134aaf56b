/*
 * Walks a text view once from front to back and turns it into events; a cursor, a stack of open
 * element names and a few flags are its whole state. Next looks at the characters under the cursor
 * and lets the tag readers move it past a tag, or Fail end the walk for good. Names, raw attribute
 * values and character data are views, so the caller's text must outlive the reader. References in
 * attribute values are decoded into a copy only when Attribute asks for one.
 */
#include "XmlPullReader.h"

#include <algorithm>
#include <cstring>

#include "platform/TextEncoding.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return !IsSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// Works in one pass, so a decoded '&' isn't looked at again: "&amp;lt;" gives "&lt;". A reference
// it doesn't know stays in the result as written.
std::string DecodeReferences(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const size_t semi = raw.find(';', i);
    // A ';' more than 12 characters on is not taken to belong to this '&', which then stands for
    // itself.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += raw[i];
      continue;
    }
    const std::string_view ref = raw.substr(i + 1, semi - i - 1);
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      uint32_t cp = 0;
      // "&#x;" has no digit and would otherwise decode to code point 0.
      bool ok = ref.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; ok && k < ref.size(); ++k) {
        const char c = ref[k];
        int d = c >= '0' && c <= '9' ? c - '0' : -1;
        if (hex && d < 0) d = c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        // The bound is tested before each further digit, so cp can't wrap around in 32 bits; the
        // value after the last digit is tested below. "&#x41;" gives 4, then 4 * 16 + 1 = 65, an
        // 'A'.
        ok = d >= 0 && cp <= 0x10FFFF;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(std::max(d, 0));
      }
      if (!ok || cp > 0x10FFFF) {
        out.append(raw.substr(i, semi - i + 1));
      } else {
        mirvex::AppendUtf8(out, cp);
      }
    } else {
      out.append(raw.substr(i, semi - i + 1));
    }
    i = semi;
  }
  return out;
}

}  // namespace

// Counts the line feeds before the cursor, a scan from the start of the text that is paid once,
// since done_ makes Next repeat the error.
XmlPullReader::Event XmlPullReader::Fail(const char* why) {
  const size_t at = std::min(pos_, text_.size());
  const size_t line = 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  error_ = "line " + std::to_string(line) + ": " + why;
  done_ = true;
  last_ = Event::Error;
  return last_;
}

// The cursor stays put when the terminator is missing, so the error names the line where the
// construct opened.
bool XmlPullReader::SkipPast(std::string_view terminator) {
  const size_t at = text_.find(terminator, pos_);
  if (at == std::string_view::npos) return false;
  pos_ = at + terminator.size();
  return true;
}

// The first attribute of that name wins, and `value` is left as it was when there is none.
bool XmlPullReader::Attribute(std::string_view name, std::string& value) const {
  for (const auto& [key, raw] : attributes_) {
    if (key == name) {
      value = DecodeReferences(raw);
      return true;
    }
  }
  return false;
}

bool XmlPullReader::ReadStartTag() {
  // pos_ is just past '<'.
  const size_t start = pos_;
  while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
  if (pos_ == start) return false;
  name_ = text_.substr(start, pos_ - start);
  attributes_.clear();
  // Each round meets either the end of the tag or one more name, '=' and quoted value, with white
  // space allowed around the '='.
  while (true) {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '>') {
      ++pos_;
      pendingEnd_ = false;
      return true;
    }
    if (c == '/') {
      if (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '>') return false;
      pos_ += 2;
      // Next pushes the name for this tag as for others; the flag makes its following call pop it
      // without reading text.
      pendingEnd_ = true;
      return true;
    }
    const size_t keyStart = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    if (pos_ == keyStart) return false;
    const std::string_view key = text_.substr(keyStart, pos_ - keyStart);
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '=') return false;
    ++pos_;
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) return false;
    const char quote = text_[pos_++];
    const size_t end = text_.find(quote, pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view value = text_.substr(pos_, end - pos_);
    // XML forbids '<' in an attribute value; the test also stops a value whose missing quote let
    // it run into a later tag.
    if (value.find('<') != std::string_view::npos) return false;
    attributes_.emplace_back(key, value);
    pos_ = end + 1;
  }
}

bool XmlPullReader::ReadEndTag() {
  // pos_ is just past "</".
  const size_t start = pos_;
  while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
  // An empty name passes here but can't match in Next, because open_ holds no empty names.
  name_ = text_.substr(start, pos_ - start);
  while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  if (pos_ >= text_.size() || text_[pos_] != '>') return false;
  ++pos_;
  return true;
}

XmlPullReader::Event XmlPullReader::Next() {
  if (done_) return last_;
  // name_ still holds the name of the self-closed element, as nothing was read since its StartTag.
  if (pendingEnd_) {
    pendingEnd_ = false;
    open_.pop_back();
    if (open_.empty()) rootClosed_ = true;
    return last_ = Event::EndTag;
  }
  while (true) {
    if (pos_ >= text_.size()) {
      if (!open_.empty()) return Fail("the document ends inside an element");
      if (!rootClosed_) return Fail("no element");
      done_ = true;
      return last_ = Event::End;
    }
    if (text_[pos_] != '<') {
      const size_t start = pos_;
      const size_t lt = text_.find('<', pos_);
      pos_ = lt == std::string_view::npos ? text_.size() : lt;
      chars_ = text_.substr(start, pos_ - start);
      if (open_.empty()) {
        // Only white space may lie outside the root element.
        for (char c : chars_)
          if (!IsSpace(c)) return Fail("text outside the root element");
        continue;
      }
      return last_ = Event::Text;
    }
    const std::string_view rest = text_.substr(pos_);
    // The longer openings are tested before "<!", whose skip would end at the first '>' inside a
    // comment or CDATA section.
    if (rest.compare(0, 4, "<!--") == 0) {
      pos_ += 4;
      if (!SkipPast("-->")) return Fail("a comment is not closed");
      continue;
    }
    if (rest.compare(0, 9, "<![CDATA[") == 0) {
      if (open_.empty()) return Fail("character data outside the root element");
      const size_t start = pos_ + 9;
      pos_ = start;
      if (!SkipPast("]]>")) return Fail("a CDATA section is not closed");
      // The 3 characters of "]]>" are left out: "<![CDATA[a<b]]>" gives "a<b".
      chars_ = text_.substr(start, pos_ - 3 - start);
      return last_ = Event::Text;
    }
    if (rest.compare(0, 2, "<?") == 0) {
      pos_ += 2;
      if (!SkipPast("?>")) return Fail("a processing instruction is not closed");
      continue;
    }
    if (rest.compare(0, 2, "<!") == 0) {
      pos_ += 2;
      if (!SkipPast(">")) return Fail("a declaration is not closed");
      continue;
    }
    if (rest.compare(0, 2, "</") == 0) {
      pos_ += 2;
      if (!ReadEndTag()) return Fail("a malformed end tag");
      if (open_.empty() || open_.back() != name_) return Fail("an end tag that doesn't match its start tag");
      open_.pop_back();
      if (open_.empty()) rootClosed_ = true;
      return last_ = Event::EndTag;
    }
    ++pos_;
    if (rootClosed_) return Fail("a second root element");
    if (!ReadStartTag()) return Fail("a malformed start tag");
    // Tested before the push, so open_ never holds more than kMaxDepth names.
    if (open_.size() >= kMaxDepth) return Fail("elements nested too deep");
    open_.push_back(name_);
    return last_ = Event::StartTag;
  }
}
