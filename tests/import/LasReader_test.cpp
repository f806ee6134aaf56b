/*
 * Checks the LAS point cloud reader against fixture files, patched headers, cut files and a large
 * cloud built in memory. A test sets FilePath, calls Read and then looks at flat arrays of x, y, z
 * and of red, green, blue, or takes the buffers over. The five-point fixtures share one formula
 * for their coordinates, so one helper can check whole files and shortened ones alike. Two tests
 * also load the file through CShapeData, to see that the import gives the same result as the
 * reader.
 */
#include "import/LasReader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/CShapeData.h"
#include "ScopedWorkerThreads.h"
#include "TestSupport.h"
#include "cad/CGeometry.h"
#include "util/WorkerThreads.h"

using mirvex::test::DataPath;
using mirvex::test::ReadBytes;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Name T at the call, because it fixes how many bytes are overwritten: a plain 20 would be an int
// and spill over the two-byte record length into the count. memcpy allows odd offsets such as 105.
// The bytes go in host order, which must be little-endian as in LAS, and the field must lie inside
// the string.
template <class T>
void Put(std::string& bytes, size_t offset, T value) {
  std::memcpy(&bytes[offset], &value, sizeof value);
}

// The fixtures' points: x = 1000.07 + i, y = 2000 - 0.5 i, z = -4.999 + 0.025 i.
void ExpectFixturePoints(const std::vector<double>& p, size_t count, const char* name) {
  // Stops before the loop if the size is wrong, so the indexing below can't run past the end.
  ASSERT_EQ(p.size(), count * 3) << name;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_NEAR(p[3 * i], 1000.07 + static_cast<double>(i), 1e-9) << name;
    EXPECT_NEAR(p[3 * i + 1], 2000.0 - 0.5 * static_cast<double>(i), 1e-9) << name;
    EXPECT_NEAR(p[3 * i + 2], -4.999 + 0.025 * static_cast<double>(i), 1e-9) << name;
  }
}

// Files written from the published layouts of LAS 1.0 to 1.4.
TEST(LasReader, FixturesOfEveryVersionAndFormat) {
  // The expected colours cover both divisors: 65535 for files with 16-bit values and 255 for those
  // that stay within 8 bits. Mid blue tells them apart, as 128/255 is about 0.50196 and
  // 32768/65535 about 0.50001.
  const struct {
    const char* file;
    int format;
    bool colors;
    double red1, green1, blue1;  // colour of point 1
  } cases[] = {
      {"v10_f0.las", 0, false, 0, 0, 0},
      {"v11_f1.las", 1, false, 0, 0, 0},
      {"v12_f2.las", 2, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v12_f3_16bit.las", 3, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v12_f3_8bit_extra.las", 3, true, 245.0 / 255, 10.0 / 255, 128.0 / 255},
      {"v13_f3_extra.las", 3, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v14_f6.las", 6, false, 0, 0, 0},
      {"v14_f7_extra.las", 7, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v14_f8.las", 8, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v13_f5.las", 5, true, 64535.0 / 65535, 1000.0 / 65535, 32768.0 / 65535},
      {"v14_f10_8bit.las", 10, true, 245.0 / 255, 10.0 / 255, 128.0 / 255},
  };
  for (const auto& c : cases) {
    const std::string path = DataPath(std::string("las/") + c.file);
    LasReader reader;
    reader.FilePath = path;
    ASSERT_TRUE(reader.Read()) << c.file;
    EXPECT_EQ(reader.PointDataFormat, c.format) << c.file;
    ExpectFixturePoints(reader.GetPoints(), 5, c.file);
    const std::vector<float> colors = reader.GetColors();
    // Five points with three channels give 15 values. A format without colours must give an empty
    // array, not zeros.
    ASSERT_EQ(colors.size(), c.colors ? 15u : 0u) << c.file;
    if (c.colors) {
      // Index 0 is the red of point 0, stored at full scale, so it must be exactly the divisor.
      // Indices 3 to 5 belong to point 1.
      EXPECT_FLOAT_EQ(colors[0], 1.0f) << c.file;
      EXPECT_FLOAT_EQ(colors[3], static_cast<float>(c.red1)) << c.file;
      EXPECT_FLOAT_EQ(colors[4], static_cast<float>(c.green1)) << c.file;
      EXPECT_FLOAT_EQ(colors[5], static_cast<float>(c.blue1)) << c.file;
    }

    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(path, messages, true, true)) << c.file;
    // Kind and format code are the same for clouds with and without colours.
    EXPECT_EQ(d.GetDataKind(), 4);
    EXPECT_EQ(d.FormatType, 52);
    const ModelData& m = d.Model.Entities.First()->Model;
    ASSERT_EQ(m.PointCount(), 5);
    EXPECT_EQ(m.ElementCount(), 0);
    // The box holds minimum and maximum per axis in turn. With i up to 4 the formula gives x to
    // 1004.07, y down to 2000 - 2 = 1998 and z up to -4.999 + 0.1 = -4.899.
    EXPECT_NEAR(m.Points.BoundingBox[0], 1000.07, 1e-9);
    EXPECT_NEAR(m.Points.BoundingBox[1], 1004.07, 1e-9);
    EXPECT_NEAR(m.Points.BoundingBox[2], 1998.0, 1e-9);
    EXPECT_NEAR(m.Points.BoundingBox[5], -4.899, 1e-9);
    // Files without colours get this array too: the table's zeros are then the expected red and
    // blue of point 1.
    ASSERT_EQ(m.DataArrays.Count(), 1);
    const DataArray& a = m.DataArrays.Items[0];
    EXPECT_EQ(a.Kind, 6);
    EXPECT_EQ(a.Components, 4);
    ASSERT_EQ(a.ValueCount, 5);
    // Four components per point put point 1 at indices 4 to 7, the last being the constant 1. The
    // comparison is made in float, the precision in which colours are scaled.
    EXPECT_FLOAT_EQ(static_cast<float>(a.Values[4]), static_cast<float>(c.red1)) << c.file;
    EXPECT_FLOAT_EQ(static_cast<float>(a.Values[6]), static_cast<float>(c.blue1)) << c.file;
    EXPECT_EQ(a.Values[7], 1.0);
    EXPECT_TRUE(a.Name.empty());
  }
}

struct HeaderCase {
  const char* name;
  std::string bytes;
  bool ok;
  // Number of points expected, 0 where the read must fail.
  size_t points;
};

// Header fields checked against the file: versions, format, record length,
// point data offset and count.
TEST(LasReader, HeaderChecks) {
  const std::string f3 = ReadBytes(DataPath("las/v12_f3_16bit.las"));
  const std::string f7 = ReadBytes(DataPath("las/v14_f7_extra.las"));
  // The points must follow the 227-byte header directly and fill the file, since the cases below
  // count on exactly five records of 34 bytes.
  ASSERT_EQ(f3.size(), 227u + 5 * 34);
  // Takes the bytes by value, so each case edits its own copy and the fixtures stay intact for the
  // next one.
  auto with = [](std::string bytes, auto edit) {
    edit(bytes);
    return bytes;
  };
  // A bad version, format, record length or offset fails the read, while a count that is too large
  // is cut to what the file holds: 170 bytes after the header / 34 = 5 records. A smaller count is
  // obeyed. Offset 240 lies behind a 227-byte header but still inside the longer one of version
  // 1.4.
  const std::vector<HeaderCase> cases = {
      {"version 2.0", with(f3, [](std::string& b) { b[24] = 2, b[25] = 0; }), false, 0},
      {"version 1.5", with(f3, [](std::string& b) { b[25] = 5; }), false, 0},
      {"format 11", with(f3, [](std::string& b) { b[104] = 11; }), false, 0},
      {"count 0", with(f3, [](std::string& b) { Put<uint32_t>(b, 107, 0); }), false, 0},
      {"wrong signature", with(f3, [](std::string& b) { b[0] = 'X'; }), false, 0},
      {"record shorter than format", with(f3, [](std::string& b) { Put<uint16_t>(b, 105, 20); }), false, 0},
      {"record length 0", with(f3, [](std::string& b) { Put<uint16_t>(b, 105, 0); }), false, 0},
      {"offset past the end", with(f3, [](std::string& b) { Put<uint32_t>(b, 96, 100000); }), false, 0},
      // Points never start inside the header (whose size the header gives).
      {"offset inside the header", with(f3, [](std::string& b) { Put<uint32_t>(b, 96, 100); }), false, 0},
      {"offset below the header size", with(f7, [](std::string& b) { Put<uint32_t>(b, 96, 240); }), false, 0},
      {"count beyond the file", with(f3, [](std::string& b) { Put<uint32_t>(b, 107, 0xFFFFFFFFu); }), true, 5},
      {"fewer than the file holds", with(f3, [](std::string& b) { Put<uint32_t>(b, 107, 2); }), true, 2},
      // Version 1.4 counts with its 64-bit field, whatever the legacy one says.
      {"1.4 legacy count ignored", with(f7, [](std::string& b) { Put<uint32_t>(b, 107, 1); }), true, 5},
      {"1.4 count 3", with(f7, [](std::string& b) { Put<uint64_t>(b, 247, 3); }), true, 3},
      {"1.4 huge count", with(f7, [](std::string& b) { Put<uint64_t>(b, 247, ~0ull); }), true, 5},
      {"1.4 count 0", with(f7, [](std::string& b) { Put<uint64_t>(b, 247, 0); }), false, 0},
      {"empty", "", false, 0},
  };
  TempDir dir;
  for (const HeaderCase& c : cases) {
    const std::string path = dir.File("case.las");
    WriteBytes(path, c.bytes);
    LasReader reader;
    reader.FilePath = path;
    ASSERT_EQ(reader.Read(), c.ok) << c.name;
    // Checked for failed reads as well: they must leave no points behind.
    EXPECT_EQ(reader.GetPoints().size(), c.points * 3) << c.name;
    if (c.ok) ExpectFixturePoints(reader.GetPoints(), c.points, c.name);
  }
}

// Cut at several offsets, a file gives its whole records before the cut or
// fails.
TEST(LasReader, TruncatedFiles) {
  TempDir dir;
  for (const char* name : {"v12_f3_8bit_extra.las", "v14_f7_extra.las", "v10_f0.las"}) {
    const std::string full = ReadBytes(DataPath(std::string("las/") + name));
    uint32_t offset;
    uint16_t length;
    // Offset and record length come from the file itself, because the fixtures with extra bytes
    // have records longer than their format needs.
    std::memcpy(&offset, &full[96], 4);
    std::memcpy(&length, &full[105], 2);
    // The cuts fall in the signature, in the header, one byte short of the 227-byte header, and
    // around the start of the points. The later ones leave one whole record, two and a part, and
    // the file without its last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(100), size_t(226), size_t(250), size_t(offset) - 1,
                       size_t(offset), size_t(offset) + 1, size_t(offset) + length, size_t(offset) + 2 * length + 7,
                       full.size() - 1}) {
      const std::string path = dir.File("cut.las");
      WriteBytes(path, full.substr(0, cut));
      LasReader reader;
      reader.FilePath = path;
      // The comparison comes first because the subtraction is unsigned and would wrap for a cut
      // before the points. A cut at offset + 2 * length + 7 gives 2, the 7 bytes being dropped.
      const size_t whole = cut > offset ? (cut - offset) / length : 0;
      const bool ok = reader.Read();
      EXPECT_EQ(reader.GetPoints().size() / 3, ok ? whole : 0) << name << " " << cut;
      // 255 is the end of the 64-bit count, 247 + 8. The cut at 250 therefore still falls inside
      // the fields for version 1.4, but behind them for the older files.
      const size_t header = std::string(name).rfind("v14", 0) == 0 ? 255 : 227;  // fields read
      if (cut >= header) {
        EXPECT_EQ(ok, whole > 0) << name << " " << cut;
      } else {
        EXPECT_FALSE(ok) << name << " " << cut;
      }
      CShapeData d;
      std::vector<std::string> messages;
      // The import must accept and refuse the same cuts as the reader alone.
      EXPECT_EQ(d.LoadFile(path, messages, true, true), ok) << name << " " << cut;
    }
  }
}

TEST(LasReader, BuffersAreReleased) {
  LasReader reader;
  reader.FilePath = DataPath("las/v12_f3_16bit.las");
  ASSERT_TRUE(reader.Read());
  std::vector<double> points, colorRows;
  // Hands the buffers over and leaves the reader empty. Colours come as rows of four, so five
  // points give 20 values, with a constant 1 at the end of the row.
  reader.TakeBuffers(points, colorRows);
  EXPECT_EQ(points.size(), 15u);
  ASSERT_EQ(colorRows.size(), 20u);
  EXPECT_EQ(colorRows[3], 1.0);
  // The expected value is divided in float and then widened, as a division in double would differ
  // in the last digits and fail this exact comparison.
  EXPECT_EQ(colorRows[4], static_cast<double>(64535.0f / 65535.0f));
  EXPECT_TRUE(reader.GetPoints().empty());
  // The same reader can be used again after its buffers were taken, and a missing file fails even
  // after good reads.
  ASSERT_TRUE(reader.Read());
  reader.ReleaseBuffers();
  EXPECT_TRUE(reader.GetColors().empty());
  reader.FilePath = "/no/such/file.las";
  EXPECT_FALSE(reader.Read());
}

// A cloud of many read blocks, read by several threads: every record in file
// order, whichever thread read it, and colours scaled by the largest value of
// the whole file (a single 16-bit value in the last record scales all), also
// when the file ends inside a record.
TEST(LasReader, ManyBlocksReadInOrder) {
  constexpr uint32_t kRecords = 300000;  // about ten blocks of 1 MiB
  // Starts from zeros, so fields that are not set below read as 0. The header size at 94 and the
  // point offset at 96 are both 227, which puts the first record right behind the header.
  std::string bytes(227 + size_t(kRecords) * 34, '\0');
  std::memcpy(&bytes[0], "LASF", 4);
  bytes[24] = 1;
  bytes[25] = 2;
  Put<uint16_t>(bytes, 94, 227);
  Put<uint32_t>(bytes, 96, 227);
  bytes[104] = 3;
  Put<uint16_t>(bytes, 105, 34);
  Put<uint32_t>(bytes, 107, kRecords);
  // Scale and offset differ per axis, so a mix-up of axes shows in the values. Each is an 8-byte
  // double: scales from 131, offsets from 155.
  const double scale[3] = {0.01, 0.5, 0.001}, offset[3] = {100.0, -20.0, 3.0};
  for (int a = 0; a < 3; ++a) {
    Put<double>(bytes, 131 + 8 * a, scale[a]);
    Put<double>(bytes, 155 + 8 * a, offset[a]);
  }
  // x is the record number itself, so a block stored in the wrong place shows at once. The
  // remainder for z is made signed before it is negated, as an unsigned one would wrap.
  const auto xyz = [](uint32_t i, int a) {
    return static_cast<int32_t>(a == 0   ? i
                                : a == 1 ? 7 * static_cast<int64_t>(i) % 100003 - 50000
                                         : -static_cast<int32_t>(i % 977));
  };
  // The remainder keeps values within 0 to 255, so the plain file stays 8-bit. For i = 40 and c =
  // 2 it is 286 % 256 = 30.
  const auto colour = [](uint32_t i, int c) { return static_cast<uint16_t>((i * 7 + 3 * c) % 256); };
  for (uint32_t i = 0; i < kRecords; ++i) {
    const size_t r = 227 + size_t(i) * 34;
    for (int a = 0; a < 3; ++a) Put<int32_t>(bytes, r + 4 * a, xyz(i, a));
    for (int c = 0; c < 3; ++c) Put<uint16_t>(bytes, r + 28 + 2 * c, colour(i, c));
  }
  std::string wide = bytes;
  // 300 no longer fits 8 bits, so this one value, met in the last record, must change the divisor
  // for the first records too.
  Put<uint16_t>(wide, 227 + size_t(kRecords - 1) * 34 + 32, 300);  // the last record's blue
  TempDir dir;
  struct Case {
    const char* name;
    std::string file;
    uint32_t records;
    float divisor;
  };
  // The third file keeps 20 bytes of its last record, enough for the coordinates but not for the
  // colours at byte 28. Its header still claims 300000 records, so the reader has to go by the
  // file size.
  const Case cases[] = {{"8-bit colours", bytes, kRecords, 255.0f},
                        {"one 16-bit colour at the end", wide, kRecords, 65535.0f},
                        {"ends inside a record of a later block", bytes.substr(0, 227 + size_t(250001) * 34 + 20),
                         250001, 255.0f}};
  // Asks for four workers before the first read, so the blocks are shared out whatever the
  // machine's own number is.
  mirvex::test::ScopedWorkerThreads workers(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("many.las");
    WriteBytes(path, c.file);
    LasReader reader;
    reader.FilePath = path;
    ASSERT_TRUE(reader.Read());
    const std::vector<double> points = reader.GetPoints();
    const std::vector<float> colours = reader.GetColors();
    ASSERT_EQ(points.size(), size_t(c.records) * 3);
    ASSERT_EQ(colours.size(), size_t(c.records) * 3);
    // Mismatches are counted and reported once, since a fault could otherwise print up to 900000
    // failures.
    size_t wrong = 0;
    for (uint32_t i = 0; i < c.records; ++i)
      for (int a = 0; a < 3; ++a) {
        // The divisor marks the file with the wide value: only there is the blue of the last
        // record 300 instead of the pattern's.
        const uint16_t value = i + 1 == kRecords && a == 2 && c.divisor > 255.0f ? 300 : colour(i, a);
        // The comparison is exact, so the reader must compute value * scale + offset in double and
        // divide colours in float, just as here. A reordered formula can differ in the last bit.
        if (points[3 * size_t(i) + a] != xyz(i, a) * scale[a] + offset[a] ||
            colours[3 * size_t(i) + a] != static_cast<float>(value) / c.divisor)
          ++wrong;
      }
    EXPECT_EQ(wrong, 0u);
  }
}

}  // namespace
