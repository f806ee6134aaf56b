/*
 * Loads, reloads and pastes a data set in two steps: ReadContent fills a separate DataSetContent,
 * and TakeContent moves it in after success. A failed load or reload therefore changes nothing,
 * while ReadClipboardText clears the data set before it reads. Pasted tables pass through a
 * temporary CSV file, so files and clipboard share one read path. FromClipboardFlg decides where a
 * reload looks, and BuildDrawLists later draws from the model taken in.
 */
#include "CShapeData.h"

#include <cstdio>

#include "DataReadDispatch.h"
#include "DataSetContent.h"
#include "render/ContourScale.h"

CShapeData::CShapeData() {
  DataKind = kKindTable;
  Draw.SurfaceType = 2;
  Draw.SurfaceShadeType = 0;
  Memo.DrawFlg = false;
}

CShapeData::~CShapeData() = default;

void CShapeData::Clear() {
  // The qualified call runs the base step; a plain Clear() would call this override again without
  // end.
  CShapeCoreData::Clear();
  Memo.ClearLines();
}

void CShapeData::SetFilePath(const std::string& path, bool alsoName) {
  FromClipboardFlg = false;
  CShapeCoreData::SetFilePath(path, alsoName);
}

bool CShapeData::LoadFile(const std::string& path, std::vector<std::string>& messages, bool setDefaults,
                          bool deferFeatureEdges) {
  DataSetContent content;
  if (!ReadContent(path, deferFeatureEdges, true, content, messages)) return false;
  // Set before TakeContent, which may replace the path with the content's SourcePath; the other
  // order would overwrite that.
  SetFilePath(path, true);
  TakeContent(content);
  if (setDefaults) SetDefaultDrawTypes();
  return true;
}

bool CShapeData::ReadContent(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                             DataSetContent& content, std::vector<std::string>& messages,
                             const std::string& shownName, const std::string& shownText) const {
  DataReadRequest request;
  request.Path = path;
  request.ShownName = shownName;
  request.ShownText = shownText;
  request.Language = Language;
  request.ReportOpenErrors = reportOpenErrors;
  request.DeferFeatureEdges = deferFeatureEdges;
  // Seeds the content with the current setting, because TakeData copies this field back even when
  // the reader leaves it alone.
  content.SurfaceNormalShadeType = Draw.SurfaceNormalShadeType;
  return ReadDataContent(request, content, messages);
}

bool CShapeData::ReadDataFile(const std::string& path, bool deferFeatureEdges, bool reportOpenErrors,
                              std::vector<std::string>& messages) {
  DataSetContent content;
  if (!ReadContent(path, deferFeatureEdges, reportOpenErrors, content, messages)) return false;
  TakeContent(content);
  return true;
}

void CShapeData::TakeData(DataSetContent& content) {
  DeleteDisplayLists();  // they drew the old content
  // Only the model is exchanged; the other fields are copied, so content ends up with the old
  // model beside the new file facts.
  Model.Swap(content.Model);
  DataKind = content.DataKind;
  FormatType = content.FormatType;
  HeaderLine1 = content.HeaderLine1;
  HeaderLine2 = content.HeaderLine2;
  GridSizeX = content.GridSizeX;
  GridSizeY = content.GridSizeY;
  CadFilePath = content.CadFilePath;
  Draw.SurfaceNormalShadeType = content.SurfaceNormalShadeType;
}

void CShapeData::TakeContent(DataSetContent& content) {
  TakeData(content);
  Memo.ClearLines();
  if (content.SurfaceType >= 0) Draw.SurfaceType = content.SurfaceType;
  if (content.SurfaceShadeType >= 0) Draw.SurfaceShadeType = content.SurfaceShadeType;
  // Runs after the surface type is stored, so a segment format can still turn the surface off with
  // 0.
  if (content.DefaultDrawKind != 0) SetDefaultDrawTypes(content.DefaultDrawFormatType, content.DefaultDrawKind);
  // A table that names a CAD drawing shows the drawing's file.
  if (!content.SourcePath.empty()) SetFilePath(content.SourcePath, true);
}

void CShapeData::MoveDataTo(DataSetContent& content) {
  content.Model.Swap(Model);
  content.DataKind = DataKind;
  content.FormatType = FormatType;
  content.HeaderLine1 = HeaderLine1;
  content.HeaderLine2 = HeaderLine2;
  content.GridSizeX = GridSizeX;
  content.GridSizeY = GridSizeY;
  content.CadFilePath = CadFilePath;
  content.SurfaceNormalShadeType = Draw.SurfaceNormalShadeType;
}

bool CShapeData::ReloadContent(DataSetContent& content, std::vector<std::string>& messages) {
  if (!FromClipboardFlg) return ReadContent(FilePath, false, true, content, messages);
  std::string path, text;
  if (!WriteClipboardCsv(path, text)) return false;
  const bool ok = ReadContent(path, false, false, content, messages, kClipboardName, text);
  // The result is already in ok, so the temporary file is removed after a failed read too.
  std::remove(path.c_str());
  return ok;
}

bool CShapeData::ReloadFile(std::vector<std::string>& messages) {
  DataSetContent content;
  if (!ReloadContent(content, messages)) return false;
  TakeContent(content);
  return true;
}

bool CShapeData::ReadClipboardTable(ClipboardTable& table, std::string& text) {
  return GetClipboardText(text) && CutClipboardTable(text, table);
}

bool CShapeData::WriteClipboardCsv(std::string& path, std::string& text) {
  path.clear();
  ClipboardTable table;
  return ReadClipboardTable(table, text) && WriteClipboardTableCsv(table, path);
}

bool CShapeData::ReadClipboardText(std::vector<std::string>& messages) {
  FromClipboardFlg = true;
  // Assigned directly because SetFilePath would clear the flag just set, and a reload would then
  // try to open a file named ClipBoard.
  Name = FilePath = kClipboardName;
  // From here on a failure leaves an empty data set under the clipboard name.
  Clear();
  std::string path, text;
  if (!WriteClipboardCsv(path, text)) return false;
  TempFilePath = path;
  DataSetContent content;
  if (ReadContent(path, true, false, content, messages, kClipboardName, text)) {
    TakeContent(content);
    SetDefaultDrawTypes();
    return true;
  }
  std::remove(path.c_str());
  TempFilePath.clear();
  return false;
}

void CShapeData::BuildDrawLists(const RenderContext& context, const GraphDrawState& state,
                                const ContourScale* scale) {
  Draw.DeleteLists();
  Draw.DeleteSubLists();
  Draw.DeleteTextureArray();
  Draw.DeleteTextures();
  // Made after the deletes, so they can't take the new texture with them; -1 stands for no
  // texture.
  Draw.TextureArray[0] = scale ? scale->CreateColorTexture() : -1;
  // Normals a table's load left waiting are made once a drawing reads them.
  if (Draw.ReadsNormals()) Model.Meshes.BuildDeferredData();
  Draw.BuildLists(Model.Entities, context, state, scale);
  // The simplified drawing of a single mesh builds its list with its drawing.
}

void CShapeData::SetDefaultDrawTypes() { SetDefaultDrawTypes(FormatType, GetDataKind()); }

void CShapeData::SetDefaultDrawTypes(int formatType, int kind) {
  CGeometry_PointDraw& points = Draw.PointDraw;
  if (IsSegmentFormat(formatType)) {
    Draw.SurfaceType = 0;
    // Wireframe type 2 is chosen only when wires, lines and points are all off; a mode already on
    // is kept.
    if (Draw.WireFrameType == 0 && Draw.LineDraw.ColorMode == 0 && points.ColorMode == 0) Draw.WireFrameType = 2;
    return;
  }
  switch (kind) {
    case kKindPoints:
      // Lines already on keep plain points off: with a line mode of 1 and points at 0, this case
      // leaves 0, while coloured points below get 2.
      if (Draw.LineDraw.ColorMode == 0 && points.ColorMode == 0) points.ColorMode = 2;
      break;
    case kKindColouredPoints:
      if (points.ColorMode == 0) points.ColorMode = 2;
      break;
    case kKindCadDrawing:
    case kKindLabelledPoints:
      if (points.ColorMode == 0) points.ColorMode = 1;
      break;
    default:
      break;
  }
}
