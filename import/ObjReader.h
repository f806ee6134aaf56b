#pragma once
// Reader of the geometry of Wavefront ".obj" files: vertices, faces (three
// or four corners as they are, more as a fan of triangles) and polylines;
// negative indices count back from the last vertex. Texture coordinates, normals, groups and
// materials are not read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "ReadFailure.h"
#include "util/ElementRecord.h"
#include "util/TextLineReader.h"

class CGeometry;

class ObjReader {
 public:
  TextLineReader LineReader;  // holds the file name
  ReadStatus Status;          // why Read or StoreToMesh failed

  std::vector<double> Vertices;  // x, y, z per "v" line, in file order
  // One record per face or segment in file order: type code 10, 20 or 30 and
  // the 0-based vertex indices as written (not yet checked); quadrilaterals
  // with their third and fourth corners swapped (Z order).
  std::vector<ElementRecord> Faces;

  // True when at least one vertex was read. Lines may be of any length.
  bool Read();
  // Copies the vertices and the faces whose indices all name a vertex.
  bool StoreToMesh(CGeometry& mesh);

  void ParseVertex(std::string_view line);
  void ParseFace(std::string_view line);
  void ParseLine(std::string_view line);
  // 0-based vertex index of the number before the first '/' (a negative
  // number counts back from `vertexCount`, the vertices read so far); -1
  // when there is none, INT32_MIN when it names no possible vertex.
  static int32_t ParseFaceIndex(std::string_view token, int64_t vertexCount);

 private:
  // Splits a line; false when a token is longer than 511 characters.
  bool Split(std::string_view line);
  std::vector<std::string_view> tokens_;
  std::vector<int32_t> indices_;
};

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;
// The ".obj" row of the import table: the faces into the content's mesh.
bool ReadObjData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
