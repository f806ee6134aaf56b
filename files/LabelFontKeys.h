#pragma once
// Font keys of a set of labels ("<what>FontName", "<what>FontSize",
// "<what>FontColor"): L::Each(target, f) hands every label a key sets to f,
// L::First(source) is the label the key is written from.
#include <algorithm>

#include "SettingKeyTable.h"
#include "render/TextLabelTexture.h"

template <class L>
struct LabelFontKeys {
  using Key = SettingKey<typename L::Target, typename L::Source>;

  static Key Name(const char* name) {
    return {name, SettingForm::Text,
            [](typename L::Target& t, const SettingValue& v) {
              L::Each(t, [&v](TextLabelTexture& l) { l.SetFontName(v.Text); });
            },
            [](const typename L::Source& s, SettingValue& v) { v.Text = L::First(s).FontFace; }};
  }
  static Key Size(const char* name, SettingForm form = SettingForm::Int) {
    return {name, form,
            [](typename L::Target& t, const SettingValue& v) {
              L::Each(t, [&v](TextLabelTexture& l) { l.SetFontSize(v.Int[0]); });
            },
            [](const typename L::Source& s, SettingValue& v) { v.Int[0] = L::First(s).FontSize; }};
  }
  static Key Color(const char* name) {
    return {name, SettingForm::Triple,
            [](typename L::Target& t, const SettingValue& v) {
              L::Each(t, [&v](TextLabelTexture& l) { std::copy(v.Real, v.Real + 3, l.Color); });
            },
            [](const typename L::Source& s, SettingValue& v) { std::copy(L::First(s).Color, L::First(s).Color + 3, v.Real); }};
  }
};

// The one label reached through Path from T (the same type reads and writes).
template <class T, auto... Path>
struct OneLabel {
  using Target = T;
  using Source = T;
  template <class F>
  static void Each(T& t, F f) {
    f(setting_key_detail::Follow(t, Path...));
  }
  static const TextLabelTexture& First(const T& t) { return setting_key_detail::Follow(t, Path...); }
};
