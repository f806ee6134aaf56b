#include "CadDrawingCache.h"

#include <new>

#include "DataReadDispatch.h"

CadDrawingCache::CadDrawingCache() = default;

CadDrawingCache::~CadDrawingCache() = default;

bool CadDrawingCache::Take(DataSetContent& content, mirvex::Language language, bool& overBudget) {
  overBudget = false;
  if (refused_.Tables > 0) return false;
  const auto key = std::make_pair(content.SourcePath, content.SurfaceNormalShadeType);
  auto found = drawings_.find(key);
  const bool first = found == drawings_.end();
  if (first) {
    auto drawing = std::make_unique<DataSetContent>();
    const bool read = ReadCadDrawing(content.SourcePath, content.SurfaceNormalShadeType, language, *drawing);
    found = drawings_.emplace(key, read ? std::move(drawing) : nullptr).first;
    if (read) {
      readPoints_ += found->second->Model.Meshes.TotalPointCount;
      const int64_t cost = CopyCostBytes(found->second->Model);
      readBytes_ += cost;
      auto named = expected_.find(content.SourcePath);
      const int64_t tables = named != expected_.end() ? named->second : 0;
      if (tables > 1 && heldBytes_ + (tables - 1) * cost > CopyByteBudget(readBytes_)) {
        refused_ = {content.SourcePath, tables, CopyByteBudget(readBytes_) >> 20};
        drawings_.clear();
        overBudget = true;
        return false;
      }
    }
  }
  auto uses = expected_.find(content.SourcePath);
  const bool last = uses != expected_.end() && --uses->second <= 0;
  DataSetContent* kept = found->second.get();
  if (!kept) return false;
  const int64_t points = kept->Model.Meshes.TotalPointCount;
  if (!first && heldPoints_ + points > PointBudget()) {
    overBudget = true;
    return false;
  }
  if (!first) {
    heldPoints_ += points;
    heldBytes_ += CopyCostBytes(kept->Model);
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
  if (first) copy->Notes = kept->Notes;
  TakeCadDrawing(content, *copy);
  return true;
}
