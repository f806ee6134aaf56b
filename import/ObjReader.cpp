/*
 * Reads the vertices, faces and lines of an OBJ text into a mesh. Read sends each line by its
 * first letter to a parser, which splits it into tokens_ and, for faces and lines, fills indices_
 * with 0-based indices; both are working lists reused from line to line. Faces collects
 * quadrilaterals, triangles and line segments alike. An index that names no vertex stays in place
 * until StoreToMesh, which knows the final vertex count, drops such elements and moves the lists
 * into the model.
 */
#include "ObjReader.h"

#include "DataSetContent.h"
#include <algorithm>
#include <climits>
#include <new>

#include "util/LargeVector.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "platform/NumberText.h"

namespace {

constexpr size_t kMaxTokenLength = 511;

const mirvex::SeparatorSet& ObjSeparators() {
  static const mirvex::SeparatorSet set(" ,\t\r\n");
  return set;
}

}  // namespace

bool ObjReader::Split(std::string_view line) {
  mirvex::SplitTokens(line, ObjSeparators(), tokens_);
  for (std::string_view t : tokens_) {
    if (t.size() > kMaxTokenLength) return false;
  }
  return true;
}

void ObjReader::ParseVertex(std::string_view line) {
  if (!Split(line) || tokens_.size() < 4) return;
  mirvex::GrowLarge(Vertices, 3);
  for (size_t i = 1; i <= 3; ++i) Vertices.push_back(mirvex::ParseDoubleC(tokens_[i]));
}

// Only the part before the next slash counts: 7/2/5 gives index 6. With 10 vertices read so far,
// -1 gives 9. OBJ counts from 1, so 0 names nothing. Both results for a bad index are negative,
// which StoreToMesh tests for.
int32_t ObjReader::ParseFaceIndex(std::string_view token, int64_t vertexCount) {
  size_t start = 0;
  while (start < token.size() && token[start] == '/') ++start;
  size_t end = token.find('/', start);
  if (end == std::string_view::npos) end = token.size();
  const long long number = mirvex::ParseIntC(token.data() + start, token.data() + end);
  if (number == 0) return -1;
  // A negative number counts back from the last vertex read so far.
  const long long index = number < 0 ? vertexCount + number : number - 1;
  // Indices outside 0..INT_MAX - 1 name no vertex; they stay invalid.
  if (index < 0 || index >= INT_MAX) return INT32_MIN;
  return static_cast<int32_t>(index);
}

void ObjReader::ParseFace(std::string_view line) {
  if (!Split(line)) return;
  indices_.clear();
  const int64_t vertexCount = static_cast<int64_t>(Vertices.size() / 3);
  for (std::string_view t : tokens_) {
    if (t[0] != 'f') indices_.push_back(ParseFaceIndex(t, vertexCount));
  }
  const size_t n = indices_.size();
  if (n < 3) return;
  if (n == 4) {
    ElementRecord face;
    // The file goes round the outline while the element is in Z order: "f 1 2 3 4" is stored as 0,
    // 1, 3, 2.
    face.Type = kElementQuad;
    face.Node[0] = indices_[0];
    face.Node[1] = indices_[1];
    face.Node[2] = indices_[3];
    face.Node[3] = indices_[2];
    mirvex::GrowLarge(Faces);
    Faces.push_back(face);
    return;
  }
  // A triangle, or a fan of triangles over a larger polygon.
  mirvex::GrowLarge(Faces, n - 2);
  // Corner 0 is shared by the whole fan: five corners give 0 1 2, 0 2 3 and 0 3 4, the n - 2
  // triangles that room was made for.
  for (size_t k = 1; k + 1 < n; ++k) {
    ElementRecord face;
    face.Type = kElementTriangle;
    face.Node[0] = indices_[0];
    face.Node[1] = indices_[k];
    face.Node[2] = indices_[k + 1];
    Faces.push_back(face);
  }
}

void ObjReader::ParseLine(std::string_view line) {
  if (!Split(line)) return;
  indices_.clear();
  for (std::string_view t : tokens_) {
    if (t[0] != 'l') indices_.push_back(ParseFaceIndex(t, static_cast<int64_t>(Vertices.size() / 3)));
  }
  if (indices_.size() > 1) mirvex::GrowLarge(Faces, indices_.size() - 1);
  // Neighbours are joined: "l 1 2 3" gives the segments 0-1 and 1-2, and a single index gives
  // none.
  for (size_t i = 1; i < indices_.size(); ++i) {
    ElementRecord segment;
    segment.Type = kElementLine;
    segment.Node[0] = indices_[i - 1];
    segment.Node[1] = indices_[i];
    Faces.push_back(segment);
  }
}

bool ObjReader::Read() {
  Status.Reset();
  Vertices.clear();
  Faces.clear();
  if (!LineReader.Open()) return Status.Fail(ReadFailure::OpenFailed);
  LineReader.Rewind();
  // Room for one vertex or face per line, taken from memory only as used.
  const size_t lines = mirvex::LineCountBound(LineReader.Data());
  mirvex::ReserveLarge(Vertices, lines * 3);
  mirvex::ReserveLarge(Faces, lines);
  while (LineReader.ReadLine()) {
    std::string_view line = LineReader.CurrentLine;
    if (line.size() <= 3) continue;
    const size_t lead = line.find_first_not_of(' ');
    if (lead == std::string_view::npos) continue;
    line.remove_prefix(lead);
    // The blank after the letter tells "v" from "vn" and "vt", which are passed over.
    if (line.size() <= 2 || line[1] != ' ') continue;
    switch (line[0]) {
      case 'v':
        ParseVertex(line);
        break;
      case 'f':
        ParseFace(line);
        break;
      case 'l':
        ParseLine(line);
        break;
      default:
        break;
    }
  }
  LineReader.Close();
  return !Vertices.empty() || Status.Fail(ReadFailure::NoObjVertices);
}

bool ObjReader::StoreToMesh(CGeometry& mesh) {
  ModelData& model = mesh.Model;
  if (Vertices.empty()) return Status.Fail(ReadFailure::NoObjVertices);
  if (Faces.empty()) return Status.Fail(ReadFailure::NoObjFaces);
  const int64_t count = static_cast<int64_t>(Vertices.size() / 3);
  // Faces naming a vertex that doesn't exist are left out.
  auto valid = [count](const ElementRecord& f) {
    const int n = ElementNodeCount(f.Type);
    for (int i = 0; i < n; ++i) {
      if (f.Node[i] < 0 || f.Node[i] >= count) return false;
    }
    return true;
  };
  // Testing against the final count lets a face name a vertex that comes later in the file.
  Faces.erase(std::remove_if(Faces.begin(), Faces.end(), [&](const ElementRecord& f) { return !valid(f); }),
              Faces.end());
  // Asked again because the filter may have removed the last element. The model is still untouched
  // at this point.
  if (Faces.empty()) return Status.Fail(ReadFailure::NoObjFaces);
  if (!mirvex::StorePoints(model, std::move(Vertices))) return Status.Fail(ReadFailure::NoObjVertices);
  if (!mirvex::StoreElements(model, std::move(Faces))) return Status.Fail(ReadFailure::OutOfMemory);
  return true;
}

bool ReadObjData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  ObjReader reader;
  reader.LineReader.FileName = request.Path;
  return StoreReaderMesh(reader, content, result, ReadFailure::NoObjFaces);
}
