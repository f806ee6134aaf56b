#pragma once
// Drawings named by FormatType 300 tables, read once per file while the cache
// lives: a document that names one drawing in many tables reads it once, and
// every further table gets a copy, up to a point budget. The last table
// expected to name a drawing takes the one read, so a drawing named once is
// held once. Copies the tables yet to come would take past the byte budget
// refuse the document at its first table naming the drawing, before any is
// made.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "DataSetContent.h"

class CadDrawingCache {
 public:
  CadDrawingCache();
  ~CadDrawingCache();
  CadDrawingCache(const CadDrawingCache&) = delete;
  CadDrawingCache& operator=(const CadDrawingCache&) = delete;

  // As ReadNamedCadFile: the drawing `content.SourcePath` names into the
  // content, read the first time it is named (with the content's shading)
  // and copied after. A file that could not be read is not tried again.
  // False when it can't be had, with `overBudget` set when the copies would
  // hold more points than the budget (CopyPointBudget).
  bool Take(DataSetContent& content, mirvex::Language language, bool& overBudget);
  // One more table will ask for the drawing at `path` (as Take finds it).
  void Expect(const std::string& path) { ++expected_[path]; }
  // The points the copies may hold together.
  int64_t PointBudget() const { return CopyPointBudget(readPoints_); }
  // Set when the copies a drawing's tables would need passed the byte
  // budget: the drawing, how many tables name it and the budget in MB.
  struct Refusal {
    std::string Path;
    int64_t Tables = 0;
    int64_t BudgetMiB = 0;
  };
  const Refusal* Refused() const { return refused_.Tables > 0 ? &refused_ : nullptr; }

 private:
  // A failed read keeps a null drawing.
  std::map<std::pair<std::string, int>, std::unique_ptr<DataSetContent>> drawings_;
  std::map<std::string, int64_t> expected_;  // tables yet to ask, by path
  int64_t readPoints_ = 0;  // of the distinct drawings read
  int64_t heldPoints_ = 0;  // of the copies handed out
  int64_t readBytes_ = 0;   // CopyCostBytes of the distinct drawings read
  int64_t heldBytes_ = 0;   // of the copies handed out
  Refusal refused_;
};
