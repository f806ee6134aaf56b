#pragma once
// The layouts of the table reader (CShapeData::FormatType). Stored documents
// and table files hold these numbers, so the values never change.
enum FormatTypeCode : int {
  kFormatGrid = 1,             // z over x and y rows, or a bare matrix
  kFormatPoints = 2,           // x, y, z
  kFormatPointValues = 3,      // x, y, z, value
  kFormatGridSteps = 4,        // start and step of x and y, then z rows
  kFormatVectors = 5,          // x, y, z, three values
  kFormatVectorValues = 6,     // x, y, z, four values
  kFormatTwoValues = 23,       // x, y, z, two values
  kFormatEllipsoids = 24,      // x, y, z, six values
  kFormatSegments = 32,        // x1, y1, z1, x2, y2, z2
  kFormatSegmentValues = 33,   // as 32 with a value at each end
  kFormatColours = 52,         // x, y, z, four colour values
  kFormatLabels = 53,          // x, y, z, text, size, colour
  kFormatTriangulated = 102,   // x, y, z, triangulated in x and y
  kFormatTriangulatedValues = 103,
  kFormatPlaneTriangles = 112,  // triangulated in the plane of a normal
  kFormatPlaneTriangleValues = 113,
  kFormatBlocks = 200,          // point, element and data sections
  kFormatNumberedBlocks = 201,  // as 200, points carry numbers
  kFormatElementBlocks = 210,   // as 200, data per element
  kFormatCadFile = 300,         // the path of a CAD file
};

// The line-segment layouts, which take part in the drawing and hidden-point
// rules.
inline bool IsSegmentFormat(int code) { return code == kFormatSegments || code == kFormatSegmentValues; }
