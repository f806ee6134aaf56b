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

// Pictures drawn as textures (background and scale-plane images, model
// textures): a side GL can hold and a pixel count whose RGBA decode stays at
// 128 MiB. A small compressed file can declare a gigabyte of pixels.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;
constexpr int32_t kMaxPictureSide = 16384;

// Bounds of one decode, checked against the declared size before any pixel
// is decompressed.
struct ImageDecodeLimits {
  int64_t MaxPixels = kMaxImagePixels;
  int32_t MaxSide = INT32_MAX;
};
enum class ImageDecodeResult { Decoded, Failed, TooLarge };

// Decodes a whole image file held in memory into width x height RGBA pixels.
bool DecodeImage(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
// Reads and decodes a file.
bool DecodeImageFile(const std::string& path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
// The same within limits: TooLarge, no pixels, for a picture past them.
ImageDecodeResult DecodeImageWithin(const uint8_t* data, size_t size, const ImageDecodeLimits& limits,
                                    std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);
ImageDecodeResult DecodeImageFileWithin(const std::string& path, const ImageDecodeLimits& limits,
                                        std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

// Encodes RGBA pixels (top-down) in a format; only PNG keeps the alpha
// channel. Appends nothing and fails for an empty or oversized picture. GIF
// pictures of more than 256 colours are mapped onto a fixed 6 x 7 x 6 cube.
bool EncodeImage(ImageFileFormat format, const uint8_t* rgba, int32_t width, int32_t height,
                 std::vector<uint8_t>& out);

// Appends the PNG of top-down pixels of 1 (grey), 2 (grey, alpha), 3 (RGB) or
// 4 (RGBA) components; `out` is unchanged on failure.
bool EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int components, std::vector<uint8_t>& out);

}  // namespace mirvex
