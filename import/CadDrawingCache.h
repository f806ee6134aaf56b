#pragma once
// Drawings named by FormatType 300 tables, read once per file while the cache
// lives: a document that names one drawing in many tables, however each
// spells or links it, reads it once, and every further table gets a copy.
// The last table expected to name a drawing takes the one read, so a drawing
// named once is held once. Everything the drawings and their copies take
// stays within one ceiling for the document (LoadCeiling): a drawing whose
// tables would pass it refuses the document at its first table, before any
// copy is made.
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
  // False when it can't be had, with the read's reason in `why`; Refused()
  // tells when the ceiling was the reason.
  bool Take(DataSetContent& content, mirvex::Language language, ReadStatus& why);
  // The document's own bytes, for the ceiling.
  void AddInput(int64_t bytes) { ledger_.AddInput(bytes); }
  // One more table will ask for the drawing at `path` (as Take finds it).
  void Expect(const std::string& path);
  // Set when the drawing's tables would pass the ceiling: the drawing, how
  // many tables name it and the ceiling in MiB.
  struct Refusal {
    std::string Path;
    int64_t Tables = 0;
    int64_t CeilingMiB = 0;
  };
  const Refusal* Refused() const { return refused_.Tables > 0 ? &refused_ : nullptr; }

 private:
  struct Drawing {
    std::unique_ptr<DataSetContent> Content;  // null: the read failed
    ReadStatus Why;
  };
  std::map<std::pair<std::string, int>, Drawing> drawings_;
  std::map<std::string, int64_t> expected_;  // tables yet to ask, by file
  LoadLedger ledger_;
  Refusal refused_;
};
