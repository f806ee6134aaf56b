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
  int64_t Points = 0;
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
    : core_(core), settingPath_(std::move(settingPath)) {}

SettingDataFiles::~SettingDataFiles() = default;

SettingDataFiles::File& SettingDataFiles::FileOf(const std::string& stored) {
  const std::string found = FindStoredFile(stored, settingPath_);
  const bool exists = !found.empty() && FileExists(found, false);
  // One file under every name that reaches it.
  const std::string key = exists ? StoredPathForm(found) : "\n" + stored;
  std::unique_ptr<File>& slot = files_[key];
  if (!slot) {
    slot = std::make_unique<File>();
    slot->Stored = stored;
    slot->Path = exists ? found : stored;
    slot->Missing = !exists;
    order_.push_back(slot.get());
  }
  return *slot;
}

void SettingDataFiles::Expect(const std::string& stored) {
  // Past the bound the file is refused whole: no need to look further.
  if (++expected_ > kMaxDataSets) return;
  ++FileOf(stored).Expected;
}

int64_t SettingDataFiles::PointBudget() const {
  return CopyPointBudget(readPoints_);
}

bool SettingDataFiles::Load(const std::string& stored) {
  const int number = ++number_;
  File& f = FileOf(stored);
  auto leaveOut = [&](std::vector<int>& list) {
    list.push_back(number);
    ++leftOut_;
    return false;
  };
  if (!f.Tried && !f.Missing) {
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
    if (f.Read) {
      f.Points = f.Content->Model.Meshes.TotalPointCount;
      readPoints_ += f.Points;
    } else {
      f.Content.reset();
    }
  }
  if (f.Missing || !f.Read || !f.Content) return leaveOut(f.LeftOut);

  const bool copy = f.Used > 0;
  if (copy && heldPoints_ + f.Points > PointBudget()) return leaveOut(overBudget_);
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
  heldPoints_ += f.Points;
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
  if (!overBudget_.empty())
    out.push_back(mirvex::UiText(language, "SettingDataPointBudget",
                                 {name, Numbers(overBudget_), std::to_string(PointBudget())}));
}
