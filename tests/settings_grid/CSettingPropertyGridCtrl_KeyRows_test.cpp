// The pages that show settings keys through the key tables' rows: an edit
// reaches the key line the settings file writes, and a stored code without
// an option takes the page's code at the next apply, counted as no change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "GridTestHost.h"
#include "files/CSettingTextWriter.h"
#include "settings_grid/CSettingPropertyGridCtrl.h"

namespace {

using mirvex::test::GridTestHost;

// The value of `key` in the first section `section` of a settings text;
// "(none)" when it has none.
std::string KeyValue(const std::string& text, const std::string& section, const std::string& key) {
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && (line[0] == '[' || line[0] == '#')) {
      current = line;
      continue;
    }
    if (current == section && line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return "(none)";
}

// The numbers of a value, read by strtod.
std::vector<double> Numbers(const std::string& value) {
  std::vector<double> out;
  const char* p = value.c_str();
  for (char* end = nullptr;; p = end) {
    const double v = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(v);
  }
  return out;
}

struct KeyEdit {
  int Kind;
  std::vector<int> Path;  // prop, sub[, subsub]
  int Option;             // a combo's option index, else -1
  const char* Text;       // a text row's text; a colour row turns blue
  const char* Section;
  const char* Key;
  const char* Expected;  // the numbers of the value, or its text
};

const KeyEdit kKeyEdits[] = {
    {40, {0, 2}, -1, "West", "[AxisDraw]", "LabelX", "West"},
    {40, {0, 1}, 0, "", "[AxisDraw]", "PositionType", "1"},
    {40, {1, 2}, -1, nullptr, "[AxisDraw]", "LabelColor", "0 0 1"},
    {60, {1, 0}, -1, nullptr, "[Window]", "BackColor", "0 0 1"},
    {20, {0, 1}, 0, "", "[ScaleDraw]", "SameDataScaleFlg", "1"},
    {20, {2, 1}, -1, "22", "[ScaleDraw]", "LabelFontSize", "22"},
    {21, {0, 2}, 0, "", "[ScaleX]", "ScaleInputTypeStep", "0"},
    {21, {0, 8}, -1, "Time", "[ScaleX]", "Label", "Time"},
    {23, {0, 7}, -1, "250", "[ScaleZ]", "Size", "250"},
    {24, {1, 0}, 2, "", "[ScalePlaneDrawXZ]", "PlaneType", "2"},
    {24, {2, 2}, 1, "", "[ScalePlaneDrawYZ]", "Plane2DScaleType", "1"},
    {24, {2, 4, 1}, 0, "", "[ScalePlaneDrawYZ]", "ImageSpecifyPositionFlg", "1"},
    {30, {0, 1}, -1, "Main", "[ContourData]", "Name", "Main"},
    {30, {0, 6}, -1, "250", "[ContourDraw]", "Width", "250"},
    {30, {4, 1}, -1, "16", "[ContourDraw]", "LabelFontSize", "16"},
    {1000, {0, 1}, -1, "Beam", "[GraphDraw]", "Name", "Beam"},
    {1000, {0, 2}, 1, "", "[GraphMemo]", "DrawFlg", "0"},
};

// A host with one legend and one data set of coloured points.
struct KeyHost : GridTestHost {
  KeyHost() {
    Core.Legends.CreateContourLegend(1);
    Core.AddData();
    Core.GetDataAt(0)->Data.SetDataKind(4);
    Core.GetDataAt(0)->Data.Memo.DrawFlg = true;
  }
};

// The settings text the edit is seen in: the graph's, or the data set's
// block, which the graph's text holds only for data read from a file.
std::string WrittenText(KeyHost& host, int kind) {
  if (kind != 1000) return host.SettingsText();
  CSettingTextWriter writer;
  writer.AddGraphDrawLines(host.Core.GetDataAt(0)->Data);
  std::string text;
  for (const std::string& line : writer.Lines) text += line + "\n";
  return text;
}

bool SameValue(const std::string& written, const std::string& expected) {
  const std::vector<double> numbers = Numbers(expected);
  if (numbers.empty()) return written == expected;
  const std::vector<double> got = Numbers(written);
  if (got.size() != numbers.size()) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(got[i] - numbers[i]) > 1e-6) return false;
  return true;
}

TEST(KeyRowPages, AnEditReachesTheKeyTheSettingsFileWrites) {
  for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
    for (const KeyEdit& e : kKeyEdits) {
      KeyHost host;
      SCOPED_TRACE(std::string(e.Section) + " " + e.Key + " " + mirvex::LanguageName(language));
      ASSERT_FALSE(SameValue(KeyValue(WrittenText(host, e.Kind), e.Section, e.Key), e.Expected));
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(e.Kind);
      grid.BuildingFlg = false;
      PropertyNode* row = grid.FindProperty(e.Path.at(0), e.Path.at(1), e.Path.size() > 2 ? e.Path[2] : -1);
      ASSERT_NE(row, nullptr);
      if (e.Option >= 0)
        row->Value = row->Options.at(static_cast<size_t>(e.Option));
      else if (e.Text)
        row->Value = e.Text;
      else
        row->Colour = PropertyColour{0, 0, 255};
      grid.HandlePropertyChanged();
      const std::string written = KeyValue(WrittenText(host, e.Kind), e.Section, e.Key);
      EXPECT_TRUE(SameValue(written, e.Expected)) << written;
    }
  }
}

TEST(KeyRowPages, CodesWithoutAnOptionTakeThePagesCodeAtTheNextApply) {
  GridTestHost host;  // its triad position code is 2
  ScaleSetting& x = host.Core.AxisScales[0];
  CScalePlaneDraw& yz = host.Core.ScalePlanes[2];
  const struct {
    int Kind;
    int Prop, Sub;
    int Shown;  // the option shown, -1 for none
    std::function<int&()> Stored;
    int Code, Applied;  // stored before, then after an apply that edits nothing
  } cases[] = {
      {40, 0, 1, 1, [&]() -> int& { return host.Core.Axis.PositionType; }, 2, 0},  // "No"
      {21, 0, 2, 0, [&]() -> int& { return x.ScaleInputTypeStep; }, 2, 0},
      {24, 2, 0, -1, [&]() -> int& { return yz.PlaneType; }, 9, 0},
      {24, 2, 0, -1, [&]() -> int& { return yz.PlaneType; }, -1, 0},
      {24, 2, 2, 0, [&]() -> int& { return yz.Plane2DScaleType; }, 5, 0},
      {70, 4, 0, -1, [&]() -> int& { return host.Core.View.RotationMode; }, 2, 1},
      {70, 4, 0, -1, [&]() -> int& { return host.Core.View.RotationMode; }, 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Kind << " " << c.Sub << " " << c.Code);
    c.Stored() = c.Code;
    const std::vector<double> view(std::begin(host.Core.View.RotationMatrix), std::end(host.Core.View.RotationMatrix));
    for (mirvex::Language language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      c.Stored() = c.Code;
      host.Core.ChangedSettings.clear();
      host.Calls.clear();
      CSettingPropertyGridCtrl grid(language, &host);
      grid.BuildPropertyPage(c.Kind);
      grid.BuildingFlg = false;
      PropertyNode* row = grid.FindProperty(c.Prop, c.Sub);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->Value, c.Shown < 0 ? std::string() : row->Options.at(static_cast<size_t>(c.Shown)));
      grid.HandlePropertyChanged();
      EXPECT_EQ(c.Stored(), c.Applied);
      // No change: nothing rebuilt but what every apply asks, no INI file
      // written, the view not turned to the preset.
      EXPECT_TRUE(host.Core.ChangedSettings.empty());
      EXPECT_EQ(host.Calls, (std::vector<std::string>{"rebuild"}));
      EXPECT_EQ(std::vector<double>(std::begin(host.Core.View.RotationMatrix), std::end(host.Core.View.RotationMatrix)),
                view);
    }
  }
}

}  // namespace
