/*
 * Turns the request record, the reply block and the packet header into bytes and back. Numbers
 * pass through small helpers that shift single bytes, so the host's byte order does not matter,
 * while field positions come from the structs' offsets, which the header pins with static_assert.
 * The packet encoders write a header and place the record straight after it. The decoders check
 * nothing: callers must first make sure that enough bytes are there and that the header fits.
 */
#include "LinkProtocol.h"

#include <cstring>

namespace link_packet {

namespace {

void PutU32(uint8_t* out, uint32_t v) {
  // The lowest byte goes first: 264, which is 0x108, becomes 08 01 00 00.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
  return v;
}

void PutI32(uint8_t* out, int32_t v) {
  uint32_t u;
  // Copying the bits keeps the sign without a value conversion; -1 goes out as FF FF FF FF.
  std::memcpy(&u, &v, 4);
  PutU32(out, u);
}

int32_t GetI32(const uint8_t* in) {
  const uint32_t u = GetU32(in);
  int32_t v;
  std::memcpy(&v, &u, 4);
  return v;
}

void PutF64(uint8_t* out, double v) {
  uint64_t u;
  // The bit pattern travels, so no digits are lost: 1.0 becomes six zero bytes, then F0 3F.
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

double GetF64(const uint8_t* in) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(in[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace

void EncodeHeader(const Header& header, uint8_t out[kHeaderBytes]) {
  PutU32(out, header.Magic);
  PutI32(out + 4, header.Command);
  PutU32(out + 8, header.ByteCount);
}

Header DecodeHeader(const uint8_t in[kHeaderBytes]) {
  Header h;
  h.Magic = GetU32(in);
  h.Command = GetI32(in + 4);
  h.ByteCount = GetU32(in + 8);
  return h;
}

void EncodeRequest(const LinkRequestRecord& record, uint8_t out[kRequestBytes]) {
  PutU32(out, record.MappingHandle);
  PutI32(out + offsetof(LinkRequestRecord, Param), record.Param);
  std::memcpy(out + offsetof(LinkRequestRecord, Text), record.Text, LinkRequestRecord::kTextBytes);
}

LinkRequestRecord DecodeRequest(const uint8_t in[kRequestBytes]) {
  LinkRequestRecord r;
  r.MappingHandle = GetU32(in);
  r.Param = GetI32(in + offsetof(LinkRequestRecord, Param));
  std::memcpy(r.Text, in + offsetof(LinkRequestRecord, Text), LinkRequestRecord::kTextBytes);
  return r;
}

void EncodeReply(const LinkSharedBlock& block, uint8_t out[kReplyBytes]) {
  std::memset(out, 0, kReplyBytes);  // the alignment gaps go out as zeros
  out[0] = block.OkFlg;
  // The flag takes byte 0 and the text bytes 1 to 256; the integers start at 260 and the doubles
  // at 304, which leaves 257 to 259 and 300 to 303 as the gaps.
  std::memcpy(out + offsetof(LinkSharedBlock, Text), block.Text, LinkSharedBlock::kTextBytes);
  for (int i = 0; i < 10; ++i) {
    PutI32(out + offsetof(LinkSharedBlock, IntValues) + 4 * i, block.IntValues[i]);
    PutF64(out + offsetof(LinkSharedBlock, DoubleValues) + 8 * i, block.DoubleValues[i]);
  }
}

LinkSharedBlock DecodeReply(const uint8_t in[kReplyBytes]) {
  LinkSharedBlock b;
  b.OkFlg = in[0];
  // All 256 bytes are taken as they are, with or without a NUL among them, so readers must limit
  // their search for the end.
  std::memcpy(b.Text, in + offsetof(LinkSharedBlock, Text), LinkSharedBlock::kTextBytes);
  for (int i = 0; i < 10; ++i) {
    b.IntValues[i] = GetI32(in + offsetof(LinkSharedBlock, IntValues) + 4 * i);
    b.DoubleValues[i] = GetF64(in + offsetof(LinkSharedBlock, DoubleValues) + 8 * i);
  }
  return b;
}

void EncodeRequestPacket(int32_t command, const LinkRequestRecord& record, uint8_t out[kRequestPacketBytes]) {
  // ByteCount covers the record alone: 264 in a packet of 276 bytes.
  EncodeHeader({kMagic, command, static_cast<uint32_t>(kRequestBytes)}, out);
  EncodeRequest(record, out + kHeaderBytes);
}

void EncodeReplyPacket(int32_t command, const LinkSharedBlock& block, uint8_t out[kReplyPacketBytes]) {
  EncodeHeader({kMagic, command, static_cast<uint32_t>(kReplyBytes)}, out);
  EncodeReply(block, out + kHeaderBytes);
}

}  // namespace link_packet
