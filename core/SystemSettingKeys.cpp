#include "SystemSettingKeys.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "files/DrawSettingBlock.h"
#include "import/SaveFailure.h"
#include "resources/UiResources.h"
#include "render/SelectMarkerStyle.h"
#include "AnimationController.h"
#include "CGraphDrawCore.h"

namespace {

using Targets = SystemSettingTargets;
using Show = SettingKeyShow;
using Change = SystemPageChange;
using Options = std::vector<SettingCodeOption>;

// The key of the field reached from part `Part` of the targets through the
// members `Path`; its form follows the field's type.
template <auto Part, auto... Path>
SettingKey<Targets> Live(const char* name) {
  using Field = std::remove_reference_t<decltype(setting_key_detail::Follow(
      *(std::declval<Targets&>().*Part), Path...))>;
  return {name, setting_key_detail::FormOf<Field>(),
          [](Targets& t, const SettingValue& v) {
            if (auto* part = t.*Part) setting_key_detail::Take(v, setting_key_detail::Follow(*part, Path...));
          },
          [](const Targets& t, SettingValue& v) {
            if (const auto* part = t.*Part) setting_key_detail::Put(v, setting_key_detail::Follow(*part, Path...));
          }};
}

template <auto... Path>
SettingKey<Targets> OfCore(const char* name) {
  return Live<&Targets::Core, Path...>(name);
}
template <auto... Path>
SettingKey<Targets> OfView(const char* name) {
  return Live<&Targets::Core, &CGraphDrawCore::View, Path...>(name);
}
template <auto Member>
SettingKey<Targets> OfAnimation(const char* name) {
  return Live<&Targets::Animation, Member>(name);
}

SettingValue Flag(bool on) {
  SettingValue v;
  v.Flag = on;
  return v;
}
SettingValue Triple(double x, double y, double z) {
  SettingValue v;
  v.Real[0] = x;
  v.Real[1] = y;
  v.Real[2] = z;
  return v;
}
// A missing key keeps the field's value.
constexpr std::nullopt_t kHeld = std::nullopt;

// The options of the page's combos; the first stands for on.
const Options kLoad = {{"Load", 1}, {"DoNotLoad", 0}};
const Options kReset = {{"Reset", 1}, {"DoNotReset", 0}};
const Options kValid = {{"Valid", 1}, {"Invalid", 0}};
// Any other method shows empty and becomes 1 at the next apply.
const Options kRotation = {{"ViewRotation", 0}, {"XzRotation", 1}};

// The selection tools' sections. A missing key gives the value of a new
// tool, but for the number formats and figures, which keep theirs, and the
// second tool's marker and shape colours.
const char* const kSelectSections[] = {"Select1", "Select2"};
const double kSecondToolMarkerColor[3] = {1.0, 0.0, 1.0};
const double kSecondToolShapeColor[3] = {1.0, 0.5, 0.0};

SettingValue Triple(const double* t) { return Triple(t[0], t[1], t[2]); }

// A colour of selection tool `Tool` of the core.
template <int Tool, double (CSelectTool::*Member)[3]>
SettingKey<Targets> OfTool(const char* name) {
  return {name, SettingForm::Triple,
          [](Targets& t, const SettingValue& v) {
            if (t.Core) setting_key_detail::Take(v, t.Core->GraphTools[Tool].*Member);
          },
          [](const Targets& t, SettingValue& v) {
            if (t.Core) setting_key_detail::Put(v, t.Core->GraphTools[Tool].*Member);
          }};
}

// Row `Index` of [SelectMarker] over the point list of tool `Tool`.
template <int Tool, size_t Index>
SettingKey<Targets> OfMarker() {
  const SettingKey<SelectMarkerStyle>& key = SelectMarkerKeys()[Index];
  return {key.Name, key.Form,
          [](Targets& t, const SettingValue& v) {
            if (t.Core) SelectMarkerKeys()[Index].Apply(t.Core->SelectPoints[Tool], v);
          },
          [](const Targets& t, SettingValue& v) {
            if (t.Core) SelectMarkerKeys()[Index].Fetch(t.Core->SelectPoints[Tool], v);
          }};
}

std::optional<SettingValue> MarkerDefault(int tool, const SettingKey<SelectMarkerStyle>& key) {
  static const std::string kHeldKeys[] = {"LabelCoordinatePrintValueType", "LabelCoordinatePrintValueFiguret",
                                          "LabelDataPrintValueType", "LabelDataPrintValueFiguret"};
  for (const std::string& held : kHeldKeys)
    if (held == key.Name) return kHeld;
  if (tool == 1 && std::string(key.Name) == "MarkerColor") return Triple(kSecondToolMarkerColor);
  static const SelectMarkerStyle kNew;
  SettingValue v;
  key.Fetch(kNew, v);
  return v;
}

// LineColor, ShapeColor and the [SelectMarker] keys of tool `Tool`. The
// first tool writes its marker keys, the second its LineColor; the others
// are only ever put in by hand, and a hand edit of them stays in the file.
template <int Tool, size_t... Index>
void AddSelectSection(std::vector<SystemSettingKey>& keys, std::index_sequence<Index...>) {
  static const CSelectTool kNew;
  const char* section = kSelectSections[Tool];
  keys.push_back({section, OfTool<Tool, &CSelectTool::RectangleColor>("LineColor"), Triple(kNew.RectangleColor)});
  keys.back().Written = Tool == 1;
  keys.push_back({section, OfTool<Tool, &CSelectTool::ShapeColor>("ShapeColor"),
                  Triple(Tool == 0 ? kNew.ShapeColor : kSecondToolShapeColor)});
  keys.back().Written = false;
  (keys.push_back({section, OfMarker<Tool, Index>(), MarkerDefault(Tool, SelectMarkerKeys()[Index])}), ...);
  for (size_t i = keys.size() - sizeof...(Index); i < keys.size(); ++i) keys[i].Written = Tool == 0;
}

std::vector<SystemSettingKey> WithSelectSections(std::vector<SystemSettingKey> keys) {
  AddSelectSection<0>(keys, std::make_index_sequence<kSelectMarkerKeyCount>());
  AddSelectSection<1>(keys, std::make_index_sequence<kSelectMarkerKeyCount>());
  return keys;
}

}  // namespace

// A row: section, key (name and field), default, then the page's place:
// group, order (the group's place times 10 plus the row's), label,
// description, how it shows, its options, what a change on the page does
// and the code of a text of none.
const std::vector<SystemSettingKey>& SystemSettingKeys() {
  static const std::vector<SystemSettingKey> keys = WithSelectSections({
      {"System", OfCore<&CGraphDrawCore::ReadAfterScaleResetFlg>("ReadAfterScaleResetFlg"), Flag(true),
       {"FileLoadingGroup", 11, "ScaleReset", "ScaleResetLoadDesc", Show::Choice, &kReset, Change::Field}},
      {"System", OfCore<&CGraphDrawCore::ReadCsvSettingDataFlg>("ReadCsvSettingDataFlg"), Flag(true),
       {"FileLoadingGroup", 10, "LoadConfiguration", "LoadConfigurationDesc", Show::Choice, &kLoad,
        Change::Field}},
      {"System", Live<&Targets::FileWatchFlg>("ReReadFileUpdateFlg"), kHeld,
       {"FileLoadingGroup", 12, "ReloadUpdated", "ReloadUpdatedDesc", Show::Choice, &kYesNoOptions,
        Change::FileWatch}},
      {"System", OfView<&ViewTransform::WindowSizeChangeFlg>("WindowSizeChangeFlg"), Flag(true),
       {"ConfigurationGroup", 30, "WindowSizeChange", "WindowSizeChangeDesc", Show::Choice, &kValid,
        Change::Field}},
      {"System", OfView<&ViewTransform::WindowSizeFitFlg>("WindowSizeFitFlg"), Flag(false),
       {"GraphSizeGroup", 40, "WindowSizeLinkage", "WindowSizeLinkageDesc", Show::Choice, &kYesNoOptions,
        Change::Field}},
      {"System", OfCore<&CGraphDrawCore::DeleteAfterScaleResetFlg>("DeleteAfterScaleResetFlg"), Flag(true),
       {"DeleteGraphGroup", 20, "ScaleReset", "ScaleResetDeleteDesc", Show::Choice, &kReset, Change::Field}},
      {"System", OfCore<&CGraphDrawCore::RunMultiAppFlg>("RunMultiAppFlg"), Flag(true),
       {"StartupGroup", 70, "MultipleLaunches", "MultipleLaunchesDesc", Show::Choice, &kYesNoOptions}},
      {"Animation", OfAnimation<&AnimationController::Mode>("Type"), kHeld},
      {"Animation", OfAnimation<&AnimationController::Interval>("TimeStep"), kHeld},
      // The format writes it as an integer: "1" or "0", as a flag is written.
      {"CopyClipboard", OfCore<&CGraphDrawCore::ImageTransparentFlg>("ImageTransparentFlg"), kHeld,
       {"ClipboardGroup", 60, "ImageTransparency", "ImageTransparencyDesc", Show::Choice, &kYesNoOptions}},
      // The selection settings page edits it (the host's selection frame colour).
      {"DrawSelect", OfCore<&CGraphDrawCore::GlobalTool, &CSelectTool::RectangleColor>("LineColor"),
       Triple(0.5, 0.5, 1.0)},
      {"DrawData", OfView<&ViewTransform::RotationMode>("MouseRotateType"), kHeld,
       {"RotationGroup", 50, "MouseRotation", "MouseRotationDesc", Show::Code, &kRotation,
        Change::RotationMethod, 1}},
      {"DrawData", OfView<&ViewTransform::KeyRotationStep>("KeySettingRotateDelta"), kHeld,
       {"RotationGroup", 51, "KeyRotationAngle", "KeyRotationAngleDesc", Show::Fixed3}},
  });
  return keys;
}

const SystemSettingKey* FindSystemSettingKey(const std::string& section, const std::string& name) {
  for (const SystemSettingKey& k : SystemSettingKeys())
    if (section == k.Section && name == k.Key.Name) return &k;
  return nullptr;
}

bool WriteSystemSettings(const SystemSettingTargets& targets, std::string& message) {
  const CIniFile ini;
  std::string why;
  if (SystemIniSettings().Write(ini, SystemSettingKeys(), targets, &why)) return true;
  const mirvex::Language language = targets.Core ? targets.Core->Language : mirvex::Language::Japanese;
  const SaveStatus status = why.empty() ? SaveStatus(SaveFailure::WriteFailed) : SaveStatus(SaveFailure::System, why);
  message = mirvex::UiText(language, "SystemSettingsNotSaved") + "\n" + SaveFailureMessage(status, ini.GetPath(), language);
  return false;
}
