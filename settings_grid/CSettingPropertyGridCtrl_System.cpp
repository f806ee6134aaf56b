// Page 70: the system settings of the document (INI sections System,
// CopyClipboard and DrawData) and the OpenGL version.
#include "CSettingPropertyGridCtrl.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

namespace {

// The first option of each yes/no combo stands for true.
struct FlagRow {
  const char* Label;
  const char* On;
  const char* Off;
  const char* Description;
};

}  // namespace

void CSettingPropertyGridCtrl::BuildSystemPage() {
  CGraphDrawCore& core = *core_;
  const bool* watch = host_->FileWatchFlg();
  auto flag = [&](PropertyNode* group, const FlagRow& row, bool on) {
    AddComboRow(group, T(row.Label), on ? T(row.On) : T(row.Off), {T(row.On), T(row.Off)}, T(row.Description));
  };
  PropertyNode* loading = AddGroupProperty(T("FileLoadingGroup"));
  flag(loading, {"LoadConfiguration", "Load", "DoNotLoad", "LoadConfigurationDesc"}, core.ReadCsvSettingDataFlg);
  flag(loading, {"ScaleReset", "Reset", "DoNotReset", "ScaleResetLoadDesc"}, core.ReadAfterScaleResetFlg);
  flag(loading, {"ReloadUpdated", "Yes", "No", "ReloadUpdatedDesc"}, watch && *watch);
  flag(AddGroupProperty(T("DeleteGraphGroup")), {"ScaleReset", "Reset", "DoNotReset", "ScaleResetDeleteDesc"},
       core.DeleteAfterScaleResetFlg);
  flag(AddGroupProperty(T("ConfigurationGroup")), {"WindowSizeChange", "Valid", "Invalid", "WindowSizeChangeDesc"},
       core.View.WindowSizeChangeFlg);
  flag(AddGroupProperty(T("GraphSizeGroup")), {"WindowSizeLinkage", "Yes", "No", "WindowSizeLinkageDesc"},
       core.View.WindowSizeFitFlg);
  PropertyNode* rotation = AddGroupProperty(T("RotationGroup"));
  const int mode = core.View.RotationMode;
  AddComboRow(rotation, T("MouseRotation"), mode == 0 ? T("ViewRotation") : mode == 1 ? T("XzRotation") : std::string(),
              {T("ViewRotation"), T("XzRotation")}, T("MouseRotationDesc"));
  AddTextRow(rotation, T("KeyRotationAngle"), mirvex::FormatC("%.3f", core.View.KeyRotationStep),
             T("KeyRotationAngleDesc"));
  flag(AddGroupProperty(T("ClipboardGroup")), {"ImageTransparency", "Yes", "No", "ImageTransparencyDesc"},
       core.ImageTransparentFlg);
  flag(AddGroupProperty(T("StartupGroup")), {"MultipleLaunches", "Yes", "No", "MultipleLaunchesDesc"},
       core.RunMultiAppFlg);
  PropertyNode* version = AddGroupProperty(T("GlVersionGroup"));
  AddTextRow(version, T("GlVersion"), core.GlVersion, T("GlVersionDesc"))->Enabled = false;
}

void CSettingPropertyGridCtrl::ApplySystemPage() {
  CGraphDrawCore& core = *core_;
  core.ReadCsvSettingDataFlg = ReadOptionProperty(0, 0, core.ReadCsvSettingDataFlg, T("Load"));
  core.ReadAfterScaleResetFlg = ReadOptionProperty(0, 1, core.ReadAfterScaleResetFlg, T("Reset"));
  if (bool* watch = host_->FileWatchFlg()) {
    const bool on = ReadOptionProperty(0, 2, *watch, T("Yes"));
    if (on != *watch) {
      *watch = on;
      host_->RestartTimer();
    }
  }
  core.DeleteAfterScaleResetFlg = ReadOptionProperty(1, 0, core.DeleteAfterScaleResetFlg, T("Reset"));
  core.View.WindowSizeChangeFlg = ReadOptionProperty(2, 0, core.View.WindowSizeChangeFlg, T("Valid"));
  core.View.WindowSizeFitFlg = ReadOptionProperty(3, 0, core.View.WindowSizeFitFlg, T("Yes"));
  // The flags above take effect through their fields alone.
  ValueChangedFlg = false;
  const int mode = core.View.RotationMode;
  const std::string method =
      ReadTextProperty(4, 0, mode == 0 ? T("ViewRotation") : mode == 1 ? T("XzRotation") : std::string());
  if (IsRowEdited(4, 0)) core.View.RotationMode = method == T("ViewRotation") ? 0 : 1;
  if (ValueChangedFlg) {
    core.View.SetPresetView(0);
    core.View.Changed = true;
    host_->InvalidateDrawView();
  }
  core.View.KeyRotationStep = ReadDoubleProperty(4, 1, -1, core.View.KeyRotationStep);
  core.ImageTransparentFlg = ReadOptionProperty(5, 0, core.ImageTransparentFlg, T("Yes"));
  core.RunMultiAppFlg = ReadOptionProperty(6, 0, core.RunMultiAppFlg, T("Yes"));
  if (ValueChangedFlg) {
    core.AddChangedSetting(20);
    core.AddChangedSetting(30);
    host_->WriteSystemSettings();
  }
}
