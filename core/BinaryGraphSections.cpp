#include "BinaryGraphSections.h"

#include <algorithm>
#include <exception>

#include "SettingFiles.h"
#include "files/BinaryShapeData.h"
#include "platform/SafeFileWriter.h"

namespace {

// An empty data set: its node and its model's tables (about 12 KiB measured).
constexpr size_t kDataSetBytes = sizeof(ShapeDataNode) + (size_t{8} << 10);

bool Known(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "NAME Begin" gives NAME; anything else gives "".
std::string SectionName(const std::string& marker) {
  static const std::string kBegin = " Begin";
  if (marker.size() <= kBegin.size() || marker.compare(marker.size() - kBegin.size(), kBegin.size(), kBegin) != 0)
    return std::string();
  const std::string name = marker.substr(0, marker.size() - kBegin.size());
  // The old name of the section-line section reads the same way.
  return name == "SectionLineSetting" ? "SectionSetting" : name;
}

}  // namespace

bool OpenContainer(BinaryContainerFile& file, BinaryInStream& in, const char* magic, int32_t lowest, int32_t highest) {
  std::string text;
  if (!in.Open(file.FilePath)) return file.Fail(in);
  if (!in.ReadMarkerField(text) || text != magic) return file.Fail(BinaryFailure::NotContainer);
  int32_t version = 0;
  if (!in.ReadInt(version)) return file.Fail(BinaryFailure::NotContainer);
  if (version < lowest || version > highest) return file.Fail(BinaryFailure::Version, std::to_string(version));
  file.Version = version;
  return true;
}

bool ReadStagedSections(BinaryContainerFile& file, BinaryInStream& in, const std::vector<std::string>& names,
                        bool stopAtSettings, mirvex::Language language, std::vector<StagedSection>& sections) {
  if (!in.BeginBody()) return file.Fail(in);
  std::string marker;
  int legends = 0;
  bool ended = false;
  SettingCounts counts;  // of every settings section, checked as each is read
  try {
    while (in.MoreData()) {
      if (!in.ReadString(marker)) return file.Fail(in);
      if (marker.empty() || marker == "File End") {
        // What follows is not read, but the stream must end as written.
        while (in.MoreData()) in.Skip();
        ended = true;
        break;
      }
      const std::string name = SectionName(marker);
      if (name.empty() || !Known(names, name)) continue;
      if (stopAtSettings && name != "ShapeData") {
        // The rest is not applied, but a cut or damaged file still fails.
        while (in.MoreData()) in.Skip();
        ended = true;
        break;
      }
      // Each legend section may make a legend: more than a text may create
      // refuse the file before any is staged past the limit.
      if (name == "ContourSetting" && ++legends > CSettingTextReader::kMaxLegends)
        return file.Fail(FailureCode::SettingTooManyLegends, std::to_string(CSettingTextReader::kMaxLegends));
      // A section costs its record, a data set its node and what even an
      // empty one allocates, before its content.
      if (!in.Charge(1, sizeof(StagedSection) + (name == "ShapeData" ? kDataSetBytes : 0))) return file.Fail(in);
      sections.emplace_back();
      StagedSection& s = sections.back();
      s.Name = name;
      bool ok = true;
      if (name == "ShapeData") {
        s.Node = std::make_unique<ShapeDataNode>();
        s.Node->Data.Language = language;
        ok = ReadShapeDataSection(in, s.Node->Data);
      } else if (name == "ImageData") {
        ok = ReadImageDataSection(in, s.Images, s.Present);
      } else {
        ok = ReadSettingLines(in, s.Lines);
      }
      if (!ok) return file.Fail(in);
      if (name == "SectionSetting" || name == "DrawSetting" || name == "SelectData") {
        counts.Add(s.Lines);
        std::string limit;
        const FailureCode over = counts.OverLimit(limit);
        if (over != FailureCode::None) return file.Fail(over, limit);
      }
    }
  } catch (const std::exception&) {
    return file.Fail(BinaryFailure::OutOfMemory);
  }
  if (in.Failed()) return file.Fail(in);
  // A body may end without its end marker after whole sections; one that
  // ends before any was cut.
  if (!ended && sections.empty()) return file.Fail(FailureCode::EmptyBody);
  return true;
}

bool ApplyGraphSection(const StagedSection& section, int32_t version, CGraphDrawCore& core) {
  CSettingTextReader reader;
  reader.Lines = section.Lines;
  // The apply results are not checked: what converts applies.
  if (section.Name == "DrawSetting") {
    reader.ReadDrawSettings(GetDrawSettingTargets(core));
    if (version == 1) {
      if (core.Legends.GetCount() > 0) reader.ReadContourSettings(core.Legends.GetLegend(0));
      reader.ReadGroupSettings(core.Groups, core.Legends);
    }
  } else if (section.Name == "GroupSetting") {
    reader.ReadGroupSettings(core.Groups, core.Legends);
  } else if (section.Name == "SectionSetting") {
    reader.ReadSectionLineSettings(core.SectionLines);
  } else if (section.Name == "ImageData") {
    ImagePixelBuffer* targets[4] = {&core.BackImage.Pixels, &core.ScalePlanes[0].ImagePixels,
                                    &core.ScalePlanes[1].ImagePixels, &core.ScalePlanes[2].ImagePixels};
    for (int i = 0; i < 4; ++i)
      if (section.Present[i]) *targets[i] = section.Images[i];
  } else {
    return false;
  }
  return true;
}

void WriteDrawSettingSection(BinaryOutStream& out, const CGraphDrawCore& core) {
  CSettingTextWriter writer;
  writer.BuildDrawSettingLines(GetDrawSettingSources(core));
  WriteSettingSection(out, "DrawSetting", writer.Lines);
}

void WriteGroupSettingSection(BinaryOutStream& out, const CGraphDrawCore& core) {
  CSettingTextWriter writer;
  writer.BuildGroupSettingLines(core.Groups, core.Legends);
  WriteSettingSection(out, "GroupSetting", writer.Lines);
}

void WriteSectionSettingSection(BinaryOutStream& out, int group, const CGraphDrawCore& core) {
  CSettingTextWriter writer;
  writer.BuildSectionLineSettingLines(group, core.SectionLines);
  WriteSettingSection(out, "SectionSetting", writer.Lines);
}

void WriteContourSettingSection(BinaryOutStream& out, const ContourLegend& legend) {
  CSettingTextWriter writer;
  writer.AddContourLines(legend);
  WriteSettingSection(out, "ContourSetting", writer.Lines);
}

void WriteCoreImageData(BinaryOutStream& out, const CGraphDrawCore& core) {
  const ImagePixelBuffer* images[4] = {&core.BackImage.Pixels, &core.ScalePlanes[0].ImagePixels,
                                       &core.ScalePlanes[1].ImagePixels, &core.ScalePlanes[2].ImagePixels};
  WriteImageDataSection(out, images);
}

bool WriteContainer(BinaryContainerFile& file, const std::function<void(BinaryOutStream&)>& header,
                    const std::function<void(BinaryOutStream&)>& body) {
  if (file.FilePath.empty()) return file.Fail(BinaryFailure::CreateFailed);
  try {
    mirvex::SafeFileWriter writer;
    // The system's reason where it gave one ("No space left on device").
    auto fail = [&](BinaryFailure fallback) {
      return writer.ErrorText().empty() ? file.Fail(fallback) : file.Fail(BinaryFailure::System, writer.ErrorText());
    };
    if (!writer.Open(file.FilePath)) return fail(BinaryFailure::CreateFailed);
    BinaryOutStream out(writer);
    header(out);
    if (!out.BeginBody()) return fail(BinaryFailure::WriteFailed);
    out.WriteString("File Begin");
    body(out);
    out.WriteString("File End");
    // The old file stays when a section would not read back.
    if (out.Refused().Failed()) return file.Fail(out.Refused().Code, out.Refused().Detail);
    if (!out.Finish() || !writer.Commit()) return fail(BinaryFailure::WriteFailed);
  } catch (const std::exception&) {
    return file.Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}
