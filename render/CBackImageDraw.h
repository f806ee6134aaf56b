#pragma once
// The background image of a graph window ([BackImageDraw]): a picture file
// drawn as one textured quad at its own pixel size in the middle of the
// window, behind the graph. The decoded picture is kept, so loading the same
// file again only uploads the texture.
#include <cstdint>
#include <string>

#include "CBaseMultiDraw.h"
#include "ViewTransform.h"
#include "util/ImagePixelBuffer.h"

class CBackImageDraw : public CBaseDraw {
 public:
  // Decodes FileName unless the kept picture came from it, and uploads it.
  // False (no texture) when the name is empty, decoding fails or the
  // texture is refused.
  bool UploadTexture();
  // Builds the quad's list. When the stored file fails, its file name is
  // tried in the folder of `documentPath` (an empty path: no retry); a hit
  // there becomes FileName, a miss keeps the stored name. Needs the context.
  bool LoadImageFile(const std::string& documentPath);
  // The quad behind the graph's depth range (which grows with the factor);
  // the model-view is the identity.
  void Draw(const ViewTransform& camera, double factor = 1.0) const;
  // Deletes the list and the texture.
  void DeleteGlObjects();
  // Deletes them, frees the picture and empties FileName.
  void Release();

  std::string FileName;
  uint32_t Texture = 0;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  int32_t TextureWidth = 0;
  int32_t TextureHeight = 0;
  bool FreeTextureSizeFlg = false;
  ImagePixelBuffer Pixels;
};
