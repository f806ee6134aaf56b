// The model export settings dialog: its values and texts without the toolkit,
// then the dialog and the save command on a private display.
#include <filesystem>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "IniTestFolders.h"
#include "PickedSaveType.h"
#include "PrivateDisplay.h"
#include "ProgramHarness.h"
#include "TestSupport.h"
#include "app/CommandIds.h"
#include "app/GeometryModelSettingDialog.h"
#include "core/CGraphDrawCore.h"
#include "core/Translator.h"
#include "files/CIniFile.h"

namespace {

using mirvex::test::DataPath;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RunningProgram;

TEST(GeometryModelSettingModel, PresetTextsAndValuesReadBack) {
  for (bool triad : {false, true}) {
    const ModelExportSettings preset = GeometryModelSettingModel::Preset(triad);
    EXPECT_EQ(preset.AxesOutput, triad);
    const std::array<std::string, 5> texts = GeometryModelSettingModel::FormatEditTexts(preset);
    EXPECT_EQ(texts, (std::array<std::string, 5>{"100", "100", "-1.200", "-1.200", "-1.200"}));
    EXPECT_EQ(preset.ToList(), (std::vector<double>{1.0, triad ? 1.0 : 0.0, 1.0, -1.2, -1.2, -1.2}));
  }
  // Percentages become factors, positions stay as typed, no number is 0,
  // nothing is range-checked.
  const ModelExportSettings read =
      GeometryModelSettingModel::ReadEditTexts({L"150", L"abc", L"-2.5", L"0", L"1e3"}, false);
  EXPECT_EQ(read.ToList(), (std::vector<double>{1.5, 0.0, 0.0, -2.5, 0.0, 1000.0}));
  EXPECT_EQ(GeometryModelSettingModel::FormatEditTexts(read)[0], "150");
  for (int key : {13, 27}) EXPECT_TRUE(GeometryModelSettingModel::SwallowsKey(key));
  for (int key : {9, 32, 65}) EXPECT_FALSE(GeometryModelSettingModel::SwallowsKey(key));
  EXPECT_EQ(GetGeometryModelDialogTexts(mirvex::Language::English).Title, "Save 3D Model");
  EXPECT_EQ(GetGeometryModelDialogTexts(mirvex::Language::Japanese).Output, "出力する");
}

// Only a graph whose data sets all have lines or faces, or one that draws
// vectors, can be exported; an empty graph passes.
TEST(GeometryModelSettingModel, UnsupportedData) {
  CGraphDrawCore core;
  EXPECT_TRUE(CanExportModel(core));
  ASSERT_TRUE(core.LoadDataFile(DataPath("stl/cube_ascii.stl"), nullptr, false));
  EXPECT_TRUE(CanExportModel(core));
  ASSERT_TRUE(core.LoadDataFile(DataPath("xyz/named_tabs.xyz"), nullptr, false));
  for (int i = 0; i < 2; ++i) core.GetDataAt(i)->Data.Draw.VectorDraw.VectorType = 0;
  EXPECT_FALSE(CanExportModel(core));
  core.GetDataAt(0)->Data.Draw.VectorDraw.VectorType = 1;
  EXPECT_TRUE(CanExportModel(core));
}

class GeometryModelSettingDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mirvex::test::PrivateDisplay::Use()); }
  mirvex::test::IniTestFolders folders_;
};

// The dialog opens on the presets; its key filter stops Enter and Escape
// before the dialog's own handling (default button, Cancel); OK reads the
// fields.
TEST_F(GeometryModelSettingDialogTest, EnterIsSwallowedAndOkReadsTheFields) {
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  for (bool triad : {false, true}) {
    CGeometryModelSettingDialog dialog(wxTheApp->GetTopWindow(), GeometryModelSettingModel::Preset(triad),
                                       mirvex::Language::English);
    auto* thickness = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(kModelLineThicknessEdit));
    auto* axes = dynamic_cast<wxCheckBox*>(dialog.FindWindow(kModelAxesOutputCheck));
    ASSERT_TRUE(thickness && axes);
    EXPECT_EQ(axes->GetValue(), triad);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(kModelAxisPositionZEdit))->GetValue(), "-1.200");
    // The filter itself: Enter and Escape stop, other keys go on.
    for (int key : {int{WXK_RETURN}, int{WXK_NUMPAD_ENTER}, int{WXK_ESCAPE}, int{'A'}})
      EXPECT_EQ(mirvex::test::KeyPassesOn(dialog, key), key == 'A') << key;
    dialog.CallAfter([&] {
      thickness->ChangeValue("150");
      axes->SetValue(!triad);
      wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
      ok.SetEventObject(&dialog);
      dialog.GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetValues().ToList(), (std::vector<double>{1.5, triad ? 0.0 : 1.0, 1.0, -1.2, -1.2, -1.2}));
  }
}

// The command: "Unsupported Data" for points only; a cancelled file dialog
// writes no file but keeps its state.
TEST_F(GeometryModelSettingDialogTest, CommandRefusesOrCancels) {
  RunningProgram program({});
  ASSERT_TRUE(program.Started());
  Translator translator;
  translator.Language = mirvex::Language::English;
  translator.BuildTable();
  CGraphDrawCore core;
  ASSERT_TRUE(core.LoadDataFile(DataPath("xyz/named_tabs.xyz"), nullptr, false));
  core.GetDataAt(0)->Data.Draw.VectorDraw.VectorType = 0;
  bool saved = false;
  {
    MessageBoxRecorder boxes;
    std::vector<std::string> messages;
    const CommandResult result = RunModelExportCommand(wxTheApp->GetTopWindow(), core, translator, messages);
    EXPECT_FALSE(result.Ok);
    saved = saved || (result.Steps & kCommandRefreshTree);
    EXPECT_EQ(messages, std::vector<std::string>{"Unsupported Data"});
    EXPECT_TRUE(boxes.Texts.empty());
  }
  core.GetDataAt(0)->Data.Draw.VectorDraw.VectorType = 1;
  {
    MessageBoxRecorder boxes;
    boxes.Answer = wxID_CANCEL;
    std::vector<std::string> messages;
    const CommandResult result = RunModelExportCommand(wxTheApp->GetTopWindow(), core, translator, messages);
    EXPECT_FALSE(result.Ok);
    saved = saved || (result.Steps & kCommandRefreshTree);
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"(dialog)"});
    EXPECT_TRUE(messages.empty());
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(CIniFile().GetInt("Save3dModel", "FilterIndex", 0), 1);
}

}  // namespace

namespace {

// Save 3D Model through its menu command and GTK's chooser: a drawing of
// surfaces alone (nothing a model holds) is refused once the file is
// chosen, before the options are asked, and no file is written; a drawing
// of curves asks its options and writes the model.
TEST_F(GeometryModelSettingDialogTest, NothingToHoldIsRefusedBeforeTheOptions) {
  const struct {
    const char* drawing;
    std::vector<std::string> boxes;
    bool written;
  } cases[] = {{"sphere", {"Save Error\nCan't save sphere.glb: the graph shows nothing that a 3-D model can hold."}, false},
               {"bspline_curve", {"(dialog)"}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawing);
    // The chooser offers the drawing's name in its folder (no folder kept).
    mirvex::test::IniTestFolders folders;
    mirvex::test::TempDir dir;
    const std::string drawing = dir.File(std::string(c.drawing) + ".igs");
    mirvex::test::WriteBytes(drawing, mirvex::test::ReadBytes(DataPath("iges/" + std::string(c.drawing) + ".igs")));
    mirvex::test::PickedSaveType chooser(1);
    RunningProgram program({drawing});
    ASSERT_TRUE(program.FirstWindowWithData(1));
    ASSERT_TRUE(RunningProgram::SendMenuCommand(ID_FILE_SAVE_MODEL_EN));
    EXPECT_EQ(chooser.NameAfterPick, std::string(c.drawing) + ".glb");
    EXPECT_EQ(chooser.Boxes, c.boxes);
    EXPECT_EQ(std::filesystem::exists(dir.File(std::string(c.drawing) + ".glb")), c.written);
  }
}

}  // namespace
