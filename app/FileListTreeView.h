#pragma once
// The data tree of a graph window, the first tab of its settings column: the
// legends, section lines, groups and data sets with check boxes, the tree's
// own multiple selection, context menus, double clicks that open settings
// pages and drags between groups. What each action does to the graph is the
// model's (FileListTreeModel); the view hit-tests, shows the model and
// carries out what the model leaves to the window.
#include <functional>
#include <memory>
#include <vector>

#include <wx/defs.h>  // wxUSE_DRAGIMAGE, which dragimag.h reads
#include <wx/dragimag.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "platform/Language.h"
#include "FileListTreeModel.h"

class CMirvexPlusDoc;
class wxImageList;
class wxMenu;

class CFileListTreeView : public wxPanel {
 public:
  CFileListTreeView();
  ~CFileListTreeView() override;

  // Makes the tree control and its model for the document's graph, and
  // fills it.
  void Attach(CMirvexPlusDoc* doc);

  // Every item again from the graph; the selection is lost.
  void RebuildTree();
  // The check marks and group images from the graph.
  void UpdateCheckStates();

  // The entry points of the mouse actions, split from hit testing.
  void OnStateIconClick(const wxTreeItemId& item);
  void OnLabelClick(const wxTreeItemId& item, bool ctrl, bool shift);
  // Makes the item current and returns the sub-menu of its kind (-1 none);
  // the mouse handler pops it up.
  int OnRightClick(const wxTreeItemId& item);
  void OnDoubleClick(const wxTreeItemId& item);
  void OnDrop(const wxTreeItemId& source, const wxTreeItemId& target);
  // A context-menu command on the current record.
  void RunCommand(int command);

  // The record of the item last right-clicked, double-clicked or dragged:
  // the settings pages read which thing they edit from it.
  const TreeItemRecord& GetCurrentRecord() const;
  FileListTreeModel* GetModel() const { return model_.get(); }
  wxTreeCtrl* GetTree() const { return tree_; }
  // The tree item of a model item and back (-1 for none).
  wxTreeItemId TreeItemOf(int modelItem) const;
  int ModelItemOf(const wxTreeItemId& item) const;
  bool IsDragging() const { return dragging_; }

  // Sub-menu `subMenu` (0 to 6) of the context menu in the UI language;
  // check marks from the graph. Null for another number.
  static wxMenu* CreateContextMenu(int subMenu, mirvex::Language language, const CGraphDrawCore& core);

 private:
  void ShowModel();
  void ShowItemStates();
  void CarryOut(const TreeCommandResult& result);
  // Runs a model operation as a graph command, its steps after it (the
  // item states shown when the tree is not refilled).
  void RunOperation(const std::function<unsigned()>& operation);
  void AddLegend();
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnItemRightClick(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnBeginDrag(wxTreeEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  // Ends a drag: capture released, image gone, highlight removed.
  void EndDrag();
  bool Ready() const;

  CMirvexPlusDoc* doc_ = nullptr;
  wxTreeCtrl* tree_ = nullptr;
  std::unique_ptr<FileListTreeModel> model_;
  std::vector<wxTreeItemId> treeItems_;
  // What each tree item shows: check mark, image, selected colours.
  struct ShownState {
    bool Checked;
    int Image;
    bool Selected;
  };
  std::vector<ShownState> shown_;
  std::unique_ptr<wxImageList> images_;
  std::unique_ptr<wxImageList> stateImages_;
  bool busy_ = false;
  wxPoint pressPoint_;
  bool dragging_ = false;
  wxTreeItemId dragSource_;
  wxTreeItemId dropHighlight_;
  std::unique_ptr<wxDragImage> dragImage_;

  wxDECLARE_DYNAMIC_CLASS(CFileListTreeView);
};
