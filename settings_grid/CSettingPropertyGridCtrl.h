#pragma once
// The settings grid of one settings page, without any toolkit: the page
// shown (a list of top-level groups of PropertyNode rows), the page dispatch
// by PropertyPageKind, the builders and readers every page uses and the
// page routines. One class serves both languages; the language chosen at
// construction picks the texts (UiText). A window adapter mirrors the rows
// into a property grid control, writes the user's edits into the rows and
// calls HandlePropertyChanged.
#include <memory>
#include <string>
#include <vector>

#include "PropertyNode.h"
#include "SettingsGridHost.h"
#include "files/SettingKeyShow.h"
#include "platform/Language.h"

class CGraphDrawCore;
class CShapeData;
class CScalePlaneDraw;
class ContourLegend;
class ScaleSetting;
struct SystemSettingTargets;
class TextLabelTexture;

// What a page was built for. An apply whose page no longer matches its
// target (the group was deleted, a member count changed) writes nothing.
struct PageSignature {
  int Kind = 10;
  int EditIndex = 0;
  const void* Target = nullptr;
  int DataKind = 0;
  int FormatType = 0;
  std::vector<int> Counts;
  bool operator==(const PageSignature& o) const {
    return Kind == o.Kind && EditIndex == o.EditIndex && Target == o.Target && DataKind == o.DataKind &&
           FormatType == o.FormatType && Counts == o.Counts;
  }
  bool operator!=(const PageSignature& o) const { return !(*this == o); }
};

class CSettingPropertyGridCtrl {
 public:
  // `host` outlives the grid.
  CSettingPropertyGridCtrl(mirvex::Language language, SettingsGridHost* host);

  // Shows page `kind`, applying the page shown first.
  void BuildPropertyPage(int kind);
  // Reads the page shown back into the core; nothing for an empty page or
  // without a core.
  void ApplyPropertyPage();
  // A committed edit: unless BuildingFlg is set, apply, rebuild the graph,
  // then the page's refresh under BuildingFlg.
  void HandlePropertyChanged();

  // The page: top-level groups in build order.
  int GetPropertyCount() const { return static_cast<int>(page_.size()); }
  PropertyNode* GetProperty(int index) const;
  // The row at (prop, sub, subsub, subsubsub), -1 ending the path; null when
  // it does not exist.
  PropertyNode* FindProperty(int prop, int sub, int subsub = -1, int subsubsub = -1) const;
  // Empties the page (the legend tabs' reset).
  void RemoveAll() { page_.clear(); }
  // Counts page builds, so that a window can tell that the page was rebuilt.
  int GetBuildCount() const { return buildCount_; }
  // Counts the refreshes after an edit, so that a window can show the rows'
  // new values, names and states.
  int GetRefreshCount() const { return refreshCount_; }
  mirvex::Language GetLanguage() const { return language_; }
  const PageSignature& GetSignature() const { return signature_; }

  // True when the row exists and the user changed its value since the build.
  bool IsRowEdited(int prop, int sub, int subsub = -1) const;

  // Builders of every page.
  PropertyNode* AddGroupProperty(const std::string& label);
  PropertyNode* AddTextRow(PropertyNode* parent, const std::string& label, const std::string& value,
                           const std::string& description);
  PropertyNode* AddComboRow(PropertyNode* parent, const std::string& label, const std::string& value,
                            std::vector<std::string> options, const std::string& description);
  // With an automatic colour when `automatic` is given (its button stays
  // disabled).
  PropertyNode* AddColourRow(PropertyNode* parent, const std::string& label, const double colour[3],
                             const std::string& description, const double* automatic);
  PropertyNode* AddDisplayProperty(PropertyNode* parent, const std::string& prefix, bool shown);
  PropertyNode* AddDisplayFormatProperty(PropertyNode* parent, int type, const std::string& prefix);
  PropertyNode* AddFontProperty(PropertyNode* parent, const std::string& face);
  PropertyNode* AddTextSizeProperty(PropertyNode* parent, int size);

  // Readers. A row the user did not edit returns the stored value unchanged
  // and counts as no change; an edited row is converted and compared with
  // the stored value. They set ValueChangedFlg (ReadDisplayProperty:
  // DisplayChangedFlg) on a change and never clear it.
  std::string ReadTextProperty(int prop, int sub, const std::string& old, int subsub = -1);
  std::string ReadStringProperty(int prop, int sub, const std::string& old, int subsub = -1);
  int ReadIntProperty(int prop, int sub, int old, int subsub = -1);
  double ReadDoubleProperty(int prop, int sub, int subsub, double old);
  double ReadLegendValueProperty(const TextLabelTexture& label, int sub, double old);
  double ReadPlaneValueProperty(int prop, int sub, int subsub, double old);
  void ReadColorProperty(int prop, int sub, double out[3], const double old[3], int subsub = -1);
  bool ReadOptionProperty(int prop, int sub, bool old, const std::string& option, int subsub = -1,
                          int subsubsub = -1);
  bool ReadDisplayProperty(int prop, int sub, bool old);
  int ReadDisplayFormatProperty(int prop, int sub, int old, int subsub = -1);

  // Page routines.
  void BuildTitlePage();
  void ApplyTitlePage();
  void BuildBackgroundPage();
  void ApplyBackgroundPage();
  void BuildGroupPage();
  void ApplyGroupPage();
  void BuildSelectionPage();
  void ApplySelectionPage();
  void BuildAxisPage();
  void ApplyAxisPage();
  void BuildSystemPage();
  void ApplySystemPage();
  // The document's fields the system keys reach: the core and the host's
  // file watch.
  SystemSettingTargets SystemTargets() const;

  // One option of a coded combo, and how a key row shows its value
  // (files/SettingKeyShow.h).
  using CodeOption = SettingCodeOption;
  using KeyShow = SettingKeyShow;
  // One row of a group that shows a settings key. The key table of the
  // section (files/GraphDataBlock for a data set, files/DrawSettingBlock for
  // the graph's look and its legends, core/SystemSettingKeys for the system
  // page, whose rows come from its keys) says where the value lives and which
  // setter keeps it in bounds, so the grid edits exactly what the settings
  // file reads and writes; the row gives only the labels and the way it
  // shows the value.
  struct KeyRow {
    const char* Label;
    const char* Description;
    KeyShow Show;
    const char* Key;
    int Element = 0;  // which number of a key of several (BarSize's X, Y, Z)
    const std::vector<CodeOption>* Codes = nullptr;
    int Fallback = 0;
  };
  // The font, text size and colour rows of the value labels ("ValueFont…"
  // keys) and of the title labels ("LabelFont…"), which the scale and the
  // legend sections both hold.
  static const std::vector<KeyRow> ValueTextRows;
  static const std::vector<KeyRow> LabelTextRows;
  // The rows under `parent`, in order, from the keys of section `section`
  // ("[GraphPoint]", "[TitleDraw]") that are written from a T (a
  // DrawSettingSources for "[Window]" and "[ScaleDraw]"). Throws
  // std::logic_error for a key the section does not have.
  template <class Source>
  void AddKeyRows(PropertyNode* parent, const char* section, const std::vector<KeyRow>& rows, const Source& source);
  // Reads them back from group `prop` (sub-group `sub`, -1 for the group
  // itself), the first at place `first`, and applies each through its key
  // into the T the keys read into (a DrawSettingTargets of the core).
  template <class Target>
  void ApplyKeyRows(int prop, int sub, const char* section, const std::vector<KeyRow>& rows, Target& target,
                    int first = 0);

  // The data page (1000) and the groups it shares with the group page; each
  // apply takes the top-level index of its group's first top-level group.
  void BuildDataPage();
  void ApplyDataPage();
  void AddGraphDrawGroups(int dataKind, int formatType, CShapeData& data);
  void ApplyGraphDrawGroups(int first, int dataKind, int formatType, CShapeData& data);
  void AddPointTypeProperty(CShapeData& data);
  void ApplyPointGroup(int group, CShapeData& data);
  void AddBubbleDotGroup(CShapeData& data);
  void ApplyBubbleDotGroup(int group, CShapeData& data);
  void AddBarGraphGroup(CShapeData& data);
  void ApplyBarGraphGroup(int group, CShapeData& data);
  void AddSimplifiedViewGroup(CShapeData& data);
  void ApplySimplifiedViewGroup(int group, CShapeData& data);
  void AddContourGroups(CShapeData& data);
  void ApplyContourGroups(int group, CShapeData& data);
  void AddWireframeGroup(CShapeData& data);
  void ApplyWireframeGroup(int group, CShapeData& data);
  void AddVectorGroup(CShapeData& data);
  void ApplyVectorGroup(int group, CShapeData& data);
  void UpdateVectorGroupStates(int group, const CShapeData& data);
  void AddEllipseGroup(CShapeData& data);
  void ApplyEllipseGroup(int group, CShapeData& data);
  // The marker and label page (90) of selection tool EditIndex.
  void BuildMarkerPage();
  void ApplyMarkerPage();
  void UpdateMarkerStates();
  // Scale pages (20 general, 21 to 23 the X, Y, Z axis, 24 the planes).
  void BuildScaleGeneralPage();
  void ApplyScaleGeneralPage();
  void BuildScaleAxisPage();
  void ApplyScaleAxisPage();
  void UpdateScaleAxisValues();
  void UpdateScaleAxisStates();
  void BuildScalePlanePage();
  void AddScalePlaneGroup(int group, const CScalePlaneDraw& plane);
  void ApplyScalePlaneGroup(int group, CScalePlaneDraw& plane);
  void UpdatePlaneStates();
  void UpdatePlaneGroupStates(int group, const CScalePlaneDraw& plane);

  // Legend pages (30 general, 31 reference colours, 32 detail colours and
  // values) of the legend at EditIndex.
  void BuildLegendGeneralPage();
  void ApplyLegendGeneralPage();
  void UpdateLegendScaleProperties();
  void BuildLegendReferencePage();
  void ApplyLegendReferencePage();
  void BuildLegendDetailPage();
  void ApplyLegendDetailPage();

  bool BuildingFlg = true;
  bool ValueChangedFlg = false;
  bool DisplayChangedFlg = false;
  bool FeatureEdgeRebuildFlg = false;
  bool TreeRebuildFlg = false;
  int PageKind = 10;
  int EditIndex = 0;
  std::vector<std::string> FontNameCache;
  std::vector<int> TextSizeCache;

 private:
  // The grid text of `key` in the grid's language.
  std::string T(const char* key) const;
  // The row at the position (the readers' lookup) when it is a value row.
  PropertyNode* ValueRow(int prop, int sub, int subsub, int subsubsub = -1) const;
  void FillCaches();
  PageSignature MakeSignature(int kind) const;
  // The groups of the kind, then every row marked as built.
  void RunBuild(int kind);
  // The rows' colour as doubles: bytes / 255.
  static void ColourToDoubles(const PropertyColour& c, double out[3]);
  // The refresh routine of the page kind after an edit, if it has one.
  void RunRefresh();
  // The axis of pages 21 to 23; null for any other kind or without a core.
  ScaleSetting* PageAxis() const;
  // The legend EditIndex names (the last one for a short list); null when
  // there is none.
  ContourLegend* PageLegend() const;
  // The texts the legend page's type, colour-data and frequency rows show
  // for the stored values.
  std::string LegendTypeText(int type) const;
  std::string LegendDataText(const ContourLegend& legend) const;
  std::string FrequencyTypeText(int type) const;
  // The colour-data row's X, Y and Z options ("[X]" when a data item is
  // named "X").
  std::vector<std::string> LegendCoordinateTexts(const ContourLegend& legend) const;
  // After the apply of pages 30 and 31: a new colour table and the tabs it
  // shows on.
  void RunLegendStep();

  // A combo of coded options: the option text of each code, in the order
  // shown. The build shows the text of the stored code (empty for a code
  // without one); the read maps the shown text back, any other text to
  // `fallback`, and counts a change when the text differs from the one of
  // the stored code.
  PropertyNode* AddCodeCombo(PropertyNode* parent, const char* label, int code, const std::vector<CodeOption>& options,
                             const char* description);
  int ReadCodeCombo(int prop, int sub, int subsub, int code, const std::vector<CodeOption>& options, int fallback);
  // A group inside a group.
  PropertyNode* AddSubGroup(PropertyNode* parent, const char* label);
  // A colour row of the data groups (automatic button white, disabled).
  PropertyNode* AddDataColourRow(PropertyNode* parent, const char* label, const double colour[3],
                                 const char* description);
  // The Yes/No combo of a flag.
  PropertyNode* AddYesNoRow(PropertyNode* parent, const char* label, bool yes, const char* description);

  mirvex::Language language_;
  SettingsGridHost* host_;
  CGraphDrawCore* core_ = nullptr;  // the host's core during a build or apply
  std::vector<std::unique_ptr<PropertyNode>> page_;
  PageSignature signature_;
  int buildCount_ = 0;
  int refreshCount_ = 0;
  // Set by the legend applies when they asked for a new colour table.
  bool legendTableRequested_ = false;
};

// "%f" for 1e-5 <= |v| <= 1e5 and for zero (|v| below the smallest normal
// double), else "%e", under the C locale.
std::string FormatGridNumber(double v);
// "%.2f" under the C locale: the sizes, widths and ratios of the data page.
std::string FormatFixed2(double v);
// A count kept as a real, "%.f" of it nudged up by 0.001 so that halves
// round up.
std::string FormatCount(double count);
// The value label's own number format.
std::string FormatLabelNumber(const TextLabelTexture& label, double v);
