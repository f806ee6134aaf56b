// Saving the whole graph.
#include "CGraphDrawCore.h"

#include <exception>

#include "BinaryGraphFiles.h"
#include "GraphDocument.h"
#include "GraphExport.h"
#include "util/StringHelpers.h"

namespace {

// The size a graph without a window is saved with: a usual view of the
// program's default main frame.
constexpr int kDefaultWindowWidth = 800;
constexpr int kDefaultWindowHeight = 600;

}  // namespace

void CGraphDrawCore::PrepareFirstFrame() {
  if (View.WindowWidth <= 0 || View.WindowHeight <= 0)
    View.SetWindowSize(kDefaultWindowWidth, kDefaultWindowHeight, true);
  // The colour table only: the ranges stay as the settings left them.
  for (ContourLegend& legend : Legends.Legends) legend.Scale.BuildColorTable();
}

bool CGraphDrawCore::SaveGraphFile(const std::string& path, bool binary, std::vector<std::string>* messages) {
  bool ok = false;
  SaveStatus status;
  try {
    // The stored view must reproduce the picture (output magnification 1).
    View.KeepCenterOnRotate(1.0, AxisScales);
    PrepareFirstFrame();
    const std::string ext = GetLowerExtension(path);
    if (chain_.empty() && FileExists(path, false)) {
      ok = status.Fail(SaveFailure::NothingToSave);  // a graph whose open failed
    } else if (ext == ".mirvex" && binary) {
      BinaryContainerFile file;
      file.FilePath = path;
      ok = WriteBinaryDocument(file, *this);
      if (!ok) {
        // The container says why in its own words.
        if (messages) messages->push_back(file.Message(mirvex::LanguageOfName(LanguageName), true));
        return false;
      }
    } else if (ext == ".mirvex")
      ok = WriteDocument(path, *this, &status);
    else if (ext == ".stl")
      ok = WriteMeshStl(path, CollectDataModels(*this), &status);
    else if (ext == ".dxf")
      ok = WriteModelDxf(path, *this, &status);
    else if (ext == ".obj")
      ok = WriteMeshObj(path, CollectDataModels(*this), &status);
    else
      ok = WriteModelXyz(path, *this, &status);
  } catch (const std::exception&) {
    ok = status.Fail(SaveFailure::OutOfMemory);
  }
  // Automatic memo texts that show the document path refresh on the next frame.
  if (ok) {
    DocumentPath = path;
    MemoRebuildFlg = true;
  } else if (messages) {
    messages->push_back(SaveFailureMessage(status, path, mirvex::LanguageOfName(LanguageName)));
  }
  return ok;
}
