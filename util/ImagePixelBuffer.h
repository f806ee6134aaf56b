#pragma once
// An RGBA pixel block in OpenGL row order with the name of the file it comes
// from or goes to. Holders (background and scale-plane images, texture images
// of models, frame capture) keep it by value; the record itself needs no
// library, loading and saving live in mirvex_files.
#include <cstdint>
#include <string>
#include <vector>

class ImagePixelBuffer {
 public:
  // Width x Height pixels of red, green, blue, alpha; the first row in memory
  // is the bottom row of the picture. Empty when there is no picture.
  std::vector<uint8_t> Pixels;
  int32_t Width = 0;
  int32_t Height = 0;
  std::string FileName;  // empty: no name

  void SetFileName(const std::string& name) { FileName = name; }
  void SetFileName(const char* name) { FileName = name ? name : ""; }

  // Decodes the named file (PNG, JPEG, GIF, BMP or TIFF, recognised by its
  // content) into the block, opaque. On failure the block is empty, size 0.
  // A picture wider or higher than maxSide (GL's texture limit where it is
  // known) or of more than mirvex::kMaxPicturePixels is refused before it
  // is decompressed, with TooLarge set.
  bool LoadImagePixels(int32_t maxSide = INT32_MAX);
  bool TooLarge = false;  // the latest load refused the picture for its size
  // Writes the block to the named file in the format of its extension (.png,
  // .jpg/.jpeg/.jpe/.jfif, .gif, .bmp/.dib, .tif/.tiff), opaque. The block is
  // left as it is. A file that could not be written puts the system's reason
  // into `why` when given (empty for a failed encoding).
  bool SaveImagePixels(std::string* why = nullptr) const;
  // Whether the extension of `name` is one of those SaveImagePixels writes.
  static bool IsPictureName(const std::string& name);
  // Writes a 32-bit PNG in which pixels of exactly the key colour (0..1 per
  // component) are transparent and every other pixel is opaque.
  bool SaveTransparentPng(const double keyColor[3]) const;
  // The same PNG appended to `out` (the clipboard copy); false, `out`
  // unchanged, for an empty block or a failed encoding.
  bool EncodeTransparentPng(const double keyColor[3], std::vector<uint8_t>& out) const;

  // Frees the block (size 0) and drops the name.
  void Release() {
    std::vector<uint8_t>().swap(Pixels);
    Width = Height = 0;
    std::string().swap(FileName);
  }
};

// Appends the PNG encoding of a top-down block of 1 to 4 components per pixel
// to `out` (not cleared first); false, `out` unchanged, when encoding fails.
bool EncodePngToBuffer(std::vector<uint8_t>& out, const uint8_t* pixels, int width, int height, int components);

// Reverses the order of the rows of a 4-byte-per-pixel block in place.
void FlipRowsVertically(uint8_t* pixels, int width, int height);
