/*
 * Checks how a data set gets its default colours, names and draw types, and how it is filled from
 * files. The loading tests write small files into a temporary folder or take sample drawings, call
 * LoadFile, ReloadFile or ReadDataFile, and then look at the model, the data kind, the format and
 * the messages. An unreadable file must leave the data set as it was and add its reason to the
 * caller's list in the data set's language, so Language is set before the load wherever the text
 * is compared. AllocateDataArrays, ReadNamedCadFile and StoreLasPoints are also called directly,
 * without LoadFile. The out-of-memory test lowers the global LargeBlockLimit and has to put it
 * back for the tests after it.
 */
#include "import/CShapeData.h"
#include "import/DataReadDispatch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "cad/IgesReader.h"
#include "platform/offscreen/OffscreenGlContext.h"
#include "util/LargeVector.h"
#include "TestSupport.h"

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

// Compares three components exactly, with no tolerance. EXPECT lets the test go on after a
// mismatch, so one run reports every wrong colour by its label.
void ExpectColor(const double* c, const double* expected, const char* what) {
  EXPECT_EQ(c[0], expected[0]) << what;
  EXPECT_EQ(c[1], expected[1]) << what;
  EXPECT_EQ(c[2], expected[2]) << what;
}

// The defaults are a cycle of five colours: index 5 is red again like index 0, and 13 leaves 3
// after two rounds of five, which gives the cyan of index 3.
TEST(CShapeData, DefaultColourByChainPosition) {
  const struct {
    int index;
    double rgb[3];
  } cases[] = {{0, {1, 0, 0}}, {1, {0, 0, 1}}, {2, {0, 1, 0}}, {3, {0, 1, 1}}, {4, {1, 1, 0}}, {5, {1, 0, 0}},
               {13, {0, 1, 1}}};
  for (const auto& c : cases) {
    CShapeData d;
    d.SetDefaultColor(c.index);
    const CGeometry_Draw& draw = d.Draw;
    ExpectColor(draw.SurfaceColor, c.rgb, "surface");
    ExpectColor(draw.PointDraw.BubbleColor, c.rgb, "bubble");
    ExpectColor(draw.PointDraw.PointColor, c.rgb, "point");
    ExpectColor(draw.VectorDraw.VectorColor, c.rgb, "vector");
    ExpectColor(draw.SimpleDraw.PointColor, c.rgb, "simple point");
    ExpectColor(draw.EllipseDraw.EllipseColor, c.rgb, "ellipse");
    const double black[3] = {0, 0, 0};
    // The line colours must stay black for every index, so SetDefaultColor may not write them
    // along with the others.
    ExpectColor(draw.WireFrameColor, black, "wire frame untouched");
    ExpectColor(draw.ContourLineColor, black, "contour line untouched");
  }
}

TEST(CShapeData, NamesAndPaths) {
  CShapeData d;
  d.FromClipboardFlg = true;
  // With true as second argument the name follows the path: the part after the last separator,
  // backslash or slash. The call also ends the clipboard state that was set just before it.
  d.SetFilePath("C:\\data\\a.csv", true);
  EXPECT_EQ(d.GetName(), "a.csv");
  EXPECT_EQ(d.GetFilePath(), "C:\\data\\a.csv");
  EXPECT_FALSE(d.FromClipboardFlg);
  // With false only the path changes, so the name is still the one taken from the earlier path.
  d.SetFilePath("/home/u/b.stl", false);
  EXPECT_EQ(d.GetName(), "a.csv");
  EXPECT_EQ(d.GetFilePath(), "/home/u/b.stl");
  d.SetFilePath("/home/u/c.obj", true);
  EXPECT_EQ(d.GetName(), "c.obj");
  d.SetName("mine");
  EXPECT_EQ(d.GetName(), "mine");
  for (bool f : {false, true}) {
    d.SetDrawFlg(f);
    EXPECT_EQ(d.GetDrawFlg(), f);
    EXPECT_EQ(d.IsDrawFlg(), f);
  }
  d.SetDataKind(5);
  EXPECT_TRUE(d.IsDataKind(5));
  EXPECT_FALSE(d.IsDataKind(1));
  // A data kind alone does not count as geometry. Without entities the bounding box is six zeros,
  // which callers can't tell from a single point at the origin, so HasGeometry is the test to use.
  EXPECT_FALSE(d.HasGeometry());
  EXPECT_EQ(d.GetBoundingBox(), (std::array<double, 6>{0, 0, 0, 0, 0, 0}));
}

// Each call replaces the whole table. A count of zero or less returns false but still empties it,
// so a caller can't count on the old records after a failure.
TEST(CShapeData, AllocateDataArrays) {
  DataArrayTable table;
  ASSERT_TRUE(AllocateDataArrays(table, 3));
  EXPECT_EQ(table.Count(), 3);
  table.Items[1].Name = "Depth";
  // Shrinking from 3 to 2 keeps index 1 in range, so the name "Depth" would still be there if the
  // old records were reused.
  ASSERT_TRUE(AllocateDataArrays(table, 2));
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Items[1].Name, "");  // fresh records
  EXPECT_EQ(table.Items[1].ValueCount, 0);
  EXPECT_FALSE(AllocateDataArrays(table, 0));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_FALSE(AllocateDataArrays(table, -4));
  EXPECT_EQ(table.Count(), 0);
}

TEST(CShapeData, ClearEmptiesModelAndNameLabel) {
  CShapeData d;
  // One mesh entity without any points is enough for HasGeometry to return true.
  ASSERT_NE(d.Model.Entities.AddNew(GeometryMesh), nullptr);
  d.Memo.TextLines = {"label"};
  EXPECT_TRUE(d.HasGeometry());
  d.Clear();
  EXPECT_FALSE(d.HasGeometry());
  EXPECT_TRUE(d.Memo.TextLines.empty());
  d.DeleteDisplayLists();  // never drawn: nothing to delete
}

TEST(CShapeData, DeleteDisplayListsFreesTheTextGlyphs) {
  // The context is declared before the data set, so it is destroyed after it, and it must be
  // current before the glyphs are made: display lists belong to a context, and glIsList can only
  // answer for the current one.
  mirvex::OffscreenGlContext gl;
  ASSERT_TRUE(gl.Create(16, 16));
  ASSERT_TRUE(gl.MakeCurrent());
  CShapeData d;
  d.Draw.TextGlyphs.Acquire(&gl, d.Draw.TextFontName, 0.0, true);
  ASSERT_NE(d.Draw.TextGlyphs.Get(), nullptr);
  // The list number is copied now because Get returns null after the deletion, and glIsList still
  // needs the number to show that the list itself is gone.
  const GLuint glyph = GlyphList(*d.Draw.TextGlyphs.Get(), U'A');
  ASSERT_TRUE(glIsList(glyph));
  d.DeleteDisplayLists();
  EXPECT_EQ(d.Draw.TextGlyphs.Get(), nullptr);
  EXPECT_FALSE(glIsList(glyph));
}

// Every extension reaches its own reader, whose failure names the file and
// says why in the data set's language.
TEST(CShapeData, DispatchByLowerCasedExtension) {
  TempDir dir;
  const struct {
    const char* file;
    const char* language;
    const char* message;
  } cases[] = {
      {"a.wrl", "English", "Can't read a.wrl: the file holds no shape with an IndexedFaceSet of points and faces."},
      {"A.WRL", "English", "Can't read A.WRL: the file holds no shape with an IndexedFaceSet of points and faces."},
      {"a.wrl", "Japanese", "a.wrl を読めません: 点と面のあるIndexedFaceSetの形状がありません"},
  };
  for (const auto& c : cases) {
    std::string path = dir.File(c.file);
    // This line is a valid row for the .xyz point reader, so a .wrl file sent to that reader would
    // load and the test would notice.
    WriteBytes(path, "0 0 0\n");
    CShapeData d;
    d.Language = mirvex::LanguageOfName(c.language);
    // The list starts with an entry to show that LoadFile appends to it and does not clear it.
    std::vector<std::string> messages = {"earlier"};
    EXPECT_FALSE(d.LoadFile(path, messages, true, true)) << c.file;
    EXPECT_EQ(messages, (std::vector<std::string>{"earlier", c.message})) << c.file;
    EXPECT_EQ(d.GetName(), "");  // a failed load leaves the data set as it was
    EXPECT_EQ(d.GetDataKind(), 1) << c.file;  // nothing was read
    EXPECT_EQ(d.FormatType, 1) << c.file;
  }
}

// The point, mesh and table readers by extension, in either case; a file that
// none of them can read fails without a message.
TEST(CShapeData, DispatchToPointAndMeshReaders) {
  TempDir dir;
  const std::string xyz = "0 0 0\n1 2 3\n";
  const std::string stl = "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                          "   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n";
  const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  // Nastran fields are eight columns wide, so the blanks in these lines count. The CROD line joins
  // grid points 1 and 2, hence two points and one element below.
  const std::string nas = "GRID    1               0.      0.      0.\nGRID    2               1.      0.      0.\n"
                          "CROD    1       1       1       2\n";
  // Four corners of a unit square with z = x + y. The table reader makes them 4 points and 2
  // elements.
  const std::string table = "0,0,0\n1,0,1\n0,1,1\n1,1,2\n";
  const struct {
    const char* file;
    const std::string* bytes;
    // What the load must give. The upper-case twin of a file expects the same numbers, and
    // t.stl.bak expects those of a table because only the last extension decides.
    int kind, format, points, elements;
  } cases[] = {
      {"a.xyz", &xyz, 2, 2, 2, 0},   {"A.XYZ", &xyz, 2, 2, 2, 0},   {"a.stl", &stl, 5, 200, 3, 1},
      {"A.STL", &stl, 5, 200, 3, 1}, {"a.obj", &obj, 5, 200, 3, 1}, {"A.Obj", &obj, 5, 200, 3, 1},
      {"a.nas", &nas, 5, 201, 2, 1}, {"A.NAS", &nas, 5, 201, 2, 1},
      // Every other extension is a comma-separated table.
      {"t.csv", &table, 5, 102, 4, 2}, {"T.CSV", &table, 5, 102, 4, 2}, {"t.txt", &table, 5, 102, 4, 2},
      {"t.stl.bak", &table, 5, 102, 4, 2}, {"noextension", &table, 5, 102, 4, 2},
  };
  for (const auto& c : cases) {
    const std::string path = dir.File(c.file);
    WriteBytes(path, *c.bytes);
    CShapeData d;
    std::vector<std::string> messages = {"earlier"};
    ASSERT_TRUE(d.LoadFile(path, messages, true, true)) << c.file;
    EXPECT_EQ(messages, std::vector<std::string>{"earlier"}) << c.file;
    EXPECT_EQ(d.GetDataKind(), c.kind) << c.file;
    EXPECT_EQ(d.FormatType, c.format) << c.file;
    // This has to be an ASSERT, since the next lines follow the pointer from First.
    ASSERT_EQ(d.Model.Entities.Count(), 1) << c.file;
    EXPECT_EQ(d.Model.Entities.First()->Model.PointCount(), c.points) << c.file;
    EXPECT_EQ(d.Model.Entities.First()->Model.ElementCount(), c.elements) << c.file;
  }
  // A file none of the readers can read, and a missing one: the message
  // names the file and says why.
  const struct {
    const char* file;
    const char* reason;
  } bad[] = {
      {"b.stl", "no facet was found (ASCII \"facet\" and \"vertex\" lines, or binary facets as many as the header says)"},
      {"b.xyz", "no point was found (rows of x y z, or a name and x y z)"},
      {"b.obj", "no vertex was found (lines \"v x y z\", v followed by a blank)"},
      {"b.nas", "no GRID point with an element (CROD, CTRIA3, CQUAD4) was found"},
      {"b.vtp", "the XML is not well formed (line 1: text outside the root element)"},
      {"b.las", "the LAS header is not valid (no \"LASF\")"},
  };
  for (const auto& b : bad) {
    const std::string path = dir.File(b.file);
    // 300 bytes are more than the 84 that come before the facets of a binary STL, so that reader
    // finds a full header. Its count of four 0x7F bytes is 2139062143 facets, far more than the
    // file holds, and the file is refused.
    WriteBytes(path, std::string(300, '\x7f'));
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(path, messages, true, true)) << b.file;
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + std::string(b.file) + ": " + b.reason + "."});
    messages.clear();
    // Prefixing the name keeps the extension, so the same reader is chosen: "missingb.stl" still
    // goes to the STL reader. The message gives the bare file name, without its folder.
    const std::string missing = std::string("missing") + b.file;
    EXPECT_FALSE(d.LoadFile(dir.File(missing), messages, true, true)) << b.file;
    EXPECT_EQ(messages, std::vector<std::string>{"Can't read " + missing + ": the file can't be opened."});
    // The language is looked up at each load, so changing it on a data set already in use changes
    // the next message.
    d.Language = mirvex::Language::Japanese;
    messages.clear();
    EXPECT_FALSE(d.LoadFile(dir.File(missing), messages, true, true)) << b.file;
    EXPECT_EQ(messages, std::vector<std::string>{missing + " を読めません: ファイルを開けません"});
  }
}

// A reload or replace that fails keeps the data set as it was: its points,
// kinds, path and name, its header lines and grid size.
TEST(CShapeData, FailedReadKeepsTheDataSet) {
  TempDir dir;
  const std::string path = dir.File("points.xyz");
  WriteBytes(path, "0 0 0\n1 2 3\n");
  CShapeData d;
  d.Language = mirvex::Language::English;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(path, messages, true, true));
  // These two values don't come from the points file. They are set by hand as markers, so a reader
  // that resets the data set before it knows the file is good would be caught.
  d.HeaderLine1 = "kept";
  d.GridSizeX = 4;
  // An ASSERT that fails in here returns from the lambda only, and the test goes on with its next
  // step. The label tells which step broke the data set.
  auto expectKept = [&](const char* what) {
    ASSERT_EQ(d.Model.Entities.Count(), 1) << what;
    EXPECT_EQ(d.Model.Entities.First()->Model.PointCount(), 2) << what;
    EXPECT_EQ(d.Model.Meshes.Count(), 1) << what;
    EXPECT_EQ(d.GetDataKind(), 2) << what;
    EXPECT_EQ(d.FormatType, 2) << what;
    EXPECT_EQ(d.GetFilePath(), path) << what;
    EXPECT_EQ(d.GetName(), "points.xyz") << what;
    EXPECT_EQ(d.HeaderLine1, "kept") << what;
    EXPECT_EQ(d.GridSizeX, 4) << what;
  };
  // An empty path is refused before anything in the data set changes.
  EXPECT_FALSE(d.ReadDataFile("", false, true, messages));
  expectKept("empty path");

  // The file changed into something unreadable, then vanished.
  WriteBytes(path, "x y\n");
  // Cleared so that the count of one below belongs to this reload alone.
  messages.clear();
  EXPECT_FALSE(d.ReloadFile(messages));
  expectKept("reload");
  EXPECT_EQ(messages.size(), 1u);
  std::remove(path.c_str());
  EXPECT_FALSE(d.ReloadFile(messages));
  expectKept("reload of a missing file");

  // Replaced by other files that can't be read: a table, a mesh, a drawing.
  for (const char* other : {"bad.csv", "bad.stl", "bad.dxf"}) {
    WriteBytes(dir.File(other), "x,y\n");
    messages.clear();
    // The path and name must also survive, though another file was asked for. Otherwise a later
    // ReloadFile would open the bad file.
    EXPECT_FALSE(d.LoadFile(dir.File(other), messages, false, false)) << other;
    expectKept(other);
    EXPECT_FALSE(messages.empty()) << other;
  }

  // A read that succeeds replaces all of it.
  WriteBytes(path, "5 5 5\n");
  // Reloads points.xyz and not bad.dxf, because the failed loads left the stored path alone. The
  // hand-set header line and grid size go back to empty and zero with the new content.
  ASSERT_TRUE(d.ReloadFile(messages));
  EXPECT_EQ(d.Model.Entities.First()->Model.PointCount(), 1);
  EXPECT_EQ(d.HeaderLine1, "");
  EXPECT_EQ(d.GridSizeX, 0);
}

// Memory that can't be had fails a read with that reason, in the table
// reader and in a reader whose exception reaches the dispatch, and leaves
// the data set as it was; with the memory there, the same files read.
TEST(CShapeData, OutOfMemorySaysSo) {
  TempDir dir;
  WriteBytes(dir.File("grid.csv"), "FormatType,1\nh1\nh2\n,0,1,2,3\n0,1,2,3,4\n1,5,6,7,8\n2,9,8,7,6\n");
  WriteBytes(dir.File("points.las"), mirvex::test::ReadBytes(mirvex::test::DataPath("las/v12_f2.las")));
  // Takes the limit when it is constructed and puts it back on every way out of the test, an
  // exception included. The limit is global, so a low value left behind would make later tests
  // fail.
  struct RestoreLimit {
    size_t Old = mirvex::LargeBlockLimit;
    ~RestoreLimit() { mirvex::LargeBlockLimit = Old; }
  } restore;
  for (const char* name : {"grid.csv", "points.las"}) {
    for (const auto language : {mirvex::Language::English, mirvex::Language::Japanese}) {
      SCOPED_TRACE(name);
      CShapeData d;
      d.Language = language;
      std::vector<std::string> messages;
      // Lowered only once the data set and the list exist, so the load alone meets the limit. It
      // is set again in each round because the second load needs the old value.
      mirvex::LargeBlockLimit = 64;  // less than the points of either file
      EXPECT_FALSE(d.LoadFile(dir.File(name), messages, true, true));
      const std::string why = language == mirvex::Language::English
                                  ? "Can't read " + std::string(name) + ": there is not enough memory."
                                  : std::string(name) + " を読めません: メモリが足りません";
      EXPECT_EQ(messages, std::vector<std::string>{why});
      // For a data set that was never loaded, keeping it as it was means no entities and no path.
      EXPECT_EQ(d.Model.Entities.Count(), 0);
      EXPECT_EQ(d.GetFilePath(), "");
      mirvex::LargeBlockLimit = restore.Old;
      messages.clear();
      // The same data set is used again, which shows that the failed load left nothing behind that
      // blocks the next one.
      EXPECT_TRUE(d.LoadFile(dir.File(name), messages, true, true));
      EXPECT_GT(d.Model.Entities.First()->Model.PointCount(), 0);
    }
  }
}

// IGES files by either extension, directly and through a FormatType 300
// table, become CAD data; a file that is no IGES file says why.
TEST(CShapeData, IgesFilesLoadAsCadData) {
  TempDir dir;
  const std::string box = mirvex::test::ReadBytes(mirvex::test::DataPath("iges/box.igs"));
  const std::string table = dir.File("drawing.csv");
  WriteBytes(dir.File("A.IGS"), box);
  WriteBytes(dir.File("b.iges"), box);
  // The format line and two heading lines come first, then the full path of the drawing as the
  // only row.
  WriteBytes(table, "FormatType,300\nh1\nh2\n" + dir.File("b.iges") + "\n");
  for (const std::string& path : {dir.File("A.IGS"), dir.File("b.iges"), table}) {
    SCOPED_TRACE(path);
    CShapeData d;
    std::vector<std::string> messages;
    ASSERT_TRUE(d.LoadFile(path, messages, true, true));
    EXPECT_TRUE(messages.empty());
    // All three ways must end alike: a drawing opened directly also gets format 300, the number a
    // table would have given.
    EXPECT_EQ(d.GetDataKind(), 6);
    EXPECT_EQ(d.FormatType, 300);
    EXPECT_EQ(d.Draw.SurfaceShadeType, 1);
    EXPECT_EQ(d.Model.Meshes.Count(), 6);  // the six faces, tessellated
    EXPECT_GT(d.Model.Meshes.TotalElementCount, 0);
  }
  const std::string bad = dir.File("bad.igs");
  WriteBytes(bad, "0 0 0\n");
  for (const char* language : {"English", "Japanese"}) {
    CShapeData d;
    d.Language = mirvex::LanguageOfName(language);
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(bad, messages, true, true));
    // This failure takes two entries, first one with the full path and then the bare reason,
    // unlike the single "Can't read" sentence of the point and mesh readers.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find(bad), std::string::npos);
    EXPECT_EQ(messages[1], std::string(language) == "Japanese" ? "ディレクトリ部がありません"
                                                               : "The file has no directory entry section");
    EXPECT_EQ(d.GetDataKind(), 1);
  }
}

TEST(CShapeData, CadFileNeedsACadExtension) {
  // A table names the drawing; the dispatcher reads it.
  for (const char* path : {"ab", "/x/drawing.dxf" /* no such file */, "/x/table.csv" /* no CAD drawing */}) {
    DataSetContent content;
    content.SourcePath = path;
    EXPECT_FALSE(ReadNamedCadFile(content, mirvex::Language::English)) << path;
    EXPECT_EQ(content.DataKind, 1);
  }
}

TEST(CShapeData, JwwDrawingLoads) {
  CShapeData d;
  std::vector<std::string> messages;
  ASSERT_TRUE(d.LoadFile(mirvex::test::DataPath("jww/drawing.jww"), messages, true, false));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(d.GetDataKind(), 6);
  EXPECT_EQ(d.FormatType, 300);
  EXPECT_EQ(d.Model.Entities.Count(), 27);  // with its dimension and the mesh of its solids
  // The outline (-1000, -1000)..(10000, 6000), a placed block circle of
  // radius 200 at (10000, 6000) beyond it, and the text of 127 characters of
  // size 1 at the origin (scale 100), one size wide each, to x 12700.
  const std::array<double, 6> box = d.GetBoundingBox();
  // The order is lowest and highest x, then y, then z. The text gives 127 * 1 * 100 = 12700, past
  // the circle's right edge at 10200. The circle's top gives 6000 + 200 = 6200, and the outline
  // gives both lower ends.
  const double expected[6] = {-1000, 12700, -1000, 6200, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[static_cast<size_t>(i)], expected[i], 0.05) << i;

  // A comma-separated table of FormatType 300 naming the drawing.
  TempDir dir;
  const std::string table = dir.File("cad.csv");
  WriteBytes(table, "FormatType,300\nh1\nh2\n" + mirvex::test::DataPath("jww/drawing.jww") + "\n");
  CShapeData t;
  // The list is still empty from the first load and is used again. The entity count must match
  // that of the drawing opened directly.
  ASSERT_TRUE(t.LoadFile(table, messages, true, false));
  EXPECT_EQ(t.GetDataKind(), 6);
  EXPECT_EQ(t.Model.Entities.Count(), 27);
}

TEST(CShapeData, BadJwwFileSaysWhy) {
  const std::string whole = mirvex::test::ReadBytes(mirvex::test::DataPath("jww/drawing.jww"));
  std::string old = whole;
  // The version is stored low byte first from byte 8: 699 = 2 * 256 + 187, so byte 8 becomes 187
  // and byte 9 becomes 2. That is one below the lowest version that is read.
  old[8] = static_cast<char>(699 & 0xFF);
  old[9] = static_cast<char>(699 >> 8);
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {{whole.substr(0, whole.size() - 100), "The file ends early (at byte "},
               {old, "The file has version 699; only version 700 and later are read"},
               {"0 0 0\n", "The file is no JWW drawing"}};
  TempDir dir;
  const std::string path = dir.File("PLAN.JWW");
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    CShapeData d;
    d.Language = mirvex::Language::English;
    std::vector<std::string> messages;
    EXPECT_FALSE(d.LoadFile(path, messages, true, false));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "The JWW file can't be read: " + path);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The first reason needs it, because a byte position follows it.
    EXPECT_EQ(messages[1].rfind(c.reason, 0), 0u) << messages[1];
    EXPECT_TRUE(d.Model.Entities.Empty());
  }
}

TEST(CShapeData, ReloadFromClipboardFailsBeforeClearing) {
  CShapeData d;
  d.Model.Entities.AddNew(GeometryMesh);
  // This flag makes ReloadFile read the clipboard and not a path. The entity added above must
  // outlive the failure, so the clipboard has to be checked before the model is cleared.
  d.FromClipboardFlg = true;
  std::vector<std::string> messages;
  EXPECT_FALSE(d.ReloadFile(messages));
  EXPECT_TRUE(d.HasGeometry());
  // No table on the clipboard: no reader ran, so there is nothing to say.
  EXPECT_TRUE(messages.empty());
}

// Formats 32 and 33 turn the surface off, and the wire frame goes to 2 only when wire, line and
// point modes are all 0. The other rows get surface 2, and a point mode already set is kept. From
// 0 it becomes 2 for kinds 2 and 4 and 1 for kinds 6 and 7, and stays 0 for kinds 1, 5 and 8.
TEST(CShapeData, DefaultDrawTypes) {
  const struct {
    int formatType, dataKind;
    // A line mode that is already on stops the point default for kind 2 but not for kinds 4 and 7:
    // with line mode 1, kind 2 keeps point mode 0 while kind 4 still gets 2.
    int wire, lineMode, pointMode;  // before
    int surfaceAfter, wireAfter, pointModeAfter;
  } cases[] = {
      // line segments: surface off, wire frame on unless something is drawn already
      {32, 5, 0, 0, 0, 0, 2, 0},
      {33, 5, 0, 0, 0, 0, 2, 0},
      {32, 5, 1, 0, 0, 0, 1, 0},
      {32, 5, 0, 1, 0, 0, 0, 0},
      {33, 5, 0, 0, 2, 0, 0, 2},
      // by data kind
      {2, 2, 0, 0, 0, 2, 0, 2},
      {2, 2, 0, 1, 0, 2, 0, 0},
      {2, 2, 0, 0, 1, 2, 0, 1},
      {52, 4, 0, 1, 0, 2, 0, 2},
      {52, 4, 0, 0, 1, 2, 0, 1},
      {300, 6, 0, 0, 0, 2, 0, 1},
      {53, 7, 0, 1, 0, 2, 0, 1},
      {1, 1, 0, 0, 0, 2, 0, 0},
      {200, 5, 0, 0, 0, 2, 0, 0},
      {24, 8, 0, 0, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    CShapeData d;
    d.FormatType = c.formatType;
    d.SetDataKind(c.dataKind);
    d.Draw.WireFrameType = c.wire;
    d.Draw.LineDraw.ColorMode = c.lineMode;
    d.Draw.PointDraw.ColorMode = c.pointMode;
    // The choice depends on the format, the kind and the modes already set, so it has to be called
    // after all of them.
    d.SetDefaultDrawTypes();
    EXPECT_EQ(d.Draw.SurfaceType, c.surfaceAfter) << c.formatType << "/" << c.dataKind;
    EXPECT_EQ(d.Draw.WireFrameType, c.wireAfter) << c.formatType << "/" << c.dataKind;
    EXPECT_EQ(d.Draw.PointDraw.ColorMode, c.pointModeAfter) << c.formatType << "/" << c.dataKind;
    EXPECT_EQ(d.Draw.PointDraw.Shape, 1);
    EXPECT_EQ(d.Draw.LineDraw.ColorMode, c.lineMode);
  }
}

}  // namespace

namespace {

TEST(CShapeData, StoreLasPointsWithAndWithoutColours) {
  for (bool withColours : {false, true}) {
    CShapeData d;
    ASSERT_NE(d.Model.Entities.AddNew(GeometryMesh), nullptr);
    std::vector<double> points = {1, 2, 3, 4, 5, 6};
    std::vector<double> colours;
    // Four components per point, so eight values for the two points. An empty list stands for a
    // file without colours.
    if (withColours) colours = {0.5, 0.25, 1, 1, 0, 1, 0.125, 1};
    ASSERT_TRUE(StoreLasPoints(d.Model, points, colours));
    // A successful store empties both of the caller's vectors, so they can't be used for the
    // points afterwards.
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(colours.empty());
    const ModelData& m = d.Model.Entities.First()->Model;
    ASSERT_EQ(m.PointCount(), 2);
    EXPECT_EQ(m.Points.Point(1)[2], 6.0);
    EXPECT_TRUE(m.Elements.empty());
    ASSERT_EQ(m.DataArrays.Count(), 1);
    EXPECT_EQ(m.CurrentDataArrayIndex, 0);
    const DataArray& a = m.DataArrays.Items[0];
    EXPECT_EQ(a.Kind, 6);
    // ValueCount counts points, not numbers: 2 values of 4 components make the 8 entries of
    // Values.
    EXPECT_EQ(a.ValueCount, 2);
    EXPECT_EQ(a.Components, 4);
    // Without colours each point still gets a full record, 0, 0, 0 with a fourth component of 1,
    // so the array has the same size either way.
    std::vector<double> expected = withColours ? std::vector<double>{0.5, 0.25, 1, 1, 0, 1, 0.125, 1}
                                               : std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(a.Values, expected);
  }
  CShapeData empty;
  std::vector<double> points = {1, 2, 3};
  std::vector<double> colours;
  // The points go into an entity that is already in the model. StoreLasPoints does not add one, so
  // the caller must do that first.
  EXPECT_FALSE(StoreLasPoints(empty.Model, points, colours));  // no entity
}

}  // namespace
