// The memo pane in a graph window: a new memo takes over the last memo's
// style, every change reaches the memo, the picture and the settings text
// written afterwards; Close asks about an empty input memo; Enter in the
// text inserts a line break; a keystroke leaves the view section's cut as
// it was; Edit in a memo's menu opens the pane on that memo.
#include "app/MemoPane.h"

#include <chrono>
#include <cmath>
#include <climits>
#include <cstring>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "app/CommandIds.h"
#include "app/ViewSectionPane.h"
#include "platform/FontLayer.h"
#include "util/StringHelpers.h"
#include "PilGlyphs.h"
#include "PaneSession.h"
#include "TestSupport.h"

namespace {

using mirvex::test::ClickButton;
using mirvex::test::DataPath;
using mirvex::test::Frame;
using mirvex::test::MessageBoxRecorder;
using mirvex::test::RecordMenus;
using mirvex::test::RunningProgram;
using mirvex::test::ReadBytes;
using mirvex::test::Render;
using mirvex::test::Settle;
using mirvex::test::TabClasses;
using mirvex::test::Tabs;
using mirvex::test::TempDir;
using mirvex::test::ViewSession;
using mirvex::test::Xdo;
using mirvex::test::SendCommand;
using mirvex::Language;

constexpr int kTextId = 1088;

wxTextCtrl* TextOf(wxWindow* pane) { return dynamic_cast<wxTextCtrl*>(pane->FindWindow(kTextId)); }

// A styled memo as the last one of the list.
MemoData StyledMemo() {
  MemoData m;
  m.MemoType = 0;
  m.TextFontSize = 20;
  m.TextColor[0] = 1.0;
  m.FrameEdgeColor[1] = 0.5;
  m.BackColor[2] = 0.25;
  m.FrameEdgeWidth = 2.5;
  m.MemoPositionType = 3;
  m.MemoPosition[0] = 40.0;
  m.MemoPosition[1] = -30.0;
  m.AnimationZeroValue = 5.0;
  m.AnimationStepValue = 0.5;
  m.AddTextLine("old memo");
  return m;
}

using mirvex::test::SettingsText;

TEST(MemoPane, ANewMemoTakesTheStyleAndShowsInTheGraphAndTheSettingsText) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.Memos.Memos.push_back(StyledMemo());
  s.View().RebuildGraph();
  const Frame before = Render(s);
  auto* pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(pane->GetCaption().utf8_string(), "メモ（追加）");
  ASSERT_EQ(core.Memos.GetCount(), 2);
  const MemoData& added = core.Memos.Memos[1];
  EXPECT_TRUE(added.TextLines.empty());
  EXPECT_EQ(added.TextFontSize, 20);
  EXPECT_EQ(added.TextColor[0], 1.0);
  EXPECT_EQ(added.FrameEdgeColor[1], 0.5);
  EXPECT_EQ(added.BackColor[2], 0.25);
  EXPECT_EQ(added.FrameEdgeWidth, 2.5);
  EXPECT_EQ(added.MemoPositionType, 3);
  EXPECT_EQ(added.MemoPosition[0], 0.0);
  EXPECT_EQ(added.MemoPosition[1], 0.0);
  EXPECT_EQ(added.AnimationZeroValue, 5.0);
  EXPECT_EQ(added.AnimationStepValue, 0.5);
  EXPECT_EQ(dynamic_cast<wxChoice*>(pane->FindWindow(1090))->GetStringSelection().utf8_string(), "右-下");

  // Each keystroke is applied: the memo, then the picture.
  TextOf(pane)->SetValue("Hello");
  TextOf(pane)->AppendText("\nWorld");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.Memos[1].TextLines, (std::vector<std::string>{"Hello", "World"}));
  EXPECT_GT(Render(s).CountChanged(before), 50);

  const std::string text = SettingsText(core);
  EXPECT_NE(text.find("TextLine1=Hello\r\nTextLine2=World\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TextLine1=old memo\r\n"), std::string::npos);

  // Close stores the memo and removes the pane after the click.
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.GetCount(), 2);
  EXPECT_EQ(TabClasses(s), std::vector<std::string>{"CFileListTreeView"});
}

TEST(MemoPane, CloseAsksAboutAnEmptyInputMemoOnly) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  MessageBoxRecorder boxes;
  auto* pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  ASSERT_NE(pane, nullptr);
  ASSERT_EQ(core.Memos.GetCount(), 1);
  TextOf(pane)->SetValue("\n\n");  // empty lines only: no text
  EXPECT_TRUE(core.Memos.Memos[0].TextLines.empty());
  boxes.Answer = wxID_NO;
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(TabClasses(s).size(), 2u);  // the pane stays
  EXPECT_EQ(core.Memos.GetCount(), 1);
  boxes.Answer = wxID_YES;
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.GetCount(), 0);
  EXPECT_EQ(TabClasses(s).size(), 1u);

  // A graph-name memo without text is stored without a question; edit mode
  // edits the picked memo.
  pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  auto* type = dynamic_cast<wxChoice*>(pane->FindWindow(1087));
  type->SetSelection(1);
  wxCommandEvent pick(wxEVT_CHOICE, 1087);
  pick.SetEventObject(type);
  type->ProcessWindowEvent(pick);
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(boxes.Texts.size(), 2u);
  ASSERT_EQ(core.Memos.GetCount(), 1);
  EXPECT_EQ(core.Memos.Memos[0].MemoType, 1);
  core.Memos.PickedIndex = 0;
  pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(true));
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->GetCaption().utf8_string(), "メモ（編集）");
  EXPECT_EQ(core.Memos.GetCount(), 1);
  type = dynamic_cast<wxChoice*>(pane->FindWindow(1087));  // the edit pane's own choice
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->GetSelection(), 1);
}

// Enter in the text inserts a line break at the caret; Escape does nothing.
// A long line is cut at the memo's limit, Japanese text kept whole.
TEST(MemoPane, EnterBreaksTheLineAndLongTextIsCut) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  auto* pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  ASSERT_NE(pane, nullptr);
  wxTextCtrl* text = TextOf(pane);
  text->SetValue("abcd");
  GetMainFrame()->Raise();
  text->SetFocus();
  text->SetSelection(1, 2);
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Xdo("key Return"));
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(Xdo("key Escape"));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(text->GetValue(), "ab\ncd");
  EXPECT_EQ(text->GetInsertionPoint(), 3);
  EXPECT_EQ(core.Memos.Memos[0].TextLines, (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(TabClasses(s).size(), 2u);

  text->SetValue(wxString(10000, 'x') + wxString::FromUTF8("\n日本語のメモ"));
  ASSERT_TRUE(Settle());
  const std::vector<std::string>& lines = core.Memos.Memos[0].TextLines;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(MemoData::kMaxLineCharacters, 'x'));
  EXPECT_EQ(lines[1], "日本語のメモ");
}

// A keystroke in the memo rebuilds the memo; the view section keeps its
// exact position (its text is not read back) and so is not cut again.
TEST(MemoPane, AKeystrokeLeavesTheCutAsItWas) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  auto* section = dynamic_cast<CViewSectionFormView*>(mirvex::test::OpenViewSection(s));
  ASSERT_NE(section, nullptr);
  core.ViewSection.Ranges[0].Position = 0.123456789;
  section->UpdatePositionControls();
  const double position = core.ViewSection.Ranges[0].Position;
  const wxString shown = dynamic_cast<wxTextCtrl*>(section->FindWindow(1048))->GetValue();
  ASSERT_NE(CStringToDouble(shown.ToStdWstring()), position);  // the text rounds it
  auto* pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  ASSERT_NE(pane, nullptr);
  TextOf(pane)->SetValue("a");
  TextOf(pane)->AppendText("b");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.Memos[0].TextLines, std::vector<std::string>{"ab"});
  EXPECT_EQ(core.ViewSection.Ranges[0].Position, position);
  // A position typed into the pane still applies at the next rebuild.
  dynamic_cast<wxTextCtrl*>(section->FindWindow(1048))->ChangeValue("0.5");
  TextOf(pane)->AppendText("c");
  EXPECT_EQ(core.ViewSection.Ranges[0].Position, 0.5);
}

// Pixels changed between two frames in the left and the right half.
std::pair<int, int> ChangedHalves(const Frame& a, const Frame& b) {
  std::pair<int, int> halves{0, 0};
  if (a.Pixels.size() != b.Pixels.size()) return {-1, -1};
  for (size_t i = 0; i < a.Pixels.size(); i += 4)
    if (std::memcmp(&a.Pixels[i], &b.Pixels[i], 3) != 0)
      ++((static_cast<int>(i / 4) % a.Width < a.Width / 2) ? halves.first : halves.second);
  return halves;
}

// In select mode, Edit in the menu of a right-clicked memo opens the pane on
// that memo with its text and style, in place of the other settings tabs; a
// change reaches that memo only, the picture where it stands and the
// settings text; Close keeps it.
TEST(MemoPane, EditInAMemosMenuEditsThatMemo) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  ASSERT_TRUE(s.View().MakeCurrent());
  MemoData other;
  other.AddTextLine("other memo");
  other.MemoPosition[0] = 200;  // 100 pixels right of the centre
  MemoData styled = StyledMemo();
  styled.MemoPositionType = 0;
  styled.MemoPosition[0] = -200;  // 100 pixels left
  styled.MemoPosition[1] = 0;
  core.Memos.Memos = {other, styled};
  core.RebuildMemoOverlays();
  core.SetMouseMode(9);
  ASSERT_TRUE(SendCommand(ID_SETTING_AXIS));
  ASSERT_EQ(TabClasses(s).size(), 2u);

  std::vector<std::vector<std::string>> shown;
  RecordMenus(s, shown, "Down Return");
  ASSERT_TRUE(s.Send("mousemove " + s.At(-100, 0) + " click 3"));
  CMemoSettingFormView* pane = nullptr;
  ASSERT_TRUE(s.Program().PumpUntil([&] {
    pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).FindTabView(wxCLASSINFO(CMemoSettingFormView)));
    return pane != nullptr;
  }, mirvex::test::kStateWait)) << "no memo pane opened";
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"編集", "", "削除"}));
  EXPECT_EQ(TabClasses(s), (std::vector<std::string>{"CFileListTreeView", "CMemoSettingFormView"}));
  EXPECT_EQ(core.Memos.PickedIndex, 1);
  EXPECT_EQ(pane->GetCaption().utf8_string(), "メモ（編集）");
  ASSERT_EQ(core.Memos.GetCount(), 2);  // nothing added
  EXPECT_EQ(TextOf(pane)->GetValue(), "old memo");
  EXPECT_EQ(dynamic_cast<wxChoice*>(pane->FindWindow(1067))->GetStringSelection(), "20");
  EXPECT_EQ(dynamic_cast<wxChoice*>(pane->FindWindow(1090))->GetStringSelection().utf8_string(), "中心");
  EXPECT_EQ(dynamic_cast<wxTextCtrl*>(pane->FindWindow(1077))->GetValue(), "2.5");

  const Frame before = Render(s);
  TextOf(pane)->SetValue("new words");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.Memos[1].TextLines, std::vector<std::string>{"new words"});
  EXPECT_EQ(core.Memos.Memos[1].TextFontSize, 20);
  EXPECT_EQ(core.Memos.Memos[0].TextLines, std::vector<std::string>{"other memo"});
  // The edited memo, left of the centre, changed; the other one did not.
  const std::pair<int, int> changed = ChangedHalves(Render(s), before);
  EXPECT_GT(changed.first, 50);
  EXPECT_EQ(changed.second, 0);

  const std::string text = SettingsText(core);
  EXPECT_NE(text.find("TextLine1=new words\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("TextLine1=other memo\r\n"), std::string::npos);
  EXPECT_EQ(text.find("old memo"), std::string::npos);

  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(core.Memos.GetCount(), 2);
  EXPECT_EQ(core.Memos.Memos[1].TextLines, std::vector<std::string>{"new words"});
  EXPECT_EQ(TabClasses(s), std::vector<std::string>{"CFileListTreeView"});
}

}  // namespace

// A graph holding 1,024 memos opens no add pane: one warning box names the
// limit, the memos stay as they were; the edit pane still opens.
TEST(MemoPane, AddIsRefusedAtTheLimit) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  core.Memos.Memos.resize(1024);
  core.Memos.Memos.back().AddTextLine("last");
  MessageBoxRecorder boxes;
  const std::vector<std::string> tabs = TabClasses(s);
  EXPECT_EQ(Tabs(s).OpenMemoPane(false), nullptr);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_NE(boxes.Texts[0].find("1024"), std::string::npos) << boxes.Texts[0];
  EXPECT_EQ(core.Memos.GetCount(), 1024);
  EXPECT_EQ(TabClasses(s), tabs);
  core.Memos.PickedIndex = 1023;
  EXPECT_NE(Tabs(s).OpenMemoPane(true), nullptr);
  EXPECT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(core.Memos.GetCount(), 1024);
}

namespace {

// The pane keeps the memo's own face, installed or not: Add and Edit show
// it, Close leaves it, and a face picked in the list replaces it.
TEST(MemoPane, TheMemosFaceIsKeptWhenTheSystemLacksIt) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  auto* pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(false));
  ASSERT_NE(pane, nullptr);
  auto* fonts = dynamic_cast<wxChoice*>(pane->FindWindow(1064));
  ASSERT_NE(fonts, nullptr);
  const std::string gothic = "ＭＳ ゴシック";  // the default face, a Windows face
  ASSERT_EQ(core.Memos.Memos[0].TextFontName, gothic);
  EXPECT_EQ(fonts->GetStringSelection().utf8_string(), gothic);
  TextOf(pane)->SetValue("memo");
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  ASSERT_EQ(core.Memos.GetCount(), 1);
  EXPECT_EQ(core.Memos.Memos[0].TextFontName, gothic);

  core.Memos.Memos[0].SetTextFontName("Face That Is Not Installed");
  core.Memos.PickedIndex = 0;
  pane = dynamic_cast<CMemoSettingFormView*>(Tabs(s).OpenMemoPane(true));
  ASSERT_NE(pane, nullptr);
  fonts = dynamic_cast<wxChoice*>(pane->FindWindow(1064));
  EXPECT_EQ(fonts->GetStringSelection().utf8_string(), "Face That Is Not Installed");
  TextOf(pane)->SetValue("memo edited");  // a change of another control
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.Memos[0].TextFontName, "Face That Is Not Installed");
  fonts->SetStringSelection("DejaVu Serif");
  wxCommandEvent pick(wxEVT_CHOICE, 1064);
  pick.SetEventObject(fonts);
  fonts->ProcessWindowEvent(pick);
  ClickButton(pane, kCloseButtonId);
  ASSERT_TRUE(Settle());
  EXPECT_EQ(core.Memos.Memos[0].TextFontName, "DejaVu Serif");
  EXPECT_EQ(core.Memos.Memos[0].TextLines, std::vector<std::string>{"memo edited"});
}

}  // namespace

namespace {

// Home → Add Memo, a text typed in the default face at 8, 10, 12 and 24
// pixels: in the graph's picture each glyph is the one PIL's ImageFont draws
// in one bit from the font file it is drawn from (for the Latin letters of
// the Gothic name DejaVu Sans Mono, whose hints serve one-bit output), within
// two pixels; from 10 pixels up every "m" keeps its three stems apart and "M"
// is no "H" (the CJK stand-in's own hints lost both); the box holds the text.
TEST(MemoPane, TypedMemoTextDrawsEachGlyphAsTheFontFileHasIt) {
  ViewSession s(DataPath("csv/ft1_header.csv"));
  ASSERT_TRUE(s.Ready());
  CGraphDrawCore& core = s.Doc().GetCore();
  const std::string typed = "abc m mm M nm w 2 m";
  constexpr int kSizeId = 1067;
  for (const int size : {8, 10, 12, 24}) {
    SCOPED_TRACE(size);
    core.Memos.Clear();
    ASSERT_TRUE(SendCommand(ID_MEMO_ADD_JP));
    auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(kTextId));
    ASSERT_NE(text, nullptr);
    auto* sizes = dynamic_cast<wxChoice*>(text->GetParent()->FindWindow(kSizeId));
    ASSERT_NE(sizes, nullptr);
    ASSERT_TRUE(sizes->SetStringSelection(std::to_string(size)));
    wxCommandEvent pick(wxEVT_CHOICE, kSizeId);
    pick.SetEventObject(sizes);
    sizes->ProcessWindowEvent(pick);
    GetMainFrame()->Raise();
    text->SetFocus();
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Xdo("type --delay 20 '" + typed + "'"));
    ASSERT_TRUE(s.Program().PumpUntil([&] {
      return core.Memos.GetCount() == 1 && core.Memos.Memos[0].TextLines == std::vector<std::string>{typed};
    }));
    ClickButton(text->GetParent(), kCloseButtonId);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(core.Memos.GetCount(), 1);
    const MemoData& memo = core.Memos.Memos[0];
    ASSERT_EQ(memo.TextFontName, "ＭＳ ゴシック");
    ASSERT_EQ(memo.TextFontSize, size);

    // PIL's one-bit line of the text.
    const mirvex::ResolvedFontFace face = mirvex::ResolveOneBitGlyphFace(memo.TextFontName, U'm');
    ASSERT_EQ(face.Family, "DejaVu Sans Mono");
    FILE* run = mirvex::test::StartPil("line " + mirvex::test::ShellQuoted(face.File) + " " + std::to_string(face.Index) +
                                       " " + std::to_string(size) + " " + mirvex::test::ShellQuoted(typed));
    ASSERT_NE(run, nullptr);
    std::string out;
    ASSERT_TRUE(mirvex::test::FinishPil(run, out));
    std::istringstream lines(out);
    std::string inkLine, penLine;
    std::getline(lines, inkLine);
    std::getline(lines, penLine);
    std::istringstream inkIn(inkLine), penIn(penLine);
    const mirvex::test::Ink reference = mirvex::test::ParseInk(inkIn);
    std::vector<int> pens;
    for (int pen; penIn >> pen;) pens.push_back(pen);
    ASSERT_EQ(pens.size(), typed.size());

    // The dark pixels inside the memo's frame, rows from the top; the memo
    // sits at the window's centre.
    const Frame frame = Render(s);
    const int halfW = static_cast<int>(memo.BoxWidth / 2 / 0.005), halfH = static_cast<int>(memo.BoxHeight / 2 / 0.005);
    const int left = frame.Width / 2 - halfW + 2, right = frame.Width / 2 + halfW - 2;
    const int top = frame.Height / 2 - halfH + 2, bottom = frame.Height / 2 + halfH - 2;
    ASSERT_GT(right - left, 50);
    auto dark = [&](int x, int y) {
      const uint8_t* p = &frame.Pixels[(static_cast<size_t>(frame.Height - 1 - y) * frame.Width + x) * 4];
      return p[0] + p[1] + p[2] < 3 * 128;
    };
    // The text's pen starts 8 pixels inside the box, its baseline 9 pixels a
    // font size of 12 and 6 more below the box's top: the reference is laid
    // there, give or take a few pixels of rounding.
    auto mismatches = [&](int penX, int baseY, int x0, int x1) {
      int n = 0;
      for (int y = top; y <= bottom; ++y)
        for (int x = x0; x < x1; ++x) n += dark(x, y) != reference.At(x - penX, y - baseY);
      return n;
    };
    const int baseline = static_cast<int>(std::lround(9.0 * size / 12.0 + 6.0));
    int penX = 0, baseY = 0, best = INT_MAX;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = left - 2 + 8 + dx, y = top - 2 + baseline + dy;
        if (const int n = mismatches(x, y, left, right + 1); n < best) best = n, penX = x, baseY = y;
      }
    EXPECT_GT(reference.Count(), 8 * size);
    // The box holds the text: its ink ends inside the frame.
    EXPECT_LT(penX + reference.X0 + reference.W - 1, right) << "text reaches past the box";
    auto columnEnd = [&](size_t i) { return i < typed.size() ? penX + pens[i] : right + 1; };
    for (size_t i = 0; i < typed.size(); ++i) {
      const int x0 = std::max(left, penX + pens[i]), x1 = columnEnd(i + 1);
      EXPECT_LE(mismatches(penX, baseY, x0, x1), 2) << "glyph " << i << " '" << typed[i] << "'";
    }
    if (size < 10) continue;
    // Runs of dark pixels in a row of the picture.
    auto runs = [&](int y, int x0, int x1) {
      std::vector<int> widths;
      for (int x = x0; x < x1; ++x)
        if (dark(x, y)) {
          if (x == x0 || !dark(x - 1, y)) widths.push_back(0);
          ++widths.back();
        }
      return widths;
    };
    // Every "m" keeps three stems and every "n" two, apart also from the
    // letter beside them: counted over each word of them, on the lower rows.
    for (size_t i = 0; i < typed.size();) {
      const size_t end = std::min(typed.find(' ', i), typed.size());
      size_t expected = 0;
      for (size_t k = i; k < end; ++k) expected += typed[k] == 'm' ? 3 : typed[k] == 'n' ? 2 : 100;
      if (expected < 100) {
        size_t stems = 0;
        for (int y = baseY - 1; y >= baseY - size / 4; --y)
          stems = std::max(stems, runs(y, penX + pens[i], columnEnd(end)).size());
        EXPECT_EQ(stems, expected) << typed.substr(i, end - i) << " at " << i;
      }
      i = end + 1;
    }
    // "M" is no "H": in a row of its upper half, both strokes are wider than
    // the stems at its foot (the diagonals leave them).
    const size_t at = typed.find('M');
    const int x0 = penX + pens[at], x1 = columnEnd(at + 1);
    int first = -1, last = -1;
    for (int y = top; y <= bottom; ++y)
      if (!runs(y, x0, x1).empty()) {
        if (first < 0) first = y;
        last = y;
      }
    ASSERT_GE(first, 0);
    const std::vector<int> foot = runs(last, x0, x1);
    bool diagonals = false;
    for (int y = first; y < first + (last - first + 2) / 2; ++y) {
      const std::vector<int> r = runs(y, x0, x1);
      diagonals = diagonals || (r.size() >= 2 && foot.size() >= 2 && r.front() > foot.front() && r.back() > foot.back());
    }
    EXPECT_TRUE(diagonals) << "\"M\" drawn as an \"H\"";
  }
}

}  // namespace

namespace {

// The pane opened by Add Memo in a settings column of its first width shows
// every control whole inside the column, in both languages: the lists give
// way to the Select buttons.
TEST(MemoPane, EveryControlLiesInsideTheColumn) {
  for (Language language : {Language::Japanese, Language::English}) {
    SCOPED_TRACE(mirvex::LanguageName(language));
    ViewSession s(DataPath("csv/ft1_header.csv"),
                  language == Language::English ? mirvex::test::UseEnglish : std::function<void()>());
    ASSERT_TRUE(s.Ready());
    ASSERT_TRUE(SendCommand(language == Language::Japanese ? ID_MEMO_ADD_JP : ID_MEMO_ADD_EN));
    ASSERT_TRUE(Settle());
    wxNotebook& column = mirvex::test::Notebook(s);
    auto* pane = dynamic_cast<CMemoSettingFormView*>(column.GetCurrentPage());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(RunningProgram::HandleAll());
    const wxRect shown = pane->GetScreenRect().Intersect(column.GetScreenRect());
    int controls = 0;
    for (wxWindow* child : pane->GetChildren()) {
      if (!child->IsShown()) continue;
      ++controls;
      EXPECT_TRUE(shown.Contains(child->GetScreenRect()))
          << child->GetClassInfo()->GetClassName() << " " << child->GetLabel() << " at " << child->GetScreenRect().x
          << "+" << child->GetScreenRect().width << " beyond " << shown.GetRight();
    }
    EXPECT_GT(controls, 20);
  }
}

}  // namespace
