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

// The state of the block row loop: the open section, and whether the next
// row of an array section names a new array.
struct BlockState {
  Section At = Section::None;
  bool ExpectName = false;
};

// One row of the block loop into `out`: a row starting with '<' (and not
// voided) opens its section; any other row goes where its section puts it.
// number(k) and integer(k) are the Number and the Integer of field k.
template <class Row, class Number, class Integer, class Sink>
void BlockRow(BlockState& state, bool byNumber, const Row& r, Number number, Integer integer, Sink& out) {
  const int m = r.Count;
  if (r.Line[0] == '<' && m >= 1) {
    state.At = SectionOf(r.Fields[0].Begin, r.Fields[0].End);
    state.ExpectName = state.At == Section::DataArray;
    return;
  }
  switch (state.At) {
    case Section::Point:
      if (byNumber) {
        if (m >= 4) out.AddNumbered({number(1), number(2), number(3), integer(0)});
      } else if (m >= 3) {
        out.AddPoint(number(0), number(1), number(2));
      }
      break;
    case Section::Element:
      if (m >= 1) {
        int32_t nodes[4];
        const int count = std::min(m, 4);
        for (int k = 0; k < count; ++k) nodes[k] = integer(k);
        out.AddElement(MakeElement(nodes, count));
      }
      break;
    case Section::Data:
      if (m >= 1) {
        if (byNumber && m >= 2) {
          out.AddDataNumber(integer(0));
          out.AddValue(number(1));
        } else {
          out.AddValue(number(0));
        }
      }
      break;
    case Section::DataArray:
      if (byNumber) break;
      if (state.ExpectName) {
        const std::string_view line(r.Line, static_cast<size_t>(r.LineEnd - r.Line));
        const size_t eq = line.find('=');
        out.AddArray(eq == std::string::npos ? line : line.substr(eq + 1));
        state.ExpectName = false;
      } else if (m >= 1) {
        out.AddArrayValue(number(0));
      }
      break;
    default:
      break;
  }
}

// Appends the rows to the lists (the row loop on one thread).
struct BlockAppender {
  PointList& Points;
  std::vector<NumberedPoint>& Numbered;
  std::vector<ElementRecord>& Elements;
  std::vector<double>& Values;
  std::vector<int32_t>& DataNumbers;
  std::vector<NamedValueArray>& Arrays;

  void AddPoint(double x, double y, double z) { Points.Add(x, y, z); }
  void AddNumbered(const NumberedPoint& p) { Numbered.push_back(p); }
  void AddElement(const ElementRecord& e) { Elements.push_back(e); }
  void AddValue(double v) { Values.push_back(v); }
  void AddDataNumber(int32_t n) { DataNumbers.push_back(n); }
  void AddArray(std::string_view name) {
    NamedValueArray array;  // grows as its values arrive; many arrays may be empty
    array.Name = mirvex::DecodeToUtf8(name);
    Arrays.push_back(std::move(array));
  }
  void AddArrayValue(double v) { Arrays.back().Values.push_back(v); }
};

// Counts what a run of rows adds, and names the arrays it opens.
struct BlockCounter {
  size_t Points = 0, Elements = 0, Values = 0, DataNumbers = 0;
  std::vector<std::string> Names;
  std::vector<size_t> ArrayValues = {0};  // before the first array opened here, then after each

  void AddPoint(double, double, double) { ++Points; }
  void AddNumbered(const NumberedPoint&) { ++Points; }
  void AddElement(const ElementRecord&) { ++Elements; }
  void AddValue(double) { ++Values; }
  void AddDataNumber(int32_t) { ++DataNumbers; }
  void AddArray(std::string_view name) {
    Names.push_back(mirvex::DecodeToUtf8(name));
    ArrayValues.push_back(0);
  }
  void AddArrayValue(double) { ++ArrayValues.back(); }
};

// Writes a run of rows at their places in lists sized for all runs.
struct BlockPlacer {
  double* Xyz = nullptr;
  NumberedPoint* Numbered = nullptr;
  ElementRecord* Elements = nullptr;
  double* Values = nullptr;
  int32_t* DataNumbers = nullptr;
  std::vector<double*> ArrayAt;  // where values go before the first array opened here, then after each
  size_t Segment = 0;

  void AddPoint(double x, double y, double z) {
    Xyz[0] = x;
    Xyz[1] = y;
    Xyz[2] = z;
    Xyz += 3;
  }
  void AddNumbered(const NumberedPoint& p) { *Numbered++ = p; }
  void AddElement(const ElementRecord& e) { *Elements++ = e; }
  void AddValue(double v) { *Values++ = v; }
  void AddDataNumber(int32_t n) { *DataNumbers++ = n; }
  void AddArray(std::string_view) { ++Segment; }
  void AddArrayValue(double v) { *ArrayAt[Segment]++ = v; }
};

// The state each run of the block rows starts in, from the section each run
// opened last (-1: none, the run before it carries its own start on).
std::vector<BlockState> SectionsAtRunStarts(const std::vector<int>& lastOpened) {
  const size_t count = lastOpened.size();
  std::vector<BlockState> state(count);
  for (size_t c = 1; c < count; ++c)
    state[c].At = lastOpened[c - 1] >= 0 ? static_cast<Section>(lastOpened[c - 1]) : state[c - 1].At;
  return state;
}

// In file order, the exact state each of the first `used` runs starts from
// (`from`); a run that starts where an array name is due is counted again
// by recount(run) from that state. False when a count failed.
template <class Recount>
bool StatesInFileOrder(size_t used, std::vector<BlockState>& state, std::vector<BlockCounter>& counters,
                       Recount recount, std::vector<BlockState>& from) {
  from.assign(used, BlockState());
  BlockState s;
  for (size_t c = 0; c < used; ++c) {
    if (s.ExpectName) {
      counters[c] = BlockCounter();
      state[c] = s;
      if (!recount(c)) return false;
    }
    from[c] = s;
    s = state[c];
  }
  return true;
}

// The place of each counted run's rows after what the lists hold: the
// arrays the runs open are appended in file order, the lists sized for all
// runs, and a placer set at each run's first places.
std::vector<BlockPlacer> LayOutRuns(const std::vector<BlockCounter>& counters, size_t used, bool byNumber,
                                    CCSVReader& reader, std::vector<NumberedPoint>& numbered,
                                    std::vector<int32_t>& dataNumbers) {
  std::vector<NamedValueArray>& arrays = reader.NamedArrays;
  size_t points = byNumber ? numbered.size() : reader.Points.Count(), elements = reader.Elements.size();
  size_t values = reader.ValueRows.Values.size(), numbers = dataNumbers.size();
  std::vector<size_t> firsts(4 * used);  // first point, element, value and data number of each run
  std::vector<std::vector<std::pair<int64_t, size_t>>> segments(used);  // (array, first value) of each segment
  std::vector<size_t> arrayValues(arrays.size());
  for (size_t a = 0; a < arrays.size(); ++a) arrayValues[a] = arrays[a].Values.size();
  for (size_t c = 0; c < used; ++c) {
    const BlockCounter& k = counters[c];
    size_t* first = &firsts[4 * c];
    first[0] = points;
    first[1] = elements;
    first[2] = values;
    first[3] = numbers;
    points += k.Points;
    elements += k.Elements;
    values += k.Values;
    numbers += k.DataNumbers;
    for (size_t j = 0; j < k.ArrayValues.size(); ++j) {
      if (j > 0) {
        arrays.emplace_back();
        arrays.back().Name = k.Names[j - 1];
        arrayValues.push_back(0);
      }
      const int64_t array = static_cast<int64_t>(arrays.size()) - 1;
      segments[c].emplace_back(array, array >= 0 ? arrayValues[static_cast<size_t>(array)] : 0);
      if (array >= 0) arrayValues[static_cast<size_t>(array)] += k.ArrayValues[j];
    }
  }
  if (byNumber)
    mirvex::ResizeLarge(numbered, points);
  else
    mirvex::ResizeLarge(reader.Points.Xyz, 3 * points);
  mirvex::ResizeLarge(reader.Elements, elements);
  mirvex::ResizeLarge(reader.ValueRows.Values, values);
  mirvex::ResizeLarge(dataNumbers, numbers);
  for (size_t a = 0; a < arrays.size(); ++a) mirvex::ResizeLarge(arrays[a].Values, arrayValues[a]);
  std::vector<BlockPlacer> placers(used);
  for (size_t c = 0; c < used; ++c) {
    BlockPlacer& p = placers[c];
    const size_t* first = &firsts[4 * c];
    if (byNumber)
      p.Numbered = numbered.data() + first[0];
    else
      p.Xyz = reader.Points.Xyz.data() + 3 * first[0];
    p.Elements = reader.Elements.data() + first[1];
    p.Values = reader.ValueRows.Values.data() + first[2];
    p.DataNumbers = dataNumbers.data() + first[3];
    // Values before any array can't occur: an array section's first row
    // opens its array.
    for (const auto& [array, at] : segments[c])
      p.ArrayAt.push_back(array >= 0 ? arrays[static_cast<size_t>(array)].Values.data() + at : nullptr);
  }
  return placers;
}

// After a failed placement nothing is read.
void ClearBlockLists(CCSVReader& reader, std::vector<NumberedPoint>& numbered, std::vector<int32_t>& dataNumbers) {
  reader.Points.Clear();
  reader.Elements.clear();
  reader.ValueRows.Values.clear();
  reader.NamedArrays.clear();
  numbered.clear();
  dataNumbers.clear();
}

}  // namespace

bool CCSVReader::ReadBlockRuns(const std::vector<int64_t>& bounds, bool byNumber, std::vector<NumberedPoint>& numbered,
                               std::vector<int32_t>& dataNumbers) {
  // The section each run starts in: that of the last section row before it.
  std::vector<int> lastOpened(bounds.size() - 1, -1);
  const bool marked = MarkRunLines(bounds, '<', [&](size_t c, const RowView& r) {
    if (r.Count >= 1) lastOpened[c] = static_cast<int>(SectionOf(r.Fields[0].Begin, r.Fields[0].End));
  });
  if (!marked) return false;
  std::vector<BlockState> state = SectionsAtRunStarts(lastOpened);

  // Counted on the threads, each run from its section as if no array name
  // were due at its start; no number is parsed.
  TextLineReader& lr = LineReader;
  const int64_t position = lr.Position, lineStart = lr.LineStart, lineLength = lr.LineLength;
  auto restore = [&] {
    lr.Position = position;
    lr.LineStart = lineStart;
    lr.LineLength = lineLength;
  };
  auto zero = [](int) { return 0.0; };
  auto none = [](int) { return int32_t(0); };
  std::vector<BlockCounter> counters(state.size());
  auto count = [&](size_t c, const RowView& r) { BlockRow(state[c], byNumber, r, zero, none, counters[c]); };
  size_t used = 0;
  if (!SplitRuns(bounds, false, count, used)) return false;

  // In file order: a run that starts where an array name is due (a name row
  // right after a run boundary) is counted again from there.
  auto recount = [&](size_t c) {
    const std::vector<int64_t> run{bounds[c], bounds[c + 1]};
    size_t one = 0;
    return SplitRuns(run, false, [&](size_t, const RowView& r) { count(c, r); }, one);
  };
  std::vector<BlockState> from;
  if (!StatesInFileOrder(used, state, counters, recount, from)) {
    restore();
    return false;
  }

  // Then the place of each run's rows, and the arrays in the order they open.
  std::vector<BlockPlacer> placers = LayOutRuns(counters, used, byNumber, *this, numbered, dataNumbers);

  // Placed on the threads, each run from its exact start.
  const std::vector<int64_t> usedBounds(bounds.begin(), bounds.begin() + static_cast<std::ptrdiff_t>(used) + 1);
  size_t placed = 0;
  const bool ok = SplitRuns(usedBounds, false, [&](size_t c, const RowView& r) {
    BlockRow(from[c], byNumber, r, [&r](int k) { return FieldNumber(r.Fields[k]); },
             [&r](int k) { return FieldInteger(r.Fields[k]); }, placers[c]);
  }, placed);
  if (ok) return true;
  restore();
  ClearBlockLists(*this, numbered, dataNumbers);
  return false;
}

bool CCSVReader::ReadBlockRows(int code, std::vector<NumberedPoint>& numbered, std::vector<int32_t>& dataNumbers) {
  if (!SkipHeaderLines()) return false;
  const bool byNumber = code == 201;
  ValueRows.Width = 1;
  std::vector<int64_t> bounds;
  if (RemainingRuns(bounds) && ReadBlockRuns(bounds, byNumber, numbered, dataNumbers)) return true;
  const size_t lines = RemainingLineCount();
  if (byNumber)
    mirvex::ReserveLarge(numbered, lines);
  else
    mirvex::ReserveLarge(Points.Xyz, 3 * lines);
  mirvex::ReserveLarge(Elements, lines);
  BlockState state;
  BlockAppender out{Points, numbered, Elements, ValueRows.Values, dataNumbers, NamedArrays};
  int m = 0;
  while (NextRowFields(m)) {
    const RowView r{fields_.data(), m, lineBegin_, lineEnd_};
    BlockRow(state, byNumber, r, [this](int k) { return Number(k); }, [this](int k) { return Integer(k); }, out);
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
      AddMessage("CsvPointDataCountsDiffer");
      return false;
    }
    if (!dataNumbers.empty() && ValueRows.Count() != dataNumbers.size()) {
      AddMessage("CsvBadPointNumbers");
      return false;
    }
  }
  if (numbered.size() < 2) {
    AddMessage("CsvTooFewPoints");
    return false;
  }
  if (Elements.empty()) {
    AddMessage("CsvNoElements");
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
    AddMessage("CsvBadPointNumbers");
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
