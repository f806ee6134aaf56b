/*
 * Edits which groups belong to one legend. Opening the pane fixes the legend's index and checks
 * the groups that carry it; closing hands the checked ones to the graph core, then refreshes the
 * file list and rebuilds the graph from the new assignment.
 */
#include "LegendGroupPane.h"

#include <wx/checklst.h>

#include "core/CGraphDrawCore.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CContourSelectGroupFormView, wxPanel);

namespace {
enum LegendGroupControlId { kGroupsId = 1093, kSelectAllId = 1095, kUnselectAllId = 1096 };
}

void CContourSelectGroupFormView::OnInitialUpdate() {
  CreateHeader("Legend Group Selection");
  // The index must be known before FillGroupList compares the groups with it; without a tab view
  // it is legend 0.
  legendIndex_ = GetTabView() ? GetTabView()->GetPageTargetIndex(0) : 0;
  groups_ = AddGroupList(kGroupsId, kSelectAllId, kUnselectAllId, 240);
  FillGroupList();
  Layout();
}

void CContourSelectGroupFormView::FillGroupList() {
  const CGraphDrawCore* core = GetCore();
  // Without legends the list stays as it is.
  if (!core || core->Legends.GetCount() == 0) return;
  CCommandFormView::FillGroupList(groups_, [&](int g) {
    return core->Groups.Entries[static_cast<size_t>(g)].LegendIndex == legendIndex_;
  });
}

void CContourSelectGroupFormView::OnClosePane() {
  CGraphDrawCore* core = GetCore();
  // Without a core nothing is applied, and the panes are not closed from here either.
  if (!core) return;
  core->SetLegendGroups(legendIndex_, CheckedItems(groups_));
  if (CMirvexPlusDoc* doc = GetDocument()) doc->RefreshFileListView();
  if (CMirvexPlusDrawView* view = GetDrawView()) view->RebuildGraph();
  CloseSettingPanes();
}
