// The settings grid window in a small frame of its own, over a graph window
// of the program: edits through the property grid reach the graph.
#include "app/SettingPropertyGridWindow.h"

#include <GL/gl.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>

#include <unistd.h>

#include <gtk/gtk.h>

#include <wx/colordlg.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/timer.h>

#include "ChosenFileDialog.h"
#include "PaneSession.h"
#include "TestSupport.h"
#include "ViewSession.h"
#include "app/CommandIds.h"
#include "app/DocumentGridHost.h"
#include "app/FileListTreeModel.h"
#include "app/SettingPagesView.h"

using mirvex::Language;

namespace {

using mirvex::test::DataPath;
using mirvex::test::Frame;
using mirvex::test::Render;
using mirvex::test::Settle;
using mirvex::test::RunningProgram;
using mirvex::test::ViewSession;

// Keeps the changed-setting codes that reach the draw view's rebuild.
class RecordingHost : public DocumentGridHost {
 public:
  using DocumentGridHost::DocumentGridHost;
  void RebuildGraphWithImages() override {
    Codes.push_back(GetCore()->ChangedSettings);
    DocumentGridHost::RebuildGraphWithImages();
  }
  std::vector<std::set<int>> Codes;
};

class GridFrame {
 public:
  GridFrame(ViewSession& s, Language language) : host(&s.Doc()) {
    frame_ = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(420, 520));
    window = new SettingPropertyGridWindow(frame_, language, &host);
    frame_->Show();
  }
  ~GridFrame() { frame_->Destroy(); }
  RecordingHost host;
  SettingPropertyGridWindow* window;

 private:
  wxFrame* frame_;
};


TEST(SettingPropertyGridWindow, TitleEditRedrawsTheTitleAndRecordsItsCode) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  GridFrame grid(s, Language::English);
  grid.window->BuildPropertyPage(50);
  ASSERT_TRUE(Settle());
  wxPGProperty* title = grid.window->FindRow(0, 1);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetLabel(), "Title");
  const Frame before = Render(s);
  ASSERT_GT(before.Width, 100);

  EXPECT_TRUE(grid.window->ChangePropertyValue(title, wxString("WWWW MMMM WWWW")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Title, "WWWW MMMM WWWW");
  ASSERT_EQ(grid.host.Codes.size(), 1u);
  EXPECT_EQ(grid.host.Codes[0], (std::set<int>{50}));
  EXPECT_TRUE(core.ChangedSettings.empty());  // the rebuild consumed it

  // The new title shows near the top edge; the rest of the picture stays.
  const Frame after = Render(s);
  ASSERT_EQ(after.Pixels.size(), before.Pixels.size());
  int changed = 0, changedLow = 0;
  for (int y = 0; y < after.Height; ++y)
    for (int x = 0; x < after.Width; ++x) {
      const size_t i = (size_t(y) * after.Width + x) * 4;
      if (std::memcmp(&after.Pixels[i], &before.Pixels[i], 3) == 0) continue;
      ++changed;
      if (y < after.Height * 6 / 10) ++changedLow;
    }
  EXPECT_GT(changed, 100);
  EXPECT_EQ(changedLow, 0);
}

TEST(SettingPropertyGridWindow, OffListFaceShowsAsTextAndOptionsAndColoursReachTheCore) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_FALSE(core.FontNames.empty());
  core.Title.Label.FontName = "Face That Is Not Installed";
  GridFrame grid(s, Language::Japanese);
  grid.window->BuildPropertyPage(50);
  ASSERT_TRUE(Settle());
  wxPGProperty* face = grid.window->FindRow(1, 0);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetLabel(), wxString::FromUTF8("フォント"));
  EXPECT_NE(dynamic_cast<wxEditEnumProperty*>(face), nullptr);
  EXPECT_EQ(face->GetValueAsString().utf8_string(), "Face That Is Not Installed");
  // The size row is a plain choice of the 21 sizes.
  wxPGProperty* size = grid.window->FindRow(1, 1);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->GetChoices().GetCount(), 21u);

  // A typed text that is no option is refused; the face stays.
  grid.window->ChangePropertyValue(face, wxString("Typed Face"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Label.FontName, "Face That Is Not Installed");
  EXPECT_TRUE(grid.host.Codes.empty());

  const std::string installed = core.FontNames.back();
  EXPECT_TRUE(grid.window->ChangePropertyValue(face, wxString::FromUTF8(installed)));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Label.FontName, installed);
  EXPECT_TRUE(grid.window->ChangePropertyValue(size, wxVariant(static_cast<long>(size->GetChoices().Index("20")))));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Label.FontSize, 20);
  wxPGProperty* colour = grid.window->FindRow(1, 2);
  ASSERT_NE(colour, nullptr);
  wxVariant blue;
  blue << wxColour(0, 0, 255);
  EXPECT_TRUE(grid.window->ChangePropertyValue(colour, blue));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Title.Label.TextColor[0], 0.0);
  EXPECT_EQ(core.Title.Label.TextColor[2], 1.0);
  ASSERT_EQ(grid.host.Codes.size(), 3u);
  for (const std::set<int>& codes : grid.host.Codes) EXPECT_EQ(codes, (std::set<int>{50}));
}

// The OpenGL version row of the system page can be read but not edited.
TEST(SettingPropertyGridWindow, SystemPageShowsTheVersionDisabled) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  GridFrame grid(s, Language::English);
  grid.window->BuildPropertyPage(70);
  ASSERT_TRUE(Settle());
  wxPGProperty* version = grid.window->FindRow(7, 0);
  ASSERT_NE(version, nullptr);
  EXPECT_FALSE(version->IsEnabled());
  EXPECT_EQ(version->GetValueAsString().utf8_string(), s.Doc().GetCore().GlVersion);
  EXPECT_FALSE(s.Doc().GetCore().GlVersion.empty());
  EXPECT_EQ(grid.window->GetPageRoot(0)->GetChildCount(), 8u);
}

// The data page in the window: of two groups of one name the chosen one,
// and the rows an apply enables or disables follow in the window.
TEST(SettingPropertyGridWindow, DataPageChoosesTheGroupByPositionAndFollowsRowStates) {
  ViewSession s(DataPath("csv/ft5_vectors.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.Groups.Entries[0].SetName("Beams");
  core.Groups.AppendGroup(true, "Beams");
  core.RebuildGroupMembers();
  CShapeData& data = core.GetDataAt(0)->Data;
  data.Draw.VectorDraw.VectorSizeType = 0;
  GridFrame grid(s, Language::English);
  grid.window->BuildPropertyPage(1000);
  ASSERT_TRUE(Settle());
  wxPGProperty* group = grid.window->FindRow(0, 4);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(grid.window->ChangePropertyValue(group, wxVariant(1L)));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(data.GroupIndex, 1);
  ASSERT_NE(grid.window->FindRow(1, 4), nullptr);
  EXPECT_FALSE(grid.window->FindRow(1, 4)->IsEnabled());  // the scale factor
  EXPECT_TRUE(grid.window->ChangePropertyValue(grid.window->FindRow(1, 11), wxVariant(0L)));  // "Yes"
  ASSERT_TRUE(Settle());
  EXPECT_EQ(data.Draw.VectorDraw.VectorSizeType, 1);
  EXPECT_TRUE(grid.window->FindRow(1, 4)->IsEnabled());
  EXPECT_FALSE(grid.window->FindRow(1, 2)->IsEnabled());
}

// The marker page's refresh after an apply reaches the window.
TEST(SettingPropertyGridWindow, MarkerPageEnablesDecimalPlacesForRealNumbers) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  GridFrame grid(s, Language::Japanese);
  grid.window->BuildPropertyPage(90);
  ASSERT_TRUE(Settle());
  wxPGProperty* places = grid.window->FindRow(1, 2, 2);
  ASSERT_NE(places, nullptr);
  EXPECT_FALSE(places->IsEnabled());
  EXPECT_TRUE(grid.window->ChangePropertyValue(grid.window->FindRow(1, 2, 1), wxVariant(2L)));  // real numbers
  ASSERT_TRUE(Settle());
  EXPECT_EQ(s.Doc().GetCore().SelectPoints[0].LabelCoordinatePrintValueType, 2);
  EXPECT_TRUE(places->IsEnabled());
  ASSERT_FALSE(grid.host.Codes.empty());
  EXPECT_EQ(grid.host.Codes.back(), (std::set<int>{75}));
}

// After an edit the page's refresh reaches the window: derived values,
// enabled states and shown rows, on rows up to four levels deep.
TEST(SettingPropertyGridWindow, ScaleAndPlaneRefreshesReachTheWindow) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  GridFrame grid(s, Language::English);
  grid.window->BuildPropertyPage(21);
  ASSERT_TRUE(Settle());
  wxPGProperty* minimum = grid.window->FindRow(0, 0);
  wxPGProperty* autoScale = grid.window->FindRow(0, 18);
  ASSERT_NE(minimum, nullptr);
  ASSERT_NE(autoScale, nullptr);
  EXPECT_TRUE(grid.window->ChangePropertyValue(minimum, wxString("-12345")));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -12345.0);
  EXPECT_TRUE(grid.window->ChangePropertyValue(autoScale, wxVariant(0L)));  // "Yes"
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(core.AxisScales[0].AutoScaleFlg);
  EXPECT_FALSE(minimum->IsEnabled());
  // The minimum the rebuild took from the data, as the axis formats it.
  EXPECT_EQ(minimum->GetValueAsString().utf8_string(), core.AxisScales[0].GetScaleMinText([&](double v) {
    return FormatLabelNumber(core.AxisScales[0].ValueLabel, v);
  }));
  EXPECT_NE(core.AxisScales[0].ScaleMin, -12345.0);
  ASSERT_EQ(grid.host.Codes.size(), 2u);
  EXPECT_EQ(grid.host.Codes[1], (std::set<int>{20}));

  core.ScalePlanes[0].PlaneType = 0;
  grid.window->BuildPropertyPage(24);
  ASSERT_TRUE(Settle());
  wxPGProperty* type = grid.window->FindRow(0, 0);
  wxPGProperty* corner = grid.window->FindRow(0, 4, 2, 0);
  ASSERT_NE(type, nullptr);
  ASSERT_NE(corner, nullptr);
  EXPECT_FALSE(grid.window->FindRow(0, 4)->IsVisible());
  EXPECT_FALSE(corner->IsVisible());
  EXPECT_TRUE(grid.window->ChangePropertyValue(type, wxVariant(2L)));  // "Image"
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.ScalePlanes[0].PlaneType, 2);
  EXPECT_TRUE(grid.window->FindRow(0, 4)->IsVisible());
  EXPECT_FALSE(grid.window->FindRow(0, 3)->IsVisible());
  EXPECT_FALSE(grid.window->FindRow(0, 4, 2)->IsVisible());
  EXPECT_TRUE(grid.window->FindRow(0, 4, 0)->IsVisible());  // the file row
  EXPECT_FALSE(corner->IsVisible());
  EXPECT_EQ(grid.host.Codes.back(), (std::set<int>{22}));
}

}  // namespace

namespace {

// The row of a page by its label, at any depth.
wxPGProperty* RowLabelled(SettingPropertyGridWindow& window, const char* label) {
  for (wxPropertyGridIterator it = window.GetPage(0)->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
    if ((*it)->GetLabel().utf8_string() == label) return *it;
  return nullptr;
}

// A number row refuses a text that is no number: the old value stays, the
// graph keeps its value, and one box names the row and what it takes; a
// good number reaches the graph.
TEST(SettingPropertyGridWindow, NumberRowsRefuseTextsThatAreNoNumber) {
  ViewSession s(DataPath("stl/cube_ascii.stl"));
  ASSERT_TRUE(s.Ready());
  CShapeData& data = s.Doc().GetCore().GetDataAt(0)->Data;
  const struct {
    Language language;
    const char* label;
    const char* message;
  } languages[] = {{Language::English, "Ratio Of Transparency", "Ratio Of Transparency: enter a number."},
                   {Language::Japanese, "半透明の割合", "半透明の割合: 数値を入力してください。"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.label);
    GridFrame grid(s, l.language);
    grid.window->BuildPropertyPage(1000);
    ASSERT_TRUE(Settle());
    wxPGProperty* ratio = RowLabelled(*grid.window, l.label);
    ASSERT_NE(ratio, nullptr);
    const wxString before = ratio->GetValueAsString();
    const double alpha = data.Draw.SurfaceTranslucentAlpha;
    for (const char* bad : {"abc", "", "0.5x", "1e999"}) {
      SCOPED_TRACE(bad);
      mirvex::test::MessageBoxRecorder boxes;
      EXPECT_FALSE(grid.window->ChangePropertyValue(ratio, wxString(bad)));
      ASSERT_TRUE(Settle());
      EXPECT_EQ(ratio->GetValueAsString(), before);
      EXPECT_EQ(data.Draw.SurfaceTranslucentAlpha, alpha);
      EXPECT_EQ(boxes.Texts, std::vector<std::string>{l.message});
    }
    mirvex::test::MessageBoxRecorder boxes;
    EXPECT_TRUE(grid.window->ChangePropertyValue(ratio, wxString(" 0.25 ")));
    ASSERT_TRUE(Settle());
    EXPECT_DOUBLE_EQ(data.Draw.SurfaceTranslucentAlpha, 0.25);
    EXPECT_TRUE(boxes.Texts.empty());
    data.Draw.SurfaceTranslucentAlpha = alpha;
  }
}

}  // namespace

namespace {

using mirvex::test::ClickButton;
using mirvex::test::Notebook;
using mirvex::test::SendCommand;

using mirvex::test::SettingsText;

// The row selected as a click selects it, its window raised: its editor,
// which has the keyboard.
wxWindow* OpenEditor(SettingPropertyGridWindow& window, wxPGProperty* row) {
  wxGetTopLevelParent(&window)->Raise();
  window.GetGrid()->SelectProperty(row, true);
  if (!MIRVEX_WAITED(Settle())) return nullptr;
  wxWindow* editor = window.GetGrid()->GetEditorControl();
  if (editor) editor->SetFocus();
  if (!MIRVEX_WAITED(Settle())) return nullptr;
  return editor;
}

// `text` typed into the row's editor over its old text, then `key`
// (Return, Tab) pressed.
bool TypeIntoRow(SettingPropertyGridWindow& window, wxPGProperty* row, const std::string& text,
                 const std::string& key = "Return") {
  if (!OpenEditor(window, row)) return false;
  const bool typed = mirvex::test::Xdo("key ctrl+a BackSpace") && mirvex::test::Xdo("type --delay 10 '" + text + "'");
  if (!MIRVEX_WAITED(Settle())) return false;
  const bool pressed = mirvex::test::Xdo("key " + key);
  if (!MIRVEX_WAITED(Settle())) return false;
  return typed && pressed;
}

// `option` picked in the drop-down list of a choice row, as a click on it
// in the list does.
bool PickInList(SettingPropertyGridWindow& window, wxPGProperty* row, const wxString& option) {
  auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(OpenEditor(window, row));
  if (!combo) return false;
  const int index = combo->FindString(option);
  if (index < 0) return false;
  combo->SetSelection(index);
  wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
  pick.SetEventObject(combo);
  pick.SetInt(index);
  pick.SetString(option);
  combo->GetEventHandler()->ProcessEvent(pick);
  if (!MIRVEX_WAITED(Settle())) return false;
  return true;
}

// The settings pane open at the end of the column; its first grid.
SettingPropertyGridWindow* LastPaneGrid(ViewSession& s) {
  auto* pane = dynamic_cast<CSettingFormView*>(Notebook(s).GetPage(Notebook(s).GetPageCount() - 1));
  return pane ? pane->GetGrid(0) : nullptr;
}

// A face picked in the axis page's Font list or typed with Enter, while the
// stored face is not installed: an installed face is stored, shown and
// saved, any other text is refused and the stored face stays. The pane then
// closes by its button or gives way to another page, and the program runs on
// (the editor's open edit reached a window half destroyed).
TEST(SettingPropertyGridWindow, FacesPickedOrTypedAndThePaneClosedAfterwards) {
  const struct {
    bool typed;
    const char* face;
    bool stored;
  } edits[] = {{false, "DejaVu Serif", true}, {true, "DejaVu Serif", true}, {true, "No Such Face", false}};
  const std::string stored = "Face That Is Not Installed";
  for (const auto& edit : edits)
    for (bool byButton : {true, false}) {
      SCOPED_TRACE(std::string(edit.typed ? "typed " : "picked ") + edit.face + (byButton ? ", closed" : ", Title"));
      const Language language = byButton ? Language::English : Language::Japanese;
      ViewSession s(DataPath("csv/ft1_header.csv"),
                    language == Language::English ? mirvex::test::UseEnglish : std::function<void()>());
      ASSERT_TRUE(s.Ready());
      CGraphDrawCore& core = s.Doc().GetCore();
      for (TextLabelTexture& label : core.Axis.Labels) label.SetFontName(stored);
      ASSERT_TRUE(SendCommand(language == Language::English ? ID_SETTING_AXIS_EN : ID_SETTING_AXIS));
      SettingPropertyGridWindow* grid = LastPaneGrid(s);
      ASSERT_NE(grid, nullptr);
      wxPGProperty* row = grid->FindRow(1, 0);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->GetValueAsString().utf8_string(), stored);
      if (edit.typed)
        ASSERT_TRUE(TypeIntoRow(*grid, row, edit.face));
      else
        ASSERT_TRUE(PickInList(*grid, row, edit.face));
      const std::string expected = edit.stored ? edit.face : stored;
      for (const TextLabelTexture& label : core.Axis.Labels) EXPECT_EQ(label.FontFace, expected);
      EXPECT_EQ(row->GetValueAsString().utf8_string(), expected);
      EXPECT_NE(SettingsText(core).find("[AxisDraw]"), std::string::npos);
      EXPECT_NE(SettingsText(core).find("FontName=" + expected + "\r\n"), std::string::npos);
      if (edit.typed) {
        // The editor is still open with the typed text when the page is
        // built again (as a link request does) and when the pane goes.
        for (int open = 0; open < 2; ++open) {
          OpenEditor(*grid, grid->FindRow(1, 0));
          mirvex::test::Xdo("key ctrl+a BackSpace type " + std::string("'") + edit.face + "x'");
          ASSERT_TRUE(Settle());
          if (open == 0) grid->BuildPropertyPage(40);
          ASSERT_TRUE(Settle());
        }
      }
      if (byButton)
        ClickButton(grid->GetParent()->GetParent(), kCloseButtonId);
      else
        ASSERT_TRUE(SendCommand(ID_SETTING_TITLE));
      ASSERT_TRUE(Settle());
      EXPECT_EQ(core.Axis.Labels[0].FontFace, expected);
      EXPECT_FALSE(mirvex::test::TabClasses(s).empty());
    }
}

}  // namespace

namespace {

using WorkingFolder = mirvex::test::ScopedWorkingFolder;

// The picture rows of the background page and of a scale plane take the
// picture whose path the user typed: it is loaded, the row shows and the
// settings keep its whole path, and a picture of the same name in the
// working folder is not the one taken.
TEST(SettingPropertyGridWindow, PictureRowsKeepTheWholePath) {
  mirvex::test::TempDir folder;
  const std::string chosen = DataPath("vrml/checker.png");  // 2 x 2
  const std::string namesake = mirvex::test::ReadBytes(DataPath("frame/axes_default.png"));  // 320 x 240
  mirvex::test::WriteBytes(folder.File("checker.png"), namesake);
  WorkingFolder working(folder.Path());
  for (int page : {60, 24}) {
    SCOPED_TRACE(page);
    ViewSession s(DataPath("csv/ft1_header.csv"));
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    core.ScalePlanes[0].PlaneType = 2;
    GridFrame grid(s, Language::Japanese);
    grid.window->BuildPropertyPage(page);
    ASSERT_TRUE(Settle());
    wxPGProperty* row = page == 60 ? grid.window->FindRow(0, 1) : grid.window->FindRow(0, 4, 0);
    ASSERT_NE(row, nullptr);
    mirvex::test::MessageBoxRecorder boxes;
    ASSERT_TRUE(TypeIntoRow(*grid.window, row, chosen));
    EXPECT_TRUE(boxes.Texts.empty());
    const ImagePixelBuffer& pixels = page == 60 ? core.BackImage.Pixels : core.ScalePlanes[0].ImagePixels;
    EXPECT_EQ(pixels.Width, 2);
    EXPECT_EQ(pixels.Height, 2);
    EXPECT_EQ(row->GetValueAsString().utf8_string(), chosen);
    EXPECT_EQ(page == 60 ? core.BackImage.FileName : core.ScalePlanes[0].ImageFileName, chosen);
    const std::string text = SettingsText(core);
    const size_t section = text.find(page == 60 ? "[BackImageDraw]" : "[ScalePlaneDrawXY]");
    ASSERT_NE(section, std::string::npos) << text;
    EXPECT_NE(text.find("=" + chosen + "\r\n", section), std::string::npos) << text.substr(section, 400);
  }
}

// A picture row given a file that is no picture says so in one box,
// titled as every other box of the program.
TEST(SettingPropertyGridWindow, APictureThatCannotBeReadSaysSoUnderTheProgramsTitle) {
  mirvex::test::TempDir folder;
  const std::string broken = folder.File("broken.png");
  mirvex::test::WriteBytes(broken, "no picture");
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  GridFrame grid(s, Language::Japanese);
  grid.window->BuildPropertyPage(60);
  ASSERT_TRUE(Settle());
  wxPGProperty* row = grid.window->FindRow(0, 1);
  ASSERT_NE(row, nullptr);
  mirvex::test::MessageBoxRecorder boxes;
  ASSERT_TRUE(TypeIntoRow(*grid.window, row, broken));
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0].rfind("Image Open Error", 0), 0u) << boxes.Texts[0];
  EXPECT_EQ(boxes.Titles[0], "MirvexPlus");
}

// The settings pane open at the end of the column.
CSettingFormView* LastPane(ViewSession& s) {
  return dynamic_cast<CSettingFormView*>(Notebook(s).GetPage(Notebook(s).GetPageCount() - 1));
}

// The picture rows of the background page and of a scale plane of type
// "Image", reached from their panes: "..." clicked, a picture in another
// folder chosen in the file dialog. That picture is loaded (not the one of
// the same name in the working folder), the row shows and the settings keep
// its whole path.
TEST(SettingPropertyGridWindow, PictureChosenInTheFileDialogIsLoadedByItsWholePath) {
  mirvex::test::TempDir working, pictures;
  const std::string chosen = pictures.File("checker.png");
  mirvex::test::WriteBytes(chosen, mirvex::test::ReadBytes(DataPath("vrml/checker.png")));  // 2 x 2
  mirvex::test::WriteBytes(working.File("checker.png"),
                           mirvex::test::ReadBytes(DataPath("frame/axes_default.png")));  // 320 x 240
  WorkingFolder inWorking(working.Path());
  const struct {
    int command;
    int tab;
    int row[3];  // the file row's position
    const char* section;
    const char* key;
  } rows[] = {{ID_SETTING_BACK_GROUND_EN, 0, {0, 1, -1}, "[BackImageDraw]", "FileName"},
              {ID_SETTING_SCALE_EN, 4, {0, 4, 0}, "[ScalePlaneDrawXY]", "ImageFileName"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.section);
    ViewSession s(DataPath("csv/ft1_header.csv"), mirvex::test::UseEnglish);
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    ASSERT_TRUE(SendCommand(r.command));
    CSettingFormView* pane = LastPane(s);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetTabCtrl(), nullptr);
    pane->GetTabCtrl()->SetSelection(r.tab);
    ASSERT_TRUE(Settle());
    SettingPropertyGridWindow& grid = *pane->GetGrid(r.tab);
    if (r.tab == 4) {
      ASSERT_TRUE(PickInList(grid, grid.FindRow(0, 0), "Image"));
    }
    wxPGProperty* row = grid.FindRow(r.row[0], r.row[1], r.row[2]);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->IsVisible());
    ASSERT_NE(OpenEditor(grid, row), nullptr);
    wxWindow* button = grid.GetGrid()->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    const wxPoint at = button->GetScreenPosition() + button->GetSize() / 2;
    mirvex::test::ChosenFileDialog dialog(chosen);
    ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
    EXPECT_TRUE(s.Program().PumpUntil([&] { return dialog.Closed; }, 2 * mirvex::test::kStateWait));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dialog.Titles, std::vector<std::string>{"Image File"});
    EXPECT_TRUE(dialog.Boxes.empty());
    const ImagePixelBuffer& pixels = r.tab == 0 ? core.BackImage.Pixels : core.ScalePlanes[0].ImagePixels;
    EXPECT_EQ(pixels.Width, 2);
    EXPECT_EQ(pixels.Height, 2);
    EXPECT_EQ(row->GetValueAsString().utf8_string(), chosen);
    EXPECT_EQ(r.tab == 0 ? core.BackImage.FileName : core.ScalePlanes[0].ImageFileName, chosen);
    const std::string text = SettingsText(core);
    const size_t section = text.find(std::string(r.section) + "\r\n");
    ASSERT_NE(section, std::string::npos) << text;
    const size_t next = text.find("\r\n[", section);
    EXPECT_LT(text.find(std::string("\r\n") + r.key + "=" + chosen + "\r\n", section), next)
        << text.substr(section, next - section);
  }
}

// The colour list of a colour row speaks the grid's language, its last
// entry opens the colour dialog, and a colour picked in it reaches the
// graph.
TEST(SettingPropertyGridWindow, ColourListsInTheGridsLanguage) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  const struct {
    Language language;
    const char* red;
    const char* dialog;
  } languages[] = {{Language::Japanese, "赤", "その他の色"}, {Language::English, "Red", "Other Colors"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(mirvex::LanguageName(l.language));
    core.Title.Label.TextColor[0] = core.Title.Label.TextColor[1] = core.Title.Label.TextColor[2] = 0.0;
    GridFrame grid(s, l.language);
    grid.window->BuildPropertyPage(50);
    ASSERT_TRUE(Settle());
    wxPGProperty* colour = grid.window->FindRow(1, 2);
    ASSERT_NE(colour, nullptr);
    const wxPGChoices& choices = colour->GetChoices();
    ASSERT_GT(choices.GetCount(), 10u);
    EXPECT_EQ(choices.GetLabel(choices.GetCount() - 1).utf8_string(), l.dialog);
    for (unsigned i = 0; l.language == Language::Japanese && i < choices.GetCount(); ++i) {
      const std::string label = choices.GetLabel(i).utf8_string();
      EXPECT_TRUE(std::none_of(label.begin(), label.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
          << label;
    }
    ASSERT_TRUE(PickInList(*grid.window, colour, wxString::FromUTF8(l.red)));
    EXPECT_EQ(core.Title.Label.TextColor[0], 1.0);
    EXPECT_EQ(core.Title.Label.TextColor[1], 0.0);
    mirvex::test::MessageBoxRecorder dialogs;
    dialogs.Answer = wxID_CANCEL;
    PickInList(*grid.window, colour, wxString::FromUTF8(l.dialog));
    EXPECT_EQ(dialogs.Texts, std::vector<std::string>{"(dialog)"});
    EXPECT_EQ(core.Title.Label.TextColor[0], 1.0);
  }
}

}  // namespace

namespace {

// Message boxes shown as they are, each closed by a Return the user presses;
// their texts. By default once the box is on the screen and holds the
// keyboard, and the program has handled what that caused (the window that
// lost the keyboard commits its edit once more). `AtOnce`: the moment the box
// is mapped, the keyboard given to it, before the program has handled
// anything its showing caused (a user quick on the key, or a program that
// answers boxes).
class ShownBoxes : public wxModalDialogHook {
 public:
  enum Answer { OnceSettled, AtOnce };
  explicit ShownBoxes(Answer answer = OnceSettled) : answer_(answer) { Register(); }
  ~ShownBoxes() override {
    Unregister();
    *open_ = nullptr;
  }
  std::vector<std::string> Texts;
  size_t Closed = 0;  // boxes closed

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    Texts.push_back(box ? box->GetMessage().utf8_string() : std::string("(dialog)"));
    if (Texts.size() > 4) return wxID_OK;  // a box that keeps coming back is counted, not shown
    *open_ = dialog;
    // The box's own window exists only once it is shown.
    mirvex::test::KeysOnceReady([open = open_, answer = answer_]() -> std::optional<bool> {
      if (!*open) return std::nullopt;
      auto* window = static_cast<GtkWidget*>((*open)->GetHandle());
      if (!window || !gtk_widget_get_mapped(window)) return false;
      if (answer == AtOnce)
        return mirvex::test::Xdo("windowfocus --sync " +
                                 std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(window))));
      // The toolkit tells the window that had the keyboard only at idle time.
      wxWindow* focus = wxWindow::FindFocus();
      return gtk_window_is_active(GTK_WINDOW(window)) &&
             (!focus || wxGetTopLevelParent(focus) != wxTheApp->GetTopWindow()) && !wxTheApp->HasPendingEvents() &&
             !g_main_context_pending(nullptr);
    }, "Return");
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog != *open_) return;
    *open_ = nullptr;
    ++Closed;
  }

 private:
  Answer answer_;
  std::shared_ptr<wxDialog*> open_ = std::make_shared<wxDialog*>(nullptr);
};

// A text that is no number, committed by Enter, by Tab, by a click on
// another row or by a click on the graph, shows one box, and the row keeps
// its value.
TEST(SettingPropertyGridWindow, ARefusedNumberShowsOneBoxHoweverItIsCommitted) {
  // The box takes the keyboard only under a window manager: this test's
  // display has one in every pass.
  ::setenv("MIRVEX_TEST_WINDOW_MANAGER", "openbox", 0);
  ASSERT_TRUE(mirvex::test::PrivateDisplay::Use());
  ViewSession s(DataPath("csv/ft1_header.csv"), mirvex::test::UseEnglish);
  ASSERT_TRUE(s.Ready());
  ASSERT_TRUE(SendCommand(ID_SETTING_SYSTEM_EN));
  SettingPropertyGridWindow* grid = LastPaneGrid(s);
  ASSERT_NE(grid, nullptr);
  wxPGProperty* angle = RowLabelled(*grid, "Keyboard Rotation Angle");
  ASSERT_NE(angle, nullptr);
  const wxString before = angle->GetValueAsString();
  const double delta = s.Camera().KeyRotationStep;
  for (const char* commit : {"Return", "Tab", "click", "view"}) {
    SCOPED_TRACE(commit);
    ShownBoxes boxes;
    if (std::string(commit) == "view") {
      ASSERT_TRUE(TypeIntoRow(*grid, angle, "abc", "End"));
      ASSERT_TRUE(mirvex::test::Xdo("mousemove " + s.At(0, 0) + " click 1"));
      ASSERT_TRUE(Settle());
    } else if (std::string(commit) == "click") {
      ASSERT_TRUE(TypeIntoRow(*grid, angle, "abc", "End"));
      wxPropertyGrid* pg = grid->GetGrid();
      const wxRect other = pg->GetPropertyRect(angle->GetParent(), angle->GetParent());
      const wxPoint at = pg->ClientToScreen(wxPoint(other.x + 20, other.y + other.height / 2 - pg->GetScrollPos(wxVERTICAL)));
      ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
      ASSERT_TRUE(Settle());
    } else {
      ASSERT_TRUE(TypeIntoRow(*grid, angle, "abc", commit));
    }
    ASSERT_TRUE(s.Program().PumpUntil([&] { return boxes.Closed > 0; })) << "no box showed and was closed";
    ASSERT_TRUE(Settle());  // a second box would show now
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Keyboard Rotation Angle: enter a number."});
    EXPECT_EQ(angle->GetValueAsString(), before);
    EXPECT_EQ(s.Camera().KeyRotationStep, delta);
  }
  // The scale's minimum takes only a number too.
  CGraphDrawCore& core = s.Doc().GetCore();
  GridFrame scale(s, Language::English);
  scale.window->BuildPropertyPage(21);
  ASSERT_TRUE(Settle());
  wxPGProperty* minimum = scale.window->FindRow(0, 0);
  ASSERT_NE(minimum, nullptr);
  const double low = core.AxisScales[0].ScaleMin;
  for (const char* commit : {"Return", "Tab"}) {
    SCOPED_TRACE(commit);
    mirvex::test::MessageBoxRecorder boxes;
    ASSERT_TRUE(TypeIntoRow(*scale.window, minimum, "abc", commit));
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0].rfind(minimum->GetLabel().utf8_string() + ": enter a number.", 0), 0u);
    EXPECT_EQ(core.AxisScales[0].ScaleMin, low);
  }
}

// A refused number's box closed the moment it shows does not come back:
// one box per refusal. A refusal of a new edit, the same text typed again
// or another text, shows its own box; the row and the graph keep their
// value.
TEST(SettingPropertyGridWindow, ARefusedNumbersBoxClosedAtOnceDoesNotComeBack) {
  ViewSession s(DataPath("stl/cube_ascii.stl"), mirvex::test::UseEnglish);
  ASSERT_TRUE(s.Ready());
  s.Doc().OpenSettingPage(TreeSettingPage::ShapeData, 0);
  ASSERT_TRUE(Settle());
  SettingPropertyGridWindow* grid = LastPaneGrid(s);
  ASSERT_NE(grid, nullptr);
  wxPGProperty* ratio = RowLabelled(*grid, "Ratio Of Transparency");
  ASSERT_NE(ratio, nullptr);
  const wxString before = ratio->GetValueAsString();
  const double& alpha = s.Doc().GetCore().GetDataAt(0)->Data.Draw.SurfaceTranslucentAlpha;
  const double alphaBefore = alpha;
  ShownBoxes boxes(ShownBoxes::AtOnce);
  size_t refusals = 0;
  for (const char* typed : {"abc", "abc", "xyz"}) {
    SCOPED_TRACE(std::string(typed) + ", refusal " + std::to_string(refusals + 1));
    ASSERT_TRUE(TypeIntoRow(*grid, ratio, typed));
    ++refusals;
    ASSERT_TRUE(s.Program().PumpUntil([&] { return boxes.Closed >= refusals; })) << "no box showed and was closed";
    ASSERT_TRUE(Settle());  // a box coming back shows now
    EXPECT_EQ(boxes.Texts, std::vector<std::string>(refusals, "Ratio Of Transparency: enter a number."));
    EXPECT_EQ(ratio->GetValueAsString(), before);
    EXPECT_EQ(alpha, alphaBefore);
  }
}

// Numbers out of a row's range, or of another kind than the row keeps, are
// clamped or rounded as each page says, without a box: typed into the rows
// and committed with Enter or Tab.
TEST(SettingPropertyGridWindow, TypedNumbersAreClampedOrRoundedAsThePageSays) {
  const struct Case {
    const char* file;
    int page;
    const char* label;  // the row's English label
    const char* typed;
    std::function<double(CGraphDrawCore&)> stored;
    double expected;
    const char* shown;  // after the refresh or the next build; "" not checked
    const char* key = "Return";  // that commits the typed text
  } cases[] = {
      {"stl/cube_ascii.stl", 1000, "Ratio Of Transparency", "5",
       [](CGraphDrawCore& c) { return c.GetDataAt(0)->Data.Draw.SurfaceTranslucentAlpha; }, 1.0, "1.00"},
      {"stl/cube_ascii.stl", 1000, "Ratio Of Transparency", "5",
       [](CGraphDrawCore& c) { return c.GetDataAt(0)->Data.Draw.SurfaceTranslucentAlpha; }, 1.0, "1.00", "Tab"},
      {"stl/cube_ascii.stl", 1000, "Ratio Of Transparency", "0",
       [](CGraphDrawCore& c) { return c.GetDataAt(0)->Data.Draw.SurfaceTranslucentAlpha; }, 0.00001, "0.00"},
      {"csv/ft24_ellipses.csv", 1000, "Major Axis Subdivisions", "2.5",
       [](CGraphDrawCore& c) { return double(c.GetDataAt(0)->Data.Draw.EllipseDraw.MajorAxisSubdivisions); }, 5,
       "5"},
      {"csv/ft1_header.csv", 30, "Number Of Divisions (2–512)", "600",
       [](CGraphDrawCore& c) { return double(c.Legends.Legends[0].Scale.ColorCount); }, 512, "512"},
      {"csv/ft1_header.csv", 30, "Number Of Divisions (2–512)", "600",
       [](CGraphDrawCore& c) { return double(c.Legends.Legends[0].Scale.ColorCount); }, 512, "512", "Tab"},
      {"csv/ft1_header.csv", 30, "Number Of Divisions (2–512)", " -3",
       [](CGraphDrawCore& c) { return double(c.Legends.Legends[0].Scale.ColorCount); }, 2, "2"},
      {"csv/ft1_header.csv", 90, "Size (%)", "abc",
       [](CGraphDrawCore& c) { return c.SelectPoints[0].MarkerSize; }, 1.0, ""},
      {"csv/ft1_header.csv", 21, "Number Of Scale Divisions", "7.6",
       [](CGraphDrawCore& c) { return c.AxisScales[0].ScaleCountStep; }, 7.6, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.typed + " " + c.key);
    ViewSession s(DataPath(c.file), mirvex::test::UseEnglish);
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    if (c.page == 21) core.AxisScales[0].ScaleInputTypeStep = 1;  // "Number Of Divisions"
    GridFrame grid(s, Language::English);
    grid.window->BuildPropertyPage(c.page);
    ASSERT_TRUE(Settle());
    wxPGProperty* row = RowLabelled(*grid.window, c.label);
    ASSERT_NE(row, nullptr);
    mirvex::test::MessageBoxRecorder boxes;
    ASSERT_TRUE(TypeIntoRow(*grid.window, row, c.typed, c.key));
    EXPECT_TRUE(boxes.Texts.empty());
    EXPECT_DOUBLE_EQ(c.stored(core), c.expected);
    if (*c.shown) {
      grid.window->BuildPropertyPage(c.page);
      ASSERT_TRUE(Settle());
      row = RowLabelled(*grid.window, c.label);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->GetValueAsString().utf8_string(), c.shown);
    }
  }
}

}  // namespace

namespace {

// A colour row opened by its page's ribbon command shows the graph's colour,
// by its name in the list and as its swatch, in both languages; so does a
// colour row rebuilt on a page already open.
TEST(SettingPropertyGridWindow, ColourRowsShowTheGraphsColours) {
  struct Row {
    int Command, Prop, Sub;
    wxColour Shown;
    const char* English;
    const char* Japanese;
  };
  const Row rows[] = {{ID_SETTING_BACK_GROUND, 1, 0, *wxWHITE, "White", "白"},
                      {ID_SETTING_SELECT, 0, 0, *wxRED, "Red", "赤"},
                      {ID_SETTING_TITLE, 1, 2, *wxBLUE, "Blue", "青"}};
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft1_header.csv"),
                  language == Language::English ? mirvex::test::UseEnglish : std::function<void()>());
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    core.Title.Label.TextColor[0] = core.Title.Label.TextColor[1] = 0.0;
    core.Title.Label.TextColor[2] = 1.0;
    for (const Row& r : rows) {
      SCOPED_TRACE(r.English);
      RunningProgram::SendMenuCommand(language == Language::Japanese ? r.Command : CommandTwins(r.Command).back());
      ASSERT_TRUE(Settle());
      SettingPropertyGridWindow* grid = LastPaneGrid(s);
      ASSERT_NE(grid, nullptr);
      for (int build = 0; build < 2; ++build) {
        wxPGProperty* row = grid->FindRow(r.Prop, r.Sub);
        ASSERT_NE(row, nullptr);
        wxColour colour;
        colour << row->GetValue();
        EXPECT_EQ(colour.GetRGB(), r.Shown.GetRGB());
        EXPECT_EQ(row->GetValueAsString().utf8_string(), language == Language::Japanese ? r.Japanese : r.English);
        grid->BuildPropertyPage(grid->Grid().PageKind);
        ASSERT_TRUE(Settle());
      }
    }
  }
}

// Each colour dialog as GTK shows it: its title and the colour it starts
// from; it is then cancelled.
class ColourDialogSeen : public wxModalDialogHook {
 public:
  ColourDialogSeen() { Register(); }
  ~ColourDialogSeen() override { Unregister(); }
  std::string Title;
  unsigned long Start = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (!dynamic_cast<wxColourDialog*>(dialog)) return wxID_NONE;
    dialog->CallAfter([this, dialog] {
      Title = gtk_window_get_title(GTK_WINDOW(dialog->GetHandle()));
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      GtkWidget* chooser = gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dialog->GetHandle()));
      GdkRGBA rgba;
      gtk_color_selection_get_current_rgba(GTK_COLOR_SELECTION(chooser), &rgba);
      G_GNUC_END_IGNORE_DEPRECATIONS
      auto byte = [](double c) { return static_cast<unsigned char>(c * 255 + 0.5); };
      Start = wxColour(byte(rgba.red), byte(rgba.green), byte(rgba.blue)).GetRGB();
      dialog->EndModal(wxID_CANCEL);
    });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

// A click on the button of a colour row opens the colour dialog titled in
// the interface's language, starting from the row's colour.
TEST(SettingPropertyGridWindow, ColourDialogTitledInTheInterfacesLanguage) {
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft1_header.csv"),
                  language == Language::English ? mirvex::test::UseEnglish : std::function<void()>());
    ASSERT_TRUE(s.Ready());
    RunningProgram::SendMenuCommand(language == Language::Japanese ? ID_SETTING_BACK_GROUND
                                                                   : CommandTwins(ID_SETTING_BACK_GROUND).back());
    ASSERT_TRUE(Settle());
    SettingPropertyGridWindow* grid = LastPaneGrid(s);
    ASSERT_NE(grid, nullptr);
    wxPGProperty* row = grid->FindRow(1, 0);  // the background colour, white
    ASSERT_NE(row, nullptr);
    ASSERT_NE(OpenEditor(*grid, row), nullptr);
    wxWindow* button = grid->GetGrid()->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    ColourDialogSeen seen;
    const wxRect at = button->GetScreenRect();
    ASSERT_TRUE(s.Send("mousemove " + std::to_string(at.x + at.width / 2) + " " + std::to_string(at.y + at.height / 2) +
                       " click 1"));
    EXPECT_TRUE(s.Program().PumpUntil([&] { return !seen.Title.empty(); }));
    EXPECT_EQ(seen.Title, language == Language::Japanese ? "色の設定" : "Color");
    EXPECT_EQ(seen.Start, wxWHITE->GetRGB());
  }
}

}  // namespace

namespace {

// Text typed into a row and left open (no Enter, no click elsewhere) is
// kept when the pane closes by a click on its × or gives way to another
// page from the ribbon: the X label reaches the graph and its settings. A
// text that a number row refuses shows its one box, the pane still closes
// and the row's setting stays.
TEST(SettingPropertyGridWindow, TypedEditsAreKeptWhenThePaneCloses) {
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "closed by its button" : "the Title page opened");
    ViewSession s(DataPath("csv/ft1_header.csv"), mirvex::test::UseEnglish);
    ASSERT_TRUE(s.Ready());
    CGraphDrawCore& core = s.Doc().GetCore();
    auto closePane = [&](SettingPropertyGridWindow& grid) {
      if (byButton) {
        wxWindow* close = grid.GetParent()->GetParent()->FindWindow(kCloseButtonId);
        ASSERT_NE(close, nullptr);
        const wxRect r = close->GetScreenRect();
        ASSERT_TRUE(mirvex::test::Xdo("mousemove " + std::to_string(r.x + r.width / 2) + " " +
                                      std::to_string(r.y + r.height / 2) + " click 1"));
      } else {
        ASSERT_TRUE(SendCommand(ID_SETTING_TITLE_EN));
      }
      for (int i = 0; i < 10; ++i) ASSERT_TRUE(Settle());
    };
    auto paneOpen = [&](const char* name) {
      const std::vector<std::string> tabs = mirvex::test::TabClasses(s);
      return std::find(tabs.begin(), tabs.end(), name) != tabs.end();
    };
    mirvex::test::MessageBoxRecorder boxes;
    ASSERT_TRUE(SendCommand(ID_SETTING_AXIS_EN));
    SettingPropertyGridWindow* axis = LastPaneGrid(s);
    ASSERT_NE(axis, nullptr);
    wxPGProperty* label = RowLabelled(*axis, "X-Label");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(TypeIntoRow(*axis, label, "Easting m", "End"));
    closePane(*axis);
    EXPECT_FALSE(paneOpen("CSettingAxisFormView"));
    EXPECT_NE(SettingsText(core).find("LabelX=Easting m\r\n"), std::string::npos);
    EXPECT_TRUE(boxes.Texts.empty());

    ASSERT_TRUE(SendCommand(ID_SETTING_SYSTEM_EN));
    SettingPropertyGridWindow* system = LastPaneGrid(s);
    ASSERT_NE(system, nullptr);
    wxPGProperty* angle = RowLabelled(*system, "Keyboard Rotation Angle");
    ASSERT_NE(angle, nullptr);
    const double step = s.Camera().KeyRotationStep;
    ASSERT_TRUE(TypeIntoRow(*system, angle, "abc", "End"));
    closePane(*system);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Settle());
    EXPECT_FALSE(paneOpen("CSettingSystemFormView"));
    EXPECT_EQ(boxes.Texts, std::vector<std::string>{"Keyboard Rotation Angle: enter a number."});
    EXPECT_EQ(s.Camera().KeyRotationStep, step);
  }
}

}  // namespace

namespace {

// The title's size typed into its row and committed with Enter: a listed
// size and one between the listed ones are taken and shown, as a picked one
// is; a size outside the list's range (5 to 48) and a text that is no
// number leave the size as it was.
TEST(SettingPropertyGridWindow, ATypedTextSizeWithinTheListIsTaken) {
  ViewSession s(DataPath("csv/ft1_header.csv"), mirvex::test::UseEnglish);
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_TRUE(SendCommand(ID_SETTING_TITLE_EN));
  SettingPropertyGridWindow* grid = LastPaneGrid(s);
  ASSERT_NE(grid, nullptr);
  const struct {
    const char* typed;
    int size;
  } cases[] = {{"18", 18}, {"17", 17}, {"5", 5}, {"48", 48}, {"60", 48}, {"4", 48}, {"abc", 48}, {"36", 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    mirvex::test::MessageBoxRecorder boxes;
    wxPGProperty* row = RowLabelled(*grid, "Text Size");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(TypeIntoRow(*grid, row, c.typed));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Settle());
    EXPECT_EQ(core.Title.Label.FontSize, c.size);
    EXPECT_EQ(RowLabelled(*grid, "Text Size")->GetValueAsString().utf8_string(), std::to_string(c.size));
    EXPECT_TRUE(boxes.Texts.empty());
  }
}

}  // namespace
