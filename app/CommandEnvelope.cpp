#include "CommandEnvelope.h"

#include <wx/utils.h>

#include "core/CGraphDrawCore.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"

bool CommandEnvelope::Run(CMirvexPlusDrawView& view, unsigned steps, const Action& action) {
  CGraphDrawCore* core = view.Core();
  if (!core) return false;
  CMirvexPlusDoc* doc = view.GetDocument();
  view.StopTimer();
  if (steps & kCommandRemoveTabs)
    if (CMirvexPlusTabView* tab = doc->GetTabView()) tab->RemoveSettingTabs();
  if (steps & kCommandCancelSelection) view.CancelPointSelection();
  std::vector<std::string> messages;
  bool ok = false;
  {
    wxBusyCursor wait;
    view.MakeCurrent();
    ok = action(*core, messages);
  }
  view.ShowMessages(messages);
  if (steps & kCommandRefreshTree) doc->RefreshFileListView();
  if (steps & kCommandRebuild) view.RebuildGraph();
  if (steps & kCommandRefreshPanes) view.RefreshPointList();
  view.RestartTimer();
  return ok;
}
