// The "#ContourSetting" block: one legend and its colour scale.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "DrawSettingBlock.h"
#include "LabelFontKeys.h"
#include "SettingText.h"
#include "platform/NumberText.h"
#include "render/ContourLegend.h"

namespace {

// How many colours AddContourLines writes for the base table and for the tolerance table.
constexpr int kBaseColors = 20;
constexpr int kToleranceColors = 5;

using Legend = SettingKeysOf<ContourLegend>;
using LegendScale = SettingKeysOf<ContourLegend, &ContourLegend::Scale>;
using ValueLabel = SettingKeysOf<ContourLegend, &ContourLegend::ValueLabels, &TextLabelArray::Template>;
using LegendValueFont = LabelFontKeys<OneLabel<ContourLegend, &ContourLegend::ValueLabels, &TextLabelArray::Template>>;
using TitleFont = LabelFontKeys<OneLabel<ContourLegend, &ContourLegend::TitleLabel>>;

// A real of the legend kept at least Low (and at most High when given).
template <auto Member, int Low, int High = 0>
SettingKey<ContourLegend> AtLeastKey(const char* name) {
  // High left at 0 means no upper limit. Size with 10 and 999 turns 5 into 10 and 2000 into 999,
  // while Height with 1 turns 0 into 1 and keeps 2000.
  return {name, SettingForm::Real,
          [](ContourLegend& c, const SettingValue& v) {
            c.*Member = High > 0 ? std::clamp(v.Real[0], double(Low), double(High)) : std::max(v.Real[0], double(Low));
          },
          [](const ContourLegend& c, SettingValue& v) { v.Real[0] = c.*Member; }};
}

// The range of the scale data type's slot (ScaleDataType is read first).
// A range the file states is kept as read: no update is pending.
template <auto Member>
SettingKey<ContourLegend> SlotKey(const char* name) {
  // The slot is worked out at the moment the line is read. A range line met before ScaleDataType
  // would land in the slot of the type the legend had until then, which is why
  // MoveScaleDataTypeFirst runs before the walk.
  return {name, SettingForm::ExactReal,
          [](ContourLegend& c, const SettingValue& v) {
            (c.Scale.*Member)[ScaleDataTypeIndex(c.Scale.ScaleDataType)] = v.Real[0];
            c.Scale.UpdatePendingFlg = false;
          },
          [](const ContourLegend& c, SettingValue& v) {
            v.Real[0] = (c.Scale.*Member)[ScaleDataTypeIndex(c.Scale.ScaleDataType)];
          }};
}

// One table serves both directions: ReadContourSettings looks keys up in it and AddContourLines
// writes from it. The last three entries have no function to fetch a value, so they work for
// reading only.
const SettingKey<ContourLegend> kContourDrawKeys[] = {
    Legend::Field<&ContourLegend::DrawFlg>("DrawFlg"),
    // A reversed scale changes the colours.
    {"ReverseFlg", SettingForm::Flag,
     [](ContourLegend& c, const SettingValue& v) {
       // The comparison has to come before the assignment below, which would make both sides
       // equal. A file that states the direction already set leaves ChangedFlg alone.
       if (v.Flag != c.Scale.ReverseFlg) c.Scale.ChangedFlg = true;
       c.Scale.ReverseFlg = v.Flag;
     },
     [](const ContourLegend& c, SettingValue& v) { v.Flag = c.Scale.ReverseFlg; }},
    LegendScale::Via<&ContourScale::SetContourType, &ContourScale::ContourType>("ContourType"),
    // Stated by the file, as the range keys: kept as read.
    {"ScaleDataType", SettingForm::Int,
     [](ContourLegend& c, const SettingValue& v) {
       c.Scale.ScaleDataType = v.Int[0];
       c.Scale.UpdatePendingFlg = false;
     },
     [](const ContourLegend& c, SettingValue& v) { v.Int[0] = c.Scale.ScaleDataType; }},
    Legend::Field<&ContourLegend::FrequencyGraphType>("FrequencyGraphType"),
    LegendScale::Field<&ContourScale::AutoScaleFlg>("AutoScaleFlg"),
    LegendScale::Field<&ContourScale::ScaleOverCutFlg>("ScaleOverCutFlg"),
    Legend::Field<&ContourLegend::DrawPosition>("DrawPosition"),
    AtLeastKey<&ContourLegend::Height, 1>("Height"),
    AtLeastKey<&ContourLegend::Width, 1>("Width"),
    AtLeastKey<&ContourLegend::Size, 10, 999>("Size"),
    AtLeastKey<&ContourLegend::FrequencyGraphSize, 1>("FrequencyGraphSize"),
    Legend::Field<&ContourLegend::Label>("Label"),
    Legend::Field<&ContourLegend::AutoLabelFlg>("AutoLabelFlg"),
    LegendScale::Field<&ContourScale::SelectValueIndex>("SelectValueIndex"),
    SlotKey<&ContourScale::ScaleMin>("ScaleMin"),
    SlotKey<&ContourScale::ScaleMax>("ScaleMax"),
    LegendScale::Via<&ContourScale::SetColorCount, &ContourScale::ColorCount>("ColorCount"),
    LegendScale::Via<&ContourScale::SetContourBarValueMax, &ContourScale::ContourBarValueMax>("ContourBarValueMax"),
    LegendScale::Field<&ContourScale::ContourToleranceMin>("ContourToleranceMin", SettingForm::ExactReal),
    LegendScale::Field<&ContourScale::ContourToleranceMax>("ContourToleranceMax", SettingForm::ExactReal),
    Legend::Field<&ContourLegend::FrameColor>("FrameColor"),
    Legend::Field<&ContourLegend::FrequencyGraphColor>("FrequencyGraphColor"),
    LegendValueFont::Name("ValueFontName"),
    LegendValueFont::Size("ValueFontSize"),
    ValueLabel::Via<&TextLabelTexture::SetPrintValueFigure, &TextLabelTexture::Figures>("ValueFontPrintValueFiguret"),
    ValueLabel::Field<&TextLabelTexture::PrintType>("ValueFontPrintValueType"),
    LegendValueFont::Color("ValueFontColor"),
    TitleFont::Name("LabelFontName"),
    TitleFont::Size("LabelFontSize"),
    TitleFont::Color("LabelFontColor"),
    // Older files: the contour type and the frequency graph as flags.
    {"LogScaleFlg", SettingForm::Flag,
     [](ContourLegend& c, const SettingValue& v) {
       // A 0 is ignored, so it does not undo a type set by ContourType. When LogScaleFlg and
       // AbsoluteFlg are both 1, the later line decides.
       if (v.Flag) c.Scale.SetContourType(1);
     },
     nullptr},
    {"AbsoluteFlg", SettingForm::Flag,
     [](ContourLegend& c, const SettingValue& v) {
       if (v.Flag) c.Scale.SetContourType(2);
     },
     nullptr},
    {"FrequencyGraphFlg", SettingForm::Flag,
     [](ContourLegend& c, const SettingValue& v) { c.FrequencyGraphType = v.Flag ? 1 : 0; }, nullptr},
};

// The entry number of a key "<prefix><digits>" minus one; -2 for another key.
int EntryIndex(const std::string& key, const char* prefix) {
  // Five characters are compared, so a prefix has to be five long, as "Color" and "Value" are.
  // "Color03" gives 2, "Color" without digits gives -1, and "Value03" asked for with "Color" gives
  // -2.
  if (key.compare(0, 5, prefix) != 0) return -2;
  long long n = 0;
  // Stops taking digits once n has reached 100000, so n is at most 999999 and the cast to int
  // cannot overflow.
  for (size_t i = 5; i < key.size() && std::isdigit(static_cast<unsigned char>(key[i])) && n < 100000; ++i)
    n = n * 10 + (key[i] - '0');
  return static_cast<int>(n) - 1;
}

// `table` is 0 for the base colours, 1 for the tolerance colours and 2 for the detail colours. A
// key with another prefix, or a value ParseDouble3 turns down, leaves the legend as it was.
void ReadColorEntry(ContourLegend& c, int table, const std::string& key, const std::string& value) {
  double color[3];
  if (EntryIndex(key, "Color") == -2 || !ParseDouble3(value, color)) return;
  const int index = EntryIndex(key, "Color");
  ContourScale& s = c.Scale;
  if (table == 0) {
    s.SetBaseColor(index, color);
  } else if (table == 1) {
    s.SetToleranceColor(index, color);
  } else if (index >= 0 && index < ContourScale::MaxColorCount) {
    // DetailColor is written directly, not through a setter, so the index is checked against the
    // array just above. Each component has its own row, with the colour number as column.
    for (int k = 0; k < 3; ++k) s.DetailColor[k][index] = color[k];
    // Clears the flag a changed ReverseFlg may have set before. That works when [ContourDraw]
    // comes ahead of the detail colours, the order in which AddContourLines writes them.
    s.ChangedFlg = false;
  }
}

// Key numbers start at 1 and indexes at 0, so "Value001" sets detail value 0.
void ReadDetailValue(ContourLegend& c, const std::string& key, const std::string& value) {
  double v = 0;
  if (EntryIndex(key, "Value") == -2 || !ParseDouble(value, v)) return;
  c.Scale.SetDetailValue(EntryIndex(key, "Value"), v);
}

// Moves the first ScaleDataType line of a [ContourDraw] section to just after
// its section line, so the range keys use the slot of the type it gives.
void MoveScaleDataTypeFirst(std::vector<std::string>& lines) {
  size_t section = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (!line.empty() && line[0] == '[') {
      // Holds the position of the current [ContourDraw] line and goes back to npos at any other
      // section line, so a ScaleDataType line elsewhere is not moved.
      section = line.find("[ContourDraw]") != std::string::npos ? i : std::string::npos;
    } else if (section != std::string::npos && line.compare(0, 14, "ScaleDataType=") == 0) {
      // A copy is needed because `line` refers to the element that the erase below removes.
      std::string moved = line;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section) + 1, moved);
      return;
    }
  }
}

// Gathers colour i from column i of the three component rows. Keys count from 1, so i = 0 with
// "Color%02d" gives "Color01", which EntryIndex turns back into 0.
template <size_t N>
void AddColors(CSettingTextWriter& w, const char* format, const double (&table)[3][N], int count) {
  for (int i = 0; i < count && i < static_cast<int>(N); ++i) {
    const double color[3] = {table[0][i], table[1][i], table[2][i]};
    w.AddDouble3Line(mirvex::FormatC(format, i + 1), color);
  }
}

}  // namespace

template <>
const SettingKey<ContourLegend>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  // The colour and detail value sections have no table and give null here. ReadContourSettings
  // handles their numbered keys itself.
  if (section == "[ContourDraw]") return FindSettingKey(kContourDrawKeys, key);
  if (section == "[ContourData]") return FindContourDataKey(key);
  return nullptr;
}

void CreateContourLegends(ContourLegendList& legends, int n) { legends.CreateContourLegend(n); }

bool CSettingTextReader::ReadContourSettings(ContourLegend* legend) {
  if (!legend) return true;
  // Has to come before the walk, and it reorders the reader's own Lines.
  MoveScaleDataTypeFirst(Lines);
  ContourLegend& c = *legend;
  return WalkSettingSections(Lines, [&c](const std::string& section, const std::string& key, const std::string& value) {
    if (section == "[ContourDraw]") ReadSettingKey(kContourDrawKeys, c, key, value);
    else if (section == "[ContourColor]") ReadColorEntry(c, 0, key, value);
    else if (section == "[ContourToleranceColor]") ReadColorEntry(c, 1, key, value);
    else if (section == "[ContourDetailColor]") ReadColorEntry(c, 2, key, value);
    else if (section == "[ContourDetailValue]") ReadDetailValue(c, key, value);
  }, true, nullptr, &Failure);
}

void CSettingTextWriter::AddContourLines(const ContourLegend& c) {
  // Drops what the list held, so the lines of one legend have to be taken out before the next
  // legend is added.
  Lines.clear();
  const ContourScale& s = c.Scale;
  // The count bounds the loops over the detail colours and values below, so it is kept within the
  // size of the colour table.
  const int count = std::clamp(s.ColorCount, 0, ContourScale::MaxColorCount);
  AddSectionName("ContourDraw");
  AddSettingKeys(*this, kContourDrawKeys, c);

  // This section line is written for type 3 as well. There it stays without keys, and the colours
  // follow under [ContourToleranceColor].
  AddSectionName("ContourColor");
  if (s.ContourType == 3) {
    AddSectionName("ContourToleranceColor");
    AddColors(*this, "Color%02d", s.ToleranceColor, kToleranceColors);
  } else {
    AddColors(*this, "Color%02d", s.BaseColor, kBaseColors);
  }
  AddSectionName("ContourDetailColor");
  AddColors(*this, "Color%03d", s.DetailColor, count);
  if (s.ContourType == 4) {
    AddSectionName("ContourDetailValue");
    const double* values = s.GetDetailValues();
    // The loop includes `count`, so there is one more value than colours: 3 colours give Value001
    // to Value004. GetDetailValues has to supply that many.
    for (int i = 0; i <= count; ++i) AddRealLine(mirvex::FormatC("Value%03d", i + 1), values[i]);
  }
}
