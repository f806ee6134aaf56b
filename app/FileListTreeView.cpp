/*
 * Shows a FileListTreeModel in a wxTreeCtrl and turns mouse and menu events into calls on it.
 * Attach has to come first, since it makes the tree, the images and the model; until then the
 * handlers have nothing to work on. A wx event is hit-tested to a tree item, mapped to a model
 * number by ModelItemOf and passed to the model; RunOperation wraps the calls that change the
 * graph and hands over the after-steps they return. ShowModel refills the control, while
 * ShowItemStates writes the differences. Both rely on treeItems_ and shown_ having the same order
 * as the model's items.
 */
#include "FileListTreeView.h"

#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/dragimag.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>

#include "core/CGraphDrawCore.h"
#include "resources/UiResources.h"
#include "CommandEnvelope.h"
#include "CommandIds.h"
#include "MirvexPlusDoc.h"
#include "MirvexPlusDrawView.h"
#include "MirvexPlusTabView.h"
#include "NativeMinimumSize.h"
#include "UiLanguage.h"

// wx can create the panel by class name through the default constructor, which receives no
// document; the tree and model are therefore made later, in Attach.
wxIMPLEMENT_DYNAMIC_CLASS(CFileListTreeView, wxPanel);

namespace {

constexpr int kImageSize = 16;
const wxColour kSelectedBack(42, 131, 254);

// The model item number of a tree item.
class TreeItemNumber : public wxTreeItemData {
 public:
  // The tree control owns this object once it is appended and deletes it with its item.
  explicit TreeItemNumber(int item) : Item(item) {}
  int Item;
};

// The five item images: closed folder, folder with a green check mark, bar
// chart, colour bar, zigzag line.
wxBitmap ItemImage(int image) {
  wxBitmap bitmap(kImageSize, kImageSize, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  switch (image) {
    case 0:
    case 1:
      dc.SetPen(wxPen(wxColour(160, 120, 20)));
      dc.SetBrush(wxBrush(wxColour(240, 200, 80)));
      dc.DrawRectangle(1, 3, 6, 3);
      dc.DrawRectangle(1, 5, 14, 9);
      if (image == 1) {
        dc.SetPen(wxPen(wxColour(0, 160, 0), 2));
        dc.DrawLine(5, 9, 8, 12);
        dc.DrawLine(8, 12, 14, 4);
      }
      break;
    case 2:
      dc.SetPen(*wxBLACK_PEN);
      dc.SetBrush(wxBrush(wxColour(60, 110, 220)));
      dc.DrawRectangle(2, 8, 3, 7);
      dc.DrawRectangle(6, 3, 3, 12);
      dc.DrawRectangle(10, 6, 3, 9);
      break;
    case 3:
      for (int y = 1; y < 15; ++y) {
        // The 14 lines run from blue to red by way of green: y = 1 gives t = 0 and (0, 0, 255), y
        // = 7 gives t = 117 and (117, 234, 138), y = 14 gives t = 255 and (255, 0, 0).
        const unsigned char t = static_cast<unsigned char>(255 * (y - 1) / 13);
        dc.SetPen(wxPen(wxColour(t, static_cast<unsigned char>(255 - abs(2 * t - 255)), 255 - t)));
        dc.DrawLine(4, y, 12, y);
      }
      break;
    default: {
      dc.SetPen(wxPen(*wxBLACK, 2));
      const wxPoint zigzag[] = {{1, 12}, {5, 4}, {9, 12}, {14, 3}};
      dc.DrawLines(4, zigzag);
      break;
    }
  }
  // A bitmap still selected into a device context may not be used elsewhere, so it is let go
  // before it is returned.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// One row of a context menu: a command, a sub-menu of rows, or a separator.
struct MenuRow {
  int Command;  // 0: separator; -1: a sub-menu
  const char* Key;
  std::vector<MenuRow> Rows;
};

// The position in this list is the sub-menu number that the model's OnRightClick returns, so
// reordering the menus means changing the model too. A number outside 0 to 6, such as -1 for no
// menu, gives the empty list.
const std::vector<MenuRow>& SubMenuRows(int subMenu) {
  static const std::vector<std::vector<MenuRow>> menus = {
      {{kTreeSaveData, "TreeSave", {}}, {kTreeDataSettings, "TreeSettings", {}}, {0, "", {}},
       {kTreeDeleteData, "TreeDelete", {}}},
      {{kTreeMakeCurrent, "TreeMakeCurrent", {}},
       {kTreeGroupSettings, "TreeSettings", {}},
       {-1, "TreeSort", {{kTreeSortAscending, "TreeSortAscending", {}}, {kTreeSortDescending, "TreeSortDescending", {}}}},
       {0, "", {}},
       {kTreeAddGroup, "TreeAddGroup", {}},
       {kTreeDeleteGroup, "TreeDeleteGroup", {}},
       {0, "", {}},
       {kTreeShowAllGroups, "TreeShowAllGroups", {}},
       {kTreeHideAllGroups, "TreeHideAllGroups", {}},
       {kTreeSingleGroup, "TreeSingleGroup", {}},
       {0, "", {}},
       {kTreeShowGroupData, "TreeShowGroupData", {}},
       {kTreeHideGroupData, "TreeHideGroupData", {}},
       {kTreeSingleData, "TreeSingleData", {}}},
      {{kTreeAddLegend, "TreeAddLegend", {}}},
      {{kTreeLegendSettings, "TreeSettings", {}},
       {kTreeSelectLegendGroups, "TreeSelectGroup", {}},
       {-1, "TreeResetColor",
        {{kTreeResetColor, "TreeColor", {}},
         {kTreeResetGrayBlackWhite, "TreeGrayBlackWhite", {}},
         {kTreeResetGrayWhiteBlack, "TreeGrayWhiteBlack", {}},
         {kTreeResetSpecified, "TreeSpecified", {}}}},
       {0, "", {}},
       {kTreeDeleteLegend, "TreeDelete", {}}},
      {{kTreeDeleteData, "TreeDelete", {}}},
      {{kTreeAddSection, "TreeAddSectionLine", {}}},
      {{kTreeSectionSettings, "TreeSettings", {}}, {0, "", {}}, {kTreeDeleteSection, "TreeDelete", {}}},
  };
  // Static like the menus, because the function returns a reference.
  static const std::vector<MenuRow> none;
  return subMenu >= 0 && subMenu < static_cast<int>(menus.size()) ? menus[static_cast<size_t>(subMenu)] : none;
}

void AppendRows(wxMenu& menu, const std::vector<MenuRow>& rows, mirvex::Language language, const CGraphDrawCore& core) {
  for (const MenuRow& row : rows) {
    const wxString text = wxString::FromUTF8(mirvex::UiText(language, row.Key));
    if (row.Command == 0) {
      menu.AppendSeparator();
    } else if (row.Command < 0) {
      // The parent menu takes ownership of the sub-menu in AppendSubMenu, so it is not deleted
      // here.
      auto* sub = new wxMenu;
      AppendRows(*sub, row.Rows, language, core);
      menu.AppendSubMenu(sub, text);
    } else if (row.Command == kTreeSingleGroup || row.Command == kTreeSingleData) {
      menu.AppendCheckItem(CommandNumber(row.Command), text);
      // The marks are read from the graph as the menu is built and do not follow later changes;
      // each right click therefore builds a new menu.
      menu.Check(CommandNumber(row.Command),
                 row.Command == kTreeSingleGroup ? core.Groups.SingleGroupFlg : core.SingleViewFlg);
    } else {
      menu.Append(CommandNumber(row.Command), text);
    }
  }
}


}  // namespace

CFileListTreeView::CFileListTreeView() = default;

CFileListTreeView::~CFileListTreeView() {
  // The tree is a child window that the base class destroys after this body, so EndDrag can still
  // release the mouse and clear the highlight on it.
  if (dragging_) EndDrag();
}

void CFileListTreeView::Attach(CMirvexPlusDoc* doc) {
  // A second call changes nothing: the view stays with its first document.
  if (tree_ || !doc) return;
  doc_ = doc;
  tree_ = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
  // The tree fills the pane, never below its scroll bars' least size (a
  // sizer would shrink it further): GTK lays a hidden column's pane out at
  // its last size as the column shows, before the pane is sized again.
  const auto fill = [this] {
    const wxSize least = ScrollBarsMinimumSize(*tree_);
    const wxSize room = GetClientSize();
    tree_->SetSize(0, 0, std::max(room.GetWidth(), least.GetWidth()), std::max(room.GetHeight(), least.GetHeight()));
  };
  Bind(wxEVT_SIZE, [fill](wxSizeEvent&) { fill(); });
  fill();

  // The images are added in the order of TreeItem::Image, 0 to 4. SetImageList does not take
  // ownership, so the view holds both lists.
  images_ = std::make_unique<wxImageList>(kImageSize, kImageSize, false, 5);
  for (int i = 0; i < 5; ++i) images_->Add(ItemImage(i));
  tree_->SetImageList(images_.get());
  // Check boxes as state images 0 (clear) and 1 (checked), drawn by the
  // platform's renderer.
  stateImages_ = std::make_unique<wxImageList>(kImageSize, kImageSize, false, 2);
  for (int checked = 0; checked < 2; ++checked) {
    wxBitmap box(kImageSize, kImageSize, 24);
    {
      // The inner block ends the device context, and with it its hold on the bitmap, before the
      // image list reads the box.
      wxMemoryDC dc(box);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      wxRendererNative::Get().DrawCheckBox(tree_, dc, wxRect(1, 1, kImageSize - 2, kImageSize - 2),
                                           checked ? int(wxCONTROL_CHECKED) : 0);
    }
    stateImages_->Add(box);
  }
  tree_->SetStateImageList(stateImages_.get());
  tree_->SetBackgroundColour(*wxWHITE);

  model_ = std::make_unique<FileListTreeModel>(doc->GetCore(), &doc->Animation);

  tree_->Bind(wxEVT_LEFT_DOWN, &CFileListTreeView::OnLeftDown, this);
  tree_->Bind(wxEVT_LEFT_UP, &CFileListTreeView::OnLeftUp, this);
  tree_->Bind(wxEVT_MOTION, &CFileListTreeView::OnMouseMove, this);
  tree_->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CFileListTreeView::OnItemRightClick, this);
  tree_->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CFileListTreeView::OnItemActivated, this);
  tree_->Bind(wxEVT_TREE_BEGIN_DRAG, &CFileListTreeView::OnBeginDrag, this);
  // The context menu is popped up from the tree, so its commands arrive there.
  tree_->Bind(wxEVT_MENU, &CFileListTreeView::OnMenuCommand, this);
  RebuildTree();
}

// False during a refill as well, so a tree event raised while items are being deleted or added
// does not reach a half-mapped model.
bool CFileListTreeView::Ready() const {
  return tree_ && model_ && !busy_ && doc_ && doc_->HasData();
}

void CFileListTreeView::RebuildTree() {
  if (!tree_ || !model_) return;
  // The drop highlight refers to an item that the refill deletes, so the drag ends while that item
  // still exists.
  if (dragging_) EndDrag();
  busy_ = true;
  model_->Rebuild();
  ShowModel();
  busy_ = false;
}

void CFileListTreeView::ShowModel() {
  tree_->Freeze();
  tree_->DeleteAllItems();
  treeItems_.clear();
  shown_.clear();
  const std::vector<TreeItem>& items = model_->Items();
  if (!items.empty()) {
    // The root is hidden and carries no TreeItemNumber. An empty model does not get even this
    // item.
    const wxTreeItemId root = tree_->AddRoot(wxString());
    treeItems_.reserve(items.size());
    // Parents come before their children in the model's order. A new item
    // shows its image, an empty box and the unselected colours.
    for (const TreeItem& item : items) {
      // An item with Parent 2 finds its tree parent at treeItems_[2], appended earlier in this
      // same loop.
      const wxTreeItemId parent = item.Parent >= 0 ? treeItems_[static_cast<size_t>(item.Parent)] : root;
      // The image is given twice, as the normal and the selected one, so that the control's own
      // selection does not change the icon.
      treeItems_.push_back(tree_->AppendItem(parent, wxString::FromUTF8(item.Text), item.Image, item.Image,
                                             new TreeItemNumber(item.Record.Item)));
      // Records what a new item shows by itself, from which ShowItemStates works out what is left
      // to set.
      shown_.push_back({false, item.Image, false});
    }
    // Comes after the loop because an item without children cannot be expanded.
    for (int item : model_->RootItems()) tree_->Expand(treeItems_[static_cast<size_t>(item)]);
    ShowItemStates();
  }
  tree_->Thaw();
}

void CFileListTreeView::ShowItemStates() {
  // Only what changed is set: each setter of the tree control measures or
  // repaints its line.
  const std::vector<TreeItem>& items = model_->Items();
  for (size_t i = 0; i < items.size() && i < treeItems_.size(); ++i) {
    const TreeItem& item = items[i];
    const wxTreeItemId id = treeItems_[i];
    ShownState& shown = shown_[i];
    // The second test is for new items: an unchecked one compares false with false, yet has no
    // state image, so its empty box still has to be set once.
    if (shown.Checked != item.Checked || tree_->GetItemState(id) == wxTREE_ITEMSTATE_NONE)
      tree_->SetItemState(id, item.Checked ? 1 : 0);
    if (shown.Image != item.Image) {
      tree_->SetItemImage(id, item.Image, wxTreeItemIcon_Normal);
      tree_->SetItemImage(id, item.Image, wxTreeItemIcon_Selected);
    }
    const bool selected = item.Record.Selected;
    if (shown.Selected != selected) {
      // The control is single-selection, so the model's multiple selection is shown by colours
      // alone.
      tree_->SetItemTextColour(id, selected ? *wxWHITE : *wxBLACK);
      tree_->SetItemBackgroundColour(id, selected ? kSelectedBack : *wxWHITE);
    }
    shown = {item.Checked, item.Image, selected};
  }
}

void CFileListTreeView::UpdateCheckStates() {
  if (!tree_ || !model_) return;
  model_->UpdateCheckStates();
  ShowItemStates();
}

wxTreeItemId CFileListTreeView::TreeItemOf(int modelItem) const {
  return modelItem >= 0 && modelItem < static_cast<int>(treeItems_.size()) ? treeItems_[static_cast<size_t>(modelItem)]
                                                                          : wxTreeItemId();
}

int CFileListTreeView::ModelItemOf(const wxTreeItemId& item) const {
  if (!tree_ || !item.IsOk()) return -1;
  // The hidden root has no item data, so it gives -1 like an invalid item.
  auto* number = dynamic_cast<TreeItemNumber*>(tree_->GetItemData(item));
  return number ? number->Item : -1;
}

const TreeItemRecord& CFileListTreeView::GetCurrentRecord() const {
  // Lets callers hold a reference before Attach; its Item and Index are -1.
  static const TreeItemRecord none;
  return model_ ? model_->Current : none;
}

// The operation reports its after-steps when it has run, so the envelope starts with 0 and
// receives them in the result. Callers must turn wxTreeItemId values into model numbers
// beforehand, as the steps may refill the tree and delete those items.
void CFileListTreeView::RunOperation(const std::function<unsigned()>& operation) {
  unsigned steps = 0;
  bool ran = false;
  if (CMirvexPlusDrawView* view = doc_->GetDrawView())
    CommandEnvelope::Run(*view, 0, [&](CGraphDrawCore&, std::vector<std::string>&) {
      ran = true;
      steps = operation();
      return CommandResult(true, steps);
    });
  // Testing `ran` instead of the view also covers an envelope that returns without calling the
  // operation.
  if (!ran) {
    // No graph window: only the tree and the tabs follow.
    steps = operation();
    if (CMirvexPlusTabView* tab = doc_->GetTabView(); tab && (steps & kCommandRemoveTabs)) tab->RemoveSettingTabs();
    if (steps & kCommandRefreshTree) doc_->RefreshFileListView();
  }
  // With kCommandRefreshTree the refill shows the new states; otherwise they are written here.
  if (!(steps & kCommandRefreshTree)) ShowItemStates();
}

void CFileListTreeView::OnStateIconClick(const wxTreeItemId& item) {
  if (!Ready()) return;
  const int modelItem = ModelItemOf(item);
  RunOperation([&] { return model_->OnStateIconClick(modelItem); });
}

void CFileListTreeView::OnLabelClick(const wxTreeItemId& item, bool ctrl, bool shift) {
  if (!Ready()) return;
  // A label click changes the tree's selection and not the graph, so it runs outside RunOperation
  // and causes no after-steps.
  model_->OnLabelClick(ModelItemOf(item), ctrl, shift);
  ShowItemStates();
}

int CFileListTreeView::OnRightClick(const wxTreeItemId& item) {
  if (!Ready()) return -1;
  const int subMenu = model_->OnRightClick(ModelItemOf(item));
  ShowItemStates();
  return subMenu;
}

void CFileListTreeView::OnDoubleClick(const wxTreeItemId& item) {
  if (!Ready()) return;
  const TreeSettingPage page = model_->OnDoubleClick(ModelItemOf(item));
  // Current is read after OnDoubleClick, which has just set it to this item.
  if (page != TreeSettingPage::None) doc_->OpenSettingPage(page, model_->Current.Index);
}

void CFileListTreeView::OnDrop(const wxTreeItemId& source, const wxTreeItemId& target) {
  if (!Ready()) return;
  const int from = ModelItemOf(source), to = ModelItemOf(target);
  RunOperation([&] { return model_->OnDrop(from, to); });
}

void CFileListTreeView::RunCommand(int command) {
  if (!tree_ || !model_ || !doc_) return;
  TreeCommandResult result;
  RunOperation([&] {
    result = model_->RunCommand(command);
    return result.Steps;
  });
  // RunOperation passes back steps alone, so the request is kept in `result` and carried out once
  // the graph command has ended; a dialog or a deletion with its own question then does not run
  // inside it.
  CarryOut(result);
}

void CFileListTreeView::CarryOut(const TreeCommandResult& result) {
  // Without a draw view the deletions and AddLegend do nothing, while settings pages and saving go
  // through the document.
  CMirvexPlusDrawView* view = doc_->GetDrawView();
  switch (result.Request) {
    case TreeRequest::OpenPage: doc_->OpenSettingPage(result.Page, result.Index); break;
    case TreeRequest::SaveData:
      doc_->SaveShapeDataDialog(result.Index);
      break;
    case TreeRequest::DeleteSelectedData:
      if (view) view->DeleteSelectedData(result.Indices);
      break;
    case TreeRequest::DeleteGroup:
      if (view) view->DeleteGroup(result.Index);
      break;
    case TreeRequest::DeleteLegend:
      if (view) view->DeleteLegend(result.Index);
      break;
    case TreeRequest::AddLegend: AddLegend(); break;
    case TreeRequest::None: break;
  }
}

void CFileListTreeView::AddLegend() {
  CMirvexPlusDrawView* view = doc_->GetDrawView();
  if (!view) return;
  // The steps are known in advance here, so they go to the envelope directly and not through
  // RunOperation.
  const unsigned steps =
      kCommandStopAnimation | kCommandRemoveTabs | kCommandCancelSelection | kCommandRebuild | kCommandRefreshTree;
  CommandEnvelope::Run(*view, steps, [](CGraphDrawCore& core, std::vector<std::string>&) {
    core.AddLegend();
    return true;
  });
}

// The caller owns the returned menu.
wxMenu* CFileListTreeView::CreateContextMenu(int subMenu, mirvex::Language language, const CGraphDrawCore& core) {
  const std::vector<MenuRow>& rows = SubMenuRows(subMenu);
  if (rows.empty()) return nullptr;
  auto* menu = new wxMenu;
  AppendRows(*menu, rows, language, core);
  return menu;
}

void CFileListTreeView::OnMenuCommand(wxCommandEvent& event) {
  // The commands' numbers from 32768 up are moved down as wx menu ids are.
  const int id = event.GetId();
  // Id 6109, for example, becomes 32877, kTreeMakeCurrent. Ids outside 6000 to 6511 pass
  // unchanged.
  RunCommand(id >= 6000 && id < 6512 ? id - 6000 + 32768 : id);
}

void CFileListTreeView::OnLeftDown(wxMouseEvent& event) {
  // Kept for OnBeginDrag: by the time wx reports a drag, the pointer may have moved onto another
  // item.
  pressPoint_ = event.GetPosition();
  event.Skip();
}

void CFileListTreeView::OnLeftUp(wxMouseEvent& event) {
  if (dragging_) {
    // EndDrag leaves dragSource_ alone, so it can be read below. It is copied and cleared before
    // OnDrop, whose steps may refill the tree. A release over empty space or over the source
    // itself drops nothing.
    EndDrag();
    int flags = 0;
    const wxTreeItemId target = tree_->HitTest(event.GetPosition(), flags);
    const wxTreeItemId source = dragSource_;
    dragSource_ = wxTreeItemId();
    if (target.IsOk() && target != source) OnDrop(source, target);
    return;
  }
  event.Skip();
  if (!Ready()) return;
  int flags = 0;
  const wxTreeItemId item = tree_->HitTest(event.GetPosition(), flags);
  if (!item.IsOk()) return;
  if (flags & wxTREE_HITTEST_ONITEMSTATEICON)
    OnStateIconClick(item);
  else if (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON))
    OnLabelClick(item, event.ControlDown(), event.ShiftDown());
  // The tree's own selection would hide the model's colours.
  CallAfter([this] {
    // Deferred because the skipped event still goes to the tree's own handling after this handler
    // returns.
    if (tree_) tree_->UnselectAll();
  });
}

void CFileListTreeView::OnItemRightClick(wxTreeEvent& event) {
  const int subMenu = OnRightClick(event.GetItem());
  tree_->UnselectAll();
  // PopupMenu does not take ownership; the pointer deletes the menu once it has closed.
  std::unique_ptr<wxMenu> menu(CreateContextMenu(subMenu, UiLanguage(), doc_->GetCore()));
  if (menu) tree_->PopupMenu(menu.get(), event.GetPoint());
}

// wx sends this event for the Enter key as well as for a double click.
void CFileListTreeView::OnItemActivated(wxTreeEvent& event) { OnDoubleClick(event.GetItem()); }

// The event is not allowed with Allow(), so wx runs no drag of its own; the view follows the mouse
// itself through OnMouseMove and OnLeftUp.
void CFileListTreeView::OnBeginDrag(wxTreeEvent& event) {
  dragging_ = false;
  if (!Ready()) return;
  int flags = 0;
  wxTreeItemId item = tree_->HitTest(pressPoint_, flags);
  if (!item.IsOk() || !model_->CanDrag(ModelItemOf(item))) return;
  auto image = std::make_unique<wxDragImage>(*tree_, item);
  // The drag members are set after this succeeds, so a refused start leaves no drag behind.
  if (!image->BeginDrag(wxPoint(0, 0), tree_)) return;
  dragSource_ = item;
  dragImage_ = std::move(image);
  dragging_ = true;
  dragImage_->Show();
  dragImage_->Move(event.GetPoint());
  // The drag image holds the mouse captured until EndDrag.
}

void CFileListTreeView::OnMouseMove(wxMouseEvent& event) {
  if (dragging_) {
    // The button was released without OnLeftUp seeing it; the drag is given up with no drop.
    if (!event.LeftIsDown()) {
      EndDrag();
    } else {
      dragImage_->Move(event.GetPosition());
      int flags = 0;
      const wxTreeItemId over = tree_->HitTest(event.GetPosition(), flags);
      if (over != dropHighlight_) {
        // The image is hidden while the highlight moves and the tree repaints at once, as drawing
        // beneath a visible drag image can leave traces.
        dragImage_->Hide();
        if (dropHighlight_.IsOk()) tree_->SetItemDropHighlight(dropHighlight_, false);
        if (over.IsOk()) tree_->SetItemDropHighlight(over, true);
        dropHighlight_ = over;
        tree_->Update();
        dragImage_->Show();
      }
    }
  }
  event.Skip();
}

// Called from a drop, a lost button, a refill and the destructor. It clears what it ends, so a
// second call finds nothing to do.
void CFileListTreeView::EndDrag() {
  dragging_ = false;
  if (dragImage_) {
    dragImage_->Hide();
    dragImage_->EndDrag();
    dragImage_.reset();
  }
  // The drag image normally gives up the capture itself, and ReleaseMouse without capture is an
  // error in wx, hence the test.
  if (tree_ && tree_->HasCapture()) tree_->ReleaseMouse();
  if (tree_ && dropHighlight_.IsOk()) tree_->SetItemDropHighlight(dropHighlight_, false);
  dropHighlight_ = wxTreeItemId();
}
