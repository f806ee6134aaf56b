/*
 * Reads an IGES file section by section into a directory of entries, then hands the entries not
 * marked consumed to the converter, which appends geometry to the caller's list. Read drives the
 * order: global section, directory, splitting of the parameter lines into tokens, PrepareEntities,
 * conversion. Directory entries hold index ranges into shared token arrays, and IgesParameters
 * walks such a range as a cursor. PrepareEntities has to finish before the first conversion,
 * because an entry may be marked consumed, or given trimming loops, by one that stands later in
 * the directory.
 */
#include "IgesReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <set>

#include "CGeometry.h"
#include "GeometryModel.h"
#include "IgesEntityConverter.h"
#include "platform/NumberText.h"
#include "util/MatrixRoutines.h"

namespace {

constexpr int kDataColumns = 72;       // columns 1 to 72 hold the data
constexpr int kSectionColumn = 72;     // 0-based column of the section letter
constexpr int kMaxValueLength = 128;   // longer values are refused
constexpr int kMaxCompositeDepth = 8;  // composite curves inside composite curves

// A line without column 73 gives '\0', which matches no section. A line that passes as 'P'
// therefore has more than 72 characters, and TokeniseParameters relies on this when it indexes
// column 65 directly.
char SectionOf(const std::string& line) {
  return line.size() > static_cast<size_t>(kSectionColumn) ? line[kSectionColumn] : '\0';
}

// Field k (1-based, 8 columns each) of a directory line as an integer; blanks
// are removed, no digits gives 0.
int32_t DirectoryField(const std::string& line, int k) {
  char digits[9];
  int n = 0;
  // Field 5 starts at 8 * 4 = 32 and covers the 0-based columns 32 to 39. A line that ends earlier
  // just yields fewer digits.
  const size_t from = static_cast<size_t>(8 * (k - 1));
  for (size_t c = from; c < from + 8 && c < line.size(); ++c)
    if (line[c] != ' ') digits[n++] = line[c];
  const long long v = mirvex::ParseIntC(digits, digits + n);
  return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The entry's pointer in columns 65 (0-based `from`) to 72 of a parameter
// line.
long long ParameterLineNumber(const char* line, int64_t length, int64_t from) {
  char digits[9];
  int n = 0;
  // From 64 at most eight characters are copied, from 65 at most seven, so the buffer suffices for
  // either start.
  for (int64_t c = from; c < 72 && c < length; ++c)
    if (line[c] != ' ') digits[n++] = line[c];
  return mirvex::ParseIntC(digits, digits + n);
}

// Columns 66 to 72 hold a number right after a delimiter in column 65:
// blanks, then digits, then nothing else.
bool PointerAfterColumn65(const char* line, int64_t length) {
  int64_t c = 65;
  while (c < 72 && c < length && line[c] == ' ') ++c;
  const int64_t digitsFrom = c;
  while (c < 72 && c < length && line[c] >= '0' && line[c] <= '9') ++c;
  // At least one digit is needed, and the digits must reach column 72 or the end of the line. "
  // 57" passes; "  5 7  " stops at the blank after the 5 and is refused.
  return c > digitsFrom && c == std::min<int64_t>(72, length);
}

// Copies the value without blanks into out (kMaxValueLength + 1 bytes);
// false when it is longer.
bool CompactValue(const char* text, int32_t length, char* out, int& n) {
  n = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == ' ') continue;
    // Blanks are passed over before this test, so only kept characters count: 128 fit, with the
    // last byte left for the terminator, and a 129th refuses the value. A refused value leaves out
    // unterminated.
    if (n >= kMaxValueLength) return false;
    out[n++] = text[i];
  }
  out[n] = '\0';
  return true;
}

// Entity types that are left out when not converted: all but those drawn
// through others (composite curves by their members, boundaries and curves
// on surfaces by their faces, definitions by their instances) and those
// that hold no geometry (transformations, finite-element results, tables,
// properties, associativities, views and drawings).
bool CountedWhenLeftOut(int32_t type) {
  switch (type) {
    case 0: case 102: case 124: case 138: case 141: case 142: case 143: case 144: case 146: case 148:
    case 402: case 404: case 406: case 410: case 422:
      return false;
    default:
      // The range 300 to 399 goes uncounted as a whole, which covers definitions such as 308; an
      // instance 408 or a shell 514 is counted.
      return type < 300 || type > 399;
  }
}

}  // namespace

// ---- IgesParameters

bool IgesParameters::Next(const char*& text, int32_t& length) {
  if (at_ >= static_cast<int64_t>(count_)) return false;
  // The text points into the shared character buffer and has no terminator, so it is usable only
  // together with its length.
  text = base_ + begins_[at_];
  length = lengths_[at_];
  ++at_;
  return true;
}

bool IgesParameters::Skip(int64_t n) {
  if (n < 0 || n > Left()) {
    // A skip that cannot be made moves the cursor to the end, so that later reads fail too instead
    // of taking values from the wrong position. With 3 values left, Skip(4) leaves none.
    at_ = count_;
    return false;
  }
  at_ += n;
  return true;
}

bool IgesParameters::NextCompact(char* buffer, int& n) {
  const char* text = nullptr;
  int32_t length = 0;
  return Next(text, length) && CompactValue(text, length, buffer, n);
}

bool IgesParameters::Real(double& value) {
  char buffer[kMaxValueLength + 1];
  int n = 0;
  if (!NextCompact(buffer, n)) return false;
  // An omitted value, as between two adjacent delimiters, is a valid 0.0 and not a failure.
  if (n == 0) {
    value = 0.0;
    return true;
  }
  // Fortran writes double precision exponents with D, which the C style parser does not take as an
  // exponent: 1.5D3 becomes 1.5e3.
  for (int i = 0; i < n; ++i)
    if (buffer[i] == 'D' || buffer[i] == 'd' || buffer[i] == 'E') buffer[i] = 'e';
  const char* stop = buffer;
  value = mirvex::ParseDoubleC(buffer, buffer + n, &stop);
  // Text in which no number starts leaves stop at the buffer's beginning and is refused, as is a
  // result that is infinite or not a number.
  return stop != buffer && std::isfinite(value);
}

bool IgesParameters::Integer(int32_t& value) {
  char buffer[kMaxValueLength + 1];
  int n = 0;
  if (!NextCompact(buffer, n)) return false;
  const long long v = mirvex::ParseIntC(buffer, buffer + n);
  // Out of range values are refused here, where DirectoryField clamps them: a clamped pointer or
  // count would look valid and lead to the wrong data.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// ---- IgesReader

int32_t IgesReader::EntryOfPointer(int64_t pointer) const {
  // Callers tell two failures apart: -1 is a null pointer, which may be legitimate, and -2 is one
  // that cannot name an entry. Each entry takes two directory lines and is named by the odd number
  // of the first, so 7 gives entry 3, while 8 gives -2.
  if (pointer == 0) return -1;
  if (pointer < 0 || pointer % 2 == 0) return -2;
  const int64_t entry = (pointer - 1) / 2;
  return entry < static_cast<int64_t>(Directory.size()) ? static_cast<int32_t>(entry) : -2;
}

bool IgesReader::Parameters(int32_t entry, IgesParameters& params) const {
  if (entry < 0 || static_cast<size_t>(entry) >= Directory.size()) return false;
  const IgesDirectoryEntry& e = Directory[static_cast<size_t>(entry)];
  // The sum is made in 64 bits because two 32-bit values could wrap and pass the check. An entry
  // without tokens has no parameters to read.
  if (e.TokenCount == 0 || static_cast<uint64_t>(e.FirstToken) + e.TokenCount > tokenBegins_.size()) return false;
  // Token positions are offsets into the whole file in memory mode and into the arena otherwise,
  // as TokeniseParameters stored them, so the base must follow the same switch.
  const char* base = MemoryMode ? Data().data() : arena_.data();
  params = IgesParameters(base, tokenBegins_.data() + e.FirstToken, tokenLengths_.data() + e.FirstToken,
                          e.TokenCount);
  int32_t type = 0;
  // The first parameter repeats the entity type. Comparing it catches a block paired with the
  // wrong directory entry, and reading it leaves the cursor on the first parameter after the type.
  return params.Integer(type) && type == e.EntityType;
}

int32_t IgesReader::BaseSurfaceOf(int32_t entry) const {
  if (entry < 0 || static_cast<size_t>(entry) >= Directory.size()) return -1;
  const int32_t type = Directory[static_cast<size_t>(entry)].EntityType;
  IgesParameters p;
  int32_t pointer = 0;
  if ((type != 143 && type != 144) || !Parameters(entry, p)) return -1;
  // A 143 entry has a type value before its surface pointer; a 144 entry starts with the pointer.
  if (type == 143 && !p.Skip(1)) return -1;
  if (!p.Integer(pointer)) return -1;
  // Both failure values of EntryOfPointer become -1, so callers have one value for "no surface".
  return std::max(EntryOfPointer(pointer), int32_t{-1});
}

bool IgesReader::ReadGlobalSection() {
  Rewind();
  std::string text;
  bool inside = false;
  while (ReadLine()) {
    if (SectionOf(CurrentLine) == 'G') {
      inside = true;
      // The data columns are joined without a separator, because a string may run on from one line
      // to the next.
      text.append(CurrentLine, 0, kDataColumns);
    } else if (inside) {
      break;
    }
  }
  // Parameters separated by ',' or ';'; nH introduces n characters of text.
  std::vector<std::string> values;
  size_t i = 0;
  std::string value;
  while (i < text.size() && values.size() < 25) {
    const char c = text[i];
    if (c == ',' || c == ';') {
      values.push_back(value);
      value.clear();
      ++i;
      continue;
    }
    // Only digits before the H make it a string count; an H inside other text is kept as a
    // character. In "1H,,1H;," the count 1 takes the comma after H as text, the next comma ends
    // the value, and the first two values are "," and ";".
    if (c == 'H' && !value.empty() &&
        std::all_of(value.begin(), value.end(), [](char d) { return (d >= '0' && d <= '9') || d == ' '; })) {
      const long long count = mirvex::ParseIntC(value);
      const size_t left = text.size() - (i + 1);
      // The count comes from the file, so it is cut to the text that remains; a zero or negative
      // count gives an empty string.
      const size_t n = count > 0 ? std::min<size_t>(static_cast<size_t>(count), left) : 0;
      value.assign(text, i + 1, n);
      i += 1 + n;
      // Up to the delimiter after the string.
      while (i < text.size() && text[i] != ',' && text[i] != ';') ++i;
      continue;
    }
    if (c != ' ') value.push_back(c);
    ++i;
  }
  if (!value.empty()) values.push_back(value);
  // Positions are 1-based, and one past the values read gives null, so the member it would set
  // keeps its present content.
  auto at = [&](size_t k) -> const std::string* { return k >= 1 && k <= values.size() ? &values[k - 1] : nullptr; };
  if (const std::string* s = at(3)) ProductIdentification = *s;
  if (const std::string* s = at(4)) GlobalFileName = *s;
  if (const std::string* s = at(6)) PreprocessorVersion = *s;
  // An empty unit or resolution is treated like an absent one and does not overwrite the member.
  if (const std::string* s = at(15); s && !s->empty()) UnitName = *s;
  if (const std::string* s = at(19); s && !s->empty()) {
    std::string number = *s;
    MinimumResolution = ParseFortranDouble(number);
  }
  return true;
}

bool IgesReader::ReadDirectory() {
  Directory.clear();
  parameterStart_ = -1;
  parameterLine_ = 1;
  Rewind();
  bool started = false;
  bool haveFirst = false;
  IgesDirectoryEntry pending;
  while (ReadLine()) {
    const char section = SectionOf(CurrentLine);
    if (section == 'D') {
      started = true;
      if (!haveFirst) {
        pending = IgesDirectoryEntry();
        pending.EntityType = DirectoryField(CurrentLine, 1);
        pending.Level = DirectoryField(CurrentLine, 5);
        pending.TransformationPointer = DirectoryField(CurrentLine, 7);
        haveFirst = true;
      } else {
        // The second line of an entry holds fields 11 to 20, so field 15 of the entry is field 5
        // of this line.
        pending.FormNumber = DirectoryField(CurrentLine, 15 - 10);
        Directory.push_back(std::move(pending));
        haveFirst = false;
      }
    } else if (section == 'P' && started) {
      parameterStart_ = LineStart;
      break;
    }
    ++parameterLine_;
  }
  if (!started) {
    Failure.Fail(FailureCode::IgesNoDirectory);
    return false;
  }
  // An odd number of directory lines leaves an entry half read. Continuing would shift the pairing
  // of lines and entries.
  if (haveFirst) {
    Failure.Fail(FailureCode::IgesDirectoryIncomplete);
    return false;
  }
  if (parameterStart_ < 0) {
    Failure.Fail(FailureCode::IgesNoParameterData);
    return false;
  }
  return TokeniseParameters();
}

// Cuts the parameter lines into tokens and gives each directory entry its range. Blocks are paired
// with entries by order: a change of the pointer number starts the next block, and block k belongs
// to entry k. The number itself is never looked up; a mismatch shows when Parameters compares the
// entity types.
bool IgesReader::TokeniseParameters() {
  tokenBegins_.clear();
  tokenLengths_.clear();
  arena_.clear();
  Bounded = false;
  Seek(parameterStart_);
  size_t block = 0;
  bool open = false;
  long long number = 0;
  auto close = [&](int64_t end) {
    if (!open) return;
    if (block < Directory.size()) {
      IgesDirectoryEntry& e = Directory[block];
      e.BlockEnd = end;
      // The count is whatever was appended since the block opened, so a block must be closed
      // before tokens of the next one are stored.
      e.TokenCount = static_cast<uint32_t>(tokenBegins_.size() - e.FirstToken);
    }
    ++block;
    open = false;
  };
  // One less than the first line, since the loop counts up before it uses the number.
  int64_t lineNumber = parameterLine_ - 1;
  while (ReadLine()) {
    ++lineNumber;
    if (SectionOf(CurrentLine) != 'P') {
      close(LineStart);
      continue;
    }
    // Column 65 starts the entry's pointer field. A writer that ends the
    // line's data with a delimiter there leaves the pointer in 66 to 72.
    const char column65 = CurrentLine[64];
    int64_t pointerFrom = 64;
    if (column65 != ' ' && (column65 < '0' || column65 > '9')) {
      if ((column65 != ',' && column65 != ';') || !PointerAfterColumn65(CurrentLine.data(), LineLength)) {
        Failure.Fail(FailureCode::IgesColumn65, std::to_string(lineNumber) + "\n" + column65);
        return false;
      }
      pointerFrom = 65;
    }
    const long long n = ParameterLineNumber(CurrentLine.data(), LineLength, pointerFrom);
    // The old block is closed before the new one opens on the same line: its end is the start of
    // this line, and the next FirstToken then equals its token end.
    if (open && n != number) close(LineStart);
    if (!open) {
      if (block < Directory.size()) {
        IgesDirectoryEntry& e = Directory[block];
        e.BlockStart = LineStart;
        e.FirstToken = static_cast<uint32_t>(tokenBegins_.size());
      }
      number = n;
      open = true;
    }
    if (block >= Directory.size()) continue;  // blocks without an entry are not read
    int64_t base = LineStart;
    if (!MemoryMode) {
      // Without the whole file in memory the current line is overwritten by the next read, so its
      // data is copied. The base is taken before the append and is thus where this line begins in
      // the arena.
      base = static_cast<int64_t>(arena_.size());
      arena_.append(CurrentLine, 0, kDataColumns);
    }
    // Values end at ',' or ';'; the text after the line's last delimiter
    // (the sequence number in columns 65 to 72) belongs to no value.
    const char* line = CurrentLine.data();
    const int64_t end = std::min<int64_t>(LineLength, kDataColumns);
    int64_t start = 0;
    // "110,0.,1.;" gives the tokens (0, 3), (4, 2) and (7, 2) as start and length. Two adjacent
    // delimiters give a token of length 0, which keeps the positions of the later parameters
    // right.
    for (int64_t c = 0; c < end; ++c) {
      if (line[c] != ',' && line[c] != ';') continue;
      // FirstToken is a 32-bit index, so the token array must not outgrow it.
      if (tokenBegins_.size() >= std::numeric_limits<uint32_t>::max()) {
        Failure.Fail(FailureCode::IgesTooLarge);
        return false;
      }
      tokenBegins_.push_back(base + start);
      tokenLengths_.push_back(static_cast<int32_t>(c - start));
      start = c + 1;
    }
  }
  // A file that ends in its parameter section has no following line to close the last block.
  close(Position);
  return true;
}

bool IgesReader::ReadTransformation(int32_t pointer, double matrix[16]) {
  Matrix4SetIdentity(matrix);
  int32_t entry = EntryOfPointer(pointer);
  // A null pointer returns false as well, with the identity already in place, so the matrix is
  // usable after any failure.
  if (entry < 0) return false;
  double result[16];
  Matrix4SetIdentity(result);
  std::vector<int32_t> chain;
  while (entry >= 0) {
    // The links come from the file and may lead back to an earlier matrix, which would keep this
    // loop running for ever.
    if (std::find(chain.begin(), chain.end(), entry) != chain.end()) return false;  // a cycle
    chain.push_back(entry);
    const IgesDirectoryEntry& e = Directory[static_cast<size_t>(entry)];
    if (e.EntityType != 124) return false;
    IgesParameters p;
    if (!Parameters(entry, p)) return false;
    double m[16];
    Matrix4SetIdentity(m);
    // Twelve values are read row by row, three of rotation and one of translation, into
    // column-major storage: the fourth value goes to m[12]. The last row stays that of the
    // identity.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        if (!p.Real(m[r + 4 * c])) return false;
    // The matrix that points further acts after this one.
    Matrix4Multiply(m, result);
    std::memcpy(result, m, sizeof(result));
    entry = EntryOfPointer(e.TransformationPointer);
    // A null pointer ends the chain normally; a broken one refuses it all, since a partial product
    // would place the geometry wrongly.
    if (entry == -2) return false;
  }
  std::memcpy(matrix, result, sizeof(result));
  return true;
}

int32_t IgesReader::GetLayerNumber(int32_t level) {
  auto found = LevelMap.find(level);
  if (found != LevelMap.end()) return found->second;
  // Layers are numbered in the order in which levels are first asked for: if level 40 comes first
  // it becomes layer 0, named "Layer1". The number is the map's size, so it has to be taken before
  // the level is added.
  const int32_t n = static_cast<int32_t>(LevelMap.size());
  if (Layers) Layers->Add(n, mirvex::FormatC("Layer%d", n + 1));
  LevelMap.emplace(level, n);
  return n;
}

bool IgesReader::CollectCurveMembers(int32_t entry, std::vector<int32_t>& members, int depth) {
  if (entry < 0 || static_cast<size_t>(entry) >= Directory.size()) return false;
  // A single curve is its own only member and needs neither the cache nor the budget.
  if (Directory[static_cast<size_t>(entry)].EntityType != 102) {
    std::set<int32_t> expanded;
    return CollectCurveMembers(entry, members, depth, expanded);
  }
  auto found = compositeMembers_.find(entry);
  if (found == compositeMembers_.end()) {
    std::vector<int32_t> own;
    std::set<int32_t> expanded;
    // The refusal is stored as an empty list, so that a bad composite used by many boundaries is
    // expanded only once. A composite that lists no members ends up the same and is refused below.
    if (!CollectCurveMembers(entry, own, depth, expanded)) own.clear();  // refused: no members
    found = compositeMembers_.emplace(entry, std::move(own)).first;
  }
  if (found->second.empty()) return false;
  // Members are charged on every use, not just on the first expansion, because each use copies
  // them. One large composite named by many boundaries would otherwise grow without bound. The
  // flag outlives this call and makes Read refuse the file.
  compositeMembersUsed_ += static_cast<int64_t>(found->second.size());
  if (compositeMembersUsed_ > kMaxCompositeMembers) {
    compositesTooLarge_ = true;
    return false;
  }
  members.insert(members.end(), found->second.begin(), found->second.end());
  return true;
}

bool IgesReader::CollectCurveMembers(int32_t entry, std::vector<int32_t>& members, int depth,
                                     std::set<int32_t>& expanded) const {
  if (entry < 0 || static_cast<size_t>(entry) >= Directory.size()) return false;
  if (Directory[static_cast<size_t>(entry)].EntityType != 102) {
    members.push_back(entry);
    return true;
  }
  // Each composite curve is expanded once: a repeat is a cycle or a
  // multiplication of work.
  if (depth >= kMaxCompositeDepth || !expanded.insert(entry).second) return false;
  IgesParameters p;
  int32_t n = 0;
  if (!Parameters(entry, p) || !p.Integer(n) || n < 0 || n > p.Left()) return false;
  for (int32_t k = 0; k < n; ++k) {
    int32_t pointer = 0;
    if (!p.Integer(pointer)) return false;
    // A null or broken pointer is negative and is refused on entry to the call. Members gathered
    // so far stay in the list, so the caller must discard it on failure.
    if (!CollectCurveMembers(EntryOfPointer(pointer), members, depth + 1, expanded)) return false;
  }
  return true;
}

namespace {

// Appends the members to the loop's list, in reverse order when the
// boundary member runs backwards.
void AppendMembers(const std::vector<int32_t>& members, bool reversed, std::vector<int32_t>& list,
                   std::vector<uint8_t>& flags) {
  if (reversed) {
    // Members a, b, c of a boundary run backwards are stored as c, b, a, each flagged 1: both the
    // sequence and each curve's own direction turn round.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
      list.push_back(*it);
      flags.push_back(1);
    }
  } else {
    for (int32_t m : members) {
      list.push_back(m);
      flags.push_back(0);
    }
  }
}

}  // namespace

// Builds the loop of a 141 boundary and hangs it on the surface that the boundary itself names.
// The directory is changed only after everything has been read, so a refused boundary leaves its
// curves to be drawn on their own.
bool IgesReader::AttachBoundary(int32_t pointer) {
  const int32_t entry = EntryOfPointer(pointer);
  if (entry < 0 || Directory[static_cast<size_t>(entry)].EntityType != 141) return false;
  IgesParameters p;
  int32_t type = 0, pref = 0, surface = 0, n = 0;
  if (!Parameters(entry, p) || !p.Integer(type) || !p.Integer(pref) || pref != 3 || !p.Integer(surface) ||
      !p.Integer(n))
    return false;
  // Each curve needs at least three values: pointer, sense and image count. The product is made in
  // 64 bits so that a huge n cannot wrap past the check.
  if (n < 1 || static_cast<int64_t>(n) * 3 > p.Left()) return false;
  IgesTrimLoop loop;
  loop.ParameterComplete = true;
  std::vector<int32_t> consumed, members;
  for (int32_t k = 0; k < n; ++k) {
    int32_t curve = 0, sense = 0, count = 0;
    if (!p.Integer(curve) || !p.Integer(sense) || !p.Integer(count)) return false;
    if (count < 1 || count > p.Left()) return false;
    const bool reversed = sense == 2;
    members.clear();
    const int32_t modelEntry = EntryOfPointer(curve);
    if (!CollectCurveMembers(modelEntry, members, 0)) return false;
    consumed.push_back(modelEntry);
    consumed.insert(consumed.end(), members.begin(), members.end());
    AppendMembers(members, reversed, loop.ModelCurves, loop.ModelReversed);
    for (int32_t c = 0; c < count; ++c) {
      int32_t parameterPointer = 0;
      if (!p.Integer(parameterPointer)) return false;
      members.clear();
      const int32_t parameterEntry = EntryOfPointer(parameterPointer);
      if (!CollectCurveMembers(parameterEntry, members, 0)) return false;
      // Further images are not put in the loop but are still consumed, or they would be drawn as
      // separate curves.
      consumed.push_back(parameterEntry);
      consumed.insert(consumed.end(), members.begin(), members.end());
      // A curve with several images in the parameter plane uses the first.
      if (c == 0) AppendMembers(members, reversed, loop.ParameterCurves, loop.ParameterReversed);
    }
  }
  // Both the composites and their members are marked. The indexes are valid because
  // CollectCurveMembers has refused negative ones.
  for (int32_t c : consumed) Directory[static_cast<size_t>(c)].Consumed = 1;
  const int32_t target = EntryOfPointer(surface);
  if (target >= 0) {
    IgesDirectoryEntry& s = Directory[static_cast<size_t>(target)];
    // The first loop attached to a surface becomes its outer one, so the order in which boundaries
    // are attached matters.
    loop.Outer = s.Loops.empty();
    s.Loops.push_back(std::move(loop));
  }
  return true;
}

bool IgesReader::AttachCurveOnSurface(int32_t pointer, bool outer) {
  const int32_t entry = EntryOfPointer(pointer);
  if (entry < 0 || Directory[static_cast<size_t>(entry)].EntityType != 142) return false;
  IgesParameters p;
  int32_t creation = 0, surface = 0, parameterPointer = 0, modelPointer = 0;
  if (!Parameters(entry, p) || !p.Integer(creation) || (creation != 0 && creation != 1) || !p.Integer(surface) ||
      !p.Integer(parameterPointer) || !p.Integer(modelPointer))
    return false;
  IgesTrimLoop loop;
  loop.Outer = outer;
  std::vector<int32_t> consumed;
  const int32_t parameterEntry = EntryOfPointer(parameterPointer);
  const int32_t modelEntry = EntryOfPointer(modelPointer);
  // One of the two curves may be absent, but not both, and a pointer that is present must be
  // valid.
  if (parameterEntry == -2 || modelEntry == -2 || (parameterEntry < 0 && modelEntry < 0)) return false;
  std::vector<int32_t> members;
  if (parameterEntry >= 0) {
    if (!CollectCurveMembers(parameterEntry, members, 0)) return false;
    consumed.push_back(parameterEntry);
    consumed.insert(consumed.end(), members.begin(), members.end());
    AppendMembers(members, false, loop.ParameterCurves, loop.ParameterReversed);
    // Set only when parameter curves were collected; a loop with model curves alone keeps the
    // default.
    loop.ParameterComplete = true;
  }
  if (modelEntry >= 0) {
    members.clear();
    if (!CollectCurveMembers(modelEntry, members, 0)) return false;
    consumed.push_back(modelEntry);
    consumed.insert(consumed.end(), members.begin(), members.end());
    AppendMembers(members, false, loop.ModelCurves, loop.ModelReversed);
  }
  for (int32_t c : consumed) Directory[static_cast<size_t>(c)].Consumed = 1;
  const int32_t target = EntryOfPointer(surface);
  if (target >= 0) Directory[static_cast<size_t>(target)].Loops.push_back(std::move(loop));
  return true;
}

// Marks the entries that are drawn through others and attaches trimming loops, before anything is
// converted. A malformed entry is left at the point where it fails, and the others are still
// prepared.
void IgesReader::PrepareEntities() {
  const int32_t count = static_cast<int32_t>(Directory.size());
  for (int32_t i = 0; i < count; ++i) {
    IgesDirectoryEntry& e = Directory[static_cast<size_t>(i)];
    IgesParameters p;
    switch (e.EntityType) {
      case 118:
      case 120: {
        int32_t a = 0, b = 0;
        if (!Parameters(i, p) || !p.Integer(a) || !p.Integer(b)) break;
        const int32_t ea = EntryOfPointer(a), eb = EntryOfPointer(b);
        if (ea >= 0) Directory[static_cast<size_t>(ea)].Consumed = 1;
        if (eb >= 0) Directory[static_cast<size_t>(eb)].Consumed = 1;
        break;
      }
      case 122: {
        int32_t a = 0;
        if (!Parameters(i, p) || !p.Integer(a)) break;
        const int32_t ea = EntryOfPointer(a);
        if (ea >= 0) Directory[static_cast<size_t>(ea)].Consumed = 1;
        break;
      }
      case 308: {
        // A subfigure definition is drawn where its instances (408) place
        // it, not on its own: nor is the surface a member trims.
        int32_t n = 0;
        if (!Parameters(i, p) || !p.Skip(2) || !p.Integer(n) || n < 0 || n > p.Left()) break;
        for (int32_t k = 0; k < n; ++k) {
          int32_t member = 0;
          if (!p.Integer(member)) break;
          const int32_t m = EntryOfPointer(member);
          if (m < 0) continue;
          Directory[static_cast<size_t>(m)].Consumed = 1;
          const int32_t base = BaseSurfaceOf(m);
          if (base >= 0) Directory[static_cast<size_t>(base)].Consumed = 1;
        }
        break;
      }
      case 143: {
        // The trimmed surface is drawn by converting its base surface, which carries the loops.
        // Marking comes before the parameters are read, so it holds for a malformed entry too.
        e.Consumed = 1;
        int32_t type = 0, surface = 0, n = 0;
        if (!Parameters(i, p) || !p.Integer(type) || type != 1 || !p.Integer(surface) || !p.Integer(n)) break;
        if (n < 0 || n > p.Left()) break;
        for (int32_t k = 0; k < n; ++k) {
          int32_t boundary = 0;
          if (!p.Integer(boundary)) break;
          AttachBoundary(boundary);  // a refused boundary is skipped alone
        }
        break;
      }
      case 144: {
        e.Consumed = 1;
        int32_t surface = 0, outer = 0, inner = 0;
        if (!Parameters(i, p) || !p.Integer(surface) || !p.Integer(outer) || (outer != 0 && outer != 1) ||
            !p.Integer(inner))
          break;
        // The outer pointer comes before the inner ones, so inner = 2 means three pointers and the
        // loop below runs from 0 to 2.
        if (inner < 0 || static_cast<int64_t>(inner) + 1 > p.Left()) break;
        for (int32_t k = 0; k <= inner; ++k) {
          int32_t curve = 0;
          if (!p.Integer(curve)) break;
          // With N1 = 0 the outer boundary is the surface's own; PTO is 0.
          if (curve > 0) AttachCurveOnSurface(curve, k == 0);
        }
        break;
      }
      default:
        break;
    }
  }
}

bool IgesReader::Read(GeometryList* target, LayerTable* layers, const std::string& path) {
  Failure.Reset();
  LeftOut.clear();
  compositeMembers_.clear();
  compositeMembersUsed_ = 0;
  compositesTooLarge_ = false;
  FileName = path;
  Target = target;
  Layers = layers;
  if (!Target) return false;
  try {
    if (!Open()) {
      Failure.Fail(FailureCode::OpenFailed);
      return false;
    }
    ReadGlobalSection();
    if (!ReadDirectory()) {
      Close();
      return false;
    }
    PrepareEntities();
    // Boundaries left out for the budget would leave faces silently
    // untrimmed; nothing is converted.
    if (compositesTooLarge_) {
      Close();
      Failure.Fail(FailureCode::IgesCompositesTooLarge);
      return false;
    }
    IgesEntityConverter converter(*this);
    const int32_t count = static_cast<int32_t>(Directory.size());
    // The loop stops as soon as a placement budget is passed; the refusal itself follows after the
    // file is closed.
    for (int32_t i = 0; i < count && !converter.PlacementsTooLarge(); ++i) {
      const IgesDirectoryEntry& e = Directory[static_cast<size_t>(i)];
      if (e.Consumed) continue;
      // One entry can make several entities. Those from this index on are the ones it added.
      const int32_t before = Target->Count();
      // A shell is kept as an empty B-rep: its faces, loops, edges and
      // vertices are not read.
      const bool converted = converter.Convert(i);
      if ((!converted || e.EntityType == 514) && CountedWhenLeftOut(e.EntityType)) {
        std::string kind = std::to_string(e.EntityType);
        if (e.FormNumber != 0) kind += " (form " + std::to_string(e.FormNumber) + ")";
        CountLeftOut(LeftOut, LeftOutForm::IgesEntity, kind);
      }
      if (!converted) continue;
      // Named in messages by the sequence number of its directory entry.
      for (int32_t k = before; k < Target->Count(); ++k) {
        CGeometry* made = Target->At(k);
        // Entities that already have a source keep it, so the number of this entry does not
        // replace a more exact one.
        if (made->SourceForm != EntitySourceForm::None) continue;
        made->SourceForm = EntitySourceForm::IgesEntry;
        // The inverse of EntryOfPointer: entry 3 is named "7". The product is made in 64 bits to
        // avoid overflow.
        made->Source = std::to_string(2 * static_cast<int64_t>(i) + 1);
      }
    }
    Close();
    // A drawing its placements would multiply past the budget is refused
    // whole rather than shown with the instances that happened to fit.
    if (converter.PlacementsTooLarge()) {
      const FailureReason why = converter.PlacementFailure();
      Failure.Fail(why.Code, why.Detail);
      return false;
    }
    if (Target->Empty()) {
      Failure.Fail(FailureCode::IgesNothingConverted);
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    Close();
    Failure.Fail(FailureCode::OutOfMemory);
    return false;
  } catch (const std::exception&) {
    Close();
    Failure.Fail(FailureCode::IgesReadAborted);
    return false;
  }
}
