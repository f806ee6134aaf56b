/*
 * Stores a list of CAD entities as a nested binary table and builds the list again from it.
 * WriteGeometryTable puts each entity between two marker strings as its kind name, the fields of
 * its kind and, except for a group, its model data block; entities that hold others write those as
 * further tables inside their own record. ReadGeometryTable creates an entity from the name,
 * ReadBody fills it, and ReadGraphDataArrays takes the block. Fields carry no tags, so each writer
 * and its reader must keep the same fields in the same order. A failed read returns false up
 * through every level and leaves the entities added so far in the list.
 */
#include "GeometryTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include "cad/CGeometry.h"
#include "platform/NumberText.h"
#include "platform/TextEncoding.h"

namespace {

// The markers travel in the same string slot as the kind names, so neither may equal an entry of
// kKindNames.
constexpr const char* kTableBegin = "GeometryTable Begin";
constexpr const char* kTableEnd = "GeometryTable End";
// Counts of the model data block that this writer writes.
constexpr int32_t kModelCounts = 10;
constexpr int32_t kMaxComponents = 10;
// The longest text line the writer lets out, in UTF-8 bytes; WriteTextBody cuts what goes beyond
// it.
constexpr size_t kMaxTextBytes = 2047;
// What an entity costs before its arrays: the largest kind's record.
constexpr size_t kEntityBytes = std::max({sizeof(CGeometry_BrepFace), sizeof(CGeometry_Text), sizeof(CGeometry_Group),
                                          sizeof(CGeometry_DimensionCircle), sizeof(CGeometry_NurbsSurface)});

// The index is the entity's Type code, 1 to 16. The names themselves are stored, so a renamed
// entry is no longer found in tables written before, and ReadGeometryTable would take it for the
// end of the table.
const char* const kKindNames[17] = {"",          "Point",        "Mesh",     "Line",      "PolyLine",
                                    "Circle",    "Ellipse",      "NurbsCurve", "NurbsSurface", "BrepLoop",
                                    "BrepFace",  "Brep",         "Text",     "Dimension", "DimensionLine",
                                    "DimensionCircle", "Group"};
// The index is the loop's LoopKind, 0 to 3; the name is stored, not the number.
const char* const kLoopNames[4] = {"Unknown", "Outer", "Inner", "Boundary"};

int32_t KindCode(const std::string& name) {
  // The search starts at 1, so an empty string never matches the empty entry 0, and 0 is free to
  // mean that the string names no kind.
  for (int32_t code = 1; code <= 16; ++code)
    if (name == kKindNames[code]) return code;
  return 0;
}

// `count` values of `values`, zeros for what the array does not hold.
void WritePadded(BinaryOutStream& out, const std::vector<double>& values, size_t count) {
  // The reader works out the length from counts stored earlier, so exactly `count` reals must
  // follow. With count 12 and 9 values held, 9 are copied and 3 zeros added; with 15 held, the
  // last 3 are left out.
  const size_t held = std::min(count, values.size());
  out.WriteReals(values.data(), held);
  for (size_t i = held; i < count; ++i) out.WriteReal(0.0);
}

// A product of counts that stays an array size of the model (int32).
bool SizeOf(BinaryInStream& in, int64_t a, int64_t b, int64_t& size, const char* what) {
  // Two int32 counts multiplied as int64 cannot overflow, so the limit is tested on the true
  // product. `a` and `b` are copies, which lets a caller pass the same variable as input and as
  // `size`, as the knot counts do.
  size = a * b;
  return (a >= 0 && b >= 0 && size <= INT32_MAX) || in.Fail(BinaryFailure::BadCount, what);
}

// Pieces.

void WriteFrame(BinaryOutStream& out, const PlacementFrame& f) {
  out.WriteReals(f.Origin, 3);
  out.WriteReals(f.XAxis, 3);
  out.WriteReals(f.YAxis, 3);
}

// Each vector is three doubles, hence 24 bytes, in the order origin, X axis, Y axis.
bool ReadFrame(BinaryInStream& in, PlacementFrame& f) {
  return in.ReadBytes(f.Origin, 24) && in.ReadBytes(f.XAxis, 24) && in.ReadBytes(f.YAxis, 24);
}

void WriteLineBody(BinaryOutStream& out, const CGeometry_Line& l) {
  out.WriteReals(l.Start, 3);
  out.WriteReals(l.End, 3);
}

bool ReadLineBody(BinaryInStream& in, CGeometry_Line& l) { return in.ReadBytes(l.Start, 24) && in.ReadBytes(l.End, 24); }

void WriteCircleBody(BinaryOutStream& out, const CGeometry_Circle& c) {
  WriteFrame(out, c.Frame);
  out.WriteReal(c.Radius);
  out.WriteReal(c.StartAngle);
  out.WriteReal(c.EndAngle);
}

bool ReadCircleBody(BinaryInStream& in, CGeometry_Circle& c) {
  return ReadFrame(in, c.Frame) && in.ReadReal(c.Radius) && in.ReadReal(c.StartAngle) && in.ReadReal(c.EndAngle);
}

void WriteEllipseBody(BinaryOutStream& out, const CGeometry_Ellipse& e) {
  WriteFrame(out, e.Frame);
  out.WriteReal(e.MajorRadius);
  out.WriteReal(e.MinorRadius);
  out.WriteReal(e.StartAngle);
  out.WriteReal(e.EndAngle);
}

bool ReadEllipseBody(BinaryInStream& in, CGeometry_Ellipse& e) {
  return ReadFrame(in, e.Frame) && in.ReadReal(e.MajorRadius) && in.ReadReal(e.MinorRadius) &&
         in.ReadReal(e.StartAngle) && in.ReadReal(e.EndAngle);
}

void WriteNurbsCurveBody(BinaryOutStream& out, const NurbsCurveData& c) {
  // The knot vector holds two knots fewer than the textbook length of count + degree + 1: a cubic
  // curve with 4 control points has 4 + 3 - 1 = 6 knots.
  const int32_t n = c.ControlPointCount, knots = n + c.Degree - 1;
  out.WriteInt(c.Rational ? 1 : 0);
  out.WriteInt(c.Degree);
  out.WriteInt(n);
  out.WriteInt(knots);
  // A rational curve stores 4 reals for each control point, another curve 3. The max keeps a
  // negative count from turning into a huge size_t.
  WritePadded(out, c.ControlValues, static_cast<size_t>(std::max(0, n)) * (c.Rational ? 4 : 3));
  WritePadded(out, c.Knots, static_cast<size_t>(std::max(0, knots)));
}

bool ReadNurbsCurveBody(BinaryInStream& in, NurbsCurveData& c) {
  // The stored knot count is read only to step past it; the length used below is derived again
  // from the control points and the degree, so the two cannot disagree.
  int32_t rational = 0, degree = 0, n = 0, unused = 0;
  if (!in.ReadInt(rational) || !in.ReadCount(degree, "curve degree") || !in.ReadCount(n, "control points") ||
      !in.ReadInt(unused))
    return false;
  c.ReleaseArrays();
  // Only the number 1 means rational; any other number gives the stride of 3.
  c.Rational = rational == 1;
  c.Degree = degree;
  c.Stride = c.Rational ? 4 : 3;
  // The sum is made in int64 because two large int32 counts would overflow. No points with degree
  // 0 gives -1, which SizeOf refuses.
  int64_t values = 0, knots = static_cast<int64_t>(n) + degree - 1;
  if (!SizeOf(in, n, c.Stride, values, "control points") || !SizeOf(in, knots, 1, knots, "knots")) return false;
  if (!in.ReadReals(c.ControlValues, values) || !in.ReadReals(c.Knots, knots)) return false;
  // The count is set only after both arrays have been read, so a read that fails on the way does
  // not announce points that are not there.
  c.ControlPointCount = n;
  return true;
}

void WriteNurbsSurfaceBody(BinaryOutStream& out, const NurbsSurfaceData& s) {
  out.WriteInt(s.Rational ? 1 : 0);
  out.WriteInt(s.DegreeU);
  out.WriteInt(s.DegreeV);
  out.WriteInt(s.CountU);
  out.WriteInt(s.CountV);
  // Each factor is widened before the product, so the multiplication is not done in int32.
  const size_t points = static_cast<size_t>(std::max(0, s.CountU)) * static_cast<size_t>(std::max(0, s.CountV));
  WritePadded(out, s.ControlNet, points * (s.Rational ? 4 : 3));
  WritePadded(out, s.KnotsU, static_cast<size_t>(std::max(0, s.CountU + s.DegreeU - 1)));
  WritePadded(out, s.KnotsV, static_cast<size_t>(std::max(0, s.CountV + s.DegreeV - 1)));
}

bool ReadNurbsSurfaceBody(BinaryInStream& in, NurbsSurfaceData& s) {
  int32_t rational = 0, du = 0, dv = 0, nu = 0, nv = 0;
  if (!in.ReadInt(rational) || !in.ReadCount(du, "surface degree") || !in.ReadCount(dv, "surface degree") ||
      !in.ReadCount(nu, "control points") || !in.ReadCount(nv, "control points"))
    return false;
  s.ReleaseArrays();
  s.Rational = rational == 1;
  s.Stride = s.Rational ? 4 : 3;
  s.DegreeU = du;
  s.DegreeV = dv;
  // A net of 4 by 5 points with degrees 3 and 2 gives 20 points, 60 values when not rational, and
  // 4 + 3 - 1 = 6 and 5 + 2 - 1 = 6 knots. Points and values are checked one after the other so
  // that each product stays within int64.
  int64_t points = 0, values = 0, ku = static_cast<int64_t>(nu) + du - 1, kv = static_cast<int64_t>(nv) + dv - 1;
  if (!SizeOf(in, nu, nv, points, "control points") || !SizeOf(in, points, s.Stride, values, "control points") ||
      !SizeOf(in, ku, 1, ku, "knots") || !SizeOf(in, kv, 1, kv, "knots"))
    return false;
  if (!in.ReadReals(s.ControlNet, values) || !in.ReadReals(s.KnotsU, ku) || !in.ReadReals(s.KnotsV, kv)) return false;
  s.CountU = nu;
  s.CountV = nv;
  return true;
}

void WriteDimensionPoints(BinaryOutStream& out, const DimensionPointList& list) {
  // The clamped number is both written and used for the loop, so the count in the stream always
  // agrees with the points that follow it.
  const int32_t n = std::clamp(list.Count, 0, 2);
  out.WriteInt(n);
  for (int32_t i = 0; i < n; ++i) out.WriteReals(list.Points[i], 4);
}

bool ReadDimensionPoints(BinaryInStream& in, DimensionPointList& list) {
  int32_t n = 0;
  if (!in.ReadCount(n, "dimension points") || !in.Charge(n, 4 * sizeof(double))) return false;
  // All n points are read even when the list keeps fewer, since the next field starts after the
  // last of them. The fourth real goes to Add as its first argument.
  for (int32_t i = 0; i < n; ++i) {
    double p[4];
    if (!in.ReadBytes(p, sizeof p)) return false;
    list.Add(p[3], p);  // keeps the first two
  }
  return true;
}

void WriteTextBody(BinaryOutStream& out, const CGeometry_Text& t) {
  WriteFrame(out, t.Frame);
  out.WriteInt(t.LineCount());
  for (const TextLine& line : t.Lines) {
    // The text is cut before anything is written, so the string and the number of code points
    // after it describe the same characters.
    const std::string_view text(line.Text.data(), mirvex::Utf8PrefixLength(line.Text, kMaxTextBytes));
    out.WriteString(text);
    out.WriteInt(static_cast<int32_t>(mirvex::Utf8ToCodePoints(text).size()));
    const double reals[5] = {line.XScale, line.YScale, line.X, line.Y, line.Spare};
    out.WriteReals(reals, 5);
  }
}

bool ReadTextBody(BinaryInStream& in, CGeometry_Text& t) {
  int32_t n = 0;
  if (!ReadFrame(in, t.Frame) || !in.ReadCount(n, "text lines") || !in.Charge(n, sizeof(TextLine))) return false;
  std::string text;
  for (int32_t i = 0; i < n; ++i) {
    int32_t length = 0;
    double r[5];
    // The code point count is read only to reach the reals behind it; the line is built from the
    // string itself. The last of the five reals is likewise passed over.
    if (!in.ReadString(text) || !in.ReadInt(length) || !in.ReadBytes(r, sizeof r)) return false;
    const double position[2] = {r[2], r[3]};
    if (!t.AddTextLineAt(r[0], r[1], mirvex::DecodeToUtf8(text), position)) return in.Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}

void WriteGroupBody(BinaryOutStream& out, const CGeometry_Group& g) {
  out.WriteInt(1);
  out.WriteReals(g.LocalTransform, 16);
  out.WriteReals(g.WorldTransform, 16);
}

bool ReadGroupBody(BinaryInStream& in, CGeometry_Group& g) {
  // The leading integer, which the writer sets to 1, is read to step past it and has no effect.
  int32_t unused = 0;
  return in.ReadInt(unused) && in.ReadBytes(g.LocalTransform, sizeof g.LocalTransform) &&
         in.ReadBytes(g.WorldTransform, sizeof g.WorldTransform);
}

// Normals: per item the byte 1 and the vector, or the byte 2 alone.
void WriteNormals(BinaryOutStream& out, const NormalArray& normals) {
  // Records differ in length: 25 bytes for an item with a normal, 1 byte for one without. The
  // number of items is not written here; it stands in the counts of the model data block.
  for (int32_t i = 0; i < normals.Count(); ++i) {
    double v[3];
    if (normals.Get(i, v)) {
      out.WriteByte(1);
      out.WriteReals(v, 3);
    } else {
      out.WriteByte(2);
    }
  }
}

bool ReadNormals(BinaryInStream& in, NormalArray& normals, int32_t n) {
  normals.Clear();
  // The whole cost is charged before anything is reserved, so a count that is refused stops the
  // read before the arrays grow.
  if (!in.Charge(n, 3 * sizeof(double) + sizeof(normals.Flags[0]))) return false;
  in.Reserve(normals.Flags, n);
  in.Reserve(normals.Vectors, int64_t{n} * 3);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t flag = 0;
    double v[3] = {0.0, 0.0, 0.0};
    if (!in.ReadByte(flag) || (flag == 1 && !in.ReadBytes(v, sizeof v))) return false;
    // An item without a normal still gets three zeros, which keeps the vector of item i at
    // position 3 * i. Its flag of 0 tells it from a stored zero vector.
    normals.Vectors.insert(normals.Vectors.end(), v, v + 3);
    normals.Flags.push_back(flag == 1 ? 1 : 0);
  }
  return true;
}

void WriteElements(BinaryOutStream& out, const std::vector<ElementRecord>& elements) {
  for (const ElementRecord& e : elements) {
    out.WriteInt(e.Type);
    // Only the nodes that the type uses are written, 4 bytes each. The type must come first
    // because the reader needs it to know how many bytes follow.
    out.WriteBytes(e.Node, static_cast<size_t>(ElementNodeCount(e.Type)) * 4);
  }
}

// Every node must name one of `limit` points.
bool ReadElements(BinaryInStream& in, std::vector<ElementRecord>& elements, int32_t n, int32_t limit) {
  elements.clear();
  if (!in.Charge(n, sizeof(ElementRecord))) return false;
  in.Reserve(elements, n);
  for (int32_t i = 0; i < n; ++i) {
    ElementRecord e;
    if (!in.ReadInt(e.Type) || !in.ReadBytes(e.Node, static_cast<size_t>(ElementNodeCount(e.Type)) * 4)) return false;
    // Nodes are zero-based, so with a limit of 4 the valid ones are 0 to 3. The element is added
    // only after all its nodes pass, and later code can index the points without testing again.
    for (int k = 0; k < ElementNodeCount(e.Type); ++k)
      if (e.Node[k] < 0 || e.Node[k] >= limit) return in.Fail(BinaryFailure::BadIndex, "element node");
    elements.push_back(e);
  }
  return true;
}

void WriteDataArray(BinaryOutStream& out, const DataArray& a) {
  // An array without a name is stored as "Data" and comes back under that name.
  out.WriteString(a.Name.empty() ? std::string("Data") : a.Name);
  out.WriteInt(a.ValueCount);
  out.WriteInt(a.Components);
  out.WriteInt(a.Kind);
  WritePadded(out, a.Values,
              static_cast<size_t>(std::max(0, a.ValueCount)) * static_cast<size_t>(std::max(0, a.Components)));
}

// Tuples of `components` values (at most kMaxComponents) into the array.
bool ReadValues(BinaryInStream& in, DataArray& a, int32_t tuples, int32_t components, int32_t kind) {
  if (components > kMaxComponents) return in.Fail(BinaryFailure::BadCount, "value components");
  int64_t values = 0;
  // 1000 tuples of 3 components give 3000 values. The limit on components is tested above, before
  // the product is formed.
  if (!SizeOf(in, tuples, components, values, "values")) return false;
  // Rows without components hold nothing: the array is empty, as Allocate
  // makes it, and costs nothing however many rows the file claims.
  a.ValueCount = components > 0 ? tuples : 0;
  a.Components = components;
  a.Kind = static_cast<DataArrayKind>(kind);  // any stored number is kept
  return in.ReadReals(a.Values, values);
}

bool ReadDataArray(BinaryInStream& in, DataArray& a) {
  std::string name;
  int32_t tuples = 0, components = 0, kind = 0;
  if (!in.ReadString(name) || !in.ReadCount(tuples, "value tuples") || !in.ReadCount(components, "value components") ||
      !in.ReadInt(kind))
    return false;
  a.Name = mirvex::DecodeToUtf8(name);
  return ReadValues(in, a, tuples, components, kind);
}

// "name,id,x,y,z" with the label's size as its number and its colour as
// the three reals.
std::string LabelText(const PointLabel& label) {
  return label.Text + mirvex::FormatC(",%d", label.Size) +
         mirvex::FormatC(",%e,%e,%e", label.Color[0], label.Color[1], label.Color[2]);
}

bool ParseLabel(const std::string& text, PointLabel& label) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // "P1,12,1,0,0.5" splits into five fields. An empty field between commas or after the last one
  // is kept as a field, so the test of the field count below sees it.
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.emplace_back(text.data() + start, (comma == std::string::npos ? text.size() : comma) - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() != 5) return false;
  const char* stop = nullptr;
  const std::string_view id = fields[1];
  const long long number = mirvex::ParseIntC(id.data(), id.data() + id.size(), &stop);
  // The parse must end exactly at the end of the field, so "12x" is refused as well as an empty
  // field. The number is tested in its wide type before it is narrowed to int32.
  if (id.empty() || stop != id.data() + id.size() || number < INT32_MIN || number > INT32_MAX) return false;
  for (int c = 0; c < 3; ++c) {
    const std::string_view v = fields[static_cast<size_t>(c) + 2];
    label.Color[c] = mirvex::ParseDoubleC(v.data(), v.data() + v.size(), &stop);
    if (v.empty() || stop != v.data() + v.size()) return false;
  }
  label.Text = mirvex::DecodeToUtf8(fields[0]);
  label.Size = static_cast<int32_t>(number);
  return true;
}

}  // namespace

// Writes ten counts first and then only the sections whose counts call for them, so the reader can
// tell from the counts alone what follows.
void WriteGraphDataArrays(BinaryOutStream& out, const CGeometry& entity) {
  const ModelData& m = entity.Model;
  // Coordinates count as a texture only together with an image of nonzero width and height;
  // otherwise both texture counts are 0 and none of the three parts is written.
  const bool texture = !m.TextureCoords.empty() && m.TextureImage.Width != 0 && m.TextureImage.Height != 0;
  // The positions are fixed, since the reader picks its sections by index. A mesh with 4 points, 2
  // elements and one value array gives 4, 0, 0, 2, 0, 0, 0, 0, 1, 0. Index 5 belongs to a single
  // unnamed value array, which this writer does not produce but the reader accepts.
  const int32_t counts[kModelCounts] = {
      m.PointCount(),
      static_cast<int32_t>(m.Points.PointNumbers.size()),
      m.PointNormals.Count(),
      m.ElementCount(),
      m.ElementNormals.Count(),
      0,
      texture ? static_cast<int32_t>(m.TextureCoords.size() / 2) : 0,
      texture ? static_cast<int32_t>(m.TextureElements.size()) : 0,
      m.DataArrays.Count(),
      static_cast<int32_t>(m.Points.Labels.size()),
  };
  out.WriteInt(entity.LayerNumber);
  out.WriteInt(kModelCounts);
  for (int32_t c : counts) out.WriteInt(c);
  out.WriteReals(entity.Color, 3);
  out.WriteReals(m.Points.Points.data(), static_cast<size_t>(counts[0]) * 3);
  // Point numbers travel as the secondary point values.
  for (int64_t number : m.Points.PointNumbers) out.WriteReal(static_cast<double>(number));
  WriteNormals(out, m.PointNormals);
  WriteElements(out, m.Elements);
  WriteNormals(out, m.ElementNormals);
  // The value arrays come before the texture although their index is higher; the reader follows
  // this same order. The current index is stored only when there is at least one array.
  if (counts[8] > 0) {
    for (const DataArray& a : m.DataArrays.Items) WriteDataArray(out, a);
    out.WriteInt(m.CurrentDataArrayIndex);
  }
  if (counts[6] > 0) {
    out.WriteReals(m.TextureCoords.data(), static_cast<size_t>(counts[6]) * 2);
    WriteElements(out, m.TextureElements);
    WriteImageRecord(out, m.TextureImage);
  }
  // Labels are written only when there is one for each point. The count goes out in either case,
  // and the reader makes the same comparison to know whether the strings follow.
  if (counts[9] > 0 && counts[9] == counts[0])
    for (const PointLabel& label : m.Points.Labels) out.WriteString(LabelText(label));
}

// Fills the entity section by section. A section with count 0 is skipped and leaves the matching
// member as it was, so the entity is expected to be freshly made, as ReadGeometryTable provides
// it.
bool ReadGraphDataArrays(BinaryInStream& in, CGeometry& entity) {
  ModelData& m = entity.Model;
  int32_t n = 0;
  if (!in.ReadInt(entity.LayerNumber) || !in.ReadInt(n)) return false;
  // An older writer wrote fewer counts; the later ones are then 0.
  if (n < 6 || n > kModelCounts) return in.Fail(BinaryFailure::BadCount, "model data header");
  int32_t c[kModelCounts] = {};
  for (int32_t i = 0; i < n; ++i)
    if (!in.ReadCount(c[i], "model data")) return false;
  if (!in.ReadBytes(entity.Color, sizeof entity.Color)) return false;
  // Growing the vectors can throw; the handler turns that into a failure of the stream, so callers
  // need to test only the returned bool.
  try {
    if (c[0] > 0) {
      m.Points.Clear();
      int64_t values = 0;
      if (!SizeOf(in, c[0], 3, values, "points") || !in.ReadReals(m.Points.Points, values)) return false;
    }
    if (c[1] > 0) {
      std::vector<double> numbers;
      if (!in.Charge(c[1], sizeof(int64_t)) || !in.ReadReals(numbers, c[1])) return false;
      m.Points.PointNumbers.resize(numbers.size());
      for (size_t i = 0; i < numbers.size(); ++i) {
        // Up to this bound, just under 2 to the power 53, a double holds whole numbers exactly and
        // the cast fits int64. The test is negated so that NaN, for which every comparison is
        // false, is refused too.
        if (!(std::fabs(numbers[i]) <= 9.0e15)) return in.Fail(BinaryFailure::BadIndex, "point number");
        m.Points.PointNumbers[i] = static_cast<int64_t>(numbers[i]);
      }
    }
    if (c[2] > 0 && !ReadNormals(in, m.PointNormals, c[2])) return false;
    // The points must already be read here, because their number is the limit for the element
    // nodes.
    if (c[3] > 0 && !ReadElements(in, m.Elements, c[3], m.PointCount())) return false;
    if (c[4] > 0 && !ReadNormals(in, m.ElementNormals, c[4])) return false;
    // The single unnamed array: components and kind, then the values, with neither a name nor a
    // current index.
    if (c[5] > 0) {
      int32_t components = 0, kind = 0;
      if (!in.ReadCount(components, "value components") || !in.ReadInt(kind)) return false;
      m.ClearDataArrays();
      m.DataArrays.Items.emplace_back();
      if (!ReadValues(in, m.DataArrays.Items.back(), c[5], components, kind)) return false;
    }
    if (c[8] > 0) {
      // Named arrays replace an unnamed one read just before, if a stream holds both.
      m.ClearDataArrays();
      if (!in.Charge(c[8], sizeof(DataArray))) return false;
      m.DataArrays.Items.reserve(in.FirstChunk(c[8], sizeof(DataArray)));
      for (int32_t i = 0; i < c[8]; ++i) {
        m.DataArrays.Items.emplace_back();
        if (!ReadDataArray(in, m.DataArrays.Items.back())) return false;
      }
      if (!in.ReadInt(m.CurrentDataArrayIndex)) return false;
      // -1: none is current (no array has the name the legend colours by).
      if (m.CurrentDataArrayIndex < -1 || m.CurrentDataArrayIndex >= c[8])
        return in.Fail(BinaryFailure::BadIndex, "current value array");
    }
    if (c[6] > 0) {
      m.TextureCoords.clear();
      int64_t values = 0;
      if (!SizeOf(in, c[6], 2, values, "texture coordinates") || !in.ReadReals(m.TextureCoords, values)) return false;
      // Texture elements index the coordinate pairs, not the points, so their limit is the number
      // of pairs.
      if (c[7] > 0 && !ReadElements(in, m.TextureElements, c[7], c[6])) return false;
      if (!ReadImageRecord(in, m.TextureImage)) return false;
    }
    if (c[9] > 0 && c[9] == c[0]) {
      // Labels are gathered aside and swapped in once all have been parsed, so a bad label does
      // not leave the points with part of a set.
      std::vector<PointLabel> labels;
      if (!in.Charge(c[9], sizeof(PointLabel))) return false;
      labels.reserve(in.FirstChunk(c[9], sizeof(PointLabel)));
      std::string text;
      for (int32_t i = 0; i < c[9]; ++i) {
        labels.emplace_back();
        if (!in.ReadString(text)) return false;
        if (!ParseLabel(text, labels.back())) return in.Fail(BinaryFailure::BadLabel);
      }
      m.Points.Labels.swap(labels);
    }
  } catch (const std::exception&) {
    return in.Fail(BinaryFailure::OutOfMemory);
  }
  return true;
}

void WriteGeometryTable(BinaryOutStream& out, const GeometryList& list) {
  out.WriteString(kTableBegin);
  for (const CGeometry* e : list) {
    // Null entries and types outside the name table leave no trace in the stream, so the list read
    // back can be shorter than this one.
    if (!e || e->Type < 1 || e->Type > 16) continue;
    out.WriteString(kKindNames[e->Type]);
    switch (e->Type) {
      case GeometryLine: WriteLineBody(out, static_cast<const CGeometry_Line&>(*e)); break;
      case GeometryPolyLine: WriteGeometryTable(out, static_cast<const CGeometry_PolyLine&>(*e).Segments); break;
      case GeometryCircle: WriteCircleBody(out, static_cast<const CGeometry_Circle&>(*e)); break;
      case GeometryEllipse: WriteEllipseBody(out, static_cast<const CGeometry_Ellipse&>(*e)); break;
      case GeometryNurbsCurve: WriteNurbsCurveBody(out, static_cast<const CGeometry_NurbsCurve&>(*e)); break;
      case GeometryNurbsSurface: WriteNurbsSurfaceBody(out, static_cast<const CGeometry_NurbsSurface&>(*e)); break;
      case GeometryBrepLoop: {
        const auto& loop = static_cast<const CGeometry_BrepLoop&>(*e);
        // A kind outside 0 to 3 is stored as an empty string, which matches no name when read.
        out.WriteString(loop.LoopKind >= 0 && loop.LoopKind <= 3 ? kLoopNames[loop.LoopKind] : "");
        WriteGeometryTable(out, loop.ParameterCurves);
        WriteGeometryTable(out, loop.ModelCurves);
        break;
      }
      case GeometryBrepFace: {
        const auto& face = static_cast<const CGeometry_BrepFace&>(*e);
        // The face's surface is written with the same fields as a surface entity of its own; the
        // loops follow as a nested table.
        WriteNurbsSurfaceBody(out, face);
        WriteGeometryTable(out, face.Loops);
        break;
      }
      case GeometryBrep: WriteGeometryTable(out, static_cast<const CGeometry_Brep&>(*e).Faces); break;
      case GeometryText: WriteTextBody(out, static_cast<const CGeometry_Text&>(*e)); break;
      case GeometryDimension: WriteGeometryTable(out, static_cast<const CGeometry_Dimension&>(*e).Parts); break;
      case GeometryDimensionLine: {
        const auto& d = static_cast<const CGeometry_DimensionLine&>(*e);
        WriteLineBody(out, d);
        WriteDimensionPoints(out, d.Arrows);
        break;
      }
      case GeometryDimensionCircle: {
        const auto& d = static_cast<const CGeometry_DimensionCircle&>(*e);
        WriteCircleBody(out, d);
        WriteDimensionPoints(out, d.Arrows);
        break;
      }
      case GeometryGroup: {
        const auto& g = static_cast<const CGeometry_Group&>(*e);
        WriteGroupBody(out, g);
        WriteGeometryTable(out, g.Items);
        WriteGeometryTable(out, g.Children);
        continue;  // a group has no model data block
      }
      default: break;  // point and mesh: the model data alone
    }
    WriteGraphDataArrays(out, *e);
  }
  out.WriteString(kTableEnd);
}

namespace {

// The casts are unchecked: they rely on AddNew having made an object of the class that belongs to
// e.Type. The cases must take their fields in the order in which WriteGeometryTable puts them.
bool ReadBody(BinaryInStream& in, CGeometry& e, int depth) {
  // Each nested table is read one level deeper, which is how the depth limit reaches every kind
  // that holds other entities.
  auto child = [&in, depth](GeometryList& list) { return ReadGeometryTable(in, list, depth + 1); };
  switch (e.Type) {
    case GeometryLine:
      if (!ReadLineBody(in, static_cast<CGeometry_Line&>(e))) return false;
      break;
    case GeometryPolyLine:
      if (!child(static_cast<CGeometry_PolyLine&>(e).Segments)) return false;
      break;
    case GeometryCircle:
      if (!ReadCircleBody(in, static_cast<CGeometry_Circle&>(e))) return false;
      break;
    case GeometryEllipse:
      if (!ReadEllipseBody(in, static_cast<CGeometry_Ellipse&>(e))) return false;
      break;
    case GeometryNurbsCurve:
      if (!ReadNurbsCurveBody(in, static_cast<CGeometry_NurbsCurve&>(e))) return false;
      break;
    case GeometryNurbsSurface:
      if (!ReadNurbsSurfaceBody(in, static_cast<CGeometry_NurbsSurface&>(e))) return false;
      break;
    case GeometryBrepLoop: {
      auto& loop = static_cast<CGeometry_BrepLoop&>(e);
      std::string name;
      if (!in.ReadString(name)) return false;
      // A name that matches none of the four leaves LoopKind as the new loop has it, and the read
      // goes on.
      for (int32_t k = 0; k < 4; ++k)
        if (name == kLoopNames[k]) loop.LoopKind = k;
      if (!child(loop.ParameterCurves) || !child(loop.ModelCurves)) return false;
      break;
    }
    case GeometryBrepFace: {
      auto& face = static_cast<CGeometry_BrepFace&>(e);
      if (!ReadNurbsSurfaceBody(in, face) || !child(face.Loops)) return false;
      break;
    }
    case GeometryBrep:
      if (!child(static_cast<CGeometry_Brep&>(e).Faces)) return false;
      break;
    case GeometryText:
      if (!ReadTextBody(in, static_cast<CGeometry_Text&>(e))) return false;
      break;
    case GeometryDimension:
      if (!child(static_cast<CGeometry_Dimension&>(e).Parts)) return false;
      break;
    case GeometryDimensionLine: {
      auto& d = static_cast<CGeometry_DimensionLine&>(e);
      if (!ReadLineBody(in, d) || !ReadDimensionPoints(in, d.Arrows)) return false;
      break;
    }
    case GeometryDimensionCircle: {
      auto& d = static_cast<CGeometry_DimensionCircle&>(e);
      if (!ReadCircleBody(in, d) || !ReadDimensionPoints(in, d.Arrows)) return false;
      break;
    }
    case GeometryGroup: {
      auto& g = static_cast<CGeometry_Group&>(e);
      // Returns at once because a group has no model data block; going on to the read below would
      // take the next entity's bytes for one.
      return ReadGroupBody(in, g) && child(g.Items) && child(g.Children);
    }
    default: break;
  }
  return ReadGraphDataArrays(in, e);
}

}  // namespace

// Reads entities until a string that names no kind. The depth is tested before anything is read,
// since nesting comes from the data and each level uses call stack. A brep at depth 0 has its
// faces at 1, their loops at 2 and the loop curves at 3.
bool ReadGeometryTable(BinaryInStream& in, GeometryList& list, int depth) {
  if (depth > kMaxGeometryTableDepth) return in.Fail(BinaryFailure::TooDeep);
  std::string marker;
  while (in.MoreData()) {
    if (!in.ReadString(marker)) return false;
    // The begin marker is skipped wherever it appears, so it does not have to be there for the
    // table to be read.
    if (marker == kTableBegin) continue;
    const int32_t code = KindCode(marker);
    if (code == 0) return true;  // the table's end
    // The charge is the same for every kind, and is made before the entity exists; the arrays are
    // charged as they are read.
    if (!in.Charge(1, kEntityBytes)) return false;
    CGeometry* e = list.AddNew(code);
    if (!e) return in.Fail(BinaryFailure::OutOfMemory);
    if (!ReadBody(in, *e, depth)) return false;
  }
  // The stream ended before the table did: the file was cut.
  return in.Failed() ? false : in.Fail(BinaryFailure::RecordCut);
}
