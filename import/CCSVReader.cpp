/*
 * Reads a text table into a data set. The first row picks a layout, by a FormatType code or by its
 * number of columns; the rows of that layout fill lists held in the reader, and StoreToContent
 * then moves the lists into the content's mesh, or loads the drawing the table names.
 * ReadTableData runs these steps in order. Rows are split into fields that point into the line's
 * text, so they hold only while that text stays in place. A large table held in memory can be cut
 * at line starts into runs that several threads split, with results kept per run to preserve the
 * file's order.
 */
#include "CCSVReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DataReadDispatch.h"
#include "CadDrawingCache.h"
#include "DataSetContent.h"
#include "MeshStore.h"
#include "cad/CGeometry.h"
#include "platform/NumberText.h"
#include "platform/SystemError.h"
#include "util/BoundingBox.h"
#include "util/LargeVector.h"
#include "util/StringHelpers.h"
#include "util/WorkerThreads.h"
#include "platform/TextEncoding.h"
#include "resources/UiResources.h"

namespace {

// Field separators of SplitFields (blank, comma, double quote, semicolon, tab,
// CR, LF, NUL); SplitFieldsKeepBlanks uses them without the blank. Class:
// 0 field character, 1 separator, 2 line end.
struct SeparatorTable {
  // The tables are indexed by the byte as unsigned char; a plain char from 0x80 up can be negative
  // and would index before the array.
  bool All[256];
  bool NoBlank[256];
  unsigned char Class[256];
  SeparatorTable() {
    std::memset(All, 0, sizeof All);
    for (unsigned char c : {' ', ',', '"', ';', '\t', '\r', '\n', '\0'}) All[c] = true;
    std::memcpy(NoBlank, All, sizeof All);
    NoBlank[static_cast<unsigned char>(' ')] = false;
    for (int c = 0; c < 256; ++c) Class[c] = All[c] ? 1 : 0;
    // Set after the loop above, which gave CR and LF class 1 like the other separators.
    Class[static_cast<unsigned char>('\r')] = Class[static_cast<unsigned char>('\n')] = 2;
  }
};
const SeparatorTable kSeparators;

constexpr size_t kMaxFieldLength = 512;  // a field this long voids its line

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Values out of range stop at the nearest limit and do not wrap: 3000000000 becomes 2147483647.
int32_t ToInt32(long long v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

#if defined(__SSE2__)
// Bits of the 16 bytes at p that are separators (line ends included), and of
// those that are line ends.
inline void SeparatorMasks(const char* p, unsigned& separators, unsigned& lineEnds) {
  // An unaligned load, as a line can start at any byte; the caller makes sure that 16 bytes are
  // there. The characters compared here must stay the same as those of SeparatorTable, which
  // splits the last bytes of a text, or a field would end differently depending on where it lies.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i eol = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  __m128i sep = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
  sep = _mm_or_si128(sep, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
  sep = _mm_or_si128(sep, _mm_cmpeq_epi8(v, _mm_set1_epi8(';')));
  sep = _mm_or_si128(sep, _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  sep = _mm_or_si128(sep, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
  lineEnds = static_cast<unsigned>(_mm_movemask_epi8(eol));
  separators = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(sep, eol)));
}
#endif

// Blank and double quote separate fields but are not counted here, so the text between two quoted
// fields holds one hard separator and adds no empty field.
bool IsHardSeparator(char c) { return c == ',' || c == ';' || c == '\t'; }

// Hard separators (comma, semicolon, TAB) in [b, e).
size_t HardSeparators(const char* b, const char* e) {
  size_t n = 0;
  for (; b < e; ++b) n += IsHardSeparator(*b);
  return n;
}

// Inserts the empty fields of a row whose fields are the runs in `fields`:
// k hard separators between two fields leave k - 1 empty fields there, each
// a missing value. Blanks around them and runs of blanks don't count, nor do
// separators before the first field (the corner cell of a grid row) or
// after the last (a spreadsheet's padding).
template <class Field>
void InsertEmptyFields(std::vector<Field>& fields) {
  // A first pass without allocation, since it runs for every row: two hard separators need a gap
  // of at least two characters, so the common gap of one is passed without counting.
  bool any = false;
  for (size_t i = 1; i < fields.size() && !any; ++i)
    any = fields[i].Begin - fields[i - 1].End > 1 && HardSeparators(fields[i - 1].End, fields[i].Begin) > 1;
  if (!any) return;
  std::vector<Field> out;
  out.reserve(fields.size() + 4);
  out.push_back(fields[0]);
  for (size_t i = 1; i < fields.size(); ++i) {
    // For "1,,3" the runs are 1 and 3 with two commas between them, so the inner loop runs once
    // and the row becomes 1, empty, 3. For "1 , 3" there is one comma and nothing is added.
    const size_t separators = HardSeparators(fields[i - 1].End, fields[i].Begin);
    // An empty field has Begin equal to End. SplitRuns gives no such field itself, so this form
    // marks a missing value, which FieldNumber turns into NaN.
    for (size_t k = 1; k < separators; ++k) out.push_back({fields[i].Begin, fields[i].Begin});
    out.push_back(fields[i]);
  }
  fields.swap(out);
}

// Splits the line that starts at p (up to the first CR or LF, or limit) into
// fields (InsertEmptyFields rules); returns the line end. `voided` is set by
// a field of kMaxFieldLength characters or more.
template <class Field>
const char* SplitLine(const char* p, const char* limit, std::vector<Field>& fields, bool& voided);

// Collects the runs of field characters without adding empty fields. With SSE2 it goes 16 bytes at
// a time and leaves the rest to a byte loop; both close a field through the same lambda.
template <class Field>
const char* SplitRuns(const char* p, const char* limit, std::vector<Field>& fields, bool& voided) {
  const unsigned char* cls = kSeparators.Class;
  fields.clear();
  voided = false;
  const char* fieldStart = nullptr;  // inside a field when set
  // A run of 511 characters is kept and one of 512 sets `voided` and is left out. The scan still
  // goes on, because the caller needs the end of the line whatever becomes of its fields.
  auto close = [&](const char* end) {
    if (static_cast<size_t>(end - fieldStart) >= kMaxFieldLength)
      voided = true;
    else
      fields.push_back({fieldStart, end});
    fieldStart = nullptr;
  };
#if defined(__SSE2__)
  while (limit - p >= 16) {
    unsigned sep = 0, eol = 0;
    SeparatorMasks(p, sep, eol);
    unsigned valid = 0xFFFFu;
    // With the first line end at bit 4 this gives 0b1111: later bytes belong to the next line and
    // must start no field. A line end at bit 0 gives 0.
    if (eol) valid = (1u << __builtin_ctz(eol)) - 1u;  // bytes before the line end
    unsigned offset = 0;
    // Looks in turn for the next start and the next end, from `offset` on. For "ab,c" and a line
    // feed the separators are bits 2 and 4: a field starts at 0 and ends at 2, the next starts at
    // 3 and ends at 4, and then no start is left.
    while (true) {
      if (!fieldStart) {
        const unsigned starts = ~sep & valid & (0xFFFFu << offset);
        if (!starts) break;
        offset = static_cast<unsigned>(__builtin_ctz(starts));
        fieldStart = p + offset;
      } else {
        // Bytes from the line end on count as ends, so a field that reaches the line end is closed
        // there.
        const unsigned ends = (sep | ~valid) & 0xFFFFu & (0xFFFFu << offset);
        if (!ends) break;
        offset = static_cast<unsigned>(__builtin_ctz(ends));
        close(p + offset);
      }
    }
    if (eol) {
      const char* end = p + __builtin_ctz(eol);
      if (fieldStart) close(end);
      return end;
    }
    // A field still open here keeps its start, so it can run across any number of blocks.
    p += 16;
  }
#endif
  // The last bytes, fewer than 16, or the whole line where SSE2 is not available. Reading 16 bytes
  // here could pass the end of the buffer.
  for (; p < limit; ++p) {
    const unsigned char c = cls[static_cast<unsigned char>(*p)];
    if (c == 0) {
      if (!fieldStart) fieldStart = p;
      continue;
    }
    if (fieldStart) close(p);
    if (c == 2) return p;
  }
  if (fieldStart) close(limit);
  return limit;
}

template <class Field>
const char* SplitLine(const char* p, const char* limit, std::vector<Field>& fields, bool& voided) {
  const char* end = SplitRuns(p, limit, fields, voided);
  InsertEmptyFields(fields);
  return end;
}

}  // namespace

// The count is held to 1 to 4, so a count of 7 takes the first four nodes and a count of 0 still
// reads nodes[0]. `nodes` must hold at least that many.
ElementRecord MakeElement(const int32_t* nodes, int count) {
  ElementRecord r;
  if (count < 1) count = 1;
  if (count > 4) count = 4;
  r.Type = ElementTypeOfNodeCount(count);
  for (int i = 0; i < count; ++i) r.Node[i] = nodes[i];
  return r;
}

CCSVReader::CCSVReader() = default;
CCSVReader::~CCSVReader() { LineReader.Close(); }

// Empties what a read collects, so that a reader used again does not mix two tables. Messages and
// Status are left alone.
void CCSVReader::ClearLists() {
  Points.Clear();
  Elements.clear();
  ValueRows.Clear();
  ValueRows.Width = 0;
  Labels.clear();
  PointNumbers.clear();
  NamedArrays.clear();
  CadFileName.clear();
}

void CCSVReader::AddMessage(const char* key, const std::vector<std::string>& values) {
  // A blank line of the text parts two messages of the list.
  const std::string text = mirvex::UiText(Language, key, values);
  // A text "A", blank line, "B" gives two messages, A and B; a text without a blank line goes in
  // whole after the loop.
  size_t from = 0;
  for (size_t end = text.find("\n\n"); end != std::string::npos; end = text.find("\n\n", from)) {
    Messages.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  Messages.push_back(text.substr(from));
}

void CCSVReader::AppendElement(const int32_t* nodes, int count) { Elements.push_back(MakeElement(nodes, count)); }

// Leaves the row in LineReader.CurrentLine for SplitCurrent and the functions on top of it. Unlike
// NextRowFields it does not stop at a '[' row.
bool CCSVReader::NextDataLine() {
  while (LineReader.ReadLine()) {
    const std::string& line = LineReader.CurrentLine;
    if (!line.empty() && line[0] != '%' && line[0] != '!') return true;
  }
  return false;
}

// True with the row's fields in fields_, false at the end of the text or at a '[' row, which has
// been consumed by then. A row of separators alone, or a voided one, returns true with a count of
// 0, so callers must test the count before they use a field.
bool CCSVReader::NextRowFields(int& count) {
  // In memory mode the lines are views into the line reader's buffer.
  std::string_view line;
  while (LineReader.NextLine(line)) {
    if (line.empty() || line[0] == '%' || line[0] == '!') continue;
    if (line[0] == '[') return false;
    bool voided = false;
    lineBegin_ = line.data();
    lineEnd_ = line.data() + line.size();
    SplitLine(lineBegin_, lineEnd_, fields_, voided);
    if (voided) fields_.clear();
    count = static_cast<int>(fields_.size());
    return true;
  }
  return false;
}

// Gives the borders of the runs, first position and stop included, so n runs have n + 1 bounds.
// False means that the rows are to be read one by one: the text is not in memory, there is a
// single thread, or too few bytes are left.
bool CCSVReader::RemainingRuns(std::vector<int64_t>& bounds) const {
  bounds.clear();
  const TextLineReader& lr = LineReader;
  const std::string_view data = lr.Data();
  const int threads = mirvex::WorkerThreads();
  if (data.empty() || threads < 2) return false;
  const int64_t size = static_cast<int64_t>(data.size());
  const int64_t stop = lr.Bounded ? std::min(lr.BoundEnd, size) : size;
  const int64_t start = lr.Position;
  if (start < 0 || stop - start < kParallelRowBytes) return false;
  const char* base = data.data();
  // Run starts are line starts: after an LF, or after a CR not followed by
  // an LF. Lines starting before `stop` are read whole, as NextLineView does.
  auto lineStartFrom = [&](int64_t p) {
    while (p < stop && !(base[p - 1] == '\n' || (base[p - 1] == '\r' && base[p] != '\n'))) ++p;
    return p;
  };
  bounds.push_back(start);
  for (int t = 1; t < threads; ++t) {
    // With 4 threads the borders are sought from a quarter, a half and three quarters of the way.
    // Starting at least one byte past `start` keeps base[p - 1] inside the buffer.
    const int64_t b = lineStartFrom(std::max(start + 1, start + (stop - start) * t / threads));
    // A line long enough to cover several of these places gives the same border again, or `stop`;
    // it is left out, so no run is empty and there can be fewer runs than threads.
    if (b > bounds.back() && b < stop) bounds.push_back(b);
  }
  bounds.push_back(stop);
  return true;
}

// Calls `row` from several threads at once, in file order within a run; the callback must keep its
// results by run number. `runs` receives how many runs count. On false the reader's position is
// unchanged, and the rows already passed on must be dropped before they are read again.
bool CCSVReader::SplitRuns(const std::vector<int64_t>& bounds, bool partRows, const RowFunction& row,
                           size_t& runs) {
  runs = 0;
  TextLineReader& lr = LineReader;
  const std::string_view data = lr.Data();
  const char* base = data.data();
  const int64_t size = static_cast<int64_t>(data.size());
  if (bounds.size() < 2 || base == nullptr) return false;
  // Where each run ended: at a '[' row or not, and the last line it looked at.
  struct RunEnd {
    bool Stopped = false;
    int64_t LastLineStart = -1, LastLineLength = 0, LastNext = 0;
  };
  std::vector<RunEnd> ends(bounds.size() - 1);
  // Shared by the workers: once one fails, the others take no further run, as the whole result is
  // dropped.
  std::atomic<bool> failed{false};
  mirvex::ParallelChunks(static_cast<int64_t>(ends.size()), 1, [&](int64_t first, int64_t last) {
    std::vector<Field> fields;
    try {
      for (size_t c = static_cast<size_t>(first); c < static_cast<size_t>(last) && !failed; ++c) {
        RunEnd& run = ends[c];
        const int64_t end = bounds[c + 1];
        // The run's end limits where a line may start, not where it ends. The last line is read
        // past it, up to the end of the data, and the next run starts after that line.
        for (int64_t p = bounds[c]; p < end;) {
          const char* b = base + p;
          // A row is split as its end is found; other lines are only passed.
          const char head = *b;
          const bool isRow = !(head == '%' || head == '!' || head == '[' || (partRows && head == '<'));
          bool voided = false;
          const char* e = isRow ? SplitLine(b, base + size, fields, voided) : mirvex::FindLineEnd(b, base + size);
          run.LastLineStart = p;
          run.LastLineLength = e - b;
          p = e - base;
          if (p < size) {
            ++p;
            // CR followed by LF is one line end; otherwise the LF would be taken for an empty line
            // and the reader's position would be off by one.
            if (*e == '\r' && p < size && base[p] == '\n') ++p;
          }
          run.LastNext = p;
          // Checked after the position is stored, so that empty and comment lines also count as
          // the last line looked at.
          if (b == e || head == '%' || head == '!') continue;
          if (head == '[') {
            run.Stopped = true;
            break;
          }
          if (!isRow) {  // a '<' row
            row(c, RowView{nullptr, -1, b, e});
            continue;
          }
          if (voided) fields.clear();
          row(c, RowView{fields.data(), static_cast<int>(fields.size()), b, e});
        }
      }
    } catch (const std::exception&) {
      failed = true;  // read on one thread instead
    }
  });
  if (failed) return false;
  // Rows end at the first '[' row; the reader is left where the serial loop
  // leaves it: at the last line it looked at.
  while (runs < ends.size() && !ends[runs++].Stopped) {
  }
  for (size_t c = runs; c-- > 0;) {
    if (ends[c].LastLineStart < 0) continue;
    lr.LineStart = ends[c].LastLineStart;
    lr.LineLength = ends[c].LastLineLength;
    lr.Position = ends[c].LastNext;
    break;
  }
  return true;
}

// Finds the lines that begin with `head` and passes each to `mark`, split into fields, under the
// same threading rules as SplitRuns. It does not move the reader and does not stop at a '[' row.
// On false, some lines may have been passed on already.
bool CCSVReader::MarkRunLines(const std::vector<int64_t>& bounds, char head, const RowFunction& mark) const {
  const std::string_view data = LineReader.Data();
  const char* base = data.data();
  const char* limit = base + data.size();
  if (bounds.size() < 2 || base == nullptr) return false;
  std::atomic<bool> failed{false};
  mirvex::ParallelChunks(static_cast<int64_t>(bounds.size()) - 1, 1, [&](int64_t first, int64_t last) {
    std::vector<Field> fields;
    try {
      for (size_t c = static_cast<size_t>(first); c < static_cast<size_t>(last); ++c) {
        // Runs start at line starts; a later line starts after a CR or an LF.
        const char* end = base + bounds[c + 1];
        for (const char* p = base + bounds[c]; p < end;) {
          // Searching for the character skips the other lines without finding their ends; the test
          // below then drops a hit in the middle of a line.
          const char* hit = static_cast<const char*>(std::memchr(p, head, static_cast<size_t>(end - p)));
          if (!hit) break;
          p = hit + 1;
          // A hit at the run's first byte is accepted without looking at the byte before it, which
          // may lie outside the buffer.
          if (hit != base + bounds[c] && hit[-1] != '\n' && hit[-1] != '\r') continue;
          bool voided = false;
          const char* e = SplitLine(hit, limit, fields, voided);
          if (voided) fields.clear();
          mark(c, RowView{fields.data(), static_cast<int>(fields.size()), hit, e});
        }
      }
    } catch (const std::exception&) {
      failed = true;
    }
  });
  return !failed;
}

// Fills one chunk for each run: Counts has the number of values of each row and Values has them
// one after another. The rows "1,2" and "3,4,5" give Counts 2, 3 and Values 1, 2, 3, 4, 5. A
// voided row has a count of 0.
bool CCSVReader::ConvertRemainingRows(std::vector<NumberRowChunk>& chunks, bool partRows, NumberRule rule) {
  chunks.clear();
  std::vector<int64_t> bounds;
  if (!RemainingRuns(bounds)) return false;
  chunks.resize(bounds.size() - 1);
  for (size_t c = 0; c < chunks.size(); ++c) {
    // A value takes two bytes or more with its separator: address space for
    // that many, taken from memory only as the rows fill it.
    const size_t most = static_cast<size_t>(bounds[c + 1] - bounds[c]) / 2 + 1;
    mirvex::ReserveLarge(chunks[c].Values, most);
    mirvex::ReserveLarge(chunks[c].Counts, most);
  }
  const bool plain = rule == NumberRule::Plain;
  size_t runs = 0;
  const bool ok = SplitRuns(bounds, partRows, [&](size_t c, const RowView& r) {
    NumberRowChunk& chunk = chunks[c];
    chunk.Counts.push_back(r.Count);
    for (int k = 0; k < r.Count; ++k)
      chunk.Values.push_back(plain ? FieldPlainNumber(r.Fields[k]) : FieldNumber(r.Fields[k]));
  }, runs);
  // The chunks may be partly filled after a failure; a caller that reads the rows again must not
  // find them.
  if (!ok) {
    chunks.clear();
    return false;
  }
  // Drops the runs after the first '[' row.
  chunks.resize(runs);
  return true;
}

// The bound can lie past the end of the file, so the smaller of the two counts.
int64_t CCSVReader::RemainingStop() const {
  return LineReader.Bounded ? std::min(LineReader.BoundEnd, LineReader.Size) : LineReader.Size;
}

// An estimate for reserving, not a row count: one more than the line feeds left, so two lines that
// both end in a line feed give 3, and comment lines are included. Outside memory mode it is 0.
size_t CCSVReader::RemainingLineCount() const {
  // In memory mode lines can be counted cheaply; the lists reserve that much
  // address space up front, which costs no memory until rows fill it.
  const std::string_view data = LineReader.Data();
  if (data.empty()) return 0;
  const int64_t stop = RemainingStop();
  if (LineReader.Position >= stop) return 0;
  const char* p = data.data() + LineReader.Position;
  const char* end = data.data() + stop;
  size_t lines = 1;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) != nullptr) {
    ++lines;
    ++p;
  }
  return lines;
}

// Goes back to the first row of data. The three lines are the FormatType row and the two header
// lines that ReadLayoutRows read; without a header the first row is data itself and must be read
// again.
bool CCSVReader::SkipHeaderLines() {
  LineReader.Rewind();
  if (!HasHeader) return true;
  for (int i = 0; i < 3; ++i)
    if (!LineReader.ReadLine()) return false;
  return true;
}

// The fields point into CurrentLine and end with the next change of that string. A voided line
// gives 0 fields.
int CCSVReader::SplitCurrent() {
  const std::string& line = LineReader.CurrentLine;
  bool voided = false;
  SplitLine(line.data(), line.data() + line.size(), fields_, voided);
  if (voided) fields_.clear();
  return static_cast<int>(fields_.size());
}

// A missing value must become NaN here, before the parser sees it, so that it stays distinct from
// a zero in the table.
double CCSVReader::FieldNumber(const Field& f) {
  if (f.Begin == f.End) return std::numeric_limits<double>::quiet_NaN();  // a missing value
  return mirvex::ParseFortranDoubleC(f.Begin, f.End);
}

double CCSVReader::FieldPlainNumber(const Field& f) {
  if (f.Begin == f.End) return std::numeric_limits<double>::quiet_NaN();
  return mirvex::ParseDoubleC(f.Begin, f.End);
}

int32_t CCSVReader::FieldInteger(const Field& f) { return ToInt32(mirvex::ParseIntC(f.Begin, f.End)); }

std::string CCSVReader::FieldString(const Field& f) {
  return mirvex::DecodeToUtf8(std::string_view(f.Begin, static_cast<size_t>(f.End - f.Begin)));
}

double CCSVReader::Number(int field) const { return FieldNumber(fields_[static_cast<size_t>(field)]); }

double CCSVReader::PlainNumber(int field) const { return FieldPlainNumber(fields_[static_cast<size_t>(field)]); }

int32_t CCSVReader::Integer(int field) const { return FieldInteger(fields_[static_cast<size_t>(field)]); }

std::string CCSVReader::FieldText(int field) const { return FieldString(fields_[static_cast<size_t>(field)]); }

// Copies of the fields, which outlive the current line. A missing value is an empty string, so
// "1,,3" gives three entries.
int CCSVReader::SplitFields(std::vector<std::string>& fields) {
  fields.clear();
  const int n = SplitCurrent();
  for (int i = 0; i < n; ++i) fields.emplace_back(fields_[static_cast<size_t>(i)].Begin, fields_[static_cast<size_t>(i)].End);
  return n;
}

// Keeps blanks inside a field and trims them at its ends, so "Format Type, 5" gives "Format Type"
// and "5". Empty fields are dropped here: "a,,b" gives two entries where SplitFields gives three.
int CCSVReader::SplitFieldsKeepBlanks(std::vector<std::string>& fields) {
  fields.clear();
  const std::string& line = LineReader.CurrentLine;
  const char* p = line.data();
  const char* end = p + line.size();
  const bool* sep = kSeparators.NoBlank;
  while (p < end) {
    const char* b = p;
    while (p < end && !sep[static_cast<unsigned char>(*p)]) ++p;
    const char* e = p;
    if (p < end) ++p;
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    if (e > b) fields.emplace_back(b, e);
  }
  return static_cast<int>(fields.size());
}

// Rows of one or two fields count as a header whatever they hold, even two numbers. In a longer
// row each field may have one exponent letter as its first character outside digits, point and
// signs, and not at either end: "1.5e3" is a number, "e3", "15e" and "1x5" make the row a header.
bool CCSVReader::IsHeaderRow(const std::vector<std::string>& fields) {
  if (fields.size() <= 2) return true;
  for (const std::string& f : fields) {
    if (f.empty()) continue;  // a missing value in a row of numbers
    const size_t k = f.find_first_not_of("1234567890.-+");
    if (k == std::string::npos) continue;
    if (k == 0 || k == f.size() - 1) return true;
    const char c = f[k];
    if (c != 'e' && c != 'E' && c != 'd' && c != 'D') return true;
  }
  return false;
}

void CCSVReader::ComputeBoundingBox(const PointList& points) {
  mirvex::ComputeFiniteBox(points.Xyz.data(), points.Count(), BoundingBox);
}

// The differences must be strictly smaller than the tolerance, so with a tolerance of 0 a point
// does not even equal itself, and a NaN coordinate equals nothing.
bool CCSVReader::PointsEqual(const Point3& a, const Point3& b) const {
  return std::fabs(a[0] - b[0]) < Tolerance[0] && std::fabs(a[1] - b[1]) < Tolerance[1] &&
         std::fabs(a[2] - b[2]) < Tolerance[2];
}

bool CCSVReader::ReadFormatTypeData() {
  try {
    return ReadFormatTypeBlock();
  } catch (...) {
    return Status.Fail(CaughtExceptionFailure());  // out of memory, or a failure the rows did not foresee
  }
}

// Reads only the rows that settle the layout and leaves the reader behind them. It sets
// FormatType, HasHeader and the header lines, and keeps the first row for the failure texts.
bool CCSVReader::ReadLayoutRows() {
  ClearLists();
  DataKind = kKindTable;
  FormatType = 1;
  HeaderLine1.clear();
  HeaderLine2.clear();
  HasHeader = true;
  GridColumns = GridRows = 0;

  if (!LineReader.ReadLine()) return Status.Fail(ReadFailure::NoTableRows);
  FirstRow = LineReader.CurrentLine;
  std::vector<std::string> fields;
  if (SplitFields(fields) < 2) return Status.Fail(ReadFailure::TooFewColumns, QuotedRow(FirstRow));
  if (IsHeaderRow(fields)) {
    // Splitting without the blank comes first, so that a name with blanks stays one field and the
    // code is still the second. "FormatType 5" gives one field that way and is split again at
    // blanks.
    if (SplitFieldsKeepBlanks(fields) < 2 && SplitFields(fields) < 2)
      return Status.Fail(ReadFailure::TooFewColumns, QuotedRow(FirstRow));
    FormatType = ToInt32(mirvex::ParseIntC(fields[1]));
    if (!IsKnownFormatType(FormatType)) return FailUnknownLayout(fields);
    if (!LineReader.ReadLine()) return Status.Fail(ReadFailure::NoLayoutRows, std::to_string(FormatType));
    HeaderLine1 = mirvex::DecodeToUtf8(LineReader.CurrentLine);
    if (!LineReader.ReadLine()) return Status.Fail(ReadFailure::NoLayoutRows, std::to_string(FormatType));
    HeaderLine2 = mirvex::DecodeToUtf8(LineReader.CurrentLine);
    HasHeader = true;
  } else {
    // The number of columns stands in for a code: 3 columns read as 102, 4 as 103, and 5 or more
    // as a grid.
    FormatType = fields.size() == 3 ? 102 : fields.size() == 4 ? 103 : 1;
    HasHeader = false;
  }
  return true;
}

// Hands the rows to the reader of the layout and sets DataKind, which StoreToContent follows
// later. A layout without its own assignment keeps the table kind set by ReadLayoutRows.
bool CCSVReader::ReadFormatTypeBlock() {
  if (!ReadLayoutRows()) return false;
  bool ok = false;
  switch (FormatType) {
    case 1:
      ok = HasHeader ? ReadGridWithHeader() : ReadGridWithoutHeader();
      break;
    case 4:
      ok = ReadGridFormat4();
      break;
    case 2: case 3: case 5: case 6: case 23: case 24: case 52: case 102: case 103:
      ok = ReadPointRows();
      if (FormatType == kFormatEllipsoids) DataKind = kKindEllipses;
      break;
    case 32: case 33:
      ok = ReadSegmentRows();
      DataKind = kKindMesh;
      break;
    case 53:
      ok = ReadLabelRows();
      DataKind = kKindLabelledPoints;
      break;
    case 112: case 113:
      ok = ReadTriangulatedRows();
      DataKind = kKindMesh;
      break;
    case 200: case 201: case 210:
      ok = FormatType == kFormatBlocks           ? ReadBlockFormat200()
           : FormatType == kFormatNumberedBlocks ? ReadBlockFormat201()
                                                 : ReadBlockFormat210();
      DataKind = kKindMesh;
      break;
    case 300:
      ok = ReadCadFileName();
      DataKind = kKindCadDrawing;
      break;
    default:  // the layout rows admit none other
      return Status.Fail(ReadFailure::UnknownFormatType, QuotedRow(std::to_string(FormatType)));
  }
  // The row loops read memory-mode lines in place; the current line is the
  // last one read, as after ReadLine.
  LineReader.KeepCurrentLine();
  // Indices are 32-bit throughout the model.
  if (Points.Count() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) ok = false;
  ComputeBoundingBox(Points);
  // A layout that has already added a message keeps it; the general reasons below are for those
  // that failed silently.
  if (!ok && Messages.empty()) {
    // A table of two numbers per row reads as a FormatType row and fails in
    // that layout; say what the rows lack.
    std::vector<std::string> first;
    std::string current = FirstRow;
    // SplitFields works on the current line, so the first row takes its place for the call and is
    // swapped back afterwards. The strings in `first` are copies and stay valid.
    LineReader.CurrentLine.swap(current);
    SplitFields(first);
    LineReader.CurrentLine.swap(current);
    if (first.size() == 2 && AllNumbers(first))
      Status.Fail(ReadFailure::TooFewColumns, QuotedRow(FirstRow));
    else if (HasHeader)
      Status.Fail(ReadFailure::NoLayoutRows, std::to_string(FormatType));
    else
      Status.Fail(ReadFailure::NoTableRows, QuotedRow(FirstRow));
  }
  return ok;
}

// Must list the same codes as the switch in ReadFormatTypeBlock: a code missing here is refused
// before its reader is reached, and one listed only here ends in that switch's default.
bool CCSVReader::IsKnownFormatType(int code) {
  switch (code) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 23: case 24: case 32: case 33: case 52: case 53:
    case 102: case 103: case 112: case 113: case 200: case 201: case 210: case 300:
      return true;
    default:
      return false;
  }
}

bool CCSVReader::FailUnknownLayout(const std::vector<std::string>& fields) {
  // A row that names a FormatType gets its code quoted; a spreadsheet's
  // column titles or a row of two numbers get the forms that are read.
  std::string first = fields.empty() ? std::string() : fields[0];
  for (char& c : first) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Compares the first 10 letters in lower case, so any spelling of the case and any ending after
  // the word match.
  if (first.compare(0, 10, "formattype") == 0 && fields.size() >= 2)
    return Status.Fail(ReadFailure::UnknownFormatType, QuotedRow(fields[1]));
  // A row "10,20" is all numbers and lacks columns; a row of titles such as "Time,Pressure" lacks
  // a FormatType row.
  return Status.Fail(AllNumbers(fields) ? ReadFailure::TooFewColumns : ReadFailure::NoFormatTypeRow,
                     QuotedRow(FirstRow));
}

// A field counts only when the parser uses it up to its end, so "12a" does not. A missing value or
// an empty list also gives false.
bool CCSVReader::AllNumbers(const std::vector<std::string>& fields) {
  for (const std::string& f : fields) {
    const char* stop = nullptr;
    mirvex::ParseDoubleC(f.data(), f.data() + f.size(), &stop);
    if (f.empty() || stop != f.data() + f.size()) return false;
  }
  return !fields.empty();
}

// The two open failures share one code and differ only in their message, which is added when
// ReportFlag is set.
bool CCSVReader::OpenFile(TextLineReader::OpenMode mode) {
  if (!FileExists(LineReader.FileName, false)) {
    if (ReportFlag) AddMessage("CsvFileNotFound", {LineReader.FileName});
    return Status.Fail(ReadFailure::OpenFailed);
  }
  if (!LineReader.Open(mode)) {
    if (ReportFlag) AddMessage("CsvFileInUse");
    return Status.Fail(ReadFailure::OpenFailed);
  }
  LineReader.Rewind();
  // Exceptions of the row readers end inside this call, so the file is closed below whether the
  // read succeeds or not.
  bool ok = ReadFormatTypeData();
  LineReader.Close();
  return ok;
}

// Finds out which drawing a table names without loading it. It neither opens nor rewinds the
// reader, so the caller must have it open at the first row. Any other layout, and any failure,
// gives an empty string.
std::string CCSVReader::ReadCadTablePath() {
  try {
    if (!ReadLayoutRows() || FormatType != kFormatCadFile || !ReadCadFileName()) return std::string();
  } catch (...) {
    return std::string();
  }
  return FindStoredFile(CadFileName, LineReader.FileName);
}

// Call it once after a successful OpenFile: the lists are moved out, not copied. On false the
// content may already be partly filled, so the caller must not use it as a read data set.
bool CCSVReader::StoreToContent(DataSetContent& content) {
  if (DataKind == kKindCadDrawing) {
    // A drawing moved with its table, or named by a Windows path, is found
    // beside the table.
    CadFileName = FindStoredFile(CadFileName, LineReader.FileName);
    content.SourcePath = CadFileName;
    ReadStatus why;
    if (!(SharedCadDrawings ? SharedCadDrawings->Take(content, Language, why)
                            : ReadNamedCadFile(content, Language, &why))) {
      // Never an empty data set reported as read. Memory that ran out is
      // the table's reason; a file the system can't reach gives its own.
      if (why.Code == ReadFailure::OutOfMemory) return Status.Fail(ReadFailure::OutOfMemory);
      struct stat info {};
      // errno is taken right after the failed call, before anything else can change it. A file
      // that exists, or is simply absent, gets the general text; other errors, such as a folder
      // without access, give the system's reason.
      const int error = ::stat(CadFileName.c_str(), &info) == 0 ? 0 : errno;
      if (error != 0 && error != ENOENT)
        AddMessage("CsvCadUnreachable", {QuotedRow(CadFileName), mirvex::SystemErrorText(error)});
      else
        AddMessage("CsvCadUnreadable", {CadFileName});
      return false;
    }
  } else {
    // No Status is set here; ReadTableData gives the reason for a table without points.
    if (Points.Empty()) return false;
    CGeometry* entity = content.Mesh();
    if (!entity) return false;
    ModelData& model = entity->Model;

    model.Points.Clear();
    model.Points.Points = std::move(Points.Xyz);
    // A vector that was moved from has no defined content, so it is emptied; a second call then
    // stops at the check for points.
    Points.Clear();
    if (!Elements.empty()) model.Elements = std::move(Elements);

    // ValueRows come first: when they hold anything they become the one array and NamedArrays are
    // not looked at. A table with neither leaves the model's arrays as they are.
    if (!ValueRows.Empty() || !NamedArrays.empty()) {
      model.ClearDataArrays();
      if (!ValueRows.Empty()) {
        if (!AllocateDataArrays(model.DataArrays, 1)) return Status.Fail(ReadFailure::OutOfMemory);
        DataArrayKind kind = kArrayValue;
        // Tells the values' meaning by the layout, as the numbers alone do not show it: three
        // columns can be a vector or a colour.
        switch (FormatType) {
          case 5: kind = kArrayVector; break;
          case 6: kind = kArrayVectorValue; break;
          case 23: kind = kArrayTwoValues; break;
          case 24: kind = kArraySixValues; break;
          case 52: kind = kArrayColour; break;
          case 210: kind = kArrayElementValue; break;
          default: kind = kArrayValue; break;
        }
        DataArray& array = model.DataArrays.Items[0];
        array.Kind = kind;
        array.Components = ValueRows.Width;
        array.ValueCount = static_cast<int32_t>(ValueRows.Count());
        array.Values = std::move(ValueRows.Values);
      } else {
        if (!AllocateDataArrays(model.DataArrays, static_cast<int>(NamedArrays.size())))
          return Status.Fail(ReadFailure::OutOfMemory);
        for (size_t i = 0; i < NamedArrays.size(); ++i) {
          DataArray& array = model.DataArrays.Items[i];
          array.Kind = FormatType == kFormatElementBlocks ? kArrayElementValue : kArrayValue;
          array.Components = 1;
          array.ValueCount = static_cast<int32_t>(NamedArrays[i].Values.size());
          array.Values = std::move(NamedArrays[i].Values);
          array.Name = NamedArrays[i].Name;
        }
      }
      model.CurrentDataArrayIndex = 0;
    }
    if (!PointNumbers.empty()) model.Points.PointNumbers.assign(PointNumbers.begin(), PointNumbers.end());
    if (!Labels.empty()) model.Points.Labels = std::move(Labels);
    std::copy(BoundingBox, BoundingBox + 6, model.Points.BoundingBox);
  }
  // Written last and for both branches, so a failed store leaves the content's layout fields
  // unchanged.
  content.DataKind = DataKind;
  content.FormatType = FormatType;
  content.HeaderLine1 = HeaderLine1;
  content.HeaderLine2 = HeaderLine2;
  content.GridSizeX = GridColumns;
  content.GridSizeY = GridRows;
  return true;
}

// The reader lives only for this call; what the caller needs from it is moved into `content` or
// copied into `result`.
bool ReadTableData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  CCSVReader reader;
  reader.LineReader.FileName = request.Path;
  reader.ReportFlag = request.ReportOpenErrors;
  reader.SetLanguage(request.Language);
  // StoreToContent runs only after a successful read. A failure of either one ends in the same
  // lines below, which take over the reader's messages and status.
  if (reader.OpenFile() && reader.StoreToContent(content)) return true;
  reader.GetMessages(result.Messages);
  result.ReplacesMessages = true;
  result.Status = reader.Status;
  return result.Status.Fail(ReadFailure::NoTableRows, QuotedRow(reader.FirstRow));
}
