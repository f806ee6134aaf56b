#include "MainFrame.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <set>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

#include "core/AnimationController.h"
#include "core/SystemSettingKeys.h"
#include "files/CIniFile.h"
#include "files/SystemIniSettings.h"
#include "platform/SystemError.h"
#include "resources/UiResources.h"
#include "ChildFrame.h"
#include "CommandEnvelope.h"
#include "CommandIcons.h"
#include "CommandIds.h"
#include "MirvexPlusApp.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "NativeMinimumSize.h"
#include "WindowManagerDialog.h"

namespace {

// The caption keeps this text and shows no document name.
const char* const kFrameCaption = "MirvexPlus";
const int kRibbonBarId = CommandNumber(59398);
// Room between the tab-row group and the tab row's right end.
const int kTabRowRightGap = 4;
// Overlay and the two tilings, and the arrangement each gives.
const std::pair<int, WindowArrangement> kWindowArrangeCommands[] = {{ID_WINDOW_CASCADE, WindowArrangement::Stacked},
                                                                    {ID_WINDOW_TILE_HORZ, WindowArrangement::Rows},
                                                                    {ID_WINDOW_TILE_VERT, WindowArrangement::Columns}};
// The frame's least size: room for the ribbon's buttons at their smallest,
// a settings column and a usable view.
const wxSize kLeastFrameSize(800, 560);
// The most the ribbon grows beyond its own height for its buttons.
const int kMaxRibbonExtraHeight = 80;
// The width of the ribbon's lists.
const int kListWidth = 135;
// The width of the ribbon's number boxes.
const int kSpinWidth = 110;

// GTK's own texts (the buttons and places of its file, print and message
// dialogs) in `language`: the locale of messages only, numbers stay in the
// C locale. The language list a user's LANGUAGE names would win over it.
void FollowLanguageInToolkitTexts(mirvex::Language language) {
  const bool japanese = language == mirvex::Language::Japanese;
  const char* const names[] = {"ja_JP.UTF-8", "ja_JP.utf8", "ja_JP"};
  bool set = false;
  if (japanese)
    for (const char* name : names) set = set || std::setlocale(LC_MESSAGES, name) != nullptr;
  if (!set && !std::setlocale(LC_MESSAGES, "C.UTF-8")) std::setlocale(LC_MESSAGES, "C");
  setenv("LANGUAGE", japanese && set ? "ja" : "en", 1);
  mirvex::SetSystemErrorLanguage(language);
}

// The language a language command chooses.
mirvex::Language LanguageOfCommand(int id) {
  return id == ID_LOCALIZATION_TYPE_ENGLISH ? mirvex::Language::English : mirvex::Language::Japanese;
}

// A command's picture as its ribbon file names it.
wxBitmap CommandBitmap(const RibbonItem& item, int size) { return CommandIcon(item.Icon, size); }

wxRibbonButtonKind ButtonKind(const RibbonItem& item) {
  if (item.ItemKind == RibbonItem::Kind::Toggle) return wxRIBBON_BUTTON_TOGGLE;
  if (item.ItemKind == RibbonItem::Kind::Dropdown) return wxRIBBON_BUTTON_DROPDOWN;
  return wxRIBBON_BUTTON_NORMAL;
}

void AppendMenuItems(wxMenu* menu, const std::vector<RibbonItem>& items, wxMenu** recent) {
  for (const RibbonItem& item : items) {
    const wxString text = wxString::FromUTF8(item.Text);
    switch (item.ItemKind) {
      case RibbonItem::Kind::Separator: menu->AppendSeparator(); break;
      case RibbonItem::Kind::Radio: menu->AppendRadioItem(item.Id, text); break;
      case RibbonItem::Kind::Recent:
        if (recent) {
          *recent = new wxMenu;
          menu->AppendSubMenu(*recent, text);
        }
        break;
      default: {
        auto* entry = new wxMenuItem(menu, item.Id, text);
        if (const wxBitmap picture = CommandBitmap(item, 16); picture.IsOk()) entry->SetBitmap(picture);
        menu->Append(entry);
        break;
      }
    }
  }
}

// Buttons of a ribbon panel; a dropdown's menu is kept for its click.
void AddRibbonButton(wxRibbonButtonBar* bar, const RibbonItem& item, std::map<int, std::vector<RibbonItem>>& dropdowns) {
  const int id = item.Id >= 0 ? item.Id : wxWindow::NewControlId();
  bar->AddButton(id, wxString::FromUTF8(item.Text), CommandBitmap(item, 32), CommandBitmap(item, 16), wxNullBitmap,
                 wxNullBitmap, ButtonKind(item), wxEmptyString);
  // A small button keeps its text beside its picture.
  if (item.Large) {
    bar->SetButtonMinSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_LARGE);
  } else {
    bar->SetButtonMaxSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
    bar->SetButtonMinSizeClass(id, wxRIBBON_BUTTONBAR_BUTTON_MEDIUM);
  }
  if (item.ItemKind == RibbonItem::Kind::Dropdown) dropdowns[id] = item.Menu;
}

// How far the buttons of a panel's button bars reach beyond the bars' right
// and bottom edges (0, 0: every button whole).
wxSize ButtonsOverflow(const wxWindow& panel) {
  wxSize overflow(0, 0);
  for (wxWindow* child : panel.GetChildren())
    if (auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child); buttons && buttons->IsShown())
      for (size_t i = 0; i < buttons->GetButtonCount(); ++i) {
        const wxRect item = buttons->GetItemRect(buttons->GetItemId(buttons->GetItem(i)));
        const wxSize room = buttons->GetClientSize();
        overflow.IncTo(wxSize(item.GetRight() + 1 - room.GetWidth(), item.GetBottom() + 1 - room.GetHeight()));
      }
  return overflow;
}

// A folded panel opens as a window of its own, as large as the panel's
// best size, and lends it its button bars; they may stack their small
// buttons lower than that (as the ribbon's do): the window grows by what
// the bar, laid out, needs (never beyond the screen's work area).
void FitOpenedPanel(wxRibbonButtonBar& buttons) {
  auto* opened = dynamic_cast<wxRibbonPanel*>(buttons.GetParent());
  if (!opened || !opened->GetExpandedDummy()) return;  // in the ribbon
  wxWindow* window = wxGetTopLevelParent(opened);
  const wxSize overflow = ButtonsOverflow(*opened);
  if (!window || (overflow.GetWidth() <= 0 && overflow.GetHeight() <= 0)) return;
  const int display = wxDisplay::GetFromWindow(window);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const wxSize size = window->GetSize() + overflow;
  if (size.GetWidth() <= area.GetWidth() && size.GetHeight() <= area.GetHeight()) window->SetSize(size);
}

// The key of `key` shown beside a menu item, as GTK shows a menu
// accelerator, without making it one.
void ShowAcceleratorHint(wxMenuItem& item, const wxAcceleratorEntry& key) {
#ifdef __WXGTK3__
  GtkWidget* entry = item.GetMenuItem();
  GtkWidget* label = entry && GTK_IS_BIN(entry) ? gtk_bin_get_child(GTK_BIN(entry)) : nullptr;
  if (!label || !GTK_IS_ACCEL_LABEL(label)) return;
  const int code = key.GetKeyCode();
  guint keyval = 0;
  if (code >= WXK_F1 && code <= WXK_F24)
    keyval = GDK_KEY_F1 + static_cast<guint>(code - WXK_F1);
  else if (code > 0 && code < 128)
    keyval = gdk_unicode_to_keyval(static_cast<guint32>(wxTolower(code)));
  if (keyval == 0) return;
  const int flags = key.GetFlags();
  const auto modifiers = static_cast<GdkModifierType>(((flags & wxACCEL_CTRL) ? GDK_CONTROL_MASK : 0) |
                                                      ((flags & wxACCEL_SHIFT) ? GDK_SHIFT_MASK : 0) |
                                                      ((flags & wxACCEL_ALT) ? GDK_MOD1_MASK : 0));
  gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, modifiers);
#else
  (void)item;
  (void)key;
#endif
}

// The art of the tab-row group's ribbon: its tool bar, seen in the main
// ribbon's tab row, shows the tab row's background behind its tools.
class CTabRowArt : public wxRibbonDefaultArtProvider {
 public:
  void DrawToolBarBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect) override {
    DrawTabCtrlBackground(dc, wnd, rect);
  }
};

// The art of the main ribbon: a disabled button's label greys with its
// picture (the ribbon's own art draws every label in one colour).
class CMainRibbonArt : public wxRibbonDefaultArtProvider {
 public:
  void DrawButtonBarButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, wxRibbonButtonKind kind, long state,
                           const wxString& label, const wxBitmap& large, const wxBitmap& small) override {
    if ((state & wxRIBBON_BUTTONBAR_BUTTON_DISABLED) == 0) {
      wxRibbonDefaultArtProvider::DrawButtonBarButton(dc, wnd, rect, kind, state, label, large, small);
      return;
    }
    const wxColour enabled = m_button_bar_label_colour;
    m_button_bar_label_colour = m_button_bar_label_disabled_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    wxRibbonDefaultArtProvider::DrawButtonBarButton(dc, wnd, rect, kind, state, label, large, small);
    m_button_bar_label_colour = enabled;
  }
};

// The widest of a list's entries in its own font, as its box needs it.
int WidestEntry(const wxComboBox& combo) {
  int widest = 0;
  for (unsigned i = 0; i < combo.GetCount(); ++i) widest = std::max(widest, combo.GetTextExtent(combo.GetString(i)).GetWidth());
  return widest;
}

}  // namespace

// The main ribbon: its tabs leave the right end of their row to the
// tab-row group.
class CMainRibbonBar : public wxRibbonBar {
 public:
  using wxRibbonBar::wxRibbonBar;
  int TabRowHeight() const { return m_tab_height; }
  void LeaveRightOfTabs(int width) {
    if (width == m_tab_margin_right) return;
    SetTabCtrlMargins(m_tab_margin_left, width);
    Refresh();
  }
};

CMainFrame::CMainFrame(CMirvexPlusApp& app, wxDocManager* manager) : app_(app) {
  // Created here, so that the frame's own client area (OnCreateClient) is
  // made. The program's menus have no window menu.
  Create(manager, nullptr, wxID_ANY, kFrameCaption, wxDefaultPosition, wxSize(1200, 800),
         wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU);
  UiTranslator.Language = mirvex::Language::Japanese;
  UiTranslator.LoadLocalizationType(UiTranslator.Language);
  UiTranslator.BuildTable();
  SetUiTranslator(&UiTranslator);
  FollowLanguageInToolkitTexts(UiTranslator.Language);
  if (wxConfigBase* state = wxConfigBase::Get(false))
    app_.AppLook = static_cast<unsigned>(state->ReadLong("ApplicationLook", ID_VIEW_APPLOOK_WINDOWS_7));

  definition_ = RibbonDefinition::ForLanguage(UiTranslator.Language);
  BuildMenuBar();
  BuildRibbon();
  BuildTabRow();
  BindFrameCommands();
  std::vector<wxAcceleratorEntry> keys = Accelerators();
  SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
  Bind(wxEVT_SIZE, &CMainFrame::LayoutTop, this);
  Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) {
    if (!CommandEnvelope::DeferClose(event)) event.Skip();
  });
  CreateStatusBar();
  ApplyAppLook(app_.AppLook);
  settle_ = std::make_unique<FrameSettle>(*this);
  // Checked from the loop: the events come inside the toolkit's handlers.
  settle_->Changed = [this] {
    if (settleCheckPosted_) return;
    settleCheckPosted_ = true;
    CallAfter([this] {
      settleCheckPosted_ = false;
      for (wxDocument* d : GetDocumentManager()->GetDocumentsVector())
        if (auto* doc = wxDynamicCast(d, CMirvexPlusDoc))
          if (CMirvexPlusDrawView* view = doc->GetDrawView()) view->CheckSettled();
    });
  };
  // The frame's least size, and a first size within the screen's work area.
  SetMinSize(FromDIP(kLeastFrameSize));
  const int display = wxDisplay::GetFromWindow(this);
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  const wxSize size = GetSize();
  if (area.IsEmpty())
    AskRect(GetRect());
  else
    AskRect(wxRect(area.GetPosition(), wxSize(std::min(size.GetWidth(), area.width), std::min(size.GetHeight(), area.height))));
}

bool CMainFrame::Show(bool show) {
#ifdef __WXGTK3__
  // Under a window manager wx realizes the frame before its first show
  // (the show waits for the manager's border) with an allocation of 2x1
  // pixels, so that GTK lays nothing out yet: GTK creates the X window at
  // 2x1 pixels and, at the show, lays the frame out at that size first,
  // where the menu bar has no room for its items. An allocation of the
  // size GTK asks for creates the X window at that size instead.
  auto* top = static_cast<GtkWidget*>(GetHandle());
  if (show && top && !gtk_widget_get_realized(top)) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(top, &allocation);
    gtk_window_get_size(GTK_WINDOW(top), &allocation.width, &allocation.height);
    if (allocation.width > 1 && allocation.height > 1) {
      allocation.x = allocation.y = 0;
      gtk_widget_set_allocation(top, &allocation);
    }
  }
#endif
  return wxDocParentFrameAny<wxAuiMDIParentFrame>::Show(show);
}

void CMainFrame::AskRect(const wxRect& rect) {
  SetSize(rect);
  if (settle_) settle_->Asked();
}

wxAuiMDIClientWindow* CMainFrame::OnCreateClient() {
  book_ = new CGraphWindowBook(this);
  return book_;
}

RecentFileHistory::RecentFileHistory(size_t count, wxWindowID baseId) : wxFileHistory(count, baseId) {
  SetMenuPathStyle(wxFH_PATH_SHOW_NEVER);
}

void RecentFileHistory::AddFileToHistory(const wxString& file) {
  wxFileHistory::AddFileToHistory(file);
  ShowPaths();
}

void RecentFileHistory::RemoveFileFromHistory(size_t index) {
  wxFileHistory::RemoveFileFromHistory(index);
  ShowPaths();
}

void RecentFileHistory::AddFilesToMenu() {
  wxFileHistory::AddFilesToMenu();
  ShowPaths();
}

void RecentFileHistory::AddFilesToMenu(wxMenu* menu) {
  wxFileHistory::AddFilesToMenu(menu);
  ShowPaths();
}

void RecentFileHistory::ShowPaths() {
  for (wxList::compatibility_iterator node = GetMenus().GetFirst(); node; node = node->GetNext()) {
    auto* menu = static_cast<wxMenu*>(node->GetData());
    for (size_t i = 0; i < GetCount(); ++i)
      if (wxMenuItem* item = menu->FindItem(GetBaseId() + static_cast<int>(i))) {
        // The toolkit's own labels show full paths after a restart.
        wxString name = wxFileName(GetHistoryFile(i)).GetFullName();
        name.Replace("&", "&&");
        item->SetItemLabel(wxString::Format("&%zu %s", i + 1, name));
        item->SetHelp(GetHistoryFile(i));
#ifdef __WXGTK3__
        if (GtkWidget* widget = item->GetMenuItem()) gtk_widget_set_tooltip_text(widget, GetHistoryFile(i).utf8_str());
#endif
      }
  }
}

CMainFrame::~CMainFrame() {
  panelCloser_.reset();
  if (GetUiTranslator() == &UiTranslator) SetUiTranslator(nullptr);
  if (app_.GetRecentFiles() && recentMenu_) app_.GetRecentFiles()->RemoveMenu(recentMenu_);
}

std::vector<wxAcceleratorEntry> CMainFrame::Accelerators() {
  return {
      {wxACCEL_CTRL, 'O', ID_FILE_OPEN_JP},
      {wxACCEL_CTRL, 'S', ID_FILE_SAVE_JP},
      {wxACCEL_NORMAL, WXK_F1, ID_MOUSE_SELECT_GRAPH_TRANSLATE},
      {wxACCEL_NORMAL, WXK_F2, ID_MOUSE_SELECT_GRAPH_SCALE},
      {wxACCEL_NORMAL, WXK_F3, ID_MOUSE_SELECT_GRAPH_ROTATE_JP},
      {wxACCEL_NORMAL, WXK_F6, ID_MOUSE_SELECT_TITLE_TRANSLATE},
      {wxACCEL_NORMAL, WXK_F8, ID_MOUSE_SELECT_AXIS_TRANSLATE},
      {wxACCEL_NORMAL, WXK_F9, ID_MOUSE_SELECT_AXIS_SCALE},
      {wxACCEL_NORMAL, WXK_F11, ID_MOUSE_SELECT_CONTOURBAR_TRANSLATE},
      {wxACCEL_NORMAL, WXK_F12, ID_MOUSE_SELECT_CONTOURBAR_SCALE},
  };
}

void CMainFrame::BuildMenuBar() {
  auto* bar = new wxMenuBar;
  for (const RibbonGroup& group : definition_.Menus) {
    auto* menu = new wxMenu;
    AppendMenuItems(menu, group.Items, recentMenu_ ? nullptr : &recentMenu_);
    bar->Append(menu, wxString::FromUTF8(group.Text));
  }
  SetMenuBar(bar);
  ShowAcceleratorHints(*bar);
  if (recentMenu_ && app_.GetRecentFiles()) {
    app_.GetRecentFiles()->UseMenu(recentMenu_);
    app_.GetRecentFiles()->AddFilesToMenu(recentMenu_);
  }
}

void CMainFrame::ShowAcceleratorHints(wxMenuBar& bar) {
  // The hint only: the frame's table stays what the keys run (a menu
  // accelerator would send the menu's id, the English one in English).
  std::vector<wxMenuItem*> items;
  std::vector<wxMenu*> menus;
  for (size_t i = 0; i < bar.GetMenuCount(); ++i) menus.push_back(bar.GetMenu(i));
  while (!menus.empty()) {
    wxMenu* menu = menus.back();
    menus.pop_back();
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (item->GetSubMenu()) menus.push_back(item->GetSubMenu());
      items.push_back(item);
    }
  }
  for (const wxAcceleratorEntry& key : Accelerators())
    for (int id : CommandTwins(key.GetCommand()))
      for (wxMenuItem* item : items)
        if (item->GetId() == id) ShowAcceleratorHint(*item, key);
}

void CMainFrame::BuildRibbon() {
  ribbon_ = new CMainRibbonBar(this, kRibbonBarId, wxDefaultPosition, wxDefaultSize,
                               wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS);
  ribbon_->SetArtProvider(new CMainRibbonArt);
  for (const RibbonPage& pageDef : definition_.Pages) {
    auto* page = new wxRibbonPage(ribbon_, wxID_ANY, wxString::FromUTF8(pageDef.Text));
    for (const RibbonGroup& panelDef : pageDef.Panels) {
      // A panel the page has no room for folds into one button that opens
      // it below, showing its first command's picture.
      const RibbonItem* first = panelDef.Items.empty() ? nullptr : &panelDef.Items.front();
      auto* panel = new wxRibbonPanel(page, wxID_ANY, wxString::FromUTF8(panelDef.Text),
                                      first ? CommandBitmap(*first, 32) : wxNullBitmap);
      wxRibbonButtonBar* buttons = nullptr;
      wxFlexGridSizer* controls = nullptr;
      for (const RibbonItem& item : panelDef.Items) {
        if (item.ItemKind == RibbonItem::Kind::Combo || item.ItemKind == RibbonItem::Kind::Spin) {
          if (!controls) {
            controls = new wxFlexGridSizer(2, wxSize(4, 4));
            panel->SetSizer(controls);
          }
          controls->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8(item.Text)), 0, wxALIGN_CENTER_VERTICAL);
          if (item.ItemKind == RibbonItem::Kind::Combo) {
            auto* combo = new wxComboBox(panel, item.Id, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                         wxCB_READONLY);
            if (item.Id == ID_ANIMATION_TYPE) FillAnimationType(combo);
            // 135 pixels, wider where GTK's box needs more to show its
            // longest entry whole.
            combo->SetInitialSize(wxSize(std::max(FromDIP(kListWidth), combo->GetSizeFromTextSize(WidestEntry(*combo)).GetWidth()), -1));
            controls->Add(combo);
          } else {
            auto* spin = new wxSpinCtrl(panel, item.Id);
            if (item.Id == ID_ANIMATION_INTERVAL) {
              spin->SetRange(0, 1000);
              AnimationController animation;
              ReadAnimationSettings(animation);
              spin->SetValue(animation.Interval);
            }
            // 110 pixels, wider where GTK's box needs more for the digits
            // of its range and its two buttons (GTK refuses a narrower one).
            spin->SetInitialSize(wxSize(std::max(FromDIP(kSpinWidth), spin->GetBestSize().GetWidth()), -1));
            controls->Add(spin);
          }
          continue;
        }
        if (!buttons) {
          buttons = new wxRibbonButtonBar(panel);
          buttons->Bind(wxEVT_SIZE, [buttons](wxSizeEvent& event) {
            event.Skip();
            buttons->CallAfter([buttons] { FitOpenedPanel(*buttons); });
          });
        }
        AddRibbonButton(buttons, item, dropdowns_);
      }
    }
  }
  ribbon_->Realize();
  // The height the ribbon needs for its buttons (the bars stack as many
  // small buttons as their tallest large one is high, the last one may
  // reach lower), for every page at the widths the frame may take: found
  // now, so that the ribbon does not grow once the windows below it have
  // their sizes.
  const int height = ribbon_->GetBestSize().GetHeight();
  for (int width = FromDIP(kLeastFrameSize).GetWidth(); width <= FromDIP(2400); width += FromDIP(40))
    for (size_t p = 0; p < ribbon_->GetPageCount(); ++p) {
      ribbon_->SetActivePage(p);
      ribbon_->SetSize(width, height + ribbonExtraHeight_);
      ribbonExtraHeight_ = std::min(ribbonExtraHeight_ + RibbonOverflow(), kMaxRibbonExtraHeight);
    }
  ribbon_->SetActivePage(static_cast<size_t>(0));
  ribbon_->GetArtProvider()->GetColourScheme(&defaultColours_[0], &defaultColours_[1], &defaultColours_[2]);
  // Another page may need more height for its buttons.
  ribbon_->Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, [this](wxRibbonBarEvent& event) {
    event.Skip();
    CallAfter([this] { SendSizeEvent(); });
  });
  // A command chosen in an opened panel closes it first, as a menu closes.
  Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    // A dialog of the command takes the pointer's leave from the bar: once
    // the command is over, a bar the pointer is no longer on shows no button
    // under it.
    wxWeakRef<wxRibbonButtonBar> clicked(event.GetBar());
    auto leftBehind = [clicked] {
      if (!clicked || clicked->GetScreenRect().Contains(wxGetMousePosition())) return;
      // Where the pointer is: the panel around the bar tests it for its
      // own highlight.
      wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
      leave.SetPosition(clicked->ScreenToClient(wxGetMousePosition()));
      leave.SetEventObject(clicked.get());
      clicked->GetEventHandler()->ProcessEvent(leave);
    };
    if (!InOpenedPanel(event.GetBar())) {
      SendCommand(event.GetId());
      return leftBehind();
    }
    const int id = event.GetId();
    CallAfter([this, id, leftBehind] {
      CloseOpenedPanels();
      SendCommand(id);
      leftBehind();
    });
  });
  Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, [this](wxRibbonButtonBarEvent& event) {
    wxMenu menu;
    if (DropdownMenu(event.GetId(), menu)) event.PopupMenu(&menu);
    if (InOpenedPanel(event.GetBar())) CallAfter([this] { CloseOpenedPanels(); });
  });
  panelCloser_ = std::make_unique<OpenedPanelCloser>(*this);
}

bool CMainFrame::InOpenedPanel(wxWindow* window) {
  for (; window; window = window->GetParent())
    if (auto* panel = dynamic_cast<wxRibbonPanel*>(window)) return panel->GetExpandedDummy() != nullptr;
  return false;
}

wxRibbonPanel* CMainFrame::OpenedPanel() const {
  if (!ribbon_) return nullptr;
  for (size_t p = 0; p < ribbon_->GetPageCount(); ++p)
    for (wxWindow* child : ribbon_->GetPage(p)->GetChildren())
      if (auto* panel = dynamic_cast<wxRibbonPanel*>(child); panel && panel->GetExpandedPanel()) return panel;
  return nullptr;
}

void CMainFrame::CloseOpenedPanels() {
  // The panel takes its buttons back, and its window goes.
  while (wxRibbonPanel* panel = OpenedPanel())
    if (!panel->HideExpanded()) break;
}

// A folded panel opened in a window of its own closes, as a menu does, on
// Escape and on a press of a mouse button outside it (the graph, the
// ribbon, another window); a press on the folded panel itself is the
// panel's own (it opens and closes it).
class CMainFrame::OpenedPanelCloser : public wxEventFilter {
 public:
  explicit OpenedPanelCloser(CMainFrame& frame) : frame_(frame) { wxEvtHandler::AddFilter(this); }
  ~OpenedPanelCloser() override { wxEvtHandler::RemoveFilter(this); }

  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    const bool press = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN;
    const bool key = type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN;
    if (!press && !key) return Event_Skip;
    if (key && static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE) return Event_Skip;
    wxRibbonPanel* folded = frame_.OpenedPanel();
    if (!folded) return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (press && window) {
      const wxWindow* opened = folded->GetExpandedPanel();
      const wxWindow* top = wxGetTopLevelParent(window);
      if (window == folded || (opened && top == wxGetTopLevelParent(const_cast<wxWindow*>(opened)))) return Event_Skip;
    }
    frame_.CloseOpenedPanels();
    return key ? Event_Processed : Event_Skip;
  }

 private:
  CMainFrame& frame_;
};

void CMainFrame::BuildTabRow() {
  // The ribbon of wx has no elements beside its tabs, and its tool bars
  // work only in a panel of a page of a ribbon: the group is a small ribbon
  // of its own, a tool bar of pictures (the texts as tooltips) in one
  // panel, seen through a window of the tool bar's size laid over the main
  // ribbon's tab row (the small ribbon's frame and the panel's caption lie
  // outside that window).
  tabRowWindow_ = new wxWindow(ribbon_, wxID_ANY);
  tabRowBar_ = new wxRibbonBar(tabRowWindow_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxRIBBON_BAR_FLOW_HORIZONTAL);
  tabRowBar_->SetArtProvider(new CTabRowArt);
  auto* page = new wxRibbonPage(tabRowBar_, wxID_ANY, wxString::FromUTF8(definition_.TabRow.Text));
  auto* panel = new wxRibbonPanel(page, wxID_ANY, wxString::FromUTF8(definition_.TabRow.Text), wxNullBitmap,
                                  wxDefaultPosition, wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
  tabRow_ = new wxRibbonToolBar(panel, wxID_ANY);
  for (const RibbonItem& item : definition_.TabRow.Items) {
    if (item.ItemKind == RibbonItem::Kind::Separator) {
      tabRow_->AddSeparator();
      continue;
    }
    const int id = item.Id >= 0 ? item.Id : wxWindow::NewControlId();
    tabRow_->AddTool(id, CommandBitmap(item, 16), wxString::FromUTF8(item.Text), ButtonKind(item));
    if (item.ItemKind == RibbonItem::Kind::Dropdown) dropdowns_[id] = item.Menu;
  }
  tabRow_->SetRows(1, 1);
  tabRowBar_->Realize();
  Bind(wxEVT_RIBBONTOOLBAR_CLICKED, [this](wxRibbonToolBarEvent& event) { SendCommand(event.GetId()); });
  Bind(wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED, [this](wxRibbonToolBarEvent& event) {
    wxMenu menu;
    if (DropdownMenu(event.GetId(), menu)) event.PopupMenu(&menu);
  });
}

int CMainFrame::RibbonOverflow() const {
  int overflow = 0;
  wxRibbonPage* page = ribbon_->GetPage(static_cast<size_t>(std::max(0, ribbon_->GetActivePage())));
  if (!page) return 0;
  for (wxWindow* panel : page->GetChildren()) overflow = std::max(overflow, ButtonsOverflow(*panel).GetHeight());
  return overflow;
}

void CMainFrame::LayoutTop(wxSizeEvent&) {
  // A panel folded at the old width takes its buttons back first.
  CloseOpenedPanels();
  const wxSize client = GetClientSize();
  const int top = ribbon_->GetBestSize().GetHeight() + ribbonExtraHeight_;
  // The tab-row group at the right end of the tab row, the tabs left of it.
  const wxSize tools = tabRow_->GetBestSize();
  const int toolsWidth = std::min(tools.GetWidth(), client.GetWidth() / 2);
  ribbon_->LeaveRightOfTabs(toolsWidth + 2 * kTabRowRightGap);
  ribbon_->SetSize(0, 0, client.GetWidth(), top);
  // The ribbon's own height may cut the lowest row of a panel's buttons
  // (the bars stack as many small buttons as their tallest large one is
  // high): the ribbon grows by what its buttons, laid out for this size,
  // need.
  const int overflow = RibbonOverflow();
  if (overflow > 0 && ribbonExtraHeight_ < kMaxRibbonExtraHeight) {
    ribbonExtraHeight_ = std::min(ribbonExtraHeight_ + overflow, kMaxRibbonExtraHeight);
    CallAfter([this] { SendSizeEvent(); });
  }
  // The group's ribbon at its best size, its tool bar at the window's
  // origin.
  const wxSize group = tabRowBar_->GetBestSize();
  if (tabRowBar_->GetSize() != group) tabRowBar_->SetSize(group);
  wxPoint offset;
  for (const wxWindow* w = tabRow_; w && w != tabRowBar_; w = w->GetParent()) offset += w->GetPosition();
  tabRowBar_->Move(-offset);
  const int row = ribbon_->TabRowHeight();
  tabRowWindow_->SetSize(client.GetWidth() - toolsWidth - kTabRowRightGap, std::max(0, (row - tools.GetHeight()) / 2),
                         toolsWidth, tools.GetHeight());
  wxWindow* windows = GetClientWindow();
  if (!windows) return;
  // The document windows' notebook, never below its tab row and the least
  // size of its windows; the frame clips the rest. Tiled windows share the
  // area and each clips its own.
  const wxSize least = NativeMinimumSize(*windows);
  int documentWidth = 0;
  int documentHeight = 0;
  if (book_->GetArrangement() == WindowArrangement::Stacked)
    for (const CChildFrame* frame : book_->GraphWindows()) {
      const wxSize document = frame->MinimumClientSize();
      documentWidth = std::max(documentWidth, document.GetWidth());
      documentHeight = std::max(documentHeight, document.GetHeight());
    }
  windows->SetSize(0, top, std::max({client.GetWidth(), least.GetWidth(), documentWidth}),
                   std::max(client.GetHeight() - top, least.GetHeight() + book_->GetTabCtrlHeight() + documentHeight));
}

void CMainFrame::SendCommand(int id) {
  wxCommandEvent command(wxEVT_MENU, id);
  command.SetEventObject(this);
  ProcessWindowEvent(command);
}

bool CMainFrame::DropdownMenu(int id, wxMenu& menu) const {
  const auto found = dropdowns_.find(id);
  if (found == dropdowns_.end()) return false;
  AppendMenuItems(&menu, found->second, nullptr);
  return true;
}

void CMainFrame::BindFrameCommands() {
  for (int id : {ID_FILE_OPEN_JP, ID_FILE_OPEN_EN, ID_SETTING_FILE_OPEN_JP, ID_SETTING_FILE_OPEN_EN})
    Bind(wxEVT_MENU, &CMainFrame::OnFileOpen, this, id);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowSettingPanes(true); }, ID_TAB_VIEW_WINDOW_ALL_SHOW);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowSettingPanes(false); }, ID_TAB_VIEW_WINDOW_ALL_HIDE);
  for (int id : {ID_TAB_VIEW_WINDOW_ALL_SHOW, ID_TAB_VIEW_WINDOW_ALL_HIDE})
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
      event.Enable(!GetDocumentManager()->GetDocumentsVector().empty());
    }, id);
  for (int id : {ID_LOCALIZATION_TYPE_ENGLISH, ID_LOCALIZATION_TYPE_JAPANESE}) {
    Bind(wxEVT_MENU, &CMainFrame::OnLocalizationType, this, id);
    Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) {
      event.Check(UiTranslator.Language == LanguageOfCommand(id));
    }, id);
  }
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) { ApplyAppLook(static_cast<unsigned>(event.GetId())); },
       ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
    event.Check(app_.AppLook == static_cast<unsigned>(event.GetId()));
  }, ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_LAST);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    CWindowManagerDialog dialog(this);
    dialog.ShowModal();
  }, ID_WINDOW_MANAGER);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!book_->GraphWindows().empty()); },
       ID_WINDOW_MANAGER);
  for (const auto& [id, arrangement] : kWindowArrangeCommands) {
    Bind(wxEVT_MENU, [this, arrangement = arrangement](wxCommandEvent&) { ArrangeWindows(arrangement); }, id);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(book_->GraphWindows().size() >= 2); }, id);
  }
  Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, CMirvexPlusApp::kRecentFileBaseId,
       CMirvexPlusApp::kRecentFileBaseId + static_cast<int>(CMirvexPlusApp::kRecentFileCount) - 1);
  // A command of the ribbon or the menus that no handler on its way claims
  // (no document window, or its issue has not connected it yet) is greyed
  // here, after the document, the frame's own rules and before the
  // application, whose commands are always enabled.
  const std::set<int> own = {ID_FILE_OPEN_JP, ID_FILE_OPEN_EN, ID_SETTING_FILE_OPEN_JP, ID_SETTING_FILE_OPEN_EN,
                             ID_FILE_NEW_JP, ID_FILE_NEW_EN, ID_APP_ABOUT, ID_APP_EXIT, ID_TAB_VIEW_WINDOW_ALL_SHOW,
                             ID_TAB_VIEW_WINDOW_ALL_HIDE, ID_LOCALIZATION_TYPE_ENGLISH, ID_LOCALIZATION_TYPE_JAPANESE,
                             ID_WINDOW_MANAGER, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_TILE_VERT};
  std::set<int> greyed;
  // The twins too: the keys send the Japanese ids under both languages.
  for (int named : definition_.CommandIds())
    for (int id : CommandTwins(named))
      if (own.count(id) == 0 && (id < ID_VIEW_APPLOOK_FIRST || id > ID_VIEW_APPLOOK_LAST)) greyed.insert(id);
  for (int id : greyed) Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, id);
}

void CMainFrame::ApplyAppLook(unsigned id) {
  wxBusyCursor wait;
  app_.AppLook = id;
  // GTK has no visual managers: the looks become colour schemes of the
  // ribbon; the Windows 7 look and the looks the ribbon does not offer keep
  // the ribbon's own colours.
  struct Scheme {
    unsigned id;
    wxColour primary;
  };
  static const Scheme kSchemes[] = {{216, {171, 199, 236}}, {217, {112, 112, 112}}, {218, {208, 212, 217}}, {219, {170, 214, 222}}};
  wxColour primary = defaultColours_[0];
  for (const Scheme& scheme : kSchemes)
    if (scheme.id == id) primary = scheme.primary;
  for (wxRibbonBar* bar : {static_cast<wxRibbonBar*>(ribbon_), tabRowBar_}) {
    bar->GetArtProvider()->SetColourScheme(primary, defaultColours_[1], defaultColours_[2]);
    bar->Refresh();
  }
  if (wxConfigBase* state = wxConfigBase::Get(false)) {
    state->Write("ApplicationLook", static_cast<long>(id));
    // The GUI's own state is kept where it can be; a full disk shows no box of the toolkit's.
    wxLogNull quiet;
    state->Flush();
  }
}

void CMainFrame::ShowSettingPanes(bool show) {
  const int width = show ? SettingsColumnWidth() : 0;
  for (wxDocument* doc : GetDocumentManager()->GetDocumentsVector())
    for (wxView* view : doc->GetViewsVector())
      if (auto* frame = dynamic_cast<CChildFrame*>(view->GetFrame())) frame->SetSettingsColumnWidth(width);
  ShowSettingPanesFlg = show;
}

void CMainFrame::ArrangeWindows(WindowArrangement arrangement) { book_->Arrange(arrangement); }

void CMainFrame::WindowsChanged() {
  book_->KeepTilesEqual();
  book_->UpdateTabLabels();
  ShowActiveTitle();
}

void CMainFrame::ShowActiveTitle() {
  wxString title = kFrameCaption;
  const std::vector<CChildFrame*> windows = book_ ? book_->GraphWindows() : std::vector<CChildFrame*>();
  auto* active = dynamic_cast<CChildFrame*>(GetActiveChild());
  if (active && std::find(windows.begin(), windows.end(), active) != windows.end())
    title = active->GetTitleText() + " - " + kFrameCaption;
  if (GetTitle() != title) SetTitle(title);
}

void CMainFrame::OnFileOpen(wxCommandEvent& event) {
  CMirvexPlusDoc* doc = app_.NewDocumentWindow();
  CMirvexPlusDrawView* view = doc ? doc->GetDrawView() : nullptr;
  if (!view) return;
  const bool settings = event.GetId() == ID_SETTING_FILE_OPEN_JP || event.GetId() == ID_SETTING_FILE_OPEN_EN;
  if (!(settings ? doc->OpenSettingFileDialog() : view->ShowOpenFileDialog(1)))
    GetDocumentManager()->CloseDocument(doc, true);
}

void CMainFrame::KeepKeyFocus() {
  if (!IsShown() || !GetDocumentManager()->GetDocumentsVector().empty()) return;
  const wxWindow* focus = FindFocus();
  if (focus && wxGetTopLevelParent(const_cast<wxWindow*>(focus)) == this) return;
  // The windows' book without pages holds only its empty tab row, which
  // keeps the keys: the ribbon takes the focus.
  ribbon_->SetFocus();
}

void CMainFrame::OnLocalizationType(wxCommandEvent& event) {
  UiTranslator.SaveLocalizationType(LanguageOfCommand(event.GetId()));
  wxMessageBox(UiText("LanguageChangeNotice"), kFrameCaption, wxOK | wxICON_INFORMATION, this);
}

void CMainFrame::OnRecentFile(wxCommandEvent& event) {
  wxFileHistory* files = app_.GetRecentFiles();
  if (!files || event.GetId() < files->GetBaseId()) return;
  const size_t index = static_cast<size_t>(event.GetId() - files->GetBaseId());
  if (index >= files->GetCount()) return;
  const wxString path = files->GetHistoryFile(index);
  if (!wxFileName::FileExists(path)) {
    app_.RemoveFromRecentFileList(index);
    wxMessageBox(UiText("RecentFileMissing") + "\n" + path, wxMessageBoxCaptionStr, wxOK | wxICON_WARNING);
    return;
  }
  CMirvexPlusDrawView* view = GetActiveDrawView();
  if (!view) {
    CMirvexPlusDoc* doc = app_.NewDocumentWindow();
    view = doc ? doc->GetDrawView() : nullptr;
  }
  // The view drops an entry it cannot read from the list.
  if (view) view->OpenRecentFile(path.utf8_string());
}

void CMainFrame::OnCopyData(const LinkCopyData* copyData) {
  if (CMirvexPlusDrawView* view = GetActiveDrawView()) view->OnLinkData(copyData);
}

void CMainFrame::FillAnimationType(wxComboBox* combo) {
  for (int mode = 0; mode < 4; ++mode)
    combo->Append(wxString::FromUTF8(mirvex::UiText(UiTranslator.Language, "AnimationType" + std::to_string(mode))));
  AnimationController animation;
  ReadAnimationSettings(animation);
  const int mode = animation.Mode;
  if (mode >= 0 && mode < 4) combo->SetSelection(mode);
  // The list and the interval box set the active window's animation.
  Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
    if (auto* doc = wxDynamicCast(GetDocumentManager()->GetCurrentDocument(), CMirvexPlusDoc))
      doc->SetAnimationMode(event.GetSelection());
  }, ID_ANIMATION_TYPE);
  Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& event) {
    if (auto* doc = wxDynamicCast(GetDocumentManager()->GetCurrentDocument(), CMirvexPlusDoc))
      doc->SetAnimationInterval(event.GetPosition());
  }, ID_ANIMATION_INTERVAL);
}

void CMainFrame::ShowAnimationSettings(int mode, int interval) {
  if (!ribbon_) return;
  if (auto* combo = dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(ID_ANIMATION_TYPE, ribbon_));
      combo && mode >= 0 && mode < static_cast<int>(combo->GetCount()))
    combo->SetSelection(mode);
  if (auto* spin = dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(ID_ANIMATION_INTERVAL, ribbon_)))
    spin->SetValue(interval);
}

void CMainFrame::ReadAnimationSettings(AnimationController& animation) {
  SystemSettingTargets targets;
  targets.Animation = &animation;
  SystemIniSettings().Read(CIniFile(), SystemSettingKeys(), targets);
}

wxRibbonBar* CMainFrame::GetRibbonBar() const { return ribbon_; }

CMirvexPlusDrawView* CMainFrame::GetActiveDrawView() const {
  auto* doc = wxDynamicCast(GetDocumentManager()->GetCurrentDocument(), CMirvexPlusDoc);
  return doc ? doc->GetDrawView() : nullptr;
}

int CMainFrame::SettingsColumnWidth() {
  const wxSize ppi = wxGetDisplayPPI();
  const int dpi = ppi.GetHeight() > 0 ? ppi.GetHeight() : 96;
  // Wider than the 225.5 of the original layout: GTK's fonts and controls
  // need the room for the grids' names and the panes' lists.
  return static_cast<int>(dpi * 330.5 / 96.0);
}

CMainFrame* GetMainFrame() {
  return wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}
