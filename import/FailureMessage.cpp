/*
 * Turns failure reasons and lists of left-out content into finished lines of the requested
 * language. The key comes from the failure code, its text is looked up, and the reason's detail is
 * cut into as many values as the text takes. Byte position, inner file and the sentence naming the
 * outer file are then wrapped round that text, from the inside out. Nothing is kept between calls;
 * the Append functions only add to the caller's list.
 */
#include "FailureMessage.h"

#include <utility>

#include "cad/GeometryModel.h"
#include "platform/RegularFile.h"
#include "resources/UiResources.h"
#include "util/StringHelpers.h"

namespace {

std::string Text(mirvex::Language language, const std::string& key) {
  return mirvex::UiText(language, key);
}

std::string Fill(const std::string& text, const std::vector<std::string>& values) {
  return mirvex::FillText(text, values);
}

// The detail as the values of the text `key`: a text of several values
// takes the detail's lines in turn, the last one the rest. The English text
// counts them: a language may leave one out.
std::vector<std::string> DetailValues(const std::string& key, const std::string& detail) {
  const size_t slots = mirvex::TextValueCount(Text(mirvex::Language::English, key));
  std::vector<std::string> values;
  size_t from = 0;
  // With three slots, "a\nb\nc\nd" gives "a", "b" and "c\nd". Adding 1 on the left, rather than
  // subtracting it from slots, keeps a text without values from wrapping round below zero.
  while (values.size() + 1 < slots) {
    const size_t end = detail.find('\n', from);
    // A detail with fewer lines than slots gives a shorter list.
    if (end == std::string::npos) break;
    values.push_back(detail.substr(from, end - from));
    from = end + 1;
  }
  // When the detail ends in a line break, `from` equals its length, and substr then gives an empty
  // string instead of throwing. The list therefore holds at least one value, even for an empty
  // detail.
  values.push_back(detail.substr(from));
  return values;
}

// A file that failed to open says so when it is no regular file: the open
// refused it (RegularFile.h) rather than waiting on it.
FailureReason OpenedAs(const FailureReason& reason, const std::string& path) {
  // The path is looked at only after a failed open; other codes pass through untouched. The
  // refined copy keeps the detail, offset and file.
  if (reason.Code != FailureCode::OpenFailed || !mirvex::IsIrregularFile(path)) return reason;
  FailureReason refined = reason;
  refined.Code = FailureCode::NotRegularFile;
  return refined;
}

}  // namespace

std::string FailureText(const FailureReason& reason, mirvex::Language language) {
  // The code's name is part of the key, so renaming a code means renaming its text in each
  // language.
  const std::string key = std::string("Fail") + FailureCodeName(reason.Code);
  std::string text = Fill(Text(language, key), DetailValues(key, reason.Detail));
  // Byte 0 is a real position; only a negative offset means that none is known.
  if (reason.Offset >= 0) text = Fill(Text(language, "FailAtByte"), {text, std::to_string(reason.Offset)});
  if (reason.File.empty()) return text;
  return Fill(Text(language, "FailWithinFile"), {GetFileName(reason.File), text});
}

std::string ReadFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language) {
  return Fill(Text(language, "FailReadSentence"), {GetFileName(path), FailureText(OpenedAs(reason, path), language)});
}

// The reason is used as it stands, without the check through OpenedAs that the read messages make.
std::string SaveFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language) {
  const std::string name = GetFileName(path);
  if (name.empty()) return Fill(Text(language, "FailSaveSentenceNoName"), {FailureText(reason, language)});
  return Fill(Text(language, "FailSaveSentence"), {name, FailureText(reason, language)});
}

std::string SettingFileFailureMessage(const FailureReason& reason, const std::string& path,
                                      mirvex::Language language) {
  return Fill(Text(language, "FailSettingSentence"), {path, FailureText(OpenedAs(reason, path), language)});
}

namespace {

// The text key of a kind of left-out content; the key with "1" says it of
// one.
const char* LeftOutKey(LeftOutForm form) {
  switch (form) {
    case LeftOutForm::DxfEntity: return "CadLeftOutDxfEntity";
    case LeftOutForm::IgesEntity: return "CadLeftOutIgesEntity";
    case LeftOutForm::VrmlNode: return "CadLeftOutVrmlNode";
    case LeftOutForm::VrmlProto: return "CadLeftOutVrmlProto";
    case LeftOutForm::VrmlGeometryUse: return "CadLeftOutVrmlGeometryUse";
    case LeftOutForm::VrmlUse: return "CadLeftOutVrmlUse";
    case LeftOutForm::NastranCard: return "CadLeftOutNastranCard";
  }
  // The switch has no default, so compilers that warn about unhandled enumerators report a form
  // added without a key. This return serves values outside the enum.
  return "CadLeftOutDxfEntity";
}

const char* EntityKindKey(int32_t type) {
  switch (type) {
    case GeometryCircle:
    case GeometryDimensionCircle: return "CadKindCircle";
    case GeometryEllipse: return "CadKindEllipse";
    case GeometryNurbsCurve: return "CadKindCurve";
    case GeometryNurbsSurface: return "CadKindSurface";
    case GeometryBrepFace: return "CadKindFace";
    default: return "CadKindEntity";
  }
}

}  // namespace

void AppendLeftOutContentMessages(std::vector<std::string>& messages, const std::vector<LeftOutContent>& leftOut,
                                  const std::string& path, mirvex::Language language) {
  const std::string file = GetFileName(path);
  for (const LeftOutContent& c : leftOut) {
    // An entry without a kind has no singular key, whatever its count. Otherwise a count of 1 on
    // an IGES entity gives "CadLeftOutIgesEntity1".
    const std::string key =
        c.Kind.empty() ? "CadLeftOutOthers" : std::string(LeftOutKey(c.Form)) + (c.Count == 1 ? "1" : "");
    messages.push_back(Fill(Text(language, key), {file, std::to_string(c.Count), c.Kind}));
  }
}

void AppendLeftOutEntityMessages(std::vector<std::string>& messages, const GeometryModel& model,
                                 const std::string& path, mirvex::Language language) {
  constexpr size_t kNamed = 10;
  const std::string file = GetFileName(path);
  AppendLeftOutContentMessages(messages, model.LeftOut, path, language);
  const std::vector<int32_t>& leaves = model.UntessellatedLeaves;
  for (size_t i = 0; i < leaves.size() && i < kNamed; ++i) {
    // The leaves are zero-based positions in Meshes.Entities, used unchecked, so that list must
    // still match them.
    const CGeometry* e = model.Meshes.Entities[static_cast<size_t>(leaves[i])];
    const std::string kind = Text(language, EntityKindKey(e->Type));
    // Named as the file names it where the reader kept that: the IGES
    // directory entry, the DXF entity's type and handle.
    if (e->SourceForm == EntitySourceForm::IgesEntry) {
      messages.push_back(Fill(Text(language, "CadEntityLeftOutIges"), {file, e->Source, kind}));
      continue;
    }
    // The type stands before the line break and the handle after it. A DXF source without a break
    // falls through to the numbered line below.
    const size_t cut = e->Source.find('\n');
    if (e->SourceForm == EntitySourceForm::DxfEntity && cut != std::string::npos) {
      messages.push_back(Fill(Text(language, "CadEntityLeftOutDxf"),
                              {file, e->Source.substr(0, cut), e->Source.substr(cut + 1), kind}));
      continue;
    }
    messages.push_back(Fill(Text(language, "CadEntityLeftOut"), {file, std::to_string(leaves[i] + 1), kind}));
  }
  // Of 13 leaves, ten are named above and this line counts 3.
  if (leaves.size() > kNamed)
    messages.push_back(Fill(Text(language, "CadEntitiesMore"), {file, std::to_string(leaves.size() - kNamed)}));
}

void AppendCadFailureMessages(std::vector<std::string>& messages, const char* kind, const FailureReason& reason,
                              const std::string& path, mirvex::Language language) {
  std::string sentence = FailureText(OpenedAs(reason, path), language);
  // Only ASCII letters are raised ('a' 97 becomes 'A' 65), so the lead byte of a Japanese
  // character in UTF-8 stays whole.
  if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
  messages.push_back(Fill(Text(language, "FailCadHead"), {kind, path}));
  messages.push_back(std::move(sentence));
}
