#pragma once
// The settings grids' host for one graph document: its core, draw view,
// data tree, system settings and message boxes.
#include <functional>

#include "settings_grid/SettingsGridHost.h"

class CMirvexPlusDoc;

class DocumentGridHost : public SettingsGridHost {
 public:
  explicit DocumentGridHost(CMirvexPlusDoc* doc) : doc_(doc) {}
  CGraphDrawCore* GetCore() override;
  void RebuildGraphWithImages() override;
  void InvalidateDrawView() override;
  void RestartTimer() override;
  void RebuildTree() override;
  void UpdateTreeCheckStates() override;
  bool WriteSystemSettings(std::string& message) override;
  void ShowWarning(const std::string& text) override;
  void DropBackgroundTexture() override;
  void DropPlaneTexture(int plane) override;
  bool* FileWatchFlg() override;
  double* SelectionFrameColor() override;
  void StopAnimation() override;
  void RebuildLegendDetailTab() override;
  void RebuildLegendReferenceTab() override;
  // Builds the tab of a page kind again (set by the settings page that owns
  // this host).
  std::function<void(int kind)> RebuildTab;

 private:
  CMirvexPlusDoc* doc_;
};
