#pragma once
// JWW drawings (version 700 and later): the file read into a JwwDocument, and
// the document converted into flat CAD entities in the plane z = 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CGeometry.h"
#include "FailureReason.h"

// The first fields of every drawing record.
struct JwwEntityHeader {
  uint32_t Group = 0;
  uint8_t PenStyle = 0;
  uint16_t PenColor = 0;
  uint16_t PenWidth = 0;
  uint16_t Layer = 0;
  uint16_t LayerGroup = 0;  // 0..15
  uint16_t Flags = 0;
};

struct JwwLine {
  JwwEntityHeader Header;
  double StartX = 0.0, StartY = 0.0, EndX = 0.0, EndY = 0.0;
};

// Centre + rotation(TiltAngle) (Radius cos t, Flattening Radius sin t) for t
// from StartAngle over SweepAngle (radians).
struct JwwArc {
  JwwEntityHeader Header;
  double CenterX = 0.0, CenterY = 0.0, Radius = 0.0;
  double StartAngle = 0.0, SweepAngle = 0.0, TiltAngle = 0.0, Flattening = 1.0;
  uint32_t FullCircle = 0;
};

struct JwwPoint {
  JwwEntityHeader Header;
  double X = 0.0, Y = 0.0;
  uint32_t Flag = 0;
  // Present when the pen style is 100.
  int32_t Code = -1;
  double Extra[2] = {0.0, 0.0};
};

struct JwwText {
  JwwEntityHeader Header;
  double StartX = 0.0, StartY = 0.0, EndX = 0.0, EndY = 0.0;
  uint32_t Kind = 0;
  double SizeX = 0.0, SizeY = 0.0, Spacing = 0.0;
  double Angle = 0.0;  // degrees
  std::string FontName;  // bytes as stored (CP932), or UTF-8 when the file holds it as UTF-16; not drawn
  std::string Text;      // bytes as stored (CP932), or UTF-8 when the file holds it as UTF-16
  bool TextIsUtf8 = false;
};

struct JwwDimension {
  JwwEntityHeader Header;
  JwwLine Line;
  JwwText Text;
  uint16_t SxfMode = 0;
  JwwLine AuxLines[2];
  JwwPoint AuxPoints[4];
};

struct JwwSolid {
  JwwEntityHeader Header;
  double Corners[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  uint32_t Color = 0;  // present when the pen colour is 10
};

// Places block BlockNumber: reference point + rotation(Angle) (ScaleX x, ScaleY y).
struct JwwBlockInsert {
  JwwEntityHeader Header;
  double X = 0.0, Y = 0.0, ScaleX = 1.0, ScaleY = 1.0;
  double Angle = 0.0;  // radians
  uint32_t BlockNumber = 0;
};

// The records of the drawing or of one block definition, by kind.
struct JwwRecordSet {
  std::vector<JwwLine> Lines;
  std::vector<JwwArc> Arcs;
  std::vector<JwwPoint> Points;
  std::vector<JwwText> Texts;
  std::vector<JwwDimension> Dimensions;
  std::vector<JwwSolid> Solids;
  std::vector<JwwBlockInsert> Inserts;

  size_t Count() const {
    return Lines.size() + Arcs.size() + Points.size() + Texts.size() + Dimensions.size() + Solids.size() +
           Inserts.size();
  }
};

struct JwwBlockDef {
  JwwEntityHeader Header;
  uint32_t Number = 0;  // what inserts name
  uint32_t Referenced = 0;
  uint32_t Time = 0;
  std::string Name;
  JwwRecordSet Records;
};

struct JwwLayer {
  std::string Name;
  uint32_t State = 0;
  uint32_t Protection = 0;
};

struct JwwLayerGroup {
  std::string Name;
  uint32_t State = 0;
  uint32_t WriteLayer = 0;
  double Scale = 1.0;
  uint32_t Protection = 0;
  JwwLayer Layers[16];
};

struct JwwDocument {
  uint32_t Version = 0;
  JwwLayerGroup LayerGroups[16];
  JwwRecordSet Records;  // the drawing's own records
  std::deque<JwwBlockDef> BlockDefs;  // in file order, nested ones included
  uint64_t FileBytes = 0;  // size of what was read: the records it may yield grow with it

  // Empties every list and name; version 0, every scale 1.0.
  void Clear();
};

class JwwReader {
 public:
  // Reads the file and converts its drawing into the target: the drawing's
  // records and, at every insert, its block's contents. False, with the
  // reason kept, when the read or an entity fails; the entities appended so
  // far stay.
  bool Read(JwwDocument& document, GeometryList& target, const std::string& path);
  // Reads the whole file into the (cleared) document.
  bool ReadFile(JwwDocument& document, const std::string& path);
  // The same from bytes in memory.
  bool ReadBytes(JwwDocument& document, const uint8_t* data, size_t size);
  // Appends the entities of one record set at its layer groups' scales: its
  // lines, arcs (circles, or ellipses when flattened), points, texts and
  // dimensions, then the contents of each insert's block placed by the
  // insert, and last one mesh of every solid met.
  bool ConvertBlock(const JwwDocument& document, const JwwRecordSet& records, GeometryList& target);
  // One text entity at its layer group's scale.
  bool ConvertText(const JwwDocument& document, const JwwText& text, GeometryList& target);

  // Layer group 0..15, or a default group of scale 1.0 for any other index.
  static const JwwLayerGroup& GetLayerGroup(const JwwDocument& document, uint32_t index);

  FailureCode Error = FailureCode::None;
  int64_t ErrorOffset = -1;  // byte of the file where the read failed, or -1
  uint64_t ErrorValue = 0;   // the version, length or index at fault
  std::string ErrorName;     // the unknown class name
  // Why the last read failed (code None after a good read).
  FailureReason Reason() const;

  // Limits against corrupt or hostile files.
  static constexpr int kMaxListDepth = 32;
  static constexpr int kMaxInsertDepth = 32;
  static constexpr int64_t kMaxPlacedRecords = 1000000;  // by inserts, all levels together
  // The records a file may yield, its own, the archive's copies and what
  // inserts place together: a floor for small drawings of many placed
  // symbols, then one record per kBytesPerRecord bytes of the file (a
  // record of its own takes 47 bytes or more), so that 2-byte references
  // and nested inserts cannot turn a small file into gigabytes.
  static constexpr int64_t kRecordBudgetFloor = 50000;
  static constexpr int64_t kBytesPerRecord = 4;
  static int64_t RecordBudget(uint64_t fileBytes) {
    const uint64_t grown = fileBytes / kBytesPerRecord;
    return kRecordBudgetFloor + static_cast<int64_t>(std::min<uint64_t>(grown, kMaxPlacedRecords));
  }

 private:
  bool Fail(FailureCode code, int64_t offset = -1, uint64_t value = 0);
};
