#pragma once
// Reader of the comma-separated FormatType layouts: scattered points, points
// with values, colour and labelled points, line segments, regular grids,
// triangulated point sets, explicit meshes with point or element data, and a
// pointer to a CAD file. The first row either names the layout ("FormatType",
// a separator, the code) or, when it holds numbers, the column count chooses.
// The reader collects everything in its own lists; the data set takes them over.
//
// Rows are split and their numbers parsed in place from the current line: no
// string per field, no allocation per number.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataKind.h"
#include "FormatTypeCode.h"
#include "ReadFailure.h"
#include "util/ElementRecord.h"
#include "platform/LargeBuffer.h"
#include "cad/ModelData.h"
#include "util/TextLineReader.h"
#include "platform/Language.h"

struct DataReadRequest;
struct DataReadResult;
struct DataSetContent;

class CBaseFileIO {};
class CBaseFileReader : public CBaseFileIO {};

struct NamedValueArray {
  std::string Name;
  std::vector<double> Values;
};

struct NumberedPoint {
  double X = 0.0, Y = 0.0, Z = 0.0;
  int32_t Number = 0;
};

// Value rows of equal width, row after row.
struct ValueRowTable {
  int32_t Width = 0;  // values per row
  std::vector<double> Values;

  size_t Count() const { return Width > 0 ? Values.size() / static_cast<size_t>(Width) : 0; }
  bool Empty() const { return Values.empty(); }
  void Clear() { Values.clear(); }
  const double* Row(size_t i) const { return Values.data() + i * static_cast<size_t>(Width); }
  double* Row(size_t i) { return Values.data() + i * static_cast<size_t>(Width); }
};

// Points as x, y, z each in one array: the layout of the model's point
// table, which takes the array over.
struct PointList {
  using Point3 = std::array<double, 3>;
  std::vector<double> Xyz;

  size_t Count() const { return Xyz.size() / 3; }
  bool Empty() const { return Xyz.empty(); }
  void Clear() { Xyz.clear(); }
  const double* Point(size_t i) const { return Xyz.data() + 3 * i; }
  double* Point(size_t i) { return Xyz.data() + 3 * i; }
  Point3 At(size_t i) const {
    const double* p = Point(i);
    return {p[0], p[1], p[2]};
  }
  void Add(double x, double y, double z) {
    Xyz.push_back(x);
    Xyz.push_back(y);
    Xyz.push_back(z);
  }
  void Add(const Point3& p) { Add(p[0], p[1], p[2]); }
};

class CadDrawingCache;

class CCSVReader : public CBaseFileReader {
 public:
  using Point3 = PointList::Point3;

  CCSVReader();
  virtual ~CCSVReader();
  CCSVReader(const CCSVReader&) = delete;
  CCSVReader& operator=(const CCSVReader&) = delete;

  void SetLanguage(mirvex::Language language) { Language = language; }

  // Checks, opens and reads the file named by the line reader.
  bool OpenFile(TextLineReader::OpenMode mode = TextLineReader::OpenMode::Memory);
  // One FormatType block from the line reader's record start up to its stop.
  bool ReadFormatTypeData();
  // The path of the drawing that the FormatType 300 block at the line
  // reader's start names, as StoreToContent finds it; empty for any other
  // block. Reads the block's first rows only.
  std::string ReadCadTablePath();
  // Replaces `messages` by the reader's messages.
  void GetMessages(std::vector<std::string>& messages) const { messages = Messages; }
  // Hands the result to the content's mesh entity, or, for a CAD file name,
  // has that file read into the content. The lists are moved out.
  bool StoreToContent(DataSetContent& content);

  // Fields of the current line: runs between separators, and an empty field
  // for each further comma, semicolon or TAB between two of them.
  int SplitFields(std::vector<std::string>& fields);
  static bool IsHeaderRow(const std::vector<std::string>& fields);
  // The order in which the point-row layouts that sort (FormatType 2, 3, 52,
  // 102, 103) keep the points they read: by y, x, z, equal points once.
  static std::vector<int32_t> PointRowOrder(const PointList& points);

  TextLineReader LineReader;
  int32_t DataKind = kKindTable;
  int32_t FormatType = 1;
  std::string HeaderLine1, HeaderLine2;
  int32_t GridColumns = 0, GridRows = 0;
  double BoundingBox[6] = {0, 0, 0, 0, 0, 0};
  bool ReportFlag = true;
  std::string CadFileName;
  // Where the drawings that CAD-name tables name are read once and copied
  // (a document's tables); null: each table reads its drawing.
  CadDrawingCache* SharedCadDrawings = nullptr;
  PointList Points;
  std::vector<ElementRecord> Elements;  // type 0, 10, 20 or 30 by node count
  ValueRowTable ValueRows;              // per point (per element for FormatType 210)
  std::vector<PointLabel> Labels;  // FormatType 53
  std::vector<int32_t> PointNumbers;
  std::vector<NamedValueArray> NamedArrays;
  ReadStatus Status;     // why the read failed, when no message says it
  std::string FirstRow;  // the file's first line, as read

 private:
  // The FormatType row and the two header rows (or the layout a first row
  // of numbers implies).
  bool ReadLayoutRows();
  // Line and field rules shared by the layouts.
  bool NextDataLine();
  int SplitFieldsKeepBlanks(std::vector<std::string>& fields);
  void ComputeBoundingBox(const PointList& points);
  bool PointsEqual(const Point3& a, const Point3& b) const;

  // Grid layouts.
  bool ReadGridWithHeader();
  bool ReadGridWithoutHeader();
  bool ReadGridFormat4();
  // kKindTable when the points xyz[0, 3 count) form a grid (columns and rows
  // set), else kKindPoints.
  int DetectGrid(const double* xyz, size_t count, int32_t& columns, int32_t& rows) const;
  static void BuildGridQuads(std::vector<ElementRecord>& elements, int32_t columns, int32_t rows, int32_t offset);

  // Point-row, triangulated, segment, label and CAD-name layouts.
  bool ReadPointRows();
  bool ReadTriangulatedRows();
  bool ReadSegmentRows();
  bool ReadLabelRows();
  bool ReadCadFileName();
  // Every row from here in file order, converted on the worker threads when
  // that helps: part() for a row starting with '<', else row(m, number) for
  // a row of m fields, number(k) the Number of field k.
  template <class PartRow, class ValueRow>
  void ForEachPartRow(PartRow part, ValueRow row);
  void SortUniquePoints(PointList& points, ValueRowTable& rows) const;
  void SortUniquePointsXY(PointList& points, ValueRowTable& rows) const;
  void SortUniqueProjectedPoints(PointList& projected, PointList& points, ValueRowTable& rows) const;
  void SortUniqueProjectedPointsXY(PointList& projected, PointList& points, ValueRowTable& rows) const;
  bool MeshPartAsGrid(size_t partStart);
  bool TriangulatePart(size_t partStart);
  void WeldSegmentPoints(std::vector<ElementRecord>& elements, PointList& points, ValueRowTable& rows) const;

  // Block layouts.
  bool ReadBlockFormat200();
  bool ReadBlockFormat210();
  bool ReadBlockFormat201();
  bool RenumberPointsByTable(const std::vector<NumberedPoint>& numbered, const std::vector<int32_t>& dataNumbers);

  bool HasHeader = true;
  double Tolerance[3] = {2.2250738585072014e-308, 2.2250738585072014e-308, 2.2250738585072014e-308};
  mirvex::Language Language = mirvex::Language::Japanese;  // of the messages
  std::vector<std::string> Messages;

  struct Field {
    const char* Begin;
    const char* End;
  };

  void ClearLists();
  static bool IsKnownFormatType(int code);
  static bool AllNumbers(const std::vector<std::string>& fields);
  // Fails the read for a first row that names no layout this reader has.
  bool FailUnknownLayout(const std::vector<std::string>& fields);
  bool ReadFormatTypeBlock();
  bool SkipHeaderLines();
  // One row of the NextRowFields loop: its fields (none when voided) and its
  // line [Line, LineEnd). A '<' row of a part-row read has Count -1 and no
  // fields.
  struct RowView {
    const Field* Fields;
    int Count;
    const char* Line;
    const char* LineEnd;
  };
  using RowFunction = std::function<void(size_t run, const RowView& row)>;
  // Below this many bytes left the rows are read on one thread.
  static constexpr int64_t kParallelRowBytes = int64_t(1) << 20;
  // Grids of fewer quadrilaterals than this are built on one thread.
  static constexpr int64_t kParallelQuads = int64_t(1) << 16;
  // In memory mode with more than one worker thread and enough bytes left:
  // line starts that cut the rest of the text (up to the stop) into runs,
  // one per thread, from the current position to the stop. False otherwise.
  bool RemainingRuns(std::vector<int64_t>& bounds) const;
  // Splits the runs between `bounds` on the worker threads, each run's rows
  // given in file order to row(run, view): the rows the NextRowFields loop
  // would give from here, stopping at a '[' row. Then `runs` is the number
  // of runs up to the stop (rows of later runs don't count) and the line
  // reader is left where that loop leaves it. False, with the reader where it
  // was, when `row` threw.
  bool SplitRuns(const std::vector<int64_t>& bounds, bool partRows, const RowFunction& row, size_t& runs);
  // Before SplitRuns, on the worker threads: mark(run, view) for each line of
  // each run that starts with `head`, split as a row, in file order within
  // the run. False when that failed.
  bool MarkRunLines(const std::vector<int64_t>& bounds, char head, const RowFunction& mark) const;
  // Rows of one run: each row's field count and its field values.
  struct NumberRowChunk {
    std::vector<double> Values;
    std::vector<int32_t> Counts;
  };
  enum class NumberRule { Fortran, Plain };  // Number or PlainNumber
  // The rows of RemainingRuns and SplitRuns with the rule applied to every
  // field, in runs. False, with nothing read, when the rows are to be read
  // on one thread.
  bool ConvertRemainingRows(std::vector<NumberRowChunk>& chunks, bool partRows = false,
                            NumberRule rule = NumberRule::Fortran);
  // The points of grid rows of z values (rows of fewer than two skipped):
  // value k of a row at x0 + k dx, y from y0 in steps of dy per row, both
  // summed as the row loops sum them; then the grid is finished.
  void PlaceGridRows(std::vector<NumberRowChunk>& chunks, double x0, double dx, double y0, double dy);
  // Lines left up to the stop (0 when not known).
  size_t RemainingLineCount() const;
  // Where the rows left end: the record's bound or the end of the data.
  int64_t RemainingStop() const;
  // The next row that is no comment, its fields split into fields_ (count in
  // `count`); false at the end or at a row starting with '['. The line is
  // [lineBegin_, lineEnd_).
  bool NextRowFields(int& count);
  // Splits the current line into fields_ (SplitFields rules); the count.
  int SplitCurrent();
  double Number(int field) const;       // with the Fortran D rule
  double PlainNumber(int field) const;  // without it
  int32_t Integer(int field) const;
  std::string FieldText(int field) const;
  // The same of one field; an empty field is a missing value (NaN).
  static double FieldNumber(const Field& f);
  static double FieldPlainNumber(const Field& f);
  static int32_t FieldInteger(const Field& f);
  static std::string FieldString(const Field& f);
  // Appends the text `key` of the reader's language, filled with `values`.
  void AddMessage(const char* key, const std::vector<std::string>& values = {});
  void AppendElement(const int32_t* nodes, int count);
  // Kept points of keys (x, y, z each, n points) sorted by y, x, z, equal
  // points (and, with xyOnly, equal x and y) dropped; `kept` (when given)
  // receives them.
  std::vector<int32_t> SortUniqueOrder(const double* keys, size_t n, bool xyOnly, PointList* kept = nullptr) const;
  // Sorts and thins `keys`, taking `points` (when as many) and the rows along.
  void SortUniqueWith(PointList& keys, PointList* points, ValueRowTable& rows, bool xyOnly) const;
  bool ReadBlockRows(int code, std::vector<NumberedPoint>& numbered, std::vector<int32_t>& dataNumbers);
  // The rows of ReadBlockRows from the runs between `bounds`, counted, then
  // placed on the worker threads: the lists the row loop gives. False, with
  // nothing read, when the rows are to be read on one thread.
  bool ReadBlockRuns(const std::vector<int64_t>& bounds, bool byNumber, std::vector<NumberedPoint>& numbered,
                     std::vector<int32_t>& dataNumbers);
  // Points (with their rows when one per point) from s on, copied out,
  // sorted and thinned; ReplacePart puts them back.
  bool CleanPart(size_t s, bool xyOnly, PointList& part, ValueRowTable& partRows) const;
  void ReplacePart(size_t s, const PointList& part, const ValueRowTable& partRows);
  bool RowPerPoint() const;
  // Grid kind, size and quadrilaterals of all points in their order.
  void FinishGrid();
  // Room in Points for the values the bytes left could hold.
  void ReserveRemainingValues();
  // The rows are all converted: the file's pages go back before the points
  // take theirs. A reader confined to one block of a document keeps the
  // file, whose other blocks are read after it.
  void ReleaseConvertedFile();
  bool CheckBlockFormat(int code);
  bool ReadPositionBlock(int code);
  bool ElementIndicesValid() const;

  std::vector<Field> fields_;
  const char* lineBegin_ = nullptr;
  const char* lineEnd_ = nullptr;
  std::vector<double> scratch_;
};

// Element record of 1 to 4 nodes (type 0, 10, 20, 30).
ElementRecord MakeElement(const int32_t* nodes, int count);

// The table row of the import table (".csv", and any data file of no other
// extension): the layout into the content's mesh; on failure the reader's
// messages replace the caller's.
bool ReadTableData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result);
