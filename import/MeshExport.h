#pragma once
// Mesh exports: the points and elements of the mesh entities (the leaves of
// each model's MeshTable, in table order) as DXF, OBJ, xyz and ASCII STL.
// A scope is one data set's model or the models of a whole graph in chain
// order; one writer per format serves both.
//
// Numbers always have '.' as the decimal point. Files are saved through a
// SafeFileWriter: a failed write or close answers false, says why in the
// status when one is given, and leaves the old file. Lines end in LF. Elements with a node outside their entity's points
// are left out (they would read past the points).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SaveFailure.h"
#include "cad/GeometryModel.h"

namespace mirvex {
class SafeFileWriter;
}

// Text of an export, kept in a large buffer and handed to the file in blocks
// of megabytes; without a file it only collects (tests, sizing).
class MeshTextStream {
 public:
  explicit MeshTextStream(mirvex::SafeFileWriter* file = nullptr);
  MeshTextStream(const MeshTextStream&) = delete;
  MeshTextStream& operator=(const MeshTextStream&) = delete;

  void Put(std::string_view text) { buffer_.append(text); FlushIfFull(); }
  // value in "%.<precision>e" (C locale): "%.8e" by default, 6 for "%e"
  void PutExponent(double value, int precision = 8);
  // value in "%f" (C locale)
  void PutFixed(double value);
  // A real of data: in "%.<precision>e" (or "%f" when `fixed`) where that
  // reads back as the same double, else in the shortest form that does.
  void PutExact(double value, bool fixed, int precision = 6);
  void PutInt(int64_t value);
  void PutChar(char c) { buffer_.push_back(c); }
  // Sends what is buffered to the file; false once a write has failed.
  bool Flush();
  // What was collected and not yet sent to a file.
  const std::string& Text() const { return buffer_; }

 private:
  void FlushIfFull() {
    if (buffer_.size() >= kBlockSize) Flush();
  }
  static constexpr size_t kBlockSize = size_t(4) << 20;
  mirvex::SafeFileWriter* file_;
  std::string buffer_;
  bool failed_ = false;
};

using GeometryModelList = std::vector<const GeometryModel*>;

// Elements of three or more nodes over the models.
int64_t CountFaceElements(const GeometryModelList& models);

// DXF entities of one model: LINE for two-node elements, 3DFACE for three
// (third corner repeated) and four (corners a, b, d, c).
void WriteDxfEntities(MeshTextStream& out, const GeometryModel& model);
void WriteDxf3DFace(MeshTextStream& out, const double* const corners[4]);
void WriteDxfLine(MeshTextStream& out, const double* a, const double* b);

// "v" lines of every point of one model.
void WriteObjVertices(MeshTextStream& out, const GeometryModel& model);
// "l" and "f" lines of one model, 1-based plus `offset`; the offset then
// grows by the model's point count.
void WriteObjElements(MeshTextStream& out, const GeometryModel& model, int64_t& offset);

// Facets of one model: triangles as they are, quadrilaterals split along
// their shorter diagonal.
void WriteStlFacets(MeshTextStream& out, const GeometryModel& model);
void WriteStlFacet(MeshTextStream& out, const double* a, const double* b, const double* c);

// "%f %f %f" lines of every point of one model; a coordinate that "%f"
// would change is written in its shortest exact form.
void WriteXyzPoints(MeshTextStream& out, const GeometryModel& model);

// Whole files of a scope. They answer false, creating no file, for an empty
// path and for a scope without anything the format holds: DXF and OBJ
// without a line or face element, STL without a face element (an empty
// scope gives an empty xyz file). False when the file cannot be written.
bool WriteMeshDxf(const std::string& path, const GeometryModelList& models, SaveStatus* status = nullptr);
bool WriteMeshObj(const std::string& path, const GeometryModelList& models, SaveStatus* status = nullptr);
bool WriteMeshStl(const std::string& path, const GeometryModelList& models, SaveStatus* status = nullptr);
bool WriteMeshXyz(const std::string& path, const GeometryModelList& models, SaveStatus* status = nullptr);

// The one data set forms.
inline bool WriteShapeDxf(const std::string& path, const GeometryModel& model, SaveStatus* status = nullptr) {
  return WriteMeshDxf(path, {&model}, status);
}
inline bool WriteShapeXyz(const std::string& path, const GeometryModel& model, SaveStatus* status = nullptr) {
  return WriteMeshXyz(path, {&model}, status);
}
