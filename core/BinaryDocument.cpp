// The binary document: written from the whole graph, read back into it.
#include <exception>

#include "BinaryGraphFiles.h"
#include "BinaryGraphSections.h"
#include "CGraphDrawCore.h"
#include "CGraphDrawCoreSnapshot.h"
#include "SettingFiles.h"
#include "files/BinaryShapeData.h"

bool WriteBinaryDocument(BinaryContainerFile& file, const CGraphDrawCore& core) {
  return WriteContainer(
      file,
      [](BinaryOutStream& out) {
        out.WriteMarkerField(kBinaryDocumentMagic);
        out.WriteInt(kBinaryDocumentVersion);
      },
      [&core](BinaryOutStream& out) {
        for (int i = 0; i < core.GetDataCount(); ++i) WriteShapeDataSection(out, core.GetDataAt(i)->Data);
        WriteDrawSettingSection(out, core);
        WriteGroupSettingSection(out, core);
        WriteSectionSettingSection(out, -1, core);
        for (const ContourLegend& legend : core.Legends.Legends) WriteContourSettingSection(out, legend);
        WriteSettingSection(out, "SelectData", core.BuildSelectDataLines());
        WriteCoreImageData(out, core);
      });
}

bool CGraphDrawCore::LoadBinaryDocument(const std::string& path, std::vector<std::string>& messages, bool replace) {
  BinaryContainerFile file;
  file.FilePath = path;
  const bool hadData = !replace && !chain_.empty();
  std::vector<StagedSection> sections;
  auto fail = [&] {
    for (StagedSection& s : sections) FreeNode(s.Node);
    messages.push_back(file.Message(Language, false));
    return false;
  };
  {
    // The whole body is read before the graph changes: a damaged file
    // leaves the graph as it was. A graph with data takes only the data sets.
    BinaryInStream in;
    if (!OpenContainer(file, in, kBinaryDocumentMagic, 1, kBinaryDocumentVersion) ||
        !ReadStagedSections(file, in,
                            {"ShapeData", "DrawSetting", "GroupSetting", "ContourSetting", "SectionSetting",
                             "SelectData", "ImageData"},
                            hadData, Language, sections))
      return fail();
  }

  OpenLoad();
  LoadTransaction load(*this, replace);
  try {
    chain_.reserve(chain_.size() + sections.size());
  } catch (const std::exception&) {
    file.Fail(BinaryFailure::OutOfMemory);
    return fail();
  }
  if (hadData) View.KeepCenterOnRotate(Render.DpiFactor, AxisScales);
  int legend = 0;
  std::vector<std::string> dropped;  // selected points naming no point
  for (StagedSection& s : sections) {
    if (s.Name == "ShapeData") {
      chain_.push_back(std::move(s.Node));
      TakeLoadedDataBox(GetDataCount() - 1, hadData);
    } else if (s.Name == "ContourSetting") {
      // The k-th section to the k-th legend (the last when there are fewer).
      CSettingTextReader reader;
      reader.Lines = s.Lines;
      if (Legends.GetCount() > 0) reader.ReadContourSettings(Legends.GetLegend(legend));
      ++legend;
    } else if (s.Name == "SelectData") {
      ReadSelectData(s.Lines, &dropped);
    } else {
      ApplyGraphSection(s, file.Version, *this);
    }
  }
  if (Legends.GetCount() == 0) CreateContourLegends(Legends, 1);
  RebuildGroupMembers();
  // A graph with data took none of the document's legends.
  if (hadData)
    UpdateLegendRanges();
  else
    UpdateLegendRangesKeepingBands();
  if (replace || !hadData) DocumentPath = path;
  load.Commit();
  messages.insert(messages.end(), dropped.begin(), dropped.end());
  return true;
}
