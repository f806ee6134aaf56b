// Dimension blocks, their arrowheads, and the texts of the DXF reader.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

#include "CadCommon.h"
#include "DxfReader.h"
#include "util/VectorProducts.h"
#include "platform/NumberText.h"

namespace {

double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Returns false and leaves v as it was when the length is zero or not a number, so callers can
// keep a default direction.
bool Normalize(double v[3]) {
  const double l = std::sqrt(Dot(v, v));
  if (!(l > 0.0)) return false;
  for (int i = 0; i < 3; ++i) v[i] /= l;
  return true;
}

bool IsLineKind(int32_t type) { return type == GeometryLine || type == GeometryDimensionLine; }
bool IsCircleKind(int32_t type) { return type == GeometryCircle || type == GeometryDimensionCircle; }

// Point of a circle's arc at an angle.
void ArcPoint(const CGeometry_Circle& c, double angle, double out[3]) {
  // The angle is in radians from the frame's X axis towards its Y axis; the formula gives a point
  // of the circle when both axes are unit vectors at right angles.
  const PlacementFrame& f = c.Frame;
  for (int i = 0; i < 3; ++i)
    out[i] = f.Origin[i] + c.Radius * (std::cos(angle) * f.XAxis[i] + std::sin(angle) * f.YAxis[i]);
}

// How near the arrowhead's tip sits to an end of the part, when the arrow lies
// on the part's carrier (along a line, tangent to a circle); -1 otherwise.
double ArrowFit(const CGeometry& part, const double point[3], const double direction[3]) {
  if (IsLineKind(part.Type)) {
    const auto& line = static_cast<const CGeometry_Line&>(part);
    double d[3] = {line.End[0] - line.Start[0], line.End[1] - line.Start[1], line.End[2] - line.Start[2]};
    // Taken before Normalize overwrites d, because the tolerance below needs the real length. A
    // line of no length has no direction and takes no arrow.
    const double length = std::sqrt(Dot(d, d));
    if (!Normalize(d)) return -1.0;
    double c[3];
    Cross(d, direction, c);
    // Both vectors are of unit length, so this is the sine of the angle between them. Opposite
    // directions give 0 as well, so an arrow may point either way along the line.
    if (std::sqrt(Dot(c, c)) > 1e-3) return -1.0;  // not along the line
    const double ds = Distance(point, line.Start), de = Distance(point, line.End);
    const double rel[3] = {point[0] - line.Start[0], point[1] - line.Start[1], point[2] - line.Start[2]};
    Cross(d, rel, c);
    // With d of unit length the cross product's length is the perpendicular distance from the tip
    // to the endless line through the part.
    const double off = std::sqrt(Dot(c, c));
    // The tolerance grows with the drawing's size: at a length of 500 the tip may be 0.0005 off,
    // while short lines get at least 0.000001.
    if (off > 1e-6 * std::max({1.0, length, ds})) return -1.0;  // off the carrier
    // The tip need not lie between the ends; one beyond an end still fits, with its distance to
    // that end as the score. Smaller is better and 0 is exact.
    return std::min(ds, de);
  }
  if (IsCircleKind(part.Type)) {
    const auto& circle = static_cast<const CGeometry_Circle&>(part);
    double r[3] = {point[0] - circle.Frame.Origin[0], point[1] - circle.Frame.Origin[1],
                   point[2] - circle.Frame.Origin[2]};
    const double dist = std::sqrt(Dot(r, r));
    if (std::fabs(dist - circle.Radius) > 1e-6 * std::max(1.0, circle.Radius)) return -1.0;
    // A tangent is perpendicular to the radius, so the product of the two unit vectors must be
    // close to 0. The centre itself has no radius direction.
    if (!Normalize(r) || std::fabs(Dot(r, direction)) > 1e-3) return -1.0;  // not tangent
    double s[3], e[3];
    ArcPoint(circle, circle.StartAngle, s);
    ArcPoint(circle, circle.EndAngle, e);
    return std::min(Distance(point, s), Distance(point, e));
  }
  return -1.0;
}

}  // namespace

// ---- Dimension blocks

GeometryList* DxfReader::DimensionTarget(GeometryModel& model) {
  // A null result tells the caller that the block being read belongs to no dimension. Otherwise
  // the result is the part list of that block's dimension, created on the first call and found
  // again by blockDimensionIndex_ afterwards.
  if (dimensions_.empty() || blockName_.empty()) return nullptr;
  auto found = dimensions_.find(blockName_);
  if (found == dimensions_.end()) return nullptr;
  const DxfDimensionRecord& record = found->second;

  // A layer name that is not in the index leaves the entity's layer number and colour unchanged.
  auto layerOf = [&](CGeometry& e) {
    auto layer = layerIndex_.find(record.LayerName);
    if (layer == layerIndex_.end()) return;
    LayerRecord r;
    if (!model.Layers.GetAt(layer->second, r)) return;
    e.LayerNumber = r.Number;
    std::copy(r.Color, r.Color + 3, e.Color);
  };

  if (blockDimensionIndex_ < 0 || blockDimensionIndex_ >= model.Entities.Count()) {
    auto* dim = &Append<CGeometry_Dimension>(model.Entities, GeometryDimension);
    layerOf(*dim);
    // The subclass slot that read the most coordinates; slot 0 only when no other read any.
    int32_t best = 0, bestSum = 0;
    for (int32_t s = 1; s < DxfDimensionRecord::kSlots; ++s) {
      int32_t sum = 0;
      for (int k = 0; k < DxfDimensionRecord::kPoints; ++k) sum += record.PointCounts[s][k];
      // The strict comparison lets the lower slot win a tie. With sums of 6, 8 and 8 in slots 1, 2
      // and 3, slot 2 is chosen.
      if (sum > bestSum) best = s, bestSum = sum;
    }
    dim->DimensionKind = best;
    for (int k = 0; k < DxfDimensionRecord::kPoints; ++k) {
      const int32_t n = record.PointCounts[best][k];
      // A point needs at least x and y; with only those two read, its z becomes 0.
      if (n < 2) continue;
      dim->PointPresent[k] = 1;
      for (int c = 0; c < 3; ++c) dim->DefinitionPoints[k][c] = c < 2 || n >= 3 ? record.Points[best][k][c] : 0.0;
    }
    blockDimensionIndex_ = model.Entities.Count() - 1;
    // A copy of the record stays at hand while the block is read: the shift below takes point 12
    // from it, and StoreText takes the text angle of the chosen slot.
    current_ = record;
    current_.Slot = best;
  }
  CGeometry* e = model.Entities.At(blockDimensionIndex_);
  if (!e || e->Type != GeometryDimension) return nullptr;
  auto* dim = static_cast<CGeometry_Dimension*>(e);
  layerOf(*dim);

  // Blocks of some writers are drawn about point 12 of the dimension.
  const int32_t n12 = current_.PointCounts[0][5];
  // Index 5 is code 12 in the order of kPoints, read from slot 0 whichever slot was chosen. The
  // shift changes p_ itself, so a second call for the same entity would add it twice.
  if (n12 >= 2 && kind_ != KindFace) {
    for (CountedPoint& p : p_)
      for (int c = 0; c < 3; ++c)
        if (c < 2 || n12 >= 3) p.v[c] += current_.Points[0][5][c];
  }
  return &dim->Parts;
}

// An insertion inside a block is not expanded but noted as an arrowhead: its position is the tip
// and its rotation the direction. FinishDimensions matches these arrows to parts once the whole
// block is known.
void DxfReader::StoreInsert(GeometryList&) {
  if (sectionName_ != "BLOCKS" || !PointComplete(0, true)) return;
  double axes[9];
  const bool ocs = OcsAxes(axes);
  const double theta = insertRotation_ * kPi / 180.0;
  double local[3] = {p_[0].v[0], p_[0].v[1], p_[0].count >= 3 ? p_[0].v[2] : 0.0};
  Arrow arrow;
  // The insertion's own X axis after its rotation, which is taken from degrees to radians above.
  double dir[3] = {std::cos(theta), std::sin(theta), 0.0};
  if (ocs) {
    for (int i = 0; i < 3; ++i) {
      // The axes are stored as rows, so each world coordinate sums the local ones times one
      // column.
      arrow.point[i] = local[0] * axes[i] + local[1] * axes[3 + i] + local[2] * axes[6 + i];
      dir[i] = std::cos(theta) * axes[i] + std::sin(theta) * axes[3 + i];
    }
    // The direction is kept as an angle in the world XY plane; its z part is dropped, and
    // FinishDimensions rebuilds it with z = 0.
    arrow.angle = std::atan2(dir[1], dir[0]);
  } else {
    std::copy(local, local + 3, arrow.point);
    arrow.angle = theta;
  }
  // The key is the dimension's position in the entity list. FinishDimensions looks arrows up by
  // that position, so entities must not be removed or reordered in between.
  arrows_[blockDimensionIndex_].push_back(arrow);
}

// Runs over the dimensions after their blocks are read: assigns arrows to parts, replaces those
// parts by dimension lines or circles, then fits their ends to the arrow tips. The ends move last
// so that they cannot disturb the matching.
void DxfReader::FinishDimensions(GeometryModel& model) {
  for (int32_t index = 0; index < model.Entities.Count(); ++index) {
    CGeometry* entity = model.Entities.At(index);
    if (!entity || entity->Type != GeometryDimension) continue;
    auto* dim = static_cast<CGeometry_Dimension*>(entity);
    GeometryList& parts = dim->Parts;

    // Each arrowhead goes to the line or arc it sits on, the one with an end
    // nearest to it; writers put the arrows before or after their lines.
    std::vector<std::vector<const Arrow*>> assigned(static_cast<size_t>(parts.Count()));
    auto arrows = arrows_.find(index);
    if (arrows != arrows_.end()) {
      for (const Arrow& arrow : arrows->second) {
        const double dir[3] = {std::cos(arrow.angle), std::sin(arrow.angle), 0.0};
        int32_t best = -1;
        double bestFit = 0.0;
        for (int32_t p = 0; p < parts.Count(); ++p) {
          // A full part is passed over, so a third arrow goes to the next best part that it fits.
          if (assigned[static_cast<size_t>(p)].size() >= 2) continue;  // two arrows at most
          const CGeometry* part = parts.At(p);
          const double fit = ArrowFit(*part, arrow.point, dir);
          // On equal fits the earlier part wins, since a later one must be strictly nearer.
          if (fit >= 0.0 && (best < 0 || fit < bestFit)) best = p, bestFit = fit;
        }
        // An arrow that fits no part with room is dropped.
        if (best >= 0) assigned[static_cast<size_t>(best)].push_back(&arrow);
      }
    }

    // Parts with arrows become dimension lines and circles; point parts go.
    std::vector<int32_t> removed;
    // The appends below lengthen the list. The loop stops at the old count, because the new parts
    // have no entry in assigned and must not be converted again.
    const int32_t original = parts.Count();
    for (int32_t p = 0; p < original; ++p) {
      CGeometry* part = parts.At(p);
      if (part->Type == GeometryPoint) {
        removed.push_back(p);
        continue;
      }
      const auto& list = assigned[static_cast<size_t>(p)];
      if (list.empty()) continue;
      if (part->Type == GeometryLine) {
        auto* line = &Append<CGeometry_DimensionLine>(parts, GeometryDimensionLine);
        // The source is looked up again by position, so the copy does not rest on a pointer taken
        // before the list grew.
        line->CopyFrom(*static_cast<CGeometry_Line*>(parts.At(p)));
        for (const Arrow* a : list) line->Arrows.Add(a->angle, a->point);
        removed.push_back(p);
      } else if (part->Type == GeometryCircle) {
        auto* circle = &Append<CGeometry_DimensionCircle>(parts, GeometryDimensionCircle);
        circle->CopyFrom(*static_cast<CGeometry_Circle*>(parts.At(p)));
        for (const Arrow* a : list) circle->Arrows.Add(a->angle, a->point);
        removed.push_back(p);
      }
    }
    // Positions were gathered in rising order and are removed from the back. With 0 and 2 to go,
    // removing 0 first would move another part into position 2. Converted parts end up behind the
    // untouched ones.
    for (auto r = removed.rbegin(); r != removed.rend(); ++r) parts.RemoveAt(*r);

    for (CGeometry* part : parts) {
      if (part->Type == GeometryDimensionLine) {
        auto* line = static_cast<CGeometry_DimensionLine*>(part);
        const int32_t count = std::clamp(line->Arrows.Count, 0, 2);
        for (int32_t k = 0; k < count; ++k) {
          const double* a = line->Arrows.Points[k];
          // The end nearer to the tip moves onto it; on a tie it is End. For a line from 0 to 10
          // with tips at 1 and 9, Start moves to 1, then End to 9.
          double* moved = Distance(a, line->End) > Distance(a, line->Start) ? line->Start : line->End;
          std::copy(a, a + 3, moved);
        }
      } else if (part->Type == GeometryDimensionCircle) {
        // Needs the arrows already added to the circle, so it runs after the conversion loop.
        static_cast<CGeometry_DimensionCircle*>(part)->FitArcToArrows();
      }
      // Parts take the dimension's colour, whatever colour they were read with.
      std::copy(dim->Color, dim->Color + 3, part->Color);
    }
  }
}

// ---- Texts

void DxfReader::StoreText(GeometryList& target, bool inDimension) {
  // A text without a position, a value or a height is left out before anything is appended to the
  // target.
  if (!PointComplete(0, true) || !textGiven_ || !heightGiven_) return;
  auto* text = &Append<CGeometry_Text>(target, GeometryText);
  text->LayerNumber = layerNumber_;
  SetEntityColor(*text, *layers_, ColorTable, colorNumber_, layerNumber_);

  // Starts as the world axes, which serve when the entity has no extrusion of its own.
  double axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  OcsAxes(axes);
  const double local[3] = {p_[0].v[0], p_[0].v[1], p_[0].count >= 3 ? p_[0].v[2] : 0.0};
  const bool mtext = kind_ == KindMText;
  // TEXT is placed in its object coordinates, MTEXT in world coordinates.
  for (int i = 0; i < 3; ++i)
    text->Frame.Origin[i] = mtext ? local[i] : local[0] * axes[i] + local[1] * axes[3 + i] + local[2] * axes[6 + i];

  bool haveAngle = rotationGiven_;
  double angle = rotation_;
  // An MTEXT in a dimension block without its own rotation takes the angle read for the
  // dimension's chosen slot.
  if (!haveAngle && mtext && inDimension && current_.Slot >= 0 && current_.Slot < DxfDimensionRecord::kSlots &&
      current_.AngleGiven[current_.Slot]) {
    haveAngle = true;
    angle = current_.Angle[current_.Slot];
  }
  double x[3] = {axes[0], axes[1], axes[2]};
  // The direction vector comes before any angle. One of zero length leaves the X axis of the
  // object coordinates in place.
  if (mtext && PointComplete(1, true)) {
    // MTEXT direction vector in world coordinates.
    double d[3] = {p_[1].v[0], p_[1].v[1], p_[1].count >= 3 ? p_[1].v[2] : 0.0};
    if (Normalize(d)) std::copy(d, d + 3, x);
  } else if (haveAngle) {
    // The angle is in degrees and turns within the object's XY plane: 90 makes the text run along
    // the object's Y axis.
    const double t = angle * kPi / 180.0;
    for (int i = 0; i < 3; ++i) x[i] = std::cos(t) * axes[i] + std::sin(t) * axes[3 + i];
  }
  double y[3];
  // Z cross X gives a right-handed frame. The result is normalized because a direction vector need
  // not be perpendicular to the extrusion.
  Cross(axes + 6, x, y);
  Normalize(y);
  std::copy(x, x + 3, text->Frame.XAxis);
  std::copy(y, y + 3, text->Frame.YAxis);

  // Zero, negative and vanishingly small heights become 1, so the text keeps a usable size.
  const double h = height_ >= kSmallestNormal ? height_ : 1.0;
  // MTEXT code 41 is the width of its box, no width factor.
  const double w = !mtext && widthGiven_ && widthFactor_ >= kSmallestNormal ? widthFactor_ : 1.0;
  if (!mtext) {
    std::vector<std::string> lines;
    ConvertTextCodes(decoder_.Decode(text_), lines);
    if (!text->AddTextLineAtOrigin(h, w, lines.back())) throw std::bad_alloc();
    return;
  }
  // The code 3 chunks come before the final text. They are joined before decoding, so a character
  // or \U+ escape split between two chunks is whole again.
  std::string whole = textChunks_;
  whole += text_;
  whole = decoder_.Decode(whole);
  std::vector<MTextPiece> pieces;
  SplitMText(whole, pieces, h, w);
  // Dimension texts keep their pieces; a note of several paragraphs, or of
  // more pieces than a stacked value has, is shown as its lines of text.
  if (!inDimension) {
    // Both layouts start from the same decoded text; the plain lines replace the pieces only when
    // the test below holds.
    const std::vector<std::string> lines = MTextPlainLines(whole);
    if (lines.size() > 1 || pieces.size() > 3) LayOutMTextLines(lines, pieces, h, w);
  }
  for (const MTextPiece& piece : pieces)
    if (!text->AddTextLine(piece.Text, piece.X, piece.Y, piece.Height > 0.0 ? piece.Height : h, w))
      throw std::bad_alloc();
}

void ConvertTextCodes(const std::string& text, std::vector<std::string>& lines) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Unknown letters are copied as they stand, one character at a time, so a code may begin at
    // the second sign: "%%%c" gives "%" and the diameter sign.
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '%') {
      const char c = text[i + 2];
      const char* sign = nullptr;
      if (c == 'c' || c == 'C') sign = "\xCF\x86";      // diameter, drawn as phi
      else if (c == 'd' || c == 'D') sign = "\xC2\xB0"; // degree
      else if (c == 'p' || c == 'P') sign = "\xC2\xB1"; // plus-minus
      if (sign) {
        out += sign;
        // Together with the loop's own step this passes the three characters of the code.
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  // Exactly one line is added, even for an empty text, so callers can rely on back().
  lines.push_back(std::move(out));
}

namespace {

// Display width of UTF-8 text in half-width cells: wide for non-ASCII.
size_t CellWidth(const std::string& text) {
  // A character counts at its first byte and continuation bytes add nothing: a diameter sign
  // followed by "20" is 2 + 1 + 1 = 4 cells.
  size_t cells = 0;
  for (unsigned char c : text) {
    if (c < 0x80) ++cells;
    else if ((c & 0xC0) != 0x80) cells += 2;
  }
  return cells;
}

}  // namespace

namespace {

// Past a number of an MTEXT code ("0.7", "-2", "1.5x") and the ';' that
// may end it.
size_t SkipMTextNumber(const std::string& text, size_t i, bool factor) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) ++i;
  // An "e" belongs to the number only when a digit or sign follows; in "2em" the letters remain as
  // text.
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E') &&
      (std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '+' || text[i + 1] == '-')) {
    i += 2;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  // Only codes that accept a relative value pass factor as true; for the others an "x" is text to
  // be shown.
  if (factor && i < text.size() && text[i] == 'x') ++i;
  if (i < text.size() && text[i] == ';') ++i;
  return i;
}

// Past the ';' that ends a code's argument (or to the end).
size_t SkipMTextArgument(const std::string& text, size_t i) {
  // Without a closing ';' the argument reaches the end, and nothing after it is shown.
  const size_t end = text.find(';', i);
  return end == std::string::npos ? text.size() : end + 1;
}

}  // namespace

std::vector<std::string> MTextPlainLines(const std::string& text) {
  // Starts with one empty line, so the result is never empty and back() is valid throughout.
  std::vector<std::string> lines(1);
  // A character after the codes are read: a line break, a tab, another
  // control character (a blank) or text.
  auto put = [&lines](char c) {
    if (c == '\n') lines.emplace_back();
    else if (c == '\t') lines.back() += "    ";
    else lines.back() += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  };
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '{' || c == '}') {
      ++i;
    } else if (c == '^' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0x80) {
      // Caret notation: "^J" a line feed, "^I" a tab, "^ " the caret.
      put(static_cast<char>(((text[i + 1] - 64) % 126 + 126) % 126));
      // Both characters are used up. The formula above wraps into 0 to 125: "J" is 74 and gives
      // 10, a blank is 32 and gives -32, then 94, the caret.
      i += 2;
    } else if (c != '\\' || i + 1 >= text.size()) {
      // A lone backslash at the very end also lands here and is kept as text.
      put(c);
      ++i;
    } else {
      const char code = text[i + 1];
      // Moves past the code letter first, so the skipping functions start at the argument.
      i += 2;
      switch (code) {
        case '\\': case '{': case '}': lines.back() += code; break;
        case '~': lines.back() += ' '; break;
        case 'P': case 'N': lines.emplace_back(); break;
        case 'X': case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
        case 'A':
          // The argument is a single character, and the ';' after it may be absent.
          if (i < text.size()) ++i;
          if (i < text.size() && text[i] == ';') ++i;
          break;
        case 'H': case 'W': case 'T': i = SkipMTextNumber(text, i, true); break;
        case 'Q': case 'C': case 'c': i = SkipMTextNumber(text, i, false); break;
        case 'p': case 'f': case 'F': i = SkipMTextArgument(text, i); break;
        case 'S': {
          // A stacked value: upper part, divider and lower part in a row.
          const size_t end = SkipMTextArgument(text, i);
          // The divider stays in the text: "\S+0.1^-0.2;" becomes "+0.1^-0.2". The caret is not
          // read as a control code here.
          for (size_t k = i; k < end; ++k) {
            if (text[k] == ';') break;
            if (text[k] == '\\' && k + 1 < end) ++k;
            lines.back() += text[k];
          }
          i = end;
          break;
        }
        default:  // no code: shown as written
          lines.back() += '\\';
          lines.back() += code;
      }
    }
  }
  for (std::string& line : lines) {
    std::vector<std::string> converted;
    ConvertTextCodes(line, converted);
    line = std::move(converted.back());
  }
  return lines;
}

void LayOutMTextLines(const std::vector<std::string>& lines, std::vector<MTextPiece>& pieces, double height,
                      double widthFactor) {
  pieces.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    // The index still counts the skipped line, so the lines below keep their distance.
    if (lines[i].empty()) continue;  // an empty paragraph keeps its space
    MTextPiece line;
    line.Text = lines[i];
    line.Height = height;
    // A cell is half the height wide and half the width lies left of the centre, hence 0.25: 8
    // cells at height 2 start at -4.
    line.X = -static_cast<double>(CellWidth(line.Text)) * height * widthFactor * 0.25;
    // The first line stays at 0; at height 3 the third line lies at -2 * 3 * 5/3 = -10.
    line.Y = -static_cast<double>(i) * height * kMTextLineSpacing;
    pieces.push_back(std::move(line));
  }
}

void SplitMText(const std::string& text, std::vector<MTextPiece>& pieces, double height, double widthFactor) {
  pieces.clear();
  std::vector<std::string> raw;
  std::string piece;
  for (char c : text) {
    // Separators are dropped and empty pieces are not kept: "50{\H2;\S+0.1^-0.2;}" splits into
    // "50", "\H2", "\S+0.1" and "-0.2".
    if (c == ';' || c == '^' || c == '{' || c == '}') {
      if (!piece.empty()) raw.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) raw.push_back(piece);

  double current = height;
  std::vector<double> widths;
  for (std::string& p : raw) {
    if (p.compare(0, 2, "\\H") == 0) {
      // The height holds for the pieces that follow until the next "\H"; the piece itself is not
      // shown.
      current = mirvex::ParseDoubleC(std::string_view(p).substr(2));
      continue;
    }
    // Only the mark goes, since the upper part of the stacked value follows it directly. The lower
    // part is already a piece of its own.
    if (p.compare(0, 2, "\\S") == 0) p.erase(0, 2);
    if (p.empty() || p[0] == '\\') continue;  // formatting code, or a bare \S
    std::vector<std::string> converted;
    ConvertTextCodes(p, converted);
    MTextPiece shown;
    shown.Text = std::move(converted.back());
    shown.Height = current;
    pieces.push_back(std::move(shown));
    // Kept in step with pieces, one width for each, as the layout below uses the same index for
    // both.
    widths.push_back(static_cast<double>(CellWidth(pieces.back().Text)) * current * widthFactor * 0.5);
  }

  const size_t n = pieces.size();
  const double gap = n >= 2 ? widthFactor * pieces[0].Height * 0.2 : 0.0;
  if (n == 1) {
    pieces[0].X = -widths[0] / 2.0;
  } else if (n == 2) {
    // X is a piece's left edge. Widths 4 and 2 with a gap of 0.4 total 6.4, so the pieces start at
    // -3.2 and 1.2 and the text ends at 3.2.
    const double total = widths[0] + widths[1] + gap;
    pieces[0].X = -total / 2.0;
    pieces[1].X = widths[0] - total / 2.0 + gap;
  } else if (n >= 3) {
    // A value with a stacked upper and lower part; further pieces follow on
    // the line of the lower one.
    const double total = widths[0] + std::max(widths[1], widths[2]) + gap;
    pieces[0].X = -total / 2.0;
    pieces[1].X = widths[0] - total / 2.0 + gap;
    // The upper part is raised by the last height in force; the lower one stays on the base line.
    pieces[1].Y = current;
    pieces[2].X = widths[0] - total / 2.0 + gap;
    // Further pieces are not part of the centred total, so they extend the text to the right
    // without moving the first three.
    double x = pieces[2].X + widths[2];
    for (size_t i = 3; i < n; ++i) {
      pieces[i].X = x;
      x += widths[i];
    }
  }
}
