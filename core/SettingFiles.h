#pragma once
// The settings text applied to and taken from a whole graph: the entry points
// that decide which block goes to which data set, legend and group, and the
// builders of whole settings texts.
#include "files/CSettingTextReader.h"
#include "files/CSettingTextWriter.h"
#include "files/DrawSettingBlock.h"
#include "import/SaveFailure.h"
#include "platform/Language.h"

class CGraphDrawCore;
class CShapeData;
class SettingDataFiles;

// The core's own objects as the draw-setting block reads them, and as it
// writes them.
DrawSettingTargets GetDrawSettingTargets(CGraphDrawCore& core);
DrawSettingSources GetDrawSettingSources(const CGraphDrawCore& core);

// The legend of a group: its legend index counted from the first legend,
// the last one when the list is shorter; none for an invalid group.
ContourLegend* GroupLegend(CGraphDrawCore& core, int group);
const ContourLegend* GroupLegend(const CGraphDrawCore& core, int group);
// The data of the data set at `index`; null when there is none.
CShapeData* DataAt(CGraphDrawCore& core, int index);
const CShapeData* DataAt(const CGraphDrawCore& core, int index);
// The data file that the lines' [GraphDraw] "FileName" names, as stored.
std::string NamedDataFile(const CSettingTextReader& reader);
// Why a settings text was not applied, naming the file and, for a value, its
// key, line and text. `read`: the text was read but held no line.
std::string SettingFailureMessage(CSettingTextReader& reader, bool read, mirvex::Language language);

// Readers: the reader's FileName names the file. All return false when the
// file cannot be read or a value does not convert.
// A settings file, plain or blocked, for one data set or (negative index)
// for all of them; into an empty graph its data files are loaded through
// `files` (its own when none is given): a data set whose file can't be had
// is left out alone, and too many data sets refuse the file.
bool ReadSettingFile(CSettingTextReader& reader, int index, CGraphDrawCore& core,
                     SettingDataFiles* files = nullptr);
// The settings after the table of a one-data CSV file; the data set keeps
// its group.
bool ReadSettingTextForData(CSettingTextReader& reader, int index, CGraphDrawCore& core);
// The same for those settings read already (`lines`, as LoadLinesFromFirstSection leaves them).
bool ApplySettingTextForData(CSettingTextReader& reader, const std::vector<std::string>& lines, int index,
                             CGraphDrawCore& core);
// Only the graph sections, for one data set.
bool ReadDataSettingFile(CSettingTextReader& reader, int index, CGraphDrawCore& core);
// A settings file without its graph data blocks.
bool ReadDrawSettingFile(CSettingTextReader& reader, CGraphDrawCore& core);
// The draw sections of the default settings file.
bool ReadDefaultSettingFile(CSettingTextReader& reader, CGraphDrawCore& core);

// Builders. The common blocks, written to the writer's FilePath (a failure's
// reason in `status` when given).
bool BuildSettingLines(CSettingTextWriter& writer, const CGraphDrawCore& core, SaveStatus* status = nullptr);
// The plain text of one data set: its graph sections, its group's legend,
// the draw sections.
void BuildDataSettingLines(CSettingTextWriter& writer, int index, const CGraphDrawCore& core);
// The blocked text of the whole graph, graph blocks in group member order.
void BuildAllSettingLines(CSettingTextWriter& writer, const CGraphDrawCore& core);

// The one-data CSV file: the FormatType table of the data set at `index`, an
// empty line, then its plain settings text, with CR LF line ends through a
// safe save. False for an empty path, no data set there, a data set without
// a table, a name with a line break or a failed write (the old file then
// stays); the status says why.
bool WriteDataDocument(const std::string& path, int index, const CGraphDrawCore& core, SaveStatus* status = nullptr);
