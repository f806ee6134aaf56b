/*
 * Loads settings text into Lines and answers questions about it by section and key. Loading
 * decodes each non-empty line, then refuses a text whose counts pass the limits. The filters
 * rewrite Lines in place, and the lookups walk it while tracking the current section, which starts
 * at a line beginning with '['. FindLineNumber is the exception: it reads the source again,
 * because Lines has lost the blank lines and so the original numbering.
 */
#include "CSettingTextReader.h"

#include <string_view>

#include "GraphDataBlock.h"
#include "SettingText.h"
#include "platform/TextEncoding.h"

bool CSettingTextReader::LoadLines(bool fromFirstSection) {
  Lines.clear();
  LinesRead = 0;
  Failure = SettingReadFailure();
  if (FileName.empty() || !Open()) {
    Failure.What = FailureCode::OpenFailed;
    return false;
  }
  bool started = !fromFirstSection;
  const std::string_view data = Data();
  if (!started && MemoryMode && !data.empty()) {
    // The rows before the first section (a CSV table) are skipped by a search
    // for a '[' that starts a line, not line by line.
    const int64_t from = Position;
    // For "1,2[3", a line feed and "[A]", searched from 0, the '[' at 3 follows a '2' and is
    // passed; the one at 6 follows the line feed, so reading starts there. Testing `q == from`
    // first accepts a '[' at the very start without looking at the character before it. With no
    // match the position goes to the end.
    int64_t at = from;
    while (at < Size) {
      const size_t p = data.find('[', static_cast<size_t>(at));
      if (p == std::string_view::npos) {
        at = Size;
        break;
      }
      const int64_t q = static_cast<int64_t>(p);
      if (q == from || data[p - 1] == '\n' || data[p - 1] == '\r') {
        at = q;
        break;
      }
      at = q + 1;
    }
    Seek(at);
  }
  std::string line;
  while (GetNextLine(line)) {
    if (line.empty()) continue;
    // Still needed after the search above, which runs only in MemoryMode; otherwise the leading
    // rows are dropped here one by one.
    if (!started && line.front() != '[') continue;
    started = true;
    Lines.push_back(mirvex::DecodeToUtf8(line));
  }
  Close();
  // Counts the lines kept, not those in the source, and keeps its value when the limits below
  // empty Lines.
  LinesRead = Lines.size();
  // A text naming more section lines, memos or selected points than a file
  // may carry is refused before any is built.
  SettingCounts counts;
  counts.Add(Lines);
  std::string limit;
  const FailureCode over = counts.OverLimit(limit);
  if (over != FailureCode::None) {
    Failure.What = over;
    Failure.Detail = limit;
    // Swapping with a temporary releases the memory of the refused text, which clear() need not
    // do.
    std::vector<std::string>().swap(Lines);
    return false;
  }
  return true;
}

// Numbers start at 1 and include blank lines; 0 means not found or not opened. With "[A]", a blank
// line and "x=1", looking for "x=1" in "[A]" gives 3. An empty section matches anywhere, but a
// section header itself is never found.
int64_t CSettingTextReader::FindLineNumber(const std::string& section, const std::string& line) {
  if (FileName.empty() || !Open()) return 0;
  std::string raw, current;
  int64_t number = 0, found = 0;
  while (found == 0 && GetNextLine(raw)) {
    ++number;
    const std::string text = mirvex::DecodeToUtf8(raw);
    if (!text.empty() && text.front() == '[') current = text;
    else if (text == line && (section.empty() || current == section)) found = number;
  }
  Close();
  return found;
}

bool CSettingTextReader::LoadAllLines() { return LoadLines(false); }

bool CSettingTextReader::LoadLinesFromFirstSection() { return LoadLines(true); }

// Keeps the lines for which `keep` returns true, headers included, and drops whatever precedes the
// first header. The section name is copied and `keep` is called before the line is moved, since
// the view points into that line's text.
template <class Keep>
void CSettingTextReader::FilterSectionLines(Keep keep) {
  std::vector<std::string> kept;
  std::string section;
  bool inSection = false;
  for (std::string& raw : Lines) {
    std::string_view line = WithoutLineFeed(raw);
    if (!line.empty() && line.front() == '[') {
      section.assign(line);
      inSection = true;
    }
    if (inSection && keep(section, line)) kept.push_back(std::move(raw));
  }
  Lines.swap(kept);
}

void CSettingTextReader::RemoveSection(const std::string& section) {
  // The header is tested under its own new name, so it goes together with its lines, as do
  // repeated blocks of the same section.
  FilterSectionLines([&section](const std::string& current, std::string_view) { return current != section; });
}

void CSettingTextReader::RemoveSectionKeys(const std::string& section, const std::vector<std::string>& keys) {
  std::string key, value;
  FilterSectionLines([&](const std::string& current, std::string_view line) {
    // Headers, blank lines and lines that do not split into key and value stay; only named keys of
    // this one section go, every occurrence of them.
    if (current != section || line.empty() || line.front() == '[') return true;
    if (!SplitKeyValue(line, key, value)) return true;
    for (const std::string& k : keys)
      if (k == key) return false;
    return true;
  });
}

namespace {

// Sections the readers take key by key without a table, or whose line alone
// builds something (a memo, a section line, a group, a legend).
bool IsUntabledSettingSection(const std::string& section) {
  static const char* const kSections[] = {
      "[ShapeData]",          "[MemoData]", "[ContourColor]", "[ContourToleranceColor]", "[ContourDetailColor]",
      "[ContourDetailValue]", "[Group]",    "[SectionLine]",  "[ContourData]"};
  for (const char* name : kSections)
    if (section == name) return true;
  return false;
}

// The lookups take section and key together, so a known key under a different section does not
// count by itself.
bool IsTabledSettingKey(const std::string& section, const std::string& key) {
  return FindGraphSettingKey(section, key) || FindDrawSettingTargetKey(section, key) ||
         FindDrawSettingKey<ContourLegend>(section, key) || FindDrawSettingKey<CTitleDraw>(section, key) ||
         FindDrawSettingKey<SelectMarkerStyle>(section, key) || FindDrawSettingKey<AxisTriad>(section, key) ||
         FindDrawSettingKey<CBackImageDraw>(section, key) || FindDrawSettingKey<ScaleSetting>(section, key) ||
         FindDrawSettingKey<CScalePlaneDraw>(section, key);
}

}  // namespace

bool CSettingTextReader::HoldsReadSetting() const {
  // A legend block makes a legend of its own.
  bool found = false;
  for (const std::string& line : Lines)
    found = found || WithoutLineFeed(line) == SettingBlockName::kContourSetting;
  // Keys are checked against the tables, while an untabled section counts by its header alone,
  // even with no keys below it.
  WalkSettingSections(
      Lines,
      [&found](const std::string& section, const std::string& key, const std::string&) {
        found = found || IsTabledSettingKey(section, key);
      },
      false, [&found](const std::string& section) { found = found || IsUntabledSettingSection(section); });
  return found;
}

std::string CSettingTextReader::GetSectionValue(const std::string& section, const std::string& key) const {
  std::string current, k, value;
  bool inSection = false;
  for (const std::string& raw : Lines) {
    std::string_view line = WithoutLineFeed(raw);
    if (line.empty()) continue;
    if (line.front() == '[') {
      current.assign(line);
      inSection = true;
      continue;
    }
    // The first match wins, also when the section occurs in several blocks. A key stored with an
    // empty value gives the same result as a missing one.
    if (inSection && current == section && SplitKeyValue(line, k, value) && k == key) return value;
  }
  return std::string();
}
