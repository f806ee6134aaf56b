#include "import/CCSVReader.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "import/CShapeData.h"
#include "util/WorkerThreads.h"
#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

std::unique_ptr<CCSVReader> ReadPath(const std::string& path, bool& ok, const char* language = "English",
                                     bool memoryMode = true) {
  auto r = std::make_unique<CCSVReader>();
  r->LineReader.FileName = path;
  r->SetLanguage(mirvex::LanguageOfName(language));
  ok = r->OpenFile(memoryMode ? TextLineReader::OpenMode::Memory : TextLineReader::OpenMode::Stream);
  return r;
}

// Reads `text` written to a temporary file.
std::unique_ptr<CCSVReader> ReadText(const std::string& text, bool& ok, const char* language = "English") {
  TempDir dir;
  const std::string path = dir.File("t.csv");
  WriteBytes(path, text);
  return ReadPath(path, ok, language);
}

std::string Header(int code) { return "FormatType," + std::to_string(code) + "\nh1\nh2\n"; }

std::vector<std::string> Messages(const CCSVReader& r) {
  std::vector<std::string> m;
  r.GetMessages(m);
  return m;
}

struct NamedText {
  const char* name;
  std::string text;
};

// CR LF, LF and CR in turn.
const char* RowEnd(int row) { return row % 3 == 0 ? "\r\n" : row % 3 == 1 ? "\n" : "\r"; }

// Reads `path` on one thread into `one`, then from the stream and on 2 and 7
// threads; each of those must give the one-thread result bit for bit, its
// messages and its success (`expectOk`) included.
void ReadTheSameOnAnyThreads(const std::string& path, std::unique_ptr<CCSVReader>& one, bool expectOk = true) {
  bool ok = false;
  mirvex::test::ScopedWorkerThreads workers(1);
  one = ReadPath(path, ok, "English");
  workers.Set(0);
  ASSERT_EQ(ok, expectOk);
  auto stream = ReadPath(path, ok, "English", false);
  ASSERT_EQ(ok, expectOk);
  auto same = [](const void* a, const void* b, size_t bytes) { return bytes == 0 || std::memcmp(a, b, bytes) == 0; };
  auto sameValues = [&](const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && same(a.data(), b.data(), a.size() * sizeof(double));
  };
  for (int threads : {2, 7}) {
    SCOPED_TRACE(threads);
    workers.Set(threads);
    auto many = ReadPath(path, ok, "English");
    workers.Set(0);
    ASSERT_EQ(ok, expectOk);
    for (const CCSVReader* other : {many.get(), stream.get()}) {
      ASSERT_EQ(other->Points.Count(), one->Points.Count());
      EXPECT_TRUE(sameValues(other->Points.Xyz, one->Points.Xyz));
      EXPECT_TRUE(sameValues(other->ValueRows.Values, one->ValueRows.Values));
      ASSERT_EQ(other->Elements.size(), one->Elements.size());
      EXPECT_TRUE(same(other->Elements.data(), one->Elements.data(), one->Elements.size() * sizeof(ElementRecord)));
      EXPECT_EQ(other->DataKind, one->DataKind);
      EXPECT_EQ(other->FormatType, one->FormatType);
      EXPECT_EQ(other->GridColumns, one->GridColumns);
      EXPECT_EQ(other->GridRows, one->GridRows);
      EXPECT_EQ(other->LineReader.CurrentLine, one->LineReader.CurrentLine);
      EXPECT_EQ(other->PointNumbers, one->PointNumbers);
      EXPECT_EQ(Messages(*other), Messages(*one));
      ASSERT_EQ(other->Labels.size(), one->Labels.size());
      for (size_t i = 0; i < one->Labels.size(); ++i) {
        const PointLabel &a = other->Labels[i], &b = one->Labels[i];
        if (a.Text != b.Text || a.Size != b.Size || !same(a.Color, b.Color, sizeof a.Color)) {
          ADD_FAILURE() << "label " << i;
          break;
        }
      }
      ASSERT_EQ(other->NamedArrays.size(), one->NamedArrays.size());
      for (size_t i = 0; i < one->NamedArrays.size(); ++i) {
        EXPECT_EQ(other->NamedArrays[i].Name, one->NamedArrays[i].Name);
        EXPECT_TRUE(sameValues(other->NamedArrays[i].Values, one->NamedArrays[i].Values)) << i;
      }
    }
  }
}

// ReadTheSameOnAnyThreads on `text` written to a file, a text big enough to
// be split among the threads.
void ReadTextTheSameOnAnyThreads(const std::string& text, std::unique_ptr<CCSVReader>& one, bool expectOk = true) {
  TempDir dir;
  const std::string path = dir.File("table.csv");
  WriteBytes(path, text);
  ASSERT_GT(text.size(), size_t(1) << 20);
  ReadTheSameOnAnyThreads(path, one, expectOk);
}

}  // namespace

// One fixture per FormatType code and header variant, and tables written by
// other tools.
TEST(CCSVReader, FixtureTable) {
  struct Expect {
    const char* file;
    int formatType, dataKind;
    size_t points, elements;
    int valueWidth;
    size_t valueRows, namedArrays;
    double box[6];
  };
  const Expect cases[] = {
      {"ft1_header.csv", 1, 1, 9, 4, 0, 0, 0, {0, 2, 0, 2, 1, 9}},
      {"ft1_header_corner.csv", 1, 1, 6, 2, 0, 0, 0, {0, 2, 10, 20, 1, 6}},
      {"ft1_noheader.csv", 1, 1, 15, 8, 0, 0, 0, {0, 4, 0, 2, 0, 14}},
      {"ft2_grid.csv", 2, 1, 12, 6, 0, 0, 0, {0, 3, 0, 1, 0, 4}},
      {"ft2_parts.csv", 200, 5, 10, 3, 0, 0, 0, {0, 2, 0, 0.5, 0, 2.5}},
      {"ft3_grid.csv", 3, 1, 9, 4, 1, 9, 0, {0, 2, 0, 1, 0, 3}},
      {"ft4_steps.csv", 4, 1, 6, 2, 0, 0, 0, {0, 1, 10, 12, 1, 6}},
      {"ft5_vectors.csv", 5, 3, 3, 0, 3, 3, 0, {0, 2, 0, 1, 0, 0}},
      {"ft6_vectors.csv", 6, 3, 3, 0, 4, 3, 0, {0, 2, 0, 1, 0, 0}},
      {"ft23_grid.csv", 23, 1, 6, 2, 2, 6, 0, {0, 2, 0, 0.5, 0, 2.5}},
      {"ft24_ellipses.csv", 24, 8, 4, 1, 6, 4, 0, {0, 1, 0, 0.5, 0, 1.5}},
      {"ft32_segments.csv", 32, 5, 3, 2, 0, 0, 0, {0, 1, 0, 1, 0, 0}},
      {"ft33_segments.csv", 33, 5, 3, 2, 1, 3, 0, {0, 1, 0, 1, 0, 0}},
      {"ft52_colours.csv", 52, 4, 2, 0, 4, 2, 0, {0, 1, 0, 2, 0, 3}},
      {"ft53_labels.csv", 53, 7, 2, 0, 0, 0, 0, {0, 1, 0, 1, 0, 1}},
      {"ft102_header.csv", 102, 5, 5, 4, 0, 0, 0, {0, 2, 0, 2, 1, 5}},
      {"ft102_noheader.csv", 102, 5, 5, 4, 0, 0, 0, {0, 2, 0, 2, 1, 5}},
      {"ft103_noheader.csv", 103, 5, 5, 4, 1, 5, 0, {0, 2, 0, 2, 1, 5}},
      {"ft112_planes.csv", 112, 5, 7, 3, 0, 0, 0, {0, 5, 0, 1, 0, 1}},
      {"ft113_planes.csv", 113, 5, 4, 2, 1, 4, 0, {0, 1, 0, 1, 0, 0}},
      {"ft200_mesh.csv", 200, 5, 4, 2, 1, 4, 2, {0, 1, 0, 1, 0, 0}},
      {"ft200_arrays.csv", 200, 5, 3, 1, 1, 0, 2, {0, 1, 0, 1, 0, 0}},
      {"ft201_numbered.csv", 201, 5, 3, 1, 1, 3, 0, {0, 1, 0, 1, 0, 0}},
      {"ft210_elements.csv", 210, 5, 4, 2, 1, 2, 0, {0, 1, 0, 1, 0, 0}},
      {"ft300_cad.csv", 300, 6, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      // 31 of the 32 Delaunay triangles of these 20 points (6 on the hull):
      // the triangulator drops the triangles that touch its super points.
      {"numpy_savetxt_4col.txt", 103, 5, 20, 31, 1, 20, 0, {0, 0, 0, 0, 0, 0}},
      {"numpy_savetxt_ft3.csv", 3, 1, 9, 4, 1, 9, 0, {0, 2, 0, 2, 0, 4}},
      {"python_csv_ft5.csv", 5, 3, 4, 0, 3, 4, 0, {0, 3, 0, 0, 0, 0}},
      {"libreoffice_ft200.csv", 200, 5, 3, 1, 1, 0, 1, {0, 1, 0, 1, 0, 0}},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.file);
    bool ok = false;
    auto r = ReadPath(DataPath(std::string("csv/") + c.file), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->FormatType, c.formatType);
    EXPECT_EQ(r->DataKind, c.dataKind);
    EXPECT_EQ(r->Points.Count(), c.points);
    EXPECT_EQ(r->Elements.size(), c.elements);
    if (c.valueRows) {
      EXPECT_EQ(r->ValueRows.Width, c.valueWidth);
    }
    EXPECT_EQ(r->ValueRows.Count(), c.valueRows);
    EXPECT_EQ(r->NamedArrays.size(), c.namedArrays);
    EXPECT_TRUE(Messages(*r).empty());
    if (c.box[1] > c.box[0] || c.points == 0) {
      for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(r->BoundingBox[k], c.box[k]) << k;
    }
    // The stream mode (no memory for the whole file) reads the same.
    auto streamed = ReadPath(DataPath(std::string("csv/") + c.file), ok, "English", false);
    EXPECT_TRUE(ok);
    EXPECT_EQ(streamed->Points.Xyz, r->Points.Xyz);
    EXPECT_EQ(streamed->ValueRows.Values, r->ValueRows.Values);
    EXPECT_EQ(streamed->Elements.size(), r->Elements.size());
    const int64_t n = static_cast<int64_t>(r->Points.Count());
    for (const ElementRecord& e : r->Elements)
      for (int k = 0; k < ElementNodeCount(e.Type); ++k) {
        EXPECT_GE(e.Node[k], 0);
        EXPECT_LT(e.Node[k], n);
      }
  }
}

TEST(CCSVReader, FixtureContents) {
  bool ok = false;
  auto r = ReadPath(DataPath("csv/ft200_mesh.csv"), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->HeaderLine1, "header one");
  EXPECT_EQ(r->NamedArrays[0].Name, "Depth, metres");
  EXPECT_EQ(r->NamedArrays[1].Name, "Speed");
  EXPECT_EQ(r->NamedArrays[1].Values, (std::vector<double>{0.5, 0.6, 0.7, 0.8}));
  EXPECT_EQ(r->Elements[1].Type, 20);
  EXPECT_EQ(r->Elements[1].Node[1], 3);

  r = ReadPath(DataPath("csv/ft200_arrays.csv"), ok);
  EXPECT_EQ(r->NamedArrays[1].Name, "B");  // a name row without '=' is the name

  r = ReadPath(DataPath("csv/ft201_numbered.csv"), ok);
  EXPECT_EQ(r->PointNumbers, (std::vector<int32_t>{101, 102, 103}));
  EXPECT_EQ(r->ValueRows.Values, (std::vector<double>{0.0, 5.0, 0.0}));
  EXPECT_EQ(r->Elements[0].Node[0], 0);
  EXPECT_EQ(r->Elements[0].Node[2], 2);

  r = ReadPath(DataPath("csv/ft33_segments.csv"), ok);
  EXPECT_EQ(r->ValueRows.Values, (std::vector<double>{1.0, 3.0, 4.0}));  // the later row wins at the shared end

  r = ReadPath(DataPath("csv/ft52_colours.csv"), ok);
  EXPECT_EQ(std::vector<double>(r->ValueRows.Values.begin(), r->ValueRows.Values.begin() + 4),
            (std::vector<double>{1.0, 0.5, 0.0, 1.0}));

  r = ReadPath(DataPath("csv/ft53_labels.csv"), ok);
  ASSERT_EQ(r->Labels.size(), 2u);
  EXPECT_EQ(r->Labels[1].Text, "beta");
  EXPECT_EQ(r->Labels[1].Size, 10);
  EXPECT_EQ(r->Labels[1].Color[1], 1.0);

  r = ReadPath(DataPath("csv/ft53_cp932.csv"), ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->Labels[0].Text, "測点");

  r = ReadPath(DataPath("csv/ft300_cad.csv"), ok);
  EXPECT_EQ(r->CadFileName, "drawings/plan view.dxf");  // blanks kept

  r = ReadPath(DataPath("csv/libreoffice_ft200.csv"), ok);
  EXPECT_EQ(r->HeaderLine1, "\"exported sheet, page 1\",,");
  EXPECT_EQ(r->NamedArrays[0].Name, "Heat,,");
  EXPECT_EQ(r->NamedArrays[0].Values, (std::vector<double>{1.5, 2.5, 3.5}));

  // numpy's rows, parsed here on their own and ordered by y, then x, are the
  // points read.
  r = ReadPath(DataPath("csv/numpy_savetxt_4col.txt"), ok);
  ASSERT_TRUE(ok);
  std::vector<CCSVReader::Point3> rows;
  std::istringstream numbers(ReadBytes(DataPath("csv/numpy_savetxt_4col.txt")));
  double x, y, z, v;
  while (numbers >> x >> y >> z >> v) rows.push_back({x, y, z});
  ASSERT_EQ(rows.size(), 20u);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0]; });
  ASSERT_EQ(r->Points.Count(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(r->Points.At(i), rows[i]) << i;
  for (const ElementRecord& e : r->Elements) EXPECT_EQ(e.Type, 20);
}

TEST(CCSVReader, HeaderRowDetection) {
  const struct {
    std::vector<std::string> fields;
    bool header;
  } cases[] = {
      {{"1", "2"}, true},
      {{"1", "2", "3"}, false},
      {{"x", "y", "z"}, true},
      {{"1e5", "2", "3"}, false},
      {{"1e", "2", "3"}, true},
      {{"e1", "2", "3"}, true},
      {{"-", "2", "3"}, false},
      {{"1x5", "2", "3"}, true},
      {{"1D5", "2", "3"}, false},
      {{"1", "", "3"}, false},  // an empty field is a missing value
  };
  for (const auto& c : cases) EXPECT_EQ(CCSVReader::IsHeaderRow(c.fields), c.header) << c.fields[0];
}

TEST(CCSVReader, FormatTypeRowAndNumbers) {
  for (const char* sep : {",", ";", "\t", " "}) {
    bool ok = false;
    auto r = ReadText(std::string("FormatType") + sep + "2\n\n%x\n0,0,0\n1,0,0\n", ok);
    EXPECT_TRUE(ok) << int(sep[0]);
    EXPECT_EQ(r->FormatType, 2);
    EXPECT_EQ(r->HeaderLine2, "%x");
  }
  bool ok = false;
  auto r = ReadText(Header(2) + "2.5D-1,1.5d+03,-1E2\n% skipped\n\n!skipped\n1,2,3\n[GraphDraw]\n9,9,9\n", ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(r->Points.Count(), 2u);
  EXPECT_EQ(r->Points.Point(1)[0], 0.25);  // sorted by y
  EXPECT_EQ(r->Points.Point(1)[1], 1500.0);
  EXPECT_EQ(r->Points.Point(1)[2], -100.0);

  // Rows too short, too long, non-numeric and a field of 600 characters.
  r = ReadText(Header(2) + "1,2\n1,2,3,4,5\nabc,2,3\n" + std::string(600, '7') + ",1,1\n2x,1,1\n", ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(r->Points.Count(), 3u);
  EXPECT_EQ(r->Points.Point(0)[0], 2.0);  // "2x" reads its leading number (sorted by y first)
  EXPECT_EQ(r->Points.Point(1)[0], 0.0);  // "abc"
  EXPECT_EQ(r->Points.Point(2)[0], 1.0);

  // A bare matrix reads a D exponent without the Fortran rule.
  r = ReadText("1,2.5D-1,3,4,5\n6,7,8,9,10\n", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->Points.Point(1)[2], 2.5);

  // CR-only line ends.
  r = ReadText("FormatType,5\rh\rh\r0,0,0,1,2,3\r1,1,1,4,5,6\r", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->Points.Count(), 2u);
  EXPECT_EQ(r->ValueRows.Values.back(), 6.0);
}

// Failures of the layouts that have no message of their own: the import
// says why, naming the file and quoting its first row where that helps.
TEST(CCSVReader, FailuresWithoutLayoutMessage) {
  const std::string forms = "; a table without a FormatType row holds 3 or 4 numbers per row.";
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      // Nothing to read says so; binary data is not quoted as a first row.
      {"", "Can't read t.csv: the file is empty."},
      {"\n\n", "Can't read t.csv: the file is empty."},
      {"\x7f" "ELF\x02\x01\x01\x03\x04\x05\x06\x07\x08\x0e\x0f,0,0\n",
       "Can't read t.csv: it holds binary data, not text; tables are read from text files."},
      // pandas to_csv and numpy.savetxt(header=...) start with column titles.
      {"x,y,z\n1,2,3\n",
       "Can't read t.csv: the first row \"x,y,z\" is neither a FormatType row nor a row of numbers" + forms},
      {"# x y z\n1 2 3\n",
       "Can't read t.csv: the first row \"# x y z\" is neither a FormatType row nor a row of numbers" + forms},
      {"0,1\n2,3\n4,5\n", "Can't read t.csv: the rows hold too few numbers (first row \"0,1\")" + forms},
      {"FormatType,77\nh\nh\n", "Can't read t.csv: FormatType 77 is not known."},
      {"FormatType,2\nonly one\n",
       "Can't read t.csv: no data of FormatType 2 could be read: its rows are missing, too short or don't fit the "
       "layout."},
      {"FormatType,300\nh\nh\n",
       "Can't read t.csv: no data of FormatType 300 could be read: its rows are missing, too short or don't fit the "
       "layout."},
      {"FormatType,32\nh\nh\n1,2,3\n",
       "Can't read t.csv: no data of FormatType 32 could be read: its rows are missing, too short or don't fit the "
       "layout."},
      {"FormatType,112\nh\nh\n0,0,1\n0,0,0\n1,0,0\n",
       "Can't read t.csv: no data of FormatType 112 could be read: its rows are missing, too short or don't fit the "
       "layout."},
      // UTF-16 text (a spreadsheet's "Unicode text").
      {"\xFF\xFE" "0\0,\0" "1\0,\0" "2\0\n\0", "Can't read t.csv: the text is UTF-16; save it as UTF-8 text."},
  };
  TempDir dir;
  const std::string path = dir.File("t.csv");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    bool ok = true;
    auto r = ReadText(c.text, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Messages(*r).empty());  // the reader's own list
    const std::string bytes = c.text[0] == '\xFF' ? std::string(c.text, 14) : std::string(c.text);
    WriteBytes(path, bytes);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages = {"earlier"};
    EXPECT_FALSE(d.LoadFile(path, messages, true, false));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  // The same in Japanese.
  WriteBytes(path, "x,y,z\n1,2,3\n");
  CShapeData d;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.LoadFile(path, messages, true, false));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("t.csv を読めません: 1行目「x,y,z」", 0), 0u) << messages[0];
}

// pandas writes a missing value as an empty field: between two values it is
// a missing value (NaN) and the row keeps its columns, whatever the
// separator; padding at the row's end and runs of blanks are as before.
TEST(CCSVReader, EmptyFieldsAreMissingValues) {
  for (const char* file : {"pandas_ft5_missing.csv", "pandas_ft5_missing_semicolon.csv", "pandas_ft5_missing_tab.txt"}) {
    SCOPED_TRACE(file);
    for (bool memory : {true, false}) {
      bool ok = false;
      auto r = ReadPath(DataPath(std::string("csv/") + file), ok, "English", memory);
      ASSERT_TRUE(ok);
      EXPECT_EQ(r->FormatType, 5);
      ASSERT_EQ(r->Points.Count(), 4u);
      EXPECT_EQ(r->Points.At(1), (CCSVReader::Point3{1.0, 0.0, 1.5}));
      ASSERT_EQ(r->ValueRows.Count(), 4u);
      const double* row = r->ValueRows.Row(1);
      EXPECT_EQ(row[0], 0.0);
      EXPECT_TRUE(std::isnan(row[1]));
      EXPECT_EQ(row[2], 1.0);
      EXPECT_EQ(r->ValueRows.Row(3)[2], 4.0);
    }
  }
  const struct {
    const char* text;
    size_t points;
    CCSVReader::Point3 second;
  } cases[] = {
      {"0,0,0\n1,,3\n0,1,1\n1,1,2\n", 4, {1, NAN, 3}},
      {"0;0;0\n1; ;3\n0;1;1\n1;1;2\n", 4, {1, NAN, 3}},
      // Rows padded by a spreadsheet.
      {"FormatType,102,,,\nh,,,\n,,,\n0,0,0,,,\n1,0,1,,,\n0,1,1,,,\n", 3, {0, 0, 0}},
      // Blank-separated rows collapse their runs of blanks.
      {"0  0  0\n1    0   1\n0 1 1\n", 3, {0, 1, 1}},
      // A missing value at the end of a row leaves too few columns.
      {"0,0,0\n1,0,\n0,1,1\n1,1,2\n", 3, {0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = false;
    auto r = ReadText(c.text, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(r->Points.Count(), c.points);
    // Points are sorted by y, then x: find the expected one.
    bool found = false;
    for (size_t i = 0; i < r->Points.Count(); ++i) {
      const double* p = r->Points.Point(i);
      bool same = true;
      for (int a = 0; a < 3; ++a)
        same = same && (std::isnan(c.second[a]) ? std::isnan(p[a]) : p[a] == c.second[a]);
      found = found || same;
    }
    EXPECT_TRUE(found);
  }
  // pandas' own header row is no FormatType row: the message says so.
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.LoadFile(DataPath("csv/pandas_header.csv"), messages, true, false));
  EXPECT_EQ(messages, std::vector<std::string>{"Can't read pandas_header.csv: the first row \"x,y,z,vx,vy,vz\" is "
                                               "neither a FormatType row nor a row of numbers; a table without a "
                                               "FormatType row holds 3 or 4 numbers per row."});
}

// Array headers of a block layout take room only as their values arrive:
// thousands of empty arrays over many points reserve nothing.
TEST(CCSVReader, EmptyArraysReserveNothing) {
  std::string text = Header(200) + "<point>\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",0,0\n";
  text += "<element>\n0,1,2\n";
  for (int i = 0; i < 2000; ++i) text += "<data_array>\nName=a" + std::to_string(i) + "\n";
  text += "<data_array>\nName=last\n1\n2\n3\n";
  bool ok = true;
  auto r = ReadText(text, ok);
  EXPECT_FALSE(ok);  // arrays shorter than the points
  ASSERT_EQ(r->NamedArrays.size(), 2001u);
  size_t reserved = 0;
  for (const NamedValueArray& a : r->NamedArrays) reserved += a.Values.capacity();
  EXPECT_LE(reserved, 16u);
}

TEST(CCSVReader, OpenMessages) {
  bool ok = true;
  auto r = ReadPath("/no/such/file.csv", ok);
  EXPECT_FALSE(ok);
  // One message, the path under the text.
  EXPECT_EQ(Messages(*r), (std::vector<std::string>{"file not found\n/no/such/file.csv"}));
  r = ReadPath("/no/such/file.csv", ok, "Japanese");
  EXPECT_EQ(Messages(*r), (std::vector<std::string>{"ファイルがありません\n/no/such/file.csv"}));
  CCSVReader quiet;
  quiet.LineReader.FileName = "/no/such/file.csv";
  quiet.ReportFlag = false;
  EXPECT_FALSE(quiet.OpenFile());
  EXPECT_TRUE(Messages(quiet).empty());

  // An entry that exists but can't be opened as a file: a bound socket.
  TempDir dir;
  const std::string path = dir.File("locked.csv");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  r = ReadPath(path, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Messages(*r), (std::vector<std::string>{"Open Error", "The file is being used by another application"}));
  r = ReadPath(path, ok, "Japanese");
  EXPECT_EQ(Messages(*r),
            (std::vector<std::string>{"ファイルを開けません\nエクセルなどで使われている可能性があります"}));
  ::close(fd);
}

TEST(CCSVReader, GridLayouts) {
  bool ok = false;
  // Rows of different lengths: points without elements.
  auto r = ReadText(Header(1) + ",0,1,2\n0,1,2,3\n1,4,5\n", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->DataKind, 2);
  EXPECT_EQ(r->Points.Count(), 5u);
  EXPECT_TRUE(r->Elements.empty());
  // Three numbers without a label: the first is the corner cell.
  r = ReadText(Header(1) + "0,1,2\n0,1,2\n1,3,4\n", ok);
  EXPECT_EQ(r->GridColumns, 2);
  EXPECT_EQ(r->Points.Point(0)[0], 1.0);
  // One grid row only.
  r = ReadText(Header(1) + ",0,1,2\n0,1,2,3\n", ok);
  EXPECT_EQ(r->DataKind, 2);
  // Quadrilaterals in Z order, column by column.
  r = ReadText(Header(1) + ",0,1,2\n0,1,2,3\n1,4,5,6\n", ok);
  ASSERT_EQ(r->Elements.size(), 2u);
  EXPECT_EQ(r->Elements[1].Type, 30);
  EXPECT_EQ(std::vector<int32_t>(r->Elements[1].Node, r->Elements[1].Node + 4), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(r->GridColumns, 3);
  EXPECT_EQ(r->GridRows, 2);
  // FormatType 4 accumulates its steps.
  r = ReadText(Header(4) + "0,0.1\n0,1\n0,0,0,0,0,0,0,0,0,0,0\n1,1,1,1,1,1,1,1,1,1,1\n", ok);
  ASSERT_EQ(r->Points.Count(), 22u);
  double x = 0.0;
  for (int i = 0; i < 10; ++i) x += 0.1;
  EXPECT_EQ(r->Points.Point(10)[0], x);
  EXPECT_NE(r->Points.Point(10)[0], 1.0);
  EXPECT_EQ(r->DataKind, 1);
  // The second start row missing.
  r = ReadText(Header(4) + "0,0.1\n", ok);
  EXPECT_FALSE(ok);
}

TEST(CCSVReader, PointRowCleanUp) {
  bool ok = false;
  // 10 x 10 grid in scrambled order: sorted by y then x.
  std::string text = Header(2);
  for (int k = 0; k < 100; ++k) {
    const int i = (k * 37) % 100;
    text += std::to_string(i % 10) + "," + std::to_string(i / 10) + ",1\n";
  }
  auto r = ReadText(text, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->DataKind, 1);
  EXPECT_EQ(r->Elements.size(), 81u);
  EXPECT_EQ(r->Points.Point(11)[0], 1.0);
  EXPECT_EQ(r->Points.Point(11)[1], 1.0);

  // Column by column in file order: no grid for 23.
  r = ReadText(Header(23) + "0,0,0,1,1\n0,1,0,1,1\n1,0,0,1,1\n1,1,0,1,1\n", ok);
  EXPECT_EQ(r->DataKind, 2);
  EXPECT_TRUE(r->Elements.empty());

  // 102 on one line of y: no triangle, points kept sorted.
  r = ReadText(Header(102) + "2,0,0\n0,0,0\n1,0,0\n", ok);
  EXPECT_EQ(r->DataKind, 2);
  EXPECT_EQ(r->Points.Point(0)[0], 0.0);
  // Same x and y, different z: the smaller z stays.
  r = ReadText(Header(102) + "0,0,5\n1,0,0\n0,1,0\n0,0,2\n", ok);
  ASSERT_EQ(r->Points.Count(), 3u);
  EXPECT_EQ(r->Points.Point(0)[2], 2.0);
  EXPECT_EQ(r->DataKind, 5);

  // NaN coordinates sort after every number and are kept.
  r = ReadText(Header(2) + "nan,0,0\n1,nan,0\n0,0,0\nnan,nan,nan\n2,1,0\n", ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(r->Points.Count(), 5u);
  EXPECT_EQ(r->Points.Point(0)[0], 0.0);
  EXPECT_TRUE(std::isnan(r->Points.Point(4)[1]));
  EXPECT_FALSE(std::isnan(r->BoundingBox[0]));
}

TEST(CCSVReader, MultiPartFiles) {
  bool ok = false;
  const std::string grid = "0,0,1\n1,0,1\n0,1,1\n1,1,1\n";
  // A last part that isn't a grid: the earlier part keeps its elements.
  auto r = ReadText(Header(2) + grid + "<\n5,5,5\n6,6,6\n", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->FormatType, 2);
  EXPECT_EQ(r->DataKind, 2);
  EXPECT_EQ(r->Points.Count(), 6u);
  ASSERT_EQ(r->Elements.size(), 1u);
  // A middle part that fails: give up, later "<" rows ignored.
  r = ReadText(Header(3) + "0,0,0,1\n<\n" + "0,0,1,2\n1,0,1,2\n0,1,1,2\n1,1,1,2\n<\n", ok);
  EXPECT_EQ(r->FormatType, 3);
  EXPECT_EQ(r->DataKind, 2);
  EXPECT_TRUE(r->Elements.empty());
  EXPECT_EQ(r->ValueRows.Count(), 5u);
  // Triangulated parts.
  r = ReadText(Header(102) + "0,0,0\n1,0,0\n0,1,0\n<\n5,5,0\n6,5,0\n5,6,0\n", ok);
  EXPECT_EQ(r->FormatType, 200);
  ASSERT_EQ(r->Elements.size(), 2u);
  EXPECT_GE(r->Elements[1].Node[0], 3);
  // "<" rows don't split layouts without parts.
  r = ReadText(Header(5) + "0,0,0,1,1,1\n<\n1,1,1,1,1,1\n", ok);
  EXPECT_EQ(r->FormatType, 5);
  EXPECT_EQ(r->Points.Count(), 2u);
}

TEST(CCSVReader, PlanesSegmentsLabels) {
  bool ok = false;
  // A zero normal is skipped; the next row is the normal.
  auto r = ReadText(Header(112) + "0,0,0\n1,0,0\n3,0,0\n3,1,0\n3,0,1\n3,1,1\n", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->Points.Count(), 4u);
  EXPECT_EQ(r->Elements.size(), 2u);
  // One segment keeps its two points.
  r = ReadText(Header(32) + "0,0,0,1,1,1\n", ok);
  EXPECT_EQ(r->Points.Count(), 2u);
  EXPECT_EQ(r->Elements.size(), 1u);
  // A blank splits a label text.
  r = ReadText(Header(53) + "0,0,0,two words,1,0,0,0\n", ok);
  ASSERT_EQ(r->Labels.size(), 1u);
  EXPECT_EQ(r->Labels[0].Text, "two");
  EXPECT_EQ(r->Labels[0].Size, 0);
  EXPECT_EQ(r->Labels[0].Color[0], 1.0);
}

TEST(CCSVReader, BlockFormatMessages) {
  const std::string pts = "<point>\n0,0,0\n1,0,0\n0,1,0\n";
  const struct {
    int code;
    std::string body;
    const char* language;
    const char* message;  // nullptr: the read succeeds
  } cases[] = {
      {200, pts + "<element>\n0,1,2\n<data>\n1\n2\n", "English", "The number of data points and the number is different"},
      {200, pts + "<element>\n0,1,2\n<data_array>\nName=A\n1\n", "Japanese",
       "The number of data points and the number is different"},
      {200, "<point>\n0,0,0\n<element>\n0\n", "English", "A small number of points"},
      {200, pts, "English", "There is no element in the data"},
      {200, pts + "<element>\n0,1,3\n", "Japanese", "Point number of different elements"},
      {200, pts + "<element>\n0,1,-1\n", "English", "Point number of different elements"},
      {200, "<point>,extra\n0,0,0\n1,0,0\n<element>\n0,1,0,1,1\n", "English", nullptr},
      {210, pts + "<element>\n0,1,2\n<data>\n1\n2\n3\n", "English",
       "The number of data and the number of different elements"},
      {201, "<point>\n1,0,0,0\n2,1,0,0\n<element>\n1,2\n<data>\n5\n", "Japanese", "点の数とデータの数が違います"},
      {201, "<point>\n1,0,0,0\n2,1,0,0\n<element>\n1,2\n<data>\n5\n", "English",
       "Number of data and the number of points is different"},
      {201, "<point>\n1,0,0,0\n2,1,0,0\n<element>\n1,2\n<data>\n1,5\n6\n", "English",
       "There is something wrong with the number of data points"},
      {201, "<point>\n1,0,0,0\n<element>\n1\n", "English", "A small number of points"},
      {201, "<point>\n1,0,0,0\n", "Japanese", "点の数が少ないです"},
      {201, "<point>\n1,0,0,0\n2,0,0,0\n", "Japanese", "要素がありません"},
      {201, "<point>\n1,0,0,0\n2,0,0,0\n", "English", "There is no element"},
      {201, "<point>\n102,0,0,0\n102,1,0,0\n<element>\n102\n", "Japanese", "データの点番号が不正です"},
      {201, "<point>\n101,0,0,0\n102,1,0,0\n103,0,1,0\n<element>\n101,104\n", "Japanese", "データの点番号が不正です"},
      {201, "<point>\n101,0,0,0\n103,1,0,0\n<element>\n101,102\n", "English",
       "There is something wrong with the number of data points"},
      {201, "<point>\n101,0,0,0\n103,1,0,0\n<element>\n101,103\n<data>\n102,1\n", "English",
       "There is something wrong with the number of data points"},
      // Numbers far apart: no table sized by the largest number.
      {201, "<point>\n-2000000000,0,0,0\n2000000000,1,0,0\n7,0,1,0\n<element>\n7,2000000000,-2000000000\n", "English",
       nullptr},
      {201, "<point>\n-2000000000,0,0,0\n2000000000,1,0,0\n-2000000000,0,1,0\n<element>\n7\n", "English",
       "There is something wrong with the number of data points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    bool ok = false;
    auto r = ReadText(Header(c.code) + c.body, ok, c.language);
    if (!c.message) {
      EXPECT_TRUE(ok);
      EXPECT_TRUE(Messages(*r).empty());
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Messages(*r), (std::vector<std::string>{c.message}));
  }
  bool ok = false;
  auto r = ReadText(Header(200) + "<point>,extra\n0,0,0\n1,0,0\n<element>\n0,1,0,1,1\n", ok);
  EXPECT_EQ(r->Elements[0].Type, 30);  // five positions keep the first four
  r = ReadText(Header(201) + "<point>\n-2000000000,0,0,0\n2000000000,1,0,0\n7,0,1,0\n<element>\n7,2000000000\n", ok);
  EXPECT_EQ(r->Elements[0].Node[0], 2);
  EXPECT_EQ(r->Elements[0].Node[1], 1);
}

TEST(CCSVReader, StoreIntoDataSet) {
  const struct {
    const char* file;
    int dataKind, formatType;
    int arrays, arrayKind, components;
    const char* name;
  } cases[] = {
      {"ft200_mesh.csv", 5, 200, 1, 0, 1, ""},  // only the "<data>" rows reach the data set
      {"ft200_arrays.csv", 5, 200, 2, 0, 1, "A"},
      {"ft210_elements.csv", 5, 210, 1, 5, 1, ""},
      {"ft52_colours.csv", 4, 52, 1, 6, 4, ""},
      {"ft5_vectors.csv", 3, 5, 1, 1, 3, ""},
      {"ft24_ellipses.csv", 8, 24, 1, 4, 6, ""},
      {"ft1_header.csv", 1, 1, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages = {"old"};
    ASSERT_TRUE(d.LoadFile(DataPath(std::string("csv/") + c.file), messages, true, false));
    EXPECT_EQ(d.GetDataKind(), c.dataKind);
    EXPECT_EQ(d.FormatType, c.formatType);
    EXPECT_EQ(d.HeaderLine1, "header one");
    const ModelData& m = d.Model.Entities.First()->Model;
    EXPECT_EQ(m.DataArrays.Count(), c.arrays);
    if (c.arrays) {
      EXPECT_EQ(m.DataArrays.Items[0].Kind, c.arrayKind);
      EXPECT_EQ(m.DataArrays.Items[0].Components, c.components);
      EXPECT_EQ(m.DataArrays.Items[0].Name, c.name);
      EXPECT_EQ(static_cast<size_t>(m.DataArrays.Items[0].ValueCount) * c.components,
                m.DataArrays.Items[0].Values.size());
    }
  }
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(DataPath("csv/ft201_numbered.csv"), messages, true, false));
  const ModelData& m = d.Model.Entities.First()->Model;
  EXPECT_EQ(m.Points.PointNumbers, (std::vector<int64_t>{101, 102, 103}));
  EXPECT_EQ(m.PointCount(), 3);
  ASSERT_TRUE(d.LoadFile(DataPath("csv/ft1_header.csv"), messages, true, false));
  EXPECT_EQ(d.GridSizeX, 3);
  EXPECT_EQ(d.GridSizeY, 3);
  EXPECT_EQ(d.Model.Entities.First()->Model.Elements.size(), 4u);
  ASSERT_TRUE(d.LoadFile(DataPath("csv/ft53_labels.csv"), messages, true, false));
  EXPECT_EQ(d.Model.Entities.First()->Model.Points.Labels.size(), 2u);
}

TEST(CCSVReader, FailedImportsReplaceMessages) {
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages = {"old"};
  EXPECT_FALSE(d.LoadFile("/no/such/table.csv", messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"file not found\n/no/such/table.csv"}));
  TempDir dir;
  const std::string path = dir.File("bad.txt");
  WriteBytes(path, "FormatType,99\nh\nh\n");
  messages = {"old"};
  EXPECT_FALSE(d.LoadFile(path, messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"Can't read bad.txt: FormatType 99 is not known."}));
  // A CAD file named in a table: never an empty success.
  messages.clear();
  EXPECT_FALSE(d.LoadFile(DataPath("csv/ft300_cad.csv"), messages, true, false));
  EXPECT_EQ(messages, (std::vector<std::string>{"The CAD file can't be read: drawings/plan view.dxf"}));
}

TEST(CCSVReader, LongLinesAndBoundedBlocks) {
  // Two grid rows of 100000 columns each, and a field of a megabyte.
  std::string row0, row1;
  for (int c = 0; c < 100000; ++c) {
    row0 += "1 ";
    row1 += "2 ";
  }
  bool ok = false;
  auto r = ReadText(row0 + "\n" + row1 + "\n" + std::string(1 << 20, '5') + " 1\n", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(r->DataKind, 1);
  EXPECT_EQ(r->GridColumns, 100000);
  EXPECT_EQ(r->GridRows, 2);

  // One block of a longer file, read within its bounds in both modes.
  const std::string first = Header(2) + "9,9,9\n";
  const std::string second = Header(5) + "0,0,0,1,2,3\n1,1,1,4,5,6\n";
  TempDir dir;
  const std::string path = dir.File("blocks.txt");
  WriteBytes(path, first + second + "#End\n");
  for (bool memory : {true, false}) {
    CCSVReader b;
    b.LineReader.FileName = path;
    ASSERT_TRUE(b.LineReader.Open(memory ? TextLineReader::OpenMode::Memory : TextLineReader::OpenMode::Stream));
    b.LineReader.Bounded = true;
    b.LineReader.BoundStart = static_cast<int64_t>(first.size());
    b.LineReader.BoundEnd = static_cast<int64_t>(first.size() + second.size());
    b.LineReader.Rewind();
    ASSERT_TRUE(b.ReadFormatTypeData()) << memory;
    EXPECT_EQ(b.FormatType, 5);
    EXPECT_EQ(b.Points.Count(), 2u);
    EXPECT_EQ(b.LineReader.CurrentLine, "1,1,1,4,5,6");
  }
}

// Big grid tables are converted on several threads: the points, the grid and
// the line the reader stops at are the same as on one thread and as a
// stream, whatever the line ends, comments, gaps and odd rows.
TEST(CCSVReader, BigGridsReadTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  // Rows of 12 values; `even` keeps every row that long (no empty first or
  // last field).
  auto table = [&](const std::string& head, int rows, bool sectionRow, bool even = false) {
    std::string text = head;
    char number[64];
    for (int r = 0; r < rows; ++r) {
      if (r % 997 == 5) text += "% a comment, 1, 2, 3\n";
      if (r % 1009 == 7) text += "\n";
      if (sectionRow && r == rows * 2 / 3) text += "[Next]\n";
      if (r % 1201 == 9) text += "7\n";                            // one field: not a row
      if (r % 1301 == 11) text += "1," + std::string(600, '5') + "\n";  // voided by a long field
      if (head[0] != 'F') text += std::to_string(r * 0.25);     // the row's y
      for (int c = 0; c < 12; ++c) {
        if (c > 0 || head[0] != 'F') text += ',';
        if ((r + c) % 511 == 0 && !(even && (c == 0 || c == 11))) continue;  // an empty field: a missing value
        std::snprintf(number, sizeof number, (r + c) % 37 == 0 ? "%.6E" : "%.6f", value(random));
        if ((r + c) % 53 == 0) std::replace(number, number + std::strlen(number), 'E', 'D');
        text += number;
      }
      text += RowEnd(r);
    }
    return text;
  };
  const std::vector<NamedText> cases = {
      {"FormatType 4", table(Header(4) + "0,0.5\n10,0.25\n", 20000, false)},
      {"FormatType 4 up to a section row", table(Header(4) + "0,0.5\n10,0.25\n", 20000, true)},
      {"FormatType 4 grid", table(Header(4) + "0,0.5\n10,0.25\n", 20000, false, true)},
      {"grid with an x row", table(Header(1) + ",0,1,2,3,4,5,6,7,8,9,10,11\n", 18000, false)},
      // Its numbers are read without the Fortran D rule.
      {"grid without a FormatType row", table("", 18000, true)},
  };
  TempDir dir;
  for (const NamedText& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("grid.csv");
    WriteBytes(path, c.text);
    ASSERT_GT(c.text.size(), size_t(3) << 20 >> 1);  // big enough to be split
    std::unique_ptr<CCSVReader> one;
    ReadTheSameOnAnyThreads(path, one);
    if (HasFatalFailure()) return;
    EXPECT_GT(one->Points.Count(), 150000u);
    // Quadrilaterals column by column, each from its lower left corner.
    if (c.name != std::string("FormatType 4 grid")) continue;
    ASSERT_EQ(one->DataKind, 1);
    const int32_t columns = one->GridColumns, rows = one->GridRows;
    ASSERT_EQ(one->Elements.size(), static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1));
    for (size_t k = 0; k < one->Elements.size(); ++k) {
      const ElementRecord& e = one->Elements[k];
      const int32_t n = static_cast<int32_t>(k % static_cast<size_t>(rows - 1)) * columns +
                        static_cast<int32_t>(k / static_cast<size_t>(rows - 1));
      if (e.Type != 30 || e.Node[0] != n || e.Node[1] != n + 1 || e.Node[2] != n + columns ||
          e.Node[3] != n + columns + 1) {
        ADD_FAILURE() << "quadrilateral " << k;
        break;
      }
    }
  }
}

// Point tables big enough to be converted on the threads: the rows, parts,
// sorting, value rows and triangles as on one thread and from the stream.
TEST(CCSVReader, BigPointTablesReadTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> value(-2.0, 2.0);
  // `columns` values per row; a '<' row every `part` rows when part > 0.
  auto table = [&](const std::string& head, int rows, int columns, int part) {
    std::string text = head;
    char number[64];
    for (int r = 0; r < rows; ++r) {
      if (part > 0 && r > 0 && r % part == 0) text += "<\n";
      if (r % 997 == 5) text += "% a comment, 1, 2, 3\n";
      if (r % 1009 == 7) text += "\n";
      if (r % 1201 == 9) text += "7,8\n";                                // too few fields
      if (r % 1301 == 11) text += "1,2," + std::string(600, '5') + "\n";  // voided by a long field
      for (int c = 0; c < columns; ++c) {
        if (c > 0) text += r % 5 == 0 ? ", " : ",";
        if (r % 89 == 3 && c == 2) continue;  // an empty field: a missing value
        std::snprintf(number, sizeof number, (r + c) % 37 == 0 ? "%+.9E" : "%.9f", value(random));
        if ((r + c) % 53 == 0) std::replace(number, number + std::strlen(number), 'E', 'D');
        text += number;
      }
      if (r % 7 == 1) text += ",9,9";  // fields past the layout's
      text += RowEnd(r);
    }
    return text;
  };
  const std::vector<NamedText> cases = {
      {"x,y,z rows, triangulated", table("", 40000, 3, 0)},
      {"x,y,z,v rows in parts", table(Header(103), 36000, 4, 12000)},
      {"colour rows", table(Header(52), 30000, 7, 0)},
      {"vector rows", table(Header(5), 30000, 6, 0)},
      {"segment rows", table(Header(32), 30000, 6, 0)},
      {"segment rows with values", table(Header(33), 26000, 8, 0)},
      {"points in planes", table(Header(112), 30000, 3, 10000)},
      {"points with values in planes", table(Header(113), 30000, 4, 10000)},
  };
  for (const NamedText& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CCSVReader> one;
    ReadTextTheSameOnAnyThreads(c.text, one);
    if (HasFatalFailure()) return;
    EXPECT_GT(one->Points.Count(), 20000u);
    if (c.text[0] != 'F') {
      EXPECT_EQ(one->DataKind, 5);
      EXPECT_GT(one->Elements.size(), one->Points.Count());
    }
  }
}

// Labelled points and the block layouts, big enough to be converted on the
// threads: lists, numbers, names and messages as on one thread and from the
// stream, failed reads included.
TEST(CCSVReader, BigLabelAndBlockTablesReadTheSameOnAnyNumberOfThreads) {
  std::mt19937 random(31);
  std::uniform_real_distribution<double> value(-5.0, 5.0);
  char number[64];
  auto real = [&](int r) {
    std::snprintf(number, sizeof number, r % 37 == 0 ? "%.9E" : "%.9f", value(random));
    if (r % 53 == 0) std::replace(number, number + std::strlen(number), 'E', 'D');
    return std::string(number);
  };
  // Comments, gaps and rows the layouts pass over, between the rows.
  auto noise = [](int r) {
    std::string text;
    if (r % 997 == 5) text += "% a comment, 1, 2, 3\n";
    if (r % 1009 == 7) text += "\n";
    if (r % 1301 == 11) text += "1,2," + std::string(600, '5') + "\n";  // voided by a long field
    return text;
  };
  auto labels = [&](int rows) {
    std::string text = Header(53);
    const char* sizes[] = {"12", "1e3", "99999999999", "-4", "7.9"};
    for (int r = 0; r < rows; ++r) {
      text += noise(r);
      if (r % 1201 == 9) text += "1,2,3,short,5,6,7\n";  // too few fields
      text += real(r) + "," + real(r + 1) + "," + real(r + 2) + ",p" + std::to_string(r) + (r % 3 ? "" : "\x8a") + "," +
              sizes[r % 5] + "," + real(r + 3) + "," + real(r + 4) + "," + real(r + 5) + RowEnd(r);
    }
    return text + "[GraphDraw]\n1,2,3,after,5,6,7,8\n";
  };
  // Points, elements of 1 to 4 nodes (some nodes written as "+7" or "3.9"),
  // an unknown section, data and named arrays; `badNode` puts a node that
  // names no point half-way through the elements.
  auto block = [&](int code, int points, int elements, bool badNode) {
    std::string text = Header(code);
    auto id = [code](int i) { return code == 201 ? 10 * i + 5 : i; };
    text += "<point> of the mesh\n";
    for (int i = 0; i < points; ++i)
      text += noise(i) + (code == 201 ? std::to_string(id(i)) + "," : "") + real(i) + "," + real(i + 1) + "," +
              real(i + 2) + RowEnd(i);
    text += "<other>\n1,2,3\n";
    text += "<element>\n";
    for (int k = 0; k < elements; ++k) {
      text += noise(k);
      const int nodes = 1 + k % 4;
      for (int j = 0; j < nodes; ++j) {
        const int node = badNode && k == elements / 2 ? points + 1 : id((k + 7 * j) % points);
        text += (j ? "," : "") + std::string(k % 11 == 0 ? "+" : "") + std::to_string(node) + (k % 13 == 0 ? ".9" : "");
      }
      text += RowEnd(k);
    }
    text += "<data>\n";
    const int data = code == 210 ? elements : points;
    for (int i = 0; i < data; ++i) text += (code == 201 ? std::to_string(id(i)) + "," : "") + real(i) + RowEnd(i);
    if (code != 201)
      for (const char* name : {"Name=first", "second,=x"}) {
        text += "<data_array>\n" + std::string(name) + "\n";
        for (int i = 0; i < data; ++i) text += noise(i) + real(i) + RowEnd(i);
      }
    return text + "[GraphDraw]\n<point>\n1,2,3\n";
  };
  // Thousands of empty arrays: run boundaries fall on section and name rows.
  std::string arrays = Header(200) + "<point>\n0,0,0\n1,0,0\n2,1,0\n<element>\n0,1,2\n";
  for (int i = 0; i < 60000; ++i) arrays += "<data_array>\nName=a" + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::string text;
    bool ok;
  } cases[] = {
      {"labels", labels(24000), true},
      {"points by position", block(200, 20000, 24000, false), true},
      {"points by number", block(201, 20000, 24000, false), true},
      {"data per element", block(210, 16000, 24000, false), true},
      {"a node that names no point", block(200, 20000, 24000, true), false},
      {"a node that names no point number", block(201, 20000, 24000, true), false},
      {"empty arrays", arrays, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CCSVReader> one;
    ReadTextTheSameOnAnyThreads(c.text, one, c.ok);
    if (HasFatalFailure()) return;
    EXPECT_GT(one->Points.Count(), c.text.size() < (size_t(2) << 20) ? 2u : 10000u);
    if (!c.ok) {
      EXPECT_EQ(Messages(*one).size(), 1u);
    }
  }
}

// The vectorised field splitter against a plain one, on random lines whose
// fields and separator runs cross every block boundary.
TEST(CCSVReader, SplitFieldsMatchesPlainSplitter) {
  auto reference = [](const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    bool voided = false;
    size_t hard = 0;  // commas, semicolons and TABs since the last field
    auto close = [&] {
      if (field.size() >= 512) voided = true;
      else if (!field.empty()) out.push_back(field);
      field.clear();
    };
    for (char c : line) {
      if (c == ' ' || c == ',' || c == '"' || c == ';' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
        close();
        hard += c == ',' || c == ';' || c == '\t';
        if (c == '\r' || c == '\n') break;
      } else {
        if (field.empty()) {
          // Between two fields, every hard separator after the first is an empty field.
          for (size_t k = 1; k < hard && !out.empty(); ++k) out.emplace_back();
          hard = 0;
        }
        field += c;
      }
    }
    close();
    if (voided) out.clear();
    return out;
  };
  const char alphabet[] = {'1', '2', '.', 'e', '-', 'x', ' ', ',', '"', ';', '\t', '\0', '\xE6'};
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  CCSVReader r;
  std::vector<std::string> fields;
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const int length = static_cast<int>(next() % (round < 2900 ? 80 : 1200));
    const bool longFields = round >= 2900;
    for (int i = 0; i < length; ++i)
      line += longFields && next() % 50 != 0 ? '7' : alphabet[next() % sizeof alphabet];
    r.LineReader.CurrentLine = line;
    r.SplitFields(fields);
    ASSERT_EQ(fields, reference(line)) << round;
  }
  for (size_t n : {511u, 512u}) {
    r.LineReader.CurrentLine = "1," + std::string(n, '9') + ",2";
    EXPECT_EQ(r.SplitFields(fields), n == 511u ? 3 : 0);
  }
}

// A regular grid as a table of free points (no FormatType row, and FormatType
// 112 with its normal row) becomes one sound surface: 2 triangles per cell.
TEST(CCSVReader, TriangulatedGridTables) {
  std::string rows;
  for (int j = 0; j < 300; ++j)
    for (int i = 0; i < 300; ++i) rows += std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(i * j % 5) + "\n";
  for (const std::string& text : {rows, Header(112) + "0,0,1\n" + rows}) {
    bool ok = false;
    auto r = ReadText(text, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->Points.Count(), 90000u);
    EXPECT_EQ(r->Elements.size(), 178802u);
  }
}
