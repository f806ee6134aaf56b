#pragma once
// Reader of ASCII DXF drawings into a geometry model: the layer table, points,
// lines, circles, arcs, ellipses, polylines, 3-D faces (one merged mesh),
// texts and dimensions (through their blocks). The file is parsed strictly in
// (group code, value) pairs; every other entity, table and object is skipped
// and block references are not expanded.
#include <array>
#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FailureReason.h"
#include "GeometryModel.h"
#include "util/TextLineReader.h"

// The data of one DIMENSION entity, by subclass slot.
struct DxfDimensionRecord {
  static constexpr int kSlots = 7;
  static constexpr int kPoints = 7;  // codes 10, 13, 14, 15, 11, 12, 16
  int32_t Slot = 0;
  double Points[kSlots][kPoints][3] = {};
  int32_t PointCounts[kSlots][kPoints] = {};
  uint8_t AngleGiven[kSlots] = {};
  double Angle[kSlots] = {};
  std::string LayerName;
};

// Decoding of text values: the code page of the header (or UTF-8 from AC1021
// on), then \U+XXXX escapes.
class DxfTextDecoder {
 public:
  // Chooses the decoding from $ACADVER and $DWGCODEPAGE.
  void Configure(std::string_view version, std::string_view codePage);
  // The bytes of a text value as UTF-8, \U+XXXX escapes replaced.
  std::string Decode(std::string_view bytes) const;

 private:
  bool utf8_ = false;
  std::string iconvName_;  // empty: UTF-8 as is, else CP932
};

// Replaces %%c, %%d and %%p (any case) by the diameter, degree and plus-minus
// signs and appends the result to `lines` as one line.
void ConvertTextCodes(const std::string& text, std::vector<std::string>& lines);

// One shown piece of an MTEXT text.
struct MTextPiece {
  std::string Text;
  double Height = 0.0;
  double X = 0.0;
  double Y = 0.0;
};
// Splits an MTEXT text at ';', '^', '{' and '}', drops formatting codes, takes
// "\H" heights and lays out up to three pieces around the insertion point.
void SplitMText(const std::string& text, std::vector<MTextPiece>& pieces, double height, double widthFactor);

// The lines of an MTEXT text as plain text: broken at paragraphs ("\P",
// a column "\N", a line feed), formatting codes and braces dropped, escaped
// characters, blanks and stacked values kept, special-character codes
// replaced as by ConvertTextCodes.
std::vector<std::string> MTextPlainLines(const std::string& text);
// The distance of MTEXT lines: 5/3 of the text height, the spacing of a
// line-spacing factor of 1.
inline constexpr double kMTextLineSpacing = 5.0 / 3.0;
// The lines one under the other from the insertion point down, each centred
// on it as a single piece is, at the text height.
void LayOutMTextLines(const std::vector<std::string>& lines, std::vector<MTextPiece>& pieces, double height,
                      double widthFactor);

class DxfReader {
 public:
  DxfReader();

  // Reads the file into the model (its entities and layers) and updates the
  // model; true when the entity list is not empty at the end. A reader is
  // built for one file.
  bool Read(GeometryModel& model, const std::string& path,
            TextLineReader::OpenMode mode = TextLineReader::OpenMode::Memory);

  // Why the last read failed; DxfSyntax: a line that should hold a group
  // code does not, and nothing came before it (detail and Line: the line).
  FailureReason LastFailure;
  // 1-based line at which a malformed group code stopped the read, or 0; the
  // entities before it are kept.
  int64_t StoppedAtLine = 0;

  // The AutoCAD Color Index palette, components 0 to 1.
  double ColorTable[256][3];

  // Sets the colour from the colour number, else from the layer's record.
  static void SetEntityColor(CGeometry& entity, const LayerTable& layers, const double table[256][3],
                             int32_t colorNumber, int32_t layerNumber);

 private:
  struct CountedPoint {
    double v[3] = {0.0, 0.0, 0.0};
    int32_t count = 0;
  };
  struct Vertex {
    double x = 0.0, y = 0.0, z = 0.0, bulge = 0.0;
  };
  struct Arrow {
    double point[3];
    double angle;  // radians
  };
  enum Kind {
    KindNone, KindSection, KindBlock, KindEndBlock, KindExtMin, KindExtMax, KindFace, KindPoint, KindLine,
    KindCircle, KindArc, KindEllipse, KindLwPolyline, KindPolyline, KindVertex, KindSeqEnd, KindInsert,
    KindText, KindMText, KindMesh, KindSpline, KindEndSection
  };

  class PairSource;

  // A new entity of the type appended to the list. A list that can't take it
  // throws bad_alloc, as every allocation of the read does; Read answers it.
  // The entity carries the handle and type of the DXF entity being read.
  template <typename T>
  T& Append(GeometryList& list, int32_t type) {
    CGeometry* e = list.AddNew(type);
    if (!e) throw std::bad_alloc();
    if (!handle_.empty()) {
      e->SourceForm = EntitySourceForm::DxfEntity;
      e->Source = typeName_ + '\n' + handle_;
    }
    return static_cast<T&>(*e);
  }

  void BuildColorTable();
  void ReadTablesAndDimensions(PairSource& source, GeometryModel& model);
  void StoreLayer(GeometryModel& model, const std::string& name, int32_t colorNumber, bool hasColor);
  void StoreDimension(DxfDimensionRecord& record, const std::string& blockName);
  // The layer number of a code 8 name; a new name is appended, black.
  int32_t LayerNumberOf(std::string_view rawName, GeometryModel& model);
  void MainPass(PairSource& source, GeometryModel& model);
  void HandleCode(int32_t code, std::string_view value, GeometryModel& model);
  void ResetEntity();
  void StoreEntity(GeometryModel& model);
  // The steps of StoreEntity, one kind of entity each.
  void StoreExtents();
  void EndPolyline(GeometryList* target);
  void BeginPolyline(GeometryList* target);
  void StoreFace();
  void StoreVertex();
  void StorePoint(GeometryList& target);
  void StoreLine(GeometryList& target, const LayerTable& layers);
  void StoreCircle(GeometryList& target, const LayerTable& layers);
  void StoreEllipse(GeometryList& target, const LayerTable& layers);
  GeometryList* DimensionTarget(GeometryModel& model);
  void StoreLwPolyline(GeometryList& target);
  void StorePolylineEnd(GeometryList& target);
  // The faces of a polyface or polygon mesh join the drawing's face mesh.
  void StorePolyfaceFaces();
  void StorePolygonMeshFaces();
  void StoreMeshFaces();
  void AddFaceCorners(const Vertex* const corners[4], int32_t layer);
  void HandleMeshCode(int32_t code, std::string_view value);
  void HandleSplineCode(int32_t code, std::string_view value);
  void StoreSpline(GeometryList& target, const LayerTable& layers);
  void AddSegment(CGeometry_PolyLine& polyline, const Vertex& a, const Vertex& b, bool arcs, const double* ocs);
  void StoreText(GeometryList& target, bool inDimension);
  void StoreInsert(GeometryList& target);
  bool BuildFaceMesh(CGeometry& mesh);
  void FinishDimensions(GeometryModel& model);
  void ApplyExtents(GeometryModel& model);
  // The OCS axes (x, y, z as rows) of the current entity's extrusion; false
  // for the world axes.
  bool OcsAxes(double axes[9]) const;
  bool PointComplete(int index, bool allowTwo) const;

  DxfTextDecoder decoder_;

  // Section and block.
  std::string sectionName_;
  std::string blockName_;
  int32_t blockDimensionIndex_ = -1;

  // The entity being read.
  Kind kind_ = KindNone;
  std::string typeName_;  // its keyword
  std::string handle_;    // code 5
  std::string polyTypeName_, polyHandle_;  // of the POLYLINE whose vertices are read
  bool embedded_ = false;  // past a code 101: the codes of an embedded object
  bool bad_ = false;  // a number that did not parse
  CountedPoint p_[4];
  double radius_ = 0.0, startAngle_ = 0.0, endAngle_ = 0.0;
  uint8_t radiusRead_ = 0, startRead_ = 0, endRead_ = 0;
  double ratio_ = 0.0, startParam_ = 0.0, endParam_ = 0.0;
  int32_t ellipseCount_ = 0;
  std::string text_;
  std::string textChunks_;  // MTEXT code 3
  bool textGiven_ = false;
  double height_ = 0.0, widthFactor_ = 1.0, rotation_ = 0.0;
  bool heightGiven_ = false, widthGiven_ = false, rotationGiven_ = false;
  double insertRotation_ = 0.0;
  int32_t layerNumber_ = 0;
  int32_t colorNumber_ = -1;
  int32_t flags_ = 0;
  double extrusion_[3] = {0.0, 0.0, 1.0};
  int32_t extrusionCount_ = 0;
  double elevation_ = 0.0;
  // Lightweight polyline.
  std::vector<Vertex> lwVertices_;
  double lwX_ = 0.0;
  bool lwHaveX_ = false;
  int64_t lwDeclared_ = 0;
  bool lwDeclaredGiven_ = false;  // code 90 was read
  double bulge_ = 0.0;
  int32_t code71to74_[4] = {0, 0, 0, 0};  // a face record's vertex numbers; a mesh's M, N and densities

  // Polyline between POLYLINE and SEQEND.
  bool insidePolyline_ = false;
  int32_t polyFlags_ = 0;
  int32_t polyLayer_ = 0;
  int32_t polyColor_ = -1;
  double polyElevation_ = 0.0;
  double polyOcs_[9] = {};
  bool polyHasOcs_ = false;
  std::vector<Vertex> polyVertices_;
  int32_t polyMeshSize_[4] = {0, 0, 0, 0};  // polygon mesh: M, N, then the smoothed M, N
  std::vector<std::array<int32_t, 4>> polyFaceRecords_;  // polyface mesh: 1-based vertex numbers

  // MESH: its vertices (code 92 gives their count), then its face list
  // (code 93 its length, code 90 each value: a corner count, then the
  // corners).
  enum class MeshStage { Header, Vertices, Faces, Rest };
  MeshStage meshStage_ = MeshStage::Header;
  int64_t meshVertexCount_ = 0;
  int64_t meshFaceValuesLeft_ = 0;
  CountedPoint meshPoint_;
  std::vector<Vertex> meshVertices_;
  std::vector<int64_t> meshFaceList_;

  // SPLINE: degree (71), knots (40), control points (10, 20, 30) and their
  // weights (41), flags (70; 4: rational).
  int32_t splineDegree_ = 0;
  std::vector<double> splineKnots_, splineWeights_, splineControl_;
  CountedPoint splinePoint_;  // the control point being read

  // 3-D faces of the whole drawing.
  std::vector<double> faceVertices_;  // x, y, z; four per face
  int32_t faceLayer_ = 0;

  // Header extents.
  double extents_[2][3] = {};
  bool extentsRead_[2] = {false, false};

  // Dimensions.
  std::map<std::string, DxfDimensionRecord> dimensions_;
  DxfDimensionRecord current_;
  std::map<int32_t, std::vector<Arrow>> arrows_;  // by dimension position

  GeometryModel* model_ = nullptr;
  const LayerTable* layers_ = nullptr;
  std::unordered_map<std::string, int32_t> layerIndex_;
  std::string lastLayerRaw_;
  int32_t lastLayerNumber_ = 0;
  bool lastLayerValid_ = false;
};
