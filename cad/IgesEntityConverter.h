#pragma once
// Conversion of the IGES entities of a read directory into CAD entities.
#include <cstdint>
#include <string>
#include <vector>

#include "FailureReason.h"

class CGeometry;
class CGeometry_BrepFace;
class CGeometry_NurbsSurface;
class GeometryList;
class IgesReader;
struct PlacementFrame;

class IgesEntityConverter {
 public:
  explicit IgesEntityConverter(IgesReader& reader) : r_(reader) {}

  // Offers the entry to the converters in turn; true when one made an entity.
  bool Convert(int32_t entry);

  // Each answers whether it handled the entry's type and made its entity.
  bool ConvertPointEntity(int32_t entry, bool& handled);
  // 100, 110, 104 (form 1) and 126, appended to the list; none (and nothing
  // left in the list) on failure or for another type.
  CGeometry* ConvertCurveEntity(int32_t entry, GeometryList& list);
  bool ConvertSurfaceEntity(int32_t entry, bool& handled);
  bool ConvertShell(int32_t entry, bool& handled);
  bool ConvertBoundedPlane(int32_t entry, bool& handled);
  // 408: the members of its subfigure definition (308), each converted and
  // placed by the instance's scale, translation and matrix.
  bool ConvertSubfigureInstance(int32_t entry, bool& handled);

  // Subfigures inside subfigures; what all instances of a file may place:
  // lines and curves, and points (each point of a point entity), which draw
  // through lists the drawing shares; point entities, surfaces and faces,
  // which draw through lists of their own; and the members they may visit
  // (also those that place nothing, as members that lead back to instances
  // do). Past any of them the whole read is refused, never cut short where
  // it happens to stand.
  static constexpr int kMaxSubfigureDepth = 8;
  static constexpr int64_t kMaxPlacedItems = 500000;
  static constexpr int64_t kMaxPlacedListEntities = 20000;
  static constexpr int64_t kMaxInstanceVisits = int64_t{1} << 20;
  bool PlacementsTooLarge() const {
    return placed_ > kMaxPlacedItems || placedListEntities_ > kMaxPlacedListEntities || visits_ > kMaxInstanceVisits;
  }
  // Which budget a refused read passed: the entities drawn through lists of
  // their own, the lines, curves and points, or the members visited.
  FailureReason PlacementFailure() const {
    if (placedListEntities_ > kMaxPlacedListEntities)
      return FailureReason(FailureCode::IgesPlacedSurfacesTooLarge, std::to_string(kMaxPlacedListEntities));
    if (placed_ > kMaxPlacedItems)
      return FailureReason(FailureCode::IgesPlacementsTooLarge, std::to_string(kMaxPlacedItems));
    return FailureReason(FailureCode::IgesInstanceVisitsTooLarge, std::to_string(kMaxInstanceVisits));
  }

  // The surface of a 118, 120, 122 or 128 entry, transformed by its matrix.
  bool ReadSurface(int32_t entry, CGeometry_NurbsSurface& surface);
  // Points (x, y, z) of a copious data entry (forms 1 and 2), transformed.
  bool ReadCopiousData(int32_t entry, std::vector<double>& points);

 private:
  bool Matrix(int32_t entry, double matrix[16]);
  bool ReadNurbsCurve(int32_t entry, CGeometry& curve);
  bool ReadRuledSurface(int32_t entry, CGeometry_NurbsSurface& surface);
  bool ReadTabulatedCylinder(int32_t entry, CGeometry_NurbsSurface& surface);
  bool ReadRevolution(int32_t entry, CGeometry_NurbsSurface& surface);
  bool ReadNurbsSurface(int32_t entry, CGeometry_NurbsSurface& surface);
  // The plane of a 108 entry, transformed by its matrix.
  bool ReadPlaneFrame(int32_t entry, PlacementFrame& frame);
  // The trimming loops of the entry as loops of the face; a plane's patch is
  // made to hold them.
  bool AddTrimLoops(int32_t entry, CGeometry_BrepFace& face, const PlacementFrame* plane);

  IgesReader& r_;
  int instanceDepth_ = 0;
  int64_t placed_ = 0;
  int64_t placedListEntities_ = 0;
  int64_t visits_ = 0;
};
