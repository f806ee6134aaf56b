#include "SystemSettingKeys.h"

#include <optional>
#include <type_traits>
#include <utility>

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

}  // namespace

// A row: section, key (name and field), default, then the page's place:
// group, order (the group's place times 10 plus the row's), label,
// description, how it shows, its options, what a change on the page does
// and the code of a text of none.
const std::vector<SystemSettingKey>& SystemSettingKeys() {
  static const std::vector<SystemSettingKey> keys = {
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
  };
  return keys;
}

const SystemSettingKey* FindSystemSettingKey(const std::string& section, const std::string& name) {
  for (const SystemSettingKey& k : SystemSettingKeys())
    if (section == k.Section && name == k.Key.Name) return &k;
  return nullptr;
}
