// The document's data and group display commands (show and hide all,
// single view, add group), the memo command, and the data tree's ways into
// the document: its check marks and the settings pages it opens.
#include "core/CGraphDrawCore.h"
#include "CommandIds.h"
#include "FileListTreeModel.h"
#include "FileListTreeView.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

void CMirvexPlusDoc::BindDisplayCommands() {
  auto command = [this](int id, auto handler, auto update) {
    for (int twin : CommandTwins(id)) {
      Bind(wxEVT_MENU, handler, twin);
      Bind(wxEVT_UPDATE_UI, update, twin);
    }
  };
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  // A change of draw flags: the graph repaints and the tree's marks follow.
  auto flags = [this](void (*change)(CGraphDrawCore&)) {
    return [this, change](wxCommandEvent&) {
      if (!HasData()) return;
      change(core_);
      if (CMirvexPlusDrawView* view = GetDrawView()) view->Refresh(false);
      UpdateFileListChecks();
    };
  };
  command(ID_DATA_ALL_SHOW_JP, flags([](CGraphDrawCore& c) { c.SetAllDataDrawFlg(true); }), hasData);
  command(ID_DATA_ALL_HIDE_JP, flags([](CGraphDrawCore& c) { c.SetAllDataDrawFlg(false); }), hasData);
  command(ID_GROUP_ALL_SHOW_JP, flags([](CGraphDrawCore& c) { c.Groups.SetAllDrawFlg(true); }), hasData);
  command(ID_GROUP_ALL_HIDE_JP, flags([](CGraphDrawCore& c) { c.Groups.SetAllDrawFlg(false); }), hasData);
  command(ID_SHAPE_DRAW_FLG_ONE_SELECT, flags(ToggleSingleDataView), [this](wxUpdateUIEvent& event) {
    event.Enable(HasData());
    event.Check(HasData() && core_.SingleViewFlg);
  });
  command(ID_GROUP_DRAW_FLG_ONE_SELECT, flags(ToggleSingleGroupView), [this](wxUpdateUIEvent& event) {
    event.Enable(HasData());
    event.Check(HasData() && core_.Groups.SingleGroupFlg);
  });
  command(ID_GROUP_ADD_JP, [this](wxCommandEvent&) {
    if (!HasData()) return;
    core_.AddGroup();
    RefreshFileListView();
  }, hasData);
  command(ID_MEMO_ADD_JP, [this](wxCommandEvent&) {
    CMirvexPlusTabView* tab = GetTabView();
    if (!tab || !HasData()) return;
    tab->OpenMemoPane(false);
  }, hasData);
}

CFileListTreeView* CMirvexPlusDoc::GetFileListTree() const {
  CMirvexPlusTabView* tab = GetTabView();
  return tab ? dynamic_cast<CFileListTreeView*>(tab->FindTabView(CLASSINFO(CFileListTreeView))) : nullptr;
}

void CMirvexPlusDoc::UpdateFileListChecks() {
  if (CFileListTreeView* tree = GetFileListTree()) tree->UpdateCheckStates();
}

void CMirvexPlusDoc::OpenSettingPage(TreeSettingPage page, int index) {
  CMirvexPlusTabView* tab = GetTabView();
  if (!tab) return;
  int kind = -1;
  switch (page) {
    case TreeSettingPage::ModelData:
    case TreeSettingPage::ShapeData: kind = 1; break;
    case TreeSettingPage::Group: kind = 0; break;
    case TreeSettingPage::Legend: kind = 3; break;
    case TreeSettingPage::AddSectionLine: kind = 4; break;
    case TreeSettingPage::SectionLine: kind = 5; break;
    case TreeSettingPage::LegendGroupSelect: kind = 6; break;
    case TreeSettingPage::None: return;
  }
  // What the rebuild after a change of the page's settings applies to.
  if (kind == 1) core_.EditedDataIndex = index;
  if (kind == 0) core_.EditedGroupIndex = index;
  tab->OpenSettingPage(kind, index);
}
