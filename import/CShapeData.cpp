#include "CShapeData.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>
#include <utility>

#include "CCSVReader.h"
#include "DxfImport.h"
#include "LasReader.h"
#include "MeshStore.h"
#include "NastranReader.h"
#include "ObjReader.h"
#include "ReadFailure.h"
#include "StlReader.h"
#include "util/StageTimes.h"
#include "util/StringHelpers.h"
#include "VrmlReader.h"
#include "VtpReader.h"
#include "XyzReader.h"
#include "cad/CGeometry.h"
#include "cad/IgesReader.h"
#include "cad/JwwReader.h"

#include "render/ContourScale.h"

namespace {

// Name and path of a data set read from the clipboard.
constexpr const char* kClipboardName = "ClipBoard";

bool IsCadExtension(const std::string& ext) {
  return ext == ".dxf" || ext == ".igs" || ext == ".iges" || ext == ".jww" || ext == ".wrl";
}

// A failed CAD read leaves the data set empty and, when messages are
// wanted, names the file and gives the reader's reason.
bool CadReadFailed(CShapeData& shape, std::vector<std::string>* messages, const char* kind, const std::string& path,
                   const FailureReason& reason) {
  shape.Model.Clear();
  if (messages) AppendCadFailureMessages(*messages, kind, reason, path, mirvex::LanguageOfName(shape.LanguageName));
  return false;
}

// The common end of a CAD read: tessellate, then mark the data as CAD data.
bool CadReadDone(CShapeData& shape) {
  shape.Model.Update(true, &shape.Draw.SurfaceNormalShadeType);
  shape.SetDataKind(6);
  shape.FormatType = 300;
  return true;
}

// An IGES file into the data set's entities; a failure says why.
bool ReadIgesModel(CShapeData& shape, const std::string& path, std::vector<std::string>* messages) {
  IgesReader reader;
  if (!reader.Read(&shape.Model.Entities, &shape.Model.Layers, path))
    return CadReadFailed(shape, messages, "IGES", path, reader.Failure);
  shape.Draw.SurfaceShadeType = 1;
  return CadReadDone(shape);
}

// A JWW drawing into the data set's entities; a failure says why.
bool ReadJwwDrawing(CShapeData& shape, const std::string& path, std::vector<std::string>* messages) {
  JwwDocument document;
  document.Clear();
  JwwReader reader;
  if (!reader.Read(document, shape.Model.Entities, path))
    return CadReadFailed(shape, messages, "JWW", path, reader.Reason());
  return CadReadDone(shape);
}

}  // namespace

CShapeData::CShapeData() {
  DataKind = 1;
  Draw.SurfaceType = 2;
  Draw.SurfaceShadeType = 0;
  Memo.DrawFlg = false;
}

CShapeData::~CShapeData() = default;

void CShapeData::Clear() {
  CShapeCoreData::Clear();
  Memo.ClearLines();
}

void CShapeData::SetFilePath(const std::string& path, bool alsoName) {
  FromClipboardFlg = false;
  CShapeCoreData::SetFilePath(path, alsoName);
}

bool CShapeData::LoadFile(const std::string& path, std::vector<std::string>& messages, bool setDefaults,
                          bool deferFeatureEdges) {
  const bool ok = ReplaceContent([&] {
    FromClipboardFlg = false;
    SetFilePath(path, true);
    return ReadDataFile(path, deferFeatureEdges, true, messages);
  });
  if (ok && setDefaults) SetDefaultDrawTypes();
  return ok;
}

bool CShapeData::ReadDataFile(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                              std::vector<std::string>& messages) {
  ReadStatus status;
  bool tableFailed = false;
  const bool ok = ReplaceContent([&] {
    try {
      return ReadIntoEmptyModel(path, deferFeatureEdges, reportOpenErrors, messages, status, tableFailed);
    } catch (const std::bad_alloc&) {
      return status.Fail(ReadFailure::OutOfMemory);
    }
  });
  // A failed read always says why: the reader's reason in the data set's
  // language, unless the table reader or a CAD reader said it already.
  if (!ok && !path.empty() && status.Code != ReadFailure::None) {
    const std::string ext = GetLowerExtension(path);
    const bool binaryForm = ext == ".stl" || ext == ".las";
    if (!binaryForm && status.Code != ReadFailure::OpenFailed && status.Code != ReadFailure::OutOfMemory &&
        LooksLikeUtf16(path))
      status = ReadStatus{ReadFailure::Utf16Text};
    if (!tableFailed || messages.empty())
      messages.push_back(ReadFailureMessage(status, path, mirvex::LanguageOfName(LanguageName)));
  }
  return ok;
}

bool CShapeData::ReadIntoEmptyModel(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                                    std::vector<std::string>& messages, ReadStatus& status, bool& tableFailed) {
  if (path.empty()) return false;
  HeaderLine1.clear();
  HeaderLine2.clear();
  CadFilePath.clear();
  GridSizeX = 0;
  GridSizeY = 0;
  const std::string ext = GetLowerExtension(path);

  Model.Clear();
  Model.Meshes.Times.Clear();
  StageClock clock;
  CGeometry* mesh = Model.Entities.AddNew(2);
  if (!mesh) return status.Fail(ReadFailure::OutOfMemory);

  bool tableImport = false;
  if (ext == ".stl") {
    StlReader reader;
    reader.LineReader.FileName = path;
    const bool read = reader.Read() && reader.StoreToMesh(*mesh);
    status = reader.Status;
    if (!read) return status.Fail(ReadFailure::NoStlFacets);
    SetDataKind(5);
    FormatType = 200;
  } else if (ext == ".obj") {
    ObjReader reader;
    reader.LineReader.FileName = path;
    const bool read = reader.Read() && reader.StoreToMesh(*mesh);
    status = reader.Status;
    if (!read) return status.Fail(ReadFailure::NoObjFaces);
    SetDataKind(5);
    FormatType = 200;
  } else if (IsCadExtension(ext)) {
    return ReadCadEntities(path, &messages);
  } else if (ext == ".xyz") {
    XyzReader reader;
    reader.FilePath = path;
    const bool read = reader.Read() && reader.StoreToMesh(*mesh);
    status = reader.Status;
    if (!read) return status.Fail(ReadFailure::NoXyzPoints);
    SetDataKind(2);
    FormatType = 2;
  } else if (ext == ".nas") {
    NastranReader reader;
    reader.FilePath = path;
    const bool read = reader.Read() && reader.StoreToMesh(*mesh);
    status = reader.Status;
    if (!read) return status.Fail(ReadFailure::NoNastranCards);
    SetDataKind(5);
    FormatType = 201;
  } else if (ext == ".vtp") {
    if (!ReadVtpFile(path, *mesh, &status)) return status.Fail(ReadFailure::NoVtkPiece);
    SetDataKind(5);
    const DataArray* first = mesh->Model.DataArrays.GetAt(0);
    FormatType = first && first->Kind == 5 ? 210 : 200;
  } else if (ext == ".las") {
    LasReader reader;
    reader.FilePath = path;
    const bool read = reader.Read();
    status = reader.Status;
    if (!read) return status.Fail(ReadFailure::NoLasPoints);
    SetDataKind(4);
    FormatType = 52;
    std::vector<double> points, colorRows;
    reader.TakeBuffers(points, colorRows);
    if (!StoreLasPoints(points, colorRows)) return status.Fail(ReadFailure::OutOfMemory);
  } else {
    tableImport = true;
    CCSVReader reader;
    reader.LineReader.FileName = path;
    reader.ReportFlag = reportOpenErrors;
    reader.SetLanguageName(LanguageName);
    if (!reader.OpenFile() || !reader.StoreToShape(*this)) {
      reader.GetMessages(messages);
      tableFailed = true;
      status = reader.Status;
      return status.Fail(ReadFailure::NoTableRows, QuotedRow(reader.FirstRow));
    }
  }

  Model.Meshes.Times.Add("read", clock.Lap());
  if (!Model.Update(false, &Draw.SurfaceNormalShadeType)) return status.Fail(ReadFailure::ModelUpdate);
  if (!(deferFeatureEdges && tableImport)) Model.Meshes.BuildFeatureEdges();
  clock.Lap();
  Model.CollectDataRanges(Model.Meshes.DataRanges);
  Model.Meshes.Times.Add("data_ranges", clock.Lap());
  return true;
}

bool CShapeData::ReplaceContent(const std::function<bool()>& read) {
  // The read fills an empty model; the old content waits aside and comes
  // back when the read fails, so a failed reload or replace loses nothing.
  GeometryModel old;
  old.Swap(Model);
  const int oldKind = DataKind, oldFormat = FormatType, oldGridX = GridSizeX, oldGridY = GridSizeY;
  const std::string oldHeader1 = HeaderLine1, oldHeader2 = HeaderLine2, oldPath = FilePath, oldName = Name,
                    oldCadPath = CadFilePath;
  const bool oldClipboard = FromClipboardFlg;
  const int oldSurface = Draw.SurfaceType, oldShade = Draw.SurfaceShadeType,
            oldNormalShade = Draw.SurfaceNormalShadeType, oldWire = Draw.WireFrameType,
            oldPointMode = Draw.PointDraw.ColorMode;
  bool ok = false;
  try {
    ok = read();
  } catch (...) {
    ok = false;
  }
  if (ok) {
    DeleteDisplayLists();  // they drew the old content
    Memo.ClearLines();
    return true;
  }
  Model.Clear();
  Model.Swap(old);
  DataKind = oldKind;
  FormatType = oldFormat;
  GridSizeX = oldGridX;
  GridSizeY = oldGridY;
  HeaderLine1 = oldHeader1;
  HeaderLine2 = oldHeader2;
  FilePath = oldPath;
  CadFilePath = oldCadPath;
  Name = oldName;
  FromClipboardFlg = oldClipboard;
  Draw.SurfaceType = oldSurface;
  Draw.SurfaceShadeType = oldShade;
  Draw.SurfaceNormalShadeType = oldNormalShade;
  Draw.WireFrameType = oldWire;
  Draw.PointDraw.ColorMode = oldPointMode;
  return false;
}

bool CShapeData::ReadCadFile(const std::string& path) {
  return ReplaceContent([&] { return ReadCadEntities(path, nullptr); });
}

bool CShapeData::ReadCadEntities(const std::string& path, std::vector<std::string>* messages) {
  try {
    Model.Clear();
    CadFilePath.clear();
    if (path.size() < 3) return false;
    struct stat info {};
    Model.TessellationPointBudget =
        GeometryModel::TessellationBudget(::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0);
    HeaderLine1.clear();
    HeaderLine2.clear();
    GridSizeX = 0;
    GridSizeY = 0;
    const std::string ext = GetLowerExtension(path);
    bool ok = false;
    if (ext == ".dxf") ok = ReadDxfDrawing(*this, path, messages);
    else if (ext == ".igs" || ext == ".iges") ok = ReadIgesModel(*this, path, messages);
    else if (ext == ".jww") ok = ReadJwwDrawing(*this, path, messages);
    else if (ext == ".wrl") ok = ReadVrmlDataSet(*this, path, messages);
    // A file that is no CAD drawing (a table row may name any file) is not
    // read as an empty drawing.
    if (ok) CadFilePath = AbsolutePath(path);
    return ok;
  } catch (...) {
    return false;
  }
}

bool CShapeData::ReloadFile(std::vector<std::string>& messages) {
  if (!FromClipboardFlg) return ReadDataFile(FilePath, false, true, messages);
  std::string path;
  if (!WriteClipboardCsv(path)) return false;
  const bool ok = ReadDataFile(path, false, false, messages);
  std::remove(path.c_str());
  return ok;
}

bool CShapeData::ReadClipboardTable(ClipboardTable& table) {
  std::string text;
  return GetClipboardText(text) && CutClipboardTable(text, table);
}

bool CShapeData::WriteClipboardCsv(std::string& path) {
  path.clear();
  ClipboardTable table;
  return ReadClipboardTable(table) && WriteClipboardTableCsv(table, path);
}

bool CShapeData::ReadClipboardText(std::vector<std::string>& messages) {
  FromClipboardFlg = true;
  Name = FilePath = kClipboardName;
  Clear();
  std::string path;
  if (!WriteClipboardCsv(path)) return false;
  TempFilePath = path;
  if (ReadDataFile(path, true, false, messages)) {
    SetDefaultDrawTypes();
    return true;
  }
  std::remove(path.c_str());
  TempFilePath.clear();
  return false;
}

bool CShapeData::StoreLasPoints(std::vector<double>& points, std::vector<double>& colorRows) {
  std::vector<double> xyz = std::move(points);
  std::vector<double> rows = std::move(colorRows);
  points.clear();
  colorRows.clear();
  CGeometry* entity = Model.Entities.First();
  if (!entity) return false;
  ModelData& model = entity->Model;
  const size_t count = xyz.size() / 3;
  if (count > static_cast<size_t>(INT32_MAX)) return false;
  const int32_t n = static_cast<int32_t>(count);
  model.Points.Clear();
  if (n > 0 && !mirvex::StorePoints(model, std::move(xyz))) return false;
  model.ClearDataArrays();
  if (!AllocateDataArrays(model.DataArrays, 1)) return false;
  model.CurrentDataArrayIndex = 0;
  DataArray& array = model.DataArrays.Items[0];
  if (rows.size() == 4 * count && n > 0) {
    array.Values = std::move(rows);
    array.ValueCount = n;
    array.Components = 4;
    array.Kind = 6;
    return true;
  }
  if (!array.Allocate(n, 4, 6)) return false;
  const size_t given = rows.size() / 4;
  for (int32_t i = 0; i < n; ++i) {
    const size_t r = static_cast<size_t>(i);
    const double none[4] = {0.0, 0.0, 0.0, 1.0};
    array.SetRow(i, r < given ? &rows[4 * r] : none);
  }
  return true;
}

void CShapeData::BuildDrawLists(const RenderContext& context, const GraphDrawState& state,
                                const ContourScale* scale) {
  Draw.DeleteLists();
  Draw.DeleteSubLists();
  Draw.DeleteTextureArray();
  Draw.DeleteTextures();
  Draw.TextureArray[0] = scale ? scale->CreateColorTexture() : -1;
  Draw.BuildLists(Model.Entities, context, state, scale);
  // The simplified drawing of a single mesh builds its list with its drawing.
}

void CShapeData::SetDefaultDrawTypes() {
  CGeometry_PointDraw& points = Draw.PointDraw;
  if (FormatType == 32 || FormatType == 33) {
    Draw.SurfaceType = 0;
    if (Draw.WireFrameType == 0 && Draw.LineDraw.ColorMode == 0 && points.ColorMode == 0) Draw.WireFrameType = 2;
    return;
  }
  switch (GetDataKind()) {
    case 2:
      if (Draw.LineDraw.ColorMode == 0 && points.ColorMode == 0) points.ColorMode = 2;
      break;
    case 4:
      if (points.ColorMode == 0) points.ColorMode = 2;
      break;
    case 6:
    case 7:
      if (points.ColorMode == 0) points.ColorMode = 1;
      break;
    default:
      break;
  }
}
