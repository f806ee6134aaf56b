#pragma once
// The ".dxf" branch of the CAD import: reads the drawing into the data set's
// model and sets its data kind and FormatType.
#include <string>
#include <vector>

class CShapeData;

// False when the drawing can't be read; the reason goes to `messages` when given.
bool ReadDxfDrawing(CShapeData& shape, const std::string& path, std::vector<std::string>* messages);
