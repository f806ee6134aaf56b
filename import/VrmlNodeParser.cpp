#include "VrmlNodeParser.h"

#include <algorithm>
#include <climits>

#include "TextTokens.h"
#include "platform/NumberText.h"
#include "util/LargeVector.h"

namespace {

using Words = std::vector<std::string_view>;

const mirvex::SeparatorSet& Blank() {
  static const mirvex::SeparatorSet set(" ");
  return set;
}

const mirvex::SeparatorSet& ListSeparators() {
  static const mirvex::SeparatorSet set(", ");
  return set;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Whether the node's type (not its DEF name) holds `part`.
bool TypeHas(const VrmlNode& node, std::string_view part) { return Contains(VrmlNodeType(node.Name), part); }

size_t SplitWords(std::string_view text, Words& words) { return mirvex::SplitTokens(text, Blank(), words); }

float Single(std::string_view word) { return static_cast<float>(mirvex::ParseDoubleC(word)); }

// 'field DEF name NodeType' on a node name.
void ReadDef(std::string_view name, int32_t& kind, std::string& defName) {
  Words w;
  if (SplitWords(name, w) > 3 && w[1] == "DEF") {
    kind = VrmlReferenceDef;
    defName.assign(w[2]);
  }
}

// 'field USE name' on a value line.
bool ReadUse(std::string_view line, int32_t& kind, std::string& useName) {
  Words w;
  if (SplitWords(line, w) < 3 || w[1] != "USE") return false;
  kind = VrmlReferenceUse;
  useName.assign(w[2]);
  return true;
}

// Calls visit(word) for every word of the value lines split at ',' and ' '.
// A line break separates words too.
template <class Visit>
void ForEachListWord(const VrmlNode& node, Visit visit) {
  for (std::string_view line : node.ValueLines) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
      while (p < end && ListSeparators().Contains(*p)) ++p;
      const char* start = p;
      while (p < end && !ListSeparators().Contains(*p)) ++p;
      if (p > start) visit(start, p);
    }
  }
}

// Appends the numbers of every child named `field`; false when their count is
// not a multiple of `group`.
bool ReadNumberLists(const VrmlNode& node, std::string_view field, size_t group, std::vector<double>& out) {
  for (const auto& child : node.Children) {
    if (child->Name != field) continue;
    const size_t first = out.size();
    ForEachListWord(*child, [&](const char* b, const char* e) {
      mirvex::GrowLarge(out);
      out.push_back(mirvex::ParseDoubleC(b, e));
    });
    if ((out.size() - first) % group != 0) return false;
  }
  return true;
}

// The last url of the quoted lines of the children named exactly "url".
bool ReadUrlChildren(const VrmlNode& node, std::string& name, bool& found, FailureReason& reason) {
  for (const auto& child : node.Children) {
    if (child->Name != "url") continue;
    for (std::string_view line : child->ValueLines) {
      if (line.empty() || !Contains(line, "\"")) continue;
      if (!VrmlUrlName(line, name)) {
        reason = FailureReason(FailureCode::VrmlShortUrl);
        return false;
      }
      found = true;
    }
  }
  return true;
}

// The url of the last value line whose first word is "url"; the name may
// stand on the next line.
bool ReadUrlLine(const std::vector<std::string_view>& lines, std::string& name, bool& found, FailureReason& reason) {
  Words w;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (SplitWords(lines[i], w) < 1 || w[0] != "url") continue;
    std::string_view rest = lines[i].substr(static_cast<size_t>(w[0].data() + w[0].size() - lines[i].data()));
    if (TrimVrmlText(rest).empty() && i + 1 < lines.size()) rest = lines[i + 1];
    if (TrimVrmlText(rest).empty()) continue;
    if (!VrmlUrlName(rest, name)) {
      reason = FailureReason(FailureCode::VrmlShortUrl);
      return false;
    }
    found = true;
  }
  return true;
}

void ReadTransformFields(const VrmlNode& node, VrmlTransformRecord& r) {
  Words w;
  for (std::string_view line : node.ValueLines) {
    const size_t n = SplitWords(line, w);
    if (n < 4) continue;
    double* target = nullptr;
    if (w[0] == "translation") target = r.Translation;
    else if (w[0] == "scale") target = r.Scale;
    else if (w[0] == "center") target = r.Center;
    if (target) {
      for (int k = 0; k < 3; ++k) target[k] = mirvex::ParseDoubleC(w[static_cast<size_t>(k) + 1]);
    } else if (w[0] == "rotation" && n >= 5) {
      for (int k = 0; k < 4; ++k) r.Rotation[k] = mirvex::ParseDoubleC(w[static_cast<size_t>(k) + 1]);
    } else if (w[0] == "scaleOrientation" && n >= 5) {
      for (int k = 0; k < 4; ++k) r.ScaleOrientation[k] = mirvex::ParseDoubleC(w[static_cast<size_t>(k) + 1]);
    }
  }
}

bool ParseAppearance(const VrmlNode& node, VrmlAppearance& a, FailureReason& reason) {
  ReadDef(node.Name, a.AppearanceKind, a.AppearanceName);
  for (std::string_view line : node.ValueLines) {
    if (Contains(line, "material")) {
      ReadUse(line, a.MaterialKind, a.MaterialName);
    } else if (Contains(line, "texture")) {
      ReadUse(line, a.TextureKind, a.TextureName);
    }
  }
  Words w;
  for (const auto& child : node.Children) {
    const VrmlNode& c = *child;
    if (TypeHas(c, "Material")) {
      ReadDef(c.Name, a.MaterialKind, a.MaterialName);
      for (std::string_view line : c.ValueLines) {
        if (SplitWords(line, w) >= 4 && w[0] == "diffuseColor") {
          for (int k = 0; k < 3; ++k) a.DiffuseColor[k] = Single(w[static_cast<size_t>(k) + 1]);
        }
      }
    } else if (TypeHas(c, "ImageTexture")) {
      ReadDef(c.Name, a.TextureKind, a.TextureName);
      bool found = false;
      if (!ReadUrlLine(c.ValueLines, a.TextureFileName, found, reason)) return false;
      if (!ReadUrlChildren(c, a.TextureFileName, found, reason)) return false;
    } else if (TypeHas(c, "TextureTransform")) {
      a.TextureTransformPresent = 1;
      for (std::string_view line : c.ValueLines) {
        const size_t n = SplitWords(line, w);
        if (n >= 2 && w[0] == "rotation") {
          a.TextureRotation = Single(w[1]);
        } else if (n >= 3 && w[0] == "scale") {
          a.TextureScale[0] = Single(w[1]), a.TextureScale[1] = Single(w[2]);
        } else if (n >= 3 && w[0] == "translation") {
          a.TextureTranslation[0] = Single(w[1]), a.TextureTranslation[1] = Single(w[2]);
        }
      }
    }
  }
  return true;
}

// A number list of the wrong length is named in BadList (the shape can't
// be drawn); normals of the wrong length are left out.
void ParseFaceSet(const VrmlNode& node, VrmlShapeRecord& s) {
  Words w;
  for (std::string_view line : node.ValueLines) {
    if (SplitWords(line, w) < 2) continue;
    if (w[0] == "coord") ReadUse(line, s.CoordinateKind, s.CoordinateName);
    else if (w[0] == "normal") ReadUse(line, s.NormalKind, s.NormalName);
    else if (w[0] == "normalPerVertex") s.NormalPerVertex = w[1] != "FALSE";
  }
  for (const auto& child : node.Children) {
    const VrmlNode& c = *child;
    if (TypeHas(c, "TextureCoordinate")) {
      if (!ReadNumberLists(c, "point", 2, s.TextureCoords) && s.BadList.empty()) s.BadList = "texCoord point";
    } else if (TypeHas(c, "Coordinate")) {
      ReadDef(c.Name, s.CoordinateKind, s.CoordinateName);
      if (!ReadNumberLists(c, "point", 3, s.Points) && s.BadList.empty()) s.BadList = "coord point";
    } else if (TypeHas(c, "Normal")) {
      ReadDef(c.Name, s.NormalKind, s.NormalName);
      if (!ReadNumberLists(c, "vector", 3, s.Normals)) s.Normals.clear();
    } else if (TypeHas(c, "texCoordIndex")) {
      ParseVrmlIndexList(c, s.TextureFaces);
    } else if (TypeHas(c, "normalIndex")) {
      ParseVrmlIndexList(c, s.NormalFaces);
    } else if (TypeHas(c, "coordIndex")) {
      ParseVrmlIndexList(c, s.Faces);
    }
  }
}

// The name a grouping node DEFines ('DEF name Type', also after a field
// name), and the nodes its value lines instance ('USE name', also after
// "children", "choice" or "level").
void ReadGroupReferences(const VrmlNode& node, VrmlTransformRecord& r) {
  Words w;
  const size_t n = SplitWords(node.Name, w);
  for (size_t i = 0; i + 2 < n; ++i)
    if (w[i] == "DEF") r.DefName.assign(w[i + 1]);
  for (std::string_view line : node.ValueLines) {
    const size_t count = mirvex::SplitTokens(line, ListSeparators(), w);
    if (count < 2 || (w[0] != "USE" && w[0] != "children" && w[0] != "choice" && w[0] != "level")) continue;
    for (size_t i = 0; i + 1 < count; ++i)
      if (w[i] == "USE") r.Uses.emplace_back(w[++i]);
  }
}

// The references of a grouping node and its children, into its record.
bool InterpretGroup(const VrmlNode& node, VrmlTransformRecord& record, FailureReason& reason) {
  ReadGroupReferences(node, record);
  for (const auto& child : node.Children) {
    if (!InterpretVrmlNode(*child, record, reason)) return false;
  }
  return true;
}

}  // namespace

bool VrmlUrlName(std::string_view text, std::string& name) {
  text = TrimVrmlText(text);
  if (!text.empty() && text[0] == '"') {
    std::string quoted;
    for (size_t i = 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\\' && i + 1 < text.size()) {
        quoted.push_back(text[++i]);
      } else if (c == '"') {
        name = std::move(quoted);
        return true;
      } else {
        quoted.push_back(c);
      }
    }
  } else {
    Words w;
    if (SplitWords(text, w) > 0) text = w[0];
  }
  // No closing quote, or no quotes at all: the first and last character go.
  if (text.size() < 2) return false;
  name.assign(text.substr(1, text.size() - 2));
  return true;
}

bool ParseVrmlIndexList(const VrmlNode& node, std::vector<VrmlFace>& faces) {
  // A polygon of more than four corners becomes a fan of triangles from its
  // first corner, without the triangles that repeat a corner; texture index
  // lists take the same fan, so their faces stay paired with the coordinate
  // faces where the two lists repeat corners alike.
  std::vector<int32_t> corners;
  auto close = [&] {
    const size_t n = corners.size();
    if (n >= 2 && n <= 4) {
      VrmlFace face;
      face.Count = static_cast<int32_t>(n);
      std::copy(corners.begin(), corners.end(), face.Index);
      mirvex::GrowLarge(faces);
      faces.push_back(face);
    } else if (n > 4) {
      mirvex::GrowLarge(faces, n - 2);
      for (size_t k = 1; k + 1 < n; ++k) {
        if (corners[0] == corners[k] || corners[k] == corners[k + 1] || corners[0] == corners[k + 1]) continue;
        VrmlFace face;
        face.Count = 3;
        face.Index[0] = corners[0], face.Index[1] = corners[k], face.Index[2] = corners[k + 1];
        faces.push_back(face);
      }
    }
    corners.clear();
  };
  ForEachListWord(node, [&](const char* b, const char* e) {
    const long long index = mirvex::ParseIntC(b, e);
    if (index < 0) {
      close();
      return;
    }
    corners.push_back(index > INT32_MAX ? INT32_MAX : static_cast<int32_t>(index));
  });
  close();
  return true;
}

bool ParseVrmlShape(const VrmlNode& node, VrmlShapeRecord& s, FailureReason& reason) {
  for (std::string_view line : node.ValueLines) {
    if (Contains(line, "appearance")) ReadUse(line, s.Look.AppearanceKind, s.Look.AppearanceName);
  }
  bool faceSet = false;
  for (const auto& child : node.Children) {
    const VrmlNode& c = *child;
    if (TypeHas(c, "Appearance")) {
      if (!ParseAppearance(c, s.Look, reason)) return false;
    } else if (TypeHas(c, "IndexedFaceSet")) {
      ParseFaceSet(c, s);
      faceSet = true;
    }
  }
  return faceSet;
}

bool InterpretVrmlNode(const VrmlNode& node, VrmlTransformRecord& parent, FailureReason& reason) {
  // Rules go by the node's type: a DEF name such as 'myShape_18' of a Group
  // never makes it a Shape.
  const std::string_view type = VrmlNodeType(node.Name);
  if (type == "DirectionalLight" || Contains(type, "Viewpoint")) return true;
  if (Contains(type, "Transform")) {
    parent.Children.emplace_back();
    ReadTransformFields(node, parent.Children.back());
    return InterpretGroup(node, parent.Children.back(), reason);
  }
  if (Contains(type, "Inline")) {
    std::string file;
    bool found = false;
    if (!ReadUrlLine(node.ValueLines, file, found, reason)) return false;
    if (!ReadUrlChildren(node, file, found, reason)) return false;
    if (found) parent.InlineNames.push_back(std::move(file));
    return true;
  }
  if (Contains(type, "Shape")) {
    VrmlShapeRecord shape;
    reason.Reset();
    if (ParseVrmlShape(node, shape, reason)) {
      parent.Shapes.push_back(std::move(shape));
    } else if (reason.Failed()) {
      return false;
    }
    return true;
  }
  parent.Children.emplace_back();
  return InterpretGroup(node, parent.Children.back(), reason);
}
