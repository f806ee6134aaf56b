/*
 * Splits each line into tokens, takes the last three as coordinates and hands the collected points
 * to a mesh. Read has to run before StoreToMesh, which gives Points away; ReadPointsData leaves
 * both to StoreReaderMesh.
 */
#include "XyzReader.h"

#include "DataSetContent.h"
#include <algorithm>
#include <new>

#include "util/LargeVector.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "util/TextLineReader.h"
#include "platform/NumberText.h"

bool ParseXyzLine(std::string_view line, double point[3]) {
  if (line.empty() || line[0] == '#') return false;
  static const mirvex::SeparatorSet separators(" \t\r\n\v\f,");
  thread_local std::vector<std::string_view> tokens;
  const size_t count = mirvex::SplitTokens(line, separators, tokens);
  if (count != 3 && count != 4) return false;
  // "P1 1.5 2 3" has 4 tokens, so the coordinates start at token 1; with 3 tokens they start at 0.
  const size_t first = count - 3;  // a leading name or number is skipped
  bool anyNumber = false;
  for (size_t i = 0; i < 3; ++i) {
    const std::string_view t = tokens[first + i];
    const char* stop = nullptr;
    point[i] = mirvex::ParseDoubleC(t.data(), t.data() + t.size(), &stop);
    // One token that starts with a number is enough to keep the line.
    if (stop != t.data()) anyNumber = true;
  }
  return anyNumber;
}

bool XyzReader::Read() {
  Points.clear();
  Status.Reset();
  TextLineReader reader;
  reader.FileName = FilePath;
  if (!reader.Open()) return Status.Fail(ReadFailure::OpenFailed);
  // Counts header and comment lines too, so it may reserve more than the points need.
  mirvex::ReserveLarge(Points, mirvex::LineCountBound(reader.Data()) * 3);
  double p[3];
  while (reader.ReadLine()) {
    if (!ParseXyzLine(reader.CurrentLine, p)) continue;
    mirvex::GrowLarge(Points, 3);
    Points.insert(Points.end(), p, p + 3);
  }
  return true;
}

bool XyzReader::StoreToMesh(CGeometry& mesh) {
  ModelData& model = mesh.Model;
  // Points is spent after the move.
  if (!mirvex::StorePoints(model, std::move(Points))) return Status.Fail(ReadFailure::NoXyzPoints);
  return true;
}

bool ReadPointsData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  XyzReader reader;
  reader.FilePath = request.Path;
  return StoreReaderMesh(reader, content, result, ReadFailure::NoXyzPoints);
}
