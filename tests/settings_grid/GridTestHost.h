#pragma once
// A settings grid host that records what the grid asks of the window, over
// a graph core read from a small settings text.
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"
#include "settings_grid/SettingsGridHost.h"

namespace mirvex::test {

// The graph settings every page test starts from: values that the pages
// show rounded (0.123, an angle of four decimals), a face that is not
// installed and a triad position code outside 0 and 1.
inline const char* const kGridSettingsText =
    "[TitleDraw]\n"
    "DrawFlg=1\n"
    "TitleColor=0.5 0.25 0.123\n"
    "Title=Tension test\n"
    "FontName=Uninstalled Sans\n"
    "FontSize=14\n"
    "[BackImageDraw]\n"
    "DrawFlg=1\n"
    "FileName=\n"
    "[AxisDraw]\n"
    "DrawFlg=1\n"
    "PositionType=2\n"
    "LabelX=East\n"
    "LabelY=North\n"
    "LabelZ=Up\n"
    "FontName=Grid Sans\n"
    "FontSize=10\n"
    "LabelColor=0.5 0.5 0.5\n"
    "ColorX=0.9 0.1 0.1\n"
    "ColorY=0.1 0.9 0.1\n"
    "ColorZ=0.1 0.1 0.9\n"
    "[Window]\n"
    "BackColor=0.95 0.9 0.85\n";

class GridTestHost : public SettingsGridHost {
 public:
  // Reads `text` as a settings file of the whole graph; the system settings
  // and font lists are set here, as the document and the draw view would.
  explicit GridTestHost(const std::string& text = kGridSettingsText) {
    WriteBytes(dir_.File("graph.txt"), text);
    // Without data sets the load reports false, but the graph settings are read.
    Core.LoadSettingFile(-1, dir_.File("graph.txt"));
    Core.FontNames = {"Grid Sans", "Grid Serif", "ＭＳ ゴシック"};
    Core.FontSizes = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 44, 48};
    Core.GlVersion = "4.5";
    Core.View.KeyRotationStep = 2.0625;
  }
  CGraphDrawCore* GetCore() override { return NoCore ? nullptr : &Core; }
  void RebuildGraphWithImages() override { Calls.push_back("rebuild"); }
  void InvalidateDrawView() override { Calls.push_back("invalidate"); }
  void RestartTimer() override { Calls.push_back("timer"); }
  void RebuildTree() override { Calls.push_back("tree"); }
  void UpdateTreeCheckStates() override { Calls.push_back("checks"); }
  bool WriteSystemSettings(std::string& message) override {
    Calls.push_back("ini");
    message = IniFailure;
    return IniFailure.empty();
  }
  void ShowWarning(const std::string& text) override { Calls.push_back("box " + text); }
  void DropBackgroundTexture() override { Calls.push_back("drop texture"); }
  bool* FileWatchFlg() override { return &WatchFlg; }
  double* SelectionFrameColor() override { return SelectionColor; }
  void StopAnimation() override { Calls.push_back("stop animation"); }
  void DropPlaneTexture(int plane) override { Calls.push_back("drop plane " + std::to_string(plane)); }
  void RebuildLegendDetailTab() override { Calls.push_back("tab 32"); }
  void RebuildLegendReferenceTab() override { Calls.push_back("tab 31"); }

  std::string File(const std::string& name) const { return dir_.File(name); }
  // A 2 x 2 picture named `good` and a file "broken.png" that is none, in
  // the host's folder.
  void WritePictures(const std::string& good) const {
    ImagePixelBuffer picture;
    picture.Width = picture.Height = 2;
    picture.Pixels.assign(16, 200);
    picture.SetFileName(File(good));
    picture.SaveImagePixels();
    WriteBytes(File("broken.png"), "not a picture");
  }
  // The whole graph's settings text as the core writes it.
  std::string SettingsText() {
    const std::string path = dir_.File("written.txt");
    Core.SaveSettingFile(-1, path);
    return ReadBytes(path);
  }

  CGraphDrawCore Core;
  bool NoCore = false;
  bool WatchFlg = false;
  std::string IniFailure;  // what WriteSystemSettings answers; empty: written
  double SelectionColor[3] = {0.5, 0.5, 1.0};
  std::vector<std::string> Calls;

 private:
  TempDir dir_;
};

}  // namespace mirvex::test
