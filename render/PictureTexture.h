#pragma once
// Pictures of the graph's frame (the background image and the scale planes):
// the texture size chosen for a picture, its upload, and the look-up of a
// stored picture path in the folder of a document or settings file.
#include <cstdint>
#include <string>

class ImagePixelBuffer;

// Texture size of a w x h picture. With free sizes the picture keeps its
// proportions, scaled down so that its longer side is at most `freeLimit`
// (each side at least 1); without, a square of the largest power of two
// below the longer side, from 8 up to 512.
void ChoosePictureTextureSize(int32_t w, int32_t h, bool freeSizes, int32_t freeLimit, int32_t& tw, int32_t& th);

// The picture scaled into a tw x th RGBA texture (clamped in s, linear
// magnification, nearest minification). 0 when the buffer is unusable, the
// memory fails or the implementation refuses the texture (width read back 0).
uint32_t UploadPictureTexture(const ImagePixelBuffer& pixels, int32_t tw, int32_t th);

// The stored picture path looked up in the folder of `documentPath`: the
// tails of `stored` below that folder (FindStoredFile: the longest first,
// the file-name part last, split at '\\' and '/'), or, when no such file
// exists, the folder's entry whose name differs from the file-name part only
// in ASCII case. Empty when the document path has no folder, the name
// is empty or nothing is found.
std::string FindPictureBesideDocument(const std::string& stored, const std::string& documentPath);

// Deletes `texture` (0 after), then decodes `fileName` into `pixels` unless
// they hold that file already, chooses the texture size and uploads it.
// False, no texture, when the name is empty or decoding or upload fails.
bool ReloadPictureTexture(const std::string& fileName, ImagePixelBuffer& pixels, bool freeSizes, int32_t freeLimit,
                          uint32_t& texture, int32_t& textureWidth, int32_t& textureHeight);

// `load`, and when it fails a second try with `fileName` set to the picture
// found beside the document (FindPictureBesideDocument); the name is put back
// when that fails too.
template <class Load>
bool LoadPictureWithFolderRetry(std::string& fileName, const std::string& documentPath, Load load) {
  if (load()) return true;
  if (fileName.empty()) return false;
  std::string beside = FindPictureBesideDocument(fileName, documentPath);
  if (beside.empty()) return false;
  fileName.swap(beside);
  if (load()) return true;
  fileName.swap(beside);
  return false;
}

// Lit white material (front and back; shininess 0.01), light 0 and 2-D
// texturing of `texture`, optionally with polygon offset fill (1, 1); the
// end call disables what the begin call enabled.
void BeginLitTexture(uint32_t texture, bool polygonOffset);
void EndLitTexture(bool polygonOffset);
