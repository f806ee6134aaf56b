#include "GraphSelectInformationDialog.h"

const char* const CGraphSelectInformationDialog::kCaption = "一覧表示";

void CGraphSelectInformationDialog::FillPointList() {
  // The list and its rows come with the selected points of the graph tools;
  // until then a window has nothing to show.
}
