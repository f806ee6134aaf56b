#pragma once
// One memo record: a text block in a framed box at a fixed place of the
// window. Graph name labels are memos attached to data sets ([GraphMemo]).
#include <string>
#include <vector>

class MemoData {
 public:
  // Frees the text lines and the stored sub text lines.
  void ClearLines() {
    std::vector<std::string>().swap(TextLines);
    std::vector<std::string>().swap(SubTextLines);
  }

  void SetFrameEdgeWidth(double w) { FrameEdgeWidth = w < 0.001 ? 0.001 : w; }
  void SetTextFontName(const std::string& name) { TextFontName = name; }
  // Negative sizes become 1.
  void SetTextFontSize(int size) { TextFontSize = size < 0 ? 1 : size; }
  void AddTextLine(const std::string& line) { TextLines.push_back(line); }
  void AddSubTextLine(const std::string& line) { SubTextLines.push_back(line); }

  int MemoType = 0;  // 0 fixed text, 1 shown data names, 2 active group name, 3 animation value
  bool DrawFlg = true;
  std::vector<std::string> TextLines;
  std::vector<std::string> SubTextLines;
  std::string TextFontName = "ＭＳ ゴシック";
  int TextFontSize = 12;
  double TextColor[3] = {0.0, 0.0, 0.0};
  double FrameEdgeColor[3] = {0.0, 0.0, 0.0};
  double FrameEdgeWidth = 1.0;
  double BackColor[3] = {1.0, 1.0, 1.0};
  double MemoPosition[2] = {0.0, 0.0};  // half pixels from the window centre
  double Offset[2] = {0.0, 0.0};        // half pixels, added to the position
  int MemoPositionType = 0;
  double BoxWidth = 0.0;
  double BoxHeight = 0.0;
  double AnimationZeroValue = 0.0;
  double AnimationStepValue = 1.0;
};

// The memos of a graph, in drawing order.
class MemoList {
 public:
  void Clear() { std::vector<MemoData>().swap(Memos); }
  int GetCount() const { return static_cast<int>(Memos.size()); }

  std::vector<MemoData> Memos;
};
