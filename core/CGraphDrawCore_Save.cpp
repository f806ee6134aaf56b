// Saving the whole graph.
#include "CGraphDrawCore.h"

#include <exception>

#include "BinaryGraphFiles.h"
#include "GraphDocument.h"
#include "GraphExport.h"
#include "import/FileFormats.h"
#include "import/MeshExport.h"
#include "render/GraphAxisRanges.h"
#include "util/StringHelpers.h"

namespace {

// The size a graph without a window is saved with: a usual view of the
// program's default main frame.
constexpr int kDefaultWindowWidth = 800;
constexpr int kDefaultWindowHeight = 600;

// The whole graph written in a format of the format table (the binary
// document aside): the text document, the meshes of every data set, or
// their points for any other extension.
using GraphWriteFunction = bool (*)(const std::string& path, const CGraphDrawCore& core, SaveStatus& status);
struct GraphWriter {
  FileFormatId Format;
  GraphWriteFunction Write;
};
bool WritePoints(const std::string& path, const CGraphDrawCore& core, SaveStatus& status) {
  return WriteModelXyz(path, core, &status);
}
bool WriteText(const std::string& path, const CGraphDrawCore& core, SaveStatus& status) {
  return WriteDocument(path, core, &status);
}
bool WriteStl(const std::string& path, const CGraphDrawCore& core, SaveStatus& status) {
  return WriteMeshStl(path, CollectDataModels(core), &status);
}
bool WriteDxf(const std::string& path, const CGraphDrawCore& core, SaveStatus& status) {
  return WriteModelDxf(path, core, &status);
}
bool WriteObj(const std::string& path, const CGraphDrawCore& core, SaveStatus& status) {
  return WriteMeshObj(path, CollectDataModels(core), &status);
}
const GraphWriter kGraphWriters[] = {
    {FileFormatId::Document, WriteText}, {FileFormatId::Points, WritePoints}, {FileFormatId::Stl, WriteStl},
    {FileFormatId::Dxf, WriteDxf},       {FileFormatId::Obj, WriteObj},
};

const GraphWriter* FindGraphWriter(const std::string& path) {
  const FileFormat* format = FindFileFormat(path);
  for (const GraphWriter& writer : kGraphWriters)
    if (format && writer.Format == format->Id) return &writer;
  return nullptr;
}

}  // namespace

bool CGraphDrawCore::IsGraphFileFormat(const std::string& path) { return FindGraphWriter(path) != nullptr; }

void CGraphDrawCore::PrepareFirstFrame() {
  if (View.WindowWidth <= 0 || View.WindowHeight <= 0)
    View.SetWindowSize(kDefaultWindowWidth, kDefaultWindowHeight, true);
  if (!chain_.empty()) UpdatePendingScales();
  for (ContourLegend& legend : Legends.Legends) legend.Scale.BuildColorTable();
}

void CGraphDrawCore::UpdatePendingScales() {
  for (int i = 0; i < Legends.GetCount(); ++i) {
    ContourScale& scale = Legends.Legends[static_cast<size_t>(i)].Scale;
    if (!scale.UpdatePendingFlg) continue;
    scale.UpdateScale();
    SelectLegendDataArrays(i);
  }
  if (axisSetupPending_ || SharedScaleDropsLogAxes(AxisScales, SameDataScaleFlg)) SetupAxisRanges();
}

bool CGraphDrawCore::SaveGraphFile(const std::string& path, bool binary, std::vector<std::string>* messages) {
  bool ok = false;
  SaveStatus status;
  try {
    // The stored view must reproduce the picture (output magnification 1).
    View.KeepCenterOnRotate(1.0, AxisScales);
    PrepareFirstFrame();
    const FileFormat* format = FindFileFormat(path);
    const bool document = format && format->Id == FileFormatId::Document;
    if (chain_.empty()) {
      // No file of an empty graph opens again; an old one (of a graph whose
      // open failed) stays.
      ok = status.Fail(FileExists(path, false) ? SaveFailure::NothingToSave : SaveFailure::NoDataToSave);
    } else if (document && binary) {
      BinaryContainerFile file;
      file.FilePath = path;
      // The document stores the normals, also those a table's load left waiting.
      for (const std::unique_ptr<ShapeDataNode>& node : chain_) node->Data.Model.Meshes.BuildDeferredData();
      ok = WriteBinaryDocument(file, *this);
      if (!ok) {
        // The container says why in its own words.
        if (messages) messages->push_back(file.Message(Language, true));
        return false;
      }
    } else {
      const GraphWriter* writer = FindGraphWriter(path);
      ok = (writer ? writer->Write : WritePoints)(path, *this, status);
    }
  } catch (const std::exception&) {
    ok = status.Fail(SaveFailure::OutOfMemory);
  }
  // Automatic memo texts that show the document path refresh on the next frame.
  if (ok) {
    DocumentPath = path;
    MemoRebuildFlg = true;
  } else if (messages) {
    messages->push_back(SaveFailureMessage(status, path, Language));
  }
  return ok;
}
