#pragma once
// The background image of a graph window ([BackImageDraw]): the settings; the
// image is loaded from FileName when the graph rebuilds its images.
#include <string>

class CBackImageDraw {
 public:
  bool DrawFlg = true;
  std::string FileName;
};
