#include "VtpReader.h"

#include <algorithm>
#include <exception>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "MeshStore.h"
#include "TextTokens.h"
#include "cad/CGeometry.h"
#include "platform/NumberText.h"

namespace pt = boost::property_tree;

namespace {

const char* const kPiece = "VTKFile.PolyData.Piece";

bool HasRequiredAttributes(const pt::ptree& child) {
  return child.get_child_optional("<xmlattr>.Name") && child.get_child_optional("<xmlattr>.RangeMin") &&
         child.get_child_optional("<xmlattr>.RangeMax");
}

long long CellCount(const pt::ptree& tree, const std::string& section) {
  return tree.get<long long>(std::string(kPiece) + ".<xmlattr>.NumberOf" + section, 0);
}

}  // namespace

bool SplitVtpTokens(std::string_view text, std::vector<std::string_view>& tokens) {
  static const mirvex::SeparatorSet separators(" ,\";\t\r\n");
  return mirvex::SplitTokens(text, separators, tokens) > 0;
}

bool ReadVtpPoints(long long count, const pt::ptree& tree, CGeometry& mesh) {
  if (count == 0) return true;
  if (count < 0) return false;
  auto node = tree.get_child_optional(std::string(kPiece) + ".Points.DataArray");
  if (!node) return false;
  const std::string& text = node->data();
  std::vector<std::string_view> tokens;
  if (!SplitVtpTokens(text, tokens)) return false;
  if (static_cast<long long>(tokens.size() / 3) != count) return false;
  std::vector<double> xyz(static_cast<size_t>(count) * 3);
  for (size_t i = 0; i < xyz.size(); ++i) xyz[i] = mirvex::ParseDoubleC(tokens[i]);
  if (!mirvex::StorePoints(mesh.Model, std::move(xyz))) return false;
  return true;
}

bool ReadVtpCells(const std::string& section, const pt::ptree& tree, CGeometry& mesh, VtpCellSelection* selection) {
  try {
    const long long declared = CellCount(tree, section);
    if (declared <= 0) return false;
    auto node = tree.get_child_optional(std::string(kPiece) + "." + section);
    if (!node) return false;
    std::vector<std::string_view> connectivity, offsets, tokens;
    for (const auto& child : *node) {
      if (!HasRequiredAttributes(child.second)) continue;
      const std::string name = child.second.get<std::string>("<xmlattr>.Name");
      if (name != "connectivity" && name != "offsets") continue;
      if (!SplitVtpTokens(child.second.data(), tokens)) return false;
      (name == "connectivity" ? connectivity : offsets) = tokens;
    }
    if (connectivity.empty() || offsets.empty()) return false;

    const long long points = mesh.Model.PointCount();
    std::vector<ElementRecord> elements;
    std::vector<uint8_t> kept(offsets.size(), 0);
    size_t position = 0;
    for (size_t c = 0; c < offsets.size(); ++c) {
      const long long end = mirvex::ParseIntC(offsets[c]);
      if (end < static_cast<long long>(position) || end > static_cast<long long>(connectivity.size())) return false;
      const size_t n = static_cast<size_t>(end) - position;
      ElementRecord e;
      bool ok = n >= 1 && n <= 3;  // empty cells and polygons are left out
      for (size_t k = 0; ok && k < n; ++k) {
        const long long index = mirvex::ParseIntC(connectivity[position + k]);
        if (index < 0 || index >= points) ok = false;
        else e.Node[k] = static_cast<int32_t>(index);
      }
      position = static_cast<size_t>(end);
      if (!ok) continue;
      e.Type = n == 1 ? 0 : n == 2 ? 10 : 20;
      elements.push_back(e);
      kept[c] = 1;
    }
    if (!mirvex::StoreElements(mesh.Model, std::move(elements))) return false;
    if (selection) {
      static const char* const order[] = {"Verts", "Lines", "Polys", "Strips"};
      selection->TotalCells = 0;
      selection->First = 0;
      for (const char* s : order) {
        if (section == s) selection->First = selection->TotalCells;
        selection->TotalCells += std::max(0LL, CellCount(tree, s));
      }
      selection->Consistent = declared == static_cast<long long>(offsets.size());
      selection->Kept = std::move(kept);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadVtpDataArrays(const std::string& section, const pt::ptree& tree, CGeometry& mesh,
                       const VtpCellSelection* selection) {
  try {
    auto node = tree.get_child_optional(std::string(kPiece) + "." + section);
    if (!node) return false;
    const bool cellData = section == "CellData";
    std::vector<DataArray> arrays;
    std::vector<std::string_view> tokens;
    for (const auto& child : *node) {
      const pt::ptree& a = child.second;
      if (!HasRequiredAttributes(a)) continue;
      if (a.get<int>("<xmlattr>.NumberOfComponents", 1) != 1) continue;
      if (!SplitVtpTokens(a.data(), tokens)) return false;
      std::vector<double> values;
      if (cellData) {
        // Values over all cells of the piece; those of the cells kept.
        if (!selection || !selection->Consistent || static_cast<int64_t>(tokens.size()) != selection->TotalCells ||
            selection->First + static_cast<int64_t>(selection->Kept.size()) > selection->TotalCells)
          continue;
        for (size_t c = 0; c < selection->Kept.size(); ++c) {
          if (selection->Kept[c]) values.push_back(mirvex::ParseDoubleC(tokens[static_cast<size_t>(selection->First) + c]));
        }
      } else {
        if (static_cast<int64_t>(tokens.size()) != mesh.Model.PointCount()) continue;
        values.resize(tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) values[i] = mirvex::ParseDoubleC(tokens[i]);
      }
      DataArray array;
      array.ValueCount = static_cast<int32_t>(values.size());
      array.Kind = cellData ? 5 : 0;
      array.Components = 1;
      array.Values = std::move(values);
      array.Name = a.get<std::string>("<xmlattr>.Name");
      arrays.push_back(std::move(array));
    }
    if (arrays.empty()) return false;
    mesh.Model.ClearDataArrays();
    mesh.Model.DataArrays.Items = std::move(arrays);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReadVtpFile(const std::string& path, CGeometry& mesh) {
  try {
    pt::ptree tree;
    pt::read_xml(path, tree);
    if (auto count = tree.get_optional<long long>(std::string(kPiece) + ".<xmlattr>.NumberOfPoints")) {
      if (!ReadVtpPoints(*count, tree, mesh)) return false;
    }
    VtpCellSelection selection;
    if (!ReadVtpCells("Verts", tree, mesh, &selection) && !ReadVtpCells("Lines", tree, mesh, &selection) &&
        !ReadVtpCells("Polys", tree, mesh, &selection))
      return false;
    if (!ReadVtpDataArrays("PointData", tree, mesh) && !ReadVtpDataArrays("CellData", tree, mesh, &selection))
      mesh.Model.ClearDataArrays();
    return mesh.Model.PointCount() != 0 && mesh.Model.ElementCount() != 0;
  } catch (const std::exception&) {
    return false;
  }
}
