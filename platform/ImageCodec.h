#pragma once
// Image file codecs: PNG (libpng), JPEG (libjpeg), GIF (giflib), BMP (own
// code) and TIFF (libtiff). Pixels are 8-bit RGBA, rows top-down. Decoding
// recognises the format by the file's content; any damage (truncation, bad
// sizes, decoder errors or warnings) fails the decode and leaves no pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mirvex {

enum class ImageFileFormat { Png, Jpeg, Gif, Bmp, Tiff };

// Largest picture decoded or encoded, in pixels.
constexpr int64_t kMaxImagePixels = int64_t{1} << 28;

// Decodes a whole image file held in memory into width x height RGBA pixels.
bool DecodeImage(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
// Reads and decodes a file.
bool DecodeImageFile(const std::string& path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

// Encodes RGBA pixels (top-down) in a format; only PNG keeps the alpha
// channel. Appends nothing and fails for an empty or oversized picture. GIF
// pictures of more than 256 colours are mapped onto a fixed 6 x 7 x 6 cube.
bool EncodeImage(ImageFileFormat format, const uint8_t* rgba, int32_t width, int32_t height,
                 std::vector<uint8_t>& out);

// Appends the PNG of top-down pixels of 1 (grey), 2 (grey, alpha), 3 (RGB) or
// 4 (RGBA) components; `out` is unchanged on failure.
bool EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int components, std::vector<uint8_t>& out);

}  // namespace mirvex
