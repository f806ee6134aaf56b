/*
 * Creates a graph window's child frame and runs the tabs of its settings notebook. The view stores
 * no pointer to the notebook: the tab methods fetch it through the frame at each call, and where
 * there is no such frame they return null or do nothing. The methods that open a pane end in
 * AddSettingTab, which makes the pane from its wxWidgets class information; those that close one
 * go through RemoveTab. While a page is being built, OpenSettingPage leaves the item's index in
 * pageTarget_ for the new pane to read.
 */
#include "MirvexPlusTabView.h"

#include <string>

#include <wx/msgdlg.h>
#include <wx/notebook.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"

#include "ChildFrame.h"
#include "CommandFormViewBase.h"
#include "FileListTreeView.h"
#include "LegendGroupPane.h"
#include "MainFrame.h"
#include "MemoPane.h"
#include "MirvexPlusDoc.h"
#include "SectionLinePane.h"
#include "SettingPagesView.h"
#include "ViewSectionPane.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMirvexPlusTabView, wxView);

bool CMirvexPlusTabView::OnCreate(wxDocument* doc, long) {
  auto* frame = new CChildFrame(static_cast<CMirvexPlusDoc*>(doc), this, GetMainFrame());
  if (!frame->CreateClient()) {
    // The view drops its pointer to the frame before the frame is destroyed, so that it is not
    // left with a dead window.
    SetDocChildFrame(nullptr);
    frame->Destroy();
    return false;
  }
  // RemoveSettingTabs compares these names as text with the panes' run-time class names, so they
  // must match exactly. CViewSectionFormView is entered here although its tab is opened later, by
  // OpenViewSectionPane.
  AddFixedPaneClass("CFileListTreeView");
  AddFixedPaneClass("CViewSectionFormView");
  if (auto* tree = dynamic_cast<CFileListTreeView*>(AddSettingTab(CLASSINFO(CFileListTreeView), "Graph")))
    tree->Attach(static_cast<CMirvexPlusDoc*>(doc));
  // The fixed tab does not reopen a column the main frame keeps hidden.
  if (const CMainFrame* main = frame->MainFrame(); main && !main->ShowSettingPanesFlg) frame->SetSettingsColumnWidth(0);
  frame->Show();
  return true;
}

void CMirvexPlusTabView::OnChangeFilename() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetFrame())) frame->SetTitle(frame->GetTitleText());
}

void CMirvexPlusTabView::OnActivateView(bool activate, wxView*, wxView*) {
  if (!activate) return;
  if (auto* doc = dynamic_cast<CMirvexPlusDoc*>(GetDocument())) doc->UpdateAnimationRibbon();
}

wxNotebook* CMirvexPlusTabView::GetTabWindow() const {
  auto* frame = dynamic_cast<CChildFrame*>(GetFrame());
  return frame ? frame->GetTabWindow() : nullptr;
}

CMirvexPlusDrawView* CMirvexPlusTabView::GetDrawView() const {
  auto* frame = dynamic_cast<CChildFrame*>(GetFrame());
  return frame ? frame->GetDrawView() : nullptr;
}

wxWindow* CMirvexPlusTabView::AddSettingTab(wxClassInfo* viewClass, const std::string& caption) {
  wxNotebook* tabs = GetTabWindow();
  if (!tabs || !viewClass) return nullptr;
  auto* pane = wxDynamicCast(viewClass->CreateObject(), wxPanel);
  if (!pane) return nullptr;
  // Made at the column's size: laid out at the default 20x20, the pane
  // would give its controls sizes GTK refuses before the column sizes it.
  pane->Create(tabs, wxID_ANY, wxDefaultPosition, tabs->GetClientSize());
  // The pane gets this view before OnInitialUpdate, because its set-up may already ask the view
  // for something, as CSectionDataSettingFormView does with GetPageTargetIndex.
  if (auto* form = dynamic_cast<CCommandFormView*>(pane)) {
    form->AttachTabView(this);
    form->OnInitialUpdate();
  }
  tabs->AddPage(pane, wxString::FromUTF8(UiTranslate(caption)), true);
  if (auto* frame = dynamic_cast<CChildFrame*>(GetFrame())) frame->ShowSettingsColumn();
  return pane;
}

void CMirvexPlusTabView::RemoveSettingTabs() {
  wxNotebook* tabs = GetTabWindow();
  if (!tabs) return;
  // Runs from the last tab to the first, because deleting a page moves the later ones down: to
  // remove tabs 1 and 3, tab 3 goes first and tab 1 keeps its number. The test comes before the
  // decrement, so an empty notebook ends the loop at once.
  for (size_t i = tabs->GetPageCount(); i-- > 0;) {
    const std::string name = wxString(tabs->GetPage(i)->GetClassInfo()->GetClassName()).utf8_string();
    if (fixedPaneClasses_.count(name) == 0) RemoveTab(i);
  }
}

// Expects a notebook and a valid index without checking either; both callers take `i` from the
// page count. OnRemovePane has to come first, since DeletePage destroys the pane.
void CMirvexPlusTabView::RemoveTab(size_t i) {
  wxNotebook* tabs = GetTabWindow();
  if (auto* form = dynamic_cast<CCommandFormView*>(tabs->GetPage(i))) form->OnRemovePane();
  tabs->DeletePage(i);
}

wxWindow* CMirvexPlusTabView::FindTabView(wxClassInfo* viewClass) const {
  wxNotebook* tabs = GetTabWindow();
  if (!tabs) return nullptr;
  for (size_t i = 0; i < tabs->GetPageCount(); ++i)
    if (tabs->GetPage(i)->IsKindOf(viewClass)) return tabs->GetPage(i);
  return nullptr;
}

// Looks for the ViewSectionPane interface instead of a class name, and so closes a tab that
// RemoveSettingTabs keeps. It does not stop at the first match, since OpenViewSectionPane adds a
// tab without looking for an earlier one.
void CMirvexPlusTabView::RemoveViewSectionTab() {
  wxNotebook* tabs = GetTabWindow();
  if (!tabs) return;
  for (size_t i = tabs->GetPageCount(); i-- > 0;)
    if (dynamic_cast<ViewSectionPane*>(tabs->GetPage(i))) RemoveTab(i);
}

ViewSectionPane* CMirvexPlusTabView::FindViewSectionPane() const {
  wxNotebook* tabs = GetTabWindow();
  if (!tabs) return nullptr;
  for (size_t i = 0; i < tabs->GetPageCount(); ++i)
    if (auto* pane = dynamic_cast<ViewSectionPane*>(tabs->GetPage(i))) return pane;
  return nullptr;
}

void CMirvexPlusTabView::Relayout() {
  if (wxNotebook* tabs = GetTabWindow()) tabs->Layout();
}

namespace {

// The one box saying that a list of the graph holds all it may.
void FullListBox(const CGraphDrawCore& core, const char* key, size_t limit, wxWindow* parent) {
  wxMessageBox(wxString::FromUTF8(mirvex::UiText(core.Language, key, {std::to_string(limit)})),
               wxString::FromUTF8(mirvex::UiText(core.Language, "AppTitle")), wxOK | wxICON_WARNING, parent);
}

}  // namespace

wxWindow* CMirvexPlusTabView::OpenSettingPage(int kind, int index) {
  auto* doc = static_cast<CMirvexPlusDoc*>(GetDocument());
  wxClassInfo* pane = nullptr;
  const char* caption = nullptr;
  switch (kind) {
    case 0: pane = CLASSINFO(CSettingGroupDataFormView); caption = "Group Settings"; break;
    case 1: {
      // Without a document or a data set at this index the data does not count as a CAD drawing,
      // and the shape data page opens.
      const ShapeDataNode* node = doc ? doc->GetCore().GetDataAt(index) : nullptr;
      const bool cad = node && node->Data.GetDataKind() == kKindCadDrawing;
      pane = cad ? CLASSINFO(CSettingModelDataFormView) : CLASSINFO(CSettingShapeDataFormView);
      caption = cad ? "Data Settings" : "Graph Settings";
      break;
    }
    case 3: pane = CLASSINFO(CSettingContourBarFormView); caption = "Legend Settings"; break;
    case 4:
      if (doc && doc->GetCore().SectionLines.IsFull()) {
        FullListBox(doc->GetCore(), "SectionLinesFull", kMaxFileSectionLines, GetFrame());
        return nullptr;
      }
      pane = CLASSINFO(CSectionDataSettingFormView);
      caption = "Add Section Line";
      // Replaces whatever index the caller gave: a negative target makes
      // CSectionDataSettingFormView start a new line.
      index = -1;
      break;
    case 5: pane = CLASSINFO(CSectionDataSettingFormView); caption = "Section Line Settings"; break;
    case 6:
      RemoveSettingTabs();
      pane = CLASSINFO(CContourSelectGroupFormView);
      caption = "Legend Group Selection";
      break;
    default: return nullptr;
  }
  pageTarget_ = index;
  wxWindow* window = AddSettingTab(pane, caption);
  pageTarget_.reset();
  return window;
}

wxWindow* CMirvexPlusTabView::OpenMemoPane(bool edit) {
  auto* doc = static_cast<CMirvexPlusDoc*>(GetDocument());
  if (!doc) return nullptr;
  // Tested before the other panes are closed, so a refused request leaves the open tabs as they
  // were. Editing adds no memo and is therefore allowed with a full list.
  if (!edit && doc->GetCore().Memos.IsFull()) {
    FullListBox(doc->GetCore(), "MemosFull", kMaxFileMemos, GetFrame());
    return nullptr;
  }
  RemoveSettingTabs();
  doc->GetCore().Memos.PageMode = edit ? 1 : 0;
  return AddSettingTab(CLASSINFO(CMemoSettingFormView), edit ? "Memo (Edit)" : "Memo (Add)");
}

wxWindow* CMirvexPlusTabView::OpenViewSectionPane() {
  return AddSettingTab(CLASSINFO(CViewSectionFormView), "Section View");
}
