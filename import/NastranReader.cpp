/*
 * Reads NASTRAN bulk data into points and elements. Read splits each line into fields by its form,
 * joins a large-field card with its continuation, and passes the fields to AddCard, which stores
 * grid points and elements under the numbers of the file. Elements may come before the grid points
 * they name, so numbers become indices only after the last line, by sorting the points and
 * searching them. StoreToMesh then moves the lists into the model, so it must follow a successful
 * Read and works once per Read.
 */
#include "NastranReader.h"

#include "DataSetContent.h"
#include <algorithm>
#include <new>
#include <string>

#include "util/LargeVector.h"
#include "FailureMessage.h"
#include "MeshStore.h"
#include "cad/CGeometry.h"
#include "util/TextLineReader.h"
#include "platform/NumberText.h"

namespace {

constexpr size_t kMaxFields = 16;

// A card may stop before its last field, so columns past the end of the line give an empty or
// shortened field.
std::string_view Slice(std::string_view line, size_t from, size_t width) {
  if (from >= line.size()) return {};
  return line.substr(from, std::min(width, line.size() - from));
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool IsFreeField(std::string_view line) {
  const size_t comma = line.find(',');
  // The first comma must be at index 8 or below, which leaves room for a name of up to 8
  // characters. A comma further on is taken as part of a fixed-column line.
  return comma != std::string_view::npos && comma <= 8;
}

// Splits a free-field line at commas into fields (field 0 the name).
size_t SplitFree(std::string_view line, std::string_view* fields, size_t max) {
  size_t count = 0;
  while (count < max) {
    const size_t comma = line.find(',');
    // Two commas in a row give an empty field, which keeps the later fields in their places. With
    // no comma left, substr takes the rest of the line.
    fields[count++] = TrimBlanks(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return count;
}

long long ParseInteger(std::string_view field) { return mirvex::ParseIntC(field); }

}  // namespace

double ParseNastranReal(std::string_view field) {
  char text[80];
  size_t n = 0;
  bool exponent = false;
  for (char c : field) {
    // One pass can add two characters, an implied 'e' and the sign, so room for two is kept.
    if (n + 2 >= sizeof text) break;
    if (c == ' ') continue;
    if (c == 'D' || c == 'd') {
      text[n++] = 'e';
      exponent = true;
      continue;
    }
    if (c == 'E' || c == 'e') exponent = true;
    // A sign after at least two characters starts the exponent: 1.5-3 becomes 1.5e-3. A sign at
    // the start belongs to the mantissa, and once an exponent letter was met, as in 1.5D+3, the
    // sign is copied as it is.
    if ((c == '-' || c == '+') && n >= 2 && !exponent) {
      text[n++] = 'e';
      exponent = true;
    }
    text[n++] = c;
  }
  return mirvex::ParseDoubleC(text, text + n);
}

void NastranReader::AddElement(const int64_t nodes[4], int32_t typeCode) {
  RawElement e{typeCode, {nodes[0], nodes[1], nodes[2], nodes[3]}};
  mirvex::GrowLarge(rawElements_);
  rawElements_.push_back(e);
}

namespace {

// Whether the card name begins with `upper`, letters in any case: writers
// put bulk data in lower case too.
bool CardNameBegins(std::string_view name, std::string_view upper) {
  if (name.size() < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// Whether the card is `upper` itself, in small-field or large-field form.
bool CardNameIs(std::string_view name, std::string_view upper) {
  if (!name.empty() && name.back() == '*') name.remove_suffix(1);
  return name.size() == upper.size() && CardNameBegins(name, upper);
}

// Element cards that are not read: solids, bars and beams, springs, masses,
// rigid links and higher-order shells.
bool IsOtherElementCard(std::string_view name) {
  static const char* const kCards[] = {
      "CTETRA", "CPENTA", "CHEXA",  "CPYRAM", "CBAR",   "CBEAM",  "CBEND",  "CBUSH",  "CBUSH1D", "CONROD",
      "CTUBE",  "CGAP",   "CELAS1", "CELAS2", "CELAS3", "CELAS4", "CDAMP1", "CDAMP2", "CVISC",   "CMASS1",
      "CMASS2", "CONM1",  "CONM2",  "CTRIA6", "CTRIAR", "CQUAD8", "CQUADR", "CQUAD",  "CSHEAR",  "RBAR",
      "RBE2",   "RBE3",   "CWELD",  "CFAST",  "PLOTEL"};
  // Whole names are compared, so CQUAD does not take in CQUAD4, nor CBUSH take in CBUSH1D.
  for (const char* card : kCards) {
    if (CardNameIs(name, card)) return true;
  }
  return false;
}

}  // namespace

void NastranReader::AddCard(const std::string_view* fields, size_t count) {
  // A card with fewer fields than its kind needs yields empty ones instead of a read past the
  // array.
  auto field = [&](size_t i) { return i < count ? fields[i] : std::string_view(); };
  const std::string_view name = field(0);
  int64_t nodes[4] = {0, 0, 0, 0};
  // Testing only the beginning lets the large-field name GRID* through, whose star is still in
  // place here.
  if (CardNameBegins(name, "GRID")) {
    mirvex::GrowLarge(grids_);
    grids_.push_back(Grid{ParseInteger(field(1)), ParseNastranReal(field(3)), ParseNastranReal(field(4)),
                          ParseNastranReal(field(5))});
  } else if (CardNameBegins(name, "CROD")) {
    nodes[0] = ParseInteger(field(3));
    nodes[1] = ParseInteger(field(4));
    AddElement(nodes, 10);
  } else if (CardNameBegins(name, "CTRIA3")) {
    for (size_t i = 0; i < 3; ++i) nodes[i] = ParseInteger(field(3 + i));
    AddElement(nodes, 20);
  } else if (CardNameBegins(name, "CQUAD4")) {
    nodes[0] = ParseInteger(field(3));
    nodes[1] = ParseInteger(field(4));
    // The card lists the corners round the outline while the element wants Z order, so corners 1,
    // 2, 3, 4 are stored as 1, 2, 4, 3.
    nodes[2] = ParseInteger(field(6));
    nodes[3] = ParseInteger(field(5));
    AddElement(nodes, 30);
  } else if (IsOtherElementCard(name)) {
    // The star and the letter case are evened out so that ctetra* and CTETRA count as one kind.
    std::string kind(name.substr(0, name.find('*')));
    for (char& c : kind)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    CountLeftOut(LeftOut, LeftOutForm::NastranCard, kind);
  }
}

bool NastranReader::Read() {
  Points.clear();
  PointNumbers.clear();
  Elements.clear();
  grids_.clear();
  rawElements_.clear();
  LeftOut.clear();
  Status.Reset();
  TextLineReader reader;
  reader.FileName = FilePath;
  if (!reader.Open()) return Status.Fail(ReadFailure::OpenFailed);
  // One line is read ahead, because only the line after a large-field card tells whether the card
  // goes on. The fields are views into these two strings, so AddCard must be done with them before
  // either is refilled.
  std::string line, next;
  bool haveNext = reader.GetNextLine(next);
  std::string_view fields[kMaxFields];
  while (haveNext) {
    line.swap(next);
    haveNext = reader.GetNextLine(next);
    std::string_view text(line);
    if (text.size() > 128) text = text.substr(0, 128);
    size_t count = 0;
    const bool free = IsFreeField(text);
    const std::string_view name = TrimBlanks(free ? text.substr(0, text.find(',')) : Slice(text, 0, 8));
    const bool large = !name.empty() && name.back() == '*';
    if (free) {
      count = SplitFree(line, fields, kMaxFields);
    } else if (large) {
      // Name, then four 16-column fields up to column 72.
      fields[0] = name;
      // The fields start at offsets 8, 24, 40 and 56. For GRID* fields 3 and 4 are x and y; z is
      // the first field of the continuation, which is added as field 5.
      for (size_t i = 0; i < 4; ++i) fields[1 + i] = Slice(text, 8 + 16 * i, 16);
      count = 5;
    } else {
      // Ten 8-column fields of columns 1 to 80; past column 80 nothing.
      if (text.size() > 80) text = text.substr(0, 72);
      fields[0] = name;
      for (size_t i = 1; i < 10; ++i) fields[i] = Slice(text, 8 * i, 8);
      count = 10;
    }
    if (large && haveNext && !next.empty() && next[0] == '*') {
      // The continuation holds fields 5 to 8.
      std::string_view cont(next);
      if (IsFreeField(cont)) {
        std::string_view extra[kMaxFields];
        const size_t m = SplitFree(cont, extra, kMaxFields);
        // Starts at 1 to leave out the star that marks the continuation.
        for (size_t i = 1; i < m && count < kMaxFields; ++i) fields[count++] = extra[i];
      } else {
        for (size_t i = 0; i < 4 && count < kMaxFields; ++i) fields[count++] = Slice(cont, 8 + 16 * i, 16);
      }
      AddCard(fields, count);
      line.swap(next);  // keep the continuation alive until the card is done
      haveNext = reader.GetNextLine(next);
      continue;
    }
    AddCard(fields, count);
  }
  reader.Close();

  // Grid points by ascending number; a number given twice fails.
  std::sort(grids_.begin(), grids_.end(), [](const Grid& a, const Grid& b) { return a.Number < b.Number; });
  // Equal numbers lie side by side after the sort, so comparing neighbours is enough.
  for (size_t i = 1; i < grids_.size(); ++i) {
    if (grids_[i].Number == grids_[i - 1].Number)
      return Status.Fail(ReadFailure::DuplicateGridNumber, std::to_string(grids_[i].Number));
  }
  if (grids_.size() > static_cast<size_t>(INT32_MAX)) return Status.Fail(ReadFailure::OutOfMemory);
  Points.reserve(grids_.size() * 3);
  PointNumbers.reserve(grids_.size());
  for (const Grid& g : grids_) {
    Points.insert(Points.end(), {g.X, g.Y, g.Z});
    PointNumbers.push_back(g.Number);
  }
  std::vector<Grid>().swap(grids_);

  Elements.reserve(rawElements_.size());
  for (const RawElement& raw : rawElements_) {
    ElementRecord e;
    e.Type = raw.Type;
    // Only the slots this type uses are looked up: the others hold 0, which need not be a grid
    // point number and would fail the read.
    const int used = ElementNodeCount(raw.Type);
    for (int k = 0; k < used; ++k) {
      // The place in the sorted list is the point index: with grid points 10, 25 and 40, an
      // element on 40 gets index 2. The search stops at the first number not below the one sought,
      // so the number found must still be compared.
      auto it = std::lower_bound(PointNumbers.begin(), PointNumbers.end(), raw.Nodes[k]);
      if (it == PointNumbers.end() || *it != raw.Nodes[k])
        return Status.Fail(ReadFailure::MissingGridNumber, std::to_string(raw.Nodes[k]));
      e.Node[k] = static_cast<int32_t>(it - PointNumbers.begin());
    }
    Elements.push_back(e);
  }
  std::vector<RawElement>().swap(rawElements_);
  return true;
}

bool NastranReader::StoreToMesh(CGeometry& mesh) {
  ModelData& model = mesh.Model;
  if (Points.empty() || PointNumbers.empty() || Elements.empty()) return Status.Fail(ReadFailure::NoNastranCards);
  if (!mirvex::StorePoints(model, std::move(Points))) return Status.Fail(ReadFailure::NoNastranCards);
  if (!mirvex::StoreElements(model, std::move(Elements))) return Status.Fail(ReadFailure::OutOfMemory);
  // Set after StorePoints, which clears the point table first. Entry i is the number of point i.
  model.Points.PointNumbers = std::move(PointNumbers);
  return true;
}

bool ReadNastranData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  NastranReader reader;
  reader.FilePath = request.Path;
  if (!StoreReaderMesh(reader, content, result, ReadFailure::NoNastranCards)) return false;
  // Left-out cards are noted only once the mesh has been stored.
  AppendLeftOutContentMessages(content.Notes, reader.LeftOut, request.Path, request.Language);
  return true;
}
