#include "cad/DxfReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CadTestCommon.h"
#include "TestSupport.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// DXF text from (code, value) pairs given as one string per line.
std::string Dxf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// An ENTITIES section around the pairs, ended properly.
std::string Entities(const std::vector<std::string>& pairs) {
  std::vector<std::string> all = {"0", "SECTION", "2", "ENTITIES"};
  all.insert(all.end(), pairs.begin(), pairs.end());
  all.insert(all.end(), {"0", "ENDSEC", "0", "EOF"});
  return Dxf(all);
}

struct Loaded {
  bool ok = false;
  DxfReader reader;
  GeometryModel model;
};

void LoadText(Loaded& l, const std::string& text, bool memory = true) {
  TempDir dir;
  const std::string path = dir.File("drawing.dxf");
  WriteBytes(path, text);
  l.ok = l.reader.Read(l.model, path, memory ? TextLineReader::OpenMode::Memory : TextLineReader::OpenMode::Stream);
}

// Smallest distance from a point to the tessellated points of an entity.
double NearestPoint(const CGeometry& e, double x, double y, double z) {
  double best = 1e300;
  for (int32_t i = 0; i < e.Model.PointCount(); ++i) {
    const double* p = e.Model.Points.Point(i);
    best = std::min(best, std::sqrt((p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y) + (p[2] - z) * (p[2] - z)));
  }
  return best;
}

// ---- Fixtures written by ezdxf, against what ezdxf reads from them

struct ExpectedDimension {
  std::string block;
  int type = 0;  // ezdxf's dimension type: 0 rotated, 1 aligned, 3 diameter, 4 radius
  std::map<int, std::vector<double>> points;
  std::vector<std::vector<double>> arrows;
};

struct ExpectedFile {
  std::string name;
  std::map<int, int> kinds;
  int faces = 0;
  bool hasBox = false;
  double box[6] = {};
  std::map<std::string, int> layers;
  std::vector<ExpectedDimension> dimensions;
};

std::vector<ExpectedFile> ReadExpected() {
  std::ifstream in(DataPath("dxf/expected.txt"));
  std::vector<ExpectedFile> files;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    std::string key;
    s >> key;
    if (key == "file") {
      files.emplace_back();
      s >> files.back().name;
    } else if (key == "kind") {
      int k, n;
      s >> k >> n;
      files.back().kinds[k] = n;
    } else if (key == "faces") {
      s >> files.back().faces;
    } else if (key == "box") {
      files.back().hasBox = true;
      for (double& v : files.back().box) s >> v;
    } else if (key == "layer") {
      std::string name;
      int color;
      s >> name >> color;
      files.back().layers[name] = color;
    } else if (key == "dimension") {
      files.back().dimensions.emplace_back();
      s >> files.back().dimensions.back().block >> files.back().dimensions.back().type;
    } else if (key == "defpoint") {
      int code;
      std::vector<double> p(3);
      s >> code >> p[0] >> p[1] >> p[2];
      files.back().dimensions.back().points[code] = p;
    } else if (key == "arrow") {
      std::vector<double> a(3);
      s >> a[0] >> a[1] >> a[2];
      files.back().dimensions.back().arrows.push_back(a);
    }
  }
  return files;
}

TEST(DxfReader, EzdxfFixturesMatchWhatEzdxfReads) {
  const std::vector<ExpectedFile> files = ReadExpected();
  ASSERT_GE(files.size(), 6u);
  for (const ExpectedFile& f : files) {
    SCOPED_TRACE(f.name);
    Loaded l;
    // One file is read as a stream of lines, as when memory is short.
    LoadText(l, mirvex::test::ReadBytes(DataPath("dxf/" + f.name)), f.name != "r2000_entities.dxf");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.reader.StoppedAtLine, 0);

    std::map<int, int> kinds;
    for (CGeometry* e : l.model.Entities) ++kinds[e->Type];
    EXPECT_EQ(kinds, f.kinds);
    if (f.faces) {
      std::vector<CGeometry*> meshes = OfType(l.model.Entities, GeometryMesh);
      ASSERT_EQ(meshes.size(), 1u);
      EXPECT_EQ(meshes[0]->Model.ElementCount(), f.faces);
      EXPECT_EQ(meshes[0]->Model.PointCount(), 12);  // the 4 x 3 corners of the face grid, shared
    }
    if (f.hasBox) {
      // The header extents are ezdxf's defaults (+-1e20): the box is the
      // drawing's, that of its points and lines, widened by its texts.
      const bool texts = f.kinds.count(GeometryText) != 0;
      for (int i = 0; i < 6; i += 2) {
        const double* box = l.model.Meshes.BoundingBox;
        if (!texts) {
          EXPECT_NEAR(box[i], f.box[i], 0.02) << i;
          EXPECT_NEAR(box[i + 1], f.box[i + 1], 0.02) << i;
        }
        EXPECT_LE(box[i], f.box[i] + 0.02) << i;
        EXPECT_GE(box[i + 1], f.box[i + 1] - 0.02) << i;
      }
    }
    for (const auto& [name, color] : f.layers) {
      const int32_t number = l.model.Layers.FindByName(name);
      ASSERT_GE(number, 0) << name;
      const double* c = l.model.Layers.Records[static_cast<size_t>(number)].Color;
      const std::map<int, std::vector<double>> palette = {{1, {1, 0, 0}}, {3, {0, 1, 0}}, {5, {0, 0, 1}}};
      EXPECT_EQ(std::vector<double>(c, c + 3), palette.at(color)) << name;
    }

    std::vector<CGeometry*> dims = OfType(l.model.Entities, GeometryDimension);
    ASSERT_EQ(dims.size(), f.dimensions.size());
    const bool r12 = f.name.rfind("r12", 0) == 0;
    for (size_t d = 0; d < dims.size(); ++d) {
      const auto& want = f.dimensions[d];
      SCOPED_TRACE(want.block);
      auto* dim = static_cast<CGeometry_Dimension*>(dims[d]);
      // The subclass slot: R12 has no subclass markers; a rotated dimension
      // reads its points under the aligned marker.
      const std::map<int, int> slotOfType = {{0, 1}, {1, 1}, {3, 4}, {4, 3}};
      EXPECT_EQ(dim->DimensionKind, r12 ? 0 : slotOfType.at(want.type));
      const std::map<int, int> slotOfCode = {{10, 0}, {13, 1}, {14, 2}, {15, 3}};
      for (const auto& [code, p] : want.points) {
        const int k = slotOfCode.at(code);
        if (code != 10 || r12) {
          EXPECT_TRUE(dim->PointPresent[k]) << code;
        }
        if (!dim->PointPresent[k]) continue;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(dim->DefinitionPoints[k][c], p[c], 1e-9) << code;
      }
      EXPECT_TRUE(OfType(dim->Parts, GeometryPoint).empty());
      EXPECT_FALSE(OfType(dim->Parts, GeometryText).empty());
      // Every arrowhead sits on one end of a dimension line, with its direction.
      for (const auto& a : want.arrows) {
        bool found = false;
        for (CGeometry* part : OfType(dim->Parts, GeometryDimensionLine)) {
          auto* line = static_cast<CGeometry_DimensionLine*>(part);
          for (int k = 0; k < line->Arrows.Count; ++k) {
            const double* p = line->Arrows.Points[k];
            if (std::hypot(p[0] - a[0], p[1] - a[1]) > 1e-9) continue;
            found = true;
            EXPECT_NEAR(std::remainder(p[3] - a[2] * kPi / 180.0, 2 * kPi), 0.0, 1e-9);
            const bool atEnd = std::hypot(line->Start[0] - a[0], line->Start[1] - a[1]) < 1e-9 ||
                               std::hypot(line->End[0] - a[0], line->End[1] - a[1]) < 1e-9;
            EXPECT_TRUE(atEnd);
          }
        }
        EXPECT_TRUE(found) << a[0] << " " << a[1];
      }
      // The parts take the colour of the dimension's layer (cyan).
      for (CGeometry* part : dim->Parts) EXPECT_EQ(std::vector<double>(part->Color, part->Color + 3),
                                                   (std::vector<double>{0, 1, 1}));
    }
  }
}

// What ezdxf reads from the files of make_writer_fixtures.py
// (writer_expected.txt).
struct WriterExpected {
  std::vector<std::vector<double>> mtexts, polylines, oldFaces;
  std::vector<double> lwBox = std::vector<double>(4);
  std::vector<std::pair<std::string, int64_t>> leftOut, oldLeftOut;
  std::string lineHandle;
};

WriterExpected ReadWriterExpected() {
  WriterExpected e;
  std::ifstream in(DataPath("dxf/writer_expected.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    std::string key;
    s >> key;
    std::vector<double> v;
    if (key == "leftout" || key == "oldleftout") {
      std::string kind;
      int64_t n = 0;
      s >> kind >> n;
      (key == "leftout" ? e.leftOut : e.oldLeftOut).emplace_back(kind, n);
      continue;
    }
    if (key == "linehandle") {
      s >> e.lineHandle;
      continue;
    }
    for (double x; s >> x;) v.push_back(x);
    if (key == "mtext") e.mtexts.push_back(v);
    if (key == "lwpolyline") e.polylines.push_back(v);
    if (key == "lwbox") e.lwBox = v;
    if (key == "oldface") e.oldFaces.push_back(v);
  }
  return e;
}

// Files in the forms recent writers use, against what ezdxf reads from them.
TEST(DxfReader, WriterFormsMatchWhatEzdxfReads) {
  const WriterExpected expected = ReadWriterExpected();
  const std::vector<std::vector<double>>& mtexts = expected.mtexts;
  const std::vector<std::vector<double>>& polylines = expected.polylines;
  const std::vector<double>& lwBox = expected.lwBox;
  ASSERT_EQ(mtexts.size(), 3u);

  // MTEXTs with columns: the codes of the embedded object after group code
  // 101 are not the text's; the picture is that of the file without them.
  Loaded columns, plain;
  LoadText(columns, mirvex::test::ReadBytes(DataPath("dxf/mtext_columns.dxf")));
  LoadText(plain, mirvex::test::ReadBytes(DataPath("dxf/mtext_plain.dxf")));
  ASSERT_TRUE(columns.ok);
  ASSERT_TRUE(plain.ok);
  const std::vector<CGeometry*> texts = OfType(columns.model.Entities, GeometryText);
  ASSERT_EQ(texts.size(), mtexts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* text = static_cast<const CGeometry_Text*>(texts[i]);
    EXPECT_DOUBLE_EQ(text->Frame.Origin[0], mtexts[i][0]);
    EXPECT_DOUBLE_EQ(text->Frame.Origin[1], mtexts[i][1]);
    ASSERT_FALSE(text->Lines.empty());
    EXPECT_DOUBLE_EQ(text->Lines[0].XScale, mtexts[i][2]);
  }
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(columns.model.Meshes.BoundingBox[i], plain.model.Meshes.BoundingBox[i]);

  // Lightweight polylines without their vertex count take their vertices as
  // they come.
  Loaded lw;
  LoadText(lw, mirvex::test::ReadBytes(DataPath("dxf/lwpolyline_no_count.dxf")));
  ASSERT_TRUE(lw.ok);
  const std::vector<CGeometry*> made = OfType(lw.model.Entities, GeometryPolyLine);
  ASSERT_EQ(made.size(), polylines.size());
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(static_cast<CGeometry_PolyLine*>(made[i])->Segments.Count(), polylines[i][1]) << i;
  const double* box = lw.model.Meshes.BoundingBox;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], lwBox[static_cast<size_t>(i)], 0.01) << i;

  // Entities of kinds not drawn are counted by kind, in the order met; the
  // drawn ones carry their handle and type.
  Loaded skipped;
  LoadText(skipped, mirvex::test::ReadBytes(DataPath("dxf/left_out.dxf")));
  ASSERT_TRUE(skipped.ok);
  std::vector<std::pair<std::string, int64_t>> counted;
  for (const LeftOutContent& c : skipped.model.LeftOut) {
    EXPECT_EQ(c.Form, LeftOutForm::DxfEntity);
    counted.emplace_back(c.Kind, c.Count);
  }
  EXPECT_EQ(counted, expected.leftOut);
  ASSERT_EQ(skipped.model.Entities.Count(), 1);
  EXPECT_EQ(skipped.model.Entities.First()->SourceForm, EntitySourceForm::DxfEntity);
  EXPECT_EQ(skipped.model.Entities.First()->Source, "LINE\n" + expected.lineHandle);
  // The drawings written with everything drawn leave nothing out.
  EXPECT_TRUE(lw.model.LeftOut.empty());
}

TEST(DxfReader, TextsInCodePagesAndUtf8) {
  const struct {
    const char* file;
    std::string text;
  } cases[] = {
      {"cp932_text.dxf", "\xE6\xB8\xAC\xE7\x82\xB9 \xCF\x86" "5"},       // the code page, %%c as phi
      {"cp1252_text.dxf", "caf\xC3\xA9 \xCE\xA9"},                         // \U+03a9 escape
      {"r2018_entities.dxf", "caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6\xB8\xAC\xE7\x82\xB9"},  // UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Loaded l;
    LoadText(l, mirvex::test::ReadBytes(DataPath(std::string("dxf/") + c.file)));
    ASSERT_TRUE(l.ok);
    bool found = false;
    for (CGeometry* e : OfType(l.model.Entities, GeometryText)) {
      auto* t = static_cast<CGeometry_Text*>(e);
      for (const TextLine& line : t->Lines) found = found || line.Text == c.text;
    }
    EXPECT_TRUE(found);
  }
}

TEST(DxfReader, TextPlacementCodesAndMText) {
  Loaded l;
  LoadText(l, mirvex::test::ReadBytes(DataPath("dxf/r2000_entities.dxf")));
  ASSERT_TRUE(l.ok);
  std::map<std::string, CGeometry_Text*> byFirstLine;
  for (CGeometry* e : OfType(l.model.Entities, GeometryText)) {
    auto* t = static_cast<CGeometry_Text*>(e);
    ASSERT_GT(t->LineCount(), 0);
    byFirstLine[t->Lines[0].Text.substr(0, 12)] = t;
  }
  // %%c, %%d, %%p become signs; %%u and %%% stay; rotation 30 degrees.
  CGeometry_Text* codes = byFirstLine.at("\xCF\x86" "25 \xC2\xB0 \xC2\xB1 %");
  EXPECT_EQ(codes->Lines[0].Text, "\xCF\x86" "25 \xC2\xB0 \xC2\xB1 %%u %%%");
  EXPECT_NEAR(codes->Frame.XAxis[0], std::cos(kPi / 6), 1e-12);
  EXPECT_NEAR(codes->Frame.XAxis[1], std::sin(kPi / 6), 1e-12);
  EXPECT_DOUBLE_EQ(codes->Lines[0].XScale, 0.5);
  // TEXT with width factor 0 is drawn at width 1.
  EXPECT_DOUBLE_EQ(byFirstLine.at("narrow")->Lines[0].YScale, 1.0);
  // A mirrored TEXT is placed by the arbitrary axis: x runs along -X.
  CGeometry_Text* mirror = byFirstLine.at("MIRROR");
  EXPECT_EQ(std::vector<double>(mirror->Frame.Origin, mirror->Frame.Origin + 3), (std::vector<double>{-70, 5, 0}));
  EXPECT_EQ(std::vector<double>(mirror->Frame.XAxis, mirror->Frame.XAxis + 3), (std::vector<double>{-1, 0, 0}));
  // MTEXT: the code 3 chunks come first, blanks kept, direction from code 11.
  CGeometry_Text* chunks = byFirstLine.at("Chunks xxxxx");
  ASSERT_EQ(chunks->LineCount(), 1);
  EXPECT_EQ(chunks->Lines[0].Text, ("Chunks " + std::string(600, 'x') + " end").substr(0, 255));
  EXPECT_NEAR(chunks->Frame.XAxis[1], 1.0, 1e-12);
  EXPECT_NEAR(chunks->Frame.YAxis[0], -1.0, 1e-12);
  // A stacked value: 12, then +0.1 raised over -0.1 at height 0.7.
  CGeometry_Text* stacked = byFirstLine.at("12");
  ASSERT_EQ(stacked->LineCount(), 3);
  EXPECT_EQ(stacked->Lines[1].Text, "+0.1");
  EXPECT_EQ(stacked->Lines[2].Text, "-0.1");
  EXPECT_DOUBLE_EQ(stacked->Lines[0].XScale, 1.0);
  EXPECT_DOUBLE_EQ(stacked->Lines[1].XScale, 0.7);
  EXPECT_DOUBLE_EQ(stacked->Lines[1].Y, 0.7);
  EXPECT_DOUBLE_EQ(stacked->Lines[2].Y, 0.0);
  EXPECT_DOUBLE_EQ(stacked->Lines[1].X, stacked->Lines[2].X);
  // MTEXT rotation is read in degrees, as ezdxf writes it.
  CGeometry_Text* rotated = byFirstLine.at("caf\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6");
  EXPECT_NEAR(rotated->Frame.XAxis[0], std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(rotated->Frame.XAxis[1], std::sqrt(0.5), 1e-12);
}

TEST(DxfReader, SplitMTextPieces) {
  const struct {
    std::string text;
    std::vector<std::string> shown;
  } cases[] = {
      {"12{\\H0.7x;\\S+0.1^-0.1;}", {"12", "+0.1", "-0.1"}},
      {"12\\S+0.1^-0.1", {"12\\S+0.1", "-0.1"}},  // \S is no separator
      {"{\\fArial|b0;ABC}", {"ABC"}},
      {"two words", {"two words"}},
      {"{\\S;}", {}},
  };
  for (const auto& c : cases) {
    std::vector<MTextPiece> pieces;
    SplitMText(c.text, pieces, 2.0, 1.0);
    std::vector<std::string> shown;
    for (const MTextPiece& p : pieces) shown.push_back(p.Text);
    EXPECT_EQ(shown, c.shown) << c.text;
  }
  std::vector<MTextPiece> one;
  SplitMText("ABCD", one, 2.0, 1.0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].X, -2.0);  // centred: 4 cells x height 2 x 0.5
}

// MTEXT notes of several paragraphs, or of more pieces than a stacked value,
// show their lines of plain text as ezdxf reads them (plain_mtext): one line
// per paragraph, one under the other from the insertion point, each centred
// on it, formatting codes dropped.
TEST(DxfReader, LongerMTextsShowTheirLinesOfPlainText) {
  const std::vector<std::string> texts = {
      "Living room\\P24.0 m\xC2\xB2",
      "{\\fArial|b0;\\C1;Kitchen}\\P{\\H0.5x;12.5 m2}",
      "One\\PTwo\\P\\PFour",
      "\\LUnder\\l and \\Oover\\o\\Pa\\~b \\Q15;slanted\\W0.8;narrow",
      "Tab^Ihere^Jnext",
      "{\\C1;A}{\\C2;B}{\\C3;C}{\\C4;D}",
      "\\A1;Left\\PRight \\S1/2;",
      "a\\\\b\\{c\\}\\Pend\\Zq",
  };
  TempDir dir;
  std::string list;
  for (const std::string& t : texts) list += t + "\n";
  WriteBytes(dir.File("texts.txt"), list);
  FILE* run = popen(("/usr/bin/python3 -c \"import sys; from ezdxf.tools.text import plain_mtext\n"
                     "for t in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
                     "    print('\\t'.join(plain_mtext(t, split=True)))\" '" + dir.File("texts.txt") + "'")
                        .c_str(),
                    "r");
  ASSERT_NE(run, nullptr);
  std::string out;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, run)) > 0;) out.append(chunk, n);
  ASSERT_EQ(pclose(run), 0) << out;
  std::vector<std::vector<std::string>> expected;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    expected.emplace_back();
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '\t');) expected.back().push_back(part);
    if (!line.empty() && line.back() == '\t') expected.back().push_back("");
  }
  ASSERT_EQ(expected.size(), texts.size()) << out;

  std::vector<std::string> pairs;
  for (size_t i = 0; i < texts.size(); ++i)
    pairs.insert(pairs.end(), {"0", "MTEXT", "8", "0", "10", std::to_string(10 * i), "20", "0", "30", "0", "40", "2",
                               "1", texts[i]});
  Loaded l;
  LoadText(l, Entities(pairs));
  ASSERT_TRUE(l.ok);
  const std::vector<CGeometry*> shown = OfType(l.model.Entities, GeometryText);
  ASSERT_EQ(shown.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const auto* text = static_cast<const CGeometry_Text*>(shown[i]);
    std::vector<std::string> got(expected[i].size());
    for (const auto& line : text->Lines) {
      // Line k of the text lies k line spacings under the insertion point.
      const double k = -line.Y / (2.0 * kMTextLineSpacing);
      ASSERT_NEAR(k, std::round(k), 1e-9);
      ASSERT_LT(std::lround(k), static_cast<long>(got.size()));
      got[static_cast<size_t>(std::lround(k))] = line.Text;
      EXPECT_DOUBLE_EQ(line.XScale, 2.0);
      EXPECT_LT(line.X, 0.0);
    }
    EXPECT_EQ(got, expected[i]);
  }
}

// ---- Entities and their edge cases, from small hand-written files

TEST(DxfReader, EntityEdgeCases) {
  {
    Loaded l;  // a LINE with 2-D points lies in z = 0; a CIRCLE with code 50 is dropped
    LoadText(l, Entities({"0", "LINE", "10", "1", "20", "2", "11", "3", "21", "4", "0", "CIRCLE", "10", "0", "20", "0",
                          "30", "0", "40", "1", "50", "10"}));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.model.Entities.Count(), 1);
    auto* line = static_cast<CGeometry_Line*>(l.model.Entities.First());
    EXPECT_EQ(std::vector<double>(line->End, line->End + 3), (std::vector<double>{3, 4, 0}));
  }
  {
    Loaded l;  // keywords are exact; a value that looks like one inside a skipped entity starts nothing
    LoadText(l, Entities({"0", "line", "10", "0", "20", "0", "11", "1", "21", "1", "0", " LINE", "10", "0", "20", "0",
                          "11", "1", "21", "1", "0", "HATCH", "8", "LINE", "2", "LINE", "0", "POINT", "10", "1",
                          "20", "2", "30", "3"}));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.model.Entities.Count(), 1);
    EXPECT_EQ(l.model.Entities.First()->Type, GeometryPoint);
    EXPECT_EQ(l.model.Layers.FindByName("LINE"), -1);  // the HATCH's layer was never read
  }
  {
    Loaded l;  // arcs run counter-clockwise; ellipses too
    LoadText(l, Entities({"0", "ARC", "10", "0", "20", "0", "30", "0", "40", "2", "50", "100", "51", "10",
                          "0", "ARC", "10", "0", "20", "0", "30", "0", "40", "2", "50", "350", "51", "10",
                          "0", "ELLIPSE", "10", "0", "20", "0", "30", "0", "11", "2", "21", "0", "31", "0", "40",
                          "0.5", "41", "3", "42", "1"}));
    ASSERT_TRUE(l.ok);
    auto* big = static_cast<CGeometry_Circle*>(l.model.Entities.At(0));
    EXPECT_NEAR(big->EndAngle - big->StartAngle, 270 * kPi / 180, 1e-12);
    EXPECT_LT(NearestPoint(*big, 0, -2, 0), 0.1);  // through 270 degrees, not 90
    EXPECT_GT(NearestPoint(*big, 0, 2, 0), 0.3);
    auto* small = static_cast<CGeometry_Circle*>(l.model.Entities.At(1));
    EXPECT_NEAR(small->StartAngle, 350 * kPi / 180, 1e-12);
    EXPECT_NEAR(small->EndAngle, 10 * kPi / 180 + 2 * kPi, 1e-12);
    EXPECT_LT(NearestPoint(*small, 2, 0, 0), 0.1);
    EXPECT_GT(NearestPoint(*small, -2, 0, 0), 1.0);
    auto* ellipse = static_cast<CGeometry_Ellipse*>(l.model.Entities.At(2));
    EXPECT_NEAR(ellipse->EndAngle, 1 + 2 * kPi, 1e-12);
    EXPECT_DOUBLE_EQ(ellipse->MinorRadius, 1.0);
  }
  {
    // Angles of any size are taken within one turn (python's math.fmod):
    // 1.2345e300 is 352 degrees, -4.5e299 is 288, 123456789012345.5 is 105.5;
    // 1e300 and -1e300 are both 0, whole turns apart: a full circle.
    const struct {
      const char* start;
      const char* end;
      double startDegrees, endDegrees;
    } arcs[] = {{"1.2345e300", "-4.5e299", 352, 288 + 360}, {"-4.5e299", "123456789012345.5", 288, 105.5 + 360},
                {"1e300", "-1e300", 0, 360}, {"0", "360", 0, 360}};
    for (const auto& a : arcs) {
      SCOPED_TRACE(a.start);
      Loaded l;
      LoadText(l, Entities({"0", "ARC", "10", "0", "20", "0", "30", "0", "40", "2", "50", a.start, "51", a.end}));
      ASSERT_TRUE(l.ok);
      auto* arc = static_cast<CGeometry_Circle*>(l.model.Entities.At(0));
      EXPECT_NEAR(arc->StartAngle, a.startDegrees * kPi / 180, 1e-12);
      EXPECT_NEAR(arc->EndAngle, a.endDegrees * kPi / 180, 1e-12);
      // Sampled along the arc, not as its chord.
      const double mid = (a.startDegrees + a.endDegrees) / 2 * kPi / 180;
      if (a.endDegrees > a.startDegrees) {
        EXPECT_LT(NearestPoint(*arc, 2 * std::cos(mid), 2 * std::sin(mid), 0), 0.05);
      }
    }
  }
}

// Polyface and polygon meshes (POLYLINE with flag 64 or 16) and MESH
// entities join the face mesh, as ezdxf's MeshBuilder makes them
// (mesh_expected.txt, make_mesh_fixtures.py).
TEST(DxfReader, PolylineMeshesMatchWhatEzdxfMakes) {
  std::ifstream in(DataPath("dxf/mesh_expected.txt"));
  std::map<std::string, std::vector<double>> expected;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    std::string key;
    s >> key;
    for (double v; s >> v;) expected[key].push_back(v);
  }
  ASSERT_EQ(expected["box"].size(), 6u);
  Loaded l;
  LoadText(l, mirvex::test::ReadBytes(DataPath("dxf/meshes.dxf")));
  ASSERT_TRUE(l.ok);
  EXPECT_TRUE(l.model.LeftOut.empty());
  ASSERT_EQ(l.model.Entities.Count(), 1);
  const CGeometry* mesh = l.model.Entities.First();
  ASSERT_EQ(mesh->Type, GeometryMesh);
  EXPECT_EQ(mesh->Model.PointCount(), expected["points"].at(0));
  std::map<int, double> types;
  for (const ElementRecord& e : mesh->Model.Elements) ++types[e.Type];
  EXPECT_EQ(types, (std::map<int, double>{{kElementTriangle, expected["triangles"].at(0)},
                                          {kElementQuad, expected["quads"].at(0)}}));
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(l.model.Meshes.BoundingBox[i], expected["box"][i], 1e-9) << i;
  const double apex[3] = {1, 0.5, 1.75};
  bool apexFound = false;
  for (int32_t i = 0; i < mesh->Model.PointCount(); ++i)
    apexFound = apexFound || std::equal(apex, apex + 3, mesh->Model.Points.Point(i));
  EXPECT_TRUE(apexFound);

  // A mesh of 2 x 3 vertices closed in N wraps round: 3 quadrilaterals; one
  // whose vertex count is not M x N is left out and named.
  auto polymesh = [](const char* flags, const char* n) {
    std::vector<std::string> pairs = {"0", "POLYLINE", "66", "1", "70", flags, "71", "2", "72", n};
    for (int m = 0; m < 2; ++m)
      for (int k = 0; k < 3; ++k)
        pairs.insert(pairs.end(), {"0", "VERTEX", "70", "64", "10", std::to_string(k), "20", std::to_string(k % 2),
                                   "30", std::to_string(m)});
    pairs.insert(pairs.end(), {"0", "SEQEND", "0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0"});
    return Entities(pairs);
  };
  Loaded ring;
  LoadText(ring, polymesh("48", "3"));
  ASSERT_TRUE(ring.ok);
  const std::vector<CGeometry*> meshes = OfType(ring.model.Entities, GeometryMesh);
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_EQ(meshes[0]->Model.PointCount(), 6);
  EXPECT_EQ(meshes[0]->Model.ElementCount(), 3);
  Loaded wrong;
  LoadText(wrong, polymesh("16", "4"));
  ASSERT_TRUE(wrong.ok);
  EXPECT_TRUE(OfType(wrong.model.Entities, GeometryMesh).empty());
  ASSERT_EQ(wrong.model.LeftOut.size(), 1u);
  EXPECT_EQ(wrong.model.LeftOut[0].Kind, "POLYLINE");
}

// SPLINE entities of control points and knots become NURBS curves drawn as
// ezdxf flattens them (spline_expected.txt, make_spline_fixtures.py); one of
// fit points alone is left out and named.
TEST(DxfReader, SplinesMatchWhatEzdxfDraws) {
  std::ifstream in(DataPath("dxf/spline_expected.txt"));
  std::vector<std::vector<double>> boxes;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    std::string key;
    s >> key;
    if (key != "spline") continue;
    boxes.emplace_back();
    for (double v; s >> v;) boxes.back().push_back(v);
  }
  ASSERT_EQ(boxes.size(), 3u);
  Loaded l;
  LoadText(l, mirvex::test::ReadBytes(DataPath("dxf/splines.dxf")));
  ASSERT_TRUE(l.ok);
  const std::vector<CGeometry*> curves = OfType(l.model.Entities, GeometryNurbsCurve);
  ASSERT_EQ(curves.size(), boxes.size());
  ASSERT_EQ(l.model.LeftOut.size(), 1u);
  EXPECT_EQ(l.model.LeftOut[0].Kind, "SPLINE");
  EXPECT_EQ(l.model.LeftOut[0].Count, 1);
  for (size_t c = 0; c < curves.size(); ++c) {
    SCOPED_TRACE(c);
    const ModelData& m = curves[c]->Model;
    ASSERT_GT(m.PointCount(), 2);
    double box[4] = {1e300, -1e300, 1e300, -1e300};
    for (int32_t i = 0; i < m.PointCount(); ++i) {
      const double* p = m.Points.Point(i);
      box[0] = std::min(box[0], p[0]), box[1] = std::max(box[1], p[0]);
      box[2] = std::min(box[2], p[1]), box[3] = std::max(box[3], p[1]);
    }
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(box[k], boxes[c][static_cast<size_t>(k)], 0.01) << k;
  }
  // The rational quarter circle keeps its weights: every point on the unit circle, in its colour (red).
  const ModelData& arc = curves[1]->Model;
  for (int32_t i = 0; i < arc.PointCount(); ++i)
    EXPECT_NEAR(std::hypot(arc.Points.Point(i)[0], arc.Points.Point(i)[1]), 1.0, 1e-9) << i;
  EXPECT_EQ(std::vector<double>(curves[1]->Color, curves[1]->Color + 3), (std::vector<double>{1, 0, 0}));
}

TEST(DxfReader, PolylineBulgesAndClosedFlags) {
  // Segment from (0,0) to (4,0) with the bulge; the arc passes through the
  // middle point of the chord pushed by the sagitta, to the right for a
  // positive bulge (counter-clockwise), to the left for a negative one.
  const double bulges[] = {1.0, -1.0, 0.5, -0.5, 2.0, -3.0};
  for (double b : bulges) {
    SCOPED_TRACE(b);
    Loaded l;
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", b);
    LoadText(l, Entities({"0", "LWPOLYLINE", "90", "2", "70", "0", "10", "0", "20", "0", "42", text, "10", "4",
                          "20", "0"}));
    ASSERT_TRUE(l.ok);
    auto* poly = static_cast<CGeometry_PolyLine*>(l.model.Entities.First());
    ASSERT_EQ(poly->Segments.Count(), 1);
    CGeometry* arc = poly->Segments.First();
    ASSERT_EQ(arc->Type, GeometryCircle);
    const double sagitta = b * 4 / 2;
    EXPECT_LT(NearestPoint(*arc, 2, -sagitta, 0), 1e-2);
    EXPECT_LT(NearestPoint(*arc, 0, 0, 0), 1e-9);
    EXPECT_LT(NearestPoint(*arc, 4, 0, 0), 1e-9);
  }
  const struct {
    std::vector<std::string> pairs;
    std::vector<int32_t> segments;  // types of the segments; empty: no entity
  } cases[] = {
      // One bulge per vertex: only the second segment is an arc.
      {{"0", "LWPOLYLINE", "90", "3", "70", "0", "10", "0", "20", "0", "10", "1", "20", "0", "42", "1", "10", "2",
        "20", "0"},
       {GeometryLine, GeometryCircle}},
      // Closed by bit: 129 closes, 128 (plinegen) alone does not.
      {{"0", "LWPOLYLINE", "90", "4", "70", "129", "10", "0", "20", "0", "10", "1", "20", "0", "10", "1", "20",
        "1", "10", "0", "20", "1"},
       {GeometryLine, GeometryLine, GeometryLine, GeometryLine}},
      {{"0", "LWPOLYLINE", "90", "4", "70", "128", "10", "0", "20", "0", "10", "1", "20", "0", "10", "1", "20",
        "1", "10", "0", "20", "1"},
       {GeometryLine, GeometryLine, GeometryLine}},
      // A zero-length chord with a bulge is a line.
      {{"0", "LWPOLYLINE", "90", "2", "70", "0", "10", "1", "20", "1", "42", "0.5", "10", "1", "20", "1"},
       {GeometryLine}},
      // The declared count must match: 5 declared, 4 read; an absurd count.
      {{"0", "LWPOLYLINE", "90", "5", "10", "0", "20", "0", "10", "1", "20", "0", "10", "1", "20", "1", "10", "0",
        "20", "1"},
       {}},
      {{"0", "LWPOLYLINE", "90", "4000000000", "10", "0", "20", "0", "10", "1", "20", "0"}, {}},
      // POLYLINE: closed 2-D with vertex bulges, 3-D, and a polyface mesh without face records (nothing).
      {{"0", "POLYLINE", "66", "1", "70", "1", "10", "0", "20", "0", "30", "0", "0", "VERTEX", "10", "0", "20",
        "0", "42", "1", "0", "VERTEX", "10", "2", "20", "0", "0", "VERTEX", "10", "2", "20", "2", "0", "SEQEND"},
       {GeometryCircle, GeometryLine, GeometryLine}},
      {{"0", "POLYLINE", "70", "8", "0", "VERTEX", "10", "0", "20", "0", "30", "1", "42", "1", "0", "VERTEX", "10",
        "2", "20", "0", "30", "3", "0", "SEQEND"},
       {GeometryLine}},
      {{"0", "POLYLINE", "70", "64", "0", "VERTEX", "10", "0", "20", "0", "30", "1", "0", "VERTEX", "10", "2",
        "20", "0", "30", "3", "0", "SEQEND"},
       {}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    Loaded l;
    LoadText(l, Entities(cases[i].pairs));
    EXPECT_EQ(l.ok, !cases[i].segments.empty());
    if (!l.ok) continue;
    auto* poly = static_cast<CGeometry_PolyLine*>(l.model.Entities.First());
    ASSERT_EQ(poly->Type, GeometryPolyLine);
    std::vector<int32_t> types;
    for (CGeometry* s : poly->Segments) types.push_back(s->Type);
    EXPECT_EQ(types, cases[i].segments);
  }
  {
    Loaded l;  // the 3-D polyline keeps its z values
    LoadText(l, Entities(cases[7].pairs));
    auto* poly = static_cast<CGeometry_PolyLine*>(l.model.Entities.First());
    auto* line = static_cast<CGeometry_Line*>(poly->Segments.First());
    EXPECT_EQ(line->Start[2], 1.0);
    EXPECT_EQ(line->End[2], 3.0);
  }
}

TEST(DxfReader, LayersAndColours) {
  Loaded l;
  // An R12 layer table: no subclass markers, a switched-off layer (negative).
  LoadText(l, Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "70", "2", "0", "LAYER", "2", "WALLS",
                   "70", "0", "62", "3", "6", "CONTINUOUS", "0", "LAYER", "2", "HIDDEN", "70", "0", "62", "-5", "0",
                   "ENDTAB", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
                   "0", "LINE", "8", "WALLS", "10", "0", "20", "0", "11", "1", "21", "0",               // by layer
                   "0", "LINE", "8", "HIDDEN", "62", "256", "10", "0", "20", "0", "11", "1", "21", "0", // by layer
                   "0", "LINE", "8", "WALLS", "62", "0", "10", "0", "20", "0", "11", "1", "21", "0",    // black
                   "0", "LINE", "8", "NEW", "10", "0", "20", "0", "11", "1", "21", "0",                 // new layer
                   "0", "LINE", "8", "WALLS", "62", "1", "10", "0", "20", "0", "11", "1", "21", "0",    // red
                   "0", "ENDSEC", "0", "EOF"}));
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.model.Layers.Count(), 3);
  EXPECT_EQ(l.model.Layers.FindByName("NEW"), 2);
  const std::vector<std::vector<double>> colours = {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  ASSERT_EQ(l.model.Entities.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const CGeometry* e = l.model.Entities.At(i);
    EXPECT_EQ(std::vector<double>(e->Color, e->Color + 3), colours[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(l.model.Entities.At(3)->LayerNumber, 2);
  // The palette entries the format fixes.
  const struct {
    int index, r, g, b;
  } palette[] = {{0, 0, 0, 0},       {7, 255, 255, 255},  {8, 65, 65, 65},    {9, 128, 128, 128},
                 {10, 255, 0, 0},    {11, 255, 170, 170}, {12, 189, 0, 0},    {13, 189, 126, 126},
                 {250, 51, 51, 51},  {254, 190, 190, 190}, {255, 255, 255, 255}};
  for (const auto& p : palette) {
    EXPECT_DOUBLE_EQ(l.reader.ColorTable[p.index][0] * 255, p.r) << p.index;
    EXPECT_DOUBLE_EQ(l.reader.ColorTable[p.index][1] * 255, p.g) << p.index;
    EXPECT_DOUBLE_EQ(l.reader.ColorTable[p.index][2] * 255, p.b) << p.index;
  }
}

TEST(DxfReader, HeaderExtentsOnlyWhenTheyHoldTheDrawing) {
  const struct {
    const char* file;
    double box[6];
  } cases[] = {
      {"stale_extents.dxf", {0, 10, 0, 20, 0, 0}},   // too small: the computed box
      {"set_extents.dxf", {-5, 50, -5, 60, -1, 1}},  // valid: the header's
  };
  for (const auto& c : cases) {
    Loaded l;
    LoadText(l, mirvex::test::ReadBytes(DataPath(std::string("dxf/") + c.file)));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(std::vector<double>(l.model.Meshes.BoundingBox, l.model.Meshes.BoundingBox + 6),
              std::vector<double>(c.box, c.box + 6))
        << c.file;
  }
}

TEST(DxfReader, DimensionBlockInWriterOrder) {
  // The AutoCAD order: the dimension line, then its arrowheads; a third
  // arrow adds nothing; the block is drawn about the dimension's point 12.
  Loaded l;
  LoadText(l, Dxf({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "*D7", "70", "1", "10", "0", "20", "0",
                   "0", "LINE", "10", "0.2", "20", "1", "11", "2.8", "21", "1",
                   "0", "INSERT", "2", "_ARROW", "10", "0", "20", "1", "50", "180",
                   "0", "INSERT", "2", "_ARROW", "10", "3", "20", "1",
                   "0", "INSERT", "2", "_ARROW", "10", "3", "20", "1",
                   "0", "POINT", "10", "0", "20", "0", "30", "0",
                   "0", "ENDBLK", "0", "ENDSEC",
                   "0", "SECTION", "2", "ENTITIES", "0", "DIMENSION", "100", "AcDbEntity", "8", "DIMS", "100",
                   "AcDbDimension", "2", "*D7", "10", "3", "20", "1", "30", "0", "11", "1.5", "21", "1.2", "31", "0",
                   "12", "10", "22", "20", "100", "AcDbAlignedDimension", "13", "0", "23", "0", "33", "0", "14", "3",
                   "24", "0", "34", "0", "100", "AcDbRotatedDimension", "0", "ENDSEC", "0", "EOF"}));
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.model.Entities.Count(), 1);
  auto* dim = static_cast<CGeometry_Dimension*>(l.model.Entities.First());
  ASSERT_EQ(dim->Type, GeometryDimension);
  EXPECT_EQ(dim->DimensionKind, 1);
  const uint8_t present[7] = {0, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(dim->PointPresent, dim->PointPresent + 7), std::vector<uint8_t>(present, present + 7));
  ASSERT_EQ(dim->Parts.Count(), 1);  // the definition point is gone
  auto* line = static_cast<CGeometry_DimensionLine*>(dim->Parts.First());
  ASSERT_EQ(line->Type, GeometryDimensionLine);
  EXPECT_EQ(line->Arrows.Count, 2);
  EXPECT_NEAR(line->Arrows.Points[0][3], kPi, 1e-12);
  // Ends moved onto the arrows, everything shifted by point 12 (10, 20).
  EXPECT_EQ(std::vector<double>(line->Start, line->Start + 3), (std::vector<double>{10, 21, 0}));
  EXPECT_EQ(std::vector<double>(line->End, line->End + 3), (std::vector<double>{13, 21, 0}));
}

TEST(DxfReader, FaceMeshSharesVertices) {
  Loaded l;
  LoadText(l, Entities({"0", "3DFACE", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0", "12", "1",
                        "22", "1", "32", "0", "13", "1", "23", "1", "33", "0",  // a triangle
                        "0", "3DFACE", "10", "0", "20", "0", "30", "0", "11", "1", "21", "1", "31", "0", "12", "0",
                        "22", "1", "32", "0", "13", "0", "23", "1", "33", "0",  // shares the edge (0,0)-(1,1)
                        "0", "3DFACE", "10", "5", "20", "5", "30", "0", "11", "6", "21", "5", "31", "0", "12", "6",
                        "22", "6", "32", "0", "13", "5", "23", "6"}));  // a corner without z: at z = 0
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.model.Entities.Count(), 1);
  const ModelData& m = l.model.Entities.First()->Model;
  EXPECT_EQ(m.PointCount(), 8);
  ASSERT_EQ(m.ElementCount(), 3);
  EXPECT_EQ(m.Elements[0].Type, 20);
  EXPECT_EQ(m.Elements[1].Type, 20);
  EXPECT_EQ(m.Elements[2].Type, 30);
  EXPECT_EQ(m.Points.Point(m.Elements[2].Node[3])[2], 0.0);
  auto corner = [&](int e, int k) {
    const double* p = m.Points.Point(m.Elements[static_cast<size_t>(e)].Node[k]);
    return std::vector<double>(p, p + 2);
  };
  EXPECT_EQ(corner(0, 0), corner(1, 0));
  EXPECT_EQ(corner(0, 2), corner(1, 1));
}

// A drawing of the oldest format (no header, 3DFACE corners without z
// codes) as ezdxf reads it: the faces lie at z = 0 and the entities beside
// them are counted as left out. A face with a corner that lacks x or y can't
// be drawn and is counted too.
TEST(DxfReader, FacesWithoutZCodesLieAtZeroAsEzdxfReadsThem) {
  const WriterExpected expected = ReadWriterExpected();
  const std::vector<std::vector<double>>& faces = expected.oldFaces;
  const std::vector<std::pair<std::string, int64_t>>& leftOut = expected.oldLeftOut;
  // A quadrilateral and a face of three corners.
  ASSERT_EQ(faces.size(), 2u);
  ASSERT_EQ(faces[0].size(), 12u);
  ASSERT_EQ(faces[1].size(), 9u);
  ASSERT_EQ(leftOut.size(), 7u);

  Loaded l;
  LoadText(l, mirvex::test::ReadBytes(DataPath("dxf/oldest_entities.dxf")));
  ASSERT_TRUE(l.ok);
  ASSERT_EQ(l.model.Entities.Count(), 1);
  const ModelData& m = l.model.Entities.First()->Model;
  ASSERT_EQ(m.ElementCount(), 2);
  for (size_t f = 0; f < faces.size(); ++f) {
    const ElementRecord& e = m.Elements[f];
    const size_t corners = faces[f].size() / 3;
    EXPECT_EQ(e.Type, corners == 4 ? 30 : 20) << f;
    // A quadrilateral lists its corners first, second, fourth, third.
    const int quad[4] = {0, 1, 3, 2}, triangle[3] = {0, 1, 2};
    for (size_t k = 0; k < corners; ++k) {
      const double* p = m.Points.Point(e.Node[corners == 4 ? quad[k] : triangle[k]]);
      for (size_t c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(p[c], faces[f][3 * k + c]) << f << " " << k << " " << c;
    }
  }
  std::vector<std::pair<std::string, int64_t>> counted;
  for (const LeftOutContent& c : l.model.LeftOut) counted.emplace_back(c.Kind, c.Count);
  EXPECT_EQ(counted, leftOut);

  const std::vector<std::string> line = {"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"};
  const struct {
    const char* name;
    std::vector<std::string> face;
  } undrawable[] = {
      {"third corner without y", {"10", "5", "20", "0", "11", "6", "21", "0", "12", "6", "13", "5", "23", "1"}},
      {"no third corner", {"10", "5", "20", "0", "11", "6", "21", "0", "13", "5", "23", "1"}},
  };
  for (const auto& c : undrawable) {
    std::vector<std::string> pairs = line;
    pairs.insert(pairs.end(), {"0", "3DFACE", "8", "0"});
    pairs.insert(pairs.end(), c.face.begin(), c.face.end());
    Loaded u;
    LoadText(u, Entities(pairs));
    ASSERT_TRUE(u.ok) << c.name;
    EXPECT_EQ(u.model.Entities.Count(), 1) << c.name;
    ASSERT_EQ(u.model.LeftOut.size(), 1u) << c.name;
    EXPECT_EQ(u.model.LeftOut[0].Kind, "3DFACE") << c.name;
    EXPECT_EQ(u.model.LeftOut[0].Count, 1) << c.name;
  }
}

TEST(DxfReader, BadInputFailsOrKeepsWhatCameBefore) {
  const std::string line = Dxf({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1"});
  const struct {
    std::string text;
    bool ok;
    int32_t entities;
    FailureCode failure;
  } cases[] = {
      {std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(100, '\x01'), false, 0,
       FailureCode::DxfBinary},
      {"", false, 0, FailureCode::DxfNoEntities},
      {Dxf({"0", "SECTION", "2", "ENTITIES"}) + line, true, 1, FailureCode::None},  // no ENDSEC, no EOF
      {Dxf({"0", "SECTION", "2", "ENTITIES"}) + line + Dxf({"0", "LINE", "10", "5", "20"}), true, 1,
       FailureCode::None},  // cut inside an entity, a code without value
      {Dxf({"0", "SECTION", "2", "ENTITIES"}) + line + Dxf({"0", "LINE", "10", "abc", "20", "0", "11", "1", "21", "1"}),
       true, 1, FailureCode::None},  // no number where one belongs
      {Dxf({"0", "SECTION", "2", "ENTITIES"}) + line + Dxf({"0", "LINE", "10", "1", "garbage", "2"}) + line, true, 1,
       FailureCode::None},  // no group code: the read stops there
      {Entities({"0", "INSERT", "2", "PLAIN", "10", "0", "20", "0", "30", "0"}), false, 0,
       FailureCode::DxfNoEntities},
      {Entities({"0", "LINE", "10", "1e400", "20", "0", "11", "1", "21", "1"}), false, 0,
       FailureCode::DxfNoEntities},
      {Entities({"0", "TEXT", "10", "0", "20", "0", "40", "1", "1", std::string(5000, 'A')}), true, 1,
       FailureCode::None},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    SCOPED_TRACE(i);
    Loaded l;
    LoadText(l, cases[i].text);
    EXPECT_EQ(l.ok, cases[i].ok);
    EXPECT_EQ(l.model.Entities.Count(), cases[i].entities);
    EXPECT_EQ(l.reader.LastFailure.Code, cases[i].failure);
  }
  Loaded l;
  LoadText(l, Dxf({"0", "SECTION", "2", "ENTITIES"}) + line + Dxf({"0", "LINE", "10", "1", "garbage", "2"}) + line);
  EXPECT_EQ(l.reader.StoppedAtLine, 19);
  DxfReader missing;
  GeometryModel model;
  EXPECT_FALSE(missing.Read(model, "/no/such/drawing.dxf"));
  EXPECT_EQ(missing.LastFailure.Code, FailureCode::OpenFailed);
}

}  // namespace
