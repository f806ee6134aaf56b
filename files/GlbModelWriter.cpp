// glTF 2.0 binary writing of the model export's parts, on RapidJSON.
#include "GlbModelWriter.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <utility>

#include "ModelMeshBuilder.h"
#include "import/SaveFailure.h"
#include "platform/SafeFileWriter.h"

namespace {

// Lays out mesh parts as one binary buffer, describes that buffer in a JSON document and writes
// both as one GLB container. MakeLayout first runs WriteMeshPartBuffers over the parts, which
// records views and accessors and stores the accessor ids in the parts; BuildJson then reads those
// ids, so this order must hold. A Layout keeps pointers into the parts' lists and copies nothing,
// so the parts must stay alive and unchanged until WriteGlbFile has written the views.
// ExportGlbModel builds the parts from the scene, hands them on and turns exceptions into a
// message.
static_assert(std::numeric_limits<float>::is_iec559, "glTF stores IEEE floats");

constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kUnsignedInt = 5125;
constexpr int kFloat = 5126;
constexpr int kByte = 5120;
constexpr int kLinear = 9729;
constexpr int kRepeat = 10497;
constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"

// Rounds up to a multiple of 4: 5 becomes 8, while 8 stays 8 and 0 stays 0.
uint64_t Pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

// One buffer view: its bytes come from one or two lists, in order.
struct View {
  // Two pieces let the line and triangle index lists follow each other in one view without being
  // joined in memory first. A piece of length 0 is skipped on writing.
  std::pair<const void*, uint64_t> Pieces[2] = {{nullptr, 0}, {nullptr, 0}};
  // Counted from the start of the binary buffer, not of the file.
  uint64_t Offset = 0;
  uint64_t Length = 0;
  int Target = 0;  // 0: none
};

struct Accessor {
  Accessor(int componentType, const char* type, uint64_t count)
      : ComponentType(componentType), Type(type), Count(count) {}
  int ComponentType;
  const char* Type;
  uint64_t Count;
  // Set for positions, where glTF demands min and max; without it the two arrays below are not
  // written.
  bool Bounds = false;
  float Min[3] = {0, 0, 0};
  float Max[3] = {0, 0, 0};
};

// Points at the list's own memory, so resizing or destroying the list before the file is written
// leaves the view dangling.
template <class T>
std::pair<const void*, uint64_t> Bytes(const std::vector<T>& list) {
  return {list.data(), static_cast<uint64_t>(list.size()) * sizeof(T)};
}

struct Layout {
  std::vector<View> Views;  // one per accessor, accessor k in view k
  std::vector<Accessor> Accessors;
  // End of the last view. The padding after it is not included; ContainerBytes and WriteGlbFile
  // add that themselves.
  uint64_t BinaryBytes = 0;

  // Starts each view on a multiple of 4, as 4-byte indices and floats need. After a first view of
  // 6 bytes, one of 12 bytes gets offset 8 and BinaryBytes becomes 20; WriteGlbFile fills bytes 6
  // and 7 with zeros. Both lists grow together, so the returned id names the accessor and its
  // view.
  int Add(std::pair<const void*, uint64_t> a, std::pair<const void*, uint64_t> b, int target, Accessor accessor) {
    View view;
    view.Pieces[0] = a;
    view.Pieces[1] = b;
    view.Offset = Pad4(BinaryBytes);
    view.Length = a.second + b.second;
    view.Target = target;
    BinaryBytes = view.Offset + view.Length;
    Views.push_back(view);
    Accessors.push_back(accessor);
    return static_cast<int>(Accessors.size()) - 1;
  }
};

// The part's views and accessors, their ids kept in the part.
void WriteMeshPartBuffers(Layout& layout, ModelMeshPart& part) {
  // Line indices come before triangle indices under one count. WriteMeshes gives the whole
  // accessor a single mode, so a part should fill just one of the two lists.
  const Accessor indices(kUnsignedInt, "SCALAR", part.LineIndices.size() + part.TriangleIndices.size());
  part.IndexAccessor = layout.Add(Bytes(part.LineIndices), Bytes(part.TriangleIndices), kElementArrayBuffer, indices);

  Accessor positions(kFloat, "VEC3", part.VertexCount());
  positions.Bounds = true;
  // The first vertex seeds the bounds, so x values from 5 to 9 give a minimum of 5 and not the
  // initial 0. A part without positions keeps zeros.
  for (size_t i = 0; i + 2 < part.Positions.size(); i += 3)
    for (int k = 0; k < 3; ++k) {
      const float v = part.Positions[i + static_cast<size_t>(k)];
      positions.Min[k] = i == 0 ? v : std::min(positions.Min[k], v);
      positions.Max[k] = i == 0 ? v : std::max(positions.Max[k], v);
    }
  part.PositionAccessor = layout.Add(Bytes(part.Positions), {nullptr, 0}, kArrayBuffer, positions);

  // Without normals the part's id stays as it was, and WriteMeshes takes a negative id as absent.
  if (!part.Normals.empty())
    part.NormalAccessor = layout.Add(Bytes(part.Normals), {nullptr, 0}, kArrayBuffer,
                                     Accessor(kFloat, "VEC3", part.Normals.size() / 3));
  // The texture decides, not the coordinates: texture coordinates of a part without an image are
  // not written.
  if (!part.Texture.empty()) {
    part.TexCoordAccessor = layout.Add(Bytes(part.TexCoords), {nullptr, 0}, kArrayBuffer,
                                       Accessor(kFloat, "VEC2", part.TexCoords.size() / 2));
    // An image's buffer view may not name a vertex or index target.
    part.ImageAccessor =
        layout.Add(Bytes(part.Texture), {nullptr, 0}, 0, Accessor(kByte, "SCALAR", part.Texture.size()));
  }
}

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void WriteFloats(JsonWriter& w, const float* v, int n) {
  w.StartArray();
  for (int k = 0; k < n; ++k) w.Double(static_cast<double>(v[k]));
  w.EndArray();
}

void Key(JsonWriter& w, const char* key) { w.Key(key); }

// The scene of every part, one node a part, node i drawing mesh i.
void WriteSceneAndNodes(JsonWriter& w, const std::vector<ModelMeshPart>& parts) {
  Key(w, "scene");
  w.Uint(0);
  Key(w, "scenes");
  w.StartArray();
  w.StartObject();
  Key(w, "nodes");
  w.StartArray();
  for (size_t i = 0; i < parts.size(); ++i) w.Uint64(i);
  w.EndArray();
  w.EndObject();
  w.EndArray();

  Key(w, "nodes");
  w.StartArray();
  for (size_t i = 0; i < parts.size(); ++i) {
    w.StartObject();
    Key(w, "mesh");
    w.Uint64(i);
    w.EndObject();
  }
  w.EndArray();
}

// Mesh i: one primitive of the part's accessors and material i.
void WriteMeshes(JsonWriter& w, const std::vector<ModelMeshPart>& parts) {
  Key(w, "meshes");
  w.StartArray();
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelMeshPart& part = parts[i];
    w.StartObject();
    Key(w, "primitives");
    w.StartArray();
    w.StartObject();
    Key(w, "attributes");
    w.StartObject();
    Key(w, "POSITION");
    w.Int(part.PositionAccessor);
    if (part.NormalAccessor >= 0) {
      Key(w, "NORMAL");
      w.Int(part.NormalAccessor);
    }
    if (part.TexCoordAccessor >= 0) {
      Key(w, "TEXCOORD_0");
      w.Int(part.TexCoordAccessor);
    }
    w.EndObject();
    Key(w, "indices");
    w.Int(part.IndexAccessor);
    Key(w, "material");
    w.Uint64(i);
    Key(w, "mode");
    // In glTF, mode 1 draws separate line segments from pairs of indices and mode 4 separate
    // triangles from triples.
    w.Int(part.HasLines() ? 1 : 4);
    w.EndObject();
    w.EndArray();
    w.EndObject();
  }
  w.EndArray();
}

// Material i: the part's texture (`textureOf`, -1: none) or its colour factors.
void WriteMaterials(JsonWriter& w, const std::vector<ModelMeshPart>& parts, const std::vector<int>& textureOf) {
  Key(w, "materials");
  w.StartArray();
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelMeshPart& part = parts[i];
    w.StartObject();
    Key(w, "pbrMetallicRoughness");
    w.StartObject();
    // A textured part gets no factors, so the format's defaults of 1 apply to it.
    if (textureOf[i] >= 0) {
      Key(w, "baseColorTexture");
      w.StartObject();
      Key(w, "index");
      w.Int(textureOf[i]);
      Key(w, "texCoord");
      w.Int(0);
      w.EndObject();
    } else {
      float color[4];
      // glTF allows factors from 0 to 1 only, so 1.2 is written as 1 and -0.1 as 0.
      for (int c = 0; c < 4; ++c) color[c] = std::clamp(part.BaseColor[c], 0.0f, 1.0f);
      Key(w, "baseColorFactor");
      WriteFloats(w, color, 4);
      Key(w, "metallicFactor");
      w.Double(static_cast<double>(std::clamp(part.MetallicFactor, 0.0f, 1.0f)));
      Key(w, "roughnessFactor");
      w.Double(static_cast<double>(std::clamp(part.RoughnessFactor, 0.0f, 1.0f)));
    }
    w.EndObject();
    Key(w, "doubleSided");
    w.Bool(true);
    Key(w, "alphaMode");
    // The limit just under 1 lets an alpha that is off by rounding, such as 0.999995, still count
    // as opaque; 0.5 gives BLEND. Textured parts take this from their base colour too.
    w.String(part.BaseColor[3] > 0.99999f ? "OPAQUE" : "BLEND");
    w.EndObject();
  }
  w.EndArray();
}

// One image, sampler and texture per textured part, in part order.
void WriteTextures(JsonWriter& w, const std::vector<ModelMeshPart>& parts, int textures) {
  Key(w, "images");
  w.StartArray();
  for (const ModelMeshPart& part : parts)
    if (!part.Texture.empty()) {
      w.StartObject();
      Key(w, "bufferView");
      w.Int(part.ImageAccessor);
      Key(w, "mimeType");
      w.String("image/png");
      w.EndObject();
    }
  w.EndArray();
  Key(w, "samplers");
  w.StartArray();
  for (int t = 0; t < textures; ++t) {
    w.StartObject();
    Key(w, "magFilter");
    w.Int(kLinear);
    Key(w, "minFilter");
    w.Int(kLinear);
    Key(w, "wrapS");
    w.Int(kRepeat);
    Key(w, "wrapT");
    w.Int(kRepeat);
    w.EndObject();
  }
  w.EndArray();
  Key(w, "textures");
  w.StartArray();
  for (int t = 0; t < textures; ++t) {
    w.StartObject();
    Key(w, "source");
    // Image t belongs to texture t because the images above are written in the same part order in
    // which BuildJson numbers the textures.
    w.Int(t);
    Key(w, "sampler");
    w.Int(t);
    w.EndObject();
  }
  w.EndArray();
}

// Accessor k reads buffer view k; then the views over the one buffer.
void WriteAccessorsAndViews(JsonWriter& w, const Layout& layout) {
  Key(w, "accessors");
  w.StartArray();
  for (size_t k = 0; k < layout.Accessors.size(); ++k) {
    const Accessor& a = layout.Accessors[k];
    w.StartObject();
    Key(w, "bufferView");
    w.Uint64(k);
    Key(w, "byteOffset");
    // Relative to the view, which holds nothing but this accessor's data.
    w.Uint(0);
    Key(w, "componentType");
    w.Int(a.ComponentType);
    Key(w, "normalized");
    w.Bool(false);
    Key(w, "count");
    w.Uint64(a.Count);
    Key(w, "type");
    w.String(a.Type);
    if (a.Bounds) {
      Key(w, "min");
      WriteFloats(w, a.Min, 3);
      Key(w, "max");
      WriteFloats(w, a.Max, 3);
    }
    w.EndObject();
  }
  w.EndArray();

  Key(w, "bufferViews");
  w.StartArray();
  for (const View& v : layout.Views) {
    w.StartObject();
    Key(w, "buffer");
    w.Uint(0);
    Key(w, "byteOffset");
    w.Uint64(v.Offset);
    Key(w, "byteLength");
    w.Uint64(v.Length);
    if (v.Target != 0) {
      Key(w, "target");
      w.Int(v.Target);
    }
    w.EndObject();
  }
  w.EndArray();
}

std::string BuildJson(const Layout& layout, const std::vector<ModelMeshPart>& parts) {
  rapidjson::StringBuffer buffer;
  JsonWriter w(buffer);
  w.SetIndent(' ', 4);
  w.StartObject();
  Key(w, "asset");
  w.StartObject();
  Key(w, "version");
  w.String("2.0");
  w.EndObject();
  WriteSceneAndNodes(w, parts);

  // Textured parts number their images, samplers and textures in part order.
  std::vector<int> textureOf(parts.size(), -1);
  int textures = 0;
  // With parts textured, plain, textured this gives 0, -1, 1: texture ids skip plain parts, while
  // mesh and material ids do not.
  for (size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].Texture.empty()) textureOf[i] = textures++;
  WriteMeshes(w, parts);
  WriteMaterials(w, parts, textureOf);
  // glTF does not allow empty arrays, so a model without textures leaves out images, samplers and
  // textures altogether.
  if (textures > 0) WriteTextures(w, parts, textures);
  WriteAccessorsAndViews(w, layout);

  Key(w, "buffers");
  w.StartArray();
  w.StartObject();
  Key(w, "byteLength");
  w.Uint64(layout.BinaryBytes);
  w.EndObject();
  w.EndArray();
  w.EndObject();
  // Complete means that every object and array opened above was closed again.
  if (!w.IsComplete()) throw std::runtime_error("the model document could not be written");
  return std::string(buffer.GetString(), buffer.GetSize());
}

Layout MakeLayout(std::vector<ModelMeshPart>& parts, std::string& json) {
  Layout layout;
  for (ModelMeshPart& part : parts) WriteMeshPartBuffers(layout, part);
  json = BuildJson(layout, parts);
  return layout;
}

// File header of 12 bytes, then per chunk 8 bytes of header and the padded content. JSON of 101
// bytes and a buffer of 10 give 12 + 8 + 104 + 8 + 12 = 144. An empty buffer has no chunk at all.
uint64_t ContainerBytes(uint64_t json, uint64_t binary) {
  return 12 + 8 + Pad4(json) + (binary > 0 ? 8 + Pad4(binary) : 0);
}

// Low byte first, whatever the host's byte order: kGlbMagic goes out as 67 6C 54 46, the letters
// of "glTF".
void AppendU32(std::string& out, uint32_t v) {
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  out.append(bytes, 4);
}

void AddMessage(std::vector<std::string>* messages, const std::string& text) {
  if (messages) messages->push_back(text);
}

}  // namespace

// Goes through the same MakeLayout and ContainerBytes as WriteGlbFile, so the sizes reported here
// are those of the file it would write.
GlbLayout BuildGlbLayout(std::vector<ModelMeshPart>& parts) {
  GlbLayout result;
  const Layout layout = MakeLayout(parts, result.Json);
  result.BinaryBytes = layout.BinaryBytes;
  result.ContainerBytes = ContainerBytes(result.Json.size(), layout.BinaryBytes);
  return result;
}

bool WriteGlbFile(const std::string& path, std::vector<ModelMeshPart>& parts, std::vector<std::string>* messages,
                  uint64_t maxBytes, mirvex::Language language) {
  std::string json;
  const Layout layout = MakeLayout(parts, json);
  const uint64_t total = ContainerBytes(json.size(), layout.BinaryBytes);
  // Must come before the casts to 32 bits below, which would cut off a larger size, and before the
  // file is opened. The format's limit is tested as well because a caller may pass a larger
  // maxBytes.
  if (total > maxBytes || total > kMaxGlbFileBytes) {
    AddMessage(messages, SaveFailureMessage(SaveStatus(SaveFailure::ModelTooLarge), path, language));
    return false;
  }
  std::string head;
  AppendU32(head, kGlbMagic);
  AppendU32(head, 2);
  AppendU32(head, static_cast<uint32_t>(total));
  // The chunk length counts the padding, unlike the buffer's byteLength in the JSON.
  AppendU32(head, static_cast<uint32_t>(Pad4(json.size())));
  AppendU32(head, kJsonChunk);
  head += json;
  // JSON is padded with spaces, which a parser skips; the binary chunk is padded with zeros.
  head.append(static_cast<size_t>(Pad4(json.size()) - json.size()), ' ');
  if (layout.BinaryBytes > 0) {
    AppendU32(head, static_cast<uint32_t>(Pad4(layout.BinaryBytes)));
    AppendU32(head, kBinChunk);
  }
  mirvex::SafeFileWriter writer;
  if (!writer.Open(path)) {
    AddMessage(messages, SaveFailureMessage(SaveStatus(SaveFailure::System, writer.ErrorText()), path, language));
    return false;
  }
  static const char kZeros[4] = {0, 0, 0, 0};
  bool ok = writer.Write(head);
  uint64_t at = 0;
  for (const View& view : layout.Views) {
    if (!ok) break;
    // Fills the gap before the view. Offsets are rounded up to 4, so the gap is 0 to 3 bytes and
    // kZeros is long enough.
    ok = writer.Write(kZeros, static_cast<size_t>(view.Offset - at));
    for (const auto& piece : view.Pieces)
      if (ok && piece.second > 0) ok = writer.Write(piece.first, static_cast<size_t>(piece.second));
    at = view.Offset + view.Length;
  }
  // Here `at` equals BinaryBytes, so this brings the chunk to the padded length already announced
  // in its header.
  if (ok) ok = writer.Write(kZeros, static_cast<size_t>(Pad4(at) - at));
  // Reached only when every write before it succeeded, so a partly written container is not
  // committed.
  if (ok) ok = writer.Commit();
  if (!ok) {
    AddMessage(messages, SaveFailureMessage(SaveStatus(SaveFailure::System, writer.ErrorText()), path, language));
    writer.Discard();
  }
  return ok;
}

bool ExportGlbModel(const std::string& path, const ModelExportScene& scene, const std::vector<double>& settings,
                    std::vector<std::string>* messages, ModelPartSummary* summary, mirvex::Language language) {
  SaveStatus status;
  try {
    if (path.empty()) {
      status.Fail(SaveFailure::NoPath);
    } else {
      std::vector<ModelMeshPart> parts;
      if (ModelMeshBuilder(ModelExportSettings::FromList(settings), scene, parts, &status)) {
        // Filled before writing, so the caller gets the summary even when the write then fails.
        if (summary) *summary = SummariseModelParts(parts);
        // Returns directly because WriteGlbFile adds its own message; falling through would add a
        // second one.
        return WriteGlbFile(path, parts, messages, kMaxGlbFileBytes, language);
      }
    }
  } catch (const std::bad_alloc&) {
    status.Fail(SaveFailure::OutOfMemory);
  } catch (const std::exception& e) {
    status.Fail(SaveFailure::System, e.what());
  }
  // Reached for an empty path, a builder that returned false after receiving `status`, or an
  // exception.
  AddMessage(messages, SaveFailureMessage(status, path, language));
  return false;
}
