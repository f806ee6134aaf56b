/*
 * Passes what the settings grids ask for on to one graph document, and through it to the draw
 * view, the core, the file watcher or the animation. The document pointer and the view can each be
 * null, so a request that needs them is then skipped or answered with null.
 */
#include "DocumentGridHost.h"

#include <wx/msgdlg.h>

#include "resources/UiResources.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "UiLanguage.h"

CGraphDrawCore* DocumentGridHost::GetCore() { return doc_ ? &doc_->GetCore() : nullptr; }

void DocumentGridHost::RebuildGraphWithImages() {
  if (CMirvexPlusDrawView* view = doc_ ? doc_->GetDrawView() : nullptr) view->RebuildGraphWithImages();
}

void DocumentGridHost::InvalidateDrawView() {
  // Refresh queues a paint event instead of painting at once, and false leaves the background
  // unerased.
  if (CMirvexPlusDrawView* view = doc_ ? doc_->GetDrawView() : nullptr) view->Refresh(false);
}

void DocumentGridHost::RestartTimer() {
  if (CMirvexPlusDrawView* view = doc_ ? doc_->GetDrawView() : nullptr) view->RestartTimer();
}

void DocumentGridHost::RebuildTree() {
  if (doc_) doc_->RefreshFileListView();
}

void DocumentGridHost::UpdateTreeCheckStates() {
  if (doc_) doc_->UpdateFileListChecks();
}

bool DocumentGridHost::WriteSystemSettings(std::string& message) {
  // Without a document there is nothing to write, which counts as success and leaves the message
  // untouched.
  return !doc_ || doc_->WriteSystemSettings(message);
}

void DocumentGridHost::ShowWarning(const std::string& text) {
  wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(mirvex::UiText(UiLanguage(), "AppTitle")),
               wxOK | wxICON_WARNING);
}

void DocumentGridHost::DropBackgroundTexture() {
  CMirvexPlusDrawView* view = doc_ ? doc_->GetDrawView() : nullptr;
  // GL objects can be deleted just while their context is current, so a failed MakeCurrent skips
  // the deletion.
  if (view && view->MakeCurrent()) doc_->GetCore().BackImage.DeleteGlObjects();
}

void DocumentGridHost::DropPlaneTexture(int plane) {
  CMirvexPlusDrawView* view = doc_ ? doc_->GetDrawView() : nullptr;
  if (plane >= 0 && plane < 3 && view && view->MakeCurrent()) doc_->GetCore().ScalePlanes[plane].DeleteLists();
}

// Hands out the address of the document's own flag: a write takes effect there directly, and the
// pointer must not outlive the document.
bool* DocumentGridHost::FileWatchFlg() { return doc_ ? &doc_->Watcher.Enabled : nullptr; }

double* DocumentGridHost::SelectionFrameColor() {
  return doc_ ? doc_->GetCore().GlobalTool.RectangleColor : nullptr;
}

void DocumentGridHost::StopAnimation() {
  if (doc_) doc_->Animation.Stop();
}

void DocumentGridHost::RebuildLegendDetailTab() {
  // Calling an empty std::function throws, so an unset callback is tested for first.
  if (RebuildTab) RebuildTab(32);
}

void DocumentGridHost::RebuildLegendReferenceTab() {
  if (RebuildTab) RebuildTab(31);
}
