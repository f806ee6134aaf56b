/*
 * Tests of the JWW drawing reader, from raw archive bytes to geometry entities. Input comes from
 * committed fixtures or from object lists built byte by byte and put behind the minimal fixture's
 * header, so a case can choose its own tags, counts and string forms. Parsing fills a document
 * with records and block definitions. A second stage, run alone through ConvertBlock or as part of
 * Read, scales records by layer group, expands inserts and adds entities to a list. Failing cases
 * check the error code and, in several tests, what was kept up to the failure.
 */
#include "cad/JwwReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CadTestCommon.h"
#include "TestSupport.h"
#include "cad/GeometryModel.h"
#include "platform/TextEncoding.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;

// Object-list bytes after the header of a committed file.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    s.push_back(static_cast<char>(v));
    return *this;
  }
  // Low byte first: U16(0x8001) appends 01 80. U32 puts its low half first in the same way.
  Bytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  // Copies the host's own representation of the double, whereas the integer writers fix the order
  // themselves; the two agree on a little-endian host.
  Bytes& F64(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
    return *this;
  }
  // One length byte, then the characters. This form ends at 254, because 0xFF announces a wider
  // length; StringForms writes the wider ones by hand.
  Bytes& Str(const std::string& t) {
    U8(static_cast<uint8_t>(t.size()));
    s += t;
    return *this;
  }
  // The tag 0xFFFF, a 16-bit 1, the length of the name and the name without a terminator. The data
  // of the first object must follow directly. The class takes one archive index and that object
  // the next, so the first call in a file makes class 1 and object 2.
  Bytes& NewClass(const std::string& name) {
    U16(0xFFFF).U16(1).U16(static_cast<uint16_t>(name.size()));
    s += name;
    return *this;
  }
  // The 15 bytes that open the records built here. Pen style 100 and pen colour 10 bring extra
  // data with some records, as the first test shows, so the defaults of 1 keep the records plain.
  Bytes& Header(uint16_t group = 0, uint8_t penStyle = 1, uint16_t penColor = 1) {
    return U32(0).U8(penStyle).U16(penColor).U16(0).U16(0).U16(group).U16(0);
  }
  Bytes& Line(double x1, double y1, double x2, double y2, uint16_t group = 0) {
    return Header(group).F64(x1).F64(y1).F64(x2).F64(y2);
  }
  Bytes& Arc() { return Header().F64(0).F64(0).F64(1).F64(0).F64(1).F64(0).F64(1).U32(0); }
  // The number refers to the Number of a definition, not to its place in the block list: Insert(0,
  // 0, 1) places what ListHead(1, ...) starts.
  Bytes& Insert(double x, double y, uint32_t number, double scale = 1.0, double angle = 0.0) {
    return Header().F64(x).F64(y).F64(scale).F64(scale).F64(angle).U32(number);
  }
  // A block definition's data up to its own list count.
  Bytes& ListHead(uint32_t number, uint16_t count) { return Header().U32(number).U32(0).U32(0).Str("b").U16(count); }
  std::string s;
};

// The header of the minimal fixture (two empty lists follow it there).
std::string FileHeader() {
  const std::string minimal = ReadBytes(DataPath("jww/minimal.jww"));
  // An empty list is just a 16-bit count of 0, so the two lists are the last 4 bytes.
  return minimal.substr(0, minimal.size() - 4);
}

// Keeps the reader beside the document: after a failed read the error, its value and its offset
// are in the reader, while the records read so far are in the document.
struct LoadedJww {
  JwwReader reader;
  JwwDocument document;
  bool ok = false;
};

// Reads the bytes as a whole file in memory. A refused read leaves ok false and is not reported
// here, so the caller has to check it.
void Parse(LoadedJww& l, const std::string& bytes) {
  l.document.Clear();
  l.ok = l.reader.ReadBytes(l.document, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A file of the fixture's header and the given lists.
void ParseLists(LoadedJww& l, const std::string& lists) { Parse(l, FileHeader() + lists); }

TEST(JwwReader, ReadsEveryRecordClassOfTheFixture) {
  LoadedJww l;
  EXPECT_TRUE(l.reader.ReadFile(l.document, DataPath("jww/drawing.jww")));
  const JwwDocument& d = l.document;
  EXPECT_EQ(d.Version, 700u);
  EXPECT_EQ(d.LayerGroups[0].Scale, 100.0);
  EXPECT_EQ(d.LayerGroups[1].Scale, 50.0);
  EXPECT_EQ(d.LayerGroups[8].Scale, 2.0);
  EXPECT_EQ(d.LayerGroups[15].Scale, 0.5);
  EXPECT_EQ(d.LayerGroups[3].Scale, 1.0);
  EXPECT_EQ(d.LayerGroups[0].Layers[1].Name, "\x8c\x9a\x8b\xef");  // CP932 bytes kept
  EXPECT_EQ(d.LayerGroups[8].Name, "\x8f\xda\x8d\xd7");

  const JwwRecordSet& r = d.Records;
  EXPECT_EQ(r.Lines.size(), 7u);  // six and one back-reference
  EXPECT_EQ(r.Arcs.size(), 3u);
  EXPECT_EQ(r.Points.size(), 2u);
  EXPECT_EQ(r.Texts.size(), 4u);
  EXPECT_EQ(r.Dimensions.size(), 1u);
  EXPECT_EQ(r.Solids.size(), 2u);
  EXPECT_EQ(r.Inserts.size(), 3u);
  EXPECT_EQ(r.Lines[6].StartX, -10.0);  // the copy of the first line
  EXPECT_EQ(r.Lines[4].Header.LayerGroup, 8);
  EXPECT_EQ(r.Points[0].Code, -1);
  EXPECT_EQ(r.Points[1].Code, 7);  // pen style 100: code and two values
  EXPECT_EQ(r.Points[1].Extra[1], 2.0);
  EXPECT_EQ(r.Texts[1].Text, std::string(127, 'x'));
  EXPECT_EQ(r.Texts[2].Text, "");
  EXPECT_EQ(r.Texts[3].Text, "\xDB\xB1");  // cut at the NUL
  EXPECT_EQ(r.Dimensions[0].Text.Text, "10");
  EXPECT_EQ(r.Dimensions[0].AuxPoints[0].Code, 7);
  EXPECT_EQ(r.Dimensions[0].AuxPoints[3].X, 3.0);
  EXPECT_EQ(r.Solids[0].Color, 0x00FF00u);  // pen colour 10 carries a colour
  EXPECT_EQ(r.Solids[1].Color, 0u);
  EXPECT_EQ(r.Inserts[0].BlockNumber, 2u);
  EXPECT_DOUBLE_EQ(r.Inserts[0].Angle, kPi / 2);

  // Stops the test when the count is wrong, since the lines below index three definitions and
  // would read past the end of a shorter vector.
  ASSERT_EQ(d.BlockDefs.size(), 3u);
  EXPECT_EQ(d.BlockDefs[0].Number, 1u);
  EXPECT_EQ(d.BlockDefs[1].Name, "\x95\x94\x89\xae");
  const JwwRecordSet& door = d.BlockDefs[0].Records;
  EXPECT_EQ(door.Lines.size(), 2u);
  EXPECT_EQ(door.Arcs.size(), 1u);
  EXPECT_EQ(door.Texts.size(), 1u);
  const JwwRecordSet& room = d.BlockDefs[1].Records;
  EXPECT_EQ(room.Lines.size(), 1u);
  EXPECT_EQ(room.Inserts.size(), 1u);
  EXPECT_EQ(room.Solids.size(), 1u);
  EXPECT_EQ(d.BlockDefs[2].Records.Count(), 1u);
}

// The 8-byte signature is judged first: an empty file is not a JWW file at all, while the bare
// signature passes and the file is then found truncated.
TEST(JwwReader, HeaderChecks) {
  const std::string good = ReadBytes(DataPath("jww/minimal.jww"));
  struct Case {
    const char* name;
    std::string bytes;
    FailureCode error;
    // The number reported beside the code: the refused version itself, 699, and 0 in the other
    // cases.
    uint64_t value;
  };
  // Overwrites the 32-bit version at offset 8, straight after the signature.
  auto withVersion = [&](uint32_t v) {
    std::string b = good;
    std::memcpy(&b[8], &v, 4);
    return b;
  };
  // Byte 12 is the length of the memo and its characters start at 13. Setting the length and
  // inserting n characters keeps the rest of the header in step as long as the fixture's own memo
  // is empty. n has to stay below 255, where the length form changes. From 128 on the top bit is
  // set, so a reader taking the byte as signed would see 128 as -128.
  auto withMemo = [&](size_t n) {
    std::string b = good;
    b[12] = static_cast<char>(n);
    b.insert(13, std::string(n, 'm'));
    return b;
  };
  std::string badSignature = good;
  badSignature[3] = 'X';
  // The last case drops the final 2 bytes, the count of the block list: a list that is absent is
  // an error, one that is empty is not.
  const Case cases[] = {
      {"version 699", withVersion(699), FailureCode::JwwOldVersion, 699},
      {"version 700", withVersion(700), FailureCode::None, 0},
      {"version 701", withVersion(701), FailureCode::None, 0},
      {"memo of 127 bytes", withMemo(127), FailureCode::None, 0},
      {"memo of 128 bytes", withMemo(128), FailureCode::None, 0},
      {"memo of 200 bytes", withMemo(200), FailureCode::None, 0},
      {"signature", badSignature, FailureCode::JwwNotJww, 0},
      {"empty file", "", FailureCode::JwwNotJww, 0},
      {"only the signature", "JwwData.", FailureCode::JwwTruncated, 0},
      {"no block list", good.substr(0, good.size() - 2), FailureCode::JwwTruncated, 0},
  };
  for (const Case& c : cases) {
    LoadedJww l;
    Parse(l, c.bytes);
    EXPECT_EQ(l.ok, c.error == FailureCode::None) << c.name;
    EXPECT_EQ(l.reader.Error, c.error) << c.name;
    EXPECT_EQ(l.reader.ErrorValue, c.value) << c.name;
    EXPECT_EQ(!l.reader.Reason().Failed(), l.ok) << c.name;
  }
}

// Classes and objects share one numbering that starts at 1 and runs through both lists. Tag 0xFFFF
// defines a class and brings its first object, 0x8000 plus an index starts another object of a
// known class, a plain index repeats an object already read, and 0 is a null entry. Classes and
// newly read objects take an index; null entries and repeats take none.
TEST(JwwReader, ArchiveIndices) {
  struct Case {
    const char* name;
    std::string entities, blocks;
    FailureCode error;
    // Expected in the document after the read, failed or not. Records read before the bad tag are
    // kept, so the case with tag 0x8005 still expects one line.
    size_t lines, arcs, defs;
  };
  const std::string noBlocks = Bytes().U16(0).s;
  const Case cases[] = {
      {"two lines: new class, then 0x8001",
       Bytes().U16(2).NewClass("CDataSen").Line(1, 2, 3, 4).U16(0x8001).Line(5, 6, 7, 8).s, noBlocks,
       FailureCode::None, 2, 0, 0},
      {"a null tag takes no index",
       Bytes().U16(5).NewClass("CDataSen").Line(0, 0, 1, 1).U16(0).NewClass("CDataEnko").Arc().U16(0x8003).Arc()
           .U16(0x8001).Line(0, 0, 2, 2).s,
       noBlocks, FailureCode::None, 2, 2, 0},
      {"back-references copy the object",
       Bytes().U16(3).NewClass("CDataSen").Line(1, 1, 2, 2).U16(0x0002).U16(0x0002).s, noBlocks,
       FailureCode::None, 3, 0, 0},
      {"32-bit class tag and 32-bit reference",
       Bytes().U16(3).NewClass("CDataSen").Line(1, 1, 2, 2).U16(0x7FFF).U32(0x80000001u).Line(3, 3, 4, 4)
           .U16(0x7FFF).U32(2).s,
       noBlocks, FailureCode::None, 3, 0, 0},
      {"the block list uses a class of the entity list",
       Bytes().U16(1).NewClass("CDataSen").Line(1, 1, 2, 2).s,
       Bytes().U16(1).NewClass("CDataList").ListHead(7, 2).U16(0x8001).Line(0, 0, 1, 0).U16(0x0002).s,
       FailureCode::None, 1, 0, 1},
      {"count 0xFFFF with a 32-bit count", "", noBlocks, FailureCode::None, 70000, 0, 0},
      {"class tag before any class", Bytes().U16(1).U16(0x8001).Line(0, 0, 1, 1).s, noBlocks,
       FailureCode::JwwUnknownClassIndex, 0, 0, 0},
      {"class index never defined", Bytes().U16(2).NewClass("CDataSen").Line(0, 0, 1, 1).U16(0x8005).s, noBlocks,
       FailureCode::JwwUnknownClassIndex, 1, 0, 0},
      {"class index of an object", Bytes().U16(2).NewClass("CDataSen").Line(0, 0, 1, 1).U16(0x8002).s, noBlocks,
       FailureCode::JwwUnknownClassIndex, 1, 0, 0},
      {"reference to an object not yet read", Bytes().U16(2).NewClass("CDataSen").Line(0, 0, 1, 1).U16(3).s,
       noBlocks, FailureCode::JwwUnknownObjectIndex, 1, 0, 0},
      {"reference to a class", Bytes().U16(2).NewClass("CDataSen").Line(0, 0, 1, 1).U16(1).s, noBlocks,
       FailureCode::JwwUnknownObjectIndex, 1, 0, 0},
      {"unknown class", Bytes().U16(1).NewClass("CDataFoo").U32(0).s, noBlocks, FailureCode::JwwUnknownClass, 0, 0, 0},
      {"class name of 1024 bytes", Bytes().U16(1).U16(0xFFFF).U16(1).U16(1024).s + std::string(1024, 'C'),
       noBlocks, FailureCode::JwwLongClassName, 0, 0, 0},
      {"count beyond the file", Bytes().U16(0xFFFF).U32(0xFFFFFFFFu).s, noBlocks, FailureCode::JwwCountTooLarge, 0, 0,
       0},
      {"a line in the block list", Bytes().U16(0).s, Bytes().U16(1).NewClass("CDataSen").Line(0, 0, 1, 1).s,
       FailureCode::JwwNotABlockDef, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::string entities = c.entities;
    // Empty entity bytes are replaced by a list too long for the table: 0xFFFF, the 32-bit count
    // 70000, one line and 69999 references to it. The line is object 2, its class being 1.
    if (entities.empty()) {
      Bytes b;
      b.U16(0xFFFF).U32(70000).NewClass("CDataSen").Line(0, 0, 1, 1);
      for (int i = 1; i < 70000; ++i) b.U16(0x0002);
      entities = b.s;
    }
    LoadedJww l;
    ParseLists(l, entities + c.blocks);
    EXPECT_EQ(l.reader.Error, c.error) << c.name;
    EXPECT_EQ(l.ok, c.error == FailureCode::None) << c.name;
    EXPECT_EQ(l.document.Records.Lines.size(), c.lines) << c.name;
    EXPECT_EQ(l.document.Records.Arcs.size(), c.arcs) << c.name;
    EXPECT_EQ(l.document.BlockDefs.size(), c.defs) << c.name;
  }
}

TEST(JwwReader, BlockDefinitionsHoldTheirOwnLists) {
  // Block 5 holds a line and block 6, which holds two lines.
  LoadedJww l;
  ParseLists(l, Bytes().U16(0).s + Bytes()
                                       .U16(1)
                                       .NewClass("CDataList")
                                       .ListHead(5, 2)
                                       .NewClass("CDataSen")
                                       .Line(0, 0, 1, 0)
                                       .U16(0x8001)
                                       .ListHead(6, 2)
                                       .U16(0x8003)
                                       .Line(0, 0, 0, 1)
                                       .U16(0x8003)
                                       .Line(0, 0, 0, 2)
                                       .s);
  ASSERT_TRUE(l.ok) << FailureCodeName(l.reader.Reason().Code);
  ASSERT_EQ(l.document.BlockDefs.size(), 2u);
  EXPECT_EQ(l.document.BlockDefs[0].Number, 5u);
  EXPECT_EQ(l.document.BlockDefs[0].Records.Lines.size(), 1u);
  EXPECT_EQ(l.document.BlockDefs[1].Number, 6u);
  EXPECT_EQ(l.document.BlockDefs[1].Records.Lines.size(), 2u);
  // Lines of a definition must not leak into the drawing's own records.
  EXPECT_TRUE(l.document.Records.Lines.empty());

  // Definitions nested past the depth limit fail.
  Bytes deep;
  deep.U16(1).NewClass("CDataList").ListHead(0, 1);
  // With the definition above this makes kMaxListDepth + 3 levels, each promising one more entry,
  // and the innermost entry is absent. The depth check has to act before the bytes run out, or the
  // read would end with another code.
  for (int i = 0; i < JwwReader::kMaxListDepth + 2; ++i) deep.U16(0x8001).ListHead(0, 1);
  LoadedJww d;
  ParseLists(d, Bytes().U16(0).s + deep.s);
  EXPECT_EQ(d.reader.Error, FailureCode::JwwListsTooDeep);
}

// Every string form of the archive, as the text of a text record.
TEST(JwwReader, StringForms) {
  // Writes each unit low byte first: 設, U+8A2D, becomes 2D 8A. The braces build a string of two
  // characters; with parentheses the first value would be taken as a repeat count.
  auto utf16 = [](const std::u16string& t) {
    std::string b;
    for (char16_t c : t) b += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return b;
  };
  const std::string x300(300, 'x'), x70000(70000, 'x');
  struct Case {
    const char* name;
    std::string bytes;  // the string as stored
    FailureCode error;
    std::string text;  // or the length the message gives
    // The expected TextIsUtf8. UTF-16 text is converted while reading; text of the other forms
    // keeps the bytes of the file and is decoded when it becomes an entity.
    bool utf8;
  };
  // A length starts as one byte, and a field of all ones moves on to the next width: 0xFF to 16
  // bits, 0xFFFF to 32, 0xFFFFFFFF to 64. After 0xFF the value 0xFFFE marks UTF-16 instead, and
  // the length starts again at one byte, now counting 16-bit units: 4 for the eight bytes of "設定
  // A". In the surrogate case D83D DE00 joins to U+1F600 and each lone half becomes U+FFFD; its
  // literal is split before the a, which the hex escape would otherwise swallow.
  const Case cases[] = {
      {"length byte", Bytes().U8(3).s + "abc", FailureCode::None, "abc", false},
      {"length byte 254", Bytes().U8(254).s + std::string(254, 'x'), FailureCode::None, std::string(254, 'x'), false},
      {"0xFF, 16-bit length", Bytes().U8(0xFF).U16(300).s + x300, FailureCode::None, x300, false},
      {"0xFF 0xFFFF, 32-bit length", Bytes().U8(0xFF).U16(0xFFFF).U32(70000).s + x70000, FailureCode::None, x70000,
       false},
      {"64-bit length", Bytes().U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFFu).U32(3).U32(0).s + "abc", FailureCode::None,
       "abc", false},
      {"cut at a NUL", Bytes().U8(3).s + std::string("a\0b", 3), FailureCode::None, "a", false},
      {"UTF-16, empty", Bytes().U8(0xFF).U16(0xFFFE).U8(0).s, FailureCode::None, "", true},
      {"UTF-16", Bytes().U8(0xFF).U16(0xFFFE).U8(4).s + utf16(u"設定 A"), FailureCode::None, "設定 A", true},
      {"UTF-16, 16-bit length", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(300).s + utf16(std::u16string(300, u'設')),
       FailureCode::None, [] {
         // 300 units of two bytes come out as 300 characters of three, 900 bytes in all, so the
         // stored length is not the size of the result.
         std::string t;
         for (int i = 0; i < 300; ++i) t += "設";
         return t;
       }(),
       true},
      {"UTF-16 surrogate pair and lone surrogates",
       Bytes().U8(0xFF).U16(0xFFFE).U8(5).U16(0xD83D).U16(0xDE00).U16(0xDC00).U16('a').U16(0xD800).s,
       FailureCode::None, "\xF0\x9F\x98\x80\xEF\xBF\xBD" "a\xEF\xBF\xBD", true},
      {"UTF-16 cut at a NUL", Bytes().U8(0xFF).U16(0xFFFE).U8(3).U16('a').U16(0).U16('b').s, FailureCode::None, "a",
       true},
      {"past the end", Bytes().U8(0xFF).U16(60000).s + "abc", FailureCode::JwwLongString, "60000", false},
      {"64-bit length past the end", Bytes().U8(0xFF).U16(0xFFFF).U32(0xFFFFFFFFu).U32(0).U32(0x80000000u).s,
       FailureCode::JwwLongString, "9223372036854775808", false},
      {"UTF-16 past the end", Bytes().U8(0xFF).U16(0xFFFE).U8(0xFF).U16(40000).s + utf16(u"ab"),
       FailureCode::JwwLongUtf16String, "40000", true},
  };
  for (const Case& c : cases) {
    Bytes b;
    // The string under test is the last field of the record, after an empty one, so b.s ends with
    // the bytes of the case.
    b.U16(1).NewClass("CDataMoji").Header().F64(0).F64(0).F64(1).F64(0).U32(0).F64(1).F64(1).F64(0).F64(0).Str("");
    b.s += c.bytes;
    LoadedJww l;
    // The closing zero is the count of the empty block list, without which the good cases would
    // fail as truncated.
    ParseLists(l, b.s + Bytes().U16(0).s);
    EXPECT_EQ(l.reader.Error, c.error) << c.name;
    if (c.error != FailureCode::None) {
      // The message gives the length as stored. The 64-bit case has a low half of 0 and a high
      // half of 0x80000000, which is 2^63 and fits only an unsigned number.
      EXPECT_EQ(l.reader.Reason().Detail, c.text) << c.name;
      // The offset is that of the string's first length byte, not of the place where the data ran
      // out. The size of b.s less that of the case's bytes is where the string starts within the
      // lists, and the header is added because offsets count from the start of the file.
      EXPECT_EQ(l.reader.ErrorOffset, static_cast<int64_t>(FileHeader().size() + b.s.size() - c.bytes.size()))
          << c.name;
      continue;
    }
    ASSERT_EQ(l.document.Records.Texts.size(), 1u) << c.name;
    EXPECT_EQ(l.document.Records.Texts[0].Text, c.text) << c.name;
    EXPECT_EQ(l.document.Records.Texts[0].TextIsUtf8, c.utf8) << c.name;
  }
}

// A drawing laid out as real files hold it (every string UTF-16, block
// definitions with their own lists naming the drawing list's classes by
// archive-wide indices): the counts and the box make_fixtures.py computed.
TEST(JwwReader, BlocksAndStringsOfRealFiles) {
  std::ifstream in(DataPath("jww/blocks.txt"));
  // Numbers by the key that starts their row; rows sharing a key would add to the same vector. The
  // keys used below are drawing, blocks, entities and box.
  std::map<std::string, std::vector<double>> expected;
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream words(row);
    std::string key;
    words >> key;
    // Ends at the first word that is not a number or at the end of the row.
    for (double v; words >> v;) expected[key].push_back(v);
  }
  // Also stops the test when blocks.txt did not open, which leaves the map empty.
  ASSERT_EQ(expected.size(), 4u);
  // at() throws when a row is too short, which fails the test instead of comparing with memory
  // past the vector. A key that is absent gets an empty vector from the map and fails in the same
  // way.
  auto n = [&](const char* key, size_t i) { return static_cast<size_t>(expected[key].at(i)); };

  JwwReader reader;
  JwwDocument document;
  GeometryModel model;
  // Read parses into the document and converts into the list in one call, so both stages can be
  // held against the table.
  ASSERT_TRUE(reader.Read(document, model.Entities, DataPath("jww/blocks.jww"))) << FailureCodeName(reader.Error);
  const JwwRecordSet& r = document.Records;
  EXPECT_EQ(r.Lines.size(), n("drawing", 0));
  EXPECT_EQ(r.Arcs.size(), n("drawing", 1));
  EXPECT_EQ(r.Points.size(), n("drawing", 2));
  EXPECT_EQ(r.Texts.size(), n("drawing", 3));
  ASSERT_EQ(document.BlockDefs.size(), n("blocks", 0));
  // BlockDefs is flat, so summing over it takes in definitions nested in others too.
  size_t lines = 0, arcs = 0, points = 0;
  for (const JwwBlockDef& def : document.BlockDefs) {
    lines += def.Records.Lines.size();
    arcs += def.Records.Arcs.size();
    points += def.Records.Points.size();
  }
  EXPECT_EQ(lines, n("blocks", 1));
  EXPECT_EQ(arcs, n("blocks", 2));
  EXPECT_EQ(points, n("blocks", 3));
  // These names are stored as UTF-16 and arrive as UTF-8, unlike the names of drawing.jww, which
  // stay CP932 bytes.
  EXPECT_EQ(document.BlockDefs[0].Name, "窓");
  EXPECT_EQ(document.LayerGroups[0].Name, "1階");
  EXPECT_EQ(document.LayerGroups[0].Layers[0].Name, "壁");

  const GeometryList& list = model.Entities;
  EXPECT_EQ(OfType(list, GeometryLine).size(), n("entities", 0));
  EXPECT_EQ(OfType(list, GeometryCircle).size(), n("entities", 1));
  EXPECT_EQ(OfType(list, GeometryPoint).size(), n("entities", 2));
  const auto texts = OfType(list, GeometryText);
  ASSERT_EQ(texts.size(), n("entities", 3));
  EXPECT_EQ(static_cast<CGeometry_Text*>(texts[0])->Lines[0].Text, "Printer_Orientation = 0");
  // A text line holds 255 characters of the 300.
  EXPECT_EQ(mirvex::Utf8ToCodePoints(static_cast<CGeometry_Text*>(texts[1])->Lines[0].Text),
            std::u32string(255, U'設'));
  int32_t shade = 0;
  // The box is taken from model.Meshes, so it is compared only once Update has succeeded.
  ASSERT_TRUE(model.Update(true, &shade));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(model.Meshes.BoundingBox[i], expected["box"].at(i), 1e-6) << i;
}

// A file cut anywhere fails cleanly, reading nothing past its end.
TEST(JwwReader, CutFilesFail) {
  const std::string whole = ReadBytes(DataPath("jww/drawing.jww"));
  const size_t listsAt = FileHeader().size();
  // Below listsAt only multiples of 1024 are tried; from there on each length is, so cuts land
  // inside tags, strings and numbers as well as between records. listsAt is the size of the
  // minimal fixture's header, used as the mark for this file too. Only cuts that drop more than
  // four bytes are tried.
  for (size_t size = 0; size < whole.size() - 4; ++size) {
    if (size < listsAt && size % 1024 != 0) continue;
    // A copy of exactly the cut length, so the sanitizers see any overread.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    LoadedJww l;
    l.document.Clear();
    // At size 0 the empty vector may give a null pointer, which the reader has to accept together
    // with the length 0.
    EXPECT_FALSE(l.reader.ReadBytes(l.document, cut.data(), cut.size())) << size;
    EXPECT_NE(l.reader.Error, FailureCode::None) << size;
  }
}

// A file that does not open is reported the way a parse error is: Read returns false and both
// Error and Reason() carry the code.
TEST(JwwReader, FileThatCannotBeOpened) {
  JwwReader reader;
  JwwDocument document;
  GeometryList target;
  EXPECT_FALSE(reader.Read(document, target, "/no/such/drawing.jww"));
  EXPECT_EQ(reader.Error, FailureCode::OpenFailed);
  EXPECT_EQ(reader.Reason().Code, FailureCode::OpenFailed);
}

// x and y may differ by rounding, but z has to be exactly 0, the drawing being flat. A failure is
// reported at a line of this function, so the label is what tells the callers' points apart.
void ExpectPoint(const double p[3], double x, double y, const char* what) {
  EXPECT_NEAR(p[0], x, 1e-9) << what;
  EXPECT_NEAR(p[1], y, 1e-9) << what;
  EXPECT_EQ(p[2], 0.0) << what;
}

TEST(JwwReader, DrawingBecomesEntities) {
  JwwReader reader;
  JwwDocument document;
  GeometryList list;
  // Succeeds although one of the three inserts names block 99, which the file does not define:
  // such an insert is passed over.
  ASSERT_TRUE(reader.Read(document, list, DataPath("jww/drawing.jww"))) << FailureCodeName(reader.Reason().Code);
  const auto lines = OfType(list, GeometryLine);
  const auto circles = OfType(list, GeometryCircle);
  const auto ellipses = OfType(list, GeometryEllipse);
  const auto points = OfType(list, GeometryPoint);
  const auto texts = OfType(list, GeometryText);
  // Drawing 7 lines, 2 circles, 1 ellipse, 2 points, 4 texts; block 2 at its
  // insert adds 1 line and block 1 twice (inside block 2 and directly) 2
  // lines, 1 circle and 1 text each; block 3 and the missing block 99 nothing.
  ASSERT_EQ(lines.size(), 12u);
  ASSERT_EQ(circles.size(), 4u);
  ASSERT_EQ(ellipses.size(), 1u);
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(texts.size(), 6u);
  // The drawing's own 7 + 2 + 1 + 2 + 4 = 16 entities take places 0 to 15, the dimension 16, the
  // nine that come from inserts 17 to 25, and the mesh 26.
  EXPECT_EQ(list.Count(), 27);
  // The drawing's own records first, lines to dimensions, then the inserts,
  // last the mesh of the solids.
  EXPECT_EQ(list.At(0)->Type, GeometryLine);
  EXPECT_EQ(list.At(7)->Type, GeometryCircle);
  EXPECT_EQ(list.At(9)->Type, GeometryEllipse);
  EXPECT_EQ(list.At(15)->Type, GeometryText);
  EXPECT_EQ(list.At(16)->Type, GeometryDimension);
  EXPECT_EQ(list.At(17)->Type, GeometryLine);
  EXPECT_EQ(list.At(26)->Type, GeometryMesh);

  // The dimension at scale 100: its line, both extension lines, its text.
  const GeometryList& parts = static_cast<CGeometry_Dimension*>(list.At(16))->Parts;
  // Part 0 is the dimension line, 1 and 2 are the extension lines and 3 is the text. The casts
  // below rely on this order, which is why the types are asserted before them.
  ASSERT_EQ(parts.Count(), 4);
  ASSERT_EQ(parts.At(0)->Type, GeometryDimensionLine);
  ExpectPoint(static_cast<CGeometry_Line*>(parts.At(0))->Start, 0, -500, "dimension line");
  ExpectPoint(static_cast<CGeometry_Line*>(parts.At(0))->End, 1000, -500, "dimension line");
  ASSERT_EQ(parts.At(2)->Type, GeometryLine);
  ExpectPoint(static_cast<CGeometry_Line*>(parts.At(2))->End, 1000, -600, "extension line");
  ASSERT_EQ(parts.At(3)->Type, GeometryText);
  const auto* measurement = static_cast<CGeometry_Text*>(parts.At(3));
  EXPECT_EQ(measurement->Lines[0].Text, "10");
  EXPECT_DOUBLE_EQ(measurement->Lines[0].XScale, 250.0);
  ExpectPoint(measurement->Frame.Origin, 400, -400, "measurement");
  // Two unit squares of the drawing at scale 100 and the one of block 2,
  // turned a quarter and doubled at (100, 50).
  const ModelData& solids = list.At(26)->Model;
  // All solids share one mesh: three with four corners each make 12 points and three elements.
  ASSERT_EQ(solids.PointCount(), 12);
  ASSERT_EQ(solids.Elements.size(), 3u);
  EXPECT_EQ(solids.Elements[0].Type, 30);
  // The element lists its last two nodes swapped, so point 2, the corner checked next, is its
  // fourth node.
  EXPECT_EQ(std::vector<int32_t>(solids.Elements[0].Node, solids.Elements[0].Node + 4),
            (std::vector<int32_t>{0, 1, 3, 2}));
  ExpectPoint(solids.Points.Point(2), 100, 100, "solid corner");
  // Point 9 is the second corner of the third solid. (1, 0) in the block turns to (0, 1), doubles
  // to (0, 2), is moved by the insert to (100, 52) and scaled by 100 to (10000, 5200).
  ExpectPoint(solids.Points.Point(9), 10000, 5200, "solid of block 2");

  auto line = [&](size_t i) { return static_cast<CGeometry_Line*>(lines[i]); };
  // Layer group 0 at scale 100, 8 at 2, 15 at 0.5.
  ExpectPoint(line(0)->Start, -1000, -1000, "outline");
  ExpectPoint(line(0)->End, 10000, -1000, "outline");
  ExpectPoint(line(4)->Start, 2, 4, "group 8");
  ExpectPoint(line(4)->End, 6, 8, "group 8");
  ExpectPoint(line(5)->Start, 0.5, 1, "group 15");
  ExpectPoint(line(6)->End, 10000, -1000, "back-reference");
  // Block 2 at (100, 50), turned a quarter, scaled 2, in group 0; block 1
  // inside it at (5, 0).
  ExpectPoint(line(7)->Start, 10000, 5000, "block 2");
  ExpectPoint(line(7)->End, 10000, 6000, "block 2");
  // (1, 0) in block 1 is (6, 0) in block 2; turned and doubled that is (0, 12), moved (100, 62),
  // and times 100 the expected point. The drawing scale enters once, not once per level of
  // nesting.
  ExpectPoint(line(8)->End, 10000, 6200, "block 1 in block 2");
  ExpectPoint(line(9)->End, 9800, 6000, "block 1 in block 2");
  // Block 1 at the origin in group 8.
  ExpectPoint(line(10)->End, 2, 0, "block 1");
  // The same lines of block 1, one unit long, come out 2 long here and 200 long inside block 2.
  // The scale follows the layer group of the insert in the drawing, so it is not a fixed property
  // of the block.
  ExpectPoint(line(11)->End, 0, 2, "block 1");
  for (CGeometry* e : lines) EXPECT_NE(static_cast<CGeometry_Line*>(e)->Start[0], 50000.0) << "block 3 drawn";

  auto circle = [&](size_t i) { return static_cast<CGeometry_Circle*>(circles[i]); };
  EXPECT_DOUBLE_EQ(circle(0)->Radius, 250.0);  // group 1 at scale 50
  EXPECT_EQ(circle(0)->StartAngle, 0.0);
  EXPECT_EQ(circle(0)->EndAngle, 1.5707963);
  ExpectPoint(circle(0)->Frame.XAxis, 1, 0, "circle axis");
  ExpectPoint(circle(1)->Frame.Origin, 200, 200, "full circle");
  EXPECT_DOUBLE_EQ(circle(1)->EndAngle, 2 * kPi);
  EXPECT_NEAR(circle(2)->Radius, 200.0, 1e-9);
  ExpectPoint(circle(2)->Frame.Origin, 10000, 6000, "door circle");
  ExpectPoint(circle(2)->Frame.XAxis, 0, 1, "door circle turned");
  EXPECT_NEAR(circle(3)->Radius, 2.0, 1e-12);

  // Radius 4, flattening 0.5, tilted 30 degrees, at scale 100.
  const auto* ellipse = static_cast<CGeometry_Ellipse*>(ellipses[0]);
  EXPECT_NEAR(ellipse->MajorRadius, 400.0, 1e-9);
  EXPECT_NEAR(ellipse->MinorRadius, 200.0, 1e-9);
  ExpectPoint(ellipse->Frame.XAxis, std::cos(kPi / 6), std::sin(kPi / 6), "ellipse axis");
  ExpectPoint(ellipse->Frame.YAxis, -std::sin(kPi / 6), std::cos(kPi / 6), "ellipse axis");
  EXPECT_NEAR(ellipse->StartAngle, 0.0, 1e-12);
  EXPECT_NEAR(ellipse->EndAngle, kPi, 1e-12);

  ASSERT_EQ(points[0]->Model.PointCount(), 1);
  ExpectPoint(points[0]->Model.Points.Point(0), 100, 100, "point");
  ExpectPoint(points[1]->Model.Points.Point(0), 200, 300, "point with extra data");

  auto text = [&](size_t i) { return static_cast<CGeometry_Text*>(texts[i]); };
  ASSERT_EQ(text(0)->LineCount(), 1);
  EXPECT_EQ(text(0)->Lines[0].Text, "寸法ABC");
  EXPECT_DOUBLE_EQ(text(0)->Lines[0].XScale, 350.0);
  EXPECT_DOUBLE_EQ(text(0)->Lines[0].YScale, 1.0);
  ExpectPoint(text(0)->Frame.Origin, 1000, 2000, "text");
  ExpectPoint(text(0)->Frame.XAxis, 0, 1, "text at 90 degrees");
  ExpectPoint(text(0)->Frame.YAxis, -1, 0, "text at 90 degrees");
  // DB B1 is also the UTF-8 form of U+06F1. The decoding therefore cannot be chosen by testing
  // whether the bytes happen to be valid UTF-8.
  EXPECT_EQ(text(3)->Lines[0].Text, "ﾛｱ");  // CP932, though valid UTF-8 too
  EXPECT_EQ(text(4)->Lines[0].Text, "扉");
  EXPECT_NEAR(text(4)->Lines[0].XScale, 100.0, 1e-9);  // 0.5 at twice scale 100
  ExpectPoint(text(4)->Frame.Origin, 10000, 6000, "door text");
  ExpectPoint(text(4)->Frame.XAxis, 0, 1, "door text turned");
}

// Groups 0 to 15 have a scale of their own. A record may name any 16-bit value, and a higher one
// has to give scale 1 with the record still converted, not an index past the groups.
TEST(JwwReader, LayerGroupFieldSelectsTheScale) {
  JwwDocument document;
  document.Clear();
  document.LayerGroups[0].Scale = 100.0;
  document.LayerGroups[15].Scale = 3.0;
  EXPECT_EQ(JwwReader::GetLayerGroup(document, 0).Scale, 100.0);
  EXPECT_EQ(JwwReader::GetLayerGroup(document, 15).Scale, 3.0);
  EXPECT_EQ(JwwReader::GetLayerGroup(document, 16).Scale, 1.0);
  struct Case {
    uint16_t group;
    double x1, y1, x2, y2;
  } cases[] = {{0, 100, 200, 300, 400}, {15, 3, 6, 9, 12}, {16, 1, 2, 3, 4}, {0xFFFF, 1, 2, 3, 4}};
  for (const Case& c : cases) {
    JwwRecordSet set;
    JwwLine line;
    line.Header.LayerGroup = c.group;
    line.StartX = 1, line.StartY = 2, line.EndX = 3, line.EndY = 4;
    set.Lines.push_back(line);
    GeometryList list;
    JwwReader reader;
    // The converted set does not have to belong to the document, which only supplies the layer
    // groups here.
    ASSERT_TRUE(reader.ConvertBlock(document, set, list));
    const auto* e = static_cast<CGeometry_Line*>(list.First());
    ExpectPoint(e->Start, c.x1, c.y1, "start");
    ExpectPoint(e->End, c.x2, c.y2, "end");
  }
}

TEST(JwwReader, ArcsBecomeCirclesOrEllipses) {
  JwwDocument document;
  document.Clear();
  document.LayerGroups[0].Scale = 2.0;
  // The first five numbers are what the file stores, the last five what the entity must hold at
  // scale 2. Flattening 1 gives a circle. Tilt goes into the frame's x axis and leaves the angles
  // alone. A negative sweep exchanges the ends: 1 swept by -0.5 becomes 0.5 to 1. Flattening above
  // 1 makes the other axis the major one: radius 3 with flattening 2 gives 12 and 6, with the axis
  // turned by pi/2 and the angles moved back by as much.
  struct Case {
    const char* name;
    double radius, start, sweep, tilt, flattening;
    int32_t type;
    double major, minor, startAngle, endAngle, axisAngle;
  } cases[] = {
      {"quarter arc", 5, 0, 1.5707963, 0, 1, GeometryCircle, 10, 10, 0, 1.5707963, 0},
      {"tilted circle keeps its angles", 5, 0.5, 1, 0.25, 1, GeometryCircle, 10, 10, 0.5, 1.5, 0.25},
      {"clockwise sweep", 5, 1, -0.5, 0, 1, GeometryCircle, 10, 10, 0.5, 1, 0},
      {"flattened", 3, 0, kPi, 0, 0.5, GeometryEllipse, 6, 3, 0, kPi, 0},
      {"stretched turns the major axis", 3, 0, kPi, 0, 2, GeometryEllipse, 12, 6, -kPi / 2, kPi / 2, kPi / 2},
      // Within one turn: 1e300 radians is the angle python's
      // math.atan2(math.sin(1e300), math.cos(1e300)) gives; a sweep past a
      // turn is a full one.
      {"angles of any size", 5, 1e300, -1e300, 0, 1, GeometryCircle, 10, 10, -2.1838724841522326 - 2 * kPi,
       -2.1838724841522326, 0},
  };
  for (const Case& c : cases) {
    JwwRecordSet set;
    JwwArc arc;
    arc.CenterX = 1, arc.CenterY = -1, arc.Radius = c.radius, arc.StartAngle = c.start, arc.SweepAngle = c.sweep;
    arc.TiltAngle = c.tilt, arc.Flattening = c.flattening;
    set.Arcs.push_back(arc);
    GeometryList list;
    JwwReader reader;
    ASSERT_TRUE(reader.ConvertBlock(document, set, list)) << c.name;
    ASSERT_EQ(list.First()->Type, c.type) << c.name;
    const PlacementFrame* frame;
    double major, minor, t0, t1;
    if (c.type == GeometryCircle) {
      const auto* e = static_cast<CGeometry_Circle*>(list.First());
      frame = &e->Frame, major = minor = e->Radius, t0 = e->StartAngle, t1 = e->EndAngle;
    } else {
      const auto* e = static_cast<CGeometry_Ellipse*>(list.First());
      frame = &e->Frame, major = e->MajorRadius, minor = e->MinorRadius, t0 = e->StartAngle, t1 = e->EndAngle;
    }
    EXPECT_NEAR(major, c.major, 1e-12) << c.name;
    EXPECT_NEAR(minor, c.minor, 1e-12) << c.name;
    EXPECT_NEAR(t0, c.startAngle, 1e-12) << c.name;
    EXPECT_NEAR(t1, c.endAngle, 1e-12) << c.name;
    ExpectPoint(frame->Origin, 2, -2, c.name);
    ExpectPoint(frame->XAxis, std::cos(c.axisAngle), std::sin(c.axisAngle), c.name);
    // The curve passes the file's start point: centre + tilt (r cos, f r sin).
    const double lx = c.radius * std::cos(c.start), ly = c.flattening * c.radius * std::sin(c.start);
    const double fx = 2 * (1 + std::cos(c.tilt) * lx - std::sin(c.tilt) * ly);
    const double fy = 2 * (-1 + std::sin(c.tilt) * lx + std::cos(c.tilt) * ly);
    // A negative sweep had its ends exchanged, so the file's start point lies at the entity's end
    // angle.
    const double a = c.sweep < 0 ? t1 : t0;
    double p[2];
    for (int i = 0; i < 2; ++i)
      p[i] = frame->Origin[i] + major * std::cos(a) * frame->XAxis[i] + minor * std::sin(a) * frame->YAxis[i];
    // Catches an axis turned without its angles. In the stretched case the file starts at 2 * (1 +
    // 3) = 8 and 2 * -1 = -2. The entity starts at -pi/2, where the major radius drops out, and
    // its y axis is (-1, 0), so x is 2 + 6 * -1 * -1 = 8 and y stays -2.
    EXPECT_NEAR(p[0], fx, 1e-9) << c.name;
    EXPECT_NEAR(p[1], fy, 1e-9) << c.name;
  }
}

// A document of blocks 1..n; block i holds one line and an insert of block
// next(i) (none for 0).
JwwDocument Blocks(int n, int (*next)(int)) {
  JwwDocument d;
  d.Clear();
  for (int i = 1; i <= n; ++i) {
    JwwBlockDef def;
    def.Number = static_cast<uint32_t>(i);
    JwwLine line;
    // The line of block i ends at x = i and each nested insert moves by 1, so an end point tells
    // both the block and how deep it was placed.
    line.EndX = i;
    def.Records.Lines.push_back(line);
    if (next(i) > 0) {
      JwwBlockInsert insert;
      insert.BlockNumber = static_cast<uint32_t>(next(i));
      insert.X = 1;
      def.Records.Inserts.push_back(insert);
    }
    d.BlockDefs.push_back(def);
  }
  JwwBlockInsert top;
  top.BlockNumber = 1;
  d.Records.Inserts.push_back(top);
  return d;
}

TEST(JwwReader, InsertsAreGuarded) {
  struct Case {
    const char* name;
    int blocks;
    // A plain function pointer, which the lambdas below can convert to because they capture
    // nothing.
    int (*next)(int);
    FailureCode error;
    // Entities in the list afterwards, failed or not: lines placed before the refused insert stay.
    // The block inserting itself leaves its one line. In the pair, 3 - i leads from 1 to 2 and
    // back, so both lines are placed before the cycle is met.
    int32_t entities;
  } cases[] = {
      {"chain of three", 3, [](int i) { return i < 3 ? i + 1 : 0; }, FailureCode::None, 3},
      {"block inserting itself", 1, [](int) { return 1; }, FailureCode::JwwInsertCycle, 1},
      {"two blocks inserting each other", 2, [](int i) { return 3 - i; }, FailureCode::JwwInsertCycle, 2},
      {"chain past the depth limit", JwwReader::kMaxInsertDepth + 5,
       [](int i) { return i < JwwReader::kMaxInsertDepth + 5 ? i + 1 : 0; }, FailureCode::JwwInsertsTooDeep,
       JwwReader::kMaxInsertDepth},
  };
  for (const Case& c : cases) {
    const JwwDocument d = Blocks(c.blocks, c.next);
    GeometryList list;
    JwwReader reader;
    EXPECT_EQ(reader.ConvertBlock(d, d.Records, list), c.error == FailureCode::None) << c.name;
    EXPECT_EQ(reader.Error, c.error) << c.name;
    EXPECT_EQ(list.Count(), c.entities) << c.name;
  }
  // The chain's last line sits two inserts along.
  const JwwDocument d = Blocks(3, [](int i) { return i < 3 ? i + 1 : 0; });
  GeometryList list;
  JwwReader reader;
  ASSERT_TRUE(reader.ConvertBlock(d, d.Records, list));
  // Two inserts at x = 1 put block 3 at 2, and its line is 3 long: 2 + 3 = 5.
  ExpectPoint(static_cast<CGeometry_Line*>(list.At(2))->End, 5, 0, "chain");

  // Ten inserts per level over twelve levels would place 10^12 records.
  JwwDocument wide;
  wide.Clear();
  for (int i = 1; i <= 12; ++i) {
    JwwBlockDef def;
    def.Number = static_cast<uint32_t>(i);
    // Solids are gathered into one mesh instead of adding an entity each, so a limit on the length
    // of the list would not notice them; records have to be counted.
    def.Records.Solids.emplace_back();
    JwwBlockInsert insert;
    insert.BlockNumber = static_cast<uint32_t>(i + 1);
    // The twelfth block inserts nothing, so there is no cycle and the number of placements alone
    // has to stop the conversion.
    if (i < 12) def.Records.Inserts.assign(10, insert);
    wide.BlockDefs.push_back(def);
  }
  JwwBlockInsert top;
  top.BlockNumber = 1;
  wide.Records.Inserts.push_back(top);
  GeometryList none;
  // The document was built by hand, so the limit has to hold for a conversion with no file read
  // before it.
  EXPECT_FALSE(reader.ConvertBlock(wide, wide.Records, none));
  EXPECT_EQ(reader.Error, FailureCode::JwwTooManyRecords);
}

// What 2-byte back-references and inserts make of a small file is bounded by
// its size (RecordBudget), refused with the limit in the message; a file
// within the budget yields every record.
TEST(JwwReader, CopiesAndInsertsKeepToTheFileBudget) {
  // One line and n references to it.
  auto copies = [](int n) {
    // Each reference adds 2 bytes to the file but a whole line to the document. The count uses its
    // 32-bit form, since 120000 entries do not fit in 16 bits. The zero at the end is the empty
    // block list.
    Bytes b;
    b.U16(0xFFFF).U32(static_cast<uint32_t>(n + 1)).NewClass("CDataSen").Line(0, 0, 1, 1);
    for (int i = 0; i < n; ++i) b.U16(0x0002);
    return b.U16(0).s;
  };
  // A block of `lines` lines placed `inserts` times.
  auto placed = [](int lines, int inserts) {
    Bytes b;
    // CDataBlock is index 1 and the inserts are 2 to inserts + 1. That makes CDataList inserts +
    // 2, the definition inserts + 3 and CDataSen inserts + 4, the class the later lines name: with
    // 400 inserts the tag is 0x8000 | 404 = 0x8194. The count and the tag are 16-bit here, so
    // inserts has to stay small enough for both.
    b.U16(static_cast<uint16_t>(inserts)).NewClass("CDataBlock").Insert(0, 0, 1);
    for (int i = 1; i < inserts; ++i) b.U16(0x8001).Insert(i, 0, 1);
    b.U16(1).NewClass("CDataList").ListHead(1, static_cast<uint16_t>(lines)).NewClass("CDataSen").Line(0, 0, 1, 1);
    for (int i = 1; i < lines; ++i) b.U16(static_cast<uint16_t>(0x8000 | (inserts + 4))).Line(0, 0, 1, i);
    return b.s;
  };
  struct Case {
    const char* name;
    std::string lists;
    // What each stage should report. A failed read ends its case before the conversion, so the
    // second code is then not looked at.
    FailureCode read, convert;
  };
  const Case cases[] = {
      {"copies within the budget", copies(60000), FailureCode::None, FailureCode::None},
      {"copies past the budget", copies(120000), FailureCode::JwwTooManyCopies, FailureCode::None},
      {"placements within the budget", placed(100, 400), FailureCode::None, FailureCode::None},
      {"placements past the budget", placed(1000, 100), FailureCode::None, FailureCode::JwwTooManyRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedJww l;
    ParseLists(l, c.lists);
    // Goes by the size of the whole file, header included, which is what ParseLists hands to the
    // reader.
    const int64_t budget = JwwReader::RecordBudget(FileHeader().size() + c.lists.size());
    EXPECT_EQ(l.reader.Error, c.read);
    if (!l.ok) {
      EXPECT_EQ(l.reader.Reason().Detail, std::to_string(budget));
      // The copies read before the refusal are kept, but not beyond the budget.
      EXPECT_LE(static_cast<int64_t>(l.document.Records.Count()), budget);
      continue;
    }
    GeometryList list;
    // ConvertBlock is not given a file size, though its limit is the budget of the file, so the
    // reader and document of the read have to be used.
    const bool converted = l.reader.ConvertBlock(l.document, l.document.Records, list);
    EXPECT_EQ(l.reader.Error, c.convert);
    EXPECT_EQ(converted, c.convert == FailureCode::None);
    EXPECT_LE(list.Count(), budget);
    if (converted) {
      // The copies have no block definitions and give one entity per line. In the placed case that
      // converts, the drawing has no lines of its own and the block gives 100 * 400 = 40000.
      EXPECT_EQ(list.Count(), static_cast<int32_t>(l.document.Records.Lines.size() +
                                                   (l.document.BlockDefs.empty() ? 0 : 40000)));
    } else {
      EXPECT_EQ(l.reader.Reason().Detail, std::to_string(budget));
    }
  }
}

// A dimension without extension lines or text keeps its line alone; a
// solid whose last corner repeats the third is a triangle, one with a
// corner that is not finite is left out.
TEST(JwwReader, DimensionsAndSolidsOfFewParts) {
  JwwDocument document;
  document.Clear();
  document.Records.Dimensions.resize(1);
  // Only the end of the line is set. The auxiliary points and the text keep their defaults, which
  // the conversion takes as no extension lines and no text.
  document.Records.Dimensions[0].Line.EndX = 2.0;
  document.Records.Solids.resize(2);
  const double triangle[8] = {0, 0, 1, 0, 1, 1, 1, 1};
  std::copy(triangle, triangle + 8, document.Records.Solids[0].Corners);
  std::copy(triangle, triangle + 8, document.Records.Solids[1].Corners);
  // Corners holds x and y in turn, so index 5 is the y of the third corner.
  document.Records.Solids[1].Corners[5] = std::nan("");
  GeometryList list;
  JwwReader reader;
  ASSERT_TRUE(reader.ConvertBlock(document, document.Records, list));
  ASSERT_EQ(list.Count(), 2);
  ASSERT_EQ(list.At(0)->Type, GeometryDimension);
  const GeometryList& parts = static_cast<CGeometry_Dimension*>(list.At(0))->Parts;
  ASSERT_EQ(parts.Count(), 1);
  EXPECT_EQ(parts.At(0)->Type, GeometryDimensionLine);
  ASSERT_EQ(list.At(1)->Type, GeometryMesh);
  const ModelData& m = list.At(1)->Model;
  // The repeated corner is not stored twice, and the solid left out adds neither points nor an
  // element.
  EXPECT_EQ(m.PointCount(), 3);
  ASSERT_EQ(m.Elements.size(), 1u);
  // Type 20 is the element of three corners, where four corners give type 30.
  EXPECT_EQ(m.Elements[0].Type, 20);
  EXPECT_EQ(std::vector<int32_t>(m.Elements[0].Node, m.Elements[0].Node + 3), (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace
