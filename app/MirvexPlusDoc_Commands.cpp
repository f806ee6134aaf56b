// The document window's commands: files, the view directions, the mouse
// modes, fit, the section view and the full rebuild, each with its update
// rule. A command of the active window reaches its document first; the
// main frame and the application handle what is left.
#include <wx/app.h>
#include <wx/docview.h>

#include "core/CGraphDrawCore.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "GeometryModelSettingDialog.h"
#include "MainFrame.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "SettingPagesView.h"

namespace {

// Id is one id of the command; BindCommand looks up its twin, so a table row is enough for both
// languages.
struct ViewDirectionCommand {
  int Id;
  int Direction;
};
// The direction number goes unchanged to SetPresetView, so the order of the rows does not matter,
// only the pairing.
const ViewDirectionCommand kViewDirections[] = {
    {ID_VIEW_DIRECTION_ISO_XZ_JP, 0},   {ID_VIEW_DIRECTION_XY_MINUS_JP, 1}, {ID_VIEW_DIRECTION_XY_PLUS_JP, 2},
    {ID_VIEW_DIRECTION_XZ_MINUS_JP, 3}, {ID_VIEW_DIRECTION_XZ_PLUS_JP, 4},  {ID_VIEW_DIRECTION_YZ_MINUS_JP, 5},
    {ID_VIEW_DIRECTION_YZ_PLUS_JP, 6},
};

struct MouseModeCommand {
  int Id;
  int Mode;
};
// The modes do not follow the row order, and 2 has no command here.
const MouseModeCommand kMouseModes[] = {
    {ID_MOUSE_SELECT_GRAPH_ROTATE_JP, 1},      {ID_MOUSE_SELECT_GRAPH_SCALE, 0},
    {ID_MOUSE_SELECT_GRAPH_TRANSLATE, 3},      {ID_MOUSE_SELECT_AXIS_SCALE, 4},
    {ID_MOUSE_SELECT_AXIS_TRANSLATE, 5},       {ID_MOUSE_SELECT_CONTOURBAR_SCALE, 6},
    {ID_MOUSE_SELECT_CONTOURBAR_TRANSLATE, 7}, {ID_MOUSE_SELECT_TITLE_TRANSLATE, 8},
    {ID_MOUSE_SELECT_GRAPH_SELECT, 9},
};
// Must equal the Mode of the ID_MOUSE_SELECT_GRAPH_SELECT row: the check rule of the mouse modes
// compares with it.
constexpr int kSelectMode = 9;

// The ribbon's settings buttons and the page each opens.
struct SettingPageCommand {
  int Id;
  // Run-time class of the page, so the table can name it without an instance.
  wxClassInfo* Page;
  const char* Caption;
  bool Always;  // enabled without data
};
const SettingPageCommand kSettingPages[] = {
    {ID_SETTING_SCALE_JP, CLASSINFO(CSettingScaleFormView), "Scale Settings", false},
    {ID_SETTING_AXIS, CLASSINFO(CSettingAxisFormView), "Axis Settings", false},
    {ID_SETTING_SELECT, CLASSINFO(CSettingSelectFormView), "Selection Settings", false},
    {ID_SETTING_BACK_GROUND, CLASSINFO(CSettingBackGroundFormView), "Background Setting", false},
    {ID_SETTING_TITLE, CLASSINFO(CSettingTitleFormView), "Title Settings", false},
    {ID_SETTING_SYSTEM, CLASSINFO(CSettingSystemFormView), "System Settings", true},
};

// Handling the event without Skip also ends its search, so no rule further up the chain decides
// about these commands.
void EnableAlways(wxUpdateUIEvent& event) { event.Enable(true); }

}  // namespace

// Runs in the constructor, before the document has a view. The handlers therefore look up the view
// or tab at each call and do nothing when there is none.
void CMirvexPlusDoc::BindCommands() {
  // Handler and update rule are copied for each id of the pair, so they must not keep state of
  // their own between calls; state belongs in the document.
  auto command = [this](int id, auto handler, auto update) { BindCommand(id, handler, update); };
  auto hasData = [this](wxUpdateUIEvent& event) { OnUpdateHasData(event); };
  // Takes a plain function pointer, so only lambdas without captures fit; they get the view as
  // their argument.
  auto onView = [this](void (*act)(CMirvexPlusDrawView&)) {
    return [this, act](wxCommandEvent&) {
      if (CMirvexPlusDrawView* view = GetDrawView()) act(*view);
    };
  };

  command(ID_FILE_OPEN_JP, onView([](CMirvexPlusDrawView& view) { view.ShowOpenFileDialog(1); }), EnableAlways);
  // Adding needs a graph to add to, hence the data rule, while a plain open is enabled on an empty
  // window too.
  command(ID_FILE_OPEN_ADD_JP, onView([](CMirvexPlusDrawView& view) { view.ShowOpenFileDialog(0); }), hasData);
  command(ID_GRAPH_REBUILD, onView([](CMirvexPlusDrawView& view) { view.RebuildGraph(); }), hasData);
  command(ID_FILE_CLOSE_JP, [this](wxCommandEvent&) {
    // After the command: the document must outlive its own handler.
    wxDocManager* manager = GetDocumentManager();
    // The manager is fetched now because the document may be gone when the call runs.
    wxTheApp->CallAfter([manager, doc = this] {
      // The pointer is only compared until it is found among the open documents; if the window was
      // closed meanwhile, nothing matches and nothing happens.
      for (wxDocument* open : manager->GetDocumentsVector())
        if (open == doc) manager->CloseDocument(doc);
    });
  }, EnableAlways);

  for (const ViewDirectionCommand& c : kViewDirections)
    command(c.Id, [this, direction = c.Direction](wxCommandEvent&) { SetViewDirection(direction); }, EnableAlways);
  // The view-direction button only opens its menu.
  command(ID_VIEW_DIRECTION, [](wxCommandEvent&) {}, EnableAlways);

  for (const MouseModeCommand& c : kMouseModes) {
    command(c.Id, [this, mode = c.Mode](wxCommandEvent&) {
      core_.SetMouseMode(mode);
      if (CMirvexPlusDrawView* view = GetDrawView()) view->Refresh(false);
    }, [this, mode = c.Mode](wxUpdateUIEvent& event) {
      event.Enable(true);
      // The select mode shows its check only with data: with MouseMode 9 and an empty graph no
      // mouse mode is checked, while mode 1 would be checked even then.
      event.Check(core_.MouseMode == mode && (mode != kSelectMode || HasData()));
    });
  }

  command(ID_VIEW_FIT, [this](wxCommandEvent&) {
    // The command stays enabled on an empty graph, so the handler tests for data itself.
    if (CMirvexPlusDrawView* view = GetDrawView(); view && HasData()) view->FitView();
  }, EnableAlways);
  command(ID_FILE_SAVE_MODEL_JP, [this](wxCommandEvent&) {
    CMirvexPlusDrawView* view = GetDrawView();
    const CMainFrame* frame = MainFrame();
    // Tested before the envelope starts, so a call without data has none of its side effects.
    if (!view || !frame || !HasData()) return;
    CommandEnvelope::Run(*view, kCommandRemoveTabs | kCommandAsksUser | kCommandRefreshPanes,
                         [&](CGraphDrawCore& core, std::vector<std::string>& messages) {
                           return RunModelExportCommand(view, core, frame->UiTranslator, messages);
                         });
  }, hasData);
  BindAnimationCommands();
  BindDisplayCommands();
  BindFileCommands();
  for (const SettingPageCommand& c : kSettingPages) {
    // The row is copied into the handler, which runs long after this loop has ended.
    auto open = [this, c](wxCommandEvent&) {
      CMirvexPlusTabView* tab = GetTabView();
      if (!tab) return;
      // Earlier settings tabs go first, so choosing a second page replaces the first instead of
      // standing beside it.
      tab->RemoveSettingTabs();
      tab->AddSettingTab(c.Page, c.Caption);
    };
    if (c.Always)
      command(c.Id, open, EnableAlways);
    else
      command(c.Id, open, hasData);
  }
  BindSelectCommands();
  BindClipboardCommands();
  BindPrintCommands();
  command(ID_VIEW_SECTION_JP_JP, [this](wxCommandEvent&) { ToggleViewSection(); }, [this](wxUpdateUIEvent& event) {
    event.Enable(true);
    // OnFlg can stay set while the graph is empty; the check mark then still shows off.
    event.Check(HasData() && core_.ViewSection.OnFlg);
  });
  // Window zoom and the rotation-centre pick arm the global selection tool
  // for the next clicks in the view.
  command(ID_VIEW_WINDOW_ZOOM_JP, [this](wxCommandEvent&) {
    if (CMirvexPlusDrawView* view = GetDrawView(); view && HasData()) view->ToggleWindowZoom();
  }, [this](wxUpdateUIEvent& event) {
    event.Enable(true);
    // The check follows the armed tool itself, so it clears as soon as the tool's kind changes,
    // with no extra flag to reset.
    event.Check(core_.GlobalTool.Kind == CSelectTool::kWindowZoom);
  });
  command(ID_VIEW_ROTATE_CENTER, [this](wxCommandEvent&) {
    core_.ToggleRotationCenter();
    if (CMirvexPlusDrawView* view = GetDrawView()) view->Refresh(false);
  }, [this](wxUpdateUIEvent& event) {
    event.Enable(true);
    // In rotation mode 1 the button stays unchecked even if the tool is of this kind.
    event.Check(core_.View.RotationMode != 1 && core_.GlobalTool.Kind == CSelectTool::kRotationCenter);
  });
}

// The toolkit asks again in idle time, so buttons follow loading and clearing of data without
// being told.
void CMirvexPlusDoc::OnUpdateHasData(wxUpdateUIEvent& event) { event.Enable(HasData()); }

// The direction is not range-checked here; the table supplies 0 to 6. The commands are always
// enabled, so a choice on an empty graph ends at the test below.
void CMirvexPlusDoc::SetViewDirection(int direction) {
  CMirvexPlusDrawView* view = GetDrawView();
  if (!HasData() || !view) return;
  view->MakeCurrent();
  core_.View.SetPresetView(direction);
  view->Refresh(false);
}

void CMirvexPlusDoc::ToggleViewSection() {
  CMirvexPlusDrawView* view = GetDrawView();
  CMirvexPlusTabView* tab = GetTabView();
  // All three are tested before the flag changes, so the flag never flips without its pane being
  // opened or removed.
  if (!HasData() || !view || !tab) return;
  if (core_.ViewSection.OnFlg) {
    core_.ViewSection.OnFlg = false;
    tab->RemoveViewSectionTab();
  } else {
    core_.ViewSection.OnFlg = true;
    tab->OpenViewSectionPane();
    // The cut is built before the next frame, once the pane has set it up.
    core_.RequestSections();
  }
  view->Refresh(false);
}
