/*
 * Reads a VRML97 scene, with the files it inlines, into a tree of geometry groups and meshes.
 * ReadVrmlFile starts ParseVrmlFile, which takes one file from text to tokens, node tree and plain
 * records, then converts the records; an inlined file enters ParseVrmlFile again from the group
 * that names it. One ReadContext goes through the whole recursion with the limits, the failure
 * reason and the list of content left out. The converting functions return false only when the
 * whole read must stop; a shape or USE that can't be used is noted in the context and skipped.
 * Definitions are looked up in a scope built for each file, so a USE finds names of its own file
 * only.
 */
#include "VrmlReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <new>
#include <system_error>
#include <unordered_set>

#include "DataSetContent.h"
#include "FailureMessage.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "cad/GeometryModel.h"
#include "platform/ImageCodec.h"
#include "util/StringHelpers.h"

namespace {

// Inlined files read for one import, repeats included; a scene that inlines
// more is refused rather than read for ever.
constexpr int64_t kMaxInlineReads = 1000;

// Lives for one ReadVrmlFile call. The counters only grow and so add up over all inlined files,
// while openFiles, defining and instancing are raised and lowered around calls and mirror the
// current place in the recursion.
struct ReadContext {
  // Canonical paths. ParseVrmlFile pushes its file before converting it, so a size above 1 means
  // that the content at hand comes from an inlined file.
  std::vector<std::string> openFiles;  // the chain of files being read, outermost first
  int64_t inlineReads = 0;
  int64_t inlinedItems = 0;  // points and faces of the meshes of inlined files
  FailureReason reason;
  // Shared by all shapes so that its mark arrays are allocated once and reused.
  VrmlPointCompactor compactor;
  FailureReason refusedShape;  // why the first face set that can't be drawn was left out
  std::vector<LeftOutContent> leftOut;
  // Points into the record trees that the ParseVrmlFile calls still running keep alive.
  std::vector<const VrmlTransformRecord*> defining;  // the DEF'd groups being converted, outermost first
  int instancing = 0;  // USEs being expanded
  int64_t instancedItems = 0;  // points, faces, groups and meshes made by USEs
  // The conversion goes on returning true when the budget runs out, so this flag is how
  // InstanceVrmlGroup learns that an instance was cut short.
  bool overInstanceBudget = false;
};

bool ParseVrmlFile(const std::string& path, GeometryList& target, ReadContext& ctx, int depth);

// The error_code form makes a missing or unreadable path a plain false instead of an exception.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The path of an existing file of that name in its folder, letters compared
// without case; empty when there is none.
std::string FindIgnoringCase(const std::string& path) {
  // The exact spelling wins and spares the folder scan.
  if (IsFile(path)) return path;
  const std::string folder = GetFolderPath(path);
  const std::string wanted = AsciiLower(GetFileName(path));
  std::error_code ec;
  // An empty folder means the current one. If the folder can't be opened, ec is set and the loop
  // below never runs.
  std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The folder and the name are joined as they are, so the folder text must keep its closing
    // separator.
    if (AsciiLower(name) == wanted && IsFile(folder + name)) return folder + name;
  }
  return std::string();
}

// A file named in a scene (inline or texture), looked up in the folder of the
// scene: as written, then, for Windows paths (backslashes, a drive letter) or
// names not found, by the file name alone.
std::string ResolveReferencedFile(const std::string& folder, const std::string& name) {
  // isalpha needs the cast, since a name byte above 127 may be a negative char.
  const bool drive = name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  std::vector<std::string> candidates;
  if (!drive) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    candidates.push_back(folder + relative);
  }
  // Added unconditionally, so there is at least one candidate. For "maps\wood.png" in "scene/" the
  // first try is "scene/maps/wood.png"; a name such as "C:\maps\wood.png" has this candidate
  // alone.
  candidates.push_back(folder + GetFileName(name));
  for (const std::string& c : candidates) {
    const std::string found = FindIgnoringCase(c);
    if (!found.empty()) return found;
  }
  // Nothing exists under either name: the caller gets a path anyway, and the failure shows when it
  // tries to load it.
  return candidates.front();
}

// Every face index names an item of the list; otherwise `why` names the
// first that does not.
bool IndicesBelow(const std::vector<VrmlFace>& faces, size_t count, FailureCode code, FailureReason& why) {
  for (const VrmlFace& f : faces) {
    for (int32_t k = 0; k < f.Count; ++k) {
      // The negative test comes first because the cast would turn a negative index into a huge
      // one. With 8 points the valid indices are 0 to 7, so index 8 is refused with the detail
      // "8", line break, "8".
      if (f.Index[k] < 0 || static_cast<size_t>(f.Index[k]) >= count) {
        why = FailureReason(code, std::to_string(f.Index[k]) + "\n" + std::to_string(count));
        return false;
      }
    }
  }
  return true;
}

// Only the first Count indices of a face are compared, so leftovers in unused slots don't matter.
// Lists of different length are unequal.
bool SameFaces(const std::vector<VrmlFace>& a, const std::vector<VrmlFace>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const VrmlFace& f, const VrmlFace& g) {
    return f.Count == g.Count && std::equal(f.Index, f.Index + f.Count, g.Index);
  });
}

// The normals of a shape when they are one per point: per vertex, indexed
// as the points are (no normalIndex, or the same as coordIndex), and at
// least as many as the points (the first ones belong to them). Other
// normals are left out, and the mesh's normals come from its faces.
const std::vector<double>* PointNormalsOf(const VrmlShapeRecord& shape, const std::vector<double>* normals,
                                          size_t pointCount) {
  // The pointer is null when a USE names an unknown normal list.
  if (!normals || normals->empty() || !shape.NormalPerVertex || normals->size() / 3 < pointCount) return nullptr;
  if (!shape.NormalFaces.empty() && !SameFaces(shape.NormalFaces, shape.Faces)) return nullptr;
  return normals;
}

// The geometry of a shape; false, with `why`, when it can't be drawn.
bool ResolveVrmlShapeGeometry(const VrmlDefinitionScope& scope, const VrmlShapeRecord& shape,
                              VrmlPointCompactor& compactor, VrmlResolvedShape& w, FailureReason& why) {
  if (!shape.BadList.empty()) {
    why = FailureReason(FailureCode::VrmlShapeListLength, shape.BadList);
    return false;
  }
  // A shape that takes its coordinates by USE has no points of its own; they are looked up further
  // down.
  if (shape.Points.empty() && shape.CoordinateKind != VrmlReferenceUse) {
    why = FailureReason(FailureCode::VrmlShapeNoPoints);
    return false;
  }
  if (shape.Faces.empty()) {
    why = FailureReason(FailureCode::VrmlShapeNoFaces);
    return false;
  }
  if (!shape.TextureCoords.empty()) {
    // Texture coordinates may pair with the points by position: the shape's
    // own points stay as they are, references are not followed.
    const size_t count = shape.PointCount();
    // Point numbers are 32-bit from here on, in faces and in the mesh.
    if (count > static_cast<size_t>(INT32_MAX)) {
      why = FailureReason(FailureCode::VrmlTooLargeFile);
      return false;
    }
    // Texture coordinates come in pairs, hence the division by 2. An empty TextureFaces passes:
    // the coordinates then go with the points by position.
    if (!IndicesBelow(shape.Faces, count, FailureCode::VrmlShapeFaceIndex, why) ||
        !IndicesBelow(shape.TextureFaces, shape.TextureCoords.size() / 2, FailureCode::VrmlShapeTextureIndex, why)) {
      return false;
    }
    w.Points = shape.Points;
    if (PointNormalsOf(shape, &shape.Normals, count))
      w.Normals.assign(shape.Normals.begin(), shape.Normals.begin() + static_cast<std::ptrdiff_t>(3 * count));
    w.Faces = shape.Faces;
    // These point into the shape instead of copying, so the shape record must outlive w.
    w.TextureCoords = &shape.TextureCoords;
    w.TextureFaces = &shape.TextureFaces;
    return true;
  }
  const std::vector<double>* points = &shape.Points;
  const std::vector<double>* normals = &shape.Normals;
  if (shape.CoordinateKind == VrmlReferenceUse) {
    const VrmlShapeRecord* def = scope.Coordinate(shape.CoordinateName);
    if (!def) {
      why = FailureReason(FailureCode::VrmlShapeUnknownCoordinate, shape.CoordinateName);
      return false;
    }
    // A definition without points gives a count of 0, and IndicesBelow then refuses the first face
    // index.
    points = &def->Points;
  }
  if (shape.NormalKind == VrmlReferenceUse) {
    const VrmlShapeRecord* def = scope.Normal(shape.NormalName);
    // Unlike an unknown coordinate name, an unknown normal name doesn't refuse the shape; it is
    // just drawn without given normals.
    normals = def ? &def->Normals : nullptr;
  }
  const size_t count = points->size() / 3;
  if (count > static_cast<size_t>(INT32_MAX)) {
    why = FailureReason(FailureCode::VrmlTooLargeFile);
    return false;
  }
  // Has to come before Compact, which uses the face indices as array positions without checking
  // them.
  if (!IndicesBelow(shape.Faces, count, FailureCode::VrmlShapeFaceIndex, why)) return false;
  compactor.Compact(*points, PointNormalsOf(shape, normals, count), shape.Faces, w);
  return true;
}

// The appearance of a shape after its USE references are resolved; an
// unresolved one keeps the shape's own values.
VrmlAppearance ResolveAppearance(const VrmlDefinitionScope& scope, const VrmlShapeRecord& shape) {
  // Works on a copy, so the record stays as read for other shapes that refer to it. The order
  // counts: the appearance taken over first may itself hold a USE of a material or texture, which
  // the two later steps then resolve.
  VrmlAppearance a = shape.Look;
  if (a.AppearanceKind == VrmlReferenceUse) {
    if (const VrmlShapeRecord* d = scope.Appearance(a.AppearanceName)) {
      const VrmlAppearance& s = d->Look;
      a.MaterialKind = s.MaterialKind;
      a.MaterialName = s.MaterialName;
      std::copy(s.DiffuseColor, s.DiffuseColor + 3, a.DiffuseColor);
      a.TextureKind = s.TextureKind;
      a.TextureName = s.TextureName;
      a.TextureFileName = s.TextureFileName;
      a.TextureTransformPresent = s.TextureTransformPresent;
      a.TextureRotation = s.TextureRotation;
      std::copy(s.TextureScale, s.TextureScale + 2, a.TextureScale);
      std::copy(s.TextureTranslation, s.TextureTranslation + 2, a.TextureTranslation);
    } else {
      a.AppearanceKind = VrmlReferenceNone;
    }
  }
  if (a.MaterialKind == VrmlReferenceUse) {
    if (const VrmlShapeRecord* d = scope.Material(a.MaterialName)) {
      std::copy(d->Look.DiffuseColor, d->Look.DiffuseColor + 3, a.DiffuseColor);
      a.MaterialKind = d->Look.MaterialKind;
      a.MaterialName = d->Look.MaterialName;
    }
  }
  // Only the name and file of the texture are taken over. The texture transform belongs to the
  // appearance and keeps the values settled above.
  if (a.TextureKind == VrmlReferenceUse) {
    if (const VrmlShapeRecord* d = scope.Texture(a.TextureName)) {
      a.TextureName = d->Look.TextureName;
      a.TextureFileName = d->Look.TextureFileName;
    }
  }
  return a;
}

// Loads the image, then copies the texture coordinates and their faces into the mesh. A failure
// here ends the whole read, because ConvertShape passes it on.
bool StoreTexture(const std::string& folder, const VrmlAppearance& a, const VrmlResolvedShape& w, ModelData& m,
                  FailureReason& reason) {
  const std::string path = ResolveReferencedFile(folder, a.TextureFileName);
  m.TextureImage.SetFileName(path);
  if (!m.TextureImage.LoadImagePixels()) {
    // The detail for a picture that is too large holds three lines: its name, the side limit and
    // the pixel limit.
    reason = m.TextureImage.TooLarge
                 ? FailureReason(FailureCode::VrmlTextureTooLarge, a.TextureFileName + "\n" +
                                                                     std::to_string(mirvex::kMaxPictureSide) + "\n" +
                                                                     std::to_string(mirvex::kMaxPicturePixels))
                 : FailureReason(FailureCode::VrmlTextureUnreadable, a.TextureFileName);
    return false;
  }
  m.TextureCoords = *w.TextureCoords;
  // Without texture faces no elements are made, as the coordinates follow the points.
  if (!w.TextureFaces->empty() && !VrmlFacesToElements(*w.TextureFaces, m.TextureElements)) {
    reason = FailureReason(FailureCode::OutOfMemory);
    return false;
  }
  // Each coordinate is moved, then rotated, then scaled. For (1, 0) with translation (1, 0), a
  // quarter turn and scale (2, 3): moved to (2, 0), turned to (0, 2), scaled to (0, 6). Another
  // order would give another result.
  if (a.TextureTransformPresent) {
    const double c = std::cos(a.TextureRotation), s = std::sin(a.TextureRotation);
    for (size_t i = 0; i + 1 < m.TextureCoords.size(); i += 2) {
      const double x = m.TextureCoords[i] + a.TextureTranslation[0];
      const double y = m.TextureCoords[i + 1] + a.TextureTranslation[1];
      m.TextureCoords[i] = a.TextureScale[0] * (x * c - y * s);
      m.TextureCoords[i + 1] = a.TextureScale[1] * (x * s + y * c);
    }
  }
  return true;
}

// One shape into a mesh of the group's items; a shape that can't be used
// adds nothing. False only when the whole read fails.
bool ConvertShape(const std::string& folder, const VrmlDefinitionScope& scope, const VrmlShapeRecord& shape,
                  CGeometry_Group& group, ReadContext& ctx) {
  VrmlResolvedShape w;
  FailureReason why;
  if (!ResolveVrmlShapeGeometry(scope, shape, ctx.compactor, w, why)) {
    // Returns true all the same: the other shapes are still wanted, and the reason is used only if
    // nothing at all could be drawn.
    ctx.refusedShape.Fail(why.Code, why.Detail);
    return true;
  }
  // Nine numbers are three points. Without texture coordinates only the points that faces use are
  // left here, so a set with 100 points and one line between two of them is refused.
  if (w.Points.size() < 9) {
    ctx.refusedShape.Fail(FailureCode::VrmlShapeTooFewPoints);
    return true;
  }
  // Charged before the mesh is made, so a shape past the budget costs no memory. A box of 8 points
  // and 6 faces adds 14 to the fixed cost.
  if (ctx.instancing > 0) {
    ctx.instancedItems += kVrmlInstanceCost + static_cast<int64_t>(w.Points.size() / 3 + w.Faces.size());
    if (ctx.instancedItems > kMaxVrmlInstancedItems) {
      ctx.overInstanceBudget = true;
      return true;
    }
  }
  // Passing this limit fails the whole read, whereas passing the instance budget only cuts the
  // instance short.
  if (ctx.openFiles.size() > 1) {
    ctx.inlinedItems += static_cast<int64_t>(w.Points.size() / 3 + w.Faces.size());
    if (ctx.inlinedItems > kMaxVrmlInlinedItems) {
      ctx.reason = FailureReason(FailureCode::VrmlTooManyInlinedItems, std::to_string(kMaxVrmlInlinedItems));
      return false;
    }
  }
  CGeometry* mesh = group.Items.AddNew(GeometryMesh);
  if (!mesh) {
    ctx.reason = FailureReason(FailureCode::OutOfMemory);
    return false;
  }
  const VrmlAppearance a = ResolveAppearance(scope, shape);
  for (int k = 0; k < 3; ++k) mesh->Color[k] = a.DiffuseColor[k];
  ModelData& m = mesh->Model;
  std::vector<ElementRecord> elements;
  // The points are moved out, so w.Points must not be read below this line. The normals and
  // texture parts of w are still intact.
  if (!mirvex::StorePoints(m, std::move(w.Points)) || !VrmlFacesToElements(w.Faces, elements) ||
      !mirvex::StoreElements(m, std::move(elements))) {
    ctx.reason = FailureReason(FailureCode::OutOfMemory);
    return false;
  }
  // Fits 32 bits: there are never more normals than points, and the point count was checked when
  // the shape was resolved.
  const int32_t normals = static_cast<int32_t>(w.Normals.size() / 3);
  if (normals > 0) {
    if (!m.PointNormals.Allocate(normals)) {
      ctx.reason = FailureReason(FailureCode::OutOfMemory);
      return false;
    }
    for (int32_t i = 0; i < normals; ++i) {
      double n[3] = {w.Normals[3 * static_cast<size_t>(i)], w.Normals[3 * static_cast<size_t>(i) + 1],
                     w.Normals[3 * static_cast<size_t>(i) + 2]};
      const double squared = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
      // A zero normal has no direction and is stored as it is, which avoids a division by zero.
      // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
      if (squared > 0.0) {
        const double length = std::sqrt(squared);
        for (double& v : n) v /= length;
      }
      m.PointNormals.Set(i, n);
    }
  }
  // Texture coordinates without an image (VTK writes such files) give the
  // mesh without a texture.
  if (w.TextureCoords && !w.TextureCoords->empty() && !a.TextureFileName.empty()) {
    if (!StoreTexture(folder, a, w, m, ctx.reason)) return false;
  }
  return true;
}

// Declared ahead because the conversion is mutually recursive: a record makes a group, and the
// group converts its child records, its USEs and its inlined files.
bool ConvertVrmlRecord(const std::string& folder, const VrmlTransformRecord& record, const VrmlDefinitionScope& scope,
                       GeometryList& target, ReadContext& ctx, int depth);
bool ConvertVrmlGroup(const std::string& folder, const VrmlTransformRecord& record, const VrmlDefinitionScope& scope,
                      GeometryList& target, ReadContext& ctx, int depth);

// A USE of a grouping node: the definition's shapes and groups again, as a
// group of the current one. One that names no grouping node, one inside its
// own definition, one too deep and one past the budget are left out and
// counted.
bool InstanceVrmlGroup(const std::string& folder, const std::string& name, const VrmlDefinitionScope& scope,
                       GeometryList& target, ReadContext& ctx, int depth) {
  const VrmlTransformRecord* def = scope.Group(name);
  // Compares record addresses, not names, so an equal name in an inlined file or a second
  // definition of the name isn't mistaken for a cycle.
  const bool cycle = def && std::find(ctx.defining.begin(), ctx.defining.end(), def) != ctx.defining.end();
  if (!def || cycle || depth >= kMaxVrmlDepth || ctx.instancedItems >= kMaxVrmlInstancedItems) {
    CountLeftOut(ctx.leftOut, LeftOutForm::VrmlUse, name);
    return true;
  }
  // A counter, not a flag, because a definition may contain USEs of its own.
  ++ctx.instancing;
  // This can't wipe out a mark set for an enclosing instance: once the budget is passed, the test
  // above has already returned.
  ctx.overInstanceBudget = false;
  const bool ok = ConvertVrmlRecord(folder, *def, scope, target, ctx, depth + 1);
  --ctx.instancing;
  // An instance cut short by the budget counts as left out.
  if (ctx.overInstanceBudget) CountLeftOut(ctx.leftOut, LeftOutForm::VrmlUse, name);
  // Cleared so that an enclosing instance isn't counted for what happened in a nested one. The
  // total is never lowered, so if the outer one has more to convert, it sets the flag again by
  // itself.
  ctx.overInstanceBudget = false;
  return ok;
}

// Stops at the first record that fails the whole read; records left out don't stop it.
bool ConvertVrmlTransforms(const std::string& folder, const std::vector<VrmlTransformRecord>& records,
                           const VrmlDefinitionScope& scope, GeometryList& target, ReadContext& ctx, int depth) {
  for (const VrmlTransformRecord& record : records)
    if (!ConvertVrmlRecord(folder, record, scope, target, ctx, depth)) return false;
  return true;
}

bool ConvertVrmlRecord(const std::string& folder, const VrmlTransformRecord& record, const VrmlDefinitionScope& scope,
                       GeometryList& target, ReadContext& ctx, int depth) {
  // Every group an instance makes counts, also one that holds nothing.
  if (ctx.instancing > 0) {
    // Shapes alone would not bound the work. If each definition USEs the one before it twice, 20
    // levels already make about a million groups, even with hardly a shape in them.
    ctx.instancedItems += kVrmlInstanceCost;
    if (ctx.instancedItems > kMaxVrmlInstancedItems) {
      ctx.overInstanceBudget = true;
      return true;
    }
  }
  // A USE inside the definition it names is a cycle.
  if (!record.DefName.empty()) ctx.defining.push_back(&record);
  const bool ok = ConvertVrmlGroup(folder, record, scope, target, ctx, depth);
  // Same condition as the push, and reached on failure too, so the list stays balanced.
  if (!record.DefName.empty()) ctx.defining.pop_back();
  return ok;
}

bool ConvertVrmlGroup(const std::string& folder, const VrmlTransformRecord& record, const VrmlDefinitionScope& scope,
                      GeometryList& target, ReadContext& ctx, int depth) {
  // The new group is the last entry of target and stays so while it is filled, since everything
  // below it goes into its own Items and Children. The removal at the end relies on this.
  auto* group = static_cast<CGeometry_Group*>(target.AddNew(GeometryGroup));
  if (!group) {
    ctx.reason = FailureReason(FailureCode::OutOfMemory);
    return false;
  }
  VrmlTransformMatrix(record, group->LocalTransform);
  for (const VrmlShapeRecord& shape : record.Shapes) {
    if (!ConvertShape(folder, scope, shape, *group, ctx)) return false;
  }
  for (const std::string& name : record.InlineNames) {
    const std::string path = ResolveReferencedFile(folder, name);
    // The groups of the inlined file hang below this one. When a failure returns through b.wrl
    // from c.wrl, c.wrl is set as the file first and b.wrl then overwrites it.
    if (!ParseVrmlFile(path, group->Children, ctx, depth + 1)) {
      // The message names the first inlined file the failure came through.
      ctx.reason.File = name;
      return false;
    }
  }
  if (!ConvertVrmlTransforms(folder, record.Children, scope, group->Children, ctx, depth + 1)) return false;
  for (const std::string& name : record.Uses)
    if (!InstanceVrmlGroup(folder, name, scope, group->Children, ctx, depth + 1)) return false;
  // A group that ended up with nothing drawable is taken out again, so that a scene without any
  // mesh leaves no groups and can be recognised as empty.
  if (group->Items.Empty() && group->Children.CountGroupItems() == 0) target.RemoveAt(target.Count() - 1);
  return true;
}

// Counts the content below the node that the reader does not draw: geometry
// nodes other than IndexedFaceSet, instances of the file's PROTOs (their
// declarations and bodies are no content) and shapes whose geometry is a USE.
void CountLeftOutVrmlNodes(const VrmlNode& node, std::unordered_set<std::string>& protos,
                           std::vector<LeftOutContent>& out) {
  static const char* const kOtherGeometry[] = {"IndexedLineSet", "PointSet", "Box", "Sphere", "Cylinder",
                                               "Cone", "ElevationGrid", "Extrusion", "Text"};
  // A PROTO shows up as two siblings: a node named with the declaration, then a nameless one for
  // the body. This remembers that the last child was such a declaration.
  bool protoBody = false;
  std::vector<std::string_view> words;
  for (const auto& child : node.Children) {
    mirvex::SplitTokens(child->Name, mirvex::WhiteSpaceSet(), words);
    const bool body = protoBody && words.empty();
    // Holds for the very next sibling only; a nameless node anywhere else is walked as usual.
    protoBody = false;
    if (body) continue;
    if (words.size() >= 2 && (words[0] == "PROTO" || words[0] == "EXTERNPROTO")) {
      // The set is shared by the whole walk of a file, so a name declared here is known to all
      // nodes visited later. An EXTERNPROTO has no body to skip.
      protos.emplace(words[1]);
      protoBody = words[0] == "PROTO";
      continue;
    }
    // The type is the last word of the name: "DEF Lid Cylinder" gives "Cylinder".
    const std::string type = words.empty() ? std::string() : std::string(words.back());
    if (protos.count(type) != 0) {
      CountLeftOut(out, LeftOutForm::VrmlProto, type);
      // An instance counts once; its fields are not searched for further content.
      continue;
    }
    for (const char* kind : kOtherGeometry)
      if (type == kind) CountLeftOut(out, LeftOutForm::VrmlNode, type);
    if (type == "Shape") {
      for (std::string_view line : child->ValueLines) {
        std::vector<std::string_view> field;
        mirvex::SplitTokens(line, mirvex::WhiteSpaceSet(), field);
        // Matches a line such as "geometry USE Hull", where the third word is the name to report.
        if (field.size() >= 3 && field[0] == "geometry" && field[1] == "USE")
          CountLeftOut(out, LeftOutForm::VrmlGeometryUse, std::string(field[2]));
      }
    }
    CountLeftOutVrmlNodes(*child, protos, out);
  }
}

// Reads one file and appends its groups to target. The depth goes on from the group that inlines
// the file, so the nesting of all files in the chain counts against one limit.
bool ParseVrmlFile(const std::string& path, GeometryList& target, ReadContext& ctx, int depth) {
  // The canonical form lets a cycle be found even when a file is reached by differently written
  // paths.
  const std::string canonical = CanonicalPath(path);
  // Only the chain of open files is searched. A file inlined twice side by side is no cycle and is
  // read twice.
  if (std::find(ctx.openFiles.begin(), ctx.openFiles.end(), canonical) != ctx.openFiles.end()) {
    ctx.reason = FailureReason(FailureCode::VrmlInlineCycle);
    return false;
  }
  // The outermost file isn't counted: 1000 inlined reads pass, the next one fails.
  if (!ctx.openFiles.empty() && ++ctx.inlineReads > kMaxInlineReads) {
    ctx.reason = FailureReason(FailureCode::VrmlTooManyInlines, std::to_string(kMaxInlineReads));
    return false;
  }
  // Declared outside the block below because it must outlive it. The source text and the node tree
  // are freed at the end of that block, before the conversion goes on into further files.
  VrmlTransformRecord root;
  {
    VrmlSourceText source;
    if (!source.Load(path, ctx.reason)) return false;
    const std::string_view text = source.Text();
    // The two bytes that open a gzip stream. Without the casts the second would be negative where
    // char is signed and would never match.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f && static_cast<unsigned char>(text[1]) == 0x8b) {
      ctx.reason = FailureReason(FailureCode::VrmlGzip);
      return false;
    }
    // On a text shorter than ten characters substr gives what there is, so no length test is
    // needed.
    if (text.substr(0, 10) == "#VRML V1.0") {
      ctx.reason = FailureReason(FailureCode::VrmlVersion1);
      return false;
    }
    source.BlankSeparators();
    // The text is fetched anew because BlankSeparators has worked on it; the tests above look at
    // it as loaded.
    VrmlTokenReader tokens(source.Text());
    VrmlNode tree;
    if (!BuildVrmlNodeTree(tokens, tree, depth, kMaxVrmlDepth)) {
      ctx.reason = FailureReason(FailureCode::VrmlTooDeep, std::to_string(kMaxVrmlDepth));
      return false;
    }
    if (!InterpretVrmlNode(tree, root, ctx.reason)) return false;
    std::unordered_set<std::string> protos;
    CountLeftOutVrmlNodes(tree, protos, ctx.leftOut);
  }
  // Holds pointers into root.Children, so root must stay unchanged until the conversion is done.
  const VrmlDefinitionScope scope(root.Children);
  // Must be in place during the conversion: inlined files check this chain for cycles and by its
  // length know that they are inlined.
  ctx.openFiles.push_back(canonical);
  const bool ok = ConvertVrmlTransforms(GetFolderPath(path), root.Children, scope, target, ctx, depth);
  ctx.openFiles.pop_back();
  return ok;
}

}  // namespace

// ---- Definition scope

VrmlDefinitionScope::VrmlDefinitionScope(const std::vector<VrmlTransformRecord>& records) { Add(records); }

// Null for an unknown name; each caller decides whether that refuses the shape or is ignored.
const VrmlShapeRecord* VrmlDefinitionScope::Find(const Map& map, const std::string& name) {
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

// Walks the records depth first, a group before its children, so of two definitions with one name
// the outer or earlier one wins. Each kind has its own map, so a material and a texture may share
// a name. The maps own nothing and are valid only while the records stay where they are.
void VrmlDefinitionScope::Add(const std::vector<VrmlTransformRecord>& records) {
  for (const VrmlTransformRecord& r : records) {
    for (const VrmlShapeRecord& s : r.Shapes) {
      // emplace keeps the first definition of a name.
      if (s.Look.AppearanceKind == VrmlReferenceDef) appearances_.emplace(s.Look.AppearanceName, &s);
      if (s.Look.MaterialKind == VrmlReferenceDef) materials_.emplace(s.Look.MaterialName, &s);
      if (s.Look.TextureKind == VrmlReferenceDef) textures_.emplace(s.Look.TextureName, &s);
      if (s.CoordinateKind == VrmlReferenceDef) coordinates_.emplace(s.CoordinateName, &s);
      if (s.NormalKind == VrmlReferenceDef) normals_.emplace(s.NormalName, &s);
    }
    if (!r.DefName.empty()) groups_.emplace(r.DefName, &r);
    Add(r.Children);
  }
}

// ---- Point compaction

void VrmlPointCompactor::Compact(const std::vector<double>& points, const std::vector<double>* normals,
                                 const std::vector<VrmlFace>& faces, VrmlResolvedShape& out) {
  // Keeps only the points that faces use, in their original order, and renumbers the faces to
  // match. Every face index must be below the point count.
  const size_t n = points.size() / 3;
  // The arrays only grow. New entries get 0, a value current_ never has while marking, so they
  // read as unmarked.
  if (stamp_.size() < n) {
    stamp_.resize(n, 0);
    number_.resize(n, 0);
  }
  // Raising the number makes all marks of earlier calls stale without clearing the array, which
  // matters for many small shapes sharing a long point list. When it comes round to 0, old marks
  // could match again, so they are cleared once.
  if (++current_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    current_ = 1;
  }
  used_.clear();
  // Collects each used point once: faces (5, 2, 9) and (2, 9, 7) give 5, 2, 9, 7.
  for (const VrmlFace& f : faces) {
    for (int32_t k = 0; k < f.Count; ++k) {
      const size_t i = static_cast<size_t>(f.Index[k]);
      if (stamp_[i] != current_) {
        stamp_[i] = current_;
        used_.push_back(static_cast<int32_t>(i));
      }
    }
  }
  // Numbers follow the order of the list: sort a few marks, scan for many.
  if (used_.size() * 16 < n) {
    // With 1000 points, up to 62 marks are sorted (62 * 16 = 992); from 63 on the list is scanned.
    std::sort(used_.begin(), used_.end());
  } else {
    // Both ways give the same ascending list; this one rebuilds it from the marks.
    used_.clear();
    for (size_t i = 0; i < n; ++i) {
      if (stamp_[i] == current_) used_.push_back(static_cast<int32_t>(i));
    }
  }
  out.Points.resize(used_.size() * 3);
  if (normals) out.Normals.resize(used_.size() * 3);
  for (size_t k = 0; k < used_.size(); ++k) {
    const size_t i = static_cast<size_t>(used_[k]);
    // In the example above the sorted list 2, 5, 7, 9 gives these points the new numbers 0, 1, 2,
    // 3.
    number_[i] = static_cast<int32_t>(k);
    std::copy_n(&points[3 * i], 3, &out.Points[3 * k]);
    if (normals) std::copy_n(&(*normals)[3 * i], 3, &out.Normals[3 * k]);
  }
  out.Faces.resize(faces.size());
  for (size_t j = 0; j < faces.size(); ++j) {
    VrmlFace& f = out.Faces[j];
    f.Count = faces[j].Count;
    // So (5, 2, 9) becomes (1, 0, 3). number_ still holds old values for unused points, but no
    // face refers to those.
    for (int32_t k = 0; k < f.Count; ++k) f.Index[k] = number_[static_cast<size_t>(faces[j].Index[k])];
  }
}

// ---- Entry points

bool VrmlFacesToElements(const std::vector<VrmlFace>& faces, std::vector<ElementRecord>& elements) {
  // Swapping with an empty vector frees the old storage, which clear would keep, before new
  // storage is asked for.
  std::vector<ElementRecord>().swap(elements);
  try {
    // With room for all faces reserved, the push_back calls below never allocate, so this is the
    // one place where memory can run out.
    elements.reserve(faces.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (const VrmlFace& f : faces) {
    ElementRecord e;
    if (f.Count == 2) {
      e.Type = kElementLine;
      e.Node[0] = f.Index[0], e.Node[1] = f.Index[1];
    } else if (f.Count == 3) {
      e.Type = kElementTriangle;
      e.Node[0] = f.Index[0], e.Node[1] = f.Index[1], e.Node[2] = f.Index[2];
    } else if (f.Count == 4) {
      e.Type = kElementQuad;
      // A face runs around its edge, while the element takes the last two corners exchanged: 10,
      // 11, 12, 13 is stored as 10, 11, 13, 12.
      e.Node[0] = f.Index[0], e.Node[1] = f.Index[1], e.Node[2] = f.Index[3], e.Node[3] = f.Index[2];
    }
    elements.push_back(e);
  }
  return true;
}

namespace {

// The matrix of a rotation about an axis as given (not normalised).
void AxisRotation(double x, double y, double z, double angle, double r[3][3]) {
  // For column vectors: a quarter turn about z takes (1, 0, 0) to (0, 1, 0). The default rotation,
  // axis and angle all 0, gives c = 1 and t = 0, the identity.
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  const double m[3][3] = {{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
                          {t * y * x + s * z, c + t * y * y, t * y * z - s * x},
                          {t * z * x - s * y, t * z * y + s * x, c + t * z * z}};
  std::copy(&m[0][0], &m[0][0] + 9, &r[0][0]);
}

}  // namespace

// The matrix is stored by columns, m[col * 4 + row], with the translation in m[12] to m[14]. A
// point is moved by minus the centre, scaled along the scale orientation, rotated, then moved back
// by the centre and by the translation.
void VrmlTransformMatrix(const VrmlTransformRecord& r, double m[16]) {
  double rot[3][3], so[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  AxisRotation(r.Rotation[0], r.Rotation[1], r.Rotation[2], r.Rotation[3], rot);
  const double* o = r.ScaleOrientation;
  const double length = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
  // The axis is normalised here because the transpose used below is the inverse only for a unit
  // axis. A zero axis or angle leaves the identity.
  if (length > 0.0 && o[3] != 0.0) AxisRotation(o[0] / length, o[1] / length, o[2] / length, o[3], so);
  // SR S SR^-1: SR^-1 is the transpose of the orthonormal SR.
  double scaled[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += so[i][k] * r.Scale[k] * so[j][k];
      scaled[i][j] = v;
    }
  for (int col = 0; col < 3; ++col) {
    for (int row = 0; row < 3; ++row) {
      double v = 0.0;
      for (int k = 0; k < 3; ++k) v += rot[row][k] * scaled[k][col];
      m[col * 4 + row] = v;
    }
    m[col * 4 + 3] = 0.0;
  }
  // Folds the centre into the translation as T + C - A * C, with A the 3 x 3 part finished above.
  // With scale 2 about centre (1, 0, 0) the offset is 1 - 2 = -1, so the point (1, 0, 0) goes to 2
  // - 1 = 1 and stays put.
  for (int row = 0; row < 3; ++row) {
    double ac = 0.0;
    for (int col = 0; col < 3; ++col) ac += m[col * 4 + row] * r.Center[col];
    m[12 + row] = r.Translation[row] + r.Center[row] - ac;
  }
  m[15] = 1.0;
}

bool ReadVrmlFile(const std::string& path, GeometryList& target, FailureReason* reason,
                  std::vector<LeftOutContent>* leftOut) {
  ReadContext ctx;
  bool ok = false;
  try {
    ok = ParseVrmlFile(path, target, ctx, 0);
    if (ok) {
      // Done once for the outermost file, when all inlined groups hang in their places, and not in
      // ParseVrmlFile, which runs for each file.
      target.ApplyGroupTransforms();
      ok = target.Count() > 0 && target.CountGroupItems() != 0;
      // If nothing could be drawn, the reason of the first refused face set says more than the
      // general one.
      if (!ok) ctx.reason = ctx.refusedShape.Failed() ? ctx.refusedShape : FailureReason(FailureCode::VrmlNoFaceSet);
    }
  } catch (const std::bad_alloc&) {
    ctx.reason = FailureReason(FailureCode::OutOfMemory);
    ok = false;
  }
  if (!ok && reason) *reason = ctx.reason;
  // Handed over only on success; after a failure the caller's list is as it was.
  if (ok && leftOut) *leftOut = std::move(ctx.leftOut);
  return ok;
}

// Reads straight into the content's entities. The surface settings are changed only after a
// successful read, and a message is made only when the request wants one.
bool ReadVrmlData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  FailureReason reason;
  if (!ReadVrmlFile(request.Path, content.Model.Entities, &reason, &content.Model.LeftOut)) {
    if (request.WantMessages) result.Messages.push_back(ReadFailureMessage(reason, request.Path, request.Language));
    return false;
  }
  content.SurfaceType = 1;
  content.SurfaceShadeType = 1;
  return true;
}
