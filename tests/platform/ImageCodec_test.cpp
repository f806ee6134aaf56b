#include "platform/ImageCodec.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <random>
#include <vector>

namespace mirvex {
void PrintTo(ImageFileFormat f, std::ostream* os) {
  static const char* const kNames[] = {"Png", "Jpeg", "Gif", "Bmp", "Tiff"};
  *os << kNames[static_cast<int>(f)];
}
}  // namespace mirvex

namespace {

using mirvex::ImageFileFormat;

std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(x * 13), uint8_t(y * 29), uint8_t(x * y), 255});
  return px;
}

class CodecTest : public ::testing::TestWithParam<ImageFileFormat> {};

TEST_P(CodecTest, RoundTripAndDamagedDataNeverCrash) {
  const int w = 19, h = 7;
  const std::vector<uint8_t> px = Pattern(w, h);
  std::vector<uint8_t> file;
  ASSERT_TRUE(mirvex::EncodeImage(GetParam(), px.data(), w, h, file));
  std::vector<uint8_t> back;
  int32_t bw = 0, bh = 0;
  ASSERT_TRUE(mirvex::DecodeImage(file.data(), file.size(), back, bw, bh));
  EXPECT_EQ(bw, w);
  EXPECT_EQ(bh, h);
  if (GetParam() != ImageFileFormat::Jpeg) {
    EXPECT_EQ(back, px);
  }

  // Every cut fails; random damage decodes or fails, but reads nothing outside the data.
  for (size_t keep = 0; keep < file.size(); keep += 1 + file.size() / 40) {
    EXPECT_FALSE(mirvex::DecodeImage(file.data(), keep, back, bw, bh)) << keep;
    EXPECT_TRUE(back.empty());
    EXPECT_EQ(bw, 0);
  }
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = file;
    for (int k = 0; k < 4; ++k) damaged[8 + random() % (damaged.size() - 8)] = static_cast<uint8_t>(random());
    if (mirvex::DecodeImage(damaged.data(), damaged.size(), back, bw, bh)) {
      EXPECT_EQ(back.size(), static_cast<size_t>(bw) * bh * 4);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CodecTest,
                         ::testing::Values(ImageFileFormat::Png, ImageFileFormat::Jpeg, ImageFileFormat::Gif,
                                           ImageFileFormat::Bmp, ImageFileFormat::Tiff),
                         ::testing::PrintToStringParamName());

// Bytes between two markers only make the decoder warn; the picture is whole.
TEST(CodecTest, JpegWithExtraneousBytesBeforeAMarkerDecodes) {
  const int w = 16, h = 8;
  std::vector<uint8_t> file;
  ASSERT_TRUE(mirvex::EncodeImage(ImageFileFormat::Jpeg, Pattern(w, h).data(), w, h, file));
  std::vector<uint8_t> clean, padded;
  int32_t cw = 0, ch = 0, pw = 0, ph = 0;
  ASSERT_TRUE(mirvex::DecodeImage(file.data(), file.size(), clean, cw, ch));
  size_t sos = 2;
  while (sos + 1 < file.size() && !(file[sos] == 0xFF && file[sos + 1] == 0xDA)) ++sos;
  ASSERT_LT(sos + 1, file.size());
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(sos), {0x00, 0x17, 0x2A});
  ASSERT_TRUE(mirvex::DecodeImage(file.data(), file.size(), padded, pw, ph));
  EXPECT_EQ(padded, clean);
}

// Only the first frame of an animation is decoded: damage in a later frame
// does not matter, and the first frame's own size is checked.
TEST(CodecTest, GifDecodesTheFirstFrameOnly) {
  const int w = 19, h = 7;
  const std::vector<uint8_t> px = Pattern(w, h);
  std::vector<uint8_t> file;
  ASSERT_TRUE(mirvex::EncodeImage(ImageFileFormat::Gif, px.data(), w, h, file));
  const size_t desc = 13 + ((file[10] & 0x80) ? 3 * (size_t{2} << (file[10] & 7)) : 0);
  ASSERT_EQ(file[desc], 0x2C);
  ASSERT_EQ(file.back(), 0x3B);
  std::vector<uint8_t> animated(file.begin(), file.end() - 1);
  animated.insert(animated.end(), file.begin() + static_cast<std::ptrdiff_t>(desc),
                  file.begin() + static_cast<std::ptrdiff_t>(desc + 14));  // a second frame cut short
  std::vector<uint8_t> back;
  int32_t bw = 0, bh = 0;
  ASSERT_TRUE(mirvex::DecodeImage(animated.data(), animated.size(), back, bw, bh));
  EXPECT_EQ(back, px);

  std::vector<uint8_t> huge = file;
  for (size_t i = desc + 5; i < desc + 9; ++i) huge[i] = 0xFF;  // first frame 65535 x 65535
  EXPECT_FALSE(mirvex::DecodeImage(huge.data(), huge.size(), back, bw, bh));
  EXPECT_TRUE(back.empty());
}

TEST(CodecTest, RefusesEmptyAndOversizedPictures) {
  std::vector<uint8_t> out;
  const uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_FALSE(mirvex::EncodeImage(ImageFileFormat::Png, px, 0, 1, out));
  EXPECT_FALSE(mirvex::EncodeImage(ImageFileFormat::Bmp, px, 1, -1, out));
  EXPECT_FALSE(mirvex::EncodeImage(ImageFileFormat::Gif, px, 1 << 15, 1 << 15, out));
  EXPECT_FALSE(mirvex::EncodeImage(ImageFileFormat::Tiff, nullptr, 1, 1, out));
  EXPECT_TRUE(out.empty());
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  EXPECT_FALSE(mirvex::DecodeImage(nullptr, 0, rgba, w, h));
  // A bitmap header promising 2^30 pixels.
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(mirvex::EncodeImage(ImageFileFormat::Bmp, px, 1, 1, bmp));
  bmp[18] = 0;
  bmp[19] = 0x80;  // width 32768
  bmp[22] = 0;
  bmp[23] = 0x80;  // height 32768
  EXPECT_FALSE(mirvex::DecodeImage(bmp.data(), bmp.size(), rgba, w, h));
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A small file that declares a huge picture (its pixel data stays that of
// a 1 x 1 one) is refused for its size before anything is decompressed; a
// size within the picture limits goes on to decode.
TEST(CodecTest, PictureLimitsRefuseDecompressionBombs) {
  const uint8_t px[4] = {1, 2, 3, 255};
  std::vector<uint8_t> bmp;
  ASSERT_TRUE(mirvex::EncodeImage(ImageFileFormat::Bmp, px, 1, 1, bmp));
  auto declared = [&](ImageFileFormat f, uint32_t w, uint32_t h) {
    if (f == ImageFileFormat::Png) {
      const std::string png = mirvex::test::PngDeclaring(w, h);
      return std::vector<uint8_t>(png.begin(), png.end());
    }
    std::vector<uint8_t> b = bmp;
    PutLe32(&b[18], w);
    PutLe32(&b[22], h);
    return b;
  };
  using R = mirvex::ImageDecodeResult;
  const struct {
    ImageFileFormat format;
    uint32_t w, h;
    R result;
  } cases[] = {
      {ImageFileFormat::Png, 16384, 16384, R::TooLarge},  // 1 GiB of RGBA from a few bytes
      {ImageFileFormat::Png, 20000, 1, R::TooLarge},      // a side past GL's textures
      {ImageFileFormat::Png, 4096, 4096, R::Failed},      // allowed: decoding finds the data short
      {ImageFileFormat::Bmp, 8192, 8192, R::TooLarge},
      {ImageFileFormat::Png, 1, 1, R::Decoded},
  };
  mirvex::ImageDecodeLimits picture;
  picture.MaxPixels = mirvex::kMaxPicturePixels;
  picture.MaxSide = mirvex::kMaxPictureSide;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::vector<uint8_t> file = declared(c.format, c.w, c.h);
    std::vector<uint8_t> rgba;
    int32_t w = -1, h = -1;
    EXPECT_EQ(mirvex::DecodeImageWithin(file.data(), file.size(), picture, rgba, w, h), c.result);
    EXPECT_EQ(rgba.size(), c.result == R::Decoded ? 4u : 0u);
    EXPECT_EQ(w, c.result == R::Decoded ? 1 : 0);
  }
  EXPECT_LE(mirvex::kMaxPicturePixels * 4, int64_t{256} << 20);
}

}  // namespace
