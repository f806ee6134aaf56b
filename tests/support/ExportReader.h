#pragma once
// Mesh building and independent readers for the export tests: a model of one
// mesh entity from literal points and elements, and what ezdxf, meshio and
// numpy make of an exported file (tests/data/exports/read_export.py).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cad/GeometryModel.h"
#include "TestSupport.h"

namespace mirvex::test {

struct MeshElement {
  int type;
  std::array<int, 4> nodes;
};

// Appends one mesh entity with these points (x, y, z each) and elements,
// then rebuilds the model's tables.
inline void AddMesh(GeometryModel& model, const std::vector<double>& points,
                    const std::vector<MeshElement>& elements) {
  CGeometry* mesh = model.Entities.AddNew(GeometryMesh);
  ASSERT_NE(mesh, nullptr);
  ModelData& data = mesh->Model;
  ASSERT_TRUE(data.Points.Allocate(static_cast<int32_t>(points.size() / 3)));
  for (size_t i = 0; i + 2 < points.size(); i += 3)
    data.SetPoint(static_cast<int32_t>(i / 3), points[i], points[i + 1], points[i + 2]);
  for (const MeshElement& e : elements) {
    ElementRecord r;
    r.Type = e.type;
    for (int k = 0; k < 4; ++k) r.Node[k] = e.nodes[k];
    data.Elements.push_back(r);
  }
  model.Update(false, nullptr);
}

// True when the readers can run here.
inline bool HaveExportReaders() {
  return access("/usr/bin/python3", X_OK) == 0 &&
         std::system("/usr/bin/python3 -c 'import ezdxf, meshio, numpy' >/dev/null 2>&1") == 0;
}

// The reader's lines for `kind` ("dxf", "obj", "stl", "xyz") of each file in
// turn, read by one start of python; fails the test when the reader fails.
inline std::vector<std::string> ReadWithTools(const std::string& kind, const std::vector<std::string>& paths) {
  std::string command = "/usr/bin/python3 '" + DataPath("exports/read_export.py") + "' " + kind;
  std::string path;  // for the message
  for (const std::string& p : paths) {
    command += " '" + p + "'";
    path += (path.empty() ? "" : " ") + p;
  }
  command += " 2>&1";
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return lines;
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, n);
  const int status = pclose(pipe);
  EXPECT_EQ(status, 0) << kind << " reader failed on " << path << ":\n" << text;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The reader's lines for one file.
inline std::vector<std::string> ReadWithTools(const std::string& kind, const std::string& path) {
  return ReadWithTools(kind, std::vector<std::string>{path});
}

}  // namespace mirvex::test

#define SKIP_WITHOUT_EXPORT_READERS()                                                      \
  if (!mirvex::test::HaveExportReaders())                                                  \
  GTEST_SKIP() << "/usr/bin/python3 with ezdxf, meshio and numpy is needed (scripts/setup)"
