/*
 * Holds a data set's state next to its content model and drawing object and answers queries from
 * them. Clear empties the model and then goes through the virtual DeleteDisplayLists, so an
 * override takes part and the same OpenGL context rule applies. Clearing leaves the name, path,
 * data kind and colours in place.
 */
#include "CShapeCoreData.h"

#include <exception>

#include "util/StringHelpers.h"

CShapeCoreData::CShapeCoreData() = default;

CShapeCoreData::~CShapeCoreData() = default;

bool CShapeCoreData::HasGeometry() const { return !Model.Entities.Empty(); }

void CShapeCoreData::Clear() {
  Model.Clear();
  DeleteDisplayLists();
}

void CShapeCoreData::DeleteDisplayLists() {
  // Each slot calls OpenGL only for names it holds.
  Draw.DeleteLists();
  Draw.DeleteSubLists();
  Draw.DeleteTextureArray();
  Draw.DeleteTextures();
  Draw.DeleteDisplayLists();
}

int CShapeCoreData::GetDataKind() const { return DataKind; }

void CShapeCoreData::SetDataKind(int kind) { DataKind = kind; }

bool CShapeCoreData::IsDataKind(int kind) const { return GetDataKind() == kind; }

void CShapeCoreData::SetDrawFlg(bool drawFlg) { DrawFlg = drawFlg; }

bool CShapeCoreData::GetDrawFlg() const { return DrawFlg; }

bool CShapeCoreData::IsDrawFlg() const { return DrawFlg; }

std::string CShapeCoreData::GetName() const { return Name; }

void CShapeCoreData::SetName(const std::string& name) { Name = name; }

void CShapeCoreData::SetFilePath(const std::string& path, bool alsoName) {
  FilePath = path;
  if (alsoName) Name = GetFileName(path);
}

std::string CShapeCoreData::GetFilePath() const { return FilePath; }

std::array<double, 6> CShapeCoreData::GetBoundingBox() const {
  const double* b = Model.Meshes.BoundingBox;
  // Copied out by value, so the caller's box doesn't follow a later model update.
  return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

void CShapeCoreData::SetDefaultColor(int index) {
  static const double kPalette[5][3] = {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 1, 0}};
  int entry = index % 5;
  // C++ gives the remainder the sign of index, so a negative index needs the shift: -1 gives -1,
  // then 4, yellow; 7 gives 2, green.
  if (entry < 0) entry += 5;
  const double* c = kPalette[entry];
  double* targets[] = {Draw.SurfaceColor,       Draw.PointDraw.BubbleColor,  Draw.PointDraw.PointColor,
                       Draw.VectorDraw.VectorColor, Draw.SimpleDraw.PointColor, Draw.EllipseDraw.EllipseColor};
  for (double* t : targets) {
    t[0] = c[0];
    t[1] = c[1];
    t[2] = c[2];
  }
}
