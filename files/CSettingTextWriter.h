#pragma once
// The writer of the settings text: a list of complete lines, each ending in
// "\n", filled one key line at a time with the fixed number formats, and
// written to a file with CR LF line ends. One writer serves one operation.
#include <cstdint>
#include <string>
#include <vector>

#include "DrawSettingBlock.h"
#include "import/SaveFailure.h"

namespace mirvex {
class SafeFileWriter;
}

class CShapeData;
class ContourLegendList;
class CScalePlaneDraw;
class ContourLegend;
class GroupList;
class MemoData;
class ScaleSetting;
class SelectMarkerStyle;
struct SelectDataEntry;
class SectionLineList;
struct SectionLineData;

class CSettingTextWriter {
 public:
  void AddSectionName(const std::string& section);  // "[section]"
  void AddIntLine(const std::string& key, int32_t value);
  void AddLongLine(const std::string& key, int32_t value);
  void AddFlagLine(const std::string& key, bool value);
  // "%e" when |value| is below 0.00001 (zero included) or above 100000,
  // else "%f".
  void AddRealLine(const std::string& key, double value);
  void AddDouble2Line(const std::string& key, double a, double b);
  void AddDouble3Line(const std::string& key, const double value[3]);
  void AddDouble4Line(const std::string& key, const double value[4]);
  void AddIntPairLine(const std::string& key, int32_t a, int32_t b);
  void AddStringLine(const std::string& key, const std::string& value);
  void AddCharStringLine(const std::string& key, const char* value);
  // The integers separated by one blank; an empty list gives "key=".
  void AddIntListLine(const std::string& key, const std::vector<int32_t>& values);

  // Block builders: each empties the list, then appends its sections.
  // The graph sections of one data set.
  void AddGraphDrawLines(const CShapeData& data);
  // [Group], then one [ContourData] per legend.
  void BuildGroupSettingLines(const GroupList& groups, const ContourLegendList& legends);

  // The [SectionLine] sections of every line (a negative group) or of the
  // lines of one group.
  void BuildSectionLineSettingLines(int group, const SectionLineList& list);
  // Appends one [SectionLine] section.
  void AddSectionLineLines(const SectionLineData& line);
  // The "#DrawSetting" sections.
  void BuildDrawSettingLines(const DrawSettingSources& sources);
  // Append one [MemoData] section, and the key lines of one axis.
  void AddMemoLines(const MemoData& memo);
  void AddScaleLines(const ScaleSetting& scale);
  void AddScalePlaneLines(const CScalePlaneDraw& plane);
  // The [SelectMarker] section, its section line included.
  void AddSelectMarkerLines(const SelectMarkerStyle& marker);
  // Appends (without emptying the list) the [SelectData] section; nothing
  // for no entries.
  void AddSelectDataLines(const std::vector<SelectDataEntry>& entries);

  // The sections of one legend.
  void AddContourLines(const ContourLegend& legend);

  // Writes the lines to FilePath through a safe save, each "\n" as CR LF.
  // False for an empty list or path, or when any write fails (the old file
  // then stays), with the reason in `status` when given.
  bool WriteLines(SaveStatus* status = nullptr) const;
  // The lines with CR LF line ends onto an open file (its Commit reports a
  // failed write).
  void WriteLinesTo(mirvex::SafeFileWriter& out) const;

  std::vector<std::string> Lines;
  std::string FilePath;
};

// True when every settings line (one "\n" at its end) reads back as written:
// one line of UTF-8 text whose key and value the reader takes whole.
// Otherwise false, with the value that holds a line break or bytes that are
// no UTF-8, or the key of a value too long, in the status.
bool SettingLinesFit(const std::vector<std::string>& lines, SaveStatus& status);

// The shortest text that reads back to the same double ("0.4", "1e-05").
std::string ShortestSettingReal(double value);
// The real in the settings text's format (no key, no line feed).
std::string FormatSettingReal(double value);
