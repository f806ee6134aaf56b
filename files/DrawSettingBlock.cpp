// The "#DrawSetting" block: camera, window, memos, scale axes.
#include "DrawSettingBlock.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "CSettingTextReader.h"
#include "CSettingTextWriter.h"
#include "LabelFontKeys.h"
#include "SettingKeyTable.h"
#include "platform/NumberText.h"
#include "render/AxisTriad.h"
#include "render/CBackImageDraw.h"
#include "render/CScalePlaneDraw.h"
#include "render/CTitleDraw.h"
#include "render/MemoData.h"
#include "render/ScaleAxesDraw.h"
#include "render/ScaleSetting.h"
#include "render/SelectMarkerStyle.h"
#include "render/ViewTransform.h"

namespace {

using TargetKey = SettingKey<DrawSettingTargets, DrawSettingSources>;

// The two rotation keys carry opposite conditions on RotationMode, so only one of them fits a
// given view: DrawAxisRotate in mode 1, DrawRotate in the others. A new rotation key needs a
// condition that keeps them apart.
const SettingKey<ViewTransform> kShapeDataKeys[] = {
    {"DrawPosition", SettingForm::Pair,
     [](ViewTransform& t, const SettingValue& v) { t.SetDrawPosition(v.Real[0], v.Real[1]); },
     [](const ViewTransform& t, SettingValue& v) { t.GetDrawPosition(v.Real); }},
    SettingKeysOf<ViewTransform>::Via<&ViewTransform::SetDrawScale, &ViewTransform::Scale>("DrawScale"),
    {"DrawRotate", SettingForm::Quad,
     [](ViewTransform& t, const SettingValue& v) { t.SetDrawRotate(v.Real[0], v.Real[1], v.Real[2], v.Real[3]); },
     [](const ViewTransform& t, SettingValue& v) { t.GetRotationVector(v.Real, v.Real[3]); },
     [](const ViewTransform& t) { return t.RotationMode != 1; }},
    // The rotation about the X and Z axes: a flag and the two angles.
    {"DrawAxisRotate", SettingForm::Text,
     [](ViewTransform& t, const SettingValue& v) {
       // The value is taken as text and split here, and the view is left alone unless three
       // numbers are found. Angles of 30 and 45 are written as "1 30.000000 45.000000", so the
       // flag comes back as a[0] and the angles as a[1] and a[2].
       double a[3];
       if (ParseDouble3(v.Text, a)) t.SetDrawAxisRotate(a[0], a[1], a[2]);
     },
     [](const ViewTransform& t, SettingValue& v) { v.Text = mirvex::FormatC("1 %f %f", t.AngleX, t.AngleZ); },
     [](const ViewTransform& t) { return t.RotationMode == 1; }},
};

// These entries work on the whole set of targets and not on one object, because the window size
// belongs to the view while the background colour is held beside it.
const TargetKey kWindowKeys[] = {
    {"WindowSize", SettingForm::IntPair,
     [](DrawSettingTargets& t, const SettingValue& v) {
       t.View->SetWindowSize(v.Int[0], v.Int[1], true);
       t.View->WindowSizeStored = true;
     },
     [](const DrawSettingSources& s, SettingValue& v) {
       v.Int[0] = s.View->WindowWidth;
       v.Int[1] = s.View->WindowHeight;
     }},
    {"BackColor", SettingForm::Triple,
     [](DrawSettingTargets& t, const SettingValue& v) { std::copy(v.Real, v.Real + 3, t.BackColor); },
     [](const DrawSettingSources& s, SettingValue& v) { std::copy(s.BackColor, s.BackColor + 3, v.Real); }},
};

using Memo = SettingKeysOf<MemoData>;
// Holds the keys with a fixed name. The text lines vary in number, so ReadMemo and AddMemoLines
// handle them outside the table.
const SettingKey<MemoData> kMemoKeys[] = {
    Memo::Field<&MemoData::MemoType>("MemoType"),
    Memo::Field<&MemoData::FrameEdgeColor>("FrameEdgeColor"),
    Memo::Via<&MemoData::SetFrameEdgeWidth, &MemoData::FrameEdgeWidth>("FrameEdgeWidth"),
    Memo::Field<&MemoData::BackColor>("BackColor"),
    Memo::Field<&MemoData::MemoPosition>("MemoPosition"),
    Memo::Field<&MemoData::MemoPositionType>("MemoPositionType"),
    Memo::Via<&MemoData::SetTextFontName, &MemoData::TextFontName>("TextFontName"),
    Memo::Via<&MemoData::SetTextFontSize, &MemoData::TextFontSize>("TextFontSize"),
    Memo::Field<&MemoData::TextColor>("TextColor"),
    Memo::Field<&MemoData::AnimationZeroValue>("AnimationZeroValue"),
    Memo::Field<&MemoData::AnimationStepValue>("AnimationStepValue"),
};

// n has to be the length of `prefix`. The comparison takes the whole prefix, so any other n never
// matches.
bool StartsWith(const std::string& s, const char* prefix, size_t n) { return s.size() >= n && s.compare(0, n, prefix) == 0; }

// Tries the fixed keys first, and what the table does not take is tested as a text line. A key
// that fits neither is ignored.
void ReadMemo(MemoData& m, const std::string& key, const std::string& value) {
  if (ReadSettingKey(kMemoKeys, m, key, value)) return;
  // "TextLine" needs at least one character after it. The number itself is not used: lines are
  // appended in the order they are met, so TextLine3 standing before TextLine1 stays first.
  // "SubTextLine1" does not begin with "TextLine", so the two tests cannot take each other's keys.
  if (key.size() > 8 && StartsWith(key, "TextLine", 8)) m.AddTextLine(value);
  else if (StartsWith(key, "SubTextLine", 11)) m.AddSubTextLine(value);
}

// A range value: the number, and the text as typed when it is one; written
// as the typed text, else the shortest number that reads back the same.
template <auto Number, auto Typed, auto SetTyped>
SettingKey<ScaleSetting> RangeKey(const char* name) {
  // Keeping the typed text preserves its form: "1.50" is written back as "1.50", whereas the
  // number 1.5 with no typed text is written as "1.5".
  return {name, SettingForm::Text,
          [](ScaleSetting& s, const SettingValue& v) {
            // The text is stored only after the number has converted, so a value that does not
            // parse cannot replace the typed text.
            if (ParseDouble(v.Text, s.*Number)) (s.*SetTyped)(v.Text);
          },
          [](const ScaleSetting& s, SettingValue& v) {
            v.Text = (s.*Typed).empty() ? ShortestSettingReal(s.*Number) : s.*Typed;
          }};
}

using Scale = SettingKeysOf<ScaleSetting>;
using ScaleValueLabel = SettingKeysOf<ScaleSetting, &ScaleSetting::ValueLabel>;
// One table serves all three axes. The section name decides which element of Axes an entry works
// on, so a key added here appears in [ScaleX], [ScaleY] and [ScaleZ] alike.
const SettingKey<ScaleSetting> kScaleKeys[] = {
    RangeKey<&ScaleSetting::ScaleMin, &ScaleSetting::ScaleMinText, &ScaleSetting::SetScaleMinText>("ScaleMin"),
    RangeKey<&ScaleSetting::ScaleMax, &ScaleSetting::ScaleMaxText, &ScaleSetting::SetScaleMaxText>("ScaleMax"),
    RangeKey<&ScaleSetting::ScaleStep, &ScaleSetting::ScaleStepText, &ScaleSetting::SetScaleStepText>("ScaleStep"),
    RangeKey<&ScaleSetting::ScaleSubStep, &ScaleSetting::ScaleSubStepText, &ScaleSetting::SetScaleSubStepText>(
        "ScaleSubStep"),
    Scale::Field<&ScaleSetting::ScaleInputTypeStep>("ScaleInputTypeStep"),
    Scale::Field<&ScaleSetting::ScaleCountStep>("ScaleCountStep"),
    Scale::Field<&ScaleSetting::ScaleCountSubStep>("ScaleCountSubStep"),
    {"Size", SettingForm::Real, [](ScaleSetting& s, const SettingValue& v) { s.Size = std::max(v.Real[0], 1.0); },
     [](const ScaleSetting& s, SettingValue& v) { v.Real[0] = s.Size; }},
    Scale::Field<&ScaleSetting::Label>("Label"),
    Scale::Field<&ScaleSetting::Unit>("Unit"),
    Scale::Field<&ScaleSetting::ScaleColor>("ScaleColor"),
    Scale::Field<&ScaleSetting::ScaleSubColor>("ScaleSubColor"),
    ScaleValueLabel::Via<&TextLabelTexture::SetPrintValueFigure, &TextLabelTexture::Figures>(
        "ValueFontPrintValueFiguret"),
    ScaleValueLabel::Field<&TextLabelTexture::PrintType>("ValueFontPrintValueType"),
    Scale::Field<&ScaleSetting::ReverseFlg>("ReverseFlg"),
    Scale::Field<&ScaleSetting::LogScaleFlg>("LogScaleFlg"),
    Scale::Field<&ScaleSetting::DrawSubScaleFlg>("DrawSubScaleFlg"),
    Scale::Field<&ScaleSetting::AutoScaleFlg>("AutoScaleFlg"),
    Scale::Field<&ScaleSetting::DrawValueFlg>("DrawValueFlg"),
};

using BackImage = SettingKeysOf<CBackImageDraw>;
const SettingKey<CBackImageDraw> kBackImageKeys[] = {
    BackImage::Field<&CBackImageDraw::DrawFlg>("DrawFlg"),
    BackImage::Field<&CBackImageDraw::FileName>("FileName"),
};

using Plane = SettingKeysOf<CScalePlaneDraw>;
// Shared by the three scale planes in the same way, with the section name choosing the element of
// Planes.
const SettingKey<CScalePlaneDraw> kScalePlaneKeys[] = {
    Plane::Field<&CScalePlaneDraw::PlaneType>("PlaneType"),
    Plane::Field<&CScalePlaneDraw::PlaneScaleDrawFlg>("PlaneScaleDrawFlg"),
    Plane::Field<&CScalePlaneDraw::Plane2DScaleType>("Plane2DScaleType"),
    Plane::Field<&CScalePlaneDraw::PlaneColor>("PlaneColor"),
    Plane::Field<&CScalePlaneDraw::ImageFileName>("ImageFileName"),
    Plane::Field<&CScalePlaneDraw::ImageSpecifyPositionFlg>("ImageSpecifyPositionFlg"),
    Plane::Field<&CScalePlaneDraw::ImagePosition0>("ImagePosition0"),
    Plane::Field<&CScalePlaneDraw::ImagePosition1>("ImagePosition1"),
};

// The position in this array is the index into Axes when writing. ReadDrawSettings spells out the
// same pairing in its branches, so a change of order here alone would load one axis into another.
const char* const kScaleSections[3] = {"ScaleX", "ScaleY", "ScaleZ"};
// The same rule holds for Planes: 0 is XY, 1 is XZ and 2 is YZ, here and in ReadDrawSettings.
const char* const kPlaneSections[3] = {"ScalePlaneDrawXY", "ScalePlaneDrawXZ", "ScalePlaneDrawYZ"};

// True when `section` is "[<name>]" for one of the names.
bool IsSectionOf(const std::string& section, const char* const (&names)[3]) {
  // Compares the whole section line, brackets included, so "[ScaleX]" is found among the axis
  // names while "[ScaleDraw]" is not.
  for (const char* name : names)
    if (section == std::string("[") + name + "]") return true;
  return false;
}

// The value labels of the three axes, their titles or their units
// ([ScaleDraw]); each font key sets all three and is written from the first.
template <int Which>
struct ScaleStyleLabels {
  using Target = DrawSettingTargets;
  using Source = DrawSettingSources;
  // Hands f each of the three labels Which selects: 0 for the value labels kept in Axes, 1 for the
  // titles and 2 for the units, both kept in ScaleAxes. The choice is made at compile time.
  template <class F>
  static void Each(Target& t, F f) {
    for (int i = 0; i < 3; ++i) {
      if constexpr (Which == 0) f(t.Axes[i].ValueLabel);
      else if constexpr (Which == 1) f(t.ScaleAxes->NameLabels[i]);
      else f(t.ScaleAxes->UnitLabels[i]);
    }
  }
  // Picks the label with index 0, which is the X axis. One [ScaleDraw] font key thus stands for
  // all three axes, and after reading they share the same font.
  static const TextLabelTexture& First(const Source& s) {
    if constexpr (Which == 0) return s.Axes[0].ValueLabel;
    else if constexpr (Which == 1) return s.ScaleAxes->NameLabels[0];
    else return s.ScaleAxes->UnitLabels[0];
  }
};
using ValueFont = LabelFontKeys<ScaleStyleLabels<0>>;
using LabelFont = LabelFontKeys<ScaleStyleLabels<1>>;
using UnitFont = LabelFontKeys<ScaleStyleLabels<2>>;

// The value labels are set from two places: their font here, for all axes at once, and their
// figures and print type in kScaleKeys, for each axis on its own. SameDataScaleFlg is reached
// through a pointer, which has to be set on both the reading and the writing side.
const TargetKey kScaleDrawKeys[] = {
    {"DrawFlg", SettingForm::Flag, [](DrawSettingTargets& t, const SettingValue& v) { t.ScaleAxes->DrawFlg = v.Flag; },
     [](const DrawSettingSources& s, SettingValue& v) { v.Flag = s.ScaleAxes->DrawFlg; }},
    {"SameDataScaleFlg", SettingForm::Flag,
     [](DrawSettingTargets& t, const SettingValue& v) { *t.SameDataScaleFlg = v.Flag; },
     [](const DrawSettingSources& s, SettingValue& v) { v.Flag = *s.SameDataScaleFlg; }},
    ValueFont::Name("ValueFontName"),
    ValueFont::Size("ValueFontSize"),
    ValueFont::Color("ValueFontColor"),
    LabelFont::Name("LabelFontName"),
    LabelFont::Size("LabelFontSize"),
    LabelFont::Color("LabelFontColor"),
    UnitFont::Name("UnitFontName"),
    UnitFont::Size("UnitFontSize"),
    UnitFont::Color("UnitFontColor"),
};

// The three labels of the axis triad; font keys set all three.
struct TriadLabels {
  using Target = AxisTriad;
  using Source = AxisTriad;
  // The loop runs over references, so f changes the labels of the triad itself and not copies.
  template <class F>
  static void Each(AxisTriad& x, F f) {
    for (TextLabelTexture& l : x.Labels) f(l);
  }
  static const TextLabelTexture& First(const AxisTriad& x) { return x.Labels[0]; }
};

template <int I>
SettingKey<AxisTriad> TriadLabelKey(const char* name) {
  return {name, SettingForm::Text, [](AxisTriad& x, const SettingValue& v) { x.Labels[I].Text = v.Text; },
          [](const AxisTriad& x, SettingValue& v) { v.Text = x.Labels[I].Text; }};
}

using Triad = SettingKeysOf<AxisTriad>;
// LabelColor is given to SetLabelColor when read and taken from the first label when written, like
// the font keys. The texts are separate, one key for each label.
const SettingKey<AxisTriad> kAxisKeys[] = {
    Triad::Field<&AxisTriad::DrawFlg>("DrawFlg"),
    Triad::Field<&AxisTriad::PositionType>("PositionType"),
    TriadLabelKey<0>("LabelX"),
    TriadLabelKey<1>("LabelY"),
    TriadLabelKey<2>("LabelZ"),
    Triad::Via<&AxisTriad::SetSize, &AxisTriad::Size>("Size"),
    LabelFontKeys<TriadLabels>::Name("FontName"),
    LabelFontKeys<TriadLabels>::Size("FontSize"),
    // A position of its own only while the triad is not at the data origin.
    {"DrawPosition", SettingForm::Pair,
     [](AxisTriad& x, const SettingValue& v) {
       // Uses PositionType as it stands when this line is read. PositionType therefore has to come
       // earlier in the section, as it does in this table; in the other order the previous type
       // would decide whether the position is taken.
       if (x.PositionType == 0) std::copy(v.Real, v.Real + 2, x.DrawPosition);
     },
     [](const AxisTriad& x, SettingValue& v) { std::copy(x.DrawPosition, x.DrawPosition + 2, v.Real); }},
    {"LabelColor", SettingForm::Triple, [](AxisTriad& x, const SettingValue& v) { x.SetLabelColor(v.Real); },
     [](const AxisTriad& x, SettingValue& v) { std::copy(x.Labels[0].Color, x.Labels[0].Color + 3, v.Real); }},
    Triad::Field<&AxisTriad::ColorX>("ColorX"),
    Triad::Field<&AxisTriad::ColorY>("ColorY"),
    Triad::Field<&AxisTriad::ColorZ>("ColorZ"),
};

using Title = SettingKeysOf<CTitleDraw>;
using TitleLabel = SettingKeysOf<CTitleDraw, &CTitleDraw::Label>;
// Some of these keys belong to the title and others to the label inside it, but both kinds share
// one section and one table. The position, text and font go through setters, while the flag and
// colour are bound to the members.
const SettingKey<CTitleDraw> kTitleKeys[] = {
    Title::Field<&CTitleDraw::DrawFlg>("DrawFlg"),
    {"DrawPosition", SettingForm::Pair,
     [](CTitleDraw& t, const SettingValue& v) { t.SetDrawPosition(v.Real[0], v.Real[1]); },
     [](const CTitleDraw& t, SettingValue& v) { std::copy(t.DrawPosition, t.DrawPosition + 2, v.Real); }},
    TitleLabel::Field<&CTextureLabelDraw::TextColor>("TitleColor"),
    Title::Via<&CTitleDraw::SetTitle, &CTitleDraw::Title>("Title"),
    TitleLabel::Via<&CTextureLabelDraw::SetFontName, &CTextureLabelDraw::FontName>("FontName"),
    TitleLabel::Via<&CTextureLabelDraw::SetFontSize, &CTextureLabelDraw::FontSize>("FontSize"),
};

}  // namespace

// The arguments do not tell which kind of object is meant, so the caller names it as the template
// argument. The result is null for a section that belongs to another type.
template <>
const SettingKey<CTitleDraw>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return section == "[TitleDraw]" ? FindSettingKey(kTitleKeys, key) : nullptr;
}

namespace {

// A printed figure count is never below zero.
template <auto Member>
SettingKey<SelectMarkerStyle> FiguresKey(const char* name) {
  // A count of -3 in the file is stored as 0, while 4 stays 4. The limit applies when reading;
  // writing takes the member as it is.
  return {name, SettingForm::Long, [](SelectMarkerStyle& m, const SettingValue& v) { m.*Member = std::max(v.Int[0], 0); },
          [](const SelectMarkerStyle& m, SettingValue& v) { v.Int[0] = m.*Member; }};
}

using Marker = SettingKeysOf<SelectMarkerStyle>;
using MarkerFont = LabelFontKeys<OneLabel<SelectMarkerStyle, &SelectMarkerStyle::Template>>;
// SelectMarkerKeys also hands this table out, so a change here reaches its callers as well as the
// [SelectMarker] section.
const SettingKey<SelectMarkerStyle> kMarkerKeys[] = {
    Marker::Field<&SelectMarkerStyle::MarkerColor>("MarkerColor"),
    Marker::Via<&SelectMarkerStyle::SetMarkerSize, &SelectMarkerStyle::MarkerSize>("MarkerSize"),
    Marker::Field<&SelectMarkerStyle::MarkerShadeFlg>("MarkerShadeFlg"),
    Marker::Via<&SelectMarkerStyle::SetMarkerType, &SelectMarkerStyle::MarkerType>("MarkerType", SettingForm::Long),
    Marker::Field<&SelectMarkerStyle::LabelNumberDrawFlg>("LabelNumberDrawFlg"),
    Marker::Field<&SelectMarkerStyle::LabelCoordinateDrawFlg>("LabelCoordinateDrawFlg"),
    Marker::Field<&SelectMarkerStyle::LabelCoordinatePrintValueType>("LabelCoordinatePrintValueType",
                                                                     SettingForm::Long),
    FiguresKey<&SelectMarkerStyle::LabelCoordinatePrintValueFiguret>("LabelCoordinatePrintValueFiguret"),
    Marker::Field<&SelectMarkerStyle::LabelDataDrawFlg>("LabelDataDrawFlg"),
    Marker::Field<&SelectMarkerStyle::LabelDataNameDrawFlg>("LabelDataNameDrawFlg"),
    Marker::Field<&SelectMarkerStyle::LabelDataPrintValueType>("LabelDataPrintValueType", SettingForm::Long),
    FiguresKey<&SelectMarkerStyle::LabelDataPrintValueFiguret>("LabelDataPrintValueFiguret"),
    Marker::Field<&SelectMarkerStyle::LabelLineColor>("LabelLineColor"),
    Marker::Via<&SelectMarkerStyle::SetLabelLineWidth, &SelectMarkerStyle::LabelLineWidth>("LabelLineWidth"),
    Marker::Field<&SelectMarkerStyle::LabelEdgeColor>("LabelEdgeColor"),
    Marker::Via<&SelectMarkerStyle::SetLabelEdgeWidth, &SelectMarkerStyle::LabelEdgeWidth>("LabelEdgeWidth"),
    Marker::Field<&SelectMarkerStyle::LabelBackColor>("LabelBackColor"),
    MarkerFont::Name("MarkerFontName"),
    MarkerFont::Size("MarkerFontSize", SettingForm::Long),
    MarkerFont::Color("MarkerFontColor"),
};

}  // namespace

// SelectMarkerKeys returns an array whose length is part of its type. A key added to or taken from
// the table has to come with a new kSelectMarkerKeyCount, or the build stops here.
static_assert(std::size(kMarkerKeys) == kSelectMarkerKeyCount);

// Returning a reference to the array, not a pointer, lets a caller loop over the entries without
// being given their number.
const SettingKey<SelectMarkerStyle> (&SelectMarkerKeys())[kSelectMarkerKeyCount] { return kMarkerKeys; }

template <>
const SettingKey<SelectMarkerStyle>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return section == "[SelectMarker]" ? FindSettingKey(kMarkerKeys, key) : nullptr;
}

template <>
const SettingKey<AxisTriad>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return section == "[AxisDraw]" ? FindSettingKey(kAxisKeys, key) : nullptr;
}

template <>
const SettingKey<CBackImageDraw>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return section == "[BackImageDraw]" ? FindSettingKey(kBackImageKeys, key) : nullptr;
}

// The answer says that the key is one of an axis section, not of which axis, since the three share
// their entries.
template <>
const SettingKey<ScaleSetting>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return IsSectionOf(section, kScaleSections) ? FindSettingKey(kScaleKeys, key) : nullptr;
}

// Any of the three plane sections gives the same entry for the same key.
template <>
const SettingKey<CScalePlaneDraw>* FindDrawSettingKey(const std::string& section, const std::string& key) {
  return IsSectionOf(section, kPlaneSections) ? FindSettingKey(kScalePlaneKeys, key) : nullptr;
}

// The entries of these two sections read into one type and write from another, so they cannot come
// from the templates above, which use one type for both. Null is returned for every other section.
const SettingKey<DrawSettingTargets, DrawSettingSources>* FindDrawSettingTargetKey(const std::string& section,
                                                                                  const std::string& key) {
  if (section == "[Window]") return FindSettingKey(kWindowKeys, key);
  if (section == "[ScaleDraw]") return FindSettingKey(kScaleDrawKeys, key);
  return nullptr;
}

std::string ShortestSettingReal(double value) {
  // Tries one significant digit more each time and takes the first text that converts back to the
  // same double. For 0.25 one digit gives "0.2", which differs, and two give "0.25", which is
  // returned. Seventeen digits are enough for any finite double.
  for (int precision = 1; precision <= 17; ++precision) {
    std::string text = mirvex::FormatC("%.*g", precision, value);
    if (std::strtod(text.c_str(), nullptr) == value) return text;
  }
  // Reached for a NaN, which is unequal even to itself and so fails every comparison above.
  return mirvex::FormatC("%.17g", value);
}

bool CSettingTextReader::ReadDrawSettings(const DrawSettingTargets& targets) {
  // The setters of the [Window] and [ScaleDraw] keys take a non-const set of targets, so they get
  // a copy. Its pointers lead to the same objects, and what is read lands in the caller's data.
  DrawSettingTargets t = targets;
  // Comes before the walk, so the memos held until now are gone even when a later value does not
  // convert.
  t.Memos->Clear();
  return WalkSettingSections(
      Lines,
      [&t](const std::string& section, const std::string& key, const std::string& value) {
        // Each section name leads to one table and one object. A section that is not listed
        // changes nothing, and a section that occurs twice is applied to the same object again,
        // the later value standing. Only [MemoData] differs, since each of its section lines makes
        // a new memo.
        if (section == "[ShapeData]") ReadSettingKey(kShapeDataKeys, *t.View, key, value);
        else if (section == "[Window]") ReadSettingKey(kWindowKeys, t, key, value);
        else if (section == "[MemoData]") {
          // Keys belong to the memo that the latest [MemoData] line appended, which is the last in
          // the list. The test keeps back() from being called on an empty list.
          if (!t.Memos->Memos.empty()) ReadMemo(t.Memos->Memos.back(), key, value);
        } else if (section == "[ScaleDraw]") ReadSettingKey(kScaleDrawKeys, t, key, value);
        else if (section == "[ScaleX]") ReadSettingKey(kScaleKeys, t.Axes[0], key, value);
        else if (section == "[ScaleY]") ReadSettingKey(kScaleKeys, t.Axes[1], key, value);
        else if (section == "[ScaleZ]") ReadSettingKey(kScaleKeys, t.Axes[2], key, value);
        else if (section == "[BackImageDraw]") ReadSettingKey(kBackImageKeys, *t.BackImage, key, value);
        else if (section == "[AxisDraw]") ReadSettingKey(kAxisKeys, *t.Axis, key, value);
        else if (section == "[TitleDraw]") ReadSettingKey(kTitleKeys, *t.Title, key, value);
        else if (section == "[SelectMarker]") ReadSettingKey(kMarkerKeys, *t.Marker, key, value);
        else if (section == "[ScalePlaneDrawXY]") ReadSettingKey(kScalePlaneKeys, t.Planes[0], key, value);
        else if (section == "[ScalePlaneDrawXZ]") ReadSettingKey(kScalePlaneKeys, t.Planes[1], key, value);
        else if (section == "[ScalePlaneDrawYZ]") ReadSettingKey(kScalePlaneKeys, t.Planes[2], key, value);
      },
      true,
      [&t](const std::string& section) {
        // Called with a section line, ahead of its keys, so the memo exists when they arrive. A
        // [MemoData] section without keys still gives a memo with its default values.
        if (section != "[MemoData]") return;
        // Tested before the memo is added, so the list never grows beyond kMaxFileMemos: with that
        // many read, the next [MemoData] line throws.
        if (t.Memos->Memos.size() >= kMaxFileMemos)
          throw SettingLimitError(std::to_string(kMaxFileMemos), FailureCode::SettingTooManyMemos);
        t.Memos->Memos.emplace_back();
      },
      &Failure);
}

// Appends to the list without emptying it, so BuildDrawSettingLines can call it once for each
// memo.
void CSettingTextWriter::AddMemoLines(const MemoData& m) {
  AddSectionName("MemoData");
  AddSettingKeys(*this, kMemoKeys, m);
  // Keys are numbered from 1, so two lines give TextLine1 and TextLine2. ReadMemo goes by position
  // and not by number, so the lines have to be written in their order in the memo.
  for (size_t i = 0; i < m.TextLines.size(); ++i)
    AddStringLine(mirvex::FormatC("TextLine%d", static_cast<int>(i + 1)), m.TextLines[i]);
  for (size_t i = 0; i < m.SubTextLines.size(); ++i)
    AddStringLine(mirvex::FormatC("SubTextLine%d", static_cast<int>(i + 1)), m.SubTextLines[i]);
}

// Writes no section line. The caller adds it first, because the same keys go under three different
// names.
void CSettingTextWriter::AddScaleLines(const ScaleSetting& s) { AddSettingKeys(*this, kScaleKeys, s); }

// As for the axes, the section line has to be in the list already.
void CSettingTextWriter::AddScalePlaneLines(const CScalePlaneDraw& p) { AddSettingKeys(*this, kScalePlaneKeys, p); }

// Writes its own section line, so a caller must not add one before it.
void CSettingTextWriter::AddSelectMarkerLines(const SelectMarkerStyle& m) {
  AddSectionName("SelectMarker");
  AddSettingKeys(*this, kMarkerKeys, m);
}

// The objects behind View, Title, BackImage, Memos, Axis, ScaleAxes, SameDataScaleFlg and Marker
// are used without a null test, so all of them have to be set.
void CSettingTextWriter::BuildDrawSettingLines(const DrawSettingSources& s) {
  Lines.clear();
  AddSectionName("ShapeData");
  AddSettingKeys(*this, kShapeDataKeys, *s.View);
  AddSectionName("TitleDraw");
  AddSettingKeys(*this, kTitleKeys, *s.Title);
  AddSectionName("BackImageDraw");
  AddSettingKeys(*this, kBackImageKeys, *s.BackImage);
  // With no memos, no [MemoData] line is written, and reading the text back gives an empty list.
  // Otherwise the section lines recreate the memos in the same order.
  for (const MemoData& memo : s.Memos->Memos) AddMemoLines(memo);
  AddSectionName("AxisDraw");
  AddSettingKeys(*this, kAxisKeys, *s.Axis);
  AddSectionName("ScaleDraw");
  // Takes the whole set of sources, since its keys draw on the axes, their labels and the shared
  // scale flag together.
  AddSettingKeys(*this, kScaleDrawKeys, s);
  for (int i = 0; i < 3; ++i) {
    // The same i picks the name and the axis, which keeps each section with its own data.
    AddSectionName(kScaleSections[i]);
    AddScaleLines(s.Axes[i]);
  }
  for (int i = 0; i < 3; ++i) {
    AddSectionName(kPlaneSections[i]);
    AddScalePlaneLines(s.Planes[i]);
  }
  AddSelectMarkerLines(*s.Marker);
  AddSectionName("Window");
  // The window keys also take the whole set, because BackColor is a member of the sources and not
  // of the view.
  AddSettingKeys(*this, kWindowKeys, s);
}
