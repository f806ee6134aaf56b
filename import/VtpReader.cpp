/*
 * Turns the XML text of a VTK PolyData file into one mesh. The parser walks the document once and
 * collects the numbers of each Piece by section, keeping counts as declared and leaving checks
 * between arrays for later. Each piece then becomes points, elements and the scalar arrays that
 * fit them, still numbered from its own first point. Last, the pieces are laid end to end, node
 * numbers shifted, and stored in the model. Cell values follow their cells through every split
 * into triangles or segments by way of a list that names the source cell of each element.
 */
#include "VtpReader.h"

#include "DataSetContent.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <exception>
#include <new>

#include "util/LargeVector.h"
#include "MeshStore.h"
#include "TextTokens.h"
#include "XmlPullReader.h"
#include "cad/CGeometry.h"
#include "platform/NumberText.h"
#include "util/TextLineReader.h"

namespace {

// Built on the first call and shared afterwards. Quotes, commas and semicolons part tokens just as
// blanks do, so "1,2;3" gives three.
const mirvex::SeparatorSet& VtpSeparators() {
  static const mirvex::SeparatorSet set(" ,\";\t\r\n");
  return set;
}

// Calls `take` with every token of `text`.
template <class Take>
void ForEachToken(std::string_view text, Take take) {
  mirvex::ForEachToken(text, VtpSeparators(), take);
}

// The child of Piece that an array stands in. It decides where the array's values go.
enum class Block { None, Points, PointData, CellData, Verts, Lines, Polys, Strips };

Block BlockOf(std::string_view name) {
  if (name == "Points") return Block::Points;
  if (name == "PointData") return Block::PointData;
  if (name == "CellData") return Block::CellData;
  if (name == "Verts") return Block::Verts;
  if (name == "Lines") return Block::Lines;
  if (name == "Polys") return Block::Polys;
  if (name == "Strips") return Block::Strips;
  return Block::None;
}

// One cell section: its declared count and its two arrays.
struct CellSection {
  // From the Piece attribute. A section declared as zero, negative or not at all is ignored, even
  // when its arrays hold values.
  long long Declared = 0;
  // Offsets holds the end of each cell in Connectivity, and a cell starts where the previous one
  // ended. Offsets 3 7 over seven ids make a triangle of ids 0 to 2 and a quadrilateral of ids 3
  // to 6.
  std::vector<int64_t> Connectivity, Offsets;
  bool HasConnectivity = false, HasOffsets = false;
  bool Broken = false;  // a required array without a token
};

struct ScalarArray {
  std::string Name;
  std::vector<double> Values;
};

// What one piece holds, gathered while the document streams past.
struct PieceContent {
  bool HasPointCount = false;
  long long PointCount = 0;
  bool BadCount = false;
  bool HavePoints = false;
  std::vector<double> Points;
  CellSection Sections[4];  // Verts, Lines, Polys, Strips (cell data order)
  std::vector<ScalarArray> Arrays[2];  // PointData, CellData
  bool ArraysBroken[2] = {false, false};
};

// The pieces of the file in document order.
struct VtpContent {
  std::vector<PieceContent> Pieces;
  // Set by an AppendedData element or by an array in a piece whose format is not ascii. One such
  // array is enough to refuse the whole file.
  bool NotAscii = false;
};

// The number must reach the end of the text: "12" is a count, "12x" is not, because parsing stops
// in front of the x.
bool ParseCount(const std::string& text, long long& value) {
  const char* stop = nullptr;
  value = mirvex::ParseIntC(text.data(), text.data() + text.size(), &stop);
  return stop != text.data() && stop == text.data() + text.size();
}

// The elements of one section, with the piece-wide cell index of each.
bool BuildCells(int section, const CellSection& s, int64_t firstCell, int64_t points,
                std::vector<ElementRecord>& elements, std::vector<int64_t>& cellOf) {
  // End of the previous cell, so the start of the current one. It moves on even for cells that are
  // left out, or the next cell would take their ids too.
  size_t position = 0;
  for (size_t c = 0; c < s.Offsets.size(); ++c) {
    const int64_t end = s.Offsets[c];
    // Ends may not run backwards or past the ids read. This keeps the subtraction below from
    // wrapping and the id pointer within the list. On false, elements of earlier cells are already
    // appended, and the caller gives up the read.
    if (end < static_cast<int64_t>(position) || end > static_cast<int64_t>(s.Connectivity.size())) return false;
    const size_t n = static_cast<size_t>(end) - position;
    const int64_t* ids = s.Connectivity.data() + position;
    position = static_cast<size_t>(end);
    // A cell without ids (two equal offsets) counts as outside as well and makes no element.
    bool inside = n > 0;
    for (size_t k = 0; k < n; ++k) inside = inside && ids[k] >= 0 && ids[k] < points;
    if (!inside) continue;  // a cell on a point that doesn't exist is left out
    // Numbered by position in the section, not by elements made, so a skipped cell still uses up
    // its number. If cell 1 of 3 is left out, cell 2 keeps the third value of the cell data.
    const int64_t cell = firstCell + static_cast<int64_t>(c);
    // Both lists grow together: entry i of cellOf names the cell that element i came from.
    auto add = [&](int32_t type, int count, const int64_t* nodes) {
      ElementRecord e;
      e.Type = type;
      for (int k = 0; k < count; ++k) e.Node[k] = static_cast<int32_t>(nodes[k]);
      mirvex::GrowLarge(elements);
      elements.push_back(e);
      mirvex::GrowLarge(cellOf);
      cellOf.push_back(cell);
    };
    if (section == 0) {
      for (size_t k = 0; k < n; ++k) add(kElementPoint, 1, ids + k);  // every point of a Verts cell
    } else if (section == 1) {
      // Four ids give three segments; a polyline of one point gives none.
      for (size_t k = 0; k + 1 < n; ++k) add(kElementLine, 2, ids + k);  // the segments of a polyline
    } else if (section == 2) {
      // A polygon of one or two corners has no triangle to give and becomes a point or a line
      // instead.
      if (n < 3) {
        add(ElementTypeOfNodeCount(static_cast<int>(n)), static_cast<int>(n), ids);
      } else {
        // A polygon becomes a fan of triangles from its first corner.
        for (size_t k = 1; k + 1 < n; ++k) {
          // Corners a b c d give a b c and a c d: n corners make n - 2 triangles, quadrilaterals
          // included.
          const int64_t corners[3] = {ids[0], ids[k], ids[k + 1]};
          add(20, 3, corners);
        }
      }
    } else {
      // A strip's triangles alternate their order so that all face one way.
      for (size_t k = 0; k + 2 < n; ++k) {
        // For odd k the first two ids change places. The strip a b c d gives a b c, then c b d;
        // without the swap the second would be b c d and face the other way.
        const int64_t corners[3] = {ids[k + (k & 1)], ids[k + 1 - (k & 1)], ids[k + 2]};
        add(20, 3, corners);
      }
    }
  }
  return true;
}

// Follows the parser's events with a path of open element names. Start picks a target for an
// array, Take appends text to that target, and End checks and closes it. The depths tested are
// VTKFile 1, PolyData 2, Piece 3, section 4 and DataArray 5.
class VtpStream {
 public:
  VtpStream(std::string_view text, ReadStatus& status) : xml_(text), status_(status) {}

  // False means a syntax error. The content gathered up to there stays filled in, and the caller
  // still looks at its NotAscii flag.
  bool Run(VtpContent& content) {
    std::vector<std::string_view> path;
    while (true) {
      switch (xml_.Next()) {
        case XmlPullReader::Event::Error:
          return status_.Fail(ReadFailure::XmlSyntax, xml_.ErrorText());
        case XmlPullReader::Event::End:
          return true;
        case XmlPullReader::Event::StartTag:
          path.push_back(xml_.Name());
          Start(path, content);
          break;
        case XmlPullReader::Event::EndTag:
          // Must come before the pop: End reads the depth and names with the closing element still
          // on the path.
          End(path, content);
          path.pop_back();
          break;
        case XmlPullReader::Event::Text:
          // Only the array's own text: not that of its InformationKey values.
          if (target_ != Target::None && path.size() == 5) Take(xml_.Text(), content.Pieces.back());
          break;
      }
    }
  }

 private:
  // None means that no array is open; Skip means that one is open but its values are not kept.
  enum class Target { None, Points, Connectivity, Offsets, Scalars, Skip };

  void Start(const std::vector<std::string_view>& path, VtpContent& content) {
    const size_t depth = path.size();
    std::string value;
    if (depth == 1 && xml_.Name() == "VTKFile") inFile_ = true;
    // Tested ahead of the depth and PolyData checks below, since the element stands beside
    // PolyData and not within it.
    if (xml_.Name() == "AppendedData") content.NotAscii = true;
    // The depth test comes first because path[1] does not exist at the root.
    if (!inFile_ || depth < 3 || path[1] != "PolyData") return;
    if (depth == 3 && xml_.Name() == "Piece") {
      inPiece_ = true;
      content.Pieces.emplace_back();
      PieceContent& piece = content.Pieces.back();
      if (xml_.Attribute("NumberOfPoints", value)) {
        piece.HasPointCount = true;
        // A bad count is only noted here; BuildPiece reports it once the document has been read. A
        // missing attribute leaves the count at zero and is no error.
        piece.BadCount = piece.BadCount || !ParseCount(value, piece.PointCount);
      }
      static const char* const kCounts[4] = {"NumberOfVerts", "NumberOfLines", "NumberOfPolys", "NumberOfStrips"};
      for (int s = 0; s < 4; ++s)
        if (xml_.Attribute(kCounts[s], value))
          piece.BadCount = piece.BadCount || !ParseCount(value, piece.Sections[s].Declared);
      return;
    }
    if (!inPiece_ || depth != 5 || xml_.Name() != "DataArray") return;
    PieceContent& piece = content.Pieces.back();
    block_ = BlockOf(path[3]);
    if (xml_.Attribute("format", value) && value != "ascii") content.NotAscii = true;
    // The default for every array; a case below replaces it when the array is one to keep.
    target_ = Target::Skip;
    std::string name;
    // RangeMin and RangeMax are optional: many writers leave them out.
    const bool named = xml_.Attribute("Name", name);
    tokens_ = 0;
    switch (block_) {
      case Block::Points:
        if (!piece.HavePoints) {
          piece.HavePoints = true;  // the first array of Points
          target_ = Target::Points;
        }
        break;
      case Block::Verts:
      case Block::Lines:
      case Block::Polys:
      case Block::Strips: {
        if (!named) break;
        CellSection& s = Section(piece);
        if (name == "connectivity") {
          // If the name occurs twice in a section, the later array replaces the earlier one rather
          // than being appended to it.
          s.Connectivity.clear();
          s.HasConnectivity = true;
          target_ = Target::Connectivity;
        } else if (name == "offsets") {
          s.Offsets.clear();
          s.HasOffsets = true;
          target_ = Target::Offsets;
        }
        break;
      }
      case Block::PointData:
      case Block::CellData: {
        if (!named) break;
        // Without the attribute an array counts as scalar. One with three components, such as a
        // vector, stays at Skip.
        long long components = 1;
        if (xml_.Attribute("NumberOfComponents", value) && (!ParseCount(value, components) || components != 1)) break;
        auto& arrays = piece.Arrays[block_ == Block::CellData ? 1 : 0];
        // Take writes to the last array of this list, so the entry has to exist before any text
        // arrives.
        arrays.push_back(ScalarArray{name, {}});
        target_ = Target::Scalars;
        break;
      }
      default:
        break;
    }
  }

  void End(const std::vector<std::string_view>& path, VtpContent& content) {
    const size_t depth = path.size();
    // Arrays of values without a token are marked here: one empty scalar array drops all the
    // piece's arrays of its kind. Points are left out of this test because BuildPiece compares
    // their number with the declared count.
    if (inPiece_ && depth == 5 && target_ != Target::None) {
      PieceContent& piece = content.Pieces.back();
      // A required array without a token spoils its section.
      if (tokens_ == 0 && target_ != Target::Skip && target_ != Target::Points) {
        if (target_ == Target::Scalars)
          piece.ArraysBroken[block_ == Block::CellData ? 1 : 0] = true;
        else
          Section(piece).Broken = true;
      }
      target_ = Target::None;
    }
    if (depth == 3 && path[2] == "Piece") inPiece_ = false;
  }

  void Take(std::string_view text, PieceContent& piece) {
    switch (target_) {
      case Target::Points:
        ForEachToken(text, [&](std::string_view t) {
          ++tokens_;
          mirvex::GrowLarge(piece.Points);
          piece.Points.push_back(mirvex::ParseDoubleC(t));
        });
        break;
      case Target::Connectivity:
      case Target::Offsets: {
        CellSection& s = Section(piece);
        std::vector<int64_t>& out = target_ == Target::Connectivity ? s.Connectivity : s.Offsets;
        ForEachToken(text, [&](std::string_view t) {
          ++tokens_;
          mirvex::GrowLarge(out);
          out.push_back(mirvex::ParseIntC(t));
        });
        break;
      }
      case Target::Scalars: {
        std::vector<double>& out = piece.Arrays[block_ == Block::CellData ? 1 : 0].back().Values;
        ForEachToken(text, [&](std::string_view t) {
          ++tokens_;
          mirvex::GrowLarge(out);
          out.push_back(mirvex::ParseDoubleC(t));
        });
        break;
      }
      default:
        ForEachToken(text, [&](std::string_view) { ++tokens_; });
        break;
    }
  }

  CellSection& Section(PieceContent& piece) {
    // Whatever is not one of the first three counts as Strips, so call this for cell sections
    // alone.
    const int index = block_ == Block::Verts ? 0 : block_ == Block::Lines ? 1 : block_ == Block::Polys ? 2 : 3;
    return piece.Sections[index];
  }

  XmlPullReader xml_;
  ReadStatus& status_;
  bool inFile_ = false;
  bool inPiece_ = false;
  Block block_ = Block::None;
  Target target_ = Target::None;
  size_t tokens_ = 0;
};

// One piece as elements on its own points, with the scalar arrays that fit
// its points and its cells.
struct PieceMesh {
  // Node numbers count from this piece's first point. CellArrays hold one value per element, not
  // per cell of the file.
  std::vector<double> Xyz;
  std::vector<ElementRecord> Elements;
  std::vector<DataArray> PointArrays, CellArrays;
};

DataArray MakeArray(const std::string& name, std::vector<double>&& values, DataArrayKind kind) {
  DataArray array;
  // Taken before the move below empties the vector.
  array.ValueCount = static_cast<int32_t>(values.size());
  array.Kind = kind;
  array.Components = 1;
  array.Values = std::move(values);
  array.Name = name;
  return array;
}

bool BuildPiece(PieceContent& piece, PieceMesh& out, ReadStatus& status) {
  if (piece.BadCount || piece.PointCount < 0) return status.Fail(ReadFailure::VtkCounts, "a count of the piece");
  // Points: the values read, three per point, as many as the piece says.
  if (piece.HasPointCount && piece.PointCount > 0) {
    // The division lets one or two surplus values pass, and the resize cuts them: 7 values for 2
    // points give 7 / 3 = 2 and are cut to 6. Without a positive point count the points stay empty
    // and every cell falls outside.
    if (!piece.HavePoints || static_cast<long long>(piece.Points.size() / 3) != piece.PointCount)
      return status.Fail(ReadFailure::VtkCounts, "points");
    out.Xyz = std::move(piece.Points);
    out.Xyz.resize(static_cast<size_t>(piece.PointCount) * 3);
  }
  const int64_t points = static_cast<int64_t>(out.Xyz.size() / 3);

  // Cells of every section, cell data laid out over Verts, Lines, Polys and
  // Strips in that order.
  static const char* const kNames[4] = {"Verts", "Lines", "Polys", "Strips"};
  std::vector<int64_t> cellOf;
  int64_t firstCell = 0, totalCells = 0;
  bool consistent = true;
  for (int s = 0; s < 4; ++s) totalCells += std::max(0LL, piece.Sections[s].Declared);
  for (int s = 0; s < 4; ++s) {
    const CellSection& section = piece.Sections[s];
    if (section.Declared > 0) {
      if (section.Broken || section.Connectivity.empty() || section.Offsets.empty()) {
        const char* missing = section.Connectivity.empty() ? "connectivity" : "offsets";
        return status.Fail(ReadFailure::VtkNoCellArray, std::string(kNames[s]) + ": " + missing);
      }
      if (!BuildCells(s, section, firstCell, points, out.Elements, cellOf))
        return status.Fail(ReadFailure::VtkCounts, kNames[s]);
      // A section whose offsets differ in number from its declared count still gives its geometry,
      // but cell values can no longer be matched to cells. Dropping them also keeps the lookup by
      // cellOf below within the array.
      consistent = consistent && section.Declared == static_cast<long long>(section.Offsets.size());
    }
    // With 2 Verts and 3 Lines declared, the first polygon is cell 5.
    firstCell += std::max(0LL, section.Declared);
  }

  if (!piece.ArraysBroken[0]) {
    for (ScalarArray& a : piece.Arrays[0]) {
      if (static_cast<int64_t>(a.Values.size()) == points)
        out.PointArrays.push_back(MakeArray(a.Name, std::move(a.Values), kArrayValue));
    }
  }
  if (!piece.ArraysBroken[1] && consistent) {
    for (const ScalarArray& a : piece.Arrays[1]) {
      if (static_cast<int64_t>(a.Values.size()) != totalCells) continue;
      // Spreads the values from cells to elements: a quadrilateral with value 7 became two
      // triangles, and both get 7.
      std::vector<double> values(cellOf.size());
      for (size_t e = 0; e < cellOf.size(); ++e) values[e] = a.Values[static_cast<size_t>(cellOf[e])];
      out.CellArrays.push_back(MakeArray(a.Name, std::move(values), kArrayElementValue));
    }
  }
  return true;
}

// The arrays of the first piece that every piece has, by name, joined in
// piece order.
std::vector<DataArray> JoinArrays(std::vector<PieceMesh>& meshes, bool cells) {
  // Needs at least one mesh. Values are joined in the order in which Assemble joins points and
  // elements, so they stay in step. Empty pieces are gone by now and cannot rule out a name by
  // lacking it.
  std::vector<DataArray> joined;
  for (DataArray& first : cells ? meshes[0].CellArrays : meshes[0].PointArrays) {
    std::vector<DataArray*> parts{&first};
    for (size_t p = 1; p < meshes.size(); ++p) {
      std::vector<DataArray>& arrays = cells ? meshes[p].CellArrays : meshes[p].PointArrays;
      auto it = std::find_if(arrays.begin(), arrays.end(), [&](const DataArray& a) { return a.Name == first.Name; });
      if (it == arrays.end()) break;
      parts.push_back(&*it);
    }
    // Some piece lacks the name; a joined array would be too short for the mesh.
    if (parts.size() != meshes.size()) continue;
    std::vector<double> values;
    for (DataArray* part : parts) values.insert(values.end(), part->Values.begin(), part->Values.end());
    if (values.size() > static_cast<size_t>(INT32_MAX)) continue;
    joined.push_back(MakeArray(first.Name, std::move(values), first.Kind));
  }
  return joined;
}

// Every piece of the file, one after the other: a piece's cells refer to
// its own points.
bool Assemble(VtpContent& content, CGeometry& mesh, ReadStatus& status) {
  if (content.Pieces.empty()) return status.Fail(ReadFailure::NoVtkPiece);
  std::vector<PieceMesh> meshes;
  for (PieceContent& piece : content.Pieces) {
    PieceMesh built;
    if (!BuildPiece(piece, built, status)) return false;
    // Frees the parsed values before the next piece is built, so that they are not held twice for
    // the whole file.
    piece = PieceContent();
    // An empty piece (a writer's share with nothing in it) adds nothing.
    if (!built.Xyz.empty() || !built.Elements.empty()) meshes.push_back(std::move(built));
  }
  if (meshes.empty()) return status.Fail(ReadFailure::NoVtkPiece);
  std::vector<double> xyz = std::move(meshes[0].Xyz);
  std::vector<ElementRecord> elements = std::move(meshes[0].Elements);
  for (size_t p = 1; p < meshes.size(); ++p) {
    // Points of all pieces before this one. After 100 points, node 4 of the next piece becomes
    // 104. Nodes are 32-bit, hence the limit on the sum.
    const int64_t base = static_cast<int64_t>(xyz.size() / 3);
    if (base + static_cast<int64_t>(meshes[p].Xyz.size() / 3) > INT32_MAX) return status.Fail(ReadFailure::OutOfMemory);
    xyz.insert(xyz.end(), meshes[p].Xyz.begin(), meshes[p].Xyz.end());
    // The swap gives the memory back; clear() would keep the capacity.
    std::vector<double>().swap(meshes[p].Xyz);
    for (ElementRecord e : meshes[p].Elements) {
      for (int k = 0; k < ElementNodeCount(e.Type); ++k) e.Node[k] += static_cast<int32_t>(base);
      mirvex::GrowLarge(elements);
      elements.push_back(e);
    }
  }
  // Scalar arrays: those of the points when one fits, else those of the cells.
  std::vector<DataArray> arrays = JoinArrays(meshes, false);
  // One kind or the other, not both, so the first array tells the kind of them all; ReadVtpData
  // relies on this.
  if (arrays.empty()) arrays = JoinArrays(meshes, true);

  // The mesh has not been touched up to here, so a failure above leaves it as it was. Points
  // without any element count as a failure too.
  if (xyz.empty() || elements.empty()) return status.Fail(ReadFailure::NoVtkPiece);
  if (!mirvex::StorePoints(mesh.Model, std::move(xyz))) return status.Fail(ReadFailure::NoVtkPiece);
  if (!mirvex::StoreElements(mesh.Model, std::move(elements))) return status.Fail(ReadFailure::OutOfMemory);
  mesh.Model.ClearDataArrays();
  mesh.Model.DataArrays.Items = std::move(arrays);
  return true;
}

}  // namespace

// False when the text holds no token.
bool SplitVtpTokens(std::string_view text, std::vector<std::string_view>& tokens) {
  return mirvex::SplitTokens(text, VtpSeparators(), tokens) > 0;
}

bool ReadVtpFile(const std::string& path, CGeometry& mesh, ReadStatus* status) {
  // Takes the reason when the caller passes no status.
  ReadStatus local;
  ReadStatus& result = status ? *status : local;
  try {
    TextLineReader reader;
    reader.FileName = path;
    if (!reader.Open()) return result.Fail(ReadFailure::OpenFailed);
    reader.Rewind();
    // Must outlive the parse, because text is a view into it.
    std::string streamed;  // only when the file couldn't be had in memory
    std::string_view text;
    if (!reader.Data().empty()) {
      text = reader.Data().substr(static_cast<size_t>(reader.Position));
    } else {
      while (reader.ReadLine()) {
        streamed += reader.CurrentLine;
        // Keeps the last number of one line from running into the first of the next.
        streamed += '\n';
      }
      text = streamed;
    }
    VtpContent content;
    VtpStream stream(text, result);
    // Not acted on until the format is known: raw appended bytes can break the XML syntax, and
    // then the format is the real reason. The assignment below replaces a syntax error already
    // recorded.
    const bool parsed = stream.Run(content);
    // Binary and appended arrays hold no values in their text.
    if (content.NotAscii) {
      result = ReadStatus{ReadFailure::VtkNotAscii, std::string()};
      return false;
    }
    return parsed && Assemble(content, mesh, result);
  } catch (const std::bad_alloc&) {
    return result.Fail(ReadFailure::OutOfMemory);
  } catch (const std::exception&) {
    return result.Fail(ReadFailure::NoVtkPiece);
  }
}

bool ReadVtpData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  CGeometry& mesh = *content.Mesh();
  if (!ReadVtpFile(request.Path, mesh, &result.Status)) return result.Status.Fail(ReadFailure::NoVtkPiece);
  const DataArray* first = mesh.Model.DataArrays.GetAt(0);
  // Values per element need the element format; with point values, or no array at all, the
  // content's format is left alone.
  if (first && first->Kind == kArrayElementValue) content.FormatType = kFormatElementBlocks;
  return true;
}
