/*
 * Supplies the cell texts of the selected-point list on demand from the core's active point list.
 * Fill keeps a pointer to the core and one running number per record; CellText reads the records
 * afresh, so only the numbers and the row count date from the last fill. The core must therefore
 * stay alive as long as cells are asked for.
 */
#include "SelectPointListModel.h"

#include <cmath>

#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"

std::string FormatNumber(double value) {
  const double a = std::fabs(value);
  // Zero and sizes below 1e-306 fall through to "%f". 0.00001 gives 0.000010 and 100000 gives
  // 100000.000000, while 250000 gives 2.500000e+05.
  return mirvex::FormatC((a >= 1e-306 && a < 1e-5) || a > 1e5 ? "%e" : "%f", value);
}

void SelectPointListModel::Fill(const CGraphDrawCore& core) {
  core_ = &core;
  const std::vector<SelectPointRecord>& records = core.ActivePointList().Records();
  numbers_.assign(records.size(), 0);
  int number = 0;
  // A picked point, a minimum and another picked point get 1, 0 and 2, so extremes leave no gap in
  // the numbering.
  for (size_t i = 0; i < records.size(); ++i)
    if (!records[i].IsMinMax()) numbers_[i] = ++number;
}

std::string SelectPointListModel::CellText(long row, long column) const {
  if (!core_ || row < 0) return std::string();
  const std::vector<SelectPointRecord>& records = core_->ActivePointList().Records();
  const size_t i = static_cast<size_t>(row);
  // The records may have changed since the last fill; the window refills.
  if (i >= records.size() || i >= numbers_.size()) return std::string();
  const SelectPointRecord& r = records[i];
  const ShapeDataNode* node = core_->GetDataAt(r.DataIndex);
  std::string text;
  switch (column) {
    case 0:
      text = r.Kind == SelectPointRecord::kMinimum   ? "Min"
             : r.Kind == SelectPointRecord::kMaximum ? "Max"
                                                     : mirvex::FormatC("%d", numbers_[i]);
      break;
    case 1: text = node ? node->Data.GetName() : std::string(); break;
    case 2: text = node ? SelectPointId(node->Data, r) : std::string(); break;
    case 3: text = FormatNumber(r.X); break;
    case 4: text = FormatNumber(r.Y); break;
    case 5: text = FormatNumber(r.Z); break;
    case 6:
      for (size_t k = 0; k < r.ValueNames.size() && k < r.Values.size(); ++k) {
        if (k > 0) text += ", ";
        text += r.ValueNames[k] + "=" + FormatNumber(r.Values[k]);
      }
      break;
    default: break;
  }
  return text;
}
