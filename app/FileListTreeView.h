#pragma once
// The data tree of a graph window, the first tab of its settings column.
// It lists nothing yet: the tree of data sets, groups, legends and section
// lines comes with the data tree's own work.
#include <wx/panel.h>

class CFileListTreeView : public wxPanel {
 public:
  CFileListTreeView() = default;

  wxDECLARE_DYNAMIC_CLASS(CFileListTreeView);
};
