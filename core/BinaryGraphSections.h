#pragma once
// What the binary document and the binary settings file share on the core's
// side: the frame (magic, version), the sections of the body read whole
// before any is applied, and the graph-wide settings sections.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CGraphDrawCore.h"
#include "files/BinaryContainerFile.h"

// One section of a body as read: its name ("DrawSetting", "ShapeData" ...),
// the lines of a settings section, the data set of a ShapeData section and
// the images of an ImageData section.
struct StagedSection {
  std::string Name;
  std::vector<std::string> Lines;
  std::unique_ptr<ShapeDataNode> Node;
  ImagePixelBuffer Images[4];
  bool Present[4] = {false, false, false, false};
};

// Opens the file and reads the magic and the version (which must lie in
// [lowest, highest]) into `file`.
bool OpenContainer(BinaryContainerFile& file, BinaryInStream& in, const char* magic, int32_t lowest, int32_t highest);

// Reads the body's sections up to its end, an empty marker or "File End"; a
// body that ends without a marker before any section fails (EmptyBody).
// `names` lists the sections the reader knows ("ShapeData", "ImageData" and
// settings sections); other markers are passed over. With `stopAtSettings`
// nothing after the first settings or image section is taken, but the rest
// of the body is still decompressed, so that a cut or damaged file fails.
// Data sets get the core's language name.
bool ReadStagedSections(BinaryContainerFile& file, BinaryInStream& in, const std::vector<std::string>& names,
                        bool stopAtSettings, mirvex::Language language, std::vector<StagedSection>& sections);

// Applies a DrawSetting, GroupSetting, SectionSetting or ImageData section
// to the core; false for any other section. A version-1 DrawSetting section
// also holds the first legend's and the group settings.
bool ApplyGraphSection(const StagedSection& section, int32_t version, CGraphDrawCore& core);

// The graph-wide settings sections as the writers write them.
void WriteDrawSettingSection(BinaryOutStream& out, const CGraphDrawCore& core);
void WriteGroupSettingSection(BinaryOutStream& out, const CGraphDrawCore& core);
// The section lines of one group, or of all for -1.
void WriteSectionSettingSection(BinaryOutStream& out, int group, const CGraphDrawCore& core);
void WriteContourSettingSection(BinaryOutStream& out, const ContourLegend& legend);
void WriteCoreImageData(BinaryOutStream& out, const CGraphDrawCore& core);

// Opens a safe save of the file's path, lets `body` write the header and
// the body, and commits. False (with the reason in `file`) when the path is
// empty or anything failed; the old file then stays.
bool WriteContainer(BinaryContainerFile& file, const std::function<void(BinaryOutStream&)>& header,
                    const std::function<void(BinaryOutStream&)>& body);
