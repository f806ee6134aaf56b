// Runs the diagnosis tool of this build on files and reads its report.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "TestSupport.h"

using mirvex::test::DataPath;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

struct ProbeResult {
  int exitCode = -1;
  std::string output;
};

ProbeResult RunProbe(const std::string& arguments) {
  ProbeResult result;
  std::string command = std::string(MIRVEX_PROBE) + " " + arguments + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

TEST(MirvexProbe, ReportsEachFileInOrder) {
  TempDir dir;
  std::string stl = dir.File("part.STL");
  std::string table = dir.File("table.csv");
  WriteBytes(stl, "solid x\nendsolid\n");
  WriteBytes(table, "1,2,3\n");
  ProbeResult r = RunProbe("--language English '" + stl + "' '" + table + "'");
  EXPECT_EQ(r.exitCode, 1);
  // The timing lines vary from run to run: their names are checked, then
  // they are set aside.
  std::string report, line;
  std::vector<std::string> stages;
  int totals = 0;
  for (size_t at = 0; at < r.output.size();) {
    const size_t end = r.output.find('\n', at);
    line = r.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? r.output.size() : end + 1;
    if (line.rfind("stage_ms: ", 0) == 0)
      stages.push_back(line.substr(10, line.find(' ', 10) - 10));
    else if (line.rfind("load_ms: ", 0) == 0 || line.rfind("peak_mib: ", 0) == 0)
      ++totals;
    else
      report += line + "\n";
  }
  EXPECT_EQ(totals, 4);  // both files
  EXPECT_EQ(stages, (std::vector<std::string>{"read", "bounding_boxes", "grids", "element_normals", "point_normals",
                                              "entity_grid", "data_ranges", "feature_edges"}));
  EXPECT_EQ(report,
            "file: " + stl +
                "\nstatus: failed\ndata_kind: 1\nformat_type: 1\npoints: 0\nbbox: 0 0 0 0 0 0\n"
                "message: Can't read part.STL: no facet was found (ASCII \"facet\" and \"vertex\" lines, or binary "
                "facets as many as the header says).\n"
                "file: " +
                table +
                "\nstatus: ok\ndata_kind: 2\nformat_type: 102\npoints: 1\nbbox: 1 2 3 1 2 3\n");
}

// A settings file given with a data file changes the look of the graph.
TEST(MirvexProbe, AppliesASettingsFile) {
  TempDir dir;
  const std::string data = dir.File("points.xyz");
  const std::string settings = dir.File("look.txt");
  WriteBytes(data, "0 0 0\n1 2 3\n");
  WriteBytes(settings, "#GraphData\r\n[GraphDraw]\r\nName=名前\r\n[GraphPoint]\r\nPointType=5\r\nPointSize=9\r\n"
                       "#DrawSetting\r\n[Window]\r\nWindowSize=640 480\r\nBackColor=0 0 0.5\r\n");
  ProbeResult r = RunProbe("--settings '" + settings + "' '" + data + "'");
  EXPECT_EQ(r.exitCode, 0);
  // Names travel with the data file, not with a settings file for all data.
  EXPECT_NE(r.output.find("settings: ok\nname: points.xyz\ndraw_flg: 1\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("point: 5 9\nwindow: 640 480\nback_color: 0 0 0.5\n"), std::string::npos) << r.output;
  WriteBytes(settings, "#DrawSetting\n[Window]\nWindowSize=a b\n");
  EXPECT_EQ(RunProbe("--settings '" + settings + "' '" + data + "'").exitCode, 1);
}

// Colour arrays are reported with the range of their red, green and blue
// components.
TEST(MirvexProbe, ColourArraysWithTheirRange) {
  TempDir dir;
  std::string table = dir.File("colours.csv");
  WriteBytes(table, "FormatType,52\nh\nh\n0,0,0,0.2,0.3,0.4,1\n1,1,1,0.5,0.6,0.25,1\n");
  ProbeResult r = RunProbe("--language English '" + table + "' '" + DataPath("las/v12_f2.las") + "'");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.output.find("\narray: Data 2 0.2 0.6\n"), std::string::npos) << r.output;
  // 16-bit colours of the LAS fixture: green from 0, red up to full.
  EXPECT_NE(r.output.find("\narray: Data 5 0 1\n"), std::string::npos) << r.output;
}

TEST(MirvexProbe, UsageWithoutFiles) {
  EXPECT_EQ(RunProbe("").exitCode, 2);
  EXPECT_EQ(RunProbe("--language").exitCode, 2);
  EXPECT_EQ(RunProbe("--settings").exitCode, 2);
}

}  // namespace
