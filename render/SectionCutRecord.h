#pragma once
// One section being cut: its look, its type, its positions (items) and the
// cut lines found at each position. Section types as everywhere: 0 X, 1 Y,
// 2 Z, 3 data, 4 custom plane through three points, 5 to 7 planes turning
// about an axis parallel to X, Y, Z. Used by the section cuts of a data set
// and by the view section.
#include <cstdint>
#include <deque>
#include <vector>

#include "TextLabelTexture.h"

// The frame of the plane through three points (data coordinates).
struct SectionPlane {
  // Smallest distance of two points, and smallest sine of the angle between
  // the two edges from point 0, for the points to span a plane.
  static constexpr double kMinPointDistance = 1e-8;
  static constexpr double kMinSine = 1e-8;

  // Stores the points; the frame is rebuilt by the next UpdateFromPoints.
  void SetPoints(const double p0[3], const double p1[3], const double p2[3]);
  // Matrix := data coordinates into the plane's frame (origin point 0, x axis
  // towards point 1, z axis the normal). False, the matrix left as it was,
  // when two points lie closer than 1e-8 or the three lie on one line.
  bool UpdateFromPoints();
  // Signed distance of p from the plane (row 2 of the matrix).
  double Distance(const double p[3]) const {
    return Matrix[2] * p[0] + Matrix[6] * p[1] + Matrix[10] * p[2] + Matrix[14];
  }

  double Matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  bool ValidFlg = false;
  double Point0[3] = {0.0, 0.0, 0.0};
  double Point1[3] = {1.0, 0.0, 0.0};
  double Point2[3] = {0.0, 1.0, 0.0};
};

// A part of a cut line drawn in one colour.
struct SectionPiece {
  double Start[3] = {0.0, 0.0, 0.0};
  double End[3] = {0.0, 0.0, 0.0};
  float Color[3] = {0.0f, 0.0f, 0.0f};
};

// The cut line through one triangle. Values are normalised contour values
// (value - current minimum) / current width. Its pieces are the PieceCount
// entries of the item's piece vector from FirstPiece on.
struct SectionSegment {
  double Start[3] = {0.0, 0.0, 0.0};
  double StartValue = 0.0;
  double End[3] = {0.0, 0.0, 0.0};
  double EndValue = 0.0;
  double Length = 0.0;
  uint32_t FirstPiece = 0;
  uint32_t PieceCount = 0;
};

// One cut position of a record with the lines found there. Segments and
// pieces live in two vectors per item, so a cut allocates per item, not per
// segment.
struct SectionCutItem {
  std::vector<SectionSegment> Segments;  // in the order found
  std::vector<SectionPiece> Pieces;      // of every segment, in segment order
  TextLabelTexture ValueLabel;
  // Types 5 to 7: data coordinates into the frame of this position's plane.
  double CylinderMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // A coordinate (types 0-2), a data value (3), a distance from the custom
  // plane (4) or an angle in degrees (5-7).
  double Position = 0.0;
};

class SectionCutRecord {
 public:
  SectionCutRecord() { LabelTemplate.SolidFlg = true; }

  // Appends an item in its initial state; the reference stays valid while
  // items are only appended.
  SectionCutItem& AddItem();
  // Copies every field of `other` but the active flag: its look, type,
  // plane, cylinder origin, the label style, and its items with their
  // positions, cylinder matrices, segments, pieces and label styles.
  void Assign(const SectionCutRecord& other);
  // Frees every item (no OpenGL call).
  void ClearItems();
  // Number of pieces of every item.
  size_t CountPieces() const;

  int32_t ColorMode = 1;  // 2: contour colours; other values: LineColor
  float LineWidth = 1.0f;
  double LineColor[3] = {0.0, 0.0, 0.0};
  int32_t SectionType = 0;
  bool ActiveFlg = true;
  std::deque<SectionCutItem> Items;  // in position order
  bool PositionTextFlg = false;
  TextLabelTexture LabelTemplate;
  SectionPlane Plane;
  double CylinderOrigin[3] = {0.0, 0.0, 0.0};
};
