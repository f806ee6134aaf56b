#pragma once
// Reader of VTK XML PolyData files (".vtp") in ASCII form: the points of the
// first piece, the cells of one of its cell sections (Verts, else Lines, else
// Polys; cells of one to three points) and its scalar point or cell arrays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <boost/property_tree/ptree_fwd.hpp>

class CGeometry;

// Which cells of the piece the elements came from: cell values are laid out
// over all cells of the piece (Verts, Lines, Polys, Strips), so the values
// of the section read start at `First`, and only those of kept cells count.
struct VtpCellSelection {
  int64_t TotalCells = 0;      // cells of every section of the piece
  int64_t First = 0;           // position of the section's first cell
  std::vector<uint8_t> Kept;   // one per cell of the section, 1 when kept
  bool Consistent = false;     // the section's count matches its offsets
};

// True when the mesh then has at least one point and one element.
bool ReadVtpFile(const std::string& path, CGeometry& mesh);
// Reads `count` points; true when they were read or the count is 0.
bool ReadVtpPoints(long long count, const boost::property_tree::ptree& tree, CGeometry& mesh);
// Reads the cell section ("Verts", "Lines" or "Polys") into the elements;
// connectivity entries must name points, offsets must ascend within it.
bool ReadVtpCells(const std::string& section, const boost::property_tree::ptree& tree, CGeometry& mesh,
                  VtpCellSelection* selection = nullptr);
// Reads the scalar arrays of "PointData" or "CellData"; arrays whose length
// doesn't match the points (or cells) are left out. True when one was read.
bool ReadVtpDataArrays(const std::string& section, const boost::property_tree::ptree& tree, CGeometry& mesh,
                       const VtpCellSelection* selection = nullptr);
// Tokens at blank, comma, double quote, semicolon, TAB, CR and LF.
bool SplitVtpTokens(std::string_view text, std::vector<std::string_view>& tokens);
