// The AVI file read back by python's struct (chunk sizes, headers, frame
// bytes, indexes) and by ffprobe and ffmpeg; failures name their reason.
#include "files/AviFileWriter.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// Frame k of the OpenDML tests: one colour, (7k, 13k, 29k) mod 256.
std::vector<uint8_t> ColourFrame(int width, int height, int k) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<uint8_t>(7 * k);
    rgba[i + 1] = static_cast<uint8_t>(13 * k);
    rgba[i + 2] = static_cast<uint8_t>(29 * k);
    rgba[i + 3] = 255;
  }
  return rgba;
}

// tests/data/avi/check_opendml.py on the file: 0 when every check holds.
int CheckOpenDml(const std::string& path, int frames, uint64_t riffBytes, bool colours) {
  const std::string command = "/usr/bin/python3 '" + DataPath("avi/check_opendml.py") + "' '" + path + "' " +
                              std::to_string(frames) + " " + std::to_string(riffBytes) +
                              (colours ? " colours" : "");
  return std::system(command.c_str());
}

TEST(AviFileWriter, ChunksHeadersFramesAndIndex) {
  TempDir dir;
  const std::string path = dir.File("two.avi");
  AviFileWriter avi;
  ASSERT_TRUE(avi.Open(path, 3, 2, 4)) << avi.Error;
  // RGBA, bottom row first; frame k's pixel (x, y) is (10k + x, y, 200, 7).
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) rgba.insert(rgba.end(), {uint8_t(10 * k + x), uint8_t(y), 200, 7});
    ASSERT_TRUE(avi.WriteFrame(rgba.data()));
  }
  ASSERT_TRUE(avi.Close()) << avi.Error;
  const std::string script = R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
tag, size, form = struct.unpack_from('<4sI4s', data, 0)
assert (tag, form) == (b'RIFF', b'AVI ') and size == len(data) - 8, (tag, size, len(data))
def chunks(start, end):
    while start < end:
        t, n = struct.unpack_from('<4sI', data, start)
        yield t, start + 8, n
        start += 8 + n + (n & 1)
top = {}
for t, at, n in chunks(12, len(data)):
    key = t if t != b'LIST' else data[at:at + 4]
    top[key] = (at, n)
hdrl_at, hdrl_n = top[b'hdrl']
inner = {t: (at, n) for t, at, n in chunks(hdrl_at + 4, hdrl_at + hdrl_n)}
avih = struct.unpack_from('<14I', data, inner[b'avih'][0])
assert avih[0] == 250000 and avih[3] == 0x10 and avih[4] == 2 and avih[6] == 1, avih
assert (avih[8], avih[9]) == (3, 2), avih
strl_at = inner[b'LIST'][0]
strl = {t: (at, n) for t, at, n in chunks(strl_at + 4, strl_at + inner[b'LIST'][1])}
strh = struct.unpack_from('<4s4sIHHIIIIIIIIhhhh', data, strl[b'strh'][0])
assert strh[:2] == (b'vids', b'DIB ') and strh[6:10] == (1, 4, 0, 2), strh
assert strh[11] == 0xFFFFFFFF and strh[13:] == (0, 0, 3, 2), strh
bih = struct.unpack_from('<IiiHHII', data, strl[b'strf'][0])
assert bih == (40, 3, 2, 1, 24, 0, 24), bih
movi_at, movi_n = top[b'movi']
frames = list(chunks(movi_at + 4, movi_at + movi_n))
assert [(t, n) for t, _, n in frames] == [(b'00db', 24)] * 2, frames
for k, (_, at, n) in enumerate(frames):
    for y in range(2):
        row = data[at + 12 * y: at + 12 * y + 9]
        assert row == bytes(b for x in range(3) for b in (200, y, 10 * k + x)), (k, y, row)
idx_at, idx_n = top[b'idx1']
entries = [struct.unpack_from('<4sIII', data, idx_at + 16 * i) for i in range(idx_n // 16)]
assert [(e[0], e[1], e[3]) for e in entries] == [(b'00db', 0x10, 24)] * 2, entries
assert [movi_at + e[2] for e in entries] == [at - 8 for _, at, _ in frames], entries
print('ok')
)";
  WriteBytes(dir.File("check.py"), script);
  EXPECT_EQ(std::system(("/usr/bin/python3 '" + dir.File("check.py") + "' '" + path + "'").c_str()), 0);
  EXPECT_EQ(std::system(("ffprobe -v error '" + path + "'").c_str()), 0);
}

TEST(AviFileWriter, FailuresSayWhyAndReplaceNothing) {
  TempDir dir;
  AviFileWriter avi;
  EXPECT_FALSE(avi.Open(dir.File("missing/v.avi"), 4, 4, 1));
  EXPECT_NE(avi.Error.find("missing/v.avi: "), std::string::npos) << avi.Error;
  EXPECT_FALSE(avi.Open(dir.File("v.avi"), 0, 4, 1));
  EXPECT_FALSE(avi.Error.empty());
  // A frame past the 1 GiB limit of the format is refused before any file.
  EXPECT_FALSE(avi.Open(dir.File("v.avi"), 20000, 20000, 1));
  EXPECT_NE(avi.Error.find("too large"), std::string::npos) << avi.Error;
  EXPECT_FALSE(avi.WriteFrame(nullptr));
  EXPECT_FALSE(avi.Close());
  // A recording dropped before Close leaves the old file as it was.
  const std::string kept = dir.File("kept.avi");
  WriteBytes(kept, "old");
  ASSERT_TRUE(avi.Open(kept, 2, 2, 1));
  const std::vector<uint8_t> rgba(16, 9);
  ASSERT_TRUE(avi.WriteFrame(rgba.data()));
  avi.Discard();
  EXPECT_EQ(mirvex::test::ReadBytes(kept), "old");
}

// Past its RIFF chunk the video goes on in AVIX chunks, until the super
// index is full. Small chunks: one frame in the first, two in each AVIX.
TEST(AviFileWriter, FramesPastTheFirstChunkGoOnInOpenDmlChunks) {
  TempDir dir;
  const std::string path = dir.File("long.avi");
  const uint64_t riffBytes = 40000;
  AviFileWriter avi(riffBytes);
  ASSERT_TRUE(avi.Open(path, 80, 60, 10)) << avi.Error;
  const int capacity = 1 + 2 * (static_cast<int>(AviFileWriter::kMaxRiffChunks) - 1);
  int k = 0;
  for (; k <= capacity; ++k)
    if (!avi.WriteFrame(ColourFrame(80, 60, k).data())) break;
  EXPECT_EQ(k, capacity);
  EXPECT_NE(avi.Error.find("largest size"), std::string::npos) << avi.Error;
  EXPECT_EQ(avi.FrameCount(), capacity);
  ASSERT_TRUE(avi.Close()) << avi.Error;
  EXPECT_EQ(CheckOpenDml(path, capacity, riffBytes, true), 0);
}

// A recording past 1 GiB: 22 frames of 4096 x 4096, 21 in the first chunk.
TEST(AviFileWriter, RecordingPastOneGibPlaysWhole) {
  TempDir dir;
  const std::string path = dir.File("big.avi");
  AviFileWriter avi;
  ASSERT_TRUE(avi.Open(path, 4096, 4096, 2)) << avi.Error;
  const int frames = 22;
  const std::vector<uint8_t> frame = ColourFrame(4096, 4096, 3);
  for (int k = 0; k < frames; ++k) ASSERT_TRUE(avi.WriteFrame(frame.data())) << avi.Error;
  ASSERT_TRUE(avi.Close()) << avi.Error;
  EXPECT_EQ(CheckOpenDml(path, frames, AviFileWriter::kMaxRiffBytes, false), 0);
}

}  // namespace
