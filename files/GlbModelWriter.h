#pragma once
// The 3-D model export as a glTF 2.0 binary file (".glb"): per part an index,
// a position and optional normal, texture-coordinate and PNG-byte accessor,
// each in its own buffer view of the one binary buffer, then a material (with
// image, sampler and texture when textured), a mesh and a node; one scene of
// all nodes. The container's size is known before the file is opened, and a
// model that would pass its 32-bit length fields is refused.
#include <cstdint>
#include <string>
#include <vector>

#include "ModelMeshPart.h"
#include "platform/Language.h"

// What the format's 32-bit total length can hold.
constexpr uint64_t kMaxGlbFileBytes = 0xFFFFFFFFull;

// Builds the parts of the scene and writes them to `path` through a safe save
// (an old file stays on failure). `settings`: ModelExportSettings as a list.
// False with a reason in `messages` (when given) for an empty path, nothing
// to export, a model too large for the format or a failed write. `summary`,
// when given, gets the counts and box of the parts that were built. The
// message is the save failure's, in `language`.
bool ExportGlbModel(const std::string& path, const ModelExportScene& scene, const std::vector<double>& settings,
                    std::vector<std::string>* messages = nullptr, ModelPartSummary* summary = nullptr,
                    mirvex::Language language = mirvex::Language::English);

// The document and binary chunk of the parts; accessor ids are stored in the
// parts. Exposed for the tests and the benchmark.
struct GlbLayout {
  std::string Json;
  uint64_t BinaryBytes = 0;     // the buffer's byte length (chunk padding excluded)
  uint64_t ContainerBytes = 0;  // the whole file
};
GlbLayout BuildGlbLayout(std::vector<ModelMeshPart>& parts);

// Writes the parts as a glTF binary file; false, nothing replaced, when the
// file would be longer than maxBytes or cannot be written (then saying why
// in `language`).
bool WriteGlbFile(const std::string& path, std::vector<ModelMeshPart>& parts, std::vector<std::string>* messages,
                  uint64_t maxBytes = kMaxGlbFileBytes, mirvex::Language language = mirvex::Language::English);
