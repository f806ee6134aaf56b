// The link class and its packets: the fixed little-endian layout, what a
// request may carry, and how the receiving side takes a request apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "MirvexPlusLink/LinkProcess.h"

namespace {

// These tests check the link's byte codecs and LinkProcess on plain buffers, with no socket.
// Records are encoded into raw arrays and compared slice by slice with literal bytes, then decoded
// again. Texts go in through SetRequest as a sender would, or through SetRequestRecord as received
// bytes that GetRequestText then has to judge. The last test passes a LinkCopyData to ParseRequest
// and looks at the reply slot that WriteReply fills through its Reply pointer.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::vector<uint8_t> Slice(const uint8_t* data, size_t offset, size_t n) {
  return std::vector<uint8_t>(data + offset, data + offset + n);
}

TEST(LinkPacket, FieldsSitAtTheirOffsetsInLittleEndianOrder) {
  uint8_t header[link_packet::kHeaderBytes];
  // A negative command shows the two's complement form, FE FF FF FF, and 264 is 0x108, so its low
  // byte 08 comes before 01.
  link_packet::EncodeHeader({link_packet::kMagic, -2, 264}, header);
  EXPECT_EQ(Slice(header, 0, 12), Bytes({'M', 'X', 'L', 'K', 0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x01, 0, 0}));

  LinkRequestRecord request;
  request.Param = 0x01020304;
  std::memcpy(request.Text, "ab", 3);
  uint8_t r[link_packet::kRequestBytes];
  link_packet::EncodeRequest(request, r);
  EXPECT_EQ(Slice(r, 0, 11), Bytes({0, 0, 0, 0, 4, 3, 2, 1, 'a', 'b', 0}));

  LinkSharedBlock block;
  block.OkFlg = 1;
  std::memcpy(block.Text, "n", 2);
  block.IntValues[0] = -1;
  block.IntValues[9] = 7;
  block.DoubleValues[0] = 1.0;  // 0x3FF0000000000000
  uint8_t b[link_packet::kReplyBytes];
  link_packet::EncodeReply(block, b);
  EXPECT_EQ(Slice(b, 0, 3), Bytes({1, 'n', 0}));
  // One flag byte and 256 text bytes end at 257, and the integers start at the next multiple of
  // four, 260. IntValues[9] is thus at 260 + 9 * 4 = 296. The ten integers end at 300, and the
  // doubles start at 304, a multiple of eight.
  EXPECT_EQ(Slice(b, 257, 3), Bytes({0, 0, 0})) << "alignment bytes";
  EXPECT_EQ(Slice(b, 260, 4), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Slice(b, 296, 4), Bytes({7, 0, 0, 0}));
  EXPECT_EQ(Slice(b, 304, 8), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

  const LinkSharedBlock back = link_packet::DecodeReply(b);
  EXPECT_EQ(back.OkFlg, 1);
  EXPECT_STREQ(back.Text, "n");
  EXPECT_EQ(back.IntValues[9], 7);
  EXPECT_EQ(back.DoubleValues[0], 1.0);
  EXPECT_EQ(link_packet::DecodeRequest(r).Param, 0x01020304);
  EXPECT_EQ(link_packet::DecodeHeader(header).Command, -2);
}

TEST(LinkProcess, RequestTextsAreTakenWholeOrRefused) {
  struct Case {
    std::string text;
    bool taken;
  };
  // 255 characters are the longest text, since the 256th byte holds the NUL. The last text is 10 +
  // 1 + 11 = 22 bytes; a reader stopping at its inner NUL would see another path than the one
  // given, so it is refused, not shortened.
  const std::vector<Case> cases = {
      {"", true},
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
      {std::string("/tmp/a.csv\0/etc/passwd", 22), false},
  };
  for (const Case& c : cases) {
    LinkProcess link;
    EXPECT_EQ(link.SetRequest(5, c.text), c.taken) << c.text.size();
    // Param is stored even when the text is refused.
    EXPECT_EQ(link.GetRequest().Param, 5);
    if (!c.taken) continue;
    EXPECT_EQ(std::string(link.GetRequest().Text), c.text);
    EXPECT_EQ(link.GetRequest().Text[c.text.size()], '\0');
  }
}

// A received record with the given text bytes (256 of them).
void Receive(LinkProcess& link, const std::string& text) {
  LinkRequestRecord record;
  // The filler is not zero, so a text ends at a NUL from the case itself and not at one left by
  // the record.
  std::memset(record.Text, 'x', sizeof record.Text);
  std::memcpy(record.Text, text.data(), std::min(text.size(), sizeof record.Text));
  link.SetRequestRecord(record);
}

TEST(LinkProcess, RequestTextEndsAtItsFirstNulAndMustBeUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"plain", std::string("/a.csv\0junk", 11), true, "/a.csv"},
      {"Japanese", "グラフ" + std::string(1, '\0'), true, "グラフ"},
      {"NUL at the last byte", std::string(255, 'a') + std::string(1, '\0'), true, std::string(255, 'a')},
      {"no NUL", std::string(256, 'a'), false, ""},
      {"invalid byte", std::string("\xff\xfe", 2) + std::string(1, '\0'), false, ""},
      {"cut character", std::string("\xe3\x82", 2) + std::string(1, '\0'), false, ""},
  };
  for (const Case& c : cases) {
    LinkProcess link;
    Receive(link, c.bytes);
    std::string text = "unchanged";
    EXPECT_EQ(link.GetRequestText(text), c.ok) << c.name;
    // A refused text leaves the caller's string untouched.
    EXPECT_EQ(text, c.ok ? c.text : "unchanged") << c.name;
  }
}

TEST(LinkProcess, ParseRequestTakesOnlyRecordsOfTheFixedSize) {
  LinkProcess none;
  EXPECT_FALSE(none.ParseRequest(nullptr));
  EXPECT_FALSE(none.WriteReply());

  // The spare byte keeps the claimed size of 265 inside the array.
  uint8_t bytes[link_packet::kRequestBytes + 1] = {};
  LinkRequestRecord record;
  record.Param = 3;
  link_packet::EncodeRequest(record, bytes);
  for (uint32_t size : {263u, 265u, 264u}) {
    LinkReply slot;
    LinkCopyData copyData;
    copyData.Command = 51;
    copyData.ByteCount = size;
    copyData.Data = bytes;
    copyData.Reply = &slot;
    LinkProcess link;
    EXPECT_EQ(link.ParseRequest(&copyData), size == 264) << size;
    EXPECT_TRUE(link.IsCommand(51)) << "the command is taken also for a wrong size";
    EXPECT_EQ(link.GetRequest().Param, size == 264 ? 3 : 0);
    link.GetSharedBlock().OkFlg = 1;
    // A refused record still gets its reply, as the slot is known by then.
    EXPECT_TRUE(link.WriteReply());
    EXPECT_TRUE(slot.Written);
    EXPECT_EQ(slot.Block.OkFlg, 1);
  }
}

}  // namespace
