#pragma once
// What the "#DrawSetting" block reads into and writes from: the parts of a
// graph that make the look of its window. The graph core hands its own
// objects over; every pointer is set. The reader gets the parts to change,
// the writer the same parts unchanged.
#include <cstddef>
#include <string>
#include <type_traits>

#include "SettingKeyTable.h"

class AxisTriad;
class CBackImageDraw;
class ContourLegend;
class CTitleDraw;
class ScaleAxesDraw;
class SelectMarkerStyle;
class CScalePlaneDraw;
class MemoList;
class ScaleSetting;
class ViewTransform;

template <bool Const>
struct BasicDrawSettingTargets {
  template <class T>
  using Ptr = std::conditional_t<Const, const T*, T*>;

  Ptr<ViewTransform> View = nullptr;  // camera and window size
  Ptr<double> BackColor = nullptr;    // three reals
  Ptr<MemoList> Memos = nullptr;
  Ptr<ScaleSetting> Axes = nullptr;  // X, Y, Z
  Ptr<bool> SameDataScaleFlg = nullptr;
  Ptr<CBackImageDraw> BackImage = nullptr;
  Ptr<CScalePlaneDraw> Planes = nullptr;  // XY, XZ, YZ
  Ptr<AxisTriad> Axis = nullptr;
  Ptr<CTitleDraw> Title = nullptr;
  Ptr<ScaleAxesDraw> ScaleAxes = nullptr;
  Ptr<SelectMarkerStyle> Marker = nullptr;  // of the first selection tool
};

using DrawSettingTargets = BasicDrawSettingTargets<false>;
using DrawSettingSources = BasicDrawSettingTargets<true>;

// The row of `key` in the drawing section `section` ("[TitleDraw]", with
// the brackets as the block writes it) whose keys a T holds; null when the
// section has no such key. The settings grid shows and edits the graph's
// look through these rows.
template <class T>
const SettingKey<T>* FindDrawSettingKey(const std::string& section, const std::string& key);
template <>
const SettingKey<CTitleDraw>* FindDrawSettingKey(const std::string& section, const std::string& key);
template <>
const SettingKey<SelectMarkerStyle>* FindDrawSettingKey(const std::string& section, const std::string& key);
// The rows of "[SelectMarker]" in the order the block writes them; the INI
// sections of the selection tools carry the same keys.
constexpr size_t kSelectMarkerKeyCount = 20;
const SettingKey<SelectMarkerStyle> (&SelectMarkerKeys())[kSelectMarkerKeyCount];
template <>
const SettingKey<AxisTriad>* FindDrawSettingKey(const std::string& section, const std::string& key);
template <>
const SettingKey<CBackImageDraw>* FindDrawSettingKey(const std::string& section, const std::string& key);
// "[ScaleX]", "[ScaleY]" and "[ScaleZ]" share their keys.
template <>
const SettingKey<ScaleSetting>* FindDrawSettingKey(const std::string& section, const std::string& key);
// Likewise "[ScalePlaneDrawXY]", "[ScalePlaneDrawXZ]" and "[ScalePlaneDrawYZ]".
template <>
const SettingKey<CScalePlaneDraw>* FindDrawSettingKey(const std::string& section, const std::string& key);
// A legend's keys: "[ContourDraw]" of the legend block (files/ContourBlock)
// and "[ContourData]", its name and groups, of the group block
// (files/GroupSectionBlocks, through FindContourDataKey).
template <>
const SettingKey<ContourLegend>* FindDrawSettingKey(const std::string& section, const std::string& key);
const SettingKey<ContourLegend>* FindContourDataKey(const std::string& key);
// The keys that reach several parts of the graph ("[Window]",
// "[ScaleDraw]").
const SettingKey<DrawSettingTargets, DrawSettingSources>* FindDrawSettingTargetKey(const std::string& section,
                                                                                  const std::string& key);
