#pragma once
// Interpretation of the VRML97 node tree into plain records: a tree of
// transform (or grouping) records, each with its shapes and the names of the
// files it inlines. Nodes are recognised by the words of their names, fields
// by the first word of a value line; whatever is not recognised is skipped.
#include <cstdint>
#include <string>
#include <vector>

#include "VrmlTokenizer.h"

enum VrmlReferenceKind : int32_t {
  VrmlReferenceNone = 0,
  VrmlReferenceDef = 1,  // the node defines the name
  VrmlReferenceUse = 2,  // the field takes the definition of the name
};

// Up to four point (or texture-coordinate) indices; only faces of 2, 3 or 4
// indices are kept.
struct VrmlFace {
  int32_t Count = 0;
  int32_t Index[4] = {0, 0, 0, 0};
};

// The appearance part of a shape, copied on its own when references resolve.
struct VrmlAppearance {
  int32_t AppearanceKind = VrmlReferenceNone;
  std::string AppearanceName;
  int32_t MaterialKind = VrmlReferenceNone;
  std::string MaterialName;
  float DiffuseColor[3] = {0.5f, 0.5f, 0.5f};
  int32_t TextureKind = VrmlReferenceNone;
  std::string TextureName;
  std::string TextureFileName;
  int32_t TextureTransformPresent = 0;
  double TextureRotation = 0.0;  // radians
  double TextureScale[2] = {1.0, 1.0};
  double TextureTranslation[2] = {0.0, 0.0};
};

struct VrmlShapeRecord {
  VrmlAppearance Look;
  int32_t CoordinateKind = VrmlReferenceNone;
  std::string CoordinateName;
  int32_t NormalKind = VrmlReferenceNone;
  std::string NormalName;
  std::vector<double> Points;         // x, y, z each
  std::vector<double> Normals;        // x, y, z each
  std::vector<VrmlFace> NormalFaces;  // normal indices (normalIndex), when given
  bool NormalPerVertex = true;
  std::vector<VrmlFace> Faces;        // point indices as written
  std::vector<double> TextureCoords;  // s, t each
  std::vector<VrmlFace> TextureFaces;
  std::string BadList;  // a number list whose count doesn't fit ("coord point", "texCoord point"), or empty

  size_t PointCount() const { return Points.size() / 3; }
  size_t NormalCount() const { return Normals.size() / 3; }
};

struct VrmlTransformRecord {
  std::vector<VrmlShapeRecord> Shapes;
  std::vector<std::string> InlineNames;
  double Translation[3] = {0.0, 0.0, 0.0};
  double Rotation[4] = {0.0, 0.0, 0.0, 0.0};  // axis x, y, z, angle in radians
  double Scale[3] = {1.0, 1.0, 1.0};
  double Center[3] = {0.0, 0.0, 0.0};
  double ScaleOrientation[4] = {0.0, 0.0, 1.0, 0.0};  // axis x, y, z, angle in radians
  std::vector<VrmlTransformRecord> Children;
  std::string DefName;            // the name the node DEFines, or empty
  std::vector<std::string> Uses;  // grouping nodes instanced here by USE, in order
};

// Interprets one node into the parent record (recursive). False, with
// `reason` set, when the node cannot be read at all (a url of one character).
bool InterpretVrmlNode(const VrmlNode& node, VrmlTransformRecord& parent, FailureReason& reason);

// Fills the record from a Shape node; false when it has no IndexedFaceSet.
// Whether the face set can be drawn (points, faces, lists of whole tuples)
// is decided when it is converted; normals of the wrong count are left out.
// `reason` is set only for a url that cannot be read, which fails the whole
// read.
bool ParseVrmlShape(const VrmlNode& node, VrmlShapeRecord& record, FailureReason& reason);

// Appends the faces of a coordIndex or texCoordIndex node: a negative index
// ends a face; faces of 2, 3 or 4 indices are kept, the last face needs no
// closing -1. Indices above the 32-bit range are kept as INT32_MAX.
bool ParseVrmlIndexList(const VrmlNode& node, std::vector<VrmlFace>& faces);

// The file name of a url text: the text between the quotes of its first
// quoted string, or (unquoted) its first word without its first and last
// character. False for a text too short to lose both.
bool VrmlUrlName(std::string_view text, std::string& name);
