/*
 * Answers what a path's extension means from one constant table of formats. The lookups walk the
 * rows in order and hand out pointers or references into the table, so callers share the same rows
 * and never own them. Reading data falls back to the table format when an extension is unknown or
 * its row has no reader. The small functions at the top give the writers one common signature, so
 * that a row can hold its writer as a plain function pointer.
 */
#include "FileFormats.h"

#include "CCSVReader.h"
#include "CadImport.h"
#include "DxfImport.h"
#include "FormatTypeWriter.h"
#include "LasReader.h"
#include "MeshExport.h"
#include "NastranReader.h"
#include "ObjReader.h"
#include "StlReader.h"
#include "VrmlReader.h"
#include "VtpReader.h"
#include "XyzReader.h"
#include "CShapeData.h"
#include "util/StringHelpers.h"

namespace {

// Like its neighbours below, it has the exact shape of DataSetWriteFunction; the reference to the
// status becomes the pointer that the writer takes.
bool WriteTable(const std::string& path, CShapeData& data, SaveStatus& status) {
  return WriteFormatTypeFile(path, data, &status);
}
// The point and DXF writers get the model alone, so nothing else of the data set reaches them.
bool WritePoints(const std::string& path, CShapeData& data, SaveStatus& status) {
  return WriteShapeXyz(path, data.Model, &status);
}
// The mesh writers take a list of models; a data set supplies a list of one.
bool WriteStl(const std::string& path, CShapeData& data, SaveStatus& status) {
  return WriteMeshStl(path, {&data.Model}, &status);
}
bool WriteDxf(const std::string& path, CShapeData& data, SaveStatus& status) {
  return WriteShapeDxf(path, data.Model, &status);
}
bool WriteObj(const std::string& path, CShapeData& data, SaveStatus& status) {
  return WriteMeshObj(path, {&data.Model}, &status);
}

using F = FileFormatId;
using K = FileKind;
using R = ReadFinish;

}  // namespace

// The rows are built on the first call, which makes the table usable from other static
// initialisers too, and they stay at the same address until the program ends. Columns are filled
// by position, so a new field in FileFormat needs a value in the same place in each row. STL alone
// has a test for its binary layout. DXF is a CAD drawing like IGES, JWW and VRML but finishes with
// None, where those three are tessellated afterwards.
const std::vector<FileFormat>& FileFormats() {
  // clang-format off
  static const std::vector<FileFormat> rows = {
  // id           extensions                    kind          opens   reader            finish          CAD     binary   binary file   kind                 format   writer        open dialog                        save dialogs                   fuzz
    {F::Table,     {".csv", nullptr},            K::Data,      true,   ReadTableData,    R::MeshTables,  false,  false,   nullptr,      kKindTable,          1,       WriteTable,   "Graph Data File (*.csv)",         "Graph Data File (*.csv)",     "csv"},
    {F::Document,  {".mirvex", nullptr},         K::Document,  true,   nullptr,          R::None,        false,  false,   nullptr,      kKindNone,           0,       nullptr,      "Mirvex File (*.Mirvex)",          nullptr,                       "mirvex"},
    {F::Points,    {".xyz", nullptr},            K::Data,      true,   ReadPointsData,   R::MeshTables,  false,  false,   nullptr,      kKindPoints,         2,       WritePoints,  "Points File (*.xyz)",             "Points Files (*.xyz)",        "xyz"},
    {F::Stl,       {".stl", nullptr},            K::Data,      true,   ReadStlData,      R::MeshTables,  false,  true,    IsBinaryStl,  kKindMesh,           200,     WriteStl,     "STL File (*.stl)",                "STL File (*.stl)",            "stl"},
    {F::Dxf,       {".dxf", nullptr},            K::Data,      true,   ReadDxfData,      R::None,        true,   false,   nullptr,      kKindCadDrawing,     300,     WriteDxf,     "DXF File (*.dxf)",                "DXF(3DFACE) File (*.dxf)",    "dxf"},
    {F::Obj,       {".obj", nullptr},            K::Data,      true,   ReadObjData,      R::MeshTables,  false,  false,   nullptr,      kKindMesh,           200,     WriteObj,     "WaveFront OBJ File (*.obj)",      "WaveFront OBJ File (*.obj)",  "obj"},
    {F::Nastran,   {".nas", nullptr},            K::Data,      true,   ReadNastranData,  R::MeshTables,  false,  false,   nullptr,      kKindMesh,           201,     nullptr,      "NASTRAN File (*.nas)",            nullptr,                       "nas"},
    {F::Iges,      {".igs", ".iges"},            K::Data,      true,   ReadIgesData,     R::Tessellate,  true,   false,   nullptr,      kKindCadDrawing,     300,     nullptr,      "IGES File (*.igs,*.iges)",        nullptr,                       "igs"},
    {F::Jww,       {".jww", nullptr},            K::Data,      true,   ReadJwwData,      R::Tessellate,  true,   true,    nullptr,      kKindCadDrawing,     300,     nullptr,      "JwCAD File (*.jww)",              nullptr,                       "jww"},
    {F::Vrml,      {".wrl", nullptr},            K::Data,      true,   ReadVrmlData,     R::Tessellate,  true,   false,   nullptr,      kKindCadDrawing,     300,     nullptr,      "VRML File (*.wrl)",               nullptr,                       "wrl"},
    {F::Vtp,       {".vtp", nullptr},            K::Data,      true,   ReadVtpData,      R::MeshTables,  false,  false,   nullptr,      kKindMesh,           200,     nullptr,      "VTK PolyData File (*.vtp)",       nullptr,                       "vtp"},
    {F::Las,       {".las", nullptr},            K::Data,      true,   ReadLasData,      R::MeshTables,  false,  true,    nullptr,      kKindColouredPoints, 52,      nullptr,      "Lidar Point Cloud File (*.las)",  nullptr,                       "las"},
    {F::Png,       {".png", nullptr},            K::Picture,   true,   nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           "PNG File (*.png)",            nullptr},
    {F::Jpeg,      {".jpg", ".jpeg"},            K::Picture,   true,   nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           "JPEG File (*.jpg,*.jpeg)",    nullptr},
    {F::Gif,       {".gif", nullptr},            K::Picture,   true,   nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           "GIF File (*.gif)",            nullptr},
    {F::Bmp,       {".bmp", nullptr},            K::Picture,   true,   nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           "BITMAP File (*.bmp)",         nullptr},
    {F::Tiff,      {".tif", ".tiff"},            K::Picture,   false,  nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           "TIFF File (*.tif,*.tiff)",    nullptr},
    {F::Settings,  {".mirvexsetting", nullptr},  K::Settings,  true,   nullptr,          R::None,        false,  false,   nullptr,      kKindNone,           0,       nullptr,      nullptr,                           nullptr,                       nullptr},
    {F::Glb,       {".glb", nullptr},            K::Model,     false,  nullptr,          R::None,        false,  true,    nullptr,      kKindNone,           0,       nullptr,      nullptr,                           nullptr,                       nullptr},
  };
  // clang-format on
  return rows;
}

// The comparison is exact, so the caller must pass the extension in lower case and with its dot:
// ".STL" or "stl" would match nothing. The second slot is null in rows of one extension and is
// skipped.
bool HasFormatExtension(const FileFormat& format, const std::string& lowerExtension) {
  for (const char* e : format.Extensions)
    if (e && lowerExtension == e) return true;
  return false;
}

bool IsTextFile(const FileFormat& format, const std::string& path) {
  // A test on the file itself overrides BinaryForm. The STL row has BinaryForm set, yet a text STL
  // counts as text because IsBinaryStl says no; a ".las" file has no test and is binary by its row
  // alone.
  return format.IsBinaryFile ? !format.IsBinaryFile(path) : !format.BinaryForm;
}

// The first row that matches wins, so an extension should stand in one row only. An empty
// extension matches no row and gives null.
const FileFormat* FindFileFormat(const std::string& path) {
  const std::string ext = GetLowerExtension(path);
  for (const FileFormat& format : FileFormats())
    if (HasFormatExtension(format, ext)) return &format;
  return nullptr;
}

const FileFormat& FileFormatOf(FileFormatId id) {
  for (const FileFormat& format : FileFormats())
    if (format.Id == id) return format;
  // Each id of the enum has a row at present. An id added without one would silently get the first
  // row, the ".csv" table, so that row has to stay in front.
  return FileFormats().front();
}

bool IsFileFormat(const std::string& path, FileFormatId id) {
  const FileFormat* format = FindFileFormat(path);
  return format && format->Id == id;
}

// The row returned has a reader in each case, so the caller can use Read without a null test. A
// ".png" path does find its row, but that row has no reader, and the file is read as a table just
// like one of unknown extension.
const FileFormat& DataReadFormat(const std::string& path) {
  const FileFormat* format = FindFileFormat(path);
  return format && format->Read ? *format : FileFormatOf(FileFormatId::Table);
}

// Each format that can be saved adds two strings to the filter and one extension, so entry n has
// its texts at 2n and 2n + 1, provided both lists came in empty. For Stl, Nastran and Jpeg the
// filter gets four strings and the extensions are ".stl" and ".jpeg".
void SaveDialogEntries(const std::vector<FileFormatId>& formats, std::vector<std::string>& filter,
                       std::vector<std::string>& extensions) {
  for (FileFormatId id : formats) {
    const FileFormat& format = FileFormatOf(id);
    // Skipped formats leave no gap, so a position in the dialog is not a position in `formats`.
    if (!format.SaveFilter) continue;
    std::string patterns;
    // JPEG gives "*.jpg;*.jpeg": the first pattern starts without the semicolon.
    for (const char* e : format.Extensions)
      if (e) patterns += (patterns.empty() ? "*" : ";*") + std::string(e);
    filter.push_back(format.SaveFilter);
    filter.push_back(patterns);
    // A format of two extensions (.jpg/.jpeg, .tif/.tiff) is written with the longer.
    extensions.push_back(format.Extensions[1] ? format.Extensions[1] : format.Extensions[0]);
  }
}
