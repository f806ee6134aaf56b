#pragma once
// One of the three planes behind the scale axes ([ScalePlaneDrawXY], XZ, YZ):
// nothing, a filled face or a picture over the face or a rectangle of it,
// built at 0 on its normal axis and moved to the far end of that axis by a
// placed list that follows the view.
#include <cstdint>
#include <string>

#include "CBaseMultiDraw.h"
#include "ScaleSetting.h"
#include "util/ImagePixelBuffer.h"

class CScalePlaneDraw : public CBaseDraw {
 public:
  enum Plane { kXY = 0, kXZ = 1, kYZ = 2 };

  // The plane's two axes (a, b) and its normal axis.
  void Axes(int& a, int& b, int& normal) const;
  // Frees the cached picture (size 0, no name).
  void ReleaseImage() { ImagePixels.Release(); }
  // Uploads ImageFileName (decoded again only when the cached picture came
  // from another name) as TextureId; false without a texture.
  bool LoadTexture();
  // LoadTexture, retrying the file name in the folder of `documentPath`; a
  // hit there becomes ImageFileName.
  bool LoadImageFile(const std::string& documentPath);
  // The face list (PlaneType 1 colour, 2 picture) over the axis box.
  void BuildLists(const ScaleSetting axes[3]);
  void BuildImageList(const ScaleSetting axes[3]);
  // The list that moves the face to the far end of its normal axis;
  // nearHigh: per axis, its high end lies nearer to the viewer.
  void BuildPlacedList(const ScaleSetting axes[3], const bool nearHigh[3]);
  void Draw() const;
  // Both lists and the texture.
  void DeleteLists();

  // Corners and texture coordinates of the picture face in data values of
  // the plane's two axes; false when nothing is to be drawn.
  bool ImageRectangle(const ScaleSetting axes[3], double corner0[2], double corner1[2], double s[2],
                      double t[2]) const;

  int Plane = kXY;
  int PlaneType = 0;  // 0 nothing, 1 filled with PlaneColor, 2 the image; others nothing
  bool PlaneScaleDrawFlg = true;
  int Plane2DScaleType = 0;
  bool FreeTextureSizeFlg = false;
  int32_t PlaneList = -1;
  int32_t PlacedList = -1;
  uint32_t TextureId = 0;
  double PlaneColor[3] = {0.85, 0.85, 0.85};
  std::string ImageFileName;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  int32_t TextureWidth = 0;
  int32_t TextureHeight = 0;
  bool ImageSpecifyPositionFlg = false;
  // Corners of the image in the plane's two data coordinates.
  double ImagePosition0[2] = {0.0, 0.0};
  double ImagePosition1[2] = {0.0, 0.0};
  ImagePixelBuffer ImagePixels;
};
