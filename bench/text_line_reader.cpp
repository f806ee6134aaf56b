// Line reading over a generated 1 GB table of numeric rows, against `wc -l`
// on the same file.
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "BenchUtil.h"
#include "platform/NumberText.h"
#include "util/TextLineReader.h"

namespace {

const long long kTargetBytes = 1000LL * 1000 * 1000;

// Keeps an existing file that has reached the target size, and rewrites a shorter one from the
// start. The loop stops only after the row that reaches the target, so a completed file passes the
// size test next time. A failed open returns silently; main notices the absent file through stat.
void Generate(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && st.st_size >= kTargetBytes) return;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  long long written = 0;
  std::string row;
  while (written < kTargetBytes) {
    row = mirvex::FormatC("%.6f,%.6f,%.6f,%.9e\n", u(rng), u(rng), u(rng), u(rng));
    std::fwrite(row.data(), 1, row.size(), f);
    written += static_cast<long long>(row.size());
  }
  std::fclose(f);
}

// The redirection makes wc print the bare number without a file name. The time includes starting
// the shell. lines is 0 if the pipe cannot be opened and -1 if no number arrives.
double TimeWc(const std::string& path, long long& lines) {
  std::string command = "wc -l < '" + path + "'";
  bench::Timer timer;
  std::FILE* p = ::popen(command.c_str(), "r");
  lines = 0;
  if (p) {
    if (std::fscanf(p, "%lld", &lines) != 1) lines = -1;
    ::pclose(p);
  }
  return timer.Seconds();
}

}  // namespace

int main() {
  const std::string path = bench::WorkDir() + "/numeric_rows_1gb.csv";
  Generate(path);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return 1;
  }
  const double megabytes = static_cast<double>(st.st_size) / 1e6;

  long long wcLines = 0;
  TimeWc(path, wcLines);  // warm the page cache
  const double wcSeconds = TimeWc(path, wcLines);

  // The first whole-file read of a process pays for fresh memory pages (slow
  // on virtual machines); later ones reuse them. Both are reported.
  bench::ResetPeakMemory();
  // The huge starting value lets the first run always become the best so far.
  double first = 0.0, best = 1e30, firstOpen = 0.0, bestOpen = 1e30;
  size_t bytes = 0;
  for (int run = 0; run < 3; ++run) {
    bench::Timer timer;
    TextLineReader reader;
    reader.FileName = path;
    long long lines = 0;
    double openSeconds = 0.0;
    if (reader.Open()) {
      openSeconds = timer.Seconds();
      while (reader.ReadLine()) {
        ++lines;
        // Summed over all three runs; a total of zero makes the program return 1.
        bytes += static_cast<size_t>(reader.LineLength);
      }
      reader.Close();
    }
    // Covers open, reading and Close, but not the reader's destructor, which runs at the end of
    // the iteration.
    const double seconds = timer.Seconds();
    // Each generated row ends in a newline, which is what wc counts, so the two should agree. A
    // failed Open leaves lines at 0 and shows up here.
    if (lines != wcLines) std::fprintf(stderr, "line count %lld differs from wc -l %lld\n", lines, wcLines);
    if (run == 0) {
      first = seconds;
      firstOpen = openSeconds;
    }
    if (seconds < best) {
      best = seconds;
      // This is the open time of the fastest whole run, not the shortest open of the three.
      bestOpen = openSeconds;
    }
  }

  bench::Report("text_line_reader_1gb_first", first, "s");
  bench::Report("text_line_reader_1gb_first_open", firstOpen, "s");
  bench::Report("text_line_reader_1gb", best, "s");
  bench::Report("text_line_reader_1gb_open", bestOpen, "s");
  bench::Report("text_line_reader_1gb_rate", megabytes / best, "MB/s");
  // The peak since the reset above, so it spans all three runs.
  bench::Report("text_line_reader_1gb_peak", bench::PeakMemoryMiB(), "MiB");
  bench::Report("wc_l_1gb", wcSeconds, "s");
  bench::Report("text_line_reader_vs_wc", best / wcSeconds, "x");
  return bytes > 0 ? 0 : 1;
}
