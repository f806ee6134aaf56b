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

// The fields a row of a section reads: `Numbers` Number values from field
// `NumberFrom` on, and the Integer values of the first `Integers` fields. A
// name row of an array section reads its line instead.
struct SectionFields {
  int NumberFrom = 0, Numbers = 0, Integers = 0;
};

SectionFields FieldsRead(Section section, int m, bool byNumber) {
  switch (section) {
    case Section::Point:
      if (byNumber) return m >= 4 ? SectionFields{1, 3, 1} : SectionFields{};
      return m >= 3 ? SectionFields{0, 3, 0} : SectionFields{};
    case Section::Element:
      return m >= 1 ? SectionFields{0, 0, std::min(m, 4)} : SectionFields{};
    case Section::Data:
      if (m < 1) return {};
      return byNumber && m >= 2 ? SectionFields{1, 1, 1} : SectionFields{0, 1, 0};
    case Section::DataArray:
      return !byNumber && m >= 1 ? SectionFields{0, 1, 0} : SectionFields{};
    default:
      return {};
  }
}

}  // namespace

template <class SectionRow, class Row>
bool CCSVReader::ReadBlockRuns(const std::vector<int64_t>& bounds, bool byNumber, SectionRow& sectionRow, Row& row) {
  // The section each run starts in: that of the last section row before it.
  const size_t count = bounds.size() - 1;
  std::vector<int> lastOpened(count, -1);
  const bool marked = MarkRunLines(bounds, '<', [&](size_t c, const RowView& r) {
    if (r.Count >= 1) lastOpened[c] = static_cast<int>(SectionOf(r.Fields[0].Begin, r.Fields[0].End));
  });
  if (!marked) return false;
  // Each run reads what its sections read, as numbers, integers and the
  // lines of name rows. Whether a run's first row names an array is known
  // only after the runs before it: such a row keeps its line and its number.
  struct Run {
    std::vector<int32_t> Counts;  // fields per row; -1 - section for a section row
    std::vector<double> Numbers;
    std::vector<int32_t> Integers;
    std::vector<std::string_view> Lines;
    Section At = Section::None;
    bool ExpectName = false;
  };
  std::vector<Run> runs(count);
  for (size_t c = 1; c < count; ++c)
    runs[c].At = lastOpened[c - 1] >= 0 ? static_cast<Section>(lastOpened[c - 1]) : runs[c - 1].At;
  for (size_t c = 0; c < count; ++c) {
    // Room for a value per two bytes, taken from memory only as rows fill it.
    const size_t most = static_cast<size_t>(bounds[c + 1] - bounds[c]) / 2 + 1;
    mirvex::ReserveLarge(runs[c].Counts, most);
    mirvex::ReserveLarge(runs[c].Numbers, most);
    mirvex::ReserveLarge(runs[c].Integers, most);
  }
  size_t used = 0;
  const bool split = SplitRuns(bounds, false, [&](size_t c, const RowView& r) {
    Run& run = runs[c];
    const bool first = run.Counts.empty();
    if (r.Line[0] == '<' && r.Count >= 1) {
      run.At = SectionOf(r.Fields[0].Begin, r.Fields[0].End);
      run.ExpectName = run.At == Section::DataArray;
      run.Counts.push_back(-1 - static_cast<int32_t>(run.At));
      return;
    }
    run.Counts.push_back(r.Count);
    if (run.At == Section::DataArray && !byNumber && (first || run.ExpectName)) {
      run.Lines.emplace_back(r.Line, static_cast<size_t>(r.LineEnd - r.Line));
      const bool name = run.ExpectName;
      run.ExpectName = false;
      if (name) return;
    }
    const SectionFields f = FieldsRead(run.At, r.Count, byNumber);
    for (int k = f.NumberFrom; k < f.NumberFrom + f.Numbers; ++k) run.Numbers.push_back(FieldNumber(r.Fields[k]));
    for (int k = 0; k < f.Integers; ++k) run.Integers.push_back(FieldInteger(r.Fields[k]));
  }, used);
  if (!split) return false;
  // The rows in file order, as the row loop gives them.
  Section section = Section::None;
  bool expectName = false;
  for (size_t c = 0; c < used; ++c) {
    const Run& run = runs[c];
    size_t number = 0, integer = 0, line = 0;
    for (size_t i = 0; i < run.Counts.size(); ++i) {
      const int32_t m = run.Counts[i];
      if (m < 0) {
        section = static_cast<Section>(-1 - m);
        expectName = section == Section::DataArray;
        sectionRow(section);
        continue;
      }
      const bool arrayRow = section == Section::DataArray && !byNumber;
      std::string_view text;
      if (arrayRow && (i == 0 || expectName)) text = run.Lines[line++];
      const SectionFields f = FieldsRead(section, m, byNumber);
      const size_t n = number, k = integer;
      if (!(arrayRow && i > 0 && expectName)) {
        number += static_cast<size_t>(f.Numbers);
        integer += static_cast<size_t>(f.Integers);
      }
      if (arrayRow) expectName = false;
      row(m, text, [&run, n, f](int field) { return run.Numbers[n + static_cast<size_t>(field - f.NumberFrom)]; },
          [&run, k](int field) { return run.Integers[k + static_cast<size_t>(field)]; });
    }
    runs[c] = Run();
  }
  return true;
}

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
  if (RemainingRuns(bounds) && ReadBlockRuns(bounds, byNumber, sectionRow, row)) return true;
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
