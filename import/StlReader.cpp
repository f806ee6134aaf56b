#include "StlReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>


#include "BinaryInputFile.h"
#include "LargeVector.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "util/MergeCoincidentVertices.h"
#include "platform/NumberText.h"

namespace {

constexpr int64_t kHeaderBytes = 84;
constexpr int64_t kFacetBytes = 50;

using mirvex::BinaryInputFile;

uint32_t ReadUint32LE(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloatLE(const unsigned char* p) {
  const uint32_t bits = ReadUint32LE(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The facet count of the header, or -1 when the file has no full header.
int64_t DeclaredFacetCount(const BinaryInputFile& file) {
  unsigned char header[kHeaderBytes];
  if (file.ReadAt(0, header, kHeaderBytes) != kHeaderBytes) return -1;
  return static_cast<int64_t>(ReadUint32LE(header + 80));
}

}  // namespace

bool StlReader::IsAscii(bool& ascii) {
  BinaryInputFile file(LineReader.FileName);
  if (!file.IsOpen()) return false;
  char head[512] = {};
  file.ReadAt(0, head, sizeof head);
  int breaks = 0;
  for (char c : head) breaks += (c == '\r' || c == '\n');
  ascii = breaks > 2;
  return true;
}

bool StlReader::ReadAscii() {
  AsciiVertices.clear();
  BinaryVertices.clear();
  if (!LineReader.Open()) return false;
  LineReader.Rewind();
  mirvex::ReserveLarge(AsciiVertices, mirvex::LineCountBound(LineReader.Buffer, LineReader.Size) * 3);
  std::vector<std::string_view> tokens;
  const mirvex::SeparatorSet& blanks = mirvex::WhiteSpaceSet();
  while (LineReader.ReadLine()) {
    const std::string_view line = LineReader.CurrentLine;
    if (line.size() <= 3) continue;
    // Only "vertex" lines count; look at the first word before splitting.
    size_t i = 0;
    while (i < line.size() && blanks.Contains(line[i])) ++i;
    if (line.compare(i, 6, "vertex") != 0 || (i + 6 < line.size() && !blanks.Contains(line[i + 6]))) continue;
    if (mirvex::SplitTokens(line, blanks, tokens) < 4) continue;
    mirvex::GrowLarge(AsciiVertices, 3);
    for (int k = 1; k <= 3; ++k) AsciiVertices.push_back(mirvex::ParseDoubleC(tokens[static_cast<size_t>(k)]));
  }
  LineReader.Close();
  return !AsciiVertices.empty();
}

bool StlReader::FitsBinaryLayout() {
  BinaryInputFile file(LineReader.FileName);
  const int64_t size = file.Size();
  const int64_t count = DeclaredFacetCount(file);
  return count > 0 && size >= kHeaderBytes + kFacetBytes * count;
}

bool StlReader::ReadBinary() {
  AsciiVertices.clear();
  BinaryVertices.clear();
  BinaryInputFile file(LineReader.FileName);
  if (!file.IsOpen()) return false;
  const int64_t size = file.Size();
  int64_t count = DeclaredFacetCount(file);
  if (count <= 0 || size < kHeaderBytes) return false;
  // Only the whole facets the file holds.
  count = std::min(count, (size - kHeaderBytes) / kFacetBytes);
  if (count <= 0) return false;
  mirvex::ReserveLarge(BinaryVertices, static_cast<size_t>(count) * 9);
  BinaryVertices.resize(static_cast<size_t>(count) * 9);

  constexpr int64_t kBlockFacets = 1 << 16;
  std::vector<unsigned char> block(static_cast<size_t>(std::min(count, kBlockFacets) * kFacetBytes));
  float* out = BinaryVertices.data();
  for (int64_t first = 0; first < count; first += kBlockFacets) {
    const int64_t n = std::min(kBlockFacets, count - first);
    const int64_t bytes = n * kFacetBytes;
    const int64_t got = file.ReadAt(kHeaderBytes + first * kFacetBytes, block.data(), bytes);
    const int64_t whole = got / kFacetBytes;  // the file may have shrunk meanwhile
    for (int64_t k = 0; k < whole; ++k) {
      const unsigned char* facet = block.data() + k * kFacetBytes + 12;  // past the normal
      for (int v = 0; v < 9; ++v) *out++ = ReadFloatLE(facet + 4 * v);
    }
    if (whole < n) {
      BinaryVertices.resize(static_cast<size_t>(first + whole) * 9);
      break;
    }
  }
  return !BinaryVertices.empty();
}

bool StlReader::Read() {
  bool ascii = false;
  if (!IsAscii(ascii)) return false;
  try {
    bool ok = false;
    if (ascii) {
      ok = ReadAscii();
      // A text file with no vertex line is not binary data either, unless the
      // binary layout accounts for its size.
      if (!ok && FitsBinaryLayout()) ok = ReadBinary();
    } else {
      ok = ReadBinary();
    }
    return ok && Weld();
  } catch (const std::bad_alloc&) {
    AsciiVertices.clear();
    BinaryVertices.clear();
    Points.clear();
    Triangles.clear();
    return false;
  }
}

bool StlReader::Weld() {
  Points.clear();
  Triangles.clear();
  std::vector<int32_t> newIndex;
  bool ok = false;
  if (!BinaryVertices.empty()) {
    std::vector<float> kept;
    ok = MergeCoincidentPoints(BinaryVertices.data(), BinaryVertices.size() / 3, kept, newIndex, BoundingBox);
    if (ok) {
      std::vector<float>().swap(BinaryVertices);
      mirvex::ReserveLarge(Points, kept.size());
      Points.assign(kept.begin(), kept.end());
    }
  } else if (!AsciiVertices.empty()) {
    ok = MergeCoincidentPoints(AsciiVertices.data(), AsciiVertices.size() / 3, Points, newIndex, BoundingBox);
    if (ok) std::vector<double>().swap(AsciiVertices);
  }
  if (!ok) return false;
  // Corner i of triangle t is input vertex 3t + i.
  newIndex.resize(newIndex.size() / 3 * 3);
  Triangles = std::move(newIndex);
  return !Points.empty();
}

bool StlReader::StoreToMesh(CGeometry& mesh) {
  ModelData& model = mesh.Model;
  if (Points.empty() || Triangles.empty()) return false;
  std::vector<ElementRecord> elements;
  try {
    mirvex::ReserveLarge(elements, Triangles.size() / 3);
    elements.resize(Triangles.size() / 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (size_t t = 0; t < elements.size(); ++t) {
    ElementRecord& e = elements[t];
    e.Type = 20;
    for (int i = 0; i < 3; ++i) e.Node[i] = Triangles[3 * t + static_cast<size_t>(i)];
  }
  if (!mirvex::StorePoints(model, std::move(Points))) return false;
  if (!mirvex::StoreElements(model, std::move(elements))) return false;
  std::copy(BoundingBox, BoundingBox + 6, model.Points.BoundingBox);
  return true;
}
