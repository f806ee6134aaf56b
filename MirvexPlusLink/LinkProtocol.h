#pragma once
// The link protocol between the link library and the running program: the
// command codes, the 264-byte request record, the 384-byte reply block and
// the packets that carry them over the program's local socket. Packets are
// little-endian with fixed offsets whatever the host; the structs below are
// the in-memory form and are never copied to the wire as they are.
#include <cstddef>
#include <cstdint>

enum LinkCommand : int32_t {
  CmdReadData = 0,
  CmdReadDataAdd = 1,
  CmdWriteDataAll = 10,
  CmdWriteData = 11,
  CmdChangeData = 12,
  CmdDeleteData = 13,
  CmdReadDrawSetting = 20,
  CmdWriteDrawSetting = 21,
  CmdReadDataSetting = 30,
  CmdWriteDataSetting = 31,
  CmdGetNumberOfData = 50,
  CmdGetDataName = 51,
  CmdSetDataName = 52,
  CmdSetDataGroupIndex = 53,
  CmdAddGroupData = 60,
  CmdSetGroupDataName = 62,
  CmdGetGroupDataName = 63,
  CmdSetGroupDataDrawFlg = 65,
  CmdDeleteGroupData = 68,
  CmdSetGroupDataCurrentIndex = 70,
  CmdGetGroupDataCurrentIndex = 71,
  CmdWriteImage = 100,
  CmdWriteSelectMarkerData = 110,
  CmdWriteAnimationVideo = 120,
};

// The request: the addressed data-set or group index and a NUL-terminated
// text of at most 255 bytes. The first field was the sender's mapping handle;
// it is sent as 0 and never read.
struct LinkRequestRecord {
  static constexpr size_t kTextBytes = 256;
  uint32_t MappingHandle = 0;
  int32_t Param = 0;
  char Text[kTextBytes] = {};
};

// The reply: the ok flag, a NUL-terminated text (the name replies) and the
// integers (element 0: the count and index replies); the doubles are part of
// the format and filled by no command.
struct LinkSharedBlock {
  static constexpr size_t kTextBytes = 256;
  uint8_t OkFlg = 0;
  char Text[kTextBytes] = {};
  int32_t IntValues[10] = {};
  double DoubleValues[10] = {};
};

static_assert(sizeof(LinkRequestRecord) == 264, "request record layout");
static_assert(offsetof(LinkRequestRecord, Param) == 4 && offsetof(LinkRequestRecord, Text) == 8,
              "request record layout");
static_assert(sizeof(LinkSharedBlock) == 384, "reply block layout");
static_assert(offsetof(LinkSharedBlock, Text) == 1 && offsetof(LinkSharedBlock, IntValues) == 260 &&
                  offsetof(LinkSharedBlock, DoubleValues) == 304,
              "reply block layout");

namespace link_packet {

// Every packet: magic, command code, byte count of the record that follows.
constexpr uint32_t kMagic = 0x4B4C584D;  // "MXLK"
constexpr size_t kHeaderBytes = 12;
constexpr size_t kRequestBytes = sizeof(LinkRequestRecord);
constexpr size_t kReplyBytes = sizeof(LinkSharedBlock);
constexpr size_t kRequestPacketBytes = kHeaderBytes + kRequestBytes;
constexpr size_t kReplyPacketBytes = kHeaderBytes + kReplyBytes;
// Receive buffers hold more than any valid packet, so that a longer one is
// seen as too long rather than cut.
constexpr size_t kReceiveBytes = 1024;

struct Header {
  uint32_t Magic = 0;
  int32_t Command = 0;
  uint32_t ByteCount = 0;
};

void EncodeHeader(const Header& header, uint8_t out[kHeaderBytes]);
Header DecodeHeader(const uint8_t in[kHeaderBytes]);
void EncodeRequest(const LinkRequestRecord& record, uint8_t out[kRequestBytes]);
LinkRequestRecord DecodeRequest(const uint8_t in[kRequestBytes]);
void EncodeReply(const LinkSharedBlock& block, uint8_t out[kReplyBytes]);
LinkSharedBlock DecodeReply(const uint8_t in[kReplyBytes]);
// Whole packets: the header (with the magic and the record's size), then the
// record.
void EncodeRequestPacket(int32_t command, const LinkRequestRecord& record, uint8_t out[kRequestPacketBytes]);
void EncodeReplyPacket(int32_t command, const LinkSharedBlock& block, uint8_t out[kReplyPacketBytes]);

}  // namespace link_packet

// Where the reply of one request goes: the connection sends Block once the
// handler has returned (a fresh, failed block when nothing was written).
struct LinkReply {
  bool Written = false;
  LinkSharedBlock Block;
};

// One incoming request as the receiving side sees it: the command code, the
// byte count and bytes of the record as they came, and the reply slot.
struct LinkCopyData {
  int32_t Command = 0;
  uint32_t ByteCount = 0;
  const uint8_t* Data = nullptr;
  LinkReply* Reply = nullptr;
};
