/*
 * Builds the settings text as a list of complete lines in memory and saves it to disk. The Add
 * functions append lines ending in a bare "\n" to Lines, and the block builders are put together
 * from them. WriteLines turns down a missing path or an empty list, has SettingLinesFit check the
 * lines, and only then opens the output, so a refused text never reaches the file. The CR LF line
 * ends are made in WriteLinesTo.
 */
#include "CSettingTextWriter.h"

#include <cmath>

#include "platform/NumberText.h"
#include "platform/SafeFileWriter.h"
#include "platform/TextEncoding.h"
#include "SettingText.h"

using mirvex::FormatC;

// With "%f" a value such as 0.00000123 would shrink to 0.000001, while "%e" keeps it as
// 1.230000e-06. The two limits themselves still use "%f": 0.00001 gives 0.000010.
std::string FormatSettingReal(double value) {
  const double m = std::fabs(value);
  return FormatC(m < 0.00001 || m > 100000 ? "%e" : "%f", value);
}

void CSettingTextWriter::AddSectionName(const std::string& section) { Lines.push_back("[" + section + "]\n"); }

void CSettingTextWriter::AddIntLine(const std::string& key, int32_t value) {
  Lines.push_back(key + FormatC("=%d\n", value));
}

void CSettingTextWriter::AddLongLine(const std::string& key, int32_t value) {
  Lines.push_back(key + FormatC("=%ld\n", static_cast<long>(value)));
}

void CSettingTextWriter::AddFlagLine(const std::string& key, bool value) { Lines.push_back(key + (value ? "=1\n" : "=0\n")); }

void CSettingTextWriter::AddRealLine(const std::string& key, double value) {
  Lines.push_back(key + "=" + FormatSettingReal(value) + "\n");
}

void CSettingTextWriter::AddDouble2Line(const std::string& key, double a, double b) {
  Lines.push_back(key + FormatC("=%f %f\n", a, b));
}

void CSettingTextWriter::AddDouble3Line(const std::string& key, const double value[3]) {
  Lines.push_back(key + FormatC("=%f %f %f\n", value[0], value[1], value[2]));
}

void CSettingTextWriter::AddDouble4Line(const std::string& key, const double value[4]) {
  Lines.push_back(key + FormatC("=%f %f %f %f\n", value[0], value[1], value[2], value[3]));
}

void CSettingTextWriter::AddIntPairLine(const std::string& key, int32_t a, int32_t b) {
  Lines.push_back(key + FormatC("=%d %d\n", a, b));
}

void CSettingTextWriter::AddStringLine(const std::string& key, const std::string& value) {
  Lines.push_back(key + "=" + value + "\n");
}

// A null pointer gives "key=", because a std::string cannot be built from null.
void CSettingTextWriter::AddCharStringLine(const std::string& key, const char* value) {
  AddStringLine(key, value ? value : "");
}

void CSettingTextWriter::AddIntListLine(const std::string& key, const std::vector<int32_t>& values) {
  std::string line = key + "=";
  for (size_t i = 0; i < values.size(); ++i) {
    // The blank goes before each value but the first, so 3, 5, 8 gives "key=3 5 8" with nothing
    // trailing.
    if (i) line += ' ';
    line += FormatC("%ld", static_cast<long>(values[i]));
  }
  Lines.push_back(line + "\n");
}

bool CSettingTextWriter::WriteLines(SaveStatus* status) const {
  SaveStatus scratch;
  // With no status given, the reason goes into scratch, so the steps below need no null test.
  SaveStatus& s = status ? *status : scratch;
  if (FilePath.empty()) return s.Fail(SaveFailure::NoPath);
  if (Lines.empty()) return s.Fail(SaveFailure::NothingToSave);
  if (!SettingLinesFit(Lines, s)) return false;
  mirvex::SafeFileWriter out;
  if (!out.Open(FilePath)) return s.Fail(SaveFailure::System, out.ErrorText());
  WriteLinesTo(out);
  // WriteLinesTo returns nothing, so a write that failed comes to light here.
  if (!out.Commit()) return s.Fail(SaveFailure::System, out.ErrorText());
  return true;
}

void CSettingTextWriter::WriteLinesTo(mirvex::SafeFileWriter& out) const {
  for (const std::string& line : Lines) {
    const bool lf = !line.empty() && line.back() == '\n';
    // Cuts off the final "\n" to write it again as CR LF. A line without one goes out as it is,
    // with no line end added.
    out.Write(std::string_view(line).substr(0, line.size() - (lf ? 1 : 0)));
    if (lf) out.Write("\r\n");
  }
}

bool SettingLinesFit(const std::vector<std::string>& lines, SaveStatus& status) {
  std::string splitKey, splitValue;
  for (const std::string& line : lines) {
    // The one closing "\n" is left out, so a line break found below lies inside the text.
    const std::string_view text(line.data(), !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size());
    const size_t eq = text.find('=');
    // A section line has no '=', so its key is empty. It is then checked for line breaks and UTF-8
    // but not split.
    const std::string_view key = eq == std::string_view::npos ? std::string_view() : text.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? text : text.substr(eq + 1);
    const bool breaks = text.find_first_of("\r\n") != std::string_view::npos;
    const bool utf8 = mirvex::IsValidUtf8(text);
    // A line the reader would take otherwise is refused here, naming the
    // value with its line breaks and bytes that are no UTF-8 escaped.
    if (breaks || !utf8)
      return status.Fail(breaks ? SaveFailure::LineBreak : SaveFailure::NotUtf8Name, ShownSettingText(value));
    if (!key.empty() && !SplitKeyValue(text, splitKey, splitValue))
      return status.Fail(SaveFailure::ValueTooLong, std::string(key) + "\n" + std::to_string(kSettingValueChars));
  }
  return true;
}
