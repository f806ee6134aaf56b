#include "CommandIcons.h"

#include <string_view>

#include <wx/bmpbndl.h>

#include "resources/UiResources.h"

namespace {

// The drawing inside a picture's <svg> element; empty when there is none.
std::string_view SvgBody(std::string_view svg) {
  const size_t open = svg.find("<svg");
  const size_t start = open == std::string_view::npos ? open : svg.find('>', open);
  const size_t end = svg.rfind("</svg>");
  if (start == std::string_view::npos || end == std::string_view::npos || end <= start) return {};
  return svg.substr(start + 1, end - start - 1);
}

}  // namespace

std::string CommandIconSvg(const std::string& icon) {
  const size_t plus = icon.find('+');
  const std::string_view base = SvgBody(mirvex::IconResource(icon.substr(0, plus)));
  if (base.empty()) return {};
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">";
  svg += base;
  if (plus != std::string::npos) {
    const std::string_view badge = SvgBody(mirvex::IconResource(icon.substr(plus + 1)));
    if (badge.empty()) return {};
    // The badge on a white disc over the picture's lower right corner.
    svg += "<g transform=\"translate(14 14) scale(0.5625)\"><circle cx=\"16\" cy=\"16\" r=\"16\" fill=\"#ffffff\"/>";
    svg += badge;
    svg += "</g>";
  }
  svg += "</svg>";
  return svg;
}

wxBitmap CommandIcon(const std::string& icon, int size) {
  const std::string svg = CommandIconSvg(icon);
  if (svg.empty()) return wxBitmap();
  // A bundle of the asked size: one of another default size hands out
  // bitmaps scaled to it (a 16-pixel picture would take 32 pixels).
  const wxBitmapBundle bundle = wxBitmapBundle::FromSVG(svg.c_str(), wxSize(size, size));
  return bundle.IsOk() ? bundle.GetBitmap(wxSize(size, size)) : wxBitmap();
}
