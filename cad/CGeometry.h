#pragma once
// The CAD entity family: sixteen kinds rooted in CGeometry, kept in owning
// lists (GeometryList). Each entity carries its exact geometry in its own
// fields and its drawable form in its ModelData.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ModelData.h"
#include "NurbsCurveMath.h"
#include "NurbsSurfaceMath.h"
#include "PlacementFrame.h"

enum GeometryType : int32_t {
  GeometryBare = 0,
  GeometryPoint = 1,
  GeometryMesh = 2,
  GeometryLine = 3,
  GeometryPolyLine = 4,
  GeometryCircle = 5,
  GeometryEllipse = 6,
  GeometryNurbsCurve = 7,
  GeometryNurbsSurface = 8,
  GeometryBrepLoop = 9,
  GeometryBrepFace = 10,
  GeometryBrep = 11,
  GeometryText = 12,
  GeometryDimension = 13,
  GeometryDimensionLine = 14,
  GeometryDimensionCircle = 15,
  GeometryGroup = 16,
};

// How an entity's place in its file is named in messages.
enum class EntitySourceForm : uint8_t {
  None,      // not known: the messages count the entity's place in the drawing
  IgesEntry, // Source: the directory entry's sequence number
  DxfEntity, // Source: the entity's type, a line break, its handle
};

class CGeometry {
 public:
  explicit CGeometry(int32_t type = GeometryBare) : Type(type) {}
  CGeometry(const CGeometry&) = delete;
  CGeometry& operator=(const CGeometry&) = delete;
  virtual ~CGeometry() = default;

  // Frees everything the entity owns; it stays valid and empty.
  virtual void Release();
  // Copies the layer number, the colour and the source.
  virtual void CopyAttributes(const CGeometry& other);

  const int32_t Type;  // GeometryType
  int32_t LayerNumber = 0;
  double Color[3] = {0.0, 0.0, 0.0};
  EntitySourceForm SourceForm = EntitySourceForm::None;
  std::string Source;  // where the entity stands in its file (SourceForm)
  ModelData Model;
};

// An owning list of entities, walked in insertion order.
class GeometryList {
 public:
  GeometryList() = default;
  GeometryList(const GeometryList&) = delete;
  GeometryList& operator=(const GeometryList&) = delete;
  ~GeometryList() { Clear(); }

  int32_t Count() const { return static_cast<int32_t>(entities_.size()); }
  bool Empty() const { return entities_.empty(); }
  CGeometry* First() const { return entities_.empty() ? nullptr : entities_.front().get(); }
  CGeometry* Last() const { return entities_.empty() ? nullptr : entities_.back().get(); }
  // The entity at a position, or none outside [0, count).
  CGeometry* At(int32_t index) const {
    return index >= 0 && index < Count() ? entities_[static_cast<size_t>(index)].get() : nullptr;
  }

  // Creates an entity of the type (CreateGeometry) and appends it; none, and
  // nothing appended, when it can't be made.
  CGeometry* AddNew(int32_t typeCode);
  // Appends an entity made elsewhere; none for a null entity.
  CGeometry* Add(std::unique_ptr<CGeometry> entity);
  // Releases and frees every entity; the list becomes empty.
  void Clear();
  // Exchanges the entities of two lists.
  void Swap(GeometryList& other) { entities_.swap(other.entities_); }
  // Removes the entity at the index; an index at or past the count (or
  // negative) removes the last one, but a list of one entity loses it only at
  // index 0.
  void RemoveAt(int32_t index);

  // Bakes the accumulated group transforms into the points and point normals
  // of the groups' items, from the identity down the tree.
  void ApplyGroupTransforms();
  // Entities in the item lists of the groups of this list, nested groups
  // included.
  int32_t CountGroupItems() const;

  class Iterator {
   public:
    explicit Iterator(const std::unique_ptr<CGeometry>* p) : p_(p) {}
    CGeometry* operator*() const { return p_->get(); }
    Iterator& operator++() {
      ++p_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return p_ != o.p_; }

   private:
    const std::unique_ptr<CGeometry>* p_;
  };
  Iterator begin() const { return Iterator(entities_.data()); }
  Iterator end() const { return Iterator(entities_.data() + entities_.size()); }

 private:
  void ApplyGroupTransforms(const double parent[16]);

  std::vector<std::unique_ptr<CGeometry>> entities_;
};

// A new entity of the type with its defaults, or none for a code outside 0..16
// or when memory fails.
std::unique_ptr<CGeometry> CreateGeometry(int32_t typeCode);

// A point entity: its position is the first point of its ModelData.
class CGeometry_Point : public CGeometry {
 public:
  CGeometry_Point() : CGeometry(GeometryPoint) {}
};

// A point set or mesh: the points and elements of its ModelData.
class CGeometry_Mesh : public CGeometry {
 public:
  CGeometry_Mesh();
};

class CGeometry_Line : public CGeometry {
 public:
  CGeometry_Line() : CGeometry(GeometryLine) {}
  // Layer number, colour, start and end point of another line.
  void CopyFrom(const CGeometry_Line& line);

  double Start[3] = {0.0, 0.0, 0.0};
  double End[3] = {0.0, 0.0, 0.0};

 protected:
  explicit CGeometry_Line(int32_t type) : CGeometry(type) {}
};

class CGeometry_PolyLine : public CGeometry {
 public:
  CGeometry_PolyLine() : CGeometry(GeometryPolyLine) {}
  void Release() override;

  GeometryList Segments;  // curve entities
};

// An arc about XAxis x YAxis from StartAngle to EndAngle (radians); a full
// circle runs from 0 to 2 pi.
class CGeometry_Circle : public CGeometry {
 public:
  CGeometry_Circle() : CGeometry(GeometryCircle) {}
  // Layer number, colour, frame, radius and angles of another circle.
  void CopyFrom(const CGeometry_Circle& circle);
  // Centre, radius and angles of the arc from (x1, y1, z1) to (x2, y2, z2) with
  // the given bulge (the DXF sagitta ratio, positive to the right of the
  // chord's direction); the axes stay. False, nothing changed, for a bulge of
  // 0 (no arc).
  bool SetArcFromBulge(double x1, double y1, double z1, double x2, double y2, double z2, double bulge);

  PlacementFrame Frame;  // origin = centre
  double Radius = 0.0;
  double StartAngle = 0.0;
  double EndAngle = 0.0;

 protected:
  explicit CGeometry_Circle(int32_t type) : CGeometry(type) {}
};

class CGeometry_Ellipse : public CGeometry {
 public:
  CGeometry_Ellipse() : CGeometry(GeometryEllipse) {}

  PlacementFrame Frame;  // origin = centre, x axis along the major axis
  double MajorRadius = 0.0;
  double MinorRadius = 0.0;
  double StartAngle = 0.0;
  double EndAngle = 0.0;
};

// A B-spline curve. Control point i occupies values [i Stride, i Stride +
// Stride); rational points are homogeneous (w x, w y, w z, w). The first and
// last knot of the textbook vector are not stored (Degree + count - 1 knots).
class CGeometry_NurbsCurve : public CGeometry, public NurbsCurveData {
 public:
  CGeometry_NurbsCurve() : CGeometry(GeometryNurbsCurve) {}
  void Release() override;

  // Release, then the sizes with zeroed control values and knots.
  bool Init(bool rational, int32_t degree, int32_t count);
  // Layer number and colour, then sizes, control points, weights and knots.
  bool CopyFrom(const CGeometry_NurbsCurve& curve);
  // The NURBS form of a line, circle, ellipse (always the full ellipse) or
  // another NURBS curve; false for every other kind (dimension lines and
  // circles included). Only the copy of a NURBS curve takes over layer and colour.
  bool CreateFromCurve(const CGeometry& entity);
};

// A tensor-product B-spline surface; control point (i, j) starts at
// (i CountV + j) Stride.
class CGeometry_NurbsSurface : public CGeometry, public NurbsSurfaceData {
 public:
  CGeometry_NurbsSurface();
  void Release() override;

  // Release, then the sizes with a zeroed net and knots.
  bool Init(bool rational, int32_t degreeU, int32_t degreeV, int32_t countU, int32_t countV);
  // The ruled surface between two curve entities (lines, circles, ellipses,
  // NURBS curves): the first at v = 0, the second at v = 1.
  bool MakeRuled(const CGeometry& a, const CGeometry& b);
  // The flat bilinear patch over a rectangle of the frame.
  bool MakePlanarPatch(double vStart, double vEnd, const PlacementFrame& frame, double uStart, double uEnd);

 protected:
  explicit CGeometry_NurbsSurface(int32_t type);
};

class CGeometry_BrepLoop : public CGeometry {
 public:
  enum { Unknown = 0, Outer = 1, Inner = 2, Boundary = 3 };
  CGeometry_BrepLoop() : CGeometry(GeometryBrepLoop) {}
  void Release() override;

  int32_t LoopKind = Unknown;
  GeometryList ParameterCurves;  // in the (u, v) space of the face
  GeometryList ModelCurves;      // the same boundary in model space
};

// A NURBS surface trimmed by loops.
class CGeometry_BrepFace : public CGeometry_NurbsSurface {
 public:
  CGeometry_BrepFace();
  void Release() override;

  GeometryList Loops;  // CGeometry_BrepLoop
};

class CGeometry_Brep : public CGeometry {
 public:
  CGeometry_Brep() : CGeometry(GeometryBrep) {}
  void Release() override;

  GeometryList Faces;  // CGeometry_BrepFace
};

// One line of a text entity, placed at (X, Y) in the text's frame; glyphs are
// scaled by XScale x YScale across and XScale up.
struct TextLine {
  std::string Text;      // UTF-8, at most 255 characters
  double XScale = 1.0;   // text height
  double YScale = 1.0;   // width factor
  int32_t Length = 0;    // characters in Text
  double X = 0.0;
  double Y = 0.0;
  double Spare = 0.0;
};

class CGeometry_Text : public CGeometry {
 public:
  CGeometry_Text() : CGeometry(GeometryText) {}
  void Release() override;

  // Appends a line (the text cut to 255 characters); a scale below the
  // smallest normal double becomes 1.0. False when memory fails.
  bool AddTextLine(const std::string& text, double x, double y, double xScale, double yScale);
  bool AddTextLineAtOrigin(double xScale, double yScale, const std::string& text) {
    return AddTextLine(text, 0.0, 0.0, xScale, yScale);
  }
  bool AddTextLineAt(double xScale, double yScale, const std::string& text, const double position[2]) {
    return AddTextLine(text, position[0], position[1], xScale, yScale);
  }
  int32_t LineCount() const { return static_cast<int32_t>(Lines.size()); }

  PlacementFrame Frame;
  std::vector<TextLine> Lines;
};

// Up to two arrow points (x, y, z, direction angle in radians).
struct DimensionPointList {
  double Points[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
  int32_t Count = 0;

  // Appends the point while fewer than two are held.
  void Add(double angle, const double point[3]);
};

class CGeometry_Dimension : public CGeometry {
 public:
  CGeometry_Dimension() : CGeometry(GeometryDimension) {}
  void Release() override;

  GeometryList Parts;  // the entities that draw the dimension
  int32_t DimensionKind = 0;
  // Definition points in the order of the DXF group codes 10, 13, 14, 15, 11,
  // 12, 16, each with its present flag.
  uint8_t PointPresent[7] = {0, 0, 0, 0, 0, 0, 0};
  double DefinitionPoints[7][3] = {};
};

class CGeometry_DimensionLine : public CGeometry_Line {
 public:
  CGeometry_DimensionLine() : CGeometry_Line(GeometryDimensionLine) {}

  DimensionPointList Arrows;
};

class CGeometry_DimensionCircle : public CGeometry_Circle {
 public:
  CGeometry_DimensionCircle() : CGeometry_Circle(GeometryDimensionCircle) {}
  // Moves the start or end angle, whichever lies nearer, onto each arrow point.
  void FitArcToArrows();

  DimensionPointList Arrows;
};

class CGeometry_Group : public CGeometry {
 public:
  CGeometry_Group();
  void Release() override;

  GeometryList Items;     // the group's own entities
  GeometryList Children;  // nested groups
  double WorldTransform[16];  // product of the local transforms from the top
  double LocalTransform[16];  // relative to the holding group
};
