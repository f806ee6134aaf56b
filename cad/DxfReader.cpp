/*
 * Turns a DXF text file into model entities by reading it twice as pairs of a group code line and
 * a value line. The first pass gathers the header's version and code page, the layer colours and
 * the dimension records, which must be known before entities are stored. In the second pass the
 * codes of one entity collect in member fields until the next code 0 or 9, when the entity is
 * stored and the fields are reset. Faces of every kind gather in one point buffer that becomes a
 * single mesh after the pass. Failures return false with the reason in LastFailure.
 */
#include "DxfReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "CadCommon.h"
#include "util/MergeCoincidentVertices.h"
#include "util/TextLineReader.h"
#include "util/VectorProducts.h"
#include "platform/NumberText.h"

namespace {

// Longer values are cut to this many characters by PairSource::Next, so text beyond it never
// reaches an entity. Group code lines are not cut; ParseGroupCode refuses them by their digit
// count.
constexpr size_t kMaxDxfValueLength = 500;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A group code line: a decimal integer between optional blanks.
bool ParseGroupCode(std::string_view line, int32_t& code) {
  size_t i = 0, n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  while (n > i && IsBlank(line[n - 1])) --n;
  bool negative = false;
  if (i < n && line[i] == '-') {
    negative = true;
    ++i;
  }
  // One to six digits must remain, so v stays at or below 999999 and the multiplication below
  // can't overflow. An empty line, a lone minus sign and a plus sign are all refused, and Next
  // then reports the file as malformed.
  if (i == n || n - i > 6) return false;
  int32_t v = 0;
  for (; i < n; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    v = v * 10 + (line[i] - '0');
  }
  code = negative ? -v : v;
  return true;
}

// The whole value as a number by `parse` (strtod or strtol style), blanks
// around it allowed.
template <class T, class Parse>
bool ParseWhole(std::string_view value, T& out, Parse parse) {
  const char* begin = value.data();
  const char* end = begin + value.size();
  const char* stop = begin;
  // The number is written to out before the checks, so out may have changed even when false is
  // returned. Callers must go by the result, not by the value. "12 " passes, while "12x" stops
  // short of the end and fails.
  out = parse(begin, end, &stop);
  if (stop == begin) return false;
  while (stop < end && IsBlank(*stop)) ++stop;
  return stop == end;
}

// Infinities and NaN parse as numbers but are refused here, so coordinates, angles and knots read
// through this function are finite.
bool ParseReal(std::string_view value, double& out) {
  auto parse = [](const char* b, const char* e, const char** s) { return mirvex::ParseDoubleC(b, e, s); };
  return ParseWhole(value, out, parse) && std::isfinite(out);
}

bool ParseInteger(std::string_view value, int64_t& out) {
  auto parse = [](const char* b, const char* e, const char** s) { return mirvex::ParseIntC(b, e, s); };
  return ParseWhole(value, out, parse);
}

double Length3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// OCS point to world coordinates; the axes are rows of `axes`.
void ToWorld(const double axes[9], const double p[3], double out[3]) {
  // p and out must be different arrays: out[0] is written before p[0] is read for the next
  // component. Callers that transform a point in place copy it first, as AddSegment does with an
  // arc's centre.
  for (int i = 0; i < 3; ++i) out[i] = p[0] * axes[i] + p[1] * axes[3 + i] + p[2] * axes[6 + i];
}

// One channel of the hue ramp: the unit colour of a hue (degrees) at full
// saturation and value.
void HueColor(double hue, double rgb[3]) {
  // The whole part of h picks one of six ramps and the fraction f the place on it. Hue 30 gives h
  // = 0.5, sector 0 and f = 0.5, so the colour is (1, 0.5, 0).
  const double h = hue / 60.0;
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  switch (sector) {
    case 0: rgb[0] = 1, rgb[1] = f, rgb[2] = 0; break;
    case 1: rgb[0] = 1 - f, rgb[1] = 1, rgb[2] = 0; break;
    case 2: rgb[0] = 0, rgb[1] = 1, rgb[2] = f; break;
    case 3: rgb[0] = 0, rgb[1] = 1 - f, rgb[2] = 1; break;
    case 4: rgb[0] = f, rgb[1] = 0, rgb[2] = 1; break;
    default: rgb[0] = 1, rgb[1] = 0, rgb[2] = 1 - f; break;
  }
}

}  // namespace

// ---- Lines of the file as (group code, value) pairs

class DxfReader::PairSource {
 public:
  explicit PairSource(TextLineReader& reader) : reader_(reader) { Rewind(); }

  // Both passes read the same open file, so the line count and the fault flag start afresh here. A
  // fault met in the first pass is therefore met again, and reported, by the second.
  void Rewind() {
    reader_.Rewind();
    line_ = 0;
    Malformed = false;
  }

  // The next pair; false at the end of the file, or (Malformed set) at a line
  // that is no group code. A code without a value line ends the file.
  bool Next(int32_t& code, std::string_view& value) {
    std::string_view line;
    if (!NextLine(line)) return false;
    if (!ParseGroupCode(line, code)) {
      Malformed = true;
      return false;
    }
    // A missing value line leaves Malformed unset, so a file that stops after a code counts as
    // ended and its last entity is still stored.
    if (!NextLine(value)) return false;
    if (value.size() > kMaxDxfValueLength) value = value.substr(0, kMaxDxfValueLength);
    return true;
  }

  // The first line, without consuming it (binary files are told by it).
  std::string FirstLine() {
    std::string_view line;
    std::string copy;
    if (NextLine(line)) copy.assign(line);
    Rewind();
    return copy;
  }

  // Lines read since the last rewind, which makes it the 1-based number of the latest line. After
  // a fault that is the refused group code line itself, since no value line was read after it.
  int64_t Line() const { return line_; }
  bool Malformed = false;

 private:
  bool NextLine(std::string_view& line) {
    if (!reader_.NextLine(line)) return false;
    ++line_;
    return true;
  }

  TextLineReader& reader_;
  int64_t line_ = 0;
};

// ---- Reader

DxfReader::DxfReader() { BuildColorTable(); }

void DxfReader::BuildColorTable() {
  static const int kBase[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},
                                   {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {65, 65, 65}, {128, 128, 128}};
  for (int i = 0; i < 10; ++i)
    for (int c = 0; c < 3; ++c) ColorTable[i][c] = kBase[i][c] / 255.0;
  // Hue ramps: 24 hues 15 degrees apart, each at five values, full and pale.
  static const int kValues[5] = {255, 189, 129, 104, 79};
  for (int i = 10; i < 250; ++i) {
    // Each hue takes ten indices: the step's half picks the brightness, and an odd step the pale
    // variant. Index 12 has hue 0 and step 2, so value 189 at full saturation gives (189, 0, 0).
    // Index 11 has step 1, so value 255 with shares (1, 2/3, 2/3) gives (255, 170, 170).
    const int hue = (i - 10) / 10, step = (i - 10) % 10;
    double unit[3];
    HueColor(hue * 15.0, unit);
    const double value = kValues[step / 2];
    for (int c = 0; c < 3; ++c) {
      const double share = step % 2 == 0 ? unit[c] : (2.0 + unit[c]) / 3.0;
      ColorTable[i][c] = std::round(value * share) / 255.0;
    }
  }
  static const int kGreys[6] = {51, 80, 105, 130, 190, 255};
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c) ColorTable[250 + i][c] = kGreys[i] / 255.0;
}

void DxfReader::SetEntityColor(CGeometry& entity, const LayerTable& layers, const double table[256][3],
                               int32_t colorNumber, int32_t layerNumber) {
  // Numbers outside the table take the layer's colour. That covers -1, which ResetEntity sets for
  // an entity without code 62, and 256, the format's "by layer". If the layer number is unknown as
  // well, the entity keeps the colour it had.
  if (colorNumber >= 0 && colorNumber <= 255) {
    for (int c = 0; c < 3; ++c) entity.Color[c] = table[colorNumber][c];
    return;
  }
  LayerRecord record;
  if (!layers.GetAt(layerNumber, record)) return;
  for (int c = 0; c < 3; ++c) entity.Color[c] = record.Color[c];
}

bool DxfReader::Read(GeometryModel& model, const std::string& path, TextLineReader::OpenMode mode) {
  // A false return can leave layers and entities already added to the model, since nothing here
  // takes them back; the caller has to discard a model whose read failed.
  LastFailure.Reset();
  StoppedAtLine = 0;
  TextLineReader lines;
  lines.FileName = path;
  if (!lines.Open(mode)) {
    LastFailure.Fail(FailureCode::OpenFailed);
    return false;
  }
  try {
    PairSource source(lines);
    if (source.FirstLine().rfind("AutoCAD Binary DXF", 0) == 0) {
      LastFailure.Fail(FailureCode::DxfBinary);
      return false;
    }
    model_ = &model;
    layers_ = &model.Layers;
    layerIndex_.clear();
    // Layers the model already holds are indexed first, so a layer of the same name in the file
    // gets the existing number and colour instead of a second record.
    for (const LayerRecord& r : model.Layers.Records) layerIndex_.emplace(r.Name, r.Number);

    // This pass must come first: an entity copies its layer's colour when it is stored, and names
    // can be decoded only once the header's code page is known.
    ReadTablesAndDimensions(source, model);
    source.Rewind();
    MainPass(source, model);
    // A fault in the middle of the file is not a failure by itself. What was read before it is
    // kept and the caller learns the line from StoppedAtLine; only when no entity results does it
    // become a syntax failure below.
    if (source.Malformed) StoppedAtLine = source.Line();
    lines.Close();

    // Faces are added before the test for an empty model, so a file holding nothing but faces
    // still opens. The one mesh can carry only one layer number, which is that of the last face
    // stored.
    if (!faceVertices_.empty()) {
      auto* mesh = &Append<CGeometry>(model.Entities, GeometryMesh);
      mesh->LayerNumber = faceLayer_;
      if (!BuildFaceMesh(*mesh)) {
        model.Entities.RemoveAt(model.Entities.Count() - 1);
        LastFailure.Fail(FailureCode::DxfFaceMesh);
        return false;
      }
    }
    if (model.Entities.Empty()) {
      if (StoppedAtLine > 0) {
        LastFailure.Fail(FailureCode::DxfSyntax, std::to_string(StoppedAtLine));
        LastFailure.Line = StoppedAtLine;
      } else {
        LastFailure.Fail(FailureCode::DxfNoEntities);
      }
      return false;
    }
    FinishDimensions(model);
    // The entities that can't be drawn are left out of the drawing.
    if (!model.UpdateDrawable(nullptr)) {
      LastFailure = model.DrawableFailure();
      return false;
    }
    ApplyExtents(model);
    return true;
  } catch (const std::bad_alloc&) {
    LastFailure.Fail(FailureCode::OutOfMemory);
    return false;
  }
}

// ---- Preparation pass: header code page, layer table, dimensions

void DxfReader::ReadTablesAndDimensions(PairSource& source, GeometryModel& model) {
  enum Mode { None, Layer, Dimension, Variable } mode = None;
  std::string variable, version, codePage;
  std::string layerName;
  int64_t layerColor = 0;
  bool layerHasColor = false;
  DxfDimensionRecord record;
  std::string blockName;

  // A layer or dimension is complete only when the next code 0 or 9 arrives, so this stores what
  // the previous mode gathered and clears it for the next. It has to run before mode changes, and
  // once more after the loop for a record that ends with the file.
  auto flush = [&] {
    if (mode == Layer) StoreLayer(model, layerName, static_cast<int32_t>(layerColor), layerHasColor);
    if (mode == Dimension) StoreDimension(record, blockName);
    layerName.clear();
    layerHasColor = false;
    record = DxfDimensionRecord();
    blockName.clear();
  };

  int32_t code = 0;
  std::string_view value;
  while (source.Next(code, value)) {
    if (code == 0 || code == 9) {
      flush();
      if (code == 9) {
        mode = Variable;
        variable.assign(value);
      } else {
        mode = value == "LAYER" ? Layer : value == "DIMENSION" ? Dimension : None;
      }
      continue;
    }
    switch (mode) {
      case Variable:
        if (variable == "$ACADVER" && code == 1) version.assign(value);
        if (variable == "$DWGCODEPAGE" && code == 3) codePage.assign(value);
        // Version and code page may arrive in either order, so the decoder is set up again with
        // each header value. The layer names that follow the header are then decoded with both.
        decoder_.Configure(version, codePage);
        break;
      case Layer:
        if (code == 2) layerName = decoder_.Decode(value);
        if (code == 62) {
          int64_t v = 0;
          layerHasColor = ParseInteger(value, v);
          layerColor = v < 0 ? -v : v;  // negative: the layer is off
        }
        break;
      case Dimension: {
        if (code == 2) blockName.assign(value);
        else if (code == 8) record.LayerName = decoder_.Decode(value);
        else if (code == 50) {
          double v = 0.0;
          if (ParseReal(value, v)) {
            record.Angle[record.Slot] = v;
            record.AngleGiven[record.Slot] = 1;
          }
        } else if (code == 100) {
          static const char* const kMarkers[] = {"AcDbAlignedDimension",       "AcDbRotatedDimension",
                                                 "AcDbRadialDimension",        "AcDbDiametricDimension",
                                                 "AcDb3PointAngularDimension", "AcDbOrdinateDimension"};
          // A subclass marker chooses the slot that the following angles and points go to, so
          // values under different markers don't overwrite each other. "AcDbRadialDimension" is
          // third in the list and selects slot 3; a marker not in the list selects slot 0.
          record.Slot = 0;
          for (int i = 0; i < 6; ++i)
            if (value == kMarkers[i]) record.Slot = i + 1;
        } else if (code >= 10 && code <= 36 && code % 10 <= 6) {
          // Points in the order of codes 10, 13, 14, 15, 11, 12, 16.
          static const int kOrder[7] = {0, 4, 5, 1, 2, 3, 6};
          // The last digit of the code names the point and the tens the axis. Code 23 gives
          // kOrder[3] = 1 and axis 1, the y of the second point kept. The range test above keeps
          // both indices inside their arrays. Only coordinates that parse are counted.
          const int point = kOrder[code % 10], axis = code / 10 - 1;
          double v = 0.0;
          if (ParseReal(value, v)) {
            record.Points[record.Slot][point][axis] = v;
            ++record.PointCounts[record.Slot][point];
          }
        }
        break;
      }
      case None: break;
    }
  }
  flush();
}

void DxfReader::StoreLayer(GeometryModel& model, const std::string& name, int32_t colorNumber, bool hasColor) {
  // A layer without a usable colour is not added here. If an entity names it later, LayerNumberOf
  // adds it then. A name already indexed keeps its first colour.
  if (!hasColor || colorNumber < 0 || colorNumber > 255 || name.empty()) return;
  if (layerIndex_.count(name)) return;
  const int32_t number = model.Layers.Count();
  model.Layers.Add(number, name);
  for (int c = 0; c < 3; ++c) model.Layers.Records.back().Color[c] = ColorTable[colorNumber][c];
  layerIndex_.emplace(name, number);
}

void DxfReader::StoreDimension(DxfDimensionRecord& record, const std::string& blockName) {
  if (blockName.empty()) return;
  dimensions_.emplace(blockName, record);  // the first of a name is kept
}

int32_t DxfReader::LayerNumberOf(std::string_view rawName, GeometryModel& model) {
  // Neighbouring entities often share a layer, so the last raw name and its number are remembered.
  // A repeat costs one comparison of undecoded text instead of a decoding and a map lookup.
  if (lastLayerValid_ && rawName == lastLayerRaw_) return lastLayerNumber_;
  const std::string name = decoder_.Decode(rawName);
  int32_t number;
  auto found = layerIndex_.find(name);
  if (found != layerIndex_.end()) {
    number = found->second;
  } else {
    number = model.Layers.Count();
    model.Layers.Add(number, name);  // black
    layerIndex_.emplace(name, number);
  }
  lastLayerRaw_.assign(rawName);
  lastLayerNumber_ = number;
  lastLayerValid_ = true;
  return number;
}

// ---- Main pass

void DxfReader::MainPass(PairSource& source, GeometryModel& model) {
  ResetEntity();
  int32_t code = 0;
  std::string_view value;
  while (source.Next(code, value)) {
    if (code == 0 || code == 9) {
      // The entity gathered so far is stored before anything of the new one is read. The reset
      // must follow directly, because all kinds share the same fields.
      StoreEntity(model);
      ResetEntity();
      if (code == 9) {
        // The two extents variables are treated as entities of their own kind: their codes 10, 20
        // and 30 land in point 0 through HandleCode, and StoreEntity passes them to StoreExtents.
        // Other variables stay KindNone and their values are skipped.
        kind_ = value == "$EXTMIN" ? KindExtMin : value == "$EXTMAX" ? KindExtMax : KindNone;
        continue;
      }
      struct Keyword {
        const char* text;
        Kind kind;
      };
      static const Keyword kKeywords[] = {
          {"LINE", KindLine},         {"3DFACE", KindFace},     {"VERTEX", KindVertex},  {"ARC", KindArc},
          {"CIRCLE", KindCircle},     {"LWPOLYLINE", KindLwPolyline}, {"TEXT", KindText},  {"MTEXT", KindMText},
          {"POINT", KindPoint},       {"ELLIPSE", KindEllipse}, {"POLYLINE", KindPolyline}, {"SEQEND", KindSeqEnd},
          {"INSERT", KindInsert},     {"MESH", KindMesh},       {"SPLINE", KindSpline},   {"SECTION", KindSection}, {"BLOCK", KindBlock},    {"ENDBLK", KindEndBlock},
          {"ENDSEC", KindEndSection}};
      for (const Keyword& k : kKeywords) {
        if (value == k.text) {
          kind_ = k.kind;
          break;
        }
      }
      // Set only after StoreEntity has run, so that the previous entity was still stored under its
      // own type name.
      typeName_.assign(value);
      // The drawing's entities of kinds not drawn are counted for the
      // message after the open; a dimension is drawn from its block.
      if (sectionName_ == "ENTITIES" && (kind_ == KindNone || kind_ == KindInsert) && value != "DIMENSION" &&
          value != "VIEWPORT")
        model.CountLeftOut(LeftOutForm::DxfEntity, typeName_);
      if (kind_ == KindBlock || kind_ == KindEndBlock) {
        blockName_.clear();
        blockDimensionIndex_ = -1;
      }
      if (kind_ == KindEndSection) sectionName_.clear();
      continue;
    }
    if (kind_ != KindNone) HandleCode(code, value, model);
  }
  if (!source.Malformed) StoreEntity(model);  // an entity cut by a fault is dropped
  ResetEntity();
}

void DxfReader::HandleCode(int32_t code, std::string_view value, GeometryModel& model) {
  // A number that can't be read marks the whole entity as bad instead of stopping the file.
  // StoreEntity then drops that entity and reading goes on with the next.
  auto real = [&](double& out) {
    if (!ParseReal(value, out)) bad_ = true;
  };
  // The codes after a 101 belong to an object embedded in the entity (the
  // columns of an MTEXT), up to the entity's end; its points and heights are
  // not the entity's.
  if (embedded_) return;
  if (kind_ == KindMesh && code != 5 && code != 8 && code != 62) {
    HandleMeshCode(code, value);
    return;
  }
  // In a spline codes such as 40, 41 and 71 mean knots, weights and degree, so they must not reach
  // the switch below. Code 70 does go there, because StoreSpline tests the rational bit in flags_.
  if (kind_ == KindSpline && code != 5 && code != 8 && code != 62 && code != 70) {
    HandleSplineCode(code, value);
    return;
  }
  const bool text = kind_ == KindText || kind_ == KindMText;
  switch (code) {
    case 101:
      embedded_ = true;
      return;
    case 5:
      handle_.assign(value);
      return;
    case 1:
      text_.assign(value);
      textGiven_ = true;
      return;
    case 3:
      if (kind_ == KindMText) textChunks_.append(value.data(), value.size());
      return;
    case 2:
      if (kind_ == KindSection) sectionName_.assign(value);
      if (kind_ == KindBlock) blockName_.assign(value);
      return;
    case 8:
      layerNumber_ = LayerNumberOf(value, model);
      return;
    case 10:
    case 20:
      // The vertices of an LWPOLYLINE repeat codes 10 and 20, so they go to a list instead of a
      // numbered point. A vertex is added at its code 20; the bulge in a later code 42 then
      // belongs to the last one in the list. A y without an x before it is ignored.
      if (kind_ == KindLwPolyline) {
        double v = 0.0;
        real(v);
        if (code == 10) {
          lwX_ = v;
          lwHaveX_ = true;
        } else if (lwHaveX_) {
          Vertex vertex;
          vertex.x = lwX_;
          vertex.y = v;
          lwVertices_.push_back(vertex);
          lwHaveX_ = false;
        }
        return;
      }
      [[fallthrough]];
    case 30: case 11: case 21: case 31: case 12: case 22: case 32: case 13: case 23: case 33: {
      // The last digit is the point and the tens the axis: code 21 sets the y of point 1. The
      // count grows with each coordinate, and PointComplete judges by it whether the point was
      // given and whether it has a z.
      CountedPoint& p = p_[code % 10];
      real(p.v[code / 10 - 1]);
      ++p.count;
      return;
    }
    case 38:
      real(elevation_);
      return;
    case 40:
      // An ellipse uses codes 40, 41 and 42 for its axis ratio and its start and end parameters.
      // StoreEllipse requires all three, which is what ellipseCount_ records.
      if (kind_ == KindEllipse) {
        real(ratio_);
        ++ellipseCount_;
      } else if (text) {
        real(height_);
        heightGiven_ = true;
      } else {
        real(radius_);
        radiusRead_ = 1;
      }
      return;
    case 41:
      if (kind_ == KindEllipse) {
        real(startParam_);
        ++ellipseCount_;
      } else if (kind_ == KindText) {
        real(widthFactor_);
        widthGiven_ = true;
      }
      return;
    case 42:
      if (kind_ == KindEllipse) {
        real(endParam_);
        ++ellipseCount_;
      } else if (kind_ == KindLwPolyline) {
        double v = 0.0;
        real(v);
        if (!lwVertices_.empty()) lwVertices_.back().bulge = v;  // one per vertex
      } else if (kind_ == KindVertex) {
        real(bulge_);
      }
      return;
    case 50:
      if (text) {
        real(rotation_);
        rotationGiven_ = true;
      } else if (kind_ == KindInsert) {
        real(insertRotation_);
      } else {
        real(startAngle_);
        startRead_ = 1;
      }
      return;
    case 51:
      real(endAngle_);
      endRead_ = 1;
      return;
    case 62:
    case 70:
    case 90: {
      // Values are read as 64-bit and narrowed with care: a colour is clamped to -1000..1000, so a
      // huge number stays outside the table instead of wrapping into it, and flags keep their low
      // 16 bits. The count in code 90 stays 64-bit for comparison with the vertices read.
      int64_t v = 0;
      if (!ParseInteger(value, v)) {
        bad_ = true;
        return;
      }
      if (code == 90) {
        lwDeclared_ = v;
        lwDeclaredGiven_ = true;
      }
      else if (code == 62) colorNumber_ = static_cast<int32_t>(std::clamp<int64_t>(v, -1000, 1000));
      else flags_ = static_cast<int32_t>(v & 0xFFFF);
      return;
    }
    case 71: case 72: case 73: case 74: {
      int64_t v = 0;
      if (!ParseInteger(value, v)) {
        bad_ = bad_ || kind_ == KindVertex || kind_ == KindPolyline;  // other entities don't use them
        return;
      }
      code71to74_[code - 71] = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      return;
    }
    case 210: case 220: case 230:
      real(extrusion_[code / 10 - 21]);
      ++extrusionCount_;
      return;
    default:
      return;
  }
}

// Mostly counts and "given" flags are cleared, not the values they guard: the coordinates in p_,
// radius_ and the angles still hold the previous entity's numbers. Code that stores an entity must
// test the count or flag before it uses such a value, and a new field needs its reset here.
void DxfReader::ResetEntity() {
  kind_ = KindNone;
  handle_.clear();
  embedded_ = false;
  bad_ = false;
  for (CountedPoint& p : p_) p.count = 0;
  radiusRead_ = startRead_ = endRead_ = 0;
  ellipseCount_ = 0;
  textGiven_ = heightGiven_ = widthGiven_ = rotationGiven_ = false;
  textChunks_.clear();
  insertRotation_ = 0.0;
  layerNumber_ = 0;
  colorNumber_ = -1;
  flags_ = 0;
  extrusion_[0] = extrusion_[1] = 0.0;
  // Without codes 210 to 230 the extrusion is the world z axis, for which OcsAxes answers false
  // and coordinates are used as they are.
  extrusion_[2] = 1.0;
  extrusionCount_ = 0;
  elevation_ = 0.0;
  bulge_ = 0.0;
  lwVertices_.clear();
  lwHaveX_ = false;
  lwDeclared_ = 0;
  lwDeclaredGiven_ = false;
  for (int32_t& c : code71to74_) c = 0;
  meshStage_ = MeshStage::Header;
  meshVertexCount_ = meshFaceValuesLeft_ = 0;
  meshPoint_.count = 0;
  meshVertices_.clear();
  meshFaceList_.clear();
  splineDegree_ = 0;
  splineKnots_.clear();
  splineWeights_.clear();
  splineControl_.clear();
  splinePoint_.count = 0;
}

void DxfReader::HandleSplineCode(int32_t code, std::string_view value) {
  int64_t n = 0;
  double v = 0.0;
  // A control point is complete at its next code 10 or at the entity's end.
  auto flush = [this] {
    // Control points with a z are flushed at code 30, those without at the next code 10. The last
    // point of a flat spline has neither after it, so StoreSpline calls this function with code 0
    // to flush it.
    if (splinePoint_.count < 2) return;
    splineControl_.insert(splineControl_.end(),
                          {splinePoint_.v[0], splinePoint_.v[1], splinePoint_.count >= 3 ? splinePoint_.v[2] : 0.0});
    splinePoint_.count = 0;
  };
  switch (code) {
    case 71:
      if (!ParseInteger(value, n)) bad_ = true;
      // The clamp stops one above the greatest degree allowed, so an excessive degree still fits
      // 32 bits and is still refused by StoreSpline.
      splineDegree_ = static_cast<int32_t>(std::clamp<int64_t>(n, 0, kNurbsMaxDegree + 1));
      return;
    case 40: case 41:
      if (!ParseReal(value, v)) bad_ = true;
      (code == 40 ? splineKnots_ : splineWeights_).push_back(v);
      return;
    case 10: case 20: case 30:
      if (code == 10) flush();
      if (!ParseReal(value, v)) bad_ = true;
      splinePoint_.v[code / 10 - 1] = v;
      ++splinePoint_.count;
      if (code == 30) flush();
      return;
    case 0:  // the entity's end
      flush();
      return;
    default:
      return;  // fit points, tangents, tolerances: the control points define the curve
  }
}

// The stages follow the order of the codes: 92 opens the vertices, 93 the face list, and the last
// announced value of that list closes it. Points or code 90 values outside their stage are
// ignored, because the same codes may appear elsewhere in the entity with another meaning.
void DxfReader::HandleMeshCode(int32_t code, std::string_view value) {
  int64_t n = 0;
  double v = 0.0;
  switch (code) {
    case 92:
      if (!ParseInteger(value, n) || n < 0) bad_ = true;
      meshVertexCount_ = n;
      meshStage_ = MeshStage::Vertices;
      return;
    case 10: case 20: case 30:
      if (meshStage_ != MeshStage::Vertices) return;
      if (!ParseReal(value, v)) bad_ = true;
      meshPoint_.v[code / 10 - 1] = v;
      if (code == 30) {
        Vertex vertex;
        vertex.x = meshPoint_.v[0], vertex.y = meshPoint_.v[1], vertex.z = v;
        meshVertices_.push_back(vertex);
      }
      return;
    case 93:
      if (!ParseInteger(value, n) || n < 0) bad_ = true;
      meshFaceValuesLeft_ = n;
      meshStage_ = MeshStage::Faces;
      return;
    case 90:
      if (meshStage_ != MeshStage::Faces || meshFaceValuesLeft_ <= 0) return;
      if (!ParseInteger(value, n)) bad_ = true;
      meshFaceList_.push_back(n);
      if (--meshFaceValuesLeft_ == 0) meshStage_ = MeshStage::Rest;
      return;
    case 94: case 95:
      meshStage_ = MeshStage::Rest;  // edges and creases: not drawn
      return;
    default:
      return;
  }
}

bool DxfReader::PointComplete(int index, bool allowTwo) const {
  // With allowTwo a point of x and y is enough, and the caller has to take z as 0, since p_ may
  // still hold the z of an earlier entity.
  const int32_t n = p_[index].count;
  return n >= 3 || (allowTwo && n == 2);
}

bool DxfReader::OcsAxes(double axes[9]) const {
  double n[3] = {extrusion_[0], extrusion_[1], extrusion_[2]};
  const double length = Length3(n);
  // False means that entity coordinates already are world coordinates, either because no usable
  // extrusion was given or because it points along +z. The axes are then not written, so callers
  // must not read them.
  if (extrusionCount_ == 0 || !(length > 0.0)) return false;
  for (double& c : n) c /= length;
  if (n[0] == 0.0 && n[1] == 0.0 && n[2] > 0.0) return false;
  // The arbitrary-axis algorithm of the format.
  double ax[3];
  // Near the z axis a cross product with z would almost vanish, so y is used there instead.
  // Extrusion (0, 0, -1) gives x axis (-1, 0, 0) and y axis (0, 1, 0), which takes the point (3,
  // 2, 0) to (-3, 2, 0).
  const double wy[3] = {0.0, 1.0, 0.0}, wz[3] = {0.0, 0.0, 1.0};
  if (std::fabs(n[0]) < 1.0 / 64.0 && std::fabs(n[1]) < 1.0 / 64.0)
    Cross(wy, n, ax);
  else
    Cross(wz, n, ax);
  const double la = Length3(ax);
  for (double& c : ax) c /= la;
  double ay[3];
  Cross(n, ax, ay);
  const double ly = Length3(ay);
  for (double& c : ay) c /= ly;
  for (int i = 0; i < 3; ++i) {
    axes[i] = ax[i];
    axes[3 + i] = ay[i];
    axes[6 + i] = n[i];
  }
  return true;
}

void DxfReader::StoreEntity(GeometryModel& model) {
  if (kind_ == KindNone || kind_ == KindSection || kind_ == KindBlock || kind_ == KindEndBlock ||
      kind_ == KindEndSection)
    return;
  if (kind_ == KindExtMin || kind_ == KindExtMax) {
    StoreExtents();
    return;
  }
  GeometryList* target = &model.Entities;
  // Inside the BLOCKS section the list comes from DimensionTarget and may be null, in which case
  // the geometry is dropped. Each branch below that stores into the target has to test for this.
  if (sectionName_ == "BLOCKS") target = DimensionTarget(model);
  if (kind_ == KindSeqEnd) {
    EndPolyline(target);
    return;
  }
  // POLYLINE and SEQEND are handled before the test of bad_, since both must change the polyline
  // state even when faulty. A bad POLYLINE leaves insidePolyline_ false, so the vertices that
  // follow it are ignored rather than joined to something else.
  if (kind_ == KindPolyline) {
    BeginPolyline(target);
    return;
  }
  if (bad_) return;
  if (kind_ == KindFace) {
    if (target) StoreFace();  // none: a face of an ordinary block
    return;
  }
  if (kind_ == KindMesh) {
    if (target) StoreMeshFaces();
    return;
  }
  if (kind_ == KindSpline) {
    if (target) StoreSpline(*target, model.Layers);
    return;
  }
  if (kind_ == KindVertex) {
    // Needs no test of the target: BeginPolyline leaves insidePolyline_ false when there was none,
    // and StoreVertex then returns at once.
    StoreVertex();
    return;
  }
  if (!target) return;
  const LayerTable& layers = model.Layers;
  switch (kind_) {
    case KindPoint: StorePoint(*target); return;
    case KindLine: StoreLine(*target, layers); return;
    case KindCircle:
    case KindArc: StoreCircle(*target, layers); return;
    case KindEllipse: StoreEllipse(*target, layers); return;
    case KindLwPolyline:
      StoreLwPolyline(*target);
      return;
    case KindText:
    case KindMText:
      StoreText(*target, sectionName_ == "BLOCKS");
      return;
    case KindInsert:
      StoreInsert(*target);
      return;
    default:
      return;
  }
}

void DxfReader::StoreExtents() {
  if (bad_ || !PointComplete(0, true)) return;
  const int which = kind_ == KindExtMin ? 0 : 1;
  // A corner given by x and y alone gets z = 0. ApplyExtents uses the corners only when both have
  // been read.
  for (int c = 0; c < 3; ++c) extents_[which][c] = p_[0].count >= 3 || c < 2 ? p_[0].v[c] : 0.0;
  extentsRead_[which] = true;
}

void DxfReader::EndPolyline(GeometryList* target) {
  if (target) StorePolylineEnd(*target);
  insidePolyline_ = false;
  polyFlags_ = 0;
  polyLayer_ = 0;
  polyColor_ = -1;
  polyVertices_.clear();
  polyFaceRecords_.clear();
}

void DxfReader::BeginPolyline(GeometryList* target) {
  insidePolyline_ = target != nullptr && !bad_;
  // The values of the POLYLINE are copied because its vertices are entities of their own, and
  // ResetEntity clears the shared fields before the first of them arrives. They stay in force
  // until EndPolyline.
  polyFlags_ = flags_;
  polyLayer_ = layerNumber_;
  polyColor_ = colorNumber_;
  polyElevation_ = p_[0].count >= 3 ? p_[0].v[2] : 0.0;
  polyHasOcs_ = OcsAxes(polyOcs_);
  polyTypeName_ = typeName_;
  polyHandle_ = handle_;
  polyVertices_.clear();
  polyFaceRecords_.clear();
  std::copy(code71to74_, code71to74_ + 4, polyMeshSize_);
}

void DxfReader::StoreFace() {
  // Corners without z (the oldest drawings write none) lie at z = 0, the
  // format's default; a face of three corners has its fourth at its third.
  // A corner without x or y can't be drawn.
  const int last = p_[3].count == 0 ? 2 : 3;
  for (int i = 0; i <= last; ++i)
    if (!PointComplete(i, true)) {
      if (sectionName_ == "ENTITIES") model_->CountLeftOut(LeftOutForm::DxfEntity, typeName_);
      return;
    }
  static const int kOrder[4] = {0, 1, 3, 2};
  // Each face adds four points, in the order first, second, fourth, third. With three corners last
  // is 2, so indices 0, 1, 3, 2 read points 0, 1, 2, 2. The two equal points at the end are what
  // BuildFaceMesh recognises a triangle by.
  for (int i : kOrder) {
    const CountedPoint& p = p_[std::min(i, last)];
    faceVertices_.insert(faceVertices_.end(), {p.v[0], p.v[1], p.count >= 3 ? p.v[2] : 0.0});
  }
  faceLayer_ = layerNumber_;
}

void DxfReader::StoreVertex() {
  if (!insidePolyline_) return;
  // A polyface mesh's face record: its corners by vertex number.
  if ((polyFlags_ & 64) && (flags_ & 128) && !(flags_ & 64)) {
    polyFaceRecords_.push_back({code71to74_[0], code71to74_[1], code71to74_[2], code71to74_[3]});
    return;
  }
  // This test comes after the face records, which carry vertex numbers in codes 71 to 74 and need
  // no position.
  if (!PointComplete(0, true)) return;
  if (flags_ & 16) return;  // spline frame control point: not on the curve
  Vertex v;
  v.x = p_[0].v[0];
  v.y = p_[0].v[1];
  // 3-D polylines and meshes are in world coordinates.
  v.z = (polyFlags_ & (8 | 16 | 64)) ? (p_[0].count >= 3 ? p_[0].v[2] : 0.0) : polyElevation_;
  v.bulge = bulge_;
  polyVertices_.push_back(v);
}

void DxfReader::StorePoint(GeometryList& target) {
  if (!PointComplete(0, true)) return;
  auto* e = &Append<CGeometry>(target, GeometryPoint);
  // The entity is appended first and filled afterwards, so a failed allocation has to take it off
  // the list again, or an empty point would remain.
  if (!e->Model.Points.Allocate(1)) {
    target.RemoveAt(target.Count() - 1);
    return;
  }
  e->Model.SetPoint(0, p_[0].v[0], p_[0].v[1], p_[0].count >= 3 ? p_[0].v[2] : 0.0);
}

void DxfReader::StoreLine(GeometryList& target, const LayerTable& layers) {
  if (!PointComplete(0, true) || !PointComplete(1, true)) return;
  auto* e = &Append<CGeometry_Line>(target, GeometryLine);
  for (int c = 0; c < 3; ++c) {
    e->Start[c] = c < 2 || p_[0].count >= 3 ? p_[0].v[c] : 0.0;
    e->End[c] = c < 2 || p_[1].count >= 3 ? p_[1].v[c] : 0.0;
  }
  e->LayerNumber = layerNumber_;
  SetEntityColor(*e, layers, ColorTable, colorNumber_, layerNumber_);
}

void DxfReader::StoreSpline(GeometryList& target, const LayerTable& layers) {
  HandleSplineCode(0, {});
  const int64_t p = splineDegree_;
  const int64_t n = static_cast<int64_t>(splineControl_.size() / 3);
  // Either the flag or the presence of weights makes the curve rational. With the flag alone every
  // weight is taken as 1.
  const bool rational = (flags_ & 4) != 0 || !splineWeights_.empty();
  // The full knot vector has n + p + 1 knots; the model keeps all but the two
  // outermost. A spline given by fit points alone is left out.
  const bool sized = p >= 1 && p <= kNurbsMaxDegree && n > p &&
                     static_cast<int64_t>(splineKnots_.size()) == n + p + 1 &&
                     (splineWeights_.empty() || static_cast<int64_t>(splineWeights_.size()) == n);
  auto* e = sized ? &Append<CGeometry_NurbsCurve>(target, GeometryNurbsCurve) : nullptr;
  bool ok = e && e->Init(rational, static_cast<int32_t>(p), static_cast<int32_t>(n));
  for (int64_t i = 0; ok && i < n; ++i) {
    const double w = splineWeights_.empty() ? 1.0 : splineWeights_[static_cast<size_t>(i)];
    // A weight of zero or less ends the loop and the curve is removed below. For a rational curve
    // the model holds points already multiplied by their weight: point (1, 3, 0) with weight 2 is
    // stored as (2, 6, 0).
    ok = w > 0.0;
    const double* q = &splineControl_[static_cast<size_t>(3 * i)];
    const double weighted[3] = {w * q[0], w * q[1], w * q[2]};
    e->SetControlPoint(static_cast<int>(i), rational ? weighted : q);
    if (rational) e->SetWeight(w, static_cast<int>(i));
  }
  // Knot k goes to position k - 1, without the first and the last. A cubic with 4 control points
  // has 8 knots in the file, and 6 of them are kept.
  for (size_t k = 1; ok && k + 1 < splineKnots_.size(); ++k) e->SetKnot(splineKnots_[k], static_cast<int>(k - 1));
  ok = ok && e->IsEvaluable();
  if (!ok) {
    if (e) target.RemoveAt(target.Count() - 1);
    if (sectionName_ == "ENTITIES") model_->CountLeftOut(LeftOutForm::DxfEntity, "SPLINE");
    return;
  }
  e->LayerNumber = layerNumber_;
  SetEntityColor(*e, layers, ColorTable, colorNumber_, layerNumber_);
}

void DxfReader::StoreCircle(GeometryList& target, const LayerTable& layers) {
  double axes[9];
  const bool ocs = OcsAxes(axes);
  if (!PointComplete(0, true) || !radiusRead_) return;
  // The codes must fit the kind: a CIRCLE that gives an angle is dropped, and so is an ARC that
  // lacks either of its two.
  if (kind_ == KindCircle && (startRead_ || endRead_)) return;
  if (kind_ == KindArc && !(startRead_ && endRead_)) return;
  auto* e = &Append<CGeometry_Circle>(target, GeometryCircle);
  double centre[3] = {p_[0].v[0], p_[0].v[1], p_[0].count >= 3 ? p_[0].v[2] : 0.0};
  if (ocs) {
    // The centre is given in the entity's own axes and is taken to world coordinates here. The
    // first two axis rows become the frame's x and y, so that the angles are measured from the
    // same directions as in the file.
    ToWorld(axes, centre, e->Frame.Origin);
    std::copy(axes, axes + 3, e->Frame.XAxis);
    std::copy(axes + 3, axes + 6, e->Frame.YAxis);
  } else {
    std::copy(centre, centre + 3, e->Frame.Origin);
  }
  e->Radius = radius_;
  if (kind_ == KindCircle) {
    e->StartAngle = 0.0;
    e->EndAngle = 2.0 * kPi;
  } else {
    // Arcs run counter-clockwise from the start to the end angle, both of
    // any size: within one turn before sampling.
    auto turn = [](double degrees) {
      // fmod keeps the sign of its argument, so a negative rest gets one turn added: -90 becomes
      // 270 degrees, and 450 becomes 90.
      const double d = std::fmod(degrees, 360.0);
      return (d < 0.0 ? d + 360.0 : d) * kPi / 180.0;
    };
    // After this the end never lies before the start. An arc from 350 to 10 degrees gets its end
    // raised to 370 and sweeps 20. From 0 to 360 both reduce to 0, but the raw angles differ, so
    // one turn is added; two equal raw angles stay an arc of no sweep.
    e->StartAngle = turn(startAngle_);
    e->EndAngle = turn(endAngle_);
    // Angles a whole number of turns apart make a full circle.
    if (e->EndAngle < e->StartAngle || (e->EndAngle == e->StartAngle && endAngle_ != startAngle_))
      e->EndAngle += 2.0 * kPi;
  }
  e->LayerNumber = layerNumber_;
  SetEntityColor(*e, layers, ColorTable, colorNumber_, layerNumber_);
}

void DxfReader::StoreEllipse(GeometryList& target, const LayerTable& layers) {
  double axes[9];
  const bool ocs = OcsAxes(axes);
  if (!PointComplete(0, true) || !PointComplete(1, true) || ellipseCount_ < 3) return;
  double major[3] = {p_[1].v[0], p_[1].v[1], p_[1].count >= 3 ? p_[1].v[2] : 0.0};
  const double a = Length3(major);
  // The axis is divided by its length below, so a major axis of zero length is left out before
  // anything is appended.
  if (!(a > 0.0)) return;
  auto* e = &Append<CGeometry_Ellipse>(target, GeometryEllipse);
  for (int c = 0; c < 3; ++c) {
    e->Frame.Origin[c] = c < 2 || p_[0].count >= 3 ? p_[0].v[c] : 0.0;
    e->Frame.XAxis[c] = major[c] / a;
  }
  const double up[3] = {0.0, 0.0, 1.0};
  // Centre and major axis are in world coordinates, so only the normal, the third axis row, is
  // taken from the extrusion. Normal cross major axis gives the minor axis direction, which makes
  // the parameters run counter-clockwise about the normal.
  Cross(ocs ? axes + 6 : up, e->Frame.XAxis, e->Frame.YAxis);
  const double ly = Length3(e->Frame.YAxis);
  if (ly > 0.0)
    for (double& c : e->Frame.YAxis) c /= ly;
  e->MajorRadius = a;
  e->MinorRadius = a * ratio_;
  e->StartAngle = startParam_;
  e->EndAngle = endParam_;
  // The parameters are radians already, unlike the degrees of an arc. A start of 5.5 with an end
  // of 0.8 passes through zero, and the end becomes about 7.08.
  if (e->EndAngle < e->StartAngle) e->EndAngle += 2.0 * kPi;
  e->LayerNumber = layerNumber_;
  SetEntityColor(*e, layers, ColorTable, colorNumber_, layerNumber_);
}

// ---- Polylines

void DxfReader::AddSegment(CGeometry_PolyLine& polyline, const Vertex& a, const Vertex& b, bool arcs,
                           const double* ocs) {
  // The chord is measured in the plane only, because bulges apply to flat polylines. Two vertices
  // at the same place give no arc and fall through to a line.
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  if (arcs && a.bulge != 0.0 && chord > 0.0) {
    auto* arc = &Append<CGeometry_Circle>(polyline.Segments, GeometryCircle);
    if (arc->SetArcFromBulge(a.x, a.y, 0.0, b.x, b.y, 0.0, a.bulge)) {
      // Counter-clockwise from the start angle: a clockwise segment (negative
      // bulge) runs from the end vertex; the sweep is 4 atan |bulge|.
      const double sweep = 4.0 * std::atan(std::fabs(a.bulge));
      // Take a = (0, 0), b = (2, 0) and bulge 1: the sweep is pi about centre (1, 0), starting at
      // a, so the angles run from pi to 2 pi along the lower half. With bulge -1 the start is b
      // and they run from 0 to pi along the upper half.
      const double sx = a.bulge > 0.0 ? a.x : b.x, sy = a.bulge > 0.0 ? a.y : b.y;
      double start = std::atan2(sy - arc->Frame.Origin[1], sx - arc->Frame.Origin[0]);
      if (start < 0.0) start += 2.0 * kPi;
      arc->StartAngle = start;
      arc->EndAngle = start + sweep;
      arc->Radius = std::hypot(a.x - arc->Frame.Origin[0], a.y - arc->Frame.Origin[1]);
      arc->Frame.Origin[2] = a.z;
      if (ocs) {
        // The centre is copied because ToWorld can't read and write the same array. The angles and
        // the radius were worked out in the flat coordinates and stay valid, as the frame's axes
        // turn along with the centre.
        const double centre[3] = {arc->Frame.Origin[0], arc->Frame.Origin[1], a.z};
        ToWorld(ocs, centre, arc->Frame.Origin);
        std::copy(ocs, ocs + 3, arc->Frame.XAxis);
        std::copy(ocs + 3, ocs + 6, arc->Frame.YAxis);
      }
      return;
    }
    // The arc was appended before it proved impossible, so it is taken off again and the straight
    // line below stands in its place.
    polyline.Segments.RemoveAt(polyline.Segments.Count() - 1);
  }
  auto* line = &Append<CGeometry_Line>(polyline.Segments, GeometryLine);
  const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
  if (ocs) {
    ToWorld(ocs, pa, line->Start);
    ToWorld(ocs, pb, line->End);
  } else {
    std::copy(pa, pa + 3, line->Start);
    std::copy(pb, pb + 3, line->End);
  }
}

namespace {

void ColorSegments(CGeometry_PolyLine& polyline, const LayerTable& layers, const double table[256][3],
                   int32_t colorNumber, int32_t layerNumber) {
  for (CGeometry* s : polyline.Segments) {
    s->LayerNumber = layerNumber;
    DxfReader::SetEntityColor(*s, layers, table, colorNumber, layerNumber);
  }
}

}  // namespace

void DxfReader::StoreLwPolyline(GeometryList& target) {
  const size_t n = lwVertices_.size();
  // Without its vertex count (code 90) the vertices are taken as they came.
  if (n < 2 || (lwDeclaredGiven_ && lwDeclared_ != static_cast<int64_t>(n))) return;
  auto* polyline = &Append<CGeometry_PolyLine>(target, GeometryPolyLine);
  double axes[9];
  const double* frame = OcsAxes(axes) ? axes : nullptr;
  // Applied once the whole entity has been read, so it makes no difference whether the elevation
  // came before or after the vertices.
  for (Vertex& v : lwVertices_) v.z = elevation_;
  for (size_t i = 0; i + 1 < n; ++i) AddSegment(*polyline, lwVertices_[i], lwVertices_[i + 1], true, frame);
  // The closed bit adds a segment from the last vertex back to the first, bent by the last
  // vertex's bulge like the others.
  if (flags_ & 1) AddSegment(*polyline, lwVertices_[n - 1], lwVertices_[0], true, frame);
  ColorSegments(*polyline, *layers_, ColorTable, colorNumber_, layerNumber_);
}

void DxfReader::StorePolylineEnd(GeometryList& target) {
  const size_t n = polyVertices_.size();
  if (!insidePolyline_ || n < 2) return;
  // The two mesh kinds are told apart first, because their vertices become faces in the shared
  // buffer and not segments of a polyline.
  if (polyFlags_ & 64) {
    StorePolyfaceFaces();
    return;
  }
  if (polyFlags_ & 16) {
    StorePolygonMeshFaces();
    return;
  }
  const bool is3d = (polyFlags_ & 8) != 0;
  // Named after the POLYLINE, not the SEQEND that ends it.
  std::swap(typeName_, polyTypeName_);
  std::swap(handle_, polyHandle_);
  auto* polyline = &Append<CGeometry_PolyLine>(target, GeometryPolyLine);
  std::swap(typeName_, polyTypeName_);
  std::swap(handle_, polyHandle_);
  // A 3-D polyline is in world coordinates, so it takes neither the entity axes nor, through the
  // arcs argument below, the bulges.
  const double* ocs = !is3d && polyHasOcs_ ? polyOcs_ : nullptr;
  for (size_t i = 0; i + 1 < n; ++i) AddSegment(*polyline, polyVertices_[i], polyVertices_[i + 1], !is3d, ocs);
  if (polyFlags_ & 1) AddSegment(*polyline, polyVertices_[n - 1], polyVertices_[0], !is3d, ocs);
  ColorSegments(*polyline, *layers_, ColorTable, polyColor_, polyLayer_);
}

// ---- Face mesh and extents

void DxfReader::AddFaceCorners(const Vertex* const corners[4], int32_t layer) {
  static const int kOrder[4] = {0, 1, 3, 2};  // as StoreFace keeps a 3DFACE
  for (int i : kOrder) faceVertices_.insert(faceVertices_.end(), {corners[i]->x, corners[i]->y, corners[i]->z});
  faceLayer_ = layer;
}

void DxfReader::StoreMeshFaces() {
  const int64_t n = static_cast<int64_t>(meshVertices_.size());
  // The vertices read must match the announced number and no face value may be outstanding.
  // Otherwise the numbers in the face list could point at the wrong vertices, so the whole mesh is
  // left out and counted.
  if (n != meshVertexCount_ || meshFaceValuesLeft_ != 0 || meshFaceList_.empty()) {
    if (sectionName_ == "ENTITIES") model_->CountLeftOut(LeftOutForm::DxfEntity, "MESH");
    return;
  }
  // Faces of three or four corners as they are, larger ones as a fan from
  // their first corner; a face on a vertex that doesn't exist is left out.
  for (size_t at = 0; at < meshFaceList_.size();) {
    // The list holds for each face its corner count followed by that many vertex numbers, counted
    // from 0: 4, 0, 1, 2, 3, 3, 0, 2, 4 is a quad and then a triangle. A count that exceeds what
    // remains ends the walk, and the faces before it stay.
    const int64_t count = meshFaceList_[at++];
    if (count < 0 || count > static_cast<int64_t>(meshFaceList_.size() - at)) break;
    const int64_t* ids = meshFaceList_.data() + at;
    // Moved on before the face is checked, so that a skipped face doesn't put the walk out of
    // step.
    at += static_cast<size_t>(count);
    if (count < 3 || std::any_of(ids, ids + count, [n](int64_t i) { return i < 0 || i >= n; })) continue;
    auto vertex = [&](int64_t k) { return &meshVertices_[static_cast<size_t>(ids[k])]; };
    if (count == 4) {
      const Vertex* corners[4] = {vertex(0), vertex(1), vertex(2), vertex(3)};
      AddFaceCorners(corners, layerNumber_);
      continue;
    }
    // Five corners give the triangles (0, 1, 2), (0, 2, 3) and (0, 3, 4). Passing the last corner
    // twice marks each as a triangle for BuildFaceMesh.
    for (int64_t k = 1; k + 1 < count; ++k) {
      const Vertex* corners[4] = {vertex(0), vertex(k), vertex(k + 1), vertex(k + 1)};
      AddFaceCorners(corners, layerNumber_);
    }
  }
}

void DxfReader::StorePolyfaceFaces() {
  const int64_t n = static_cast<int64_t>(polyVertices_.size());
  for (const std::array<int32_t, 4>& record : polyFaceRecords_) {
    // Numbers count from 1; a negative one hides the edge it starts, 0 is no corner.
    const Vertex* corners[4] = {};
    int count = 0;
    bool inside = true;
    for (int32_t number : record) {
      if (number == 0) continue;
      // Number -3 means the third vertex, index 2. Widening before abs keeps the smallest 32-bit
      // value from overflowing. One number beyond the vertices drops the whole record, and no
      // corner is looked up from then on.
      const int64_t index = std::abs(static_cast<int64_t>(number)) - 1;
      if (index >= n) inside = false;
      if (inside) corners[count++] = &polyVertices_[static_cast<size_t>(index)];
    }
    if (!inside || count < 3) continue;
    if (count == 3) corners[3] = corners[2];
    AddFaceCorners(corners, polyLayer_);
  }
}

void DxfReader::StorePolygonMeshFaces() {
  // M rows of N vertices; a smoothed mesh keeps its fitted surface of the
  // two densities' size instead.
  const int64_t n = static_cast<int64_t>(polyVertices_.size());
  int64_t rows = polyMeshSize_[0], columns = polyMeshSize_[1];
  // StoreVertex has already skipped the control points of a smoothed mesh, so the vertices left
  // there match the densities in codes 73 and 74 and not the size in 71 and 72. The products are
  // 64-bit and can't overflow.
  if (rows * columns != n) rows = polyMeshSize_[2], columns = polyMeshSize_[3];
  if (rows < 2 || columns < 2 || rows * columns != n) {
    if (sectionName_ == "ENTITIES") model_->CountLeftOut(LeftOutForm::DxfEntity, "POLYLINE");
    return;
  }
  const bool closedRows = (polyFlags_ & 1) != 0, closedColumns = (polyFlags_ & 32) != 0;
  // The remainders lead a closed direction back to its first row or column. A mesh of 3 rows and 4
  // columns gives 2 x 3 = 6 faces when open and 3 x 4 = 12 when closed both ways, where row 3 is
  // row 0 again.
  auto at = [&](int64_t i, int64_t j) { return &polyVertices_[static_cast<size_t>(i % rows * columns + j % columns)]; };
  for (int64_t i = 0; i + 1 < rows + (closedRows ? 1 : 0); ++i) {
    for (int64_t j = 0; j + 1 < columns + (closedColumns ? 1 : 0); ++j) {
      const Vertex* corners[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
      AddFaceCorners(corners, polyLayer_);
    }
  }
}

bool DxfReader::BuildFaceMesh(CGeometry& mesh) {
  const size_t vertices = faceVertices_.size() / 3;
  const size_t faces = vertices / 4;
  if (vertices == 0 || faces == 0) return false;
  std::vector<double> kept;
  std::vector<int32_t> newIndex;
  // Faces arrive as separate points, four each, so shared corners are repeated in the buffer.
  // newIndex tells for each of those points which of the kept ones replaces it.
  if (!MergeCoincidentPoints(faceVertices_.data(), vertices, kept, newIndex)) return false;
  const size_t count = kept.size() / 3;
  if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max()) || faces > static_cast<size_t>(INT32_MAX))
    return false;
  ModelData& m = mesh.Model;
  if (!m.Points.Allocate(static_cast<int32_t>(count))) return false;
  std::copy(kept.begin(), kept.end(), m.Points.Points.begin());
  // Swapping with an empty vector gives the memory back at once, before the element list is
  // reserved; clear() would keep it.
  std::vector<double>().swap(kept);
  m.Elements.clear();
  m.Elements.reserve(faces);
  for (size_t f = 0; f < faces; ++f) {
    int32_t n[4];
    bool valid = true;
    for (int k = 0; k < 4; ++k) {
      n[k] = newIndex[f * 4 + static_cast<size_t>(k)];
      if (n[k] < 0 || static_cast<size_t>(n[k]) >= count) valid = false;
    }
    if (!valid) continue;
    ElementRecord e;
    // Equal last corners mean a triangle. The test is on merged indices, so it also catches a
    // four-cornered face whose third and fourth corners coincide.
    if (n[2] == n[3]) {
      e.Type = kElementTriangle;
      e.Node[0] = n[0], e.Node[1] = n[1], e.Node[2] = n[2];
    } else {
      e.Type = kElementQuad;
      std::copy(n, n + 4, e.Node);
    }
    m.Elements.push_back(e);
  }
  std::vector<double>().swap(faceVertices_);
  return true;
}

void DxfReader::ApplyExtents(GeometryModel& model) {
  if (!extentsRead_[0] || !extentsRead_[1]) return;
  // The box is laid out as minimum and maximum per axis in turn, while extents_ holds the two
  // corners; hence the indices 2 * axis and 2 * axis + 1.
  double* box = model.Meshes.BoundingBox;
  const bool anyPoints = model.Meshes.TotalPointCount > 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double lo = extents_[0][axis], hi = extents_[1][axis];
    // Writers leave +-1e20 or stale values: only a box holding the drawing counts.
    if (!(lo <= hi) || std::fabs(lo) >= 1e20 || std::fabs(hi) >= 1e20) return;
    if (anyPoints) {
      // The tolerance grows with the size of the numbers, with 1e-6 as its least value: extents
      // from 0 to 2000 allow 0.002. It forgives the rounding of coordinates written as text.
      const double tol = 1e-6 * std::max({1.0, hi - lo, std::fabs(lo), std::fabs(hi)});
      if (lo > box[2 * axis] + tol || hi < box[2 * axis + 1] - tol) return;
    }
  }
  // Copied in a loop of its own, after all three axes have passed, so that a box refused at its
  // last axis is not left half replaced.
  for (int axis = 0; axis < 3; ++axis) {
    box[2 * axis] = extents_[0][axis];
    box[2 * axis + 1] = extents_[1][axis];
  }
}
