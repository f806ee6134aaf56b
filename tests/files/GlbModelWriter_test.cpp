// glTF binary files of the model export, read back by python's struct and
// json and checked by the Khronos validator.
#include "files/GlbModelWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ModelSceneFixture.h"
#include "files/ModelMeshBuilder.h"

namespace {

using mirvex::test::MeshElement;
using mirvex::test::ModelSceneFixture;
using mirvex::test::ReadGlbJson;

// A file that can't be opened gives an empty string, which differs from each content expected
// below, so a vanished file fails the comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 2 x 1 grid of squares on z = x y, values 0 .. 1 along x.
CShapeData& AddSurface(ModelSceneFixture& f) {
  // The nodes of type 30 go row by row, not round the outline: 0 and 1 are the lower corners and 3
  // and 4 the upper ones. The two squares share the edge from 1 to 4.
  return f.AddMesh({0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 1, 2, 1, 2},
                   {{30, {0, 1, 3, 4}}, {30, {1, 2, 4, 5}}}, {0.0, 0.5, 1.0, 0.0, 0.5, 1.0});
}

// Relies on the axes being off in default settings; with the triad on, the counts of meshes and
// materials in these tests would change.
std::vector<double> AxesOff() { return ModelExportSettings().ToList(); }

class GlbModelWriterTest : public ::testing::Test {
 protected:
  // The check sits in SetUp, so it holds for each test of the class, including those that use
  // ReadGlbJson just once.
  void SetUp() override { SKIP_WITHOUT_PYTHON(); }
  // A new fixture object is made for each test, so each one works in a folder of its own and file
  // names can be repeated.
  mirvex::test::TempDir dir_;
  std::string Path(const std::string& name) const { return dir_.File(name); }
};

// One single-colour triangle surface, nothing else: one buffer, two views,
// two accessors, one material of the surface colour, one mesh of triangles,
// one node, one scene of node 0.
TEST_F(GlbModelWriterTest, SingleColourSurface) {
  ModelSceneFixture f;
  CShapeData& d = f.AddMesh({0, 0, 0, 2, 0, 0, 0, 3, 1}, {{20, {0, 1, 2, 0}}});
  // 0.25, 0.5 and 0.75 are exact in binary, which is why the colour factors can be compared as
  // text. The metallic and roughness factors, 0.2 and 0.4, are not exact and need a tolerance.
  d.Draw.SurfaceColor[0] = 0.25, d.Draw.SurfaceColor[1] = 0.5, d.Draw.SurfaceColor[2] = 0.75;
  const std::string path = Path("surface.glb");
  std::vector<std::string> messages;
  ASSERT_TRUE(ExportGlbModel(path, f.Scene(), AxesOff(), &messages));
  // The result is a flat map from JSON path to text, with "#len" for the length of an array and
  // keys such as "data/1" for facts taken from the binary part. Reading a missing key with []
  // inserts an empty text, so absence is tested with count().
  auto j = ReadGlbJson(path);
  EXPECT_EQ(j["/asset/version"], "2.0");
  EXPECT_EQ(j["/buffers#len"], "1");
  // In a binary glTF file the first buffer has no uri because its bytes are in the file's own
  // binary chunk.
  EXPECT_EQ(j.count("/buffers/0/uri"), 0u);
  EXPECT_EQ(j["/bufferViews#len"], "2");
  EXPECT_EQ(j["/accessors#len"], "2");
  // The indices come first and the vertices second, for views and accessors alike: view 0 has the
  // glTF target for indices, view 1 the one for vertex attributes.
  EXPECT_EQ(j["/bufferViews/0/target"], "34963");
  EXPECT_EQ(j["/bufferViews/1/target"], "34962");
  EXPECT_EQ(j["/accessors/0/componentType"], "5125");
  EXPECT_EQ(j["/accessors/0/count"], "3");
  EXPECT_EQ(j["/accessors/1/type"], "VEC3");
  EXPECT_EQ(j["/accessors/1/bufferView"], "1");
  EXPECT_EQ(j["/materials#len"], "1");
  EXPECT_EQ(j["/materials/0/pbrMetallicRoughness/baseColorFactor/0"], "0.25");
  EXPECT_EQ(j["/materials/0/pbrMetallicRoughness/baseColorFactor/2"], "0.75");
  EXPECT_EQ(j["/materials/0/pbrMetallicRoughness/baseColorFactor/3"], "1");
  EXPECT_NEAR(std::stod(j["/materials/0/pbrMetallicRoughness/metallicFactor"]), 0.2, 1e-7);
  EXPECT_NEAR(std::stod(j["/materials/0/pbrMetallicRoughness/roughnessFactor"]), 0.4, 1e-7);
  EXPECT_EQ(j["/materials/0/alphaMode"], "OPAQUE");
  EXPECT_EQ(j["/materials/0/doubleSided"], "true");
  EXPECT_EQ(j["/meshes#len"], "1");
  EXPECT_EQ(j["/meshes/0/primitives/0/mode"], "4");
  EXPECT_EQ(j.count("/meshes/0/primitives/0/attributes/NORMAL"), 0u);
  EXPECT_EQ(j["/nodes#len"], "1");
  EXPECT_EQ(j["/scenes/0/nodes#len"], "1");
  EXPECT_EQ(j["/scenes/0/nodes/0"], "0");
  EXPECT_EQ(j["/scene"], "0");
  // The declared bounds are those of the data, and of the vertices.
  EXPECT_EQ(j["/accessors/1/min/0"] + " " + j["/accessors/1/max/1"], "0 3");
  // The text gives the least x, y, z and then the greatest, measured from the stored vertices. The
  // triangle (0,0,0), (2,0,0), (0,3,1) gives 0 0 0 and 2 3 1.
  EXPECT_EQ(j["data/1"], "0 0 0 2 3 1");
  EXPECT_EQ(j["indexmax/0"], "2");
}

// Contour colouring adds the texture coordinates, the PNG bytes, an image, a
// sampler and a texture; the material then has no colour factors of its own.
TEST_F(GlbModelWriterTest, ContourSurfaceIsTextured) {
  ModelSceneFixture f(20);
  AddSurface(f).Draw.SurfaceType = 2;
  const std::string path = Path("contour.glb");
  ASSERT_TRUE(ExportGlbModel(path, f.Scene(), AxesOff()));
  auto j = ReadGlbJson(path);
  EXPECT_EQ(j["/accessors#len"], "4");
  EXPECT_EQ(j["/accessors/2/type"], "VEC2");
  EXPECT_EQ(j["/accessors/3/type"], "SCALAR");
  // Accessor 3 covers the PNG bytes as single-byte scalars. It is not an attribute of the mesh;
  // the image reaches the same bytes through its buffer view.
  EXPECT_EQ(j["/accessors/3/componentType"], "5120");
  EXPECT_EQ(j["/meshes/0/primitives/0/attributes/TEXCOORD_0"], "2");
  EXPECT_EQ(j["/images#len"], "1");
  EXPECT_EQ(j["/images/0/mimeType"], "image/png");
  EXPECT_EQ(j["/images/0/bufferView"], "3");
  // Width and height of the picture. Twenty colours and one extra slot at each end, 60 pixels wide
  // each, make 22 x 60 = 1320.
  EXPECT_EQ(j["png/0"], "1320 4");
  EXPECT_EQ(j["/samplers/0/magFilter"] + " " + j["/samplers/0/minFilter"] + " " + j["/samplers/0/wrapS"] + " " +
                j["/samplers/0/wrapT"],
            "9729 9729 10497 10497");
  EXPECT_EQ(j["/textures/0/source"] + " " + j["/textures/0/sampler"], "0 0");
  EXPECT_EQ(j["/materials/0/pbrMetallicRoughness/baseColorTexture/index"], "0");
  // Without a factor glTF uses 1 for each component, so the texture's colours are shown unchanged.
  EXPECT_EQ(j.count("/materials/0/pbrMetallicRoughness/baseColorFactor#len"), 0u);
  EXPECT_EQ(j.count("/materials/0/pbrMetallicRoughness/metallicFactor"), 0u);
  // u of the values 0 .. 1 within the inner slots 60 / 1320 .. 1260 / 1320.
  std::istringstream uv(j["uv/2"]);
  double umin, umax, vmin, vmax;
  // The order is least and greatest u, then least and greatest v. Value 0 falls on 60 / 1320 =
  // 0.045 and value 1 on 1260 / 1320 = 0.955, so neither reaches into the extra slots at the ends.
  uv >> umin >> umax >> vmin >> vmax;
  EXPECT_NEAR(umin, 60.0 / 1320, 1e-6);
  EXPECT_NEAR(umax, 1260.0 / 1320, 1e-6);
  EXPECT_GE(vmin, 0.05 - 1e-6);
  EXPECT_LE(vmax, 0.95 + 1e-6);
}

TEST_F(GlbModelWriterTest, AlphaModeFollowsTranslucency) {
  for (bool translucent : {false, true}) {
    ModelSceneFixture f;
    CShapeData& d = AddSurface(f);
    d.Draw.SurfaceTranslucentFlg = translucent;
    // The alpha is set in both rounds. With the flag off it must have no effect: the factor stays
    // 1 and the mode OPAQUE.
    d.Draw.SurfaceTranslucentAlpha = 0.5;
    const std::string path = Path("alpha.glb");
    ASSERT_TRUE(ExportGlbModel(path, f.Scene(), AxesOff()));
    auto j = ReadGlbJson(path);
    EXPECT_EQ(j["/materials/0/alphaMode"], translucent ? "BLEND" : "OPAQUE");
    EXPECT_EQ(j["/materials/0/pbrMetallicRoughness/baseColorFactor/3"], translucent ? "0.5" : "1");
  }
}

// Lines become tube meshes (triangles, metallic 0.05, roughness 0.95); only
// the triad's letters are lines. Each position accessor bounds its own part.
TEST_F(GlbModelWriterTest, TubesAndTriadLetters) {
  ModelSceneFixture f;
  CShapeData& d = AddSurface(f);
  // Switching the surface off leaves the wire frame as the only part of the shape, so mesh 0 is
  // the tubes.
  d.Draw.SurfaceType = 0;
  d.Draw.WireFrameType = 1;
  ModelExportSettings settings;
  settings.AxesOutput = true;
  const std::string path = Path("lines.glb");
  ASSERT_TRUE(ExportGlbModel(path, f.Scene(), settings.ToList()));
  auto j = ReadGlbJson(path);
  // One mesh of tubes and two for each of three axes make 1 + 3 x 2 = 7. ASSERT is needed because
  // std::stod below throws on the empty text of a missing key.
  ASSERT_EQ(j["/meshes#len"], "7");  // the tubes, then letter and arrow per axis
  EXPECT_EQ(j["/meshes/0/primitives/0/mode"], "4");
  EXPECT_NEAR(std::stod(j["/materials/0/pbrMetallicRoughness/metallicFactor"]), 0.05, 1e-7);
  EXPECT_NEAR(std::stod(j["/materials/0/pbrMetallicRoughness/roughnessFactor"]), 0.95, 1e-7);
  // After the tubes the parts alternate: odd meshes are letters drawn as lines (mode 1), even ones
  // are arrows made of triangles (mode 4).
  for (int m = 1; m < 7; ++m)
    EXPECT_EQ(j["/meshes/" + std::to_string(m) + "/primitives/0/mode"], m % 2 ? "1" : "4") << m;
  for (int m = 0; m < 7; ++m) {
    // The attribute holds the number of an accessor, which leads to the declared bounds and, under
    // "data/", to the bounds measured from the vertices. Both are put in the same order and
    // compared as text.
    const std::string a = j["/meshes/" + std::to_string(m) + "/primitives/0/attributes/POSITION"];
    const std::string declared = j["/accessors/" + a + "/min/0"] + " " + j["/accessors/" + a + "/min/1"] + " " +
                                 j["/accessors/" + a + "/min/2"] + " " + j["/accessors/" + a + "/max/0"] + " " +
                                 j["/accessors/" + a + "/max/1"] + " " + j["/accessors/" + a + "/max/2"];
    EXPECT_EQ(declared, j["data/" + a]) << m;
  }
}

// Failures leave any old file as it was: a folder that does not exist, a
// model longer than the container may be (here a limit of 100 bytes stands
// for the 32-bit length fields), nothing to export. A second export replaces.
TEST_F(GlbModelWriterTest, FailuresKeepTheOldFile) {
  ModelSceneFixture f;
  AddSurface(f);
  std::vector<std::string> messages;
  EXPECT_FALSE(ExportGlbModel(Path("missing/model.glb"), f.Scene(), AxesOff(), &messages));
  // The message names the file without its folder and ends with the system's text for the error.
  EXPECT_EQ(messages, std::vector<std::string>{"Can't save model.glb: No such file or directory."});
  messages.clear();
  EXPECT_FALSE(ExportGlbModel(Path("missing/model.glb"), f.Scene(), AxesOff(), &messages, nullptr,
                              mirvex::Language::Japanese));
  EXPECT_EQ(messages, std::vector<std::string>{"model.glb を保存できません: No such file or directory"});
  // The list of messages is optional, and an empty path is a plain failure.
  EXPECT_FALSE(ExportGlbModel("", f.Scene(), AxesOff()));

  const std::string path = Path("model.glb");
  {
    // The temporary stream is closed at the end of the statement, so the old content is on disk
    // before the next export starts.
    std::ofstream(path) << "old";
  }
  std::vector<ModelMeshPart> parts;
  // Building the parts by hand gives access to WriteGlbFile and its size limit, and to the layout.
  // The settings are the same defaults as in AxesOff(), so this layout also predicts the size of
  // the successful export at the end.
  ASSERT_TRUE(ModelMeshBuilder(ModelExportSettings(), f.Scene(), parts));
  const GlbLayout layout = BuildGlbLayout(parts);
  // Guards the next step: if the model fitted in 100 bytes, the limit would not be put to the
  // test.
  EXPECT_GT(layout.ContainerBytes, 100u);
  messages.clear();
  EXPECT_FALSE(WriteGlbFile(path, parts, &messages, 100));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("too large"), std::string::npos);
  EXPECT_EQ(ReadFile(path), "old");
  // The real limit: 2^32 - 1 bytes.
  EXPECT_EQ(kMaxGlbFileBytes, 0xFFFFFFFFull);

  // The only shape is hidden, which leaves nothing to export. It is shown again before the export
  // that must succeed.
  f.Data[0]->DrawFlg = false;
  EXPECT_FALSE(ExportGlbModel(path, f.Scene(), AxesOff()));
  EXPECT_EQ(ReadFile(path), "old");
  f.Data[0]->DrawFlg = true;
  ASSERT_TRUE(ExportGlbModel(path, f.Scene(), AxesOff()));
  const std::string written = ReadFile(path);
  EXPECT_EQ(written.size(), layout.ContainerBytes);
  EXPECT_EQ(written.substr(0, 4), "glTF");
  // Both chunk lengths are rounded up to a multiple of 4, as the container requires: (n + 3) & ~3
  // turns 101 into 104 and leaves 104 alone. The layout holds the lengths before padding.
  EXPECT_EQ(ReadGlbJson(path)["container"], std::to_string((layout.Json.size() + 3) & ~size_t{3}) + " " +
                                                std::to_string((layout.BinaryBytes + 3) & ~uint64_t{3}));
}

// The validator finds no error in exports of every kind of part.
TEST_F(GlbModelWriterTest, ValidatorAcceptsEveryKindOfExport) {
  // Needed on top of the check in SetUp, since this test also runs the validator.
  SKIP_WITHOUT_VALIDATOR();
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas below convert to it only as long as they capture
    // nothing.
    void (*setup)(ModelSceneFixture&);
    bool axes;
  };
  const Case cases[] = {
      {"surface", [](ModelSceneFixture& f) { AddSurface(f); }, false},
      {"contour", [](ModelSceneFixture& f) {
         // One shape gives several parts here: a translucent textured surface and its contour
         // lines.
         CShapeData& d = AddSurface(f);
         d.Draw.SurfaceType = 2;
         d.Draw.SurfaceTranslucentFlg = true;
         d.Draw.ContourLineType = 2;
       }, false},
      {"lines", [](ModelSceneFixture& f) {
         CShapeData& d = AddSurface(f);
         d.Draw.SurfaceType = 0;
         d.Draw.WireFrameType = 2;
       }, false},
      {"points", [](ModelSceneFixture& f) {
         CShapeData& d = AddSurface(f);
         d.Draw.SurfaceType = 0;
         d.Draw.PointDraw.ColorMode = 2;
         d.Draw.PointDraw.Shape = 2;
         // A second shape with another colour mode and another point shape, so two styles of
         // points end up in one file.
         CShapeData& e = AddSurface(f);
         e.Draw.SurfaceType = 0;
         e.Draw.PointDraw.ColorMode = 1;
         e.Draw.PointDraw.Shape = 3;
       }, false},
      {"vectors", [](ModelSceneFixture& f) {
         CShapeData& d = f.AddMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {});
         // Nine values in tuples of three: the vectors (1,0,0), (0,2,0) and (0,0,3) at the three
         // points. The mesh has no elements, so nothing but the vectors can carry the export.
         ModelSceneFixture::SetValues(d, {1, 0, 0, 0, 2, 0, 0, 0, 3}, 3, 1);
         d.DataKind = 3;
         d.Draw.VectorDraw.VectorType = 2;
       }, false},
      {"triad", [](ModelSceneFixture& f) { AddSurface(f); }, true},
  };
  std::string files;
  for (const Case& c : cases) {
    ModelSceneFixture f;
    c.setup(f);
    ModelExportSettings settings;
    settings.AxesOutput = c.axes;
    const std::string path = Path(std::string(c.name) + ".glb");
    ASSERT_TRUE(ExportGlbModel(path, f.Scene(), settings.ToList())) << c.name;
    // The paths are quoted for the shell, so a folder name with a space stays one argument. All
    // the files go to the validator in a single run.
    files += " '" + path + "'";
  }
  const std::vector<std::string> lines = mirvex::test::RunLines(
      "/usr/bin/node '" + mirvex::test::DataPath("glb/validate_glb.js") + "' '" + mirvex::test::ValidatorFolder() +
      "'" + files);
  int reports = 0;
  std::string current;
  for (const std::string& line : lines) {
    // The comma keeps both actions under the if. rfind with position 0 tests whether the line
    // starts with the text, and the remembered line names the file in later failure messages.
    if (line.rfind("file ", 0) == 0) current = line, ++reports;
    if (line.rfind("errors ", 0) == 0) {
      EXPECT_EQ(line, "errors 0") << current;
    }
    EXPECT_NE(line.rfind("issue error", 0), 0u) << current << ": " << line;
  }
  // One report for each case. Without this check, a validator that failed to start would print no
  // errors and the test would pass. The number has to grow with the table of cases.
  EXPECT_EQ(reports, 6);
}

}  // namespace
