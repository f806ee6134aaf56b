#include "CSettingTextWriter.h"

#include <cmath>

#include "platform/NumberText.h"
#include "platform/SafeFileWriter.h"

using mirvex::FormatC;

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

void CSettingTextWriter::AddCharStringLine(const std::string& key, const char* value) {
  AddStringLine(key, value ? value : "");
}

void CSettingTextWriter::AddIntListLine(const std::string& key, const std::vector<int32_t>& values) {
  std::string line = key + "=";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) line += ' ';
    line += FormatC("%ld", static_cast<long>(values[i]));
  }
  Lines.push_back(line + "\n");
}

bool CSettingTextWriter::WriteLines(SaveStatus* status) const {
  SaveStatus scratch;
  SaveStatus& s = status ? *status : scratch;
  if (FilePath.empty()) return s.Fail(SaveFailure::NoPath);
  if (Lines.empty()) return s.Fail(SaveFailure::NothingToSave);
  mirvex::SafeFileWriter out;
  if (!out.Open(FilePath)) return s.Fail(SaveFailure::System, out.ErrorText());
  WriteLinesTo(out);
  if (!out.Commit()) return s.Fail(SaveFailure::System, out.ErrorText());
  return true;
}

void CSettingTextWriter::WriteLinesTo(mirvex::SafeFileWriter& out) const {
  for (const std::string& line : Lines) {
    const bool lf = !line.empty() && line.back() == '\n';
    out.Write(std::string_view(line).substr(0, line.size() - (lf ? 1 : 0)));
    if (lf) out.Write("\r\n");
  }
}

bool SettingLinesFit(const std::vector<std::string>& lines, SaveStatus& status) {
  for (const std::string& line : lines) {
    const size_t end = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
    const size_t at = line.find_first_of("\r\n");
    if (at >= end) continue;
    // Shown with its line breaks as "\n", after the key.
    std::string value = line.substr(0, end);
    value = value.substr(value.find('=') == std::string::npos ? 0 : value.find('=') + 1);
    std::string shown;
    for (char c : value) shown += c == '\n' || c == '\r' ? std::string("\\n") : std::string(1, c);
    return status.Fail(SaveFailure::LineBreak, shown);
  }
  return true;
}
