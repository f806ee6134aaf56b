// The binary settings file: the settings of a graph without its data.
#include <exception>
#include <memory>

#include "BinaryGraphFiles.h"
#include "BinaryGraphSections.h"
#include "CGraphDrawCore.h"
#include "SettingDataFiles.h"
#include "SettingFiles.h"
#include "files/BinaryShapeData.h"

bool WriteBinarySettingFile(BinaryContainerFile& file, int index, const CGraphDrawCore& core) {
  const ShapeDataNode* node = index >= 0 ? core.GetDataAt(index) : nullptr;
  if (index >= 0 && !node) return file.Fail(BinaryFailure::NoDataSet, std::to_string(index + 1));
  // Any negative index means all data sets, which the reader knows as -1.
  const int stored = index < 0 ? -1 : index;
  return WriteContainer(
      file,
      [&](BinaryOutStream& out) {
        out.WriteMarkerField(kBinarySettingMagic);
        const int32_t header[6] = {kBinarySettingVersion, stored, core.GetDataCount(), core.Legends.GetCount(), 0, 0};
        for (int32_t v : header) out.WriteInt(v);
      },
      [&](BinaryOutStream& out) {
        WriteGroupSettingSection(out, core);
        if (!node) {
          WriteSectionSettingSection(out, -1, core);
          std::vector<int> members;
          core.Groups.GetAllMembers(members);
          for (int m : members)
            if (const ShapeDataNode* member = core.GetDataAt(m)) WriteShapeSettingSection(out, member->Data);
          WriteDrawSettingSection(out, core);
          for (const ContourLegend& legend : core.Legends.Legends) WriteContourSettingSection(out, legend);
        } else {
          const int group = node->Data.GroupIndex;
          WriteSectionSettingSection(out, group, core);
          WriteShapeSettingSection(out, node->Data);
          if (const ContourLegend* legend = GroupLegend(core, group))
            WriteContourSettingSection(out, *legend);
          WriteDrawSettingSection(out, core);
        }
        WriteCoreImageData(out, core);
      });
}

namespace {

// How a read applies the file: every data set by group order (whole), one
// target, or only the graph-wide settings.
enum class SettingRead { Whole, One, DrawOnly };

std::string NamedDataFile(const std::vector<std::string>& lines) {
  CSettingTextReader reader;
  reader.Lines = lines;
  return NamedDataFile(reader);
}

// The lines of one ShapeSetting section onto `data`; without one and with
// `files` to load through, the data file the lines name is loaded first (a
// data set whose file can't be had is left out, and reading goes on).
bool ApplyShapeSetting(BinaryContainerFile& file, const std::vector<std::string>& lines, CShapeData* data,
                       SettingDataFiles* files, CGraphDrawCore& core) {
  if (!data) {
    if (!files) return true;
    if (!files->Load(NamedDataFile(lines))) return true;
    data = &core.GetDataAt(core.GetDataCount() - 1)->Data;
  }
  return ApplyShapeSettingLines(lines, *data) || file.Fail(BinaryFailure::BadSetting);
}

// A one-data file applied to every data set: the stored look without the
// [GraphDraw] section (each keeps its flag, path, name and group).
bool ApplyShapeSettingToAll(BinaryContainerFile& file, const std::vector<std::string>& lines, CGraphDrawCore& core) {
  CSettingTextReader reader;
  reader.Lines = lines;
  reader.RemoveSection("[GraphDraw]");
  for (int i = 0; i < core.GetDataCount(); ++i)
    if (!reader.ReadGraphDrawSettings(&core.GetDataAt(i)->Data)) return file.Fail(BinaryFailure::BadSetting);
  return true;
}

bool ReadSettings(BinaryContainerFile& file, int index, CGraphDrawCore& core, bool drawOnly,
                  SettingDataFiles* files) {
  std::vector<StagedSection> sections;
  bool allData = false;
  {
    BinaryInStream in;
    if (!OpenContainer(file, in, kBinarySettingMagic, 0, kBinarySettingVersion)) return false;
    if (file.Version == 4) {
      int32_t header[5];
      if (!in.ReadBytes(header, sizeof header)) return file.Fail(BinaryFailure::RecordCut);
      allData = header[0] == -1;
    }
    // The whole body is read before anything applies: a damaged file
    // changes nothing.
    if (!ReadStagedSections(file, in,
                            {"ShapeSetting", "DrawSetting", "GroupSetting", "ContourSetting", "SectionSetting",
                             "ImageData"},
                            false, core.Language, sections))
      return false;
  }
  const bool emptyStart = core.GetDataCount() == 0;
  const SettingRead way = drawOnly ? SettingRead::DrawOnly
                          : allData && (index == -1 || emptyStart) ? SettingRead::Whole
                                                                   : SettingRead::One;
  // Into an empty graph the data-set sections load their files: too many
  // refuse the file before anything changes.
  SettingDataFiles* loads = emptyStart && files ? files : nullptr;
  if (loads) {
    for (const StagedSection& s : sections) {
      if (s.Name != "ShapeSetting") continue;
      loads->Expect(NamedDataFile(s.Lines));
      if (way != SettingRead::Whole) break;
    }
    if (loads->TooMany())
      return file.Fail(BinaryFailure::SettingTooManyDataSets, std::to_string(SettingDataFiles::kMaxDataSets));
    // Past the load ceiling the file is refused before anything applies.
    if (!loads->ReadAll()) return false;
  }
  std::vector<int> members;
  core.Groups.GetAllMembers(members);
  size_t shape = 0;
  int legend = 0;
  for (const StagedSection& s : sections) {
    if (s.Name == "ShapeSetting") {
      if (way == SettingRead::Whole) {
        CShapeData* target = shape < members.size() ? DataAt(core, members[shape]) : nullptr;
        if (!ApplyShapeSetting(file, s.Lines, target, loads, core)) return false;
      } else if (way == SettingRead::One && shape == 0) {
        if (index >= 0 ? !ApplyShapeSetting(file, s.Lines, DataAt(core, index), loads, core)
                       : !ApplyShapeSettingToAll(file, s.Lines, core))
          return false;
      }
      ++shape;
    } else if (s.Name == "ContourSetting") {
      CSettingTextReader reader;
      reader.Lines = s.Lines;
      if (way != SettingRead::One) {
        if (core.Legends.GetCount() <= legend) CreateContourLegends(core.Legends, legend + 1 - core.Legends.GetCount());
        reader.ReadContourSettings(core.Legends.GetLegend(legend));
      } else {
        // As the text reader does: the legend of the target's group (a data
        // set loaded on the way when the graph was empty), as the groups
        // read from this file bind them.
        core.RebuildGroupMembers();
        const CShapeData* target = DataAt(core, index >= 0 && !emptyStart ? index : core.GetDataCount() - 1);
        ContourLegend* l = GroupLegend(core, target && index >= 0 ? target->GroupIndex : core.Groups.ActiveIndex);
        reader.ReadContourSettings(l ? l : core.Legends.GetLegend(legend));
      }
      ++legend;
    } else {
      ApplyGraphSection(s, file.Version, core);
    }
  }
  return true;
}

}  // namespace

bool ReadBinarySettingFile(BinaryContainerFile& file, int index, CGraphDrawCore& core, SettingDataFiles* files) {
  try {
    std::unique_ptr<SettingDataFiles> own;
    if (!files) {
      own = std::make_unique<SettingDataFiles>(core, file.FilePath);
      files = own.get();
    }
    return ReadSettings(file, index, core, false, files);
  } catch (const std::exception&) {
    return file.Fail(BinaryFailure::OutOfMemory);
  }
}

bool ReadBinaryDrawSettingFile(BinaryContainerFile& file, CGraphDrawCore& core) {
  try {
    return ReadSettings(file, -1, core, true, nullptr);
  } catch (const std::exception&) {
    return file.Fail(BinaryFailure::OutOfMemory);
  }
}
