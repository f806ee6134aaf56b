// Comma-separated reader: a 10-million-row FormatType 200 block table
// (points, triangles, two data arrays) and a 5-million-row headerless
// 4-column table (sorted and triangulated), plus the number parsing alone on
// the bytes of the first table.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchUtil.h"
#include "import/CCSVReader.h"
#include "platform/NumberText.h"
#include "util/TextLineReader.h"

namespace {

class Writer {
 public:
  explicit Writer(const std::string& path) : f_(std::fopen(path.c_str(), "wb")) { buf_.reserve(1 << 20); }
  ~Writer() {
    Flush();
    if (!f_) return;
    // Settled on disk, so that write-back doesn't run during the timed read.
    std::fflush(f_);
    ::fsync(::fileno(f_));
    std::fclose(f_);
  }
  bool Ok() const { return f_ != nullptr; }
  void Text(const char* s) { buf_ += s; }
  void Number(double v) {
    char tmp[32];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void Integer(int64_t v) {
    char tmp[24];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, r.ptr);
  }
  void Char(char c) {
    buf_ += c;
    if (buf_.size() > (1u << 20)) Flush();
  }

 private:
  void Flush() {
    if (f_ && !buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), f_);
    buf_.clear();
  }
  std::FILE* f_;
  std::string buf_;
};

int64_t FileSize(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fclose(f);
  return n;
}

// Grid of nx * ny points, two triangles per cell, two named arrays.
int64_t WriteBlockTable(const std::string& path, int nx, int ny) {
  Writer w(path);
  if (!w.Ok()) return 0;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> jitter(-0.25, 0.25);
  int64_t rows = 0;
  w.Text("FormatType,200\nbench table\n\n<point>\n");
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      w.Number(i * 0.125 + jitter(rng) * 0.01);
      w.Char(',');
      w.Number(j * 0.125 + jitter(rng) * 0.01);
      w.Char(',');
      w.Number(jitter(rng));
      w.Char('\n');
      ++rows;
    }
  w.Text("<element>\n");
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      const int64_t n = static_cast<int64_t>(j) * nx + i;
      w.Integer(n); w.Char(','); w.Integer(n + 1); w.Char(','); w.Integer(n + nx); w.Char('\n');
      w.Integer(n + 1); w.Char(','); w.Integer(n + nx + 1); w.Char(','); w.Integer(n + nx); w.Char('\n');
      rows += 2;
    }
  for (const char* name : {"Name=Temperature\n", "Name=Pressure\n"}) {
    w.Text("<data_array>\n");
    w.Text(name);
    for (int64_t k = 0; k < static_cast<int64_t>(nx) * ny; ++k) {
      w.Number(jitter(rng) * 100.0);
      w.Char('\n');
      ++rows;
    }
  }
  return rows;
}

// Random x, y, z, value rows, headerless or under a FormatType 3 row.
int64_t WriteXyzv(const std::string& path, int64_t count, bool formatType3) {
  Writer w(path);
  if (!w.Ok()) return 0;
  if (formatType3) w.Text("FormatType,3\nbench\n\n");
  std::mt19937_64 rng(9);
  std::uniform_real_distribution<double> u(0.0, 1000.0);
  for (int64_t k = 0; k < count; ++k) {
    w.Number(u(rng)); w.Char(',');
    w.Number(u(rng)); w.Char(',');
    w.Number(u(rng) * 0.01); w.Char(',');
    w.Number(u(rng)); w.Char('\n');
  }
  return count;
}

// The number fields of the file's first rows located first, then only the
// conversions timed (ParseDoubleC with the reader's Fortran check).
double ParseNumbersOnly(const std::string& path, int64_t& numberBytes) {
  TextLineReader lines;
  lines.FileName = path;
  if (!lines.Open()) return 0.0;
  struct Span {
    const char* b;
    const char* e;
  };
  std::vector<Span> spans;
  spans.reserve(8000000);
  const char* p = lines.Data().data();
  const char* end = p + lines.Data().size();
  numberBytes = 0;
  while (p < end && spans.size() < spans.capacity()) {
    while (p < end && (*p == ',' || *p == '\n')) ++p;
    const char* b = p;
    while (p < end && *p != ',' && *p != '\n') ++p;
    if (p > b && ((*b >= '0' && *b <= '9') || *b == '-')) {
      spans.push_back({b, p});
      numberBytes += p - b;
    }
  }
  double sum = 0.0;
  bench::Timer t;
  for (const Span& s : spans) {
    const char* stop = nullptr;
    sum += mirvex::ParseDoubleC(s.b, s.e, &stop);
  }
  const double seconds = t.Seconds();
  std::fprintf(stderr, "(parse checksum %g)\n", sum);  // keeps the loop from being optimised away
  return seconds;
}

// Reads the file and reports time, MB/s, rows/s and peak memory under `name`.
bool TimedRead(CCSVReader& reader, const std::string& path, const std::string& name, double megabytes,
               int64_t rows) {
  bench::ResetPeakMemory();
  reader.LineReader.FileName = path;
  bench::Timer t;
  const bool ok = reader.OpenFile();
  const double s = t.Seconds();
  if (!ok) {
    std::printf("%s read failed\n", name.c_str());
    return false;
  }
  bench::Report((name + "_read").c_str(), s, "s");
  bench::Report((name + "_read_speed").c_str(), megabytes / s, "MB/s");
  bench::Report((name + "_read_rows").c_str(), static_cast<double>(rows) / s / 1e6, "Mrows/s");
  bench::Report((name + "_peak_memory").c_str(), bench::PeakMemoryMiB(), "MiB");
  return true;
}

}  // namespace

int main() {
  const std::string blockPath = bench::WorkDir() + "/mirvex_bench_ft200.csv";
  const std::string flatPath = bench::WorkDir() + "/mirvex_bench_xyzv.csv";

  const int64_t blockRows = WriteBlockTable(blockPath, 2000, 1000);
  const double blockMB = FileSize(blockPath) / 1e6;
  bench::Report("csv200_rows", static_cast<double>(blockRows), "rows");
  bench::Report("csv200_size", blockMB, "MB");
  {
    CCSVReader reader;
    if (!TimedRead(reader, blockPath, "csv200", blockMB, blockRows) || reader.Points.Count() != 2000000u ||
        reader.NamedArrays.size() != 2u)
      return 1;
  }
  {
    // Again, once the memory just filled by writing the table has settled.
    CCSVReader reader;
    if (!TimedRead(reader, blockPath, "csv200_again", blockMB, blockRows)) return 1;
  }
  {
    int64_t numberBytes = 0;
    const double s = ParseNumbersOnly(blockPath, numberBytes);
    bench::Report("csv200_number_parse_speed", numberBytes / 1e6 / s, "MB/s");
  }

  // The same rows under a FormatType 3 row: read and sorted, no triangulation.
  const std::string sortPath = bench::WorkDir() + "/mirvex_bench_ft3.csv";
  const int64_t sortRows = WriteXyzv(sortPath, 5000000, true);
  {
    CCSVReader reader;
    if (!TimedRead(reader, sortPath, "csv3_sorted", FileSize(sortPath) / 1e6, sortRows)) return 1;
  }
  std::remove(sortPath.c_str());

  const int64_t flatRows = WriteXyzv(flatPath, 5000000, false);
  const double flatMB = FileSize(flatPath) / 1e6;
  bench::Report("csv103_size", flatMB, "MB");
  {
    CCSVReader reader;
    if (!TimedRead(reader, flatPath, "csv103", flatMB, flatRows) || reader.FormatType != 103) return 1;
    bench::Report("csv103_triangles", static_cast<double>(reader.Elements.size()), "triangles");
  }
  if (!std::getenv("MIRVEX_BENCH_KEEP")) std::remove(blockPath.c_str());
  if (!std::getenv("MIRVEX_BENCH_KEEP")) std::remove(flatPath.c_str());
  return 0;
}
