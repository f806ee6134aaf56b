#pragma once
// A placement in space: an origin and two axes (x, and y in the plane). The z
// axis is x x y. A point (x, y) of the frame lies at origin + x X + y Y.
// Matrices are 4x4 doubles, column-major, translation in 12..14.

struct PlacementFrame {
  double Origin[3] = {0.0, 0.0, 0.0};
  double XAxis[3] = {1.0, 0.0, 0.0};
  double YAxis[3] = {0.0, 1.0, 0.0};

  // The rigid transform that takes the standard axes onto the frame: (1, 0, 0)
  // onto the unit x axis, (0, 1, 0) onto the unit part of the y axis
  // perpendicular to x, (0, 0, 0) onto the origin. Axis lengths don't scale it.
  void GetMatrix(double matrix[16]) const;
  // Moves the frame by a matrix; the axes are renormalised.
  void Transform(const double matrix[16]);
  // A frame in the plane a x + b y + c z + d = 0.
  void SetFromPlane(double a, double b, double c, double d);
};
