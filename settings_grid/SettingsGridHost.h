#pragma once
// What a settings grid needs of the window around it: the document's graph
// core and the document's other parts (draw view, data tree, INI file,
// message boxes). The program implements it for a document; tests record
// the calls.
#include <string>

class CGraphDrawCore;

class SettingsGridHost {
 public:
  virtual ~SettingsGridHost() = default;
  // The document's graph core; null when the grid has no document.
  virtual CGraphDrawCore* GetCore() = 0;
  // The draw view's rebuild after an apply (changed settings, collected
  // image errors, repaint).
  virtual void RebuildGraphWithImages() = 0;
  // Repaint of the draw view without erasing.
  virtual void InvalidateDrawView() = 0;
  // The draw view's timer again (data-file watch); nothing without a view.
  virtual void RestartTimer() = 0;
  virtual void RebuildTree() = 0;
  virtual void UpdateTreeCheckStates() = 0;
  // The document's system settings into the INI file; false, with what to
  // tell the user in `message`, when the file could not be written.
  virtual bool WriteSystemSettings(std::string& message) = 0;
  // One warning box.
  virtual void ShowWarning(const std::string& text) = 0;
  // Deletes the background picture's texture and list (context current), so
  // the view shows no picture.
  virtual void DropBackgroundTexture() = 0;
  // The document's data-file watch flag (ReReadFileUpdateFlg) and the
  // selection frame colour (DrawSelect LineColor, three doubles); null when
  // the document has none.
  virtual bool* FileWatchFlg() = 0;
  virtual double* SelectionFrameColor() = 0;
  // Stops the document's animation (playing and image saving) when a data
  // set moves to another group; nothing without a document.
  virtual void StopAnimation() = 0;
  // Deletes the texture and lists of scale plane `plane` (0 XY, 1 XZ, 2 YZ;
  // context current), so that a plane whose picture went shows none.
  virtual void DropPlaneTexture(int plane) { (void)plane; }
  // The legend settings view's "Legend (Details)" (page 32) and "Legend
  // (Reference)" (page 31) tabs built again after a new colour table.
  virtual void RebuildLegendDetailTab() {}
  virtual void RebuildLegendReferenceTab() {}
};
