// Deleting data sets, groups and legends from a graph window: each asks
// first, in the UI language, and rebuilds what the deletion changed.
#include <algorithm>

#include <wx/msgdlg.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "UiLanguage.h"

// Each delete command checks its target, puts a yes/no question, and on Yes passes a deletion step
// to DeleteSteps, which runs it as one command on the graph core. AfterDeleteQuestion then tidies
// the window whatever the answer was. A target that fails the check returns before the question
// and skips the tidying too.
bool CMirvexPlusDrawView::AskDelete(const std::string& name, const std::string& fixedQuestion) {
  std::string question;
  if (!fixedQuestion.empty()) {
    question = UiTranslate(fixedQuestion);
  } else {
    question = mirvex::UiText(UiLanguage(), "DeleteQuestion", {name});
  }
  return wxMessageBox(wxString::FromUTF8(question), wxMessageBoxCaptionStr, wxYES_NO | wxICON_INFORMATION) == wxYES;
}

// Runs the deletion inside a command envelope that stops the animation. The flag is read after the
// steps have run, so a deletion can itself call for the list rebuild; rebuildAlways forces it
// regardless.
void CMirvexPlusDrawView::DeleteSteps(const std::function<void(CGraphDrawCore&)>& steps, bool rebuildAlways) {
  CommandEnvelope::Run(*this, kCommandStopAnimation, [&](CGraphDrawCore& core, std::vector<std::string>&) {
    steps(core);
    if (rebuildAlways || core.DeleteAfterScaleResetFlg) RebuildLists();
    return true;
  });
}

void CMirvexPlusDrawView::AfterDeleteQuestion() {
  if (CMirvexPlusTabView* tab = doc_->GetTabView()) tab->RemoveSettingTabs();
  // Selected points that a document has just brought along survive this call, which then only
  // clears their flag and refreshes the point list.
  CancelPointSelection();
  doc_->RefreshFileListView();
}

void CMirvexPlusDrawView::DeleteData(int index) {
  CGraphDrawCore* core = Core();
  if (!core) return;
  const ShapeDataNode* node = core->GetDataAt(index);
  if (!node) return;
  if (AskDelete(node->Data.GetName(), std::string())) {
    DeleteSteps([index](CGraphDrawCore& c) { c.DeleteDataSets({index}); }, false);
  }
  AfterDeleteQuestion();
}

void CMirvexPlusDrawView::DeleteSelectedData(std::vector<int> indices) {
  if (!Core() || indices.empty()) return;
  // A single index goes through DeleteData, so that the question names the data set.
  if (indices.size() == 1) {
    DeleteData(indices[0]);
    return;
  }
  if (AskDelete(std::string(), "Do you want to delete the selected data?")) {
    DeleteSteps([&indices](CGraphDrawCore& c) { c.DeleteDataSets(indices); }, false);
  }
  AfterDeleteQuestion();
}

void CMirvexPlusDrawView::DeleteGroup(int group) {
  CGraphDrawCore* core = Core();
  if (!core || !core->Groups.IsValidIndex(group)) return;
  if (AskDelete(core->Groups.GetGroupName(group), std::string())) {
    DeleteSteps([group](CGraphDrawCore& c) { c.DeleteGroupWithData(group); }, false);
  }
  AfterDeleteQuestion();
}

void CMirvexPlusDrawView::DeleteLegend(int legend) {
  CGraphDrawCore* core = Core();
  // The only legend cannot be deleted; an index past the end names the last.
  if (!core || core->Legends.GetCount() <= 1) return;
  // With three legends, 5 becomes 2 and -1 becomes 0.
  const int l = std::clamp(legend, 0, core->Legends.GetCount() - 1);
  if (AskDelete(core->Legends.Legends[static_cast<size_t>(l)].Name, std::string())) {
    DeleteSteps([l](CGraphDrawCore& c) { c.DeleteLegendAt(l); }, true);
  }
  AfterDeleteQuestion();
}
