#pragma once
// The pictures of the ribbon's, the tab row's and the menus' commands, drawn
// from the SVG pictures of resources/icons.
#include <string>

#include <wx/bitmap.h>

// The picture an icon name of the ribbon files stands for, `size` pixels
// square with an alpha channel: "name" is one picture of resources/icons,
// "name+badge" that picture with a second one drawn small in its lower
// right corner. An invalid bitmap when a part names no picture.
wxBitmap CommandIcon(const std::string& icon, int size);

// The SVG text of an icon name as CommandIcon draws it; empty when a part
// names no picture.
std::string CommandIconSvg(const std::string& icon);
