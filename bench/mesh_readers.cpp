// Mesh and point-cloud readers on generated files: binary STL of 10 million
// triangles (read and weld), ASCII STL of 1 million, LAS 1.2 point format 3
// with 20 million points, OBJ with 5 million triangles. The inputs are made
// once in the bench folder and reused.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "cad/CGeometry.h"
#include "import/LasReader.h"
#include "import/ObjReader.h"
#include "import/StlReader.h"

namespace {

using bench::FileSize;
using bench::MakeOnce;

// Corner (i, j) of a wavy height field over a side x side grid.
void Corner(int side, int i, int j, float* out) {
  // Neighbouring triangles compute a shared corner from the same i and j, so they get
  // bit-identical floats and a weld can match them exactly. With side 1000, i = 500 gives x = 0.5;
  // z stays within 0.1 of zero.
  const double x = static_cast<double>(i) / side, y = static_cast<double>(j) / side;
  out[0] = static_cast<float>(x);
  out[1] = static_cast<float>(y);
  out[2] = static_cast<float>(0.1 * std::sin(7.0 * x) * std::cos(5.0 * y));
}

// Calls emit(three corners) for the two triangles of every grid cell.
template <class Emit>
void Triangles(int side, Emit emit) {
  float a[3], b[3], c[3], d[3];
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      // The corners run counter-clockwise seen from above, and both triangles share the diagonal
      // from a to c. Emit is called 2 x side x side times, the count the writers below put in
      // their headers and rates.
      Corner(side, i, j, a), Corner(side, i + 1, j, b), Corner(side, i + 1, j + 1, c), Corner(side, i, j + 1, d);
      emit(a, b, c);
      emit(a, c, d);
    }
  }
}

// Prints the four figures of one run. The peak is asked for here, so this must come before the
// next ResetPeakMemory.
void ReportRead(const std::string& base, double seconds, int64_t bytes, double items, const char* itemName) {
  bench::Report((base + "_time").c_str(), seconds, "s");
  bench::Report((base + "_throughput").c_str(), static_cast<double>(bytes) / (1 << 20) / seconds, "MB/s");
  bench::Report((base + "_rate").c_str(), items / seconds, (std::string(itemName) + "/s").c_str());
  bench::Report((base + "_peak").c_str(), bench::PeakMemoryMiB(), "MiB");
}

// Runs `read` twice: the first run takes its memory fresh from the system
// (first-touch page faults), the repeat reuses what the process had.
template <class Read>
void Measure(const char* name, const std::string& path, double items, const char* itemName, Read read) {
  for (int run = 0; run < 2; ++run) {
    bench::ResetPeakMemory();
    bench::Timer timer;
    // The callbacks create their reader and mesh inside, so freeing them is part of the timed run
    // and the repeat starts without the first run's data.
    read();
    ReportRead(std::string(name) + (run ? "_repeat" : ""), timer.Seconds(), FileSize(path), items, itemName);
  }
}

void BinaryStl(const std::string& dir, int side, const char* name) {
  const int64_t count = 2LL * side * side;
  const std::string path = dir + "/bench_" + name + ".stl";
  // A binary STL is an 80-byte header, a 4-byte count and 50 bytes per facet: for side 1000 that
  // makes 84 + 50 x 2,000,000 = 100,000,084 bytes.
  MakeOnce(path, 84 + 50 * count, [&](std::FILE* f) {
    // The text must not begin with "solid", the word that opens an ASCII STL. The rest of the 80
    // bytes is zero.
    char header[80] = "binary bench mesh";
    std::fwrite(header, 1, 80, f);
    const uint32_t n = static_cast<uint32_t>(count);
    // The count and the floats are written as they lie in memory; STL wants little-endian, so this
    // relies on a little-endian host.
    std::fwrite(&n, 4, 1, f);
    Triangles(side, [&](const float* a, const float* b, const float* c) {
      // Bytes 0 to 11 are the normal, left at zero; the corners take 12 bytes each from 12, 24 and
      // 36, and the last two bytes are the attribute count, also zero.
      unsigned char facet[50] = {};
      std::memcpy(facet + 12, a, 12);
      std::memcpy(facet + 24, b, 12);
      std::memcpy(facet + 36, c, 12);
      std::fwrite(facet, 1, 50, f);
    });
  });
  const std::string base = std::string("stl_") + name;
  Measure((base + "_read_weld").c_str(), path, static_cast<double>(count), "triangles", [&] {
    StlReader reader;
    reader.LineReader.FileName = path;
    CGeometry_Mesh mesh;
    // A second clock inside the one of Measure splits the total: the time after ReadBinary is the
    // read part, and the remainder, StoreToMesh included, is the weld part. Both lines are printed
    // once per run under the same names, without the _repeat suffix.
    bench::Timer timer;
    if (!reader.ReadBinary()) std::fprintf(stderr, "binary STL read failed\n");
    const double read = timer.Seconds();
    if (!reader.Weld() || !reader.StoreToMesh(mesh)) std::fprintf(stderr, "binary STL weld failed\n");
    bench::Report((base + "_read_part").c_str(), read, "s");
    bench::Report((base + "_weld_part").c_str(), timer.Seconds() - read, "s");
    // A check on the weld: for side 1000, merging the 6,000,000 corners completely leaves 1001 x
    // 1001 = 1,002,001 points.
    bench::Report((base + "_points").c_str(), mesh.Model.PointCount(), "points");
  });
}

void AsciiStl(const std::string& dir) {
  const int side = 707;  // 999,698 triangles
  const int64_t count = 2LL * side * side;
  const std::string path = dir + "/bench_ascii_1m.stl";
  // The length of the text is not worked out beforehand, so -1 is passed in place of a size.
  MakeOnce(path, -1, [&](std::FILE* f) {
    std::fputs("solid bench\n", f);
    Triangles(side, [&](const float* a, const float* b, const float* c) {
      std::fputs("  facet normal 0.000000e+00 0.000000e+00 1.000000e+00\n    outer loop\n", f);
      // Equal floats print as equal text, so shared corners still match after parsing. For example
      // 1/707 becomes 1.414427e-03.
      for (const float* v : {a, b, c}) std::fprintf(f, "      vertex %e %e %e\n", v[0], v[1], v[2]);
      std::fputs("    endloop\n  endfacet\n", f);
    });
    std::fputs("endsolid bench\n", f);
  });
  Measure("stl_ascii_1m_read_weld", path, static_cast<double>(count), "triangles", [&] {
    StlReader reader;
    reader.LineReader.FileName = path;
    CGeometry_Mesh mesh;
    if (!reader.Read() || !reader.StoreToMesh(mesh)) std::fprintf(stderr, "ASCII STL read failed\n");
  });
}

void Las(const std::string& dir) {
  const int64_t count = 20000000;
  const int64_t length = 34;
  const std::string path = dir + "/bench_20m_f3.las";
  // The points follow the 227-byte header directly, with no variable length records between: 227 +
  // 34 x 20,000,000 = 680,000,227 bytes.
  MakeOnce(path, 227 + length * count, [&](std::FILE* f) {
    unsigned char h[227] = {};
    std::memcpy(h, "LASF", 4);
    h[24] = 1, h[25] = 2;
    const uint16_t headerSize = 227, recordLength = static_cast<uint16_t>(length);
    const uint32_t offset = 227, points = static_cast<uint32_t>(count);
    // From here the fields sit at the fixed offsets of the LAS 1.2 header: header size at 94,
    // start of the points at 96, point format at 104, record length at 105, point count at 107.
    // Fields not set, such as the bounding box, stay zero.
    std::memcpy(h + 94, &headerSize, 2);
    std::memcpy(h + 96, &offset, 4);
    h[104] = 3;
    std::memcpy(h + 105, &recordLength, 2);
    std::memcpy(h + 107, &points, 4);
    const double scale[3] = {0.001, 0.001, 0.001}, shift[3] = {500000.0, 4000000.0, 0.0};
    std::memcpy(h + 131, scale, 24);
    std::memcpy(h + 155, shift, 24);
    std::fwrite(h, 1, sizeof h, f);
    unsigned char r[34] = {};
    for (int64_t i = 0; i < count; ++i) {
      // Coordinates are stored as integers; the real value is integer x scale + shift. Point
      // 123,456 stores 234560, 10 and 48064, which stand for 500234.56, 4000000.01 and 48.064. The
      // product with 7919 is taken in 64 bits, as it passes the 32-bit range.
      const int32_t xyz[3] = {static_cast<int32_t>(i % 100000) * 10, static_cast<int32_t>(i / 100000) * 10,
                              static_cast<int32_t>((i * 7919) % 50000)};
      // The colours wrap at 65536: for i = 10,000 the red value 130,000 becomes 64,464.
      const uint16_t rgb[3] = {static_cast<uint16_t>(i * 13), static_cast<uint16_t>(i * 29), static_cast<uint16_t>(i)};
      std::memcpy(r, xyz, 12);
      // In point format 3 the colour starts at byte 28. Bytes 12 to 27, with the intensity, flags
      // and GPS time, keep the zeros set before the loop.
      std::memcpy(r + 28, rgb, 6);
      std::fwrite(r, 1, sizeof r, f);
    }
  });
  Measure("las_f3_20m_read", path, static_cast<double>(count), "points", [&] {
    LasReader reader;
    reader.FilePath = path;
    if (!reader.Read()) std::fprintf(stderr, "LAS read failed\n");
  });
}

void Obj(const std::string& dir) {
  const int side = 1582;  // 5,005,448 triangles
  const int64_t count = 2LL * side * side;
  const std::string path = dir + "/bench_5m.obj";
  MakeOnce(path, -1, [&](std::FILE* f) {
    float p[3];
    // Row by row, i fastest: the face indices below depend on this order.
    for (int j = 0; j <= side; ++j) {
      for (int i = 0; i <= side; ++i) {
        Corner(side, i, j, p);
        std::fprintf(f, "v %.6f %.6f %.6f\n", p[0], p[1], p[2]);
      }
    }
    for (int j = 0; j < side; ++j) {
      for (int i = 0; i < side; ++i) {
        // OBJ counts vertices from 1, and a row holds side + 1 of them. Cell i = 0, j = 1 gives a
        // = 1584, b = 1585, c = 3168 and d = 3167.
        const long a = 1L + j * (side + 1) + i, b = a + 1, c = b + side + 1, d = a + side + 1;
        std::fprintf(f, "f %ld %ld %ld\nf %ld %ld %ld\n", a, b, c, a, c, d);
      }
    }
  });
  Measure("obj_5m_read", path, static_cast<double>(count), "triangles", [&] {
    ObjReader reader;
    reader.LineReader.FileName = path;
    CGeometry_Mesh mesh;
    if (!reader.Read() || !reader.StoreToMesh(mesh)) std::fprintf(stderr, "OBJ read failed\n");
  });
}

}  // namespace

int main() {
  const std::string dir = bench::WorkDir();
  BinaryStl(dir, 1000, "binary_2m");   // 2,000,000 triangles
  BinaryStl(dir, 2236, "binary_10m");  // 9,999,392 triangles
  AsciiStl(dir);
  Las(dir);
  Obj(dir);
  return 0;
}
