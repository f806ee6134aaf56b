/*
 * Gives a table the drawing it names, as a copy of one kept read or, for the last table expected,
 * as that read itself. Expect counts the tables per file and raises the ledger's ceiling, so a
 * document's calls to it belong before its first Take. Take counts down again, and one refusal
 * fails every later Take.
 */
#include "CadDrawingCache.h"

#include <new>

#include "DataReadDispatch.h"
#include "util/StringHelpers.h"

CadDrawingCache::CadDrawingCache() = default;

CadDrawingCache::~CadDrawingCache() = default;

void CadDrawingCache::Expect(const std::string& path) {
  // Each distinct file's bytes count once towards the ceiling.
  if (expected_[FileKey(path)]++ == 0) ledger_.AddInputFile(path);
}

bool CadDrawingCache::Take(DataSetContent& content, mirvex::Language language, ReadStatus& why) {
  if (refused_.Tables > 0) return false;
  const std::string file = FileKey(content.SourcePath);
  const auto key = std::make_pair(file, content.SurfaceNormalShadeType);
  auto found = drawings_.find(key);
  const bool first = found == drawings_.end();
  auto uses = expected_.find(file);
  if (first) {
    Drawing drawing;
    drawing.Content = std::make_unique<DataSetContent>();
    // A failed read is stored too, with null Content and its reason, so later tables fail without
    // another read.
    if (!ReadCadDrawing(content.SourcePath, content.SurfaceNormalShadeType, language, *drawing.Content,
                        &drawing.Why))
      drawing.Content.reset();
    if (drawing.Content) {
      // Every table naming the drawing holds it: all of them fit, or the
      // document is refused now.
      const int64_t tables = uses != expected_.end() && uses->second > 1 ? uses->second : 1;
      const int64_t cost = LoadCostBytes(drawing.Content->Model);
      if (!ledger_.Hold(tables, cost)) {
        refused_ = {content.SourcePath, tables, ledger_.CeilingMiB()};
        drawings_.clear();
        return false;
      }
    }
    found = drawings_.emplace(key, std::move(drawing)).first;
  }
  // With three tables expected, the count goes from 3 to 0: two copies, then the kept read moves
  // out.
  const bool last = uses == expected_.end() || --uses->second <= 0;
  DataSetContent* kept = found->second.Content.get();
  if (!kept) {
    why = found->second.Why;
    return false;
  }
  if (last) {
    // What the read had to say, the first table alone says.
    if (!first) kept->Notes.clear();
    TakeCadDrawing(content, *kept);
    drawings_.erase(found);
    return true;
  }
  std::unique_ptr<DataSetContent> copy = CopyDataSetContent(*kept);
  if (!copy) throw std::bad_alloc();
  // The copy comes without notes, so the first table's are put back here.
  if (first) copy->Notes = kept->Notes;
  TakeCadDrawing(content, *copy);
  return true;
}
