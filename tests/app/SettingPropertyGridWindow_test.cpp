// The settings grid window in a small frame of its own, over a graph window
// of the program: edits through the property grid reach the graph.
#include "app/SettingPropertyGridWindow.h"

#include <GL/gl.h>
#include <cstring>
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

#include "PaneSession.h"
#include "ViewSession.h"
#include "app/DocumentGridHost.h"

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
  Settle();
  wxPGProperty* title = grid.window->FindRow(0, 1);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetLabel(), "Title");
  const Frame before = Render(s);
  ASSERT_GT(before.Width, 100);

  EXPECT_TRUE(grid.window->ChangePropertyValue(title, wxString("WWWW MMMM WWWW")));
  Settle();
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
  Settle();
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
  Settle();
  EXPECT_EQ(core.Title.Label.FontName, "Face That Is Not Installed");
  EXPECT_TRUE(grid.host.Codes.empty());

  const std::string installed = core.FontNames.back();
  EXPECT_TRUE(grid.window->ChangePropertyValue(face, wxString::FromUTF8(installed)));
  Settle();
  EXPECT_EQ(core.Title.Label.FontName, installed);
  EXPECT_TRUE(grid.window->ChangePropertyValue(size, wxVariant(static_cast<long>(size->GetChoices().Index("20")))));
  Settle();
  EXPECT_EQ(core.Title.Label.FontSize, 20);
  wxPGProperty* colour = grid.window->FindRow(1, 2);
  ASSERT_NE(colour, nullptr);
  wxVariant blue;
  blue << wxColour(0, 0, 255);
  EXPECT_TRUE(grid.window->ChangePropertyValue(colour, blue));
  Settle();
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
  Settle();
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
  Settle();
  wxPGProperty* group = grid.window->FindRow(0, 4);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(grid.window->ChangePropertyValue(group, wxVariant(1L)));
  Settle();
  EXPECT_EQ(data.GroupIndex, 1);
  ASSERT_NE(grid.window->FindRow(1, 4), nullptr);
  EXPECT_FALSE(grid.window->FindRow(1, 4)->IsEnabled());  // the scale factor
  EXPECT_TRUE(grid.window->ChangePropertyValue(grid.window->FindRow(1, 11), wxVariant(0L)));  // "Yes"
  Settle();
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
  Settle();
  wxPGProperty* places = grid.window->FindRow(1, 2, 2);
  ASSERT_NE(places, nullptr);
  EXPECT_FALSE(places->IsEnabled());
  EXPECT_TRUE(grid.window->ChangePropertyValue(grid.window->FindRow(1, 2, 1), wxVariant(2L)));  // real numbers
  Settle();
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
  Settle();
  wxPGProperty* minimum = grid.window->FindRow(0, 0);
  wxPGProperty* autoScale = grid.window->FindRow(0, 18);
  ASSERT_NE(minimum, nullptr);
  ASSERT_NE(autoScale, nullptr);
  EXPECT_TRUE(grid.window->ChangePropertyValue(minimum, wxString("-12345")));
  Settle();
  EXPECT_EQ(core.AxisScales[0].ScaleMin, -12345.0);
  EXPECT_TRUE(grid.window->ChangePropertyValue(autoScale, wxVariant(0L)));  // "Yes"
  Settle();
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
  Settle();
  wxPGProperty* type = grid.window->FindRow(0, 0);
  wxPGProperty* corner = grid.window->FindRow(0, 4, 2, 0);
  ASSERT_NE(type, nullptr);
  ASSERT_NE(corner, nullptr);
  EXPECT_FALSE(grid.window->FindRow(0, 4)->IsVisible());
  EXPECT_FALSE(corner->IsVisible());
  EXPECT_TRUE(grid.window->ChangePropertyValue(type, wxVariant(2L)));  // "Image"
  Settle();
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

// A number row refuses a text that is no number or lies outside its range:
// the old value stays, the graph keeps its value, and one box names the
// row and its range; a good number reaches the graph.
TEST(SettingPropertyGridWindow, NumberRowsRefuseTextsThatAreNoNumberInTheirRange) {
  ViewSession s(DataPath("stl/cube_ascii.stl"));
  ASSERT_TRUE(s.Ready());
  CShapeData& data = s.Doc().GetCore().GetDataAt(0)->Data;
  const struct {
    Language language;
    const char* label;
    const char* message;
  } languages[] = {{Language::English, "Ratio Of Transparency", "Ratio Of Transparency: enter a number from 0 to 1."},
                   {Language::Japanese, "半透明の割合", "半透明の割合: 0 から 1 までの数値を入力してください。"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.label);
    GridFrame grid(s, l.language);
    grid.window->BuildPropertyPage(1000);
    Settle();
    wxPGProperty* ratio = RowLabelled(*grid.window, l.label);
    ASSERT_NE(ratio, nullptr);
    const wxString before = ratio->GetValueAsString();
    const double alpha = data.Draw.SurfaceTranslucentAlpha;
    for (const char* bad : {"abc", "", "0.5x", "2", "-0.1", "1e999"}) {
      SCOPED_TRACE(bad);
      mirvex::test::MessageBoxRecorder boxes;
      EXPECT_FALSE(grid.window->ChangePropertyValue(ratio, wxString(bad)));
      Settle();
      EXPECT_EQ(ratio->GetValueAsString(), before);
      EXPECT_EQ(data.Draw.SurfaceTranslucentAlpha, alpha);
      EXPECT_EQ(boxes.Texts, std::vector<std::string>{l.message});
    }
    mirvex::test::MessageBoxRecorder boxes;
    EXPECT_TRUE(grid.window->ChangePropertyValue(ratio, wxString(" 0.25 ")));
    Settle();
    EXPECT_DOUBLE_EQ(data.Draw.SurfaceTranslucentAlpha, 0.25);
    EXPECT_TRUE(boxes.Texts.empty());
    data.Draw.SurfaceTranslucentAlpha = alpha;
  }
}

}  // namespace
