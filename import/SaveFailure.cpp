/*
 * Builds the sentence shown when a save fails, in English or Japanese. A table keyed by the
 * failure code gives the wording in both languages, then the status detail is filled into the
 * chosen one and the bare file name is put in front.
 */
#include "SaveFailure.h"

#include "ReadFailure.h"
#include "util/StringHelpers.h"

namespace {

// The reason; "%s" stands for the detail.
FailureTexts ReasonTexts(SaveFailure reason) {
  switch (reason) {
    // The detail is the whole text here, so a status with this code needs one to say anything.
    case SaveFailure::System:
      return {"%s", "%s"};
    case SaveFailure::NoPath:
      return {"no file name was given", "ファイル名がありません"};
    case SaveFailure::NoFaces:
      return {"the data holds no triangle or quadrilateral", "三角形や四角形の要素がありません"};
    case SaveFailure::NoLinesOrFaces:
      return {"the data holds no line, triangle or quadrilateral", "線、三角形、四角形の要素がありません"};
    case SaveFailure::NoTable:
      return {"data set %s holds nothing its table can hold", "%s 番目のデータには表に書けるものがありません"};
    case SaveFailure::NothingToSave:
      return {"the graph holds no data; the existing file is kept", "グラフにデータがありません。既存のファイルはそのままです"};
    case SaveFailure::LineBreak:
      return {"the name \"%s\" holds a line break, which the file can't hold",
              "名前「%s」に改行があり、ファイルに書けません"};
    case SaveFailure::OutOfMemory:
      return {"there is not enough memory", "メモリが足りません"};
    case SaveFailure::None:
      break;
  }
  // Reached for None and for codes without a case above; the readers share the same enum.
  return {"unknown reason", "原因不明"};
}

}  // namespace

std::string SaveFailureMessage(const SaveStatus& status, const std::string& path, bool japanese) {
  const FailureTexts texts = ReasonTexts(status.Reason);
  const std::string name = GetFileName(path);
  const std::string reason = FillDetail(japanese ? texts.Japanese : texts.English, status.Detail);
  // With no name the sentence closes up, as in "Can't save: no file name was given."
  if (japanese) return (name.empty() ? std::string() : name + " を") + "保存できません: " + reason;
  return "Can't save" + (name.empty() ? std::string() : " " + name) + ": " + reason + ".";
}
