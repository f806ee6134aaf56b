/*
 * Turns PNG, JPEG, GIF, BMP and TIFF bytes into RGBA pixels, rows from the top and four bytes a
 * pixel, and turns such pixels back into those formats. DecodeImageWithin picks a decoder by the
 * leading bytes; the decoders ask one shared DecodeSizeCheck before they size the pixel buffer,
 * and that check remembers whether the caller's limits were what refused the picture. Decoded
 * pixels reach the caller's vector after the whole decode has succeeded, so a failure leaves it
 * empty with both sides 0. Encoders append to the output as their last step, keeping what it
 * already held. Failures come back as return values: standard exceptions are caught at the entry
 * points, and libjpeg's fatal errors arrive through longjmp.
 */
#include "ImageCodec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <limits>

#include <gif_lib.h>
#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>
#include <png.h>
#include <tiffio.h>

#include "RegularFile.h"

namespace mirvex {

namespace {

// The sides are held to the int32 range before they are multiplied, so the product cannot overflow
// int64. Zero and negative sides are refused here, which lets the codecs divide by the width and
// cast sides to size_t without checks of their own.
bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= std::numeric_limits<int32_t>::max() &&
         height <= std::numeric_limits<int32_t>::max() && width * height <= kMaxImagePixels;
}

// The size check of a decode: the codec's own bounds, then the caller's
// limits; remembers a picture refused for the limits.
struct DecodeSizeCheck {
  // Held by reference: the limits must outlive the decode that uses this check.
  const ImageDecodeLimits& Limits;
  bool Exceeded = false;
  bool operator()(int64_t width, int64_t height) {
    // A picture refused here leaves Exceeded false, so it ends as Failed rather than TooLarge.
    if (!SizeAllowed(width, height)) return false;
    // The limits are inclusive: a side equal to MaxSide or a pixel count equal to MaxPixels still
    // passes.
    if (width > Limits.MaxSide || height > Limits.MaxSide || width * height > Limits.MaxPixels) {
      Exceeded = true;
      return false;
    }
    return true;
  }
};

// Built byte by byte, so neither the alignment of p nor the host's byte order matters: the bytes
// 34 12 (hex) give 0x1234. The caller must have checked that the bytes are there.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Writes the low 16 bits, low byte first; higher bits of v are dropped by the casts.
void PutLe16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(static_cast<uint8_t>(v));
  o.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& o, uint32_t v) {
  PutLe16(o, v & 0xFFFF);
  PutLe16(o, v >> 16);
}

// ---- PNG (libpng's simplified interface)

uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// True when the chunks after the signature run whole up to an IEND chunk: the
// decoder itself stops at the end of the image data and would take a file cut
// after it.
bool PngChunksComplete(const uint8_t* data, size_t size) {
  // Starts behind the 8-byte signature, which the caller has already compared.
  size_t pos = 8;
  // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, hence 12 bytes besides
  // the data. A 13-byte IHDR at 8 thus puts the next chunk at 8 + 12 + 13 = 33.
  while (pos + 12 <= size) {
    const uint64_t length = Be32(data + pos);
    // The length is 64-bit so that a huge value from the file cannot wrap the sum and pass this
    // test.
    if (pos + 12 + length > size) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    pos += static_cast<size_t>(12 + length);
  }
  return false;
}

bool DecodePng(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
               DecodeSizeCheck& allowed) {
  if (!PngChunksComplete(data, size)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // The header has been read by now but no pixels, so an oversized picture is turned away before
  // its buffer is allocated.
  if (!allowed(image.width, image.height)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means tightly packed rows. No background colour is needed because the RGBA
  // format keeps the alpha channel.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int32_t>(image.width);
  height = static_cast<int32_t>(image.height);
  return true;
}

// ---- JPEG

struct JpegError {
  // libjpeg hands its callbacks a pointer to this member, and they cast it back to JpegError, so
  // it has to stay the first one.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  // Set by JpegMessage while decoding runs on; DecodeJpeg looks at it once the last row is in.
  bool damaged = false;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp of the
// running DecodeJpeg or EncodeJpeg, which destroys the codec object and returns false.
void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Warnings that mean picture data is missing or wrong refuse the picture;
// harmless ones (extraneous bytes before a marker, odd JFIF or ICC headers)
// are passed over, as viewers do.
void JpegMessage(j_common_ptr info, int level) {
  // Warnings come with a negative level; zero and above are trace messages.
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      reinterpret_cast<JpegError*>(info->err)->damaged = true;
      break;
    default:
      break;
  }
}

// Replaces the default output, which would print to stderr.
void JpegQuiet(j_common_ptr) {}

bool DecodeJpeg(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
                DecodeSizeCheck& allowed) {
  // jpeg_mem_src takes an unsigned long, which is narrower than size_t on some 64-bit platforms.
  if (size > std::numeric_limits<unsigned long>::max()) return false;
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.emit_message = JpegMessage;
  error.base.output_message = JpegQuiet;
  std::vector<uint8_t> row;
  // A fatal libjpeg error lands here a second time with a nonzero value. longjmp runs no
  // destructors, so objects that have one must not be created between this point and the end of
  // the decode; that is why row is declared above.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so four-channel files are read as
  // CMYK and turned into RGB in the row loop. Other files are asked for as RGB.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  // The component count is checked along with the size because the row loop reads exactly 3 or 4
  // bytes per pixel.
  if (!allowed(info.output_width, info.output_height) ||
      info.output_components != (cmyk ? 4 : 3)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const size_t w = info.output_width;
  rgba.assign(w * info.output_height * 4, 0);
  row.resize(w * static_cast<size_t>(info.output_components));
  // Adobe CMYK files store the channels inverted.
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    // Taken before the read, since jpeg_read_scanlines advances output_scanline.
    const size_t y = info.output_scanline;
    JSAMPROW rows[1] = {row.data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint8_t* out = &rgba[y * w * 4];
    for (size_t x = 0; x < w; ++x, out += 4) {
      if (cmyk) {
        int c = row[x * 4], m = row[x * 4 + 1], yy = row[x * 4 + 2], k = row[x * 4 + 3];
        // Brings both conventions to the inverted one, where 255 means no ink. A channel is then
        // simply scaled by black: c = 200 with k = 128 gives 200 * 128 / 255 = 100.
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        out[0] = static_cast<uint8_t>(c * k / 255);
        out[1] = static_cast<uint8_t>(m * k / 255);
        out[2] = static_cast<uint8_t>(yy * k / 255);
      } else {
        out[0] = row[x * 3];
        out[1] = row[x * 3 + 1];
        out[2] = row[x * 3 + 2];
      }
      out[3] = 255;
    }
  }
  // Read before the finish and destroy calls give up the decoder's state.
  const bool complete = info.output_scanline == info.output_height;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(rgba.size() / 4 / w);
  // The damage flag matters even when every row arrived: at the end of the data libjpeg warns and
  // fills the remaining rows itself, so a truncated file can still deliver its full row count.
  return complete && !error.damaged;
}

bool EncodeJpeg(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>& out) {
  jpeg_compress_struct info;
  JpegError error;
  // emit_message keeps its default here; whatever it passes on ends in JpegQuiet.
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = JpegErrorExit;
  error.base.output_message = JpegQuiet;
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&info);
  // With a null buffer libjpeg allocates one with malloc and enlarges it as needed; it belongs to
  // this function, which releases it with free.
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // Has to follow jpeg_set_defaults, which sets the quality tables itself. The same goes for the
  // sampling factors below, as the component list is filled in by the defaults.
  jpeg_set_quality(&info, 90, TRUE);
  // No chroma subsampling: graph pictures are thin coloured lines on flat ground.
  for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const uint8_t* src = rgba + static_cast<size_t>(info.next_scanline) * static_cast<size_t>(width) * 4;
    // Copies three of every four bytes: the alpha channel is dropped, not blended.
    for (int32_t x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Buffer and length are final only after this call, so the bytes are copied out below it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out.insert(out.end(), buffer, buffer + length);
  std::free(buffer);
  return true;
}

// ---- GIF

struct GifInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Read callback of giflib. pos never passes size, so the subtraction cannot wrap; at the end of
// the data the count comes out short or 0, which giflib treats as a read error.
int GifRead(GifFileType* gif, GifByteType* buffer, int length) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min(static_cast<size_t>(length), in->size - in->pos);
  std::memcpy(buffer, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

int GifWrite(GifFileType* gif, const GifByteType* buffer, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  if (length <= 0) return 0;
  out->insert(out->end(), buffer, buffer + length);
  return length;
}

// Reads records up to the first image and decodes that image's rows only;
// later frames of an animation are never decoded.
bool ReadFirstGifFrame(GifFileType* gif, std::vector<GifPixelType>& raster, DecodeSizeCheck& allowed) {
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
      // An extension is a chain of sub-blocks ended by a null block. The chain has to be read to
      // its end before the next record type can be asked for.
      while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    // Fills gif->Image, which DecodeGif reads after this function returns to place the rows.
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& d = gif->Image;
    // The frame has its own size, independent of the logical screen that DecodeGif checked, and it
    // decides the size of the raster.
    if (!allowed(d.Width, d.Height)) return false;
    const size_t fw = static_cast<size_t>(d.Width), fh = static_cast<size_t>(d.Height);
    raster.assign(fw * fh, 0);
    if (d.Interlace) {
      // Interlaced rows arrive in four passes. With 10 rows the order is 0 8, then 4, then 2 6,
      // then 1 3 5 7 9, and each is stored at its final place.
      static const size_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (size_t y = kStart[pass]; y < fh; y += kStep[pass])
          if (DGifGetLine(gif, &raster[y * fw], d.Width) != GIF_OK) return false;
    } else {
      for (size_t y = 0; y < fh; ++y)
        if (DGifGetLine(gif, &raster[y * fw], d.Width) != GIF_OK) return false;
    }
    return true;
  }
}

bool DecodeGif(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
               DecodeSizeCheck& allowed) {
  // giflib keeps a pointer to this object, so it must live until DGifCloseFile.
  GifInput in{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, GifRead, &error);
  if (!gif) return false;
  std::vector<GifPixelType> raster;
  // The screen is checked first because it sets the size of the output; the frame is checked
  // inside the call.
  bool ok = allowed(gif->SWidth, gif->SHeight) && ReadFirstGifFrame(gif, raster, allowed);
  if (ok) {
    const GifImageDesc& frame = gif->Image;
    // A frame's own colour table takes precedence over the global one. With neither, colours is 0
    // and the whole picture stays background.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    const int colours = map ? map->ColorCount : 0;
    const int w = gif->SWidth, h = gif->SHeight;
    const GifWord fx = frame.Left, fy = frame.Top;
    const GifWord fw = frame.Width, fh = frame.Height;
    // The picture is the logical screen; what the first frame leaves is background.
    uint8_t background[3] = {0, 0, 0};
    if (gif->SColorMap && gif->SBackGroundColor >= 0 && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
      const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
      background[0] = c.Red, background[1] = c.Green, background[2] = c.Blue;
    }
    // Fills everything with 255, which settles the alpha for good; the loops below write just the
    // three colour bytes.
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], background, 3);
    for (GifWord y = 0; y < fh; ++y) {
      // The frame may reach beyond the screen, so its rows and columns are clipped one by one. The
      // 64-bit sum keeps offset plus index from overflowing.
      const int64_t sy = int64_t{fy} + y;
      if (sy < 0 || sy >= h) continue;
      for (GifWord x = 0; x < fw; ++x) {
        const int64_t sx = int64_t{fx} + x;
        if (sx < 0 || sx >= w) continue;
        // The raster is indexed by frame position with the frame's width, the output by screen
        // position with the screen's width.
        const int index = raster[static_cast<size_t>(y) * static_cast<size_t>(fw) + static_cast<size_t>(x)];
        uint8_t* p = &rgba[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4];
        // An index beyond the colour table leaves the background colour in place.
        if (index < colours) {
          p[0] = map->Colors[index].Red;
          p[1] = map->Colors[index].Green;
          p[2] = map->Colors[index].Blue;
        }
      }
    }
    width = w;
    height = h;
  }
  // Closing frees the colour tables, so it comes after the last use of map and frame.
  DGifCloseFile(gif, &error);
  return ok;
}

bool EncodeGif(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>& out) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> colours(count);
  for (size_t i = 0; i < count; ++i)
    colours[i] = (uint32_t{rgba[i * 4]} << 16) | (uint32_t{rgba[i * 4 + 1]} << 8) | rgba[i * 4 + 2];
  // A sorted copy without duplicates serves as the colour table, so that the index of a colour can
  // be found by binary search. Alpha plays no part in the colours.
  std::vector<uint32_t> palette(colours);
  std::sort(palette.begin(), palette.end());
  palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  std::vector<GifByteType> indices(count);
  // Up to 256 distinct colours are kept exactly; one more switches the whole picture to the fixed
  // cube.
  const bool exact = palette.size() <= 256;
  if (exact) {
    for (size_t i = 0; i < count; ++i)
      indices[i] = static_cast<GifByteType>(std::lower_bound(palette.begin(), palette.end(), colours[i]) - palette.begin());
  } else {
    // Fixed cube: 6 levels of red, 7 of green, 6 of blue.
    palette.clear();
    // The loop order, red outermost and blue innermost, must match the index formula used for the
    // pixels.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 7; ++g)
        for (int b = 0; b < 6; ++b)
          palette.push_back((uint32_t(r * 51) << 16) | (uint32_t(g * 255 / 6) << 8) | uint32_t(b * 51));
    for (size_t i = 0; i < count; ++i) {
      // Rounds each channel to its nearest level. Red 128 gives (128 * 5 + 127) / 255 = 3, which
      // is shown as 3 * 51 = 153.
      const int r = (rgba[i * 4] * 5 + 127) / 255, g = (rgba[i * 4 + 1] * 6 + 127) / 255,
                b = (rgba[i * 4 + 2] * 5 + 127) / 255;
      // The top index is (5 * 7 + 6) * 6 + 5 = 251, the last of the cube's 252 entries.
      indices[i] = static_cast<GifByteType>((r * 7 + g) * 6 + b);
    }
  }
  // GIF colour tables have a power-of-two size, and GifMakeMapObject refuses others. The 252 cube
  // colours therefore go into a table of 256.
  int mapSize = 2;
  while (mapSize < static_cast<int>(palette.size())) mapSize *= 2;
  // The entries beyond the palette stay zero; no pixel refers to them.
  std::vector<GifColorType> table(static_cast<size_t>(mapSize));
  for (size_t i = 0; i < palette.size(); ++i)
    table[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                static_cast<GifByteType>(palette[i])};

  std::vector<uint8_t> bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, GifWrite, &error);
  if (!gif) return false;
  ColorMapObject* map = GifMakeMapObject(mapSize, table.data());
  bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int32_t y = 0; ok && y < height; ++y)
    ok = EGifPutLine(gif, &indices[static_cast<size_t>(y) * static_cast<size_t>(width)], width) == GIF_OK;
  // Closing writes the trailer, so it can still fail and must come before bytes is copied to the
  // output. It runs after an earlier error as well, as it also releases the encoder.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  GifFreeMapObject(map);
  if (ok) out.insert(out.end(), bytes.begin(), bytes.end());
  return ok;
}

// ---- BMP

// Shift and width of a channel mask, for scaling masked values to 8 bits.
struct MaskChannel {
  // A zero mask means the channel is absent; shift and bits then stay 0 and Get returns 0.
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Finds the lowest set bit, then counts the run of ones above it: 0x03E0 gives shift 5 and bits
  // 5. The test against 32 stops the count before a shift by the full word width.
  explicit MaskChannel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits + shift < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  uint8_t Get(uint32_t v) const {
    if (!mask || bits == 0) return 0;
    const uint32_t x = (v & mask) >> shift;
    // A full 32-bit mask is a case of its own because shifting a 32-bit value by 32 is undefined.
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Scales to 0..255 with rounding; for 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132. The
    // product needs 64 bits when the mask is wide.
    return static_cast<uint8_t>((uint64_t{x} * 255 + max / 2) / max);
  }
};

// Expands run-length coded BMP rows into palette indices. Success requires the explicit
// end-of-bitmap code: data that stops before it is refused, even when all pixels have been set.
bool DecodeRle(const uint8_t* src, size_t size, int bits, int64_t w, int64_t h, std::vector<uint8_t>& idx) {
  // Indices bottom-up, one byte per pixel; unset pixels are index 0.
  idx.assign(static_cast<size_t>(w * h), 0);
  int64_t x = 0, y = 0;
  size_t i = 0;
  // Pixels beyond the right edge or the last row are dropped, but x still advances, so overlong
  // runs do no harm to the neighbouring row.
  auto put = [&](int v) {
    if (x < w && y < h) idx[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(v);
    ++x;
  };
  while (true) {
    if (i + 2 > size) return false;
    const int n = src[i], c = src[i + 1];
    i += 2;
    if (n > 0) {
      // An encoded run. With 4 bits the two halves of the byte alternate, high one first: a count
      // of 3 with 0x5A gives 5, 10, 5.
      for (int k = 0; k < n; ++k) put(bits == 8 ? c : (k % 2 == 0 ? c >> 4 : c & 15));
    } else if (c == 0) {
      // A zero count introduces an escape: code 0 ends the row, 1 ends the bitmap, 2 moves the
      // position right and up by the next two bytes, and larger codes announce that many literal
      // pixels.
      x = 0;
      ++y;
    } else if (c == 1) {
      return true;
    } else if (c == 2) {
      if (i + 2 > size) return false;
      x += src[i];
      y += src[i + 1];
      i += 2;
    } else {
      // Bytes taken by the literal pixels: with 4 bits two share a byte, so 5 pixels take 3 bytes.
      const size_t bytes = bits == 8 ? static_cast<size_t>(c) : (static_cast<size_t>(c) + 1) / 2;
      if (i + bytes > size) return false;
      for (int k = 0; k < c; ++k) put(bits == 8 ? src[i + k] : (k % 2 == 0 ? src[i + k / 2] >> 4 : src[i + k / 2] & 15));
      // Literal data is padded to an even length, so 3 bytes advance the position by 4.
      i += (bytes + 1) & ~size_t{1};
    }
    // y equal to h is allowed, since the last row may be closed by an end-of-row code before the
    // end-of-bitmap code.
    if (y > h) return false;
  }
}

bool DecodeBmp(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
               DecodeSizeCheck& allowed) {
  // 14 bytes of file header plus the smallest info header of 12. This also keeps size - 14 below
  // from wrapping.
  if (size < 26) return false;
  const uint32_t offset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  if (headerSize < 12 || headerSize > size - 14) return false;
  const uint8_t* h = data + 14;
  int64_t w, hh;
  int bits;
  uint32_t compression = 0, colours = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12) {  // OS/2 core header
    w = Le16(h + 4);
    hh = Le16(h + 8);
    bits = Le16(h + 10);
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return false;
    // Signed on purpose: a negative height marks rows stored from the top. A negative width is
    // refused by the size check.
    w = static_cast<int32_t>(Le32(h + 4));
    hh = static_cast<int32_t>(Le32(h + 8));
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    colours = Le32(h + 32);
  }
  const bool topDown = hh < 0;
  // Negated in 64 bits, so even the smallest int32 value does not overflow; the size check then
  // refuses it.
  if (topDown) hh = -hh;
  if (!allowed(w, hh) || offset > size) return false;

  // Channel masks.
  uint32_t masks[4] = {0, 0, 0, 0};
  // Compressions 3 and 6 carry their own channel masks: inside the header when it has at least 52
  // bytes, otherwise directly behind it, three for 3 and four for 6.
  if (compression == 3 || compression == 6) {
    if (bits != 16 && bits != 32) return false;
    if (headerSize >= 52) {
      for (int k = 0; k < (headerSize >= 56 ? 4 : 3); ++k) masks[k] = Le32(h + 40 + 4 * k);
    } else {
      const size_t at = 14 + headerSize;
      const size_t n = compression == 6 ? 4 : 3;
      if (at + 4 * n > size) return false;
      for (size_t k = 0; k < n; ++k) masks[k] = Le32(data + at + 4 * k);
    }
  } else if (bits == 16) {
    // Without masks of its own, 16-bit data is read as five bits per channel, red highest.
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (compression != 0 && !(compression == 1 && bits == 8) && !(compression == 2 && bits == 4)) {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;

  // Palette.
  std::vector<uint8_t> palette;  // BGR per entry
  if (bits <= 8) {
    // A colour count of 0 stands for the full table, and a larger count than the bit depth can
    // address is cut down to it.
    const size_t entries = colours == 0 ? (size_t{1} << bits) : std::min<size_t>(colours, size_t{1} << bits);
    const size_t at = 14 + headerSize + ((compression == 3 || compression == 6) && headerSize < 52 ? 12 : 0);
    if (at + entries * paletteEntry > size) return false;
    for (size_t k = 0; k < entries; ++k) palette.insert(palette.end(), data + at + k * paletteEntry, data + at + k * paletteEntry + 3);
  }
  // An index past the stored entries gives opaque black, so pixel data cannot read outside the
  // palette.
  auto paletteColour = [&](size_t index, uint8_t* p) {
    if (index * 3 + 2 < palette.size()) {
      p[0] = palette[index * 3 + 2];
      p[1] = palette[index * 3 + 1];
      p[2] = palette[index * 3];
    } else {
      p[0] = p[1] = p[2] = 0;
    }
    p[3] = 255;
  };

  rgba.assign(static_cast<size_t>(w * hh) * 4, 0);
  const uint8_t* pixels = data + offset;
  const size_t available = size - offset;
  if (compression == 1 || compression == 2) {
    // Run-length data is accepted with bottom-up rows alone.
    if (topDown) return false;
    std::vector<uint8_t> idx;
    if (!DecodeRle(pixels, available, bits, w, hh, idx)) return false;
    // DecodeRle leaves row 0 at the bottom, so the rows are turned over here while the indices
    // become colours.
    for (int64_t y = 0; y < hh; ++y)
      for (int64_t x = 0; x < w; ++x)
        paletteColour(idx[static_cast<size_t>(y * w + x)], &rgba[static_cast<size_t>(((hh - 1 - y) * w + x) * 4)]);
  } else {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes.
    const size_t stride = static_cast<size_t>((w * bits + 31) / 32) * 4;
    // Checked once for the whole picture, so the pixel loop can read its rows without further
    // tests.
    if (stride * static_cast<size_t>(hh) > available) return false;
    const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]);
    for (int64_t row = 0; row < hh; ++row) {
      const uint8_t* src = pixels + stride * static_cast<size_t>(row);
      const int64_t y = topDown ? row : hh - 1 - row;
      uint8_t* out = &rgba[static_cast<size_t>(y * w) * 4];
      for (int64_t x = 0; x < w; ++x, out += 4) {
        switch (bits) {
          // The leftmost pixel sits in the highest bit, as it sits in the high half of the byte
          // with 4 bits.
          case 1: paletteColour((src[x / 8] >> (7 - x % 8)) & 1, out); break;
          case 4: paletteColour((src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15, out); break;
          case 8: paletteColour(src[x], out); break;
          case 24:
            out[0] = src[x * 3 + 2], out[1] = src[x * 3 + 1], out[2] = src[x * 3], out[3] = 255;
            break;
          case 16:
          case 32: {
            const uint32_t v = bits == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
            // Plain 32-bit pixels are stored as blue, green, red and a fourth byte that is
            // ignored; with masks the channels are taken from the whole word.
            if (bits == 32 && compression == 0) {
              out[0] = src[x * 4 + 2], out[1] = src[x * 4 + 1], out[2] = src[x * 4];
            } else {
              out[0] = r.Get(v), out[1] = g.Get(v), out[2] = b.Get(v);
            }
            out[3] = 255;
            break;
          }
        }
      }
    }
  }
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(hh);
  return true;
}

bool EncodeBmp(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>& out) {
  // A row is padded to a multiple of 4 bytes: 5 pixels make 15 bytes, rounded up to 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t imageBytes = stride * static_cast<size_t>(height);
  // The file size is a 32-bit field. The 54 bytes are the 14-byte file header and the 40-byte info
  // header, and the pixels follow directly.
  if (imageBytes + 54 > std::numeric_limits<uint32_t>::max()) return false;
  std::vector<uint8_t> o;
  o.reserve(54 + imageBytes);
  o.push_back('B');
  o.push_back('M');
  PutLe32(o, static_cast<uint32_t>(54 + imageBytes));
  PutLe32(o, 0);
  PutLe32(o, 54);
  PutLe32(o, 40);
  PutLe32(o, static_cast<uint32_t>(width));
  PutLe32(o, static_cast<uint32_t>(height));  // positive: bottom-up rows
  PutLe16(o, 1);
  PutLe16(o, 24);
  PutLe32(o, 0);
  PutLe32(o, static_cast<uint32_t>(imageBytes));
  PutLe32(o, 2835);  // 72 dpi
  PutLe32(o, 2835);
  PutLe32(o, 0);
  PutLe32(o, 0);
  // Last row first, to match the positive height in the header; each pixel goes out as blue,
  // green, red without its alpha.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < width; ++x) {
      o.push_back(src[x * 4 + 2]);
      o.push_back(src[x * 4 + 1]);
      o.push_back(src[x * 4]);
    }
    o.resize(o.size() + (stride - static_cast<size_t>(width) * 3), 0);
  }
  out.insert(out.end(), o.begin(), o.end());
  return true;
}

// ---- TIFF (through libtiff's client interface on memory)

struct TiffMemory {
  // One object serves both directions: with out set, the callbacks work on that vector and ignore
  // data and size.
  const uint8_t* data = nullptr;     // reading
  size_t size = 0;
  std::vector<uint8_t>* out = nullptr;  // writing
  size_t pos = 0;
};

// Works while writing too, reading back from the output vector. A position at or past the end
// reads nothing.
tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  const size_t have = m->out ? m->out->size() : m->size;
  const uint8_t* data = m->out ? m->out->data() : m->data;
  if (n <= 0 || m->pos >= have) return 0;
  const size_t count = std::min(static_cast<size_t>(n), have - m->pos);
  std::memcpy(buffer, data + m->pos, count);
  m->pos += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t h, void* buffer, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (!m->out || n < 0) return 0;
  const size_t end = m->pos + static_cast<size_t>(n);
  // libtiff may seek beyond the end before it writes; the resize fills the gap with zeros.
  if (end > m->out->size()) m->out->resize(end);
  std::memcpy(m->out->data() + m->pos, buffer, static_cast<size_t>(n));
  m->pos = end;
  return n;
}

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  const size_t have = m->out ? m->out->size() : m->size;
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? have : 0;
  // The offset is unsigned, so a negative move arrives as a huge number and the sum wraps round to
  // the right position. Targets that end up beyond 2^40 are refused, which also catches moves to
  // before the start.
  const uint64_t target = base + offset;
  if (target > (uint64_t{1} << 40)) return static_cast<toff_t>(-1);
  m->pos = static_cast<size_t>(target);
  return target;
}

// Nothing to close: the memory belongs to the codec function that opened the file.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) {
  auto* m = static_cast<TiffMemory*>(h);
  return m->out ? m->out->size() : m->size;
}
// Reports that mapping is not available, so libtiff goes through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}
// The nonzero result tells libtiff that the message has been dealt with, so its global handlers
// stay silent.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The handlers are set through the open options, hence for this one file, leaving the process-wide
// libtiff handlers alone. The TiffMemory must outlive the returned handle, which the caller
// closes.
TIFF* OpenTiff(TiffMemory& memory, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffQuiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffQuiet, nullptr);
  TIFF* tif = TIFFClientOpenExt("memory", mode, &memory, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

bool DecodeTiff(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
                DecodeSizeCheck& allowed) {
  TiffMemory memory;
  memory.data = data;
  memory.size = size;
  // The m turns off memory mapping.
  TIFF* tif = OpenTiff(memory, "rm");
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1 &&
            allowed(w, h);
  char message[1024];
  // Asks whether libtiff can turn this kind of file into RGBA before the raster is allocated. The
  // message buffer has the 1024 bytes the call expects.
  if (ok) ok = TIFFRGBAImageOK(tif, message) == 1;
  if (ok) {
    std::vector<uint32_t> raster(static_cast<size_t>(w) * h);
    // The orientation argument puts the top row first; the final 1 stops at the first read error
    // instead of delivering a partial picture.
    ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 1) == 1;
    if (ok) {
      rgba.resize(raster.size() * 4);
      for (size_t i = 0; i < raster.size(); ++i) {
        // libtiff hands out premultiplied colours; the pixels keep their own.
        const uint32_t a = TIFFGetA(raster[i]);
        const uint32_t c[3] = {TIFFGetR(raster[i]), TIFFGetG(raster[i]), TIFFGetB(raster[i])};
        // Divides by alpha with rounding: 64 at alpha 128 becomes (64 * 255 + 64) / 128 = 128.
        // Alpha 0 is left out to avoid a division by zero, alpha 255 needs no change, and the cap
        // catches colours larger than their alpha.
        for (int k = 0; k < 3; ++k)
          rgba[i * 4 + k] = static_cast<uint8_t>(a == 0 || a == 255 ? c[k] : std::min<uint32_t>(255, (c[k] * 255 + a / 2) / a));
        rgba[i * 4 + 3] = static_cast<uint8_t>(a);
      }
      width = static_cast<int32_t>(w);
      height = static_cast<int32_t>(h);
    }
  }
  TIFFClose(tif);
  return ok;
}

bool EncodeTiff(const uint8_t* rgba, int32_t width, int32_t height, std::vector<uint8_t>& out) {
  std::vector<uint8_t> bytes;
  TiffMemory memory;
  memory.out = &bytes;
  TIFF* tif = OpenTiff(memory, "w");
  if (!tif) return false;
  // The order counts: TIFFDefaultStripSize computes from the width and sample layout, so the rows
  // per strip come last in the chain.
  bool ok = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) == 1 &&
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) == 1 &&
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
            TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1 &&
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW) == 1 &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) == 1;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; ok && y < height; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
    ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // TIFFClose returns no status, so the flush is what reveals a failed write of the last strip or
  // the directory.
  if (ok) ok = TIFFFlush(tif) == 1;
  TIFFClose(tif);
  if (ok) out.insert(out.end(), bytes.begin(), bytes.end());
  return ok;
}

}  // namespace

ImageDecodeResult DecodeImageWithin(const uint8_t* data, size_t size, const ImageDecodeLimits& limits,
                                    std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  rgba.clear();
  width = height = 0;
  // Four bytes are the least the signature tests below read without a size check of their own.
  if (!data || size < 4) return ImageDecodeResult::Failed;
  bool ok = false;
  std::vector<uint8_t> pixels;
  int32_t w = 0, h = 0;
  DecodeSizeCheck allowed{limits};
  try {
    // Data that matches no signature leaves ok false and ends as Failed. The TIFF signatures cover
    // both byte orders, each for classic TIFF and BigTIFF.
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
      ok = DecodePng(data, size, pixels, w, h, allowed);
    else if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
      ok = DecodeJpeg(data, size, pixels, w, h, allowed);
    else if (size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
      ok = DecodeGif(data, size, pixels, w, h, allowed);
    else if (data[0] == 'B' && data[1] == 'M')
      ok = DecodeBmp(data, size, pixels, w, h, allowed);
    else if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0 ||
             std::memcmp(data, "II+\0", 4) == 0 || std::memcmp(data, "MM\0+", 4) == 0)
      ok = DecodeTiff(data, size, pixels, w, h, allowed);
  } catch (const std::exception&) {
    ok = false;
  }
  // Asked before ok, because a decoder refused for the limits also returns false and would
  // otherwise be reported as Failed.
  if (allowed.Exceeded) return ImageDecodeResult::TooLarge;
  // Guards the promise to the caller that the buffer holds exactly four bytes for each pixel of
  // the reported size.
  if (!ok || pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return ImageDecodeResult::Failed;
  rgba.swap(pixels);
  width = w;
  height = h;
  return ImageDecodeResult::Decoded;
}

ImageDecodeResult DecodeImageFileWithin(const std::string& path, const ImageDecodeLimits& limits,
                                        std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  // Cleared here as well, since a failed read returns before DecodeImageWithin could do it.
  rgba.clear();
  width = height = 0;
  std::vector<uint8_t> bytes;
  if (ReadWholeRegularFile(path, bytes, uint64_t{1} << 31) != WholeFileResult::Read || bytes.empty())
    return ImageDecodeResult::Failed;
  return DecodeImageWithin(bytes.data(), bytes.size(), limits, rgba, width, height);
}

bool DecodeImage(const uint8_t* data, size_t size, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  // The temporary limits live until the end of the full expression, long enough for the reference
  // DecodeSizeCheck keeps.
  return DecodeImageWithin(data, size, ImageDecodeLimits(), rgba, width, height) == ImageDecodeResult::Decoded;
}

bool DecodeImageFile(const std::string& path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  return DecodeImageFileWithin(path, ImageDecodeLimits(), rgba, width, height) == ImageDecodeResult::Decoded;
}

// Takes tightly packed rows of 1 to 4 bytes a pixel: grey, grey with alpha, RGB or RGBA.
bool EncodePng(const uint8_t* pixels, int32_t width, int32_t height, int components, std::vector<uint8_t>& out) {
  if (!pixels || !SizeAllowed(width, height) || components < 1 || components > 4) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  const png_uint_32 formats[] = {PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
  image.format = formats[components - 1];
  try {
    png_alloc_size_t size = 0;
    // A first pass that stores nothing and yields the size. The second one writes into a buffer of
    // that size and sets size to the bytes really used, which is the part appended.
    if (!png_image_write_get_memory_size(image, size, 0, pixels, 0, nullptr)) return false;
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, 0, nullptr)) return false;
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool EncodeImage(ImageFileFormat format, const uint8_t* rgba, int32_t width, int32_t height,
                 std::vector<uint8_t>& out) {
  // Checked once for all formats; the encoders behind the switch, apart from EncodePng, rely on it
  // for a non-null picture with positive sides.
  if (!rgba || !SizeAllowed(width, height)) return false;
  try {
    switch (format) {
      case ImageFileFormat::Png: return EncodePng(rgba, width, height, 4, out);
      case ImageFileFormat::Jpeg: return EncodeJpeg(rgba, width, height, out);
      case ImageFileFormat::Gif: return EncodeGif(rgba, width, height, out);
      case ImageFileFormat::Bmp: return EncodeBmp(rgba, width, height, out);
      case ImageFileFormat::Tiff: return EncodeTiff(rgba, width, height, out);
    }
  } catch (const std::exception&) {
    return false;
  }
  return false;
}

}  // namespace mirvex
