/*
 * Moves pictures between image files and an in-memory block of four-byte pixels whose rows run
 * bottom-up, whereas the codec calls work on top-down rows. Loading empties the block, decodes the
 * file named in FileName, flips the rows and makes every pixel opaque. Saving checks that the
 * block's size fits its dimensions, makes a top-down copy with new alpha bytes, encodes that in
 * memory and then writes the file, so the block itself never changes. FileName must be set before
 * a load or a file save. Both turn standard exceptions into a false result.
 */
#include "ImagePixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "StringHelpers.h"
#include "platform/ImageCodec.h"
#include "platform/SafeFileWriter.h"

namespace {

// The encoder for a file name's extension; false for an extension none lists.
bool FormatForName(const std::string& name, mirvex::ImageFileFormat& format) {
  // format is assigned only on a match, so callers must test the result before they read it.
  const std::string ext = GetLowerExtension(name);
  if (ext == ".png") {
    format = mirvex::ImageFileFormat::Png;
  } else if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") {
    format = mirvex::ImageFileFormat::Jpeg;
  } else if (ext == ".gif") {
    format = mirvex::ImageFileFormat::Gif;
  } else if (ext == ".bmp" || ext == ".dib") {
    format = mirvex::ImageFileFormat::Bmp;
  } else if (ext == ".tif" || ext == ".tiff") {
    format = mirvex::ImageFileFormat::Tiff;
  } else {
    return false;
  }
  return true;
}

// The sides are tested first because a negative one would become a huge size_t in the product. A 2
// x 3 block must hold exactly 24 bytes; the row arithmetic in TopDownCopy relies on this.
bool BlockValid(const ImagePixelBuffer& b) {
  return b.Width >= 1 && b.Height >= 1 &&
         b.Pixels.size() == static_cast<size_t>(b.Width) * static_cast<size_t>(b.Height) * 4;
}

// A top-down copy of a bottom-up block, every alpha byte set by `alpha`.
template <typename Alpha>
std::vector<uint8_t> TopDownCopy(const ImagePixelBuffer& b, Alpha alpha) {
  const size_t rowBytes = static_cast<size_t>(b.Width) * 4;
  std::vector<uint8_t> out(b.Pixels.size());
  for (int32_t y = 0; y < b.Height; ++y) {
    const uint8_t* src = &b.Pixels[static_cast<size_t>(b.Height - 1 - y) * rowBytes];
    uint8_t* dst = &out[static_cast<size_t>(y) * rowBytes];
    std::memcpy(dst, src, rowBytes);
    // alpha runs after the row is copied, so it can read the pixel's colour from the destination;
    // the fourth byte it sees is still the source's.
    for (size_t x = 0; x < rowBytes; x += 4) dst[x + 3] = alpha(dst + x);
  }
  return out;
}

bool WriteEncoded(const std::string& path, mirvex::ImageFileFormat format, const std::vector<uint8_t>& topDown,
                  int32_t width, int32_t height, std::string* why = nullptr) {
  std::vector<uint8_t> bytes;
  // Encoding is finished in memory first, so a failure here returns before the path is touched.
  if (!mirvex::EncodeImage(format, topDown.data(), width, height, bytes)) return false;
  return mirvex::WriteFileSafely(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 why);
}

}  // namespace

bool ImagePixelBuffer::LoadImagePixels(int32_t maxSide) {
  // Swapping with an empty vector releases the memory, which clear() would keep, before the new
  // picture is decoded.
  std::vector<uint8_t>().swap(Pixels);
  Width = Height = 0;
  TooLarge = false;
  if (FileName.empty()) return false;
  try {
    std::vector<uint8_t> topDown;
    int32_t w = 0, h = 0;
    mirvex::ImageDecodeLimits limits;
    limits.MaxPixels = mirvex::kMaxPicturePixels;
    limits.MaxSide = std::min(maxSide, mirvex::kMaxPictureSide);
    const mirvex::ImageDecodeResult result = mirvex::DecodeImageFileWithin(FileName, limits, topDown, w, h);
    // Recorded before the failure return, so a caller can tell a refused size from other failures.
    TooLarge = result == mirvex::ImageDecodeResult::TooLarge;
    if (result != mirvex::ImageDecodeResult::Decoded || w <= 0 || h <= 0) return false;
    // Rows bottom-up, opaque: the source's alpha is not kept.
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // Rows swap in pairs from the outside in; with h = 5, rows 0 and 4, then 1 and 3, while row 2
    // stays.
    for (int32_t y = 0; y < h / 2; ++y)
      std::swap_ranges(topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * rowBytes),
                       topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + 1) * rowBytes),
                       topDown.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * rowBytes));
    for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
    // The members change only once the picture is complete, so Pixels and its dimensions agree.
    Pixels.swap(topDown);
    Width = w;
    Height = h;
  } catch (const std::exception&) {
    std::vector<uint8_t>().swap(Pixels);
    Width = Height = 0;
    return false;
  }
  return true;
}

bool ImagePixelBuffer::IsPictureName(const std::string& name) {
  mirvex::ImageFileFormat format;
  return FormatForName(name, format);
}

bool ImagePixelBuffer::SaveImagePixels(std::string* why) const {
  mirvex::ImageFileFormat format;
  // The order matters: format is set only when FormatForName, the last test, succeeds.
  if (FileName.empty() || !BlockValid(*this) || !FormatForName(FileName, format)) return false;
  try {
    const std::vector<uint8_t> topDown = TopDownCopy(*this, [](const uint8_t*) { return uint8_t{255}; });
    return WriteEncoded(FileName, format, topDown, Width, Height, why);
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// The block top-down with the pixels of the key colour transparent white.
std::vector<uint8_t> TransparentTopDown(const ImagePixelBuffer& image, const double keyColor[3]) {
  uint8_t key[3];
  // The 0.1 keeps a product that rounding left just under a whole number from being truncated to
  // the value below: 50.9999 gives 50.9999 + 0.1 = 51.0999, hence 51. A component of 1.0 gives
  // 255.1, which the clamp brings back to 255.
  for (int i = 0; i < 3; ++i) key[i] = static_cast<uint8_t>(std::clamp(keyColor[i] * 255.0 + 0.1, 0.0, 255.0));
  std::vector<uint8_t> topDown = TopDownCopy(image, [&](const uint8_t* p) {
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2] ? uint8_t{0} : uint8_t{255};
  });
  // Zero alpha marks key pixels alone here, since TopDownCopy replaced every source alpha.
  // Whitening needs its own pass because the key test reads the original colours.
  for (size_t i = 0; i < topDown.size(); i += 4)
    if (topDown[i + 3] == 0) topDown[i] = topDown[i + 1] = topDown[i + 2] = 255;
  return topDown;
}

}  // namespace

bool ImagePixelBuffer::SaveTransparentPng(const double keyColor[3]) const {
  // The name's extension is not consulted: the output is PNG whatever the file is called.
  if (FileName.empty() || !BlockValid(*this)) return false;
  try {
    return WriteEncoded(FileName, mirvex::ImageFileFormat::Png, TransparentTopDown(*this, keyColor), Width, Height);
  } catch (const std::exception&) {
    return false;
  }
}

bool ImagePixelBuffer::EncodeTransparentPng(const double keyColor[3], std::vector<uint8_t>& out) const {
  // No file name is needed, as the result stays in memory.
  if (!BlockValid(*this)) return false;
  try {
    const std::vector<uint8_t> topDown = TransparentTopDown(*this, keyColor);
    return mirvex::EncodePng(topDown.data(), Width, Height, 4, out);
  } catch (const std::exception&) {
    return false;
  }
}

bool EncodePngToBuffer(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height, int components) {
  return mirvex::EncodePng(pixels, width, height, components, out);
}

void FlipRowsVertically(uint8_t* pixels, int width, int height) {
  // Fewer than two rows leave nothing to swap. Rows must be packed without padding, as the stride
  // is width * 4.
  if (!pixels || width <= 0 || height < 2) return;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int i = 0; i < height / 2; ++i)
    std::swap_ranges(pixels + static_cast<size_t>(i) * rowBytes, pixels + static_cast<size_t>(i + 1) * rowBytes,
                     pixels + static_cast<size_t>(height - 1 - i) * rowBytes);
}
