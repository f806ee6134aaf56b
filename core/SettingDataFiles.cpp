#include "SettingDataFiles.h"

#include <algorithm>
#include <new>
#include <utility>

#include "CGraphDrawCore.h"
#include "files/CSettingTextReader.h"
#include "import/DataSetContent.h"
#include "import/FailureMessage.h"
#include "import/FileFormats.h"
#include "import/ReadFailure.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"

struct SettingDataFiles::File {
  std::string Stored;  // as the settings file first names it
  std::string Path;    // where it was found
  bool Tried = false;
  bool Missing = false;
  bool Read = false;
  int Expected = 0;
  int Used = 0;
  std::unique_ptr<DataSetContent> Content;
  bool HasTail = false;
  std::vector<std::string> Tail;  // the settings after a table
  std::vector<std::string> Why;   // what its read or load said
  std::vector<int> LeftOut;       // numbers of the data sets left out
};

namespace {

// "3" or "3, 5, 9" (the first ten, then how many more).
std::string Numbers(const std::vector<int>& numbers) {
  constexpr size_t kNamed = 10;
  std::string out;
  for (size_t i = 0; i < numbers.size() && i < kNamed; ++i) {
    if (i) out += ", ";
    out += std::to_string(numbers[i]);
  }
  if (numbers.size() > kNamed) out += " (+" + std::to_string(numbers.size() - kNamed) + ")";
  return out;
}

}  // namespace

SettingDataFiles::SettingDataFiles(CGraphDrawCore& core, std::string settingPath)
    : core_(core), settingPath_(std::move(settingPath)) {
  ledger_.AddInputFile(settingPath_);
}

SettingDataFiles::~SettingDataFiles() = default;

SettingDataFiles::File& SettingDataFiles::FileOf(const std::string& stored) {
  const std::string found = FindStoredFile(stored, settingPath_);
  const bool exists = !found.empty() && FileExists(found, false);
  // One file under every name and link that reaches it.
  std::unique_ptr<File>& slot = files_[FileKey(exists ? found : stored)];
  if (!slot) {
    slot = std::make_unique<File>();
    slot->Stored = stored;
    slot->Path = exists ? found : stored;
    slot->Missing = !exists;
    order_.push_back(slot.get());
    // Each distinct file's bytes count once towards the ceiling.
    if (exists) ledger_.AddInputFile(found);
  }
  return *slot;
}

void SettingDataFiles::Expect(const std::string& stored) {
  // Past the bound the file is refused whole: no need to look further.
  if (++expected_ > kMaxDataSets) return;
  ++FileOf(stored).Expected;
}

void SettingDataFiles::ReadFile(File& f) {
  if (f.Tried || f.Missing || refused_.Code != FailureCode::None) return;
  f.Tried = true;
  ++filesRead_;
  try {
    f.Content = std::make_unique<DataSetContent>();
    // Read as a load reads it, into the defaults of a new data set.
    CShapeData fresh;
    fresh.Language = core_.Language;
    f.Read = fresh.ReadContent(f.Path, true, true, *f.Content, f.Why);
    if (f.Read && core_.ReadCsvSettingDataFlg && IsFileFormat(f.Path, FileFormatId::Table)) {
      CSettingTextReader tail;
      tail.FileName = f.Path;
      f.HasTail = tail.LoadLinesFromFirstSection();
      if (f.HasTail) f.Tail = std::move(tail.Lines);
    }
  } catch (const std::bad_alloc&) {
    f.Read = false;
    f.Why.push_back(ReadFailureMessage(ReadStatus(ReadFailure::OutOfMemory), f.Path, core_.Language));
  }
  if (!f.Read) {
    f.Content.reset();
    return;
  }
  // Every data set naming the file holds what was read: all of them fit,
  // or the settings file is refused now.
  const int64_t sets = std::max(f.Expected, 1);
  const int64_t cost = LoadCostBytes(f.Content->Model);
  if (!ledger_.Hold(sets, cost)) {
    refused_ = FailureReason(FailureCode::SettingLoadCeiling, GetFileName(f.Path) + "\n" + std::to_string(sets) +
                                                                  "\n" + std::to_string(ledger_.CeilingMiB()));
    f.Content.reset();
  }
}

bool SettingDataFiles::ReadAll() {
  for (File* f : order_) ReadFile(*f);
  return refused_.Code == FailureCode::None;
}

bool SettingDataFiles::Load(const std::string& stored) {
  const int number = ++number_;
  File& f = FileOf(stored);
  auto leaveOut = [&](std::vector<int>& list) {
    list.push_back(number);
    ++leftOut_;
    return false;
  };
  ReadFile(f);
  if (refused_.Code != FailureCode::None) return leaveOut(f.LeftOut);
  if (f.Missing || !f.Read || !f.Content) return leaveOut(f.LeftOut);
  ++f.Used;
  // The last data set expected to name the file takes what was read.
  std::unique_ptr<DataSetContent> own;
  const bool last = f.Expected > 0 && f.Used >= f.Expected;
  if (!last) {
    own = CopyDataSetContent(*f.Content);
    if (!own) {
      f.Why.push_back(ReadFailureMessage(ReadStatus(ReadFailure::OutOfMemory), f.Path, core_.Language));
      return leaveOut(f.LeftOut);
    }
  }
  std::vector<std::string> why;
  if (!core_.LoadReadDataFile(f.Path, own ? *own : *f.Content, f.HasTail ? &f.Tail : nullptr, &why)) {
    if (f.LeftOut.empty()) f.Why.insert(f.Why.end(), why.begin(), why.end());
    if (last) f.Content.reset();
    return leaveOut(f.LeftOut);
  }
  if (last) f.Content.reset();
  return true;
}

void SettingDataFiles::AppendMessages(std::vector<std::string>& out) const {
  const std::string name = GetFileName(settingPath_);
  const mirvex::Language language = core_.Language;
  for (const File* f : order_) {
    // A data set that names no file has nothing to name here.
    if (f->Stored.empty()) continue;
    if (f->LeftOut.empty()) {
      // A read that succeeded may name what it left out of a drawing.
      out.insert(out.end(), f->Why.begin(), f->Why.end());
      continue;
    }
    const char* key = f->Missing ? "SettingDataFileMissing" : "SettingDataFileUnreadable";
    out.push_back(mirvex::UiText(language, key, {name, f->Stored, Numbers(f->LeftOut)}));
    if (!f->Missing) out.insert(out.end(), f->Why.begin(), f->Why.end());
  }
}
