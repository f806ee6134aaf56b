#pragma once
// The rows of the list window of selected points without its widget: the
// window's virtual list control asks for the text of each cell as it draws
// it, so the rows are read from the graph's point list on demand and a long
// list fills at once. No wx header is needed, so the model runs in plain
// tests and benchmarks.
#include <cstddef>
#include <string>
#include <vector>

class CGraphDrawCore;

class SelectPointListModel {
 public:
  // Takes the active point list of `core` as it is now: its row count and
  // the running number of each picked point.
  void Fill(const CGraphDrawCore& core);
  size_t RowCount() const { return numbers_.size(); }
  // The text of a cell: "No." ("Min", "Max" or the running number of the
  // picked points), "Name", "ID", "X", "Y", "Z", "Data" (name=value pairs);
  // empty outside the rows filled last.
  std::string CellText(long row, long column) const;

 private:
  const CGraphDrawCore* core_ = nullptr;
  std::vector<int> numbers_;  // 0 for the minimum and maximum
};

// "%e" for 1e-306 <= |value| < 1e-5 or |value| > 1e5, otherwise "%f".
std::string FormatNumber(double value);
