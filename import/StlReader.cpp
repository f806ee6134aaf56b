/*
 * Reads a triangle mesh from an STL file, text or binary, and hands it to the program's mesh
 * model. Read picks the form and fills one of two corner arrays; Weld then merges equal corners
 * into Points and Triangles and releases that array. StoreToMesh comes last and moves the points
 * out, so it needs a successful Read before it and serves one store per Read. The methods that
 * look at the file each open it anew, so they share only the file name and can be called alone.
 */
#include "StlReader.h"

#include "DataSetContent.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>


#include "BinaryInputFile.h"
#include "util/LargeVector.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "util/MergeCoincidentVertices.h"
#include "platform/NumberText.h"

namespace {

// 80 bytes of free text, then the facet count in 4 bytes.
constexpr int64_t kHeaderBytes = 84;
// Twelve 4-byte floats (normal and three corners) and 2 trailing bytes: 48 + 2.
constexpr int64_t kFacetBytes = 50;
// Facets a binary file may lack or have beyond its count and still be read
// as binary (writers that pad, a copy cut short).
constexpr int64_t kFacetSlack = 4;

using mirvex::BinaryInputFile;

uint32_t ReadUint32LE(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadFloatLE(const unsigned char* p) {
  const uint32_t bits = ReadUint32LE(p);
  float value;
  // Copying the bits avoids an aliasing cast; facets of 50 bytes also leave the floats unaligned
  // in the buffer.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The facet count of the header, or -1 when the file has no full header.
int64_t DeclaredFacetCount(const BinaryInputFile& file) {
  unsigned char header[kHeaderBytes];
  if (file.ReadAt(0, header, kHeaderBytes) != kHeaderBytes) return -1;
  // Widened to 64 bits, so a huge unsigned count stays positive and can't be mistaken for -1.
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
  // Only a hint: a binary file may hold these byte values too, and Read then relies on ReadAscii
  // finding no corner.
  ascii = breaks > 2;
  return true;
}

bool StlReader::ReadAscii() {
  AsciiVertices.clear();
  BinaryVertices.clear();
  if (!LineReader.Open()) return Status.Fail(ReadFailure::OpenFailed);
  LineReader.Rewind();
  // Words, not lines: some writers put a whole solid on one line. Every
  // "vertex" followed by three numbers is a corner.
  const mirvex::SeparatorSet& blanks = mirvex::WhiteSpaceSet();
  std::string_view text;
  std::string streamed;
  if (!LineReader.Data().empty()) {
    text = LineReader.Data().substr(static_cast<size_t>(LineReader.Position));
  } else {
    while (LineReader.ReadLine()) {
      streamed += LineReader.CurrentLine;
      // Puts back a break between lines, or the last word of one would run into the first of the
      // next.
      streamed += '\n';
    }
    text = streamed;
  }
  size_t i = 0;
  const size_t n = text.size();
  auto nextWord = [&](std::string_view& word) {
    while (i < n && blanks.Contains(text[i])) ++i;
    const size_t start = i;
    while (i < n && !blanks.Contains(text[i])) ++i;
    word = text.substr(start, i - start);
    return !word.empty();
  };
  std::string_view word;
  while (nextWord(word)) {
    if (word != "vertex") continue;
    double corner[3];
    int k = 0;
    // Example: in "vertex 1 2 vertex 3 4 5" the third number fails on the second "vertex".
    // Resuming right after the first one lets the second still give its corner.
    const size_t resume = i;
    for (; k < 3 && nextWord(word); ++k) {
      const char* stop = nullptr;
      corner[k] = mirvex::ParseDoubleC(word.data(), word.data() + word.size(), &stop);
      // The number must use up its whole word, so "1.5x" is refused.
      if (stop != word.data() + word.size()) break;
    }
    if (k < 3) {
      i = resume;  // no corner: the words after it are read as usual
      continue;
    }
    mirvex::GrowLarge(AsciiVertices, 3);
    AsciiVertices.insert(AsciiVertices.end(), corner, corner + 3);
  }
  // Closed only now, since the text may be a view into the reader's own memory.
  LineReader.Close();
  return !AsciiVertices.empty();
}

bool StlReader::StartsWithSolid() {
  BinaryInputFile file(LineReader.FileName);
  char head[64] = {};
  const int64_t n = file.ReadAt(0, head, sizeof head);
  int64_t i = 0;
  while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
  // Case matters, and a longer first word such as "solid_part" passes as well.
  return n - i >= 5 && std::memcmp(head + i, "solid", 5) == 0;
}

bool StlReader::FitsBinaryLayout() {
  BinaryInputFile file(LineReader.FileName);
  const int64_t size = file.Size();
  const int64_t count = DeclaredFacetCount(file);
  if (count <= 0 || size < kHeaderBytes) return false;
  const int64_t present = (size - kHeaderBytes) / kFacetBytes;
  // With a count of 12, a file of 684 bytes holds (684 - 84) / 50 = 12 facets; 8 to 16 would be
  // accepted. Bytes short of a whole facet are ignored by the division.
  return present >= count - kFacetSlack && present <= count + kFacetSlack;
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
  // Nine floats per facet, sized up front so the loop below can write through a plain pointer.
  BinaryVertices.resize(static_cast<size_t>(count) * 9);

  // Reading 65536 facets at a time bounds the raw buffer to about 3.3 MB whatever the file size.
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
      // Cuts off the zero-filled rest, which would otherwise become triangles at the origin.
      BinaryVertices.resize(static_cast<size_t>(first + whole) * 9);
      break;
    }
  }
  return !BinaryVertices.empty();
}

bool StlReader::Read() {
  Status.Reset();
  bool ascii = false;
  if (!IsAscii(ascii)) return Status.Fail(ReadFailure::OpenFailed);
  // Text first when it looks like text or starts with "solid"; binary only
  // when its size agrees with the facet count in its header.
  bool ok = (ascii || StartsWithSolid()) && ReadAscii();
  // Also catches a binary file whose header text starts with "solid", once the text pass has found
  // no corner.
  if (!ok && FitsBinaryLayout()) ok = ReadBinary();
  if (!ok) return Status.Fail(ReadFailure::NoStlFacets);
  return Weld() || Status.Fail(ReadFailure::NoStlFacets);
}

bool StlReader::Weld() {
  Points.clear();
  Triangles.clear();
  // Maps each input corner to its welded point: two triangles sharing an edge have six corners but
  // four points, so two of those appear twice here.
  std::vector<int32_t> newIndex;
  bool ok = false;
  if (!BinaryVertices.empty()) {
    std::vector<float> kept;
    ok = MergeCoincidentPoints(BinaryVertices.data(), BinaryVertices.size() / 3, kept, newIndex, BoundingBox);
    if (ok) {
      // Swapping with an empty vector frees the memory, which clear() would not, before the points
      // are allocated as doubles.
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
  // Corners left over from an incomplete last facet are gone by now: seven corners give two
  // triangles.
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
    // The model hasn't been touched yet, so running out of memory here leaves the mesh as it was.
    return false;
  }
  for (size_t t = 0; t < elements.size(); ++t) {
    ElementRecord& e = elements[t];
    e.Type = kElementTriangle;
    for (int i = 0; i < 3; ++i) e.Node[i] = Triangles[3 * t + static_cast<size_t>(i)];
  }
  if (!mirvex::StorePoints(model, std::move(Points))) return false;
  if (!mirvex::StoreElements(model, std::move(elements))) return false;
  std::copy(BoundingBox, BoundingBox + 6, model.Points.BoundingBox);
  return true;
}

bool IsBinaryStl(const std::string& path) {
  StlReader reader;
  reader.LineReader.FileName = path;
  return reader.FitsBinaryLayout();
}

bool ReadStlData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  StlReader reader;
  reader.LineReader.FileName = request.Path;
  return StoreReaderMesh(reader, content, result, ReadFailure::NoStlFacets);
}
