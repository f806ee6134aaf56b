// The "#GraphData" block: the drawing settings of one data set.
#include "GraphDataBlock.h"

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "cad/CGeometry.h"
#include "import/CShapeData.h"
#include "util/StringHelpers.h"

namespace {

// Maps the text keys of a data set's drawing settings to its members, with one table per section
// serving both directions. For reading, GraphSettingValues::Parse finds each key through
// FindGraphSettingKey and stores the parsed value, and ApplyTo later puts the values into a data
// set. For writing, AddGraphDrawLines walks the same tables in order and picks sections by the
// kind of data. A setting added to a table is therefore known to the reader and the writer at
// once, but a new section needs a branch in both.
constexpr double kDefaultFeatureLineAngle = 30.0;

using GraphKey = SettingKey<CShapeData>;
using Shape = SettingKeysOf<CShapeData>;
using Surface = SettingKeysOf<CShapeData, &CShapeData::Draw>;
using Point = SettingKeysOf<CShapeData, &CShapeData::Draw, &CGeometry_Draw::PointDraw>;
using Vector = SettingKeysOf<CShapeData, &CShapeData::Draw, &CGeometry_Draw::VectorDraw>;
using Ellipse = SettingKeysOf<CShapeData, &CShapeData::Draw, &CGeometry_Draw::EllipseDraw>;
using Line = SettingKeysOf<CShapeData, &CShapeData::Draw, &CGeometry_Draw::LineDraw>;
using Simple = SettingKeysOf<CShapeData, &CShapeData::Draw, &CGeometry_Draw::SimpleDraw>;
using ShapeMemo = SettingKeysOf<CShapeData, &CShapeData::Memo>;

// Kinds whose surfaces, and kinds whose mesh lines, the block writes.
bool HasSurface(const CShapeData& d) {
  const int kind = d.GetDataKind();
  return kind == kKindTable || kind == kKindMesh || kind == kKindCadDrawing;
}
// The kinds accepted here are all accepted by HasSurface too, so a mesh line key does not apply
// where AddGraphDrawLines leaves out the GraphContour heading.
bool HasMeshLines(const CShapeData& d) {
  const int kind = d.GetDataKind();
  return kind == kKindTable || kind == kKindMesh;
}

// Works on a copy of the key and replaces its condition. Wrapping a key in both SurfaceKey and
// MeshLineKey would keep just the outer condition, not combine them.
GraphKey SurfaceKey(GraphKey k) {
  k.When = HasSurface;
  return k;
}
GraphKey MeshLineKey(GraphKey k) {
  k.When = HasMeshLines;
  return k;
}

// Data from the clipboard writes its path unchanged, other data in the form StoredPathForm gives
// it. Entries made with Via name a setter for reading, so a loaded value goes through the setter's
// own handling; Field entries name the member itself.
const GraphKey kGraphDrawKeys[] = {
    Shape::Via<&CShapeData::SetDrawFlg, &CShapeData::GetDrawFlg>("DrawFlg"),
    {"FileName", SettingForm::Text, [](CShapeData& d, const SettingValue& v) { d.SetFilePath(v.Text, false); },
     [](const CShapeData& d, SettingValue& v) {
       v.Text = d.FromClipboardFlg ? d.GetFilePath() : StoredPathForm(d.GetFilePath());
     }},
    Shape::Via<&CShapeData::SetName, &CShapeData::GetName>("Name"),
    Shape::Field<&CShapeData::GroupIndex>("GroupIndex", SettingForm::Long),
};

// Surface keys are written for tables, meshes and CAD drawings, mesh line keys for tables and
// meshes only; the wrapper around each entry makes that choice. The last key has a setter but no
// getter: it can be read, and there is nothing to write. It sets the same member as
// SurfaceShadeType, so if a file holds both keys, the later line wins.
const GraphKey kGraphContourKeys[] = {
    SurfaceKey(Surface::Field<&CGeometry_Draw::SurfaceType>("SurfaceType")),
    SurfaceKey(Surface::Field<&CGeometry_Draw::SurfaceColor>("SurfaceColor")),
    SurfaceKey(Surface::Field<&CGeometry_Draw::SurfaceShadeType>("SurfaceShadeType")),
    SurfaceKey(Surface::Field<&CGeometry_Draw::SurfaceNormalShadeType>("SurfaceNormalShadeType")),
    SurfaceKey(Surface::Field<&CGeometry_Draw::SurfaceTranslucentFlg>("SurfaceTranslucentFlg")),
    SurfaceKey(Surface::Via<&CGeometry_Draw::SetSurfaceTranslucentAlpha, &CGeometry_Draw::SurfaceTranslucentAlpha>(
        "SurfaceTranslucentAlpha")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::ContourLineType>("ContourLineType")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::ContourLineColor>("ContourLineColor")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::ContourLineWidth>("ContourLineWidth")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::WireFrameType>("WireFrameType")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::WireFrameColor>("WireFrameColor")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::WireFrameWidth>("WireFrameWidth")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::FeatureLineType>("FeatureLineType")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::FeatureLineColor>("FeatureLineColor")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::FeatureLineWidth>("FeatureLineWidth")),
    // The angle lives in the meshes; a data set without one writes the default.
    MeshLineKey({"FeatureLineAngle", SettingForm::Real,
                 [](CShapeData& d, const SettingValue& v) { d.Model.Meshes.SetFeatureLineAngle(v.Real[0]); },
                 [](const CShapeData& d, SettingValue& v) {
                   // One angle stands for the whole data set, taken from the first mesh. An empty
                   // list or a null first entry gives 30, so the key still gets a value.
                   const auto& meshes = d.Model.Meshes.Entities;
                   v.Real[0] = meshes.empty() || !meshes.front() ? kDefaultFeatureLineAngle
                                                                 : meshes.front()->Model.FeatureEdges.FeatureLineAngle;
                 }}),
    MeshLineKey(Surface::Field<&CGeometry_Draw::OutSideLineType>("OutSideLineType")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::OutSideLineColor>("OutSideLineColor")),
    MeshLineKey(Surface::Field<&CGeometry_Draw::OutSideLineWidth>("OutSideLineWidth")),
    // Older files: shading on or off.
    {"SurfaceShadeFlg", SettingForm::Flag,
     [](CShapeData& d, const SettingValue& v) { d.Draw.SurfaceShadeType = v.Flag ? 1 : 0; }, nullptr},
};

// PointSize and PointColor are also key names in the simple drawing table, where they set other
// members. Only the section tells them apart.
const GraphKey kGraphPointKeys[] = {
    Point::Via<&CGeometry_PointDraw::SetPointType, &CGeometry_PointDraw::GetPointType>("PointType"),
    Point::Field<&CGeometry_PointDraw::PointSize>("PointSize"),
    Point::Field<&CGeometry_PointDraw::PointColor>("PointColor"),
    Point::Field<&CGeometry_PointDraw::BubbleColor>("BubbleColor"),
    Point::Via<&CGeometry_PointDraw::SetBubbleSizeMin, &CGeometry_PointDraw::BubbleSizeMin>("BubbleSizeMin"),
    Point::Via<&CGeometry_PointDraw::SetBubbleSizeMax, &CGeometry_PointDraw::BubbleSizeMax>("BubbleSizeMax"),
    Point::Field<&CGeometry_PointDraw::BubbleRadiusType>("BubbleRadiusType"),
    Point::Via<&CGeometry_PointDraw::SetBubbleSubdivNumber, &CGeometry_PointDraw::BubbleSubdivNumber>(
        "BubbleSubdivNumber"),
    Point::Field<&CGeometry_PointDraw::BubbleTranslucentFlg>("BubbleTranslucentFlg"),
    Point::Via<&CGeometry_PointDraw::SetBubbleTranslucentAlpha, &CGeometry_PointDraw::BubbleTranslucentAlpha>(
        "BubbleTranslucentAlpha"),
};

// These keys are written for vector data alone, but FindGraphSettingKey does not ask for the kind,
// so a file that has them for other data is still read into VectorDraw.
const GraphKey kGraphVectorKeys[] = {
    Vector::Field<&CGeometry_VectorDraw::VectorType>("VectorType"),
    Vector::Field<&CGeometry_VectorDraw::VectorColor>("VectorColor"),
    Vector::Field<&CGeometry_VectorDraw::ArrowSize>("ArrowSize"),
    Vector::Field<&CGeometry_VectorDraw::ArrowAngle>("ArrowAngle"),
    Vector::Field<&CGeometry_VectorDraw::ArrowSizeLinkedWithLengthFlg>("ArrowSizeLinkedWithLengthFlg"),
    Vector::Field<&CGeometry_VectorDraw::ArrowSizeLinkedSizeMin>("ArrowSizeLinkedSizeMin"),
    Vector::Field<&CGeometry_VectorDraw::ArrowSizeLinkedSizeMax>("ArrowSizeLinkedSizeMax"),
    Vector::Field<&CGeometry_VectorDraw::SizeMin>("SizeMin"),
    Vector::Field<&CGeometry_VectorDraw::SizeMax>("SizeMax"),
    Vector::Field<&CGeometry_VectorDraw::SizeScaleRate>("SizeScaleRate"),
    Vector::Field<&CGeometry_VectorDraw::Width>("Width"),
    Vector::Field<&CGeometry_VectorDraw::VectorSizeType>("VectorSizeType"),
    Vector::Field<&CGeometry_VectorDraw::DrawPositionType>("DrawPositionType"),
};

// Written for ellipse data alone and, like the vector keys, read whatever the kind. The two
// subdivision counts are read through setters, but written straight from the members.
const GraphKey kGraphEllipseKeys[] = {
    Ellipse::Field<&CGeometry_EllipseDraw::EllipseType>("EllipseType"),
    Ellipse::Field<&CGeometry_EllipseDraw::EllipseColor>("EllipseColor"),
    Ellipse::Field<&CGeometry_EllipseDraw::EllipseSize>("EllipseSize"),
    Ellipse::Via<&CGeometry_EllipseDraw::SetMajorAxisSubdivisions, &CGeometry_EllipseDraw::MajorAxisSubdivisions>(
        "MajorAxisSubdivisions"),
    Ellipse::Via<&CGeometry_EllipseDraw::SetMinorAxisSubdivisions, &CGeometry_EllipseDraw::MinorAxisSubdivisions>(
        "MinorAxisSubdivisions"),
};

// Holds the settings of plain lines and of bars together, under one section that is written for
// every kind of data.
const GraphKey kGraphLineKeys[] = {
    Line::Via<&CGeometry_LineDraw::SetLineType, &CGeometry_LineDraw::GetLineType>("LineType"),
    Line::Field<&CGeometry_LineDraw::LineWidth>("LineWidth"),
    Line::Field<&CGeometry_LineDraw::LineColor>("LineColor"),
    Line::Field<&CGeometry_LineDraw::LineDirectionType>("LineDirectionType"),
    Line::Field<&CGeometry_LineDraw::BarSize>("BarSize"),
    Line::Field<&CGeometry_LineDraw::BarColor>("BarColor"),
    Line::Field<&CGeometry_LineDraw::BarFrameColor>("BarFrameColor"),
    Line::Field<&CGeometry_LineDraw::BarFrameFlg>("BarFrameFlg"),
    Line::Via<&CGeometry_LineDraw::SetBarDirectionType, &CGeometry_LineDraw::BarDirectionType>("BarDirectionType"),
    Line::Field<&CGeometry_LineDraw::BarFrameWidth>("BarFrameWidth"),
};

// A negative limit is read as 1, so -5 becomes 1, while 0 and positive numbers are kept as they
// are. The value is written back as stored, so a file with -5 does not get that number back.
const GraphKey kGraphSimpleDrawKeys[] = {
    {"NumberOfPointLimit", SettingForm::Long,
     [](CShapeData& d, const SettingValue& v) { d.Draw.SimpleDraw.NumberOfPointLimit = v.Int[0] < 0 ? 1 : v.Int[0]; },
     [](const CShapeData& d, SettingValue& v) { v.Int[0] = d.Draw.SimpleDraw.NumberOfPointLimit; }},
    Simple::Field<&CGeometry_SimpleDraw::PointSize>("PointSize"),
    Simple::Field<&CGeometry_SimpleDraw::PointColor>("PointColor"),
};

// DrawFlg here belongs to the memo; the key of the same name in kGraphDrawKeys shows or hides the
// data set itself through SetDrawFlg.
const GraphKey kGraphMemoKeys[] = {
    ShapeMemo::Field<&MemoData::DrawFlg>("DrawFlg"),
    ShapeMemo::Field<&MemoData::Offset>("Offset"),
};

}  // namespace

// Section names are compared exactly and with their brackets, whereas AddGraphDrawLines passes the
// bare names to AddSectionName. An unknown section gives null, which Parse treats like an unknown
// key. The returned pointer leads into the constant tables above, so it stays valid for as long as
// the program runs.
const SettingKey<CShapeData>* FindGraphSettingKey(const std::string& section, const std::string& key) {
  if (section == "[GraphDraw]") return FindSettingKey(kGraphDrawKeys, key);
  if (section == "[GraphContour]") return FindSettingKey(kGraphContourKeys, key);
  if (section == "[GraphPoint]") return FindSettingKey(kGraphPointKeys, key);
  if (section == "[GraphVector]") return FindSettingKey(kGraphVectorKeys, key);
  if (section == "[GraphEllipse]") return FindSettingKey(kGraphEllipseKeys, key);
  if (section == "[GraphLine]") return FindSettingKey(kGraphLineKeys, key);
  if (section == "[GraphSimpleDraw]") return FindSettingKey(kGraphSimpleDrawKeys, key);
  if (section == "[GraphMemo]") return FindSettingKey(kGraphMemoKeys, key);
  return nullptr;
}

// Changes no data set: it only collects, so one parsed block can be applied to several data sets.
// Results of an earlier call are dropped first.
bool GraphSettingValues::Parse(const std::vector<std::string>& lines, SettingReadFailure* failure) {
  keys_.clear();
  // At most a key per line: one block, not a growth by steps per data set.
  keys_.reserve(lines.size());
  return WalkSettingSections(
      lines,
      [this](const std::string& section, const std::string& key, const std::string& value) {
        const GraphKey* k = FindGraphSettingKey(section, key);
        SettingValue v;
        // An unknown key or a value that does not fit the key's form is skipped without a failure,
        // so one bad line does not cost the others. A repeated key is stored each time.
        if (k && ParseSettingValue(k->Form, value, v)) keys_.emplace_back(k, std::move(v));
      },
      false, nullptr, failure);
}

// Applies in the order of the lines, so for a repeated key the last value is the one that stays.
// The conditions in When are not tested here.
void GraphSettingValues::ApplyTo(CShapeData& data) const {
  for (const auto& [key, value] : keys_) key->Apply(data, value);
}

bool CSettingTextReader::ReadGraphDrawSettings(CShapeData* data) {
  // Without a data set nothing is parsed and the call counts as a success.
  if (!data) return true;
  GraphSettingValues values;
  const bool ok = values.Parse(Lines, &Failure);
  // Applied even when parsing failed, so the settings collected up to then reach the data set
  // although the result is false.
  values.ApplyTo(*data);
  return ok;
}

void CSettingTextWriter::AddGraphDrawLines(const CShapeData& d) {
  // Starts afresh, so afterwards the writer holds the lines of this data set and none from an
  // earlier call.
  Lines.clear();
  const int kind = d.GetDataKind();
  AddSectionName("GraphDraw");
  AddSettingKeys(*this, kGraphDrawKeys, d);
  // The heading is conditional but the keys below are passed on for every kind. That relies on
  // each key's own condition: for a kind without surfaces, none of the keys that have a getter
  // applies, and no line ends up under the wrong heading.
  if (HasSurface(d)) AddSectionName("GraphContour");
  AddSettingKeys(*this, kGraphContourKeys, d);
  AddSectionName("GraphPoint");
  AddSettingKeys(*this, kGraphPointKeys, d);
  if (kind == kKindVectors) {
    AddSectionName("GraphVector");
    AddSettingKeys(*this, kGraphVectorKeys, d);
  }
  if (kind == kKindEllipses) {
    AddSectionName("GraphEllipse");
    AddSettingKeys(*this, kGraphEllipseKeys, d);
  }
  AddSectionName("GraphLine");
  AddSettingKeys(*this, kGraphLineKeys, d);
  AddSectionName("GraphSimpleDraw");
  AddSettingKeys(*this, kGraphSimpleDrawKeys, d);
  AddSectionName("GraphMemo");
  AddSettingKeys(*this, kGraphMemoKeys, d);
}
