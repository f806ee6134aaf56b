#pragma once
// The base of every pane of the settings column beside the data tree: a
// header strip (white box, caption in a 12-point font, a square Close
// button and, for the pane that wants one, an Apply button beside it), the
// pane's colours and the Close behaviour that subclasses refine. Panes are
// made by CMirvexPlusTabView::AddSettingTab, which attaches them to the tab
// view and runs their OnInitialUpdate once.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <wx/panel.h>

#include "platform/Language.h"

class CMirvexPlusDoc;
class CMirvexPlusDrawView;
class CMirvexPlusTabView;
class CGraphDrawCore;
class wxBitmapButton;
class wxColour;
class wxBoxSizer;
class wxCheckListBox;
class wxStaticText;
class wxTextCtrl;

// A row of three coordinate edits (X, Y, Z) under a label key.
struct CoordinateRow {
  const char* LabelKey;
  std::array<int, 3> Ids;
};

// Control ids of the header every pane holds.
enum CommandFormHeaderId { kHeaderBoxId = 1031, kCaptionId = 1032, kApplyButtonId = 1033, kCloseButtonId = 1034 };
// The edits of the custom section's three points (X, Y, Z of each) and of
// the cylinder origin, in the panes that have them.
constexpr int kThreePointIds[3][3] = {{1053, 1059, 1060}, {1062, 1065, 1068}, {1071, 1074, 1078}};
constexpr int kOriginIds[3] = {1056, 1082, 1084};

// A colour of three doubles from 0 to 1 as 8-bit channels (c * 255 + 0.1).
wxColour ToColour(const double colour[3]);
// The system colour dialog with the full palette, `colour` preselected; on
// OK the chosen colour goes into it (channel / 255) and true is returned.
bool ChooseColour(wxWindow* parent, double colour[3]);

class CCommandFormView : public wxPanel {
 public:
  CCommandFormView() = default;

  // Set once by the tab view before OnInitialUpdate.
  void AttachTabView(CMirvexPlusTabView* tab) { tabView_ = tab; }
  // Builds the pane; runs once, after the window exists.
  virtual void OnInitialUpdate() {}
  // What the Close button does: the base closes the settings panes.
  virtual void OnClosePane();
  // What the Apply button does.
  virtual void OnApply() {}
  // Runs when the tab view removes the pane on purpose (not when the window
  // closes: the draw view may be gone then).
  virtual void OnRemovePane() {}

  // Removes every non-fixed pane of the column, this one included, once the
  // running event is done: a pane never destroys the window its own handler
  // runs in.
  void CloseSettingPanes();

  CMirvexPlusTabView* GetTabView() const { return tabView_; }
  CMirvexPlusDoc* GetDocument() const;
  // Null when the window has none (yet or any more).
  CMirvexPlusDrawView* GetDrawView() const;
  CGraphDrawCore* GetCore() const;
  // The main frame's UI language; English without a main frame.
  mirvex::Language UiLanguage() const;
  // Translator::TranslateText of the main frame.
  std::string TranslateText(const std::string& text) const;
  // The pane text of `key` in the UI language.
  wxString Text(const char* key) const;
  // The caption shown in the header.
  wxString GetCaption() const;

  // Lays the controls out at the pane's size, never below their least
  // size: a column shorter or narrower than the pane clips the rest (GTK
  // refuses sizes below a widget's own minimum).
  bool Layout() override;

 protected:
  // The header with the caption (translated) and a Close button; the pane's
  // controls go into Body() below it.
  void CreateHeader(const std::string& captionKey);
  // The Apply button, right of the Close button.
  void CreateApplyButton();
  wxBoxSizer* Body() const { return body_; }

  // A labelled box of coordinate rows, columns "X", "Y", "Z", added to the
  // body; each edit gets its id.
  void AddCoordinateGroup(const char* titleKey, const std::vector<CoordinateRow>& rows);
  // The three-point and the cylinder-origin boxes; the points and the
  // origin shown by `format` and read back.
  void AddThreePointGroup();
  void AddOriginGroup();
  void ShowPoints(const double* const points[3], const double origin[3],
                  const std::function<std::string(double)>& format);
  void ReadPoints(double* const points[3], double origin[3]) const;
  // The edit of `id` read as a number (text that is no number reads 0).
  double ReadNumber(int id) const;
  // The edit of `id` shows `text` without raising a change.
  void ShowText(int id, const std::string& text);
  wxTextCtrl* FindEdit(int id) const;
  // A check list of the graph's groups with "Select All" and "Unselect All"
  // buttons under it, added to the body; the boxes change nothing by
  // themselves.
  wxCheckListBox* AddGroupList(int listId, int selectAllId, int unselectAllId, int height);
  // Fills the list with the group names, checked where `checked` holds.
  void FillGroupList(wxCheckListBox* list, const std::function<bool(int group)>& checked);
  // The positions of the checked items, in list order.
  static std::vector<int> CheckedItems(const wxCheckListBox* list);

 private:
  wxBitmapButton* MakeHeaderButton(int id, bool apply, const std::string& tip);

  CMirvexPlusTabView* tabView_ = nullptr;
  wxPanel* headerBox_ = nullptr;
  wxBoxSizer* headerSizer_ = nullptr;
  wxStaticText* caption_ = nullptr;
  wxBitmapButton* closeButton_ = nullptr;
  wxBitmapButton* applyButton_ = nullptr;
  wxBoxSizer* body_ = nullptr;
};
