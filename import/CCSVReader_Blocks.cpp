// Block layouts: FormatType 200 (points by position), 210 (data per element)
// and 201 (points by number, renumbered into positions).
#include <algorithm>
#include <cstring>
#include <limits>

#include "CCSVReader.h"
#include "util/LargeVector.h"
#include "platform/TextEncoding.h"

namespace {

enum class Section { None, Point, Element, Data, DataArray, Other };

constexpr size_t kSectionNameLength = 255;

Section SectionOf(const char* b, const char* e) {
  // Only the beginning of a name is compared; longer names are cut.
  const size_t n = std::min(static_cast<size_t>(e - b), kSectionNameLength);
  auto starts = [&](const char* word) {
    const size_t k = std::strlen(word);
    return n >= k && std::memcmp(b, word, k) == 0;
  };
  if (starts("<point>")) return Section::Point;
  if (starts("<element>")) return Section::Element;
  if (starts("<data>")) return Section::Data;
  if (n == 12 && std::memcmp(b, "<data_array>", 12) == 0) return Section::DataArray;
  return Section::Other;
}

// Positions of point numbers: a direct table when the numbers are dense, a
// sorted index otherwise, so memory follows the point count and never the
// size of the largest number.
class PointNumberIndex {
 public:
  // False when a number repeats.
  bool Build(const std::vector<int32_t>& numbers) {
    if (numbers.empty()) return true;
    const auto [lo, hi] = std::minmax_element(numbers.begin(), numbers.end());
    min_ = *lo;
    max_ = *hi;
    const int64_t range = static_cast<int64_t>(max_) - static_cast<int64_t>(min_) + 1;
    dense_ = range <= 2 * static_cast<int64_t>(numbers.size()) + 64;
    if (dense_) {
      table_.assign(static_cast<size_t>(range), -1);
      for (size_t i = 0; i < numbers.size(); ++i) {
        int32_t& slot = table_[static_cast<size_t>(static_cast<int64_t>(numbers[i]) - min_)];
        if (slot >= 0) return false;
        slot = static_cast<int32_t>(i);
      }
      return true;
    }
    sorted_.resize(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) sorted_[i] = {numbers[i], static_cast<int32_t>(i)};
    std::sort(sorted_.begin(), sorted_.end());
    for (size_t i = 1; i < sorted_.size(); ++i)
      if (sorted_[i].first == sorted_[i - 1].first) return false;
    return true;
  }

  // Position of the point with the number, or -1.
  int32_t Find(int32_t number) const {
    if (number < min_ || number > max_) return -1;
    if (dense_) return table_[static_cast<size_t>(static_cast<int64_t>(number) - min_)];
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(number, std::numeric_limits<int32_t>::min()));
    return it != sorted_.end() && it->first == number ? it->second : -1;
  }

 private:
  int32_t min_ = 0, max_ = -1;
  bool dense_ = true;
  std::vector<int32_t> table_;
  std::vector<std::pair<int32_t, int32_t>> sorted_;
};

}  // namespace

bool CCSVReader::ReadBlockRows(int code, std::vector<NumberedPoint>& numbered, std::vector<int32_t>& dataNumbers) {
  if (!SkipHeaderLines()) return false;
  const bool byNumber = code == 201;
  ValueRows.Width = 1;
  const size_t lines = RemainingLineCount();
  if (byNumber)
    mirvex::ReserveLarge(numbered, lines);
  else
    mirvex::ReserveLarge(Points.Xyz, 3 * lines);
  mirvex::ReserveLarge(Elements, lines);
  Section section = Section::None;
  bool expectName = false;
  // A row starting with '<' (and not voided) opens a section.
  auto sectionRow = [&](Section opened) {
    section = opened;
    expectName = section == Section::DataArray;
  };
  // Any other row of m fields and its line; number(k) and integer(k) are
  // the Number and the Integer of field k (k < 4).
  auto row = [&](int m, std::string_view line, auto number, auto integer) {
    switch (section) {
      case Section::Point:
        if (byNumber) {
          if (m >= 4) numbered.push_back({number(1), number(2), number(3), integer(0)});
        } else if (m >= 3) {
          Points.Add(number(0), number(1), number(2));
        }
        break;
      case Section::Element:
        if (m >= 1) {
          int32_t nodes[4];
          const int count = std::min(m, 4);
          for (int k = 0; k < count; ++k) nodes[k] = integer(k);
          AppendElement(nodes, count);
        }
        break;
      case Section::Data:
        if (m >= 1) {
          if (byNumber && m >= 2) {
            dataNumbers.push_back(integer(0));
            ValueRows.Values.push_back(number(1));
          } else {
            ValueRows.Values.push_back(number(0));
          }
        }
        break;
      case Section::DataArray:
        if (byNumber) break;
        if (expectName) {
          const size_t eq = line.find('=');
          NamedValueArray array;  // grows as its values arrive; many arrays may be empty
          array.Name = mirvex::DecodeToUtf8(eq == std::string::npos ? line : line.substr(eq + 1));
          NamedArrays.push_back(std::move(array));
          expectName = false;
        } else if (m >= 1) {
          NamedArrays.back().Values.push_back(number(0));
        }
        break;
      default:
        break;
    }
  };

  std::vector<int64_t> bounds;
  if (RemainingRuns(bounds)) {
    // Which section a run starts in is known only after the runs before it,
    // so every row keeps the Number and the Integer of its first four
    // fields, and the line of each row that may name an array (the first of
    // a run and each one after a section row).
    struct Run {
      std::vector<int32_t> Counts;  // fields per row; -1 - section for a section row
      std::vector<double> Numbers;
      std::vector<int32_t> Integers;
      std::vector<std::pair<size_t, std::string_view>> Lines;  // (row, line)
      bool AfterSection = false;
    };
    std::vector<Run> runs(bounds.size() - 1);
    size_t used = 0;
    const bool ok = SplitRuns(bounds, false, [&](size_t c, const RowView& r) {
      Run& run = runs[c];
      if (run.Counts.empty() || run.AfterSection)
        run.Lines.emplace_back(run.Counts.size(), std::string_view(r.Line, static_cast<size_t>(r.LineEnd - r.Line)));
      run.AfterSection = r.Line[0] == '<' && r.Count >= 1;
      if (run.AfterSection) {
        run.Counts.push_back(-1 - static_cast<int32_t>(SectionOf(r.Fields[0].Begin, r.Fields[0].End)));
        return;
      }
      run.Counts.push_back(r.Count);
      for (int k = 0; k < std::min(r.Count, 4); ++k) {
        run.Numbers.push_back(FieldNumber(r.Fields[k]));
        run.Integers.push_back(FieldInteger(r.Fields[k]));
      }
    }, used);
    if (ok) {
      for (size_t c = 0; c < used; ++c) {
        const Run& run = runs[c];
        size_t value = 0, line = 0;
        for (size_t i = 0; i < run.Counts.size(); ++i) {
          std::string_view text;
          if (line < run.Lines.size() && run.Lines[line].first == i) text = run.Lines[line++].second;
          const int32_t m = run.Counts[i];
          if (m < 0) {
            sectionRow(static_cast<Section>(-1 - m));
            continue;
          }
          const double* numbers = run.Numbers.data() + value;
          const int32_t* integers = run.Integers.data() + value;
          row(m, text, [numbers](int k) { return numbers[k]; }, [integers](int k) { return integers[k]; });
          value += static_cast<size_t>(std::min(m, 4));
        }
        runs[c] = Run();
      }
      return true;
    }
  }
  int m = 0;
  while (NextRowFields(m)) {
    const std::string_view line(lineBegin_, static_cast<size_t>(lineEnd_ - lineBegin_));
    if (line[0] == '<' && m >= 1) {
      sectionRow(SectionOf(fields_[0].Begin, fields_[0].End));
      continue;
    }
    row(m, line, [this](int k) { return Number(k); }, [this](int k) { return Integer(k); });
  }
  return true;
}

bool CCSVReader::CheckBlockFormat(int code) {
  // Messages of these layouts are English under both languages.
  const size_t target = code == 210 ? Elements.size() : Points.Count();
  const char* countMessage = code == 210 ? "The number of data and the number of different elements"
                                         : "The number of data points and the number is different";
  if (!ValueRows.Empty() && ValueRows.Count() != target) {
    Messages.emplace_back(countMessage);
    return false;
  }
  for (const NamedValueArray& array : NamedArrays)
    if (array.Values.size() != target) {
      Messages.emplace_back(countMessage);
      return false;
    }
  if (Points.Count() <= 1) {
    Messages.emplace_back("A small number of points");
    return false;
  }
  if (Elements.empty()) {
    Messages.emplace_back("There is no element in the data");
    return false;
  }
  if (!ElementIndicesValid()) {
    Messages.emplace_back("Point number of different elements");
    return false;
  }
  return true;
}

bool CCSVReader::ReadPositionBlock(int code) {
  std::vector<NumberedPoint> numbered;
  std::vector<int32_t> dataNumbers;
  if (!ReadBlockRows(code, numbered, dataNumbers) || !CheckBlockFormat(code)) return false;
  ComputeBoundingBox(Points);
  return true;
}

bool CCSVReader::ReadBlockFormat200() { return ReadPositionBlock(200); }

bool CCSVReader::ReadBlockFormat210() { return ReadPositionBlock(210); }

bool CCSVReader::ReadBlockFormat201() {
  std::vector<NumberedPoint> numbered;
  std::vector<int32_t> dataNumbers;
  if (!ReadBlockRows(201, numbered, dataNumbers)) return false;
  if (!ValueRows.Empty()) {
    if (dataNumbers.empty() && ValueRows.Count() != numbered.size()) {
      AddMessage("点の数とデータの数が違います", "Number of data and the number of points is different");
      return false;
    }
    if (!dataNumbers.empty() && ValueRows.Count() != dataNumbers.size()) {
      AddMessage("データの点番号が不正です", "There is something wrong with the number of data points");
      return false;
    }
  }
  if (numbered.size() < 2) {
    AddMessage("点の数が少ないです", "A small number of points");
    return false;
  }
  if (Elements.empty()) {
    AddMessage("要素がありません", "There is no element");
    return false;
  }
  if (!RenumberPointsByTable(numbered, dataNumbers)) return false;
  ComputeBoundingBox(Points);
  return true;
}

bool CCSVReader::RenumberPointsByTable(const std::vector<NumberedPoint>& numbered,
                                       const std::vector<int32_t>& dataNumbers) {
  Points.Clear();
  PointNumbers.clear();
  Points.Xyz.reserve(3 * numbered.size());
  PointNumbers.reserve(numbered.size());
  for (const NumberedPoint& p : numbered) {
    Points.Add(p.X, p.Y, p.Z);
    PointNumbers.push_back(p.Number);
  }
  auto fail = [this] {
    AddMessage("データの点番号が不正です", "There is something wrong with the number of data points");
    return false;
  };
  PointNumberIndex index;
  if (!index.Build(PointNumbers)) return fail();
  if (!ValueRows.Empty() && !dataNumbers.empty()) {
    std::vector<double> rows(Points.Count(), 0.0);
    for (size_t k = 0; k < dataNumbers.size(); ++k) {
      const int32_t position = index.Find(dataNumbers[k]);
      if (position < 0) return fail();
      rows[static_cast<size_t>(position)] = ValueRows.Values[k];
    }
    ValueRows.Values.swap(rows);
  }
  for (ElementRecord& e : Elements) {
    const int32_t count = ElementNodeCount(e.Type);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t position = index.Find(e.Node[k]);
      if (position < 0) return fail();
      e.Node[k] = position;
    }
  }
  return true;
}
