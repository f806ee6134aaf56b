/*
 * Checks that picture files load into a bottom-up RGBA buffer and are saved from one, with
 * ImageMagick's command-line tools as the independent reference. Expected pictures are held
 * top-down as RGB, so ExpectPicture and BufferOf turn the rows over on the way to or from the
 * buffer's order. The load tests write a PPM, let convert produce the file, then call SetFileName
 * before LoadImagePixels and compare. The save tests go the other way and question the saved file
 * with identify, compare and convert. Tests that need these tools skip without them; the
 * hand-written bitmap, refusal and round-trip tests do not depend on them.
 */
#include "util/ImagePixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ImageCodec.h"

namespace {

using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// A picture, top-down RGB.
struct Picture {
  int width, height;
  std::vector<uint8_t> rgb;
  // Points into rgb, so it is valid only until rgb is changed. With a width of 5, At(2, 1) starts
  // at byte (1 * 5 + 2) * 3 = 21.
  const uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// 5 x 3 pixels, every one different (row padding, orientation, channel order).
Picture SmallPicture() {
  Picture p{5, 3, {}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // The factors keep the three channels inside a byte over the 5 x 3 grid: red ends at 170,
      // green at 185, and blue falls no lower than 200 - 80 - 100 = 20.
      p.rgb.push_back(static_cast<uint8_t>(40 * x + 10));
      p.rgb.push_back(static_cast<uint8_t>(90 * y + 5));
      p.rgb.push_back(static_cast<uint8_t>(200 - 20 * x - 50 * y));
    }
  return p;
}

// 48 x 32 pixels in 16 x 16 blocks of flat colour, which JPEG keeps nearly exact.
Picture BlockPicture() {
  const uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 0}, {200, 150, 50}};
  Picture p{48, 32, {}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      // Three blocks to a row of blocks: pixel (20, 17) gives 1 * 3 + 1 = 4, the black block.
      const uint8_t* c = colours[(y / 16) * 3 + x / 16];
      p.rgb.insert(p.rgb.end(), c, c + 3);
    }
  return p;
}

std::string Ppm(const Picture& p) {
  // A maximum of 255 means one byte per sample, and the single newline after it ends the header,
  // so the pixel bytes must follow at once.
  std::string s = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  // The length is passed explicitly because samples may be zero, which would end a C string early.
  s.append(reinterpret_cast<const char*>(p.rgb.data()), p.rgb.size());
  return s;
}

bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Keeps the shell from splitting or expanding a path. A quote inside s is not escaped, so s must
// not contain one.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The buffer holds the picture bottom-up and opaque, each channel within `tolerance`.
void ExpectPicture(const ImagePixelBuffer& b, const Picture& p, int tolerance, const std::string& what) {
  // A failed ASSERT leaves only this helper, not the calling test. The size checks come first
  // because the loops below index Pixels by the expected width and height.
  ASSERT_EQ(b.Width, p.width) << what;
  ASSERT_EQ(b.Height, p.height) << what;
  ASSERT_EQ(b.Pixels.size(), static_cast<size_t>(p.width) * p.height * 4) << what;
  int worst = 0;
  for (int row = 0; row < p.height; ++row)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* got = &b.Pixels[(static_cast<size_t>(row) * p.width + x) * 4];
      // Buffer row 0 is the bottom of the picture: with a height of 3 it is compared with y = 2.
      const uint8_t* want = p.At(x, p.height - 1 - row);
      // The bytes are promoted to int before the subtraction, so a negative difference does not
      // wrap. Only the largest one is kept, which gives a single report for the picture instead of
      // one per channel.
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - want[c]));
      ASSERT_EQ(got[3], 255) << what;
    }
  EXPECT_LE(worst, tolerance) << what;
}

// The reverse of the mapping in ExpectPicture: rows are appended from the bottom of the picture
// up, with the same alpha for every pixel. FileName is not set here, so callers do that before
// saving.
ImagePixelBuffer BufferOf(const Picture& p, uint8_t alpha) {
  ImagePixelBuffer b;
  b.Width = p.width;
  b.Height = p.height;
  for (int row = 0; row < p.height; ++row)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* c = p.At(x, p.height - 1 - row);
      b.Pixels.insert(b.Pixels.end(), {c[0], c[1], c[2], alpha});
    }
  return b;
}

struct LoadCase {
  const char* name;
  const char* options;  // for convert, before the output
  const char* output;   // output file with ImageMagick's format prefix
  bool blocks;          // the block picture (JPEG) instead of the small one
  // Largest difference allowed in a channel: 0 demands exact colours, while JPEG and the 565
  // bitmap, whose 5-bit channels move in steps of about 8, need some room.
  int tolerance;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class ImageLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ImageLoadTest, ImageMagickFilesLoadBottomUpAndOpaque) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const LoadCase& c = GetParam();
  TempDir dir;
  const Picture p = c.blocks ? BlockPicture() : SmallPicture();
  WriteBytes(dir.File("in.ppm"), Ppm(p));
  const std::string out = std::string(c.output);
  // The output is split at the colon: "png24:a.png" gives the file a.png in the temporary folder
  // and the target "png24:" plus that full path. The prefix makes convert choose the exact
  // variant, while the loader sees only the plain path.
  const std::string file = dir.File(out.substr(out.find(':') + 1));
  const std::string target = out.substr(0, out.find(':') + 1) + file;
  // The options stay unquoted so that the shell splits them into separate arguments; the paths are
  // quoted.
  ASSERT_EQ(Shell("convert " + Quote(dir.File("in.ppm")) + " " + c.options + " " + Quote(target)), 0) << c.name;

  ImagePixelBuffer b;
  b.SetFileName(file);
  ASSERT_TRUE(b.LoadImagePixels()) << c.name;
  ExpectPicture(b, p, c.tolerance, c.name);

  // The same file cut short, or with its data damaged, fails and leaves nothing.
  const std::string bytes = ReadBytes(file);
  // The prefixes end at two thirds, at half and at 40 bytes, so both the pixel data and the early
  // part of the file get cut. A failed load must leave no pixels and a size of 0 x 0, not a partly
  // filled picture.
  for (size_t keep : {bytes.size() * 2 / 3, bytes.size() / 2, size_t{40}}) {
    WriteBytes(dir.File("cut"), bytes.substr(0, keep));
    ImagePixelBuffer cut;
    cut.SetFileName(dir.File("cut"));
    EXPECT_FALSE(cut.LoadImagePixels()) << c.name << " cut to " << keep;
    EXPECT_TRUE(cut.Pixels.empty());
    EXPECT_EQ(cut.Width, 0);
    EXPECT_EQ(cut.Height, 0);
  }
}

// The cases with alpha set to 40% or 50% are still compared with the original colours and an alpha
// of 255, so loading has to drop the transparency without blending. The JPEG cases use 1x1
// sampling to keep the colour channels at full resolution.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageLoadTest,
    ::testing::Values(LoadCase{"png 24", "", "png24:a.png", false, 0},
                      LoadCase{"png 32 with transparency", "-alpha set -channel A -evaluate set 40% +channel",
                               "png32:b.png", false, 0},
                      LoadCase{"png palette", "", "png8:c.png", false, 0},
                      LoadCase{"png 48", "-depth 16", "png48:c16.png", false, 0},
                      LoadCase{"png interlaced", "-interlace PNG", "png24:ci.png", false, 0},
                      LoadCase{"jpeg progressive", "-quality 95 -sampling-factor 1x1 -interlace plane", "jpg:dp.jpg",
                               true, 6},
                      LoadCase{"gif interlaced", "-interlace line", "gif:ei.gif", true, 0},
                      LoadCase{"jpeg", "-quality 95 -sampling-factor 1x1", "jpg:d.jpg", true, 6},
                      LoadCase{"gif", "", "gif:e.gif", false, 0},
                      LoadCase{"bmp 24", "", "bmp3:f.bmp", false, 0},
                      LoadCase{"bmp 8 palette", "-type palette", "bmp3:g.bmp", false, 0},
                      LoadCase{"bmp 32 bit fields", "-alpha set", "bmp:h.bmp", false, 0},
                      LoadCase{"bmp 16", "-define bmp:subtype=RGB565", "bmp:i.bmp", false, 9},
                      LoadCase{"tiff lzw", "-compress lzw", "tiff:j.tif", false, 0},
                      LoadCase{"tiff plain", "-compress none", "tiff:k.tiff", false, 0},
                      LoadCase{"tiff with alpha", "-alpha set -channel A -evaluate set 50% +channel", "tiff:l.tif",
                               false, 1}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "png 24" becomes "png_24".
      // Case names must still differ after this replacement, as duplicate test names are rejected.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ImagePixelBufferTest, RleBitmapsLoad) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  TempDir dir;
  // The flat blocks give runs of 16 equal pixels for the run-length coding, and their six colours
  // fit a palette without loss, hence the tolerance of 0.
  const Picture p = BlockPicture();
  WriteBytes(dir.File("in.ppm"), Ppm(p));
  ASSERT_EQ(Shell("convert " + Quote(dir.File("in.ppm")) + " -type palette -compress rle bmp3:" + Quote(dir.File("r.bmp"))), 0);
  ImagePixelBuffer b;
  b.SetFileName(dir.File("r.bmp"));
  ASSERT_TRUE(b.LoadImagePixels());
  ExpectPicture(b, p, 0, "rle8");
}

TEST(ImagePixelBufferTest, TopDownBitmapAndBadHeaders) {
  // A 2 x 2 top-down 24-bit bitmap written by hand: rows of 6 bytes + 2 padding.
  auto bitmap = [](int32_t height, uint32_t offset, size_t dataBytes) {
    std::string s = "BM";
    auto le32 = [&](uint32_t v) {
      // Lowest byte first, as BMP fields are little-endian.
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto le16 = [&](uint16_t v) {
      s.push_back(static_cast<char>(v));
      s.push_back(static_cast<char>(v >> 8));
    };
    // The headers take 14 + 40 = 54 bytes. The size field follows dataBytes, so 16 bytes of data
    // give a file of 70.
    le32(static_cast<uint32_t>(54 + dataBytes));
    le32(0);
    le32(offset);
    le32(40);
    le32(2);
    // A negative height marks a top-down bitmap; -2 is stored as its two's complement, FE FF FF
    // FF.
    le32(static_cast<uint32_t>(height));
    le16(1);
    le16(24);
    // Six zero fields fill the rest of the 40-byte header; the first of them, compression, thereby
    // says uncompressed.
    for (int i = 0; i < 6; ++i) le32(0);
    const char rows[] = {0, 0, 10, 0, 20, 0, 0, 0, 30, 0, 0, 40, 40, 40, 0, 0};  // BGR
    s.append(rows, std::min(dataBytes, sizeof rows));
    return s;
  };
  TempDir dir;
  WriteBytes(dir.File("t.bmp"), bitmap(-2, 54, 16));
  ImagePixelBuffer b;
  b.SetFileName(dir.File("t.bmp"));
  ASSERT_TRUE(b.LoadImagePixels());
  ASSERT_EQ(b.Width, 2);
  // Top-down file: its first row is the top, so it becomes the last row here.
  EXPECT_EQ(b.Pixels[8], 10);   // (0, top) red
  // A buffer row is 2 * 4 = 8 bytes, so the second pixel of row 1 starts at 12 and its green is at
  // 13.
  EXPECT_EQ(b.Pixels[13], 20);  // (1, top) green
  EXPECT_EQ(b.Pixels[2], 30);   // (0, bottom) blue
  EXPECT_EQ(b.Pixels[4], 40);

  // In order: 10 of the 16 data bytes present, a data offset beyond the end of the file, no rows
  // at all, 2^30 rows backed by only 16 bytes, and a file that stops after four bytes.
  for (const std::string& bad : {bitmap(-2, 54, 10), bitmap(2, 1000, 16), bitmap(0, 54, 16),
                                 bitmap(1 << 30, 54, 16), std::string("BM\1\2")}) {
    WriteBytes(dir.File("bad.bmp"), bad);
    ImagePixelBuffer x;
    x.SetFileName(dir.File("bad.bmp"));
    EXPECT_FALSE(x.LoadImagePixels());
    EXPECT_TRUE(x.Pixels.empty());
  }
}

TEST(ImagePixelBufferTest, LoadWithoutNameOrFileFails) {
  ImagePixelBuffer b;
  // The buffer starts out filled, so the checks below show that a failed load clears old contents.
  b.Pixels.assign(4, 1);
  b.Width = b.Height = 1;
  EXPECT_FALSE(b.LoadImagePixels());
  EXPECT_TRUE(b.Pixels.empty());
  EXPECT_EQ(b.Width, 0);
  TempDir dir;
  b.SetFileName(dir.File("missing.png"));
  EXPECT_FALSE(b.LoadImagePixels());
  // A .png name is not enough: the content has to decode as a picture.
  WriteBytes(dir.File("text.png"), "not a picture at all");
  b.SetFileName(dir.File("text.png"));
  EXPECT_FALSE(b.LoadImagePixels());
  b.SetFileName("");
  EXPECT_TRUE(b.FileName.empty());
  b.SetFileName(static_cast<const char*>(nullptr));
  EXPECT_TRUE(b.FileName.empty());
}

struct SaveCase {
  // The extension selects the format to write; the cases include an upper-case .PNG and both
  // spellings for JPEG and TIFF.
  const char* file;
  const char* magickFormat;  // as identify names it
  bool blocks;
  double maxRmse;  // normalised root-mean-square error allowed by compare
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.file; }

class ImageSaveTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ImageSaveTest, ImageMagickReadsWhatWeSave) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const SaveCase& c = GetParam();
  TempDir dir;
  const Picture p = c.blocks ? BlockPicture() : SmallPicture();
  WriteBytes(dir.File("expected.ppm"), Ppm(p));
  ImagePixelBuffer b = BufferOf(p, 7);  // alpha is written opaque
  // Taken before the save, since turning rows over or forcing alpha to 255 in place would alter
  // the caller's pixels.
  const std::vector<uint8_t> before = b.Pixels;
  b.SetFileName(dir.File(c.file));
  ASSERT_TRUE(b.SaveImagePixels()) << c.file;
  EXPECT_EQ(b.Pixels, before) << "saving changed the buffer";

  const std::string info = dir.File("identify.txt");
  ASSERT_EQ(Shell("identify -format '%m %w %h' " + Quote(dir.File(c.file)) + " > " + Quote(info)), 0);
  EXPECT_EQ(ReadBytes(info), std::string(c.magickFormat) + " " + std::to_string(p.width) + " " +
                                 std::to_string(p.height));

  // compare prints the normalised error in parentheses on stderr.
  const std::string metric = dir.File("compare.txt");
  // The exit status is not checked because compare also returns non-zero when the pictures merely
  // differ. The null: output discards the difference image, and the metric is taken from stderr.
  Shell("compare -metric RMSE " + Quote(dir.File(c.file)) + " " + Quote(dir.File("expected.ppm")) + " null: 2> " +
      Quote(metric));
  const std::string text = ReadBytes(metric);
  const size_t open = text.find('(');
  // Without a parenthesis compare reported no metric, so its text is shown as the reason.
  // Otherwise atof reads from just after it and stops at the closing one.
  ASSERT_NE(open, std::string::npos) << text;
  EXPECT_LE(std::atof(text.c_str() + open + 1), c.maxRmse) << c.file << ": " << text;

  // Opaque: ImageMagick sees no transparency.
  ASSERT_EQ(Shell("convert " + Quote(dir.File(c.file)) + " -format '%[opaque]' info: > " + Quote(info)), 0);
  EXPECT_EQ(ReadBytes(info), "true");
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageSaveTest,
                         ::testing::Values(SaveCase{"a.png", "PNG", false, 0.0}, SaveCase{"b.PNG", "PNG", false, 0.0},
                                           SaveCase{"c.jpg", "JPEG", true, 0.03},
                                           SaveCase{"d.jpeg", "JPEG", true, 0.03},
                                           SaveCase{"e.gif", "GIF", false, 0.0}, SaveCase{"f.bmp", "BMP3", false, 0.0},
                                           SaveCase{"g.tif", "TIFF", false, 0.0},
                                           SaveCase{"h.tiff", "TIFF", true, 0.0}));

TEST(ImagePixelBufferTest, SaveRefusals) {
  TempDir dir;
  ImagePixelBuffer b = BufferOf(SmallPicture(), 255);
  b.SetFileName(dir.File("picture.xyz"));
  EXPECT_FALSE(b.SaveImagePixels());
  b.SetFileName("");
  EXPECT_FALSE(b.SaveImagePixels());
  b.SetFileName(dir.File("short.png"));
  // The size still says 5 x 3, which needs 60 bytes, so saving must refuse instead of reading past
  // the end.
  b.Pixels.resize(8);  // fewer pixels than the size says
  EXPECT_FALSE(b.SaveImagePixels());
  ImagePixelBuffer empty;
  empty.SetFileName(dir.File("empty.png"));
  EXPECT_FALSE(empty.SaveImagePixels());
  b.SetFileName(dir.File("no/such/folder/x.png"));
  // Restores the full 60 bytes, so that the missing folder is the only reason left for the
  // refusal.
  b.Pixels.resize(static_cast<size_t>(b.Width) * b.Height * 4);
  EXPECT_FALSE(b.SaveImagePixels());
}

TEST(ImagePixelBufferTest, OnePixelAndRoundTrips) {
  TempDir dir;
  Picture one{1, 1, {9, 8, 7}};
  // The alpha of 0 must not survive: ExpectPicture demands 255 after the round trip.
  ImagePixelBuffer b = BufferOf(one, 0);
  for (const char* name : {"one.png", "one.bmp", "one.gif", "one.tif"}) {
    b.SetFileName(dir.File(name));
    ASSERT_TRUE(b.SaveImagePixels()) << name;
    ImagePixelBuffer back;
    back.SetFileName(dir.File(name));
    ASSERT_TRUE(back.LoadImagePixels()) << name;
    ExpectPicture(back, one, 0, name);
  }
  // More than 256 colours still make a GIF, on a fixed colour cube.
  Picture ramp{64, 8, {}};
  // Red rises with x and green with y, so all 64 * 8 = 512 colours differ, twice what a GIF
  // palette holds. The casts are needed because the braced list must consist of uint8_t.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) ramp.rgb.insert(ramp.rgb.end(), {uint8_t(x * 4), uint8_t(y * 32), uint8_t(255 - x * 4)});
  ImagePixelBuffer many = BufferOf(ramp, 255);
  many.SetFileName(dir.File("many.gif"));
  ASSERT_TRUE(many.SaveImagePixels());
  ImagePixelBuffer back;
  back.SetFileName(dir.File("many.gif"));
  ASSERT_TRUE(back.LoadImagePixels());
  // Rounding to the nearest level of a cube with steps of up to 52 moves a channel by at most 26.
  ExpectPicture(back, ramp, 26, "cube gif");
}

TEST(ImagePixelBufferTest, TransparentPngClearsOnlyTheKeyColour) {
  TempDir dir;
  // Bottom row: key colour, key + 1 in blue; top row: key + 1 in red, black.
  ImagePixelBuffer b;
  b.Width = b.Height = 2;
  b.Pixels = {51, 102, 153, 0, 51, 102, 154, 0, 52, 102, 153, 0, 0, 0, 0, 0};
  b.SetFileName(dir.File("key.png"));
  // Scaled by 255 the key is 51, 102, 153, the first pixel of the buffer; two other pixels miss it
  // by one in a single channel and must stay opaque.
  const double key[] = {0.2, 0.4, 0.6};
  const std::vector<uint8_t> before = b.Pixels;
  ASSERT_TRUE(b.SaveTransparentPng(key));
  EXPECT_EQ(b.Pixels, before);
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  // Decoded directly because LoadImagePixels returns opaque pixels and would hide the alpha under
  // test.
  ASSERT_TRUE(mirvex::DecodeImageFile(dir.File("key.png"), rgba, w, h));
  ASSERT_EQ(w, 2);
  // Top-down here: row 0 is the top.
  const std::vector<uint8_t> want = {52, 102, 153, 255, 0, 0, 0, 255, 255, 255, 255, 0, 51, 102, 154, 255};
  // The key pixel, third here as it lies at the bottom left, becomes white with alpha 0. The
  // others keep their colour and get alpha 255, although the buffer held 0.
  EXPECT_EQ(rgba, want);
}

TEST(ImagePixelBufferTest, FlipRowsAndPngToBuffer) {
  std::vector<uint8_t> px(3 * 5 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> flipped = px;
  FlipRowsVertically(flipped.data(), 3, 5);
  // Rows are 3 * 4 = 12 bytes and the 60 byte values are all different, so the first byte
  // identifies a row. With five rows the middle one stays in place.
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(flipped[static_cast<size_t>(row) * 12], px[static_cast<size_t>(4 - row) * 12]);
  std::vector<uint8_t> single = {1, 2, 3, 4, 5, 6, 7, 8};
  FlipRowsVertically(single.data(), 2, 1);
  EXPECT_EQ(single, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  std::vector<uint8_t> out = {'x'};
  ASSERT_TRUE(EncodePngToBuffer(out, px.data(), 3, 5, 4));
  EXPECT_EQ(out[0], 'x');  // appended, not replaced
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  // Decoding starts after the 'x' that was already in the buffer. The result must equal px
  // exactly, so encoding neither turns the rows over nor changes the varying alpha values.
  ASSERT_TRUE(mirvex::DecodeImage(out.data() + 1, out.size() - 1, rgba, w, h));
  EXPECT_EQ(rgba, px);
  const size_t size = out.size();
  // A width of 0 and a count of 5 channels are refused, and the size check below shows that a
  // refusal appends nothing.
  EXPECT_FALSE(EncodePngToBuffer(out, px.data(), 0, 5, 4));
  EXPECT_FALSE(EncodePngToBuffer(out, px.data(), 3, 5, 5));
  EXPECT_EQ(out.size(), size);
}

}  // namespace
