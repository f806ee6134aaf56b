/*
 * Turns the points and elements of mesh models into DXF, OBJ, STL and xyz text. The whole-file
 * writers check the path and, for DXF, OBJ and STL, the scope; WriteTextFile then opens the file,
 * lets a lambda fill a MeshTextStream, and commits. The stream gathers text and sends it on in
 * blocks, remembering a failed write, so the writers of entities and facets check nothing and the
 * last Flush gives the answer. Element nodes are indices within their own entity, and
 * quadrilaterals are stored in Z order.
 */
#include "MeshExport.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "ElementNodes.h"
#include "platform/SafeFileWriter.h"
#include "util/ElementRecord.h"

namespace {

// The group codes are 10, 20 and 30 for x, y and z plus the corner number, so corner 2 gives 12,
// 22 and 32. The corner must be 0 to 3. Each code and each value takes a line of its own.
void PutDxfCorner(MeshTextStream& out, const double* p, int corner) {
  static const char* const kCodes[4][3] = {{" 10\n", " 20\n", " 30\n"},
                                           {" 11\n", " 21\n", " 31\n"},
                                           {" 12\n", " 22\n", " 32\n"},
                                           {" 13\n", " 23\n", " 33\n"}};
  for (int axis = 0; axis < 3; ++axis) {
    out.Put(kCodes[corner][axis]);
    out.PutChar(' ');
    out.PutExact(p[axis], false, 8);
    out.PutChar('\n');
  }
}

// x, y and z in "%.8e" separated by blanks, then the line end. `exact`: reals
// of data, in the shortest form that reads back where "%.8e" loses digits
// (STL holds single precision only).
void PutExponentLine(MeshTextStream& out, const double* p, bool exact) {
  for (int axis = 0; axis < 3; ++axis) {
    if (axis) out.PutChar(' ');
    if (exact) out.PutExact(p[axis], false, 8);
    else out.PutExponent(p[axis]);
  }
  out.PutChar('\n');
}

// Left squared: the results are only compared with each other, and their order is the same without
// the root.
double SquaredDistance(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Opens the file, lets `body` write the text, and commits; any failure
// (or exception) leaves the old file and says why in `status`.
template <class Body>
bool WriteTextFile(const std::string& path, SaveStatus* status, Body body) {
  SaveStatus scratch;
  SaveStatus& s = status ? *status : scratch;
  if (path.empty()) return s.Fail(SaveFailure::NoPath);
  try {
    mirvex::SafeFileWriter file;
    if (!file.Open(path)) return s.Fail(SaveFailure::System, file.ErrorText());
    MeshTextStream out(&file);
    body(out);
    // The stream does not flush when it is destroyed, so the tail of the text must be sent here,
    // before Commit. This Flush also reports a block write that failed while the body ran.
    if (!out.Flush() || !file.Commit()) return s.Fail(SaveFailure::System, file.ErrorText());
    return true;
  } catch (const std::exception&) {
    return s.Fail(SaveFailure::OutOfMemory);
  }
}

// True when some element of the models has two to four valid nodes: a line
// or a face the DXF and OBJ writers write.
bool HoldsLinesOrFaces(const GeometryModelList& models) {
  for (const GeometryModel* m : models)
    for (const CGeometry* e : m->Meshes.Entities)
      for (const ElementRecord& r : e->Model.Elements)
        if (ValidNodes(e->Model, r) >= 2) return true;
  return false;
}

// A DXF or OBJ file (lines or faces) or an STL file (faces): the scope is
// checked before anything is opened.
template <class Body>
bool WriteElementFile(const std::string& path, const GeometryModelList& models, bool facesOnly, SaveStatus* status,
                      Body body) {
  SaveStatus scratch;
  SaveStatus& s = status ? *status : scratch;
  // Tested here as well as in WriteTextFile, so that an empty path is reported ahead of an empty
  // scope.
  if (path.empty()) return s.Fail(SaveFailure::NoPath);
  if (facesOnly && CountFaceElements(models) == 0) return s.Fail(SaveFailure::NoFaces);
  if (!facesOnly && !HoldsLinesOrFaces(models)) return s.Fail(SaveFailure::NoLinesOrFaces);
  return WriteTextFile(path, &s, body);
}

}  // namespace

MeshTextStream::MeshTextStream(mirvex::SafeFileWriter* file) : file_(file) {
  // PutChar and PutInt append without testing the block size, so the buffer can pass it a little
  // before the next flush; the extra 4096 bytes are room for that.
  if (file_) buffer_.reserve(kBlockSize + 4096);
}

void MeshTextStream::PutExponent(double value, int precision) {
  // to_chars in scientific form with a precision gives the text of "%.Ne".
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision);
  buffer_.append(text, r.ptr);
  FlushIfFull();
}

void MeshTextStream::PutFixed(double value) {
  // Up to 309 integer digits; fixed form with precision 6 is the text of "%f".
  char text[400];
  const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  buffer_.append(text, r.ptr);
  FlushIfFull();
}

// Prints, reads the text back and compares. In scientific form with precision 8, 0.5 stays
// 5.00000000e-01, while 1.0 / 3 comes back changed and is written as 0.3333333333333333.
// Infinities and NaN keep the first text; NaN never equals itself, so the comparison means nothing
// for it.
void MeshTextStream::PutExact(double value, bool fixed, int precision) {
  char text[400];
  auto r = std::to_chars(text, text + sizeof text, value, fixed ? std::chars_format::fixed : std::chars_format::scientific,
                         precision);
  double back = 0.0;
  const auto parsed = std::from_chars(text, r.ptr, back);
  if (std::isfinite(value) && (parsed.ec != std::errc() || parsed.ptr != r.ptr || back != value))
    r = std::to_chars(text, text + sizeof text, value);
  buffer_.append(text, r.ptr);
  FlushIfFull();
}

void MeshTextStream::PutInt(int64_t value) {
  char text[24];
  const auto r = std::to_chars(text, text + sizeof text, value);
  buffer_.append(text, r.ptr);
}

bool MeshTextStream::Flush() {
  // Without a file the text has to stay for Text(), so nothing is cleared and the buffer just
  // grows.
  if (!file_) return true;
  // After one failure nothing more is written, since a later block would follow a gap. The buffer
  // is still emptied, so it doesn't pile up while the caller goes on producing text.
  if (!failed_ && !buffer_.empty() && !file_->Write(buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

int64_t CountFaceElements(const GeometryModelList& models) {
  int64_t n = 0;
  for (const GeometryModel* m : models) n += m->Meshes.CountFaceElements();
  return n;
}

// The 0 code that closes an entity opens the next one: the file header ends in the first such
// code, and ENDSEC follows the last. Without it the pairs of code and value after this entity
// would be out of step.
void WriteDxf3DFace(MeshTextStream& out, const double* const corners[4]) {
  out.Put("3DFACE\n 8\n0\n");
  for (int i = 0; i < 4; ++i) PutDxfCorner(out, corners[i], i);
  out.Put(" 0\n");
}

void WriteDxfLine(MeshTextStream& out, const double* a, const double* b) {
  out.Put("LINE\n 8\n0\n");
  PutDxfCorner(out, a, 0);
  PutDxfCorner(out, b, 1);
  out.Put(" 0\n");
}

void WriteDxfEntities(MeshTextStream& out, const GeometryModel& model) {
  for (const CGeometry* e : model.Meshes.Entities) {
    const ModelData& data = e->Model;
    for (const ElementRecord& r : data.Elements) {
      const int32_t n = ValidNodes(data, r);
      if (n == 2) {
        WriteDxfLine(out, data.Points.Point(r.Node[0]), data.Points.Point(r.Node[1]));
      } else if (n == 3) {
        const double* c[4] = {data.Points.Point(r.Node[0]), data.Points.Point(r.Node[1]),
                              data.Points.Point(r.Node[2]), data.Points.Point(r.Node[2])};
        WriteDxf3DFace(out, c);
      } else if (n == 4) {
        // For a unit square stored as (0,0), (1,0), (0,1), (1,1) the outline runs through nodes 0,
        // 1, 3, 2. Taking the nodes as stored would give a face that crosses itself.
        const double* c[4] = {data.Points.Point(r.Node[0]), data.Points.Point(r.Node[1]),
                              data.Points.Point(r.Node[3]), data.Points.Point(r.Node[2])};
        WriteDxf3DFace(out, c);
      }
    }
  }
}

// Points that no element uses are written too: WriteObjElements numbers by position in the
// entity's point table, so leaving one out would shift those after it.
void WriteObjVertices(MeshTextStream& out, const GeometryModel& model) {
  for (const CGeometry* e : model.Meshes.Entities) {
    const PointTable& points = e->Model.Points;
    for (int32_t i = 0; i < points.Count(); ++i) {
      out.Put("v ");
      PutExponentLine(out, points.Point(i), true);
    }
  }
}

void WriteObjElements(MeshTextStream& out, const GeometryModel& model, int64_t& offset) {
  static const int kQuadOrder[4] = {0, 1, 3, 2};
  for (const CGeometry* e : model.Meshes.Entities) {
    const ModelData& data = e->Model;
    for (const ElementRecord& r : data.Elements) {
      const int32_t n = ValidNodes(data, r);
      if (n < 2) continue;
      out.Put(n == 2 ? "l" : "f");
      for (int32_t i = 0; i < n; ++i) {
        out.PutChar(' ');
        // Nodes count from 0 within their entity, OBJ indices from 1 over the whole file: after an
        // entity of 4 points, node 0 of the next one is written as 0 + 1 + 4 = 5.
        out.PutInt(int64_t(r.Node[n == 4 ? kQuadOrder[i] : i]) + 1 + offset);
      }
      out.PutChar('\n');
    }
    offset += data.PointCount();
  }
}

// The normal is written as zero, so the orientation of a facet lies in its corner order alone.
void WriteStlFacet(MeshTextStream& out, const double* a, const double* b, const double* c) {
  out.Put("   facet normal 0.00000 0.00000 0.00000\n      outer loop\n");
  for (const double* p : {a, b, c}) {
    out.Put("         vertex ");
    PutExponentLine(out, p, false);
  }
  out.Put("      endloop\n   endfacet\n");
}

void WriteStlFacets(MeshTextStream& out, const GeometryModel& model) {
  for (const CGeometry* e : model.Meshes.Entities) {
    const ModelData& data = e->Model;
    for (const ElementRecord& r : data.Elements) {
      const int32_t n = ValidNodes(data, r);
      if (n < 3) continue;
      const double* a = data.Points.Point(r.Node[0]);
      const double* b = data.Points.Point(r.Node[1]);
      const double* c = data.Points.Point(r.Node[2]);
      if (n == 3) {
        WriteStlFacet(out, a, b, c);
        continue;
      }
      const double* d = data.Points.Point(r.Node[3]);
      // The outline is a, b, d, c, which makes b-c and a-d the diagonals. Both splits keep that
      // direction, so the two facets face the same way. Equal diagonals, as in a square, split
      // along b-c.
      if (SquaredDistance(b, c) > SquaredDistance(a, d)) {
        WriteStlFacet(out, a, b, d);
        WriteStlFacet(out, a, d, c);
      } else {
        WriteStlFacet(out, a, b, c);
        WriteStlFacet(out, c, b, d);
      }
    }
  }
}

void WriteXyzPoints(MeshTextStream& out, const GeometryModel& model) {
  for (const CGeometry* e : model.Meshes.Entities) {
    const PointTable& points = e->Model.Points;
    for (int32_t i = 0; i < points.Count(); ++i) {
      const double* p = points.Point(i);
      for (int axis = 0; axis < 3; ++axis) {
        if (axis) out.PutChar(' ');
        // The fixed form has six decimals: 0.25 gives 0.250000, but 0.1234567 would read back as
        // 0.123457 and is therefore written as 0.1234567.
        out.PutExact(p[axis], true);
      }
      out.PutChar('\n');
    }
  }
}

bool WriteMeshDxf(const std::string& path, const GeometryModelList& models, SaveStatus* status) {
  return WriteElementFile(path, models, false, status, [&](MeshTextStream& out) {
    out.Put(" 0\nSECTION\n 2\nENTITIES\n 0\n");
    for (const GeometryModel* m : models) WriteDxfEntities(out, *m);
    out.Put("ENDSEC\n 0\nEOF\n");
  });
}

bool WriteMeshObj(const std::string& path, const GeometryModelList& models, SaveStatus* status) {
  return WriteElementFile(path, models, false, status, [&](MeshTextStream& out) {
    for (const GeometryModel* m : models) WriteObjVertices(out, *m);
    // One offset runs through all models in the order their vertices were just written. Restarting
    // it for each model would point later faces at the first model's vertices.
    int64_t offset = 0;
    for (const GeometryModel* m : models) WriteObjElements(out, *m, offset);
  });
}

bool WriteMeshStl(const std::string& path, const GeometryModelList& models, SaveStatus* status) {
  return WriteElementFile(path, models, true, status, [&](MeshTextStream& out) {
    out.Put("solid ascii\n");
    for (const GeometryModel* m : models) WriteStlFacets(out, *m);
    out.Put("endsolid\n");
  });
}

bool WriteMeshXyz(const std::string& path, const GeometryModelList& models, SaveStatus* status) {
  return WriteTextFile(path, status, [&](MeshTextStream& out) {
    for (const GeometryModel* m : models) WriteXyzPoints(out, *m);
  });
}
