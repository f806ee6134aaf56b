#include "ReadFailure.h"

#include "BinaryInputFile.h"
#include "platform/TextEncoding.h"
#include "util/StringHelpers.h"

namespace {

// The reason; "%s" stands for the detail.
FailureTexts ReasonTexts(ReadFailure reason) {
  switch (reason) {
    case ReadFailure::None:
    case ReadFailure::ModelUpdate:
      return {"the data can't be prepared for drawing", "データを表示用に準備できません"};
    case ReadFailure::OpenFailed:
      return {"the file can't be opened", "ファイルを開けません"};
    case ReadFailure::Utf16Text:
      return {"the text is UTF-16; save it as UTF-8 text", "UTF-16のテキストです。UTF-8で保存してください"};
    case ReadFailure::OutOfMemory:
      return {"there is not enough memory", "メモリが足りません"};
    case ReadFailure::NoStlFacets:
      return {"no facet was found (ASCII \"facet\" and \"vertex\" lines, or binary facets as many as the header says)",
              "三角形がありません（ASCIIのfacet/vertex行、またはヘッダーの数だけのバイナリ三角形）"};
    case ReadFailure::NoObjVertices:
      return {"no vertex was found (lines \"v x y z\", v followed by a blank)",
              "頂点がありません（v と空白で始まる v x y z の行）"};
    case ReadFailure::NoObjFaces:
      return {"no face or line refers to the vertices (lines \"f\" or \"l\")",
              "頂点を使う面や線がありません（f 行または l 行）"};
    case ReadFailure::NoXyzPoints:
      return {"no point was found (rows of x y z, or a name and x y z)",
              "点がありません（x y z または 名前 x y z の行）"};
    case ReadFailure::NoNastranCards:
      return {"no GRID point with an element (CROD, CTRIA3, CQUAD4) was found",
              "GRID点と要素（CROD, CTRIA3, CQUAD4）がありません"};
    case ReadFailure::DuplicateGridNumber:
      return {"two GRID points have the number %s", "GRID点番号 %s が重複しています"};
    case ReadFailure::MissingGridNumber:
      return {"an element refers to GRID point %s, which the file doesn't have",
              "要素が参照するGRID点 %s がありません"};
    case ReadFailure::LasHeader:
      return {"the LAS header is not valid (%s)", "LASヘッダーが不正です（%s）"};
    case ReadFailure::NoLasPoints:
      return {"the file holds no point record", "点のレコードがありません"};
    case ReadFailure::VtkNotAscii:
      return {"VTK files are read in ASCII form; this file holds binary or appended data",
              "VTKファイルはASCII形式のみ読めます（バイナリまたはappendedデータです）"};
    case ReadFailure::XmlSyntax:
      return {"the XML is not well formed (%s)", "XMLが不正です（%s）"};
    case ReadFailure::NoVtkPiece:
      return {"no PolyData piece with points and cells was found", "点とセルのあるPolyDataがありません"};
    case ReadFailure::VtkCounts:
      return {"the arrays don't match the counts the file declares (%s)", "配列の長さが宣言された数と違います（%s）"};
    case ReadFailure::NoFormatTypeRow:
      return {"the first row \"%s\" is neither a FormatType row nor a row of numbers; "
              "a table without a FormatType row holds 3 or 4 numbers per row",
              "1行目「%s」はFormatType行でも数値の行でもありません。FormatType行のない表は1行に3個か4個の数値です"};
    case ReadFailure::UnknownFormatType:
      return {"FormatType %s is not known", "FormatType %s は読めません"};
    case ReadFailure::TooFewColumns:
      return {"the rows hold too few numbers (first row \"%s\"); "
              "a table without a FormatType row holds 3 or 4 numbers per row",
              "1行の数値が少なすぎます（1行目「%s」）。FormatType行のない表は1行に3個か4個の数値です"};
    case ReadFailure::NoLayoutRows:
      return {"no data of FormatType %s could be read: its rows are missing, too short or don't fit the layout",
              "FormatType %s のデータを読めません（行がないか、数値が足りないか、形式に合いません）"};
    case ReadFailure::SettingsTail:
      return {"a value of the settings after the table can't be read", "表の後の設定に読めない値があります"};
    case ReadFailure::NoTableRows:
      return {"no data row could be read (first row \"%s\")", "データの行を読めません（1行目「%s」）"};
  }
  return {"unknown reason", "原因不明"};
}

}  // namespace

std::string FillDetail(const char* text, const std::string& detail) {
  std::string out(text);
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, detail);
  return out;
}

std::string ReadFailureMessage(const ReadStatus& status, const std::string& path, bool japanese) {
  const FailureTexts texts = ReasonTexts(status.Reason);
  const std::string name = GetFileName(path);
  if (japanese) return name + " を読めません: " + FillDetail(texts.Japanese, status.Detail);
  return "Can't read " + name + ": " + FillDetail(texts.English, status.Detail) + ".";
}

std::string QuotedRow(const std::string& row) {
  std::string text = mirvex::DecodeToUtf8(row);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  constexpr size_t kMax = 60;
  std::string cut = mirvex::Utf8Truncate(text, kMax);
  if (cut.size() < text.size()) cut += "...";
  return cut;
}

bool LooksLikeUtf16(const std::string& path) {
  mirvex::BinaryInputFile file(path);
  unsigned char head[64] = {};
  const int64_t n = file.IsOpen() ? file.ReadAt(0, head, sizeof head) : 0;
  if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF))) return true;
  if (n < 4) return false;
  // ASCII text in UTF-16: every other byte NUL, in either byte order.
  int evenNul = 0, oddNul = 0;
  for (int64_t i = 0; i + 1 < n; i += 2) {
    evenNul += head[i] == 0;
    oddNul += head[i + 1] == 0;
  }
  const int pairs = static_cast<int>(n / 2);
  return (evenNul == pairs && oddNul == 0) || (oddNul == pairs && evenNul == 0);
}
