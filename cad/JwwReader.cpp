/*
 * Parses a JWW drawing from bytes into a JwwDocument and keeps the reason when that fails.
 * ReadFile loads the bytes and hands them to ReadBytes, which runs one ArchiveParser over them:
 * the header first, then the list of the drawing's objects, then the list of block definitions.
 * The order is fixed, because the format has no section offsets to seek by and both lists share
 * one index table. ObjectList decodes each tag and either reads a new object or copies an earlier
 * one; a block definition leads back into ObjectList for its own contents. The first failure stops
 * the whole parse.
 */
#include "JwwReader.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/RegularFile.h"
#include "platform/TextEncoding.h"

namespace {

// List stands for a block definition, the one kind that holds an object list of its own; the
// others are plain records.
enum class JwwClass { Line, Arc, Point, Text, Dimension, Solid, Insert, List };

// Matches the whole name, case included. On false cls is left as it was.
bool ClassFromName(const std::string& name, JwwClass& cls) {
  static const struct {
    const char* name;
    JwwClass cls;
  } kClasses[] = {
      {"CDataSen", JwwClass::Line},          {"CDataEnko", JwwClass::Arc},  {"CDataTen", JwwClass::Point},
      {"CDataMoji", JwwClass::Text},         {"CDataSunpou", JwwClass::Dimension},
      {"CDataSolid", JwwClass::Solid},       {"CDataBlock", JwwClass::Insert},
      {"CDataList", JwwClass::List},
  };
  for (const auto& c : kClasses) {
    if (name == c.name) {
      cls = c.cls;
      return true;
    }
  }
  return false;
}

// One slot of the archive's index table, shared by classes and objects
// through the whole file. Slot 0 is the null object.
struct IndexEntry {
  bool IsClass = false;
  // True by default so that the entry the constructor adds is the null object; code that fills any
  // other slot must clear it.
  bool IsNull = true;
  // For a class slot, the class it declares; for an object slot, the kind of list Position refers
  // to.
  JwwClass Class = JwwClass::Line;
  int32_t SetId = -1;    // objects: -1 the drawing, else the block definition
  size_t Position = 0;  // objects: in the list of their kind (definitions: in BlockDefs)
};

// The header fields and the object archive of a file in memory. Every read
// is checked against the bytes left first.
class ArchiveParser {
 public:
  // Borrows data without copying it, so the bytes must outlive the parser.
  ArchiveParser(JwwDocument& document, const uint8_t* data, size_t size)
      : doc_(document), data_(data), size_(size), budget_(JwwReader::RecordBudget(size)) {
    // Takes slot 0, so the first class in the file gets index 1, as the tags expect.
    entries_.emplace_back();
  }

  bool Header();
  // One object list into the drawing (-1) or a block definition; the block
  // list takes definitions only.
  bool ObjectList(int32_t setId, bool blockList, int depth);

  // These four describe the first failure; ReadBytes copies them out when a parse step returns
  // false.
  FailureCode Error = FailureCode::None;
  int64_t ErrorOffset = -1;
  uint64_t ErrorValue = 0;
  std::string ErrorName;

 private:
  // Returns false so that callers can record the failure and leave in one statement.
  bool Fail(FailureCode code, int64_t offset, uint64_t value = 0) {
    Error = code;
    ErrorOffset = offset;
    ErrorValue = value;
    return false;
  }
  // Cannot wrap, because pos_ moves forward only after a check and so never exceeds size_.
  size_t Left() const { return size_ - pos_; }
  // Compares n with what is left instead of adding it to pos_, so a huge n cannot overflow. On
  // failure pos_ stays put and becomes the reported offset.
  bool Need(size_t n) {
    if (n <= Left()) return true;
    return Fail(FailureCode::JwwTruncated, static_cast<int64_t>(pos_));
  }
  bool Skip(size_t n) {
    if (!Need(n)) return false;
    pos_ += n;
    return true;
  }
  // Unchecked reads; callers call Need first.
  uint8_t U8() { return data_[pos_++]; }
  uint16_t U16() {
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    // Least significant byte first, whatever the host's order: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 4;
    return v;
  }
  double F64() {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data_[pos_ + static_cast<size_t>(i)];
    pos_ += 8;
    double v;
    // The bits are assembled as an integer and then copied, which avoids an unaligned or aliased
    // read of a double.
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }

  bool StringLength(uint64_t& length, bool& utf16);
  bool String(std::string& out, bool* utf16Text = nullptr);
  bool EntityHeader(JwwEntityHeader& h);
  bool Line(JwwLine& r);
  bool Arc(JwwArc& r);
  bool Point(JwwPoint& r);
  bool Text(JwwText& r);
  bool Dimension(JwwDimension& r);
  bool Solid(JwwSolid& r);
  bool Insert(JwwBlockInsert& r);
  bool NewClass(int64_t tagOffset);
  bool Object(JwwClass cls, int32_t setId, int depth);
  bool BlockDef(int depth);
  bool CopyObject(const IndexEntry& entry, int32_t setId, int64_t tagAt);

  // A set id of 0 or more must name a definition already in BlockDefs; BlockDef ensures this by
  // appending the definition before reading its contents.
  JwwRecordSet& Set(int32_t setId) {
    return setId < 0 ? doc_.Records : doc_.BlockDefs[static_cast<size_t>(setId)].Records;
  }
  // Takes the next index for a new record of the set's list, then reads it.
  template <typename Record>
  bool AddRecord(JwwClass cls, int32_t setId, std::vector<Record>& (*list)(JwwRecordSet&),
                 bool (ArchiveParser::*read)(Record&)) {
    IndexEntry e;
    e.IsNull = false;
    e.Class = cls;
    e.SetId = setId;
    // The list's size before the read is where the record will land, since reading one record
    // appends nothing else to that list.
    e.Position = list(Set(setId)).size();
    entries_.push_back(e);
    // Counted here but not checked against the budget: records with their own data are already
    // bounded by the file size. They do use up what CopyObject may still add.
    ++records_;
    Record r;
    // A failed read leaves a slot that points past the end of its list. That does no harm because
    // the parse ends here and the slot is never looked up.
    if (!(this->*read)(r)) return false;
    list(Set(setId)).push_back(std::move(r));
    return true;
  }

  JwwDocument& doc_;
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  // Grows by one for each new class and each new object, and is never reset between lists; a
  // missed or extra slot would shift every later reference.
  std::vector<IndexEntry> entries_;
  // For example, a file of 400000 bytes gets 50000 + 400000 / 4 = 150000 records.
  const int64_t budget_;
  int64_t records_ = 0;  // read and copied
};

// These accessors let AddRecord work on any kind of list; it calls them with the set it needs at
// that moment.
std::vector<JwwLine>& Lines(JwwRecordSet& s) { return s.Lines; }
std::vector<JwwArc>& Arcs(JwwRecordSet& s) { return s.Arcs; }
std::vector<JwwPoint>& Points(JwwRecordSet& s) { return s.Points; }
std::vector<JwwText>& Texts(JwwRecordSet& s) { return s.Texts; }
std::vector<JwwDimension>& Dimensions(JwwRecordSet& s) { return s.Dimensions; }
std::vector<JwwSolid>& Solids(JwwRecordSet& s) { return s.Solids; }
std::vector<JwwBlockInsert>& Inserts(JwwRecordSet& s) { return s.Inserts; }

// A record already read, appended once more to a list (the archive's
// reference to an object it holds twice).
template <typename Record>
void AppendCopy(std::vector<Record>& from, size_t position, std::vector<Record>& to) {
  // Copied out first because from and to may be the same vector, which can reallocate as it grows.
  Record copy = from[position];
  to.push_back(std::move(copy));
}

// The archive's string length: a byte below 0xFF; else a 16-bit value below
// 0xFFFF; else a 32-bit value below 0xFFFFFFFF; else a 64-bit value. A
// 16-bit 0xFFFE after the first 0xFF marks UTF-16 text, whose length in code
// units follows in the same form.
bool ArchiveParser::StringLength(uint64_t& length, bool& utf16) {
  utf16 = false;
  // Runs at most twice, the second time after the UTF-16 marker. Thus 05 is 5 bytes, FF 2C 01 is
  // 300 bytes, and FF FE FF 05 is 5 UTF-16 units.
  for (;;) {
    if (!Need(1)) return false;
    length = U8();
    if (length < 0xFF) return true;
    if (!Need(2)) return false;
    length = U16();
    if (length != 0xFFFE || utf16) break;  // after the marker 0xFFFE is a length
    utf16 = true;
  }
  if (length < 0xFFFF) return true;
  if (!Need(4)) return false;
  length = U32();
  if (length < 0xFFFFFFFFu) return true;
  if (!Need(8)) return false;
  // The low half comes first; two statements keep the two reads in that order.
  length = U32();
  length |= static_cast<uint64_t>(U32()) << 32;
  return true;
}

// A string, cut at its first NUL: bytes as stored, or UTF-16 text as UTF-8.
bool ArchiveParser::String(std::string& out, bool* utf16Text) {
  // Failures over the length report where the length prefix starts, not where the text would.
  const size_t at = pos_;
  uint64_t length;
  bool utf16;
  if (!StringLength(length, utf16)) return false;
  if (utf16Text) *utf16Text = utf16;
  const uint64_t bytes = utf16 ? 2 * length : length;
  // The halved comparison comes first because 2 * length can wrap: a length of 2^63 units would
  // double to 0 and pass the second test.
  if ((utf16 && length > Left() / 2) || bytes > Left())
    return Fail(utf16 ? FailureCode::JwwLongUtf16String : FailureCode::JwwLongString, static_cast<int64_t>(at),
                length);
  if (!utf16) {
    const char* p = reinterpret_cast<const char*>(data_ + pos_);
    // The search for a NUL stops at length, as the stored bytes need no terminator. The position
    // still moves by the full length: 5 bytes "AB", NUL, "CD" give "AB" and consume all 5.
    out.assign(p, strnlen(p, static_cast<size_t>(length)));
    pos_ += static_cast<size_t>(length);
    return true;
  }
  out.clear();
  const size_t end = pos_ + static_cast<size_t>(bytes);
  while (pos_ < end) {
    const unsigned unit = U16();
    if (unit == 0) break;
    unsigned cp = unit;
    // A high surrogate is joined only with a low one that follows inside the string: D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Otherwise the next unit is left to be
    // decoded by itself.
    if (unit >= 0xD800 && unit < 0xDC00 && pos_ < end) {
      const unsigned low = static_cast<unsigned>(data_[pos_] | (data_[pos_ + 1] << 8));
      if (low >= 0xDC00 && low < 0xE000) {
        pos_ += 2;
        cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
    }
    if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;  // a lone surrogate
    mirvex::AppendUtf8(out, cp);
  }
  // Needed after a NUL ended the loop early, so that the next field is read from behind the whole
  // string.
  pos_ = end;
  return true;
}

bool ArchiveParser::Header() {
  // The size test must come first to keep the comparison inside the buffer.
  if (size_ < 8 || std::memcmp(data_, "JwwData.", 8) != 0) return Fail(FailureCode::JwwNotJww, -1);
  pos_ = 8;
  if (!Need(4)) return false;
  doc_.Version = U32();
  if (doc_.Version < 700) return Fail(FailureCode::JwwOldVersion, 8, doc_.Version);
  std::string unused;
  // Unused strings are still decoded, because only their length prefix tells where the next field
  // starts.
  if (!String(unused) || !Skip(8)) return false;
  for (JwwLayerGroup& g : doc_.LayerGroups) {
    // One check covers the whole group: 20 bytes of its own fields and 16 layers of 8 bytes, 148
    // in all. Change the reads below and this number together.
    if (!Need(148)) return false;
    g.State = U32();
    g.WriteLayer = U32();
    g.Scale = F64();
    g.Protection = U32();
    for (JwwLayer& layer : g.Layers) {
      layer.State = U32();
      layer.Protection = U32();
    }
  }
  if (!Skip(56 + 20 + 4 + 4 + 24 + 4 + 4 + 40)) return false;
  // Names are stored apart from the states: first all 256 layer names, group by group, then the 16
  // group names.
  for (JwwLayerGroup& g : doc_.LayerGroups)
    for (JwwLayer& layer : g.Layers)
      if (!String(layer.Name)) return false;
  for (JwwLayerGroup& g : doc_.LayerGroups)
    if (!String(g.Name)) return false;
  if (!Skip(16 + 4 + 8 + 16 + 4 + 24 + 24) || !Skip(8 * 28) || !Skip(24 + 4 + 24 + 4 + 80 + 8 + 80 + 8 + 8) ||
      !Skip(8 * 16) || !Skip(8 + 8) || !Skip(8 * 16 + 5 * 20 + 4 * 16) || !Skip(48 + 16 + 72 + 8) ||
      !Skip(257 * 8))
    return false;
  // Each of these entries holds a string of varying length, so they cannot be passed over with one
  // Skip.
  for (int i = 0; i < 257; ++i)
    if (!String(unused) || !Skip(16)) return false;
  if (!Skip(33 * 16)) return false;
  for (int i = 0; i < 33; ++i)
    if (!String(unused) || !Skip(84)) return false;
  // Must end exactly at the count of the drawing's object list, which ObjectList reads next; a
  // skip wrong by one byte anywhere above would turn that count and every tag into nonsense.
  return Skip(10 * 28 + 24 + 8 + 16 + 4 + 48);
}

bool ArchiveParser::EntityHeader(JwwEntityHeader& h) {
  // 4 + 1 + 5 * 2 bytes; the fields are packed without padding.
  if (!Need(15)) return false;
  h.Group = U32();
  h.PenStyle = U8();
  h.PenColor = U16();
  h.PenWidth = U16();
  h.Layer = U16();
  h.LayerGroup = U16();
  h.Flags = U16();
  return true;
}

bool ArchiveParser::Line(JwwLine& r) {
  if (!EntityHeader(r.Header) || !Need(32)) return false;
  r.StartX = F64();
  r.StartY = F64();
  r.EndX = F64();
  r.EndY = F64();
  return true;
}

bool ArchiveParser::Arc(JwwArc& r) {
  if (!EntityHeader(r.Header) || !Need(7 * 8 + 4)) return false;
  r.CenterX = F64();
  r.CenterY = F64();
  r.Radius = F64();
  r.StartAngle = F64();
  r.SweepAngle = F64();
  r.TiltAngle = F64();
  r.Flattening = F64();
  r.FullCircle = U32();
  return true;
}

bool ArchiveParser::Point(JwwPoint& r) {
  if (!EntityHeader(r.Header) || !Need(2 * 8 + 4)) return false;
  r.X = F64();
  r.Y = F64();
  r.Flag = U32();
  // The pen style decides whether 20 more bytes follow. They must be consumed here, or the next
  // tag would be read out of them.
  if (r.Header.PenStyle == 100) {
    if (!Need(4 + 2 * 8)) return false;
    r.Code = static_cast<int32_t>(U32());
    r.Extra[0] = F64();
    r.Extra[1] = F64();
  }
  return true;
}

bool ArchiveParser::Text(JwwText& r) {
  if (!EntityHeader(r.Header) || !Need(4 * 8 + 4 + 4 * 8)) return false;
  r.StartX = F64();
  r.StartY = F64();
  r.EndX = F64();
  r.EndY = F64();
  r.Kind = U32();
  r.SizeX = F64();
  r.SizeY = F64();
  r.Spacing = F64();
  r.Angle = F64();
  // The font name precedes the text. Only the text's encoding is kept, in TextIsUtf8.
  return String(r.FontName) && String(r.Text, &r.TextIsUtf8);
}

bool ArchiveParser::Dimension(JwwDimension& r) {
  // The parts are read straight through their readers, each with its own entity header but without
  // a tag. They therefore take no index slot and do not count as records.
  if (!EntityHeader(r.Header) || !Line(r.Line) || !Text(r.Text) || !Need(2)) return false;
  r.SxfMode = U16();
  for (JwwLine& l : r.AuxLines)
    if (!Line(l)) return false;
  for (JwwPoint& p : r.AuxPoints)
    if (!Point(p)) return false;
  return true;
}

bool ArchiveParser::Solid(JwwSolid& r) {
  if (!EntityHeader(r.Header) || !Need(8 * 8)) return false;
  for (double& c : r.Corners) c = F64();
  // The colour is in the file only for this pen colour; for others Color keeps its 0 and nothing
  // more is read.
  if (r.Header.PenColor == 10) {
    if (!Need(4)) return false;
    r.Color = U32();
  }
  return true;
}

bool ArchiveParser::Insert(JwwBlockInsert& r) {
  if (!EntityHeader(r.Header) || !Need(5 * 8 + 4)) return false;
  r.X = F64();
  r.Y = F64();
  r.ScaleX = F64();
  r.ScaleY = F64();
  r.Angle = F64();
  r.BlockNumber = U32();
  return true;
}

// A block definition: its header, number, two more values, name and its own
// object list.
bool ArchiveParser::BlockDef(int depth) {
  // Positions are passed on as int32_t set ids, where negative means the drawing, so they must
  // fit.
  if (doc_.BlockDefs.size() >= static_cast<size_t>(INT32_MAX))
    return Fail(FailureCode::JwwCountTooLarge, static_cast<int64_t>(pos_), doc_.BlockDefs.size());
  IndexEntry e;
  e.IsNull = false;
  e.Class = JwwClass::List;
  e.Position = doc_.BlockDefs.size();
  // The definition takes its slot before its contents are read, so the objects inside it get
  // higher indexes.
  entries_.push_back(e);
  JwwBlockDef def;
  if (!EntityHeader(def.Header) || !Need(12)) return false;
  def.Number = U32();
  def.Referenced = U32();
  def.Time = U32();
  if (!String(def.Name)) return false;
  // Appended before its contents are read, so that Set can find it by id; nested definitions then
  // follow it in the list.
  doc_.BlockDefs.push_back(std::move(def));
  // Top-level lists have depth 0, so 32 nested levels are accepted and the 33rd is refused, which
  // bounds the recursion.
  return ObjectList(static_cast<int32_t>(e.Position), false, depth + 1);
}

// The set id matters for records only; a definition goes into the document's BlockDefs wherever it
// was met.
bool ArchiveParser::Object(JwwClass cls, int32_t setId, int depth) {
  switch (cls) {
    case JwwClass::Line: return AddRecord(cls, setId, Lines, &ArchiveParser::Line);
    case JwwClass::Arc: return AddRecord(cls, setId, Arcs, &ArchiveParser::Arc);
    case JwwClass::Point: return AddRecord(cls, setId, Points, &ArchiveParser::Point);
    case JwwClass::Text: return AddRecord(cls, setId, Texts, &ArchiveParser::Text);
    case JwwClass::Dimension: return AddRecord(cls, setId, Dimensions, &ArchiveParser::Dimension);
    case JwwClass::Solid: return AddRecord(cls, setId, Solids, &ArchiveParser::Solid);
    case JwwClass::Insert: return AddRecord(cls, setId, Inserts, &ArchiveParser::Insert);
    case JwwClass::List: return BlockDef(depth);
  }
  return false;
}

bool ArchiveParser::CopyObject(const IndexEntry& e, int32_t setId, int64_t tagAt) {
  if (e.Class == JwwClass::List) return true;  // the definition exists once
  // A copy costs the file 2 bytes and the drawing a whole record.
  if (++records_ > budget_) return Fail(FailureCode::JwwTooManyCopies, tagAt, static_cast<uint64_t>(budget_));
  // The source may belong to another set than the target, for example a line of the drawing that a
  // block refers to again.
  JwwRecordSet& from = Set(e.SetId);
  JwwRecordSet& to = Set(setId);
  switch (e.Class) {
    case JwwClass::Line: AppendCopy(from.Lines, e.Position, to.Lines); break;
    case JwwClass::Arc: AppendCopy(from.Arcs, e.Position, to.Arcs); break;
    case JwwClass::Point: AppendCopy(from.Points, e.Position, to.Points); break;
    case JwwClass::Text: AppendCopy(from.Texts, e.Position, to.Texts); break;
    case JwwClass::Dimension: AppendCopy(from.Dimensions, e.Position, to.Dimensions); break;
    case JwwClass::Solid: AppendCopy(from.Solids, e.Position, to.Solids); break;
    case JwwClass::Insert: AppendCopy(from.Inserts, e.Position, to.Inserts); break;
    case JwwClass::List: break;
  }
  return true;
}

// Reads a class declaration and gives it the next slot. The data of the first object of that class
// follows directly, so ObjectList goes on to read it.
bool ArchiveParser::NewClass(int64_t tagOffset) {
  if (!Need(4)) return false;
  U16();  // schema
  const size_t length = U16();
  if (length >= 1024) return Fail(FailureCode::JwwLongClassName, tagOffset, length);
  if (!Need(length)) return false;
  // The stored name has no terminator, so its length is passed along.
  const std::string name(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  IndexEntry e;
  e.IsNull = false;
  e.IsClass = true;
  if (!ClassFromName(name, e.Class)) {
    // Its data has no known length, so nothing after it can be read.
    ErrorName = name;
    return Fail(FailureCode::JwwUnknownClass, tagOffset);
  }
  entries_.push_back(e);
  return true;
}

bool ArchiveParser::ObjectList(int32_t setId, bool blockList, int depth) {
  if (depth > JwwReader::kMaxListDepth) return Fail(FailureCode::JwwListsTooDeep, static_cast<int64_t>(pos_));
  const int64_t countAt = static_cast<int64_t>(pos_);
  if (!Need(2)) return false;
  // 0xFFFF is an escape: the real count follows in 32 bits.
  uint64_t count = U16();
  if (count == 0xFFFF) {
    if (!Need(4)) return false;
    count = U32();
  }
  // Every object takes at least its 2-byte tag.
  if (count > Left() / 2) return Fail(FailureCode::JwwCountTooLarge, countAt, count);
  for (uint64_t i = 0; i < count; ++i) {
    const int64_t tagAt = static_cast<int64_t>(pos_);
    if (!Need(2)) return false;
    // The high bit tells a class index, with a new object's data following, from an object index:
    // 0x8001 is a new object of class 1, 0x0002 refers to object 2. 0x7FFF announces a 32-bit tag
    // with the same split at its top bit.
    const uint16_t tag = U16();
    uint32_t index;
    bool classTag;
    if (tag == 0xFFFF) {
      if (!NewClass(tagAt)) return false;
      // NewClass has just appended the class, so it is the last slot. In a fresh table that is
      // slot 1, and the object read next takes slot 2.
      index = static_cast<uint32_t>(entries_.size() - 1);
      classTag = true;
    } else if (tag == 0x7FFF) {
      if (!Need(4)) return false;
      const uint32_t big = U32();
      classTag = (big & 0x80000000u) != 0;
      index = big & 0x7FFFFFFFu;
    } else {
      classTag = (tag & 0x8000) != 0;
      index = tag & 0x7FFFu;
    }
    if (!classTag) {
      // A reference to an object already read; no data follows.
      if (index >= entries_.size() || entries_[index].IsClass)
        return Fail(FailureCode::JwwUnknownObjectIndex, tagAt, index);
      const IndexEntry e = entries_[index];
      // A null object uses up one of the counted entries but appends nothing.
      if (e.IsNull) continue;
      if (blockList && e.Class != JwwClass::List) return Fail(FailureCode::JwwNotABlockDef, tagAt);
      if (!CopyObject(e, setId, tagAt)) return false;
      continue;
    }
    if (index == 0 || index >= entries_.size() || !entries_[index].IsClass)
      return Fail(FailureCode::JwwUnknownClassIndex, tagAt, index);
    const JwwClass cls = entries_[index].Class;
    // Checked before anything is read, so the block list, which runs with set id -1, cannot add
    // records to the drawing.
    if (blockList && cls != JwwClass::List) return Fail(FailureCode::JwwNotABlockDef, tagAt);
    if (!Object(cls, setId, depth)) return false;
  }
  return true;
}

}  // namespace

void JwwDocument::Clear() {
  Version = 0;
  for (JwwLayerGroup& g : LayerGroups) g = JwwLayerGroup();
  Records = JwwRecordSet();
  BlockDefs.clear();
  FileBytes = 0;
}

const JwwLayerGroup& JwwReader::GetLayerGroup(const JwwDocument& document, uint32_t index) {
  // Static, so the returned reference stays valid after the call.
  static const JwwLayerGroup kDefault;
  return index < 16 ? document.LayerGroups[index] : kDefault;
}

bool JwwReader::Fail(FailureCode code, int64_t offset, uint64_t value) {
  Error = code;
  ErrorOffset = offset;
  ErrorValue = value;
  return false;
}

// Appends to the lists the document already holds, so pass it cleared. After a failure it keeps
// whatever was read up to that point.
bool JwwReader::ReadBytes(JwwDocument& document, const uint8_t* data, size_t size) {
  Error = FailureCode::None;
  ErrorOffset = -1;
  ErrorValue = 0;
  ErrorName.clear();
  try {
    ArchiveParser parser(document, data, size);
    document.FileBytes = size;
    // The && chain keeps the file's order and stops at the first step that fails.
    if (parser.Header() && parser.ObjectList(-1, false, 0) && parser.ObjectList(-1, true, 0)) return true;
    Error = parser.Error;
    ErrorOffset = parser.ErrorOffset;
    ErrorValue = parser.ErrorValue;
    ErrorName = parser.ErrorName;
    return false;
  } catch (const std::bad_alloc&) {
    // Running out of memory has no place in the file, so the offset stays -1.
    return Fail(FailureCode::OutOfMemory);
  }
}

bool JwwReader::ReadFile(JwwDocument& document, const std::string& path) {
  std::vector<uint8_t> bytes;
  const mirvex::WholeFileResult read = mirvex::ReadWholeRegularFile(path, bytes, UINT64_MAX);
  if (read == mirvex::WholeFileResult::OutOfMemory) return Fail(FailureCode::OutOfMemory);
  // Every result other than success and lack of memory is reported as a failed open.
  if (read != mirvex::WholeFileResult::Read) return Fail(FailureCode::OpenFailed);
  // The buffer lives only until this returns; the document keeps its own copies of the strings.
  return ReadBytes(document, bytes.data(), bytes.size());
}

FailureReason JwwReader::Reason() const {
  FailureReason reason;
  if (Error == FailureCode::None) return reason;
  // An unknown class is reported by its name, since its ErrorValue is just 0; the other codes give
  // ErrorValue in decimal.
  reason.Fail(Error, Error == FailureCode::JwwUnknownClass ? ErrorName : std::to_string(ErrorValue));
  reason.Offset = ErrorOffset;
  return reason;
}
