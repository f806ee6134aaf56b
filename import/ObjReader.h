#pragma once
// Reader of the geometry of Wavefront ".obj" files: vertices, faces of three
// or four corners and polylines. Texture coordinates, normals, groups and
// materials are not read.
#include <cstdint>
#include <string_view>
#include <vector>

#include "util/ElementRecord.h"
#include "util/TextLineReader.h"

class CGeometry;

class ObjReader {
 public:
  TextLineReader LineReader;  // holds the file name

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
  // Vertex number before the first '/' minus 1; -1 when there is none.
  static int32_t ParseFaceIndex(std::string_view token);

 private:
  // Splits a line; false when a token is longer than 511 characters.
  bool Split(std::string_view line);
  std::vector<std::string_view> tokens_;
  std::vector<int32_t> indices_;
};
