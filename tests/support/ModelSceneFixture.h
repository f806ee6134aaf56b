#pragma once
// A graph for the model export tests without a graph core: data sets made
// of literal meshes, one shown group, one legend whose scale maps values
// 0 .. 1 onto its colour levels, and identity axes (graph space = data
// space). Also the independent readers of an exported file: python's struct
// and json, VTK's glTF reader and the Khronos validator under node.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ExportReader.h"
#include "files/GroupList.h"
#include "files/ModelMeshPart.h"
#include "import/CShapeData.h"
#include "render/AxisTriad.h"
#include "render/ContourLegend.h"
#include "render/ScaleSetting.h"

namespace mirvex::test {

struct ModelSceneFixture {
  std::vector<std::unique_ptr<CShapeData>> Data;
  GroupList Groups;
  std::vector<ContourLegend> Legends;
  ScaleSetting Axes[3];
  AxisTriad Triad;

  explicit ModelSceneFixture(int colorCount = 4) {
    for (ScaleSetting& axis : Axes) {
      axis.FlatAxisFlg = false;
      axis.MapScale = 1.0;
      axis.MapOffset = 0.0;
      axis.ScaleMin = -1e6;
      axis.ScaleMax = 1e6;
    }
    Groups.AppendGroup(true, "Graph");
    Legends.resize(1);
    ContourScale& s = Scale();
    s.ColorCount = colorCount;
    s.ContourType = 0;
    s.ScaleDataType = 3;  // the current data array's value
    s.CurrentMin = 0.0;
    s.CurrentMax = 1.0;
    s.CurrentWidth = 1.0;
    s.ScaleMin[3] = 0.0;
    s.ScaleMax[3] = 1.0;
    // Colour level i: (i / 512, 1 - i / 512, 0.5).
    for (int i = 0; i < ContourScale::MaxColorCount; ++i) {
      s.DetailColor[0][i] = i / 512.0;
      s.DetailColor[1][i] = 1.0 - i / 512.0;
      s.DetailColor[2][i] = 0.5;
    }
  }

  ContourScale& Scale() { return Legends[0].Scale; }

  // A shown data set of one mesh entity (surface in one colour, nothing else
  // drawn); `values`, when given, become its current data array (kind 0).
  CShapeData& AddMesh(const std::vector<double>& points, const std::vector<MeshElement>& elements,
                      const std::vector<double>& values = {}) {
    Data.push_back(std::make_unique<CShapeData>());
    CShapeData& d = *Data.back();
    mirvex::test::AddMesh(d.Model, points, elements);
    d.DataKind = 5;
    d.GroupIndex = 0;
    d.Draw.SurfaceType = 1;
    d.Draw.WireFrameType = 0;
    d.Draw.ContourLineType = 0;
    d.Draw.PointDraw.ColorMode = 0;
    if (!values.empty()) SetValues(d, values, 1, 0);
    return d;
  }

  // Rows of `components` values as the current data array of the first entity.
  static void SetValues(CShapeData& d, const std::vector<double>& values, int components, int kind) {
    CGeometry* mesh = d.Model.Entities.First();
    DataArray array;
    array.Allocate(static_cast<int>(values.size()) / components, components, static_cast<DataArrayKind>(kind));
    array.Values = values;
    array.UpdateRange();
    mesh->Model.DataArrays.Items.clear();
    mesh->Model.DataArrays.Items.push_back(std::move(array));
    mesh->Model.CurrentDataArrayIndex = 0;
  }

  ModelExportScene Scene() const {
    ModelExportScene scene;
    for (const auto& d : Data) scene.DataSets.push_back(d.get());
    scene.Groups = &Groups;
    scene.Legends = &Legends;
    scene.State.Axes = Axes;
    scene.Axis = &Triad;
    return scene;
  }
};

// Lines of a command's standard output (and error); fails the test on a
// non-zero exit status.
inline std::vector<std::string> RunLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  EXPECT_EQ(pclose(pipe), 0) << command << ":\n" << text;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "KEY VALUE" lines as a map (the first word is the key).
inline std::map<std::string, std::string> KeyValues(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> map;
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) map[line.substr(0, space)] = line.substr(space + 1);
  }
  return map;
}

inline bool HaveVtkReader() {
  return std::system("/usr/bin/python3 -c 'import vtk' >/dev/null 2>&1") == 0;
}

// The validator that scripts/setup installs with npm.
inline std::string ValidatorFolder() { return DataPath("../../build/tools"); }
inline bool HaveValidator() {
  return access("/usr/bin/node", X_OK) == 0 &&
         access((ValidatorFolder() + "/node_modules/gltf-validator/package.json").c_str(), R_OK) == 0;
}

// What python's struct and json read from the file (read_glb.py json).
inline std::map<std::string, std::string> ReadGlbJson(const std::string& path) {
  return KeyValues(RunLines("/usr/bin/python3 '" + DataPath("glb/read_glb.py") + "' json '" + path + "'"));
}

}  // namespace mirvex::test

#define SKIP_WITHOUT_PYTHON() \
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "/usr/bin/python3 is needed (scripts/setup)"
#define SKIP_WITHOUT_VALIDATOR() \
  if (!mirvex::test::HaveValidator()) GTEST_SKIP() << "node and gltf-validator are needed (scripts/setup)"
#define SKIP_WITHOUT_VTK() \
  if (!mirvex::test::HaveVtkReader()) GTEST_SKIP() << "python3-vtk9 is needed (scripts/setup)"
