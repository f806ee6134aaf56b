// DXF reader on a generated drawing of 1 million LINEs and 200,000 3DFACEs
// (a 500 x 400 grid of faces sharing their corners). The time covers the
// whole read: parsing, the entities, the face mesh and the model update; the
// speed before the update leaves out the time of one more model update. The
// reference is ezdxf (Debian python3-ezdxf) reading the same file in the same
// run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/DxfReader.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kFaceColumns = 500, kFaceRows = 400;

using bench::FileSize;

void WriteDrawing(std::FILE* f) {
  std::fputs("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n", f);
  std::fputs("  0\nSECTION\n  2\nENTITIES\n", f);
  for (int i = 0; i < kLines; ++i) {
    const double x = (i % 1000) * 0.5, y = (i / 1000) * 0.25;
    std::fprintf(f, "  0\nLINE\n  8\nWALLS\n 10\n%.6f\n 20\n%.6f\n 30\n0.0\n 11\n%.6f\n 21\n%.6f\n 31\n1.5\n", x, y,
                 x + 0.375, y + 0.125);
  }
  auto corner = [](int i, int j, double out[3]) {
    out[0] = 1000.0 + i * 0.1;
    out[1] = j * 0.1;
    out[2] = 0.01 * ((i * 7 + j * 3) % 11);
  };
  for (int j = 0; j < kFaceRows; ++j) {
    for (int i = 0; i < kFaceColumns; ++i) {
      double p[4][3];
      corner(i, j, p[0]);
      corner(i + 1, j, p[1]);
      corner(i + 1, j + 1, p[2]);
      corner(i, j + 1, p[3]);
      std::fputs("  0\n3DFACE\n  8\nSKIN\n", f);
      for (int k = 0; k < 4; ++k)
        std::fprintf(f, " 1%d\n%.6f\n 2%d\n%.6f\n 3%d\n%.6f\n", k, p[k][0], k, p[k][1], k, p[k][2]);
    }
  }
  std::fputs("  0\nENDSEC\n  0\nEOF\n", f);
}

// Seconds ezdxf takes to read the file, or a negative value without ezdxf.
double EzdxfSeconds(const std::string& path) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0) return -1.0;
  const std::string out = bench::WorkDir() + "/dxf_reader_ezdxf.txt";
  const std::string command = "/usr/bin/python3 -c 'import sys, time, ezdxf; t = time.perf_counter(); "
                              "ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t)' '" +
                              path + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return -1.0;
  std::FILE* f = std::fopen(out.c_str(), "r");
  double seconds = -1.0;
  if (f) {
    if (std::fscanf(f, "%lf", &seconds) != 1) seconds = -1.0;
    std::fclose(f);
  }
  return seconds;
}

}  // namespace

int main() {
  const std::string path = bench::WorkDir() + "/dxf_reader_1m_lines.dxf";
  if (FileSize(path) <= 0) bench::MakeOnce(path, -1, WriteDrawing);
  const double megabytes = static_cast<double>(FileSize(path)) / (1024.0 * 1024.0);

  GeometryModel model;
  DxfReader reader;
  bench::ResetPeakMemory();
  bench::Timer timer;
  const bool ok = reader.Read(model, path);
  const double seconds = timer.Seconds();
  if (!ok || model.Entities.Count() != kLines + 1) {
    std::fprintf(stderr, "read failed: %d entities\n", model.Entities.Count());
    return 1;
  }
  std::fprintf(stderr, "face mesh: %d points, %d elements\n", model.Entities.Last()->Model.PointCount(),
               model.Entities.Last()->Model.ElementCount());
  bench::Report("dxf_file_size", megabytes, "MiB");
  bench::Report("dxf_read_seconds", seconds, "s");
  bench::Report("dxf_read_speed", megabytes / seconds, "MiB/s");
  bench::Report("dxf_read_peak_memory", bench::PeakMemoryMiB(), "MiB");
  // The model update (tessellation, grids) is part of the read; the same
  // update again shows how much of it that is.
  bench::Timer update;
  model.Update(true, nullptr);
  const double updateSeconds = update.Seconds();
  bench::Report("dxf_model_update_seconds", updateSeconds, "s");
  bench::Report("dxf_read_speed_before_update", megabytes / std::max(1e-9, seconds - updateSeconds), "MiB/s");
  model.Clear();

  const double reference = EzdxfSeconds(path);
  if (reference < 0.0) {
    std::printf("ezdxf_reference: skipped (python3-ezdxf is not installed)\n");
    return 0;
  }
  bench::Report("ezdxf_read_seconds", reference, "s");
  bench::Report("ezdxf_read_speed", megabytes / reference, "MiB/s");
  bench::Report("dxf_speed_ratio_to_ezdxf", reference / seconds, "x");
  return 0;
}
