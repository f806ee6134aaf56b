// mirvex-probe [--settings SETTINGS] FILE...: loads each file into a data set
// through the import dispatch, as the program's open command does, applies
// the settings file when one is given, and prints what it holds as
// "key: value" lines, with the time of each stage of the load and the peak
// memory. Exit status 1 when any load fails.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/CGraphDrawCore.h"
#include "platform/NumberText.h"
#include "platform/ProcessMemory.h"

namespace {

void PrintLine(const std::string& key, const std::string& value) {
  std::fputs(key.c_str(), stdout);
  std::fputs(": ", stdout);
  std::fputs(value.c_str(), stdout);
  std::fputc('\n', stdout);
}

std::string G9(double v) { return mirvex::FormatC("%.9g", v); }

void PrintDataSet(const std::string& path, const CShapeData& data, bool ok, const std::vector<std::string>& messages) {
  PrintLine("file", path);
  PrintLine("status", ok ? "ok" : "failed");
  PrintLine("data_kind", std::to_string(data.GetDataKind()));
  PrintLine("format_type", std::to_string(data.FormatType));

  const MeshTable& meshes = data.Model.Meshes;
  long long points = 0;
  std::map<int, long long> elements;
  for (const CGeometry* entity : meshes.Entities) {
    if (!entity) continue;
    points += entity->Model.PointCount();
    for (const ElementRecord& e : entity->Model.Elements) ++elements[e.Type];
  }
  PrintLine("points", std::to_string(points));
  for (const auto& [type, count] : elements) PrintLine("elements", std::to_string(type) + " " + std::to_string(count));
  const double* b = meshes.BoundingBox;
  PrintLine("bbox", G9(b[0]) + " " + G9(b[2]) + " " + G9(b[4]) + " " + G9(b[1]) + " " + G9(b[3]) + " " + G9(b[5]));
  for (CGeometry* entity : meshes.Entities) {
    if (!entity) continue;
    for (DataArray& array : entity->Model.DataArrays.Items) {
      array.UpdateRange();
      double lo = array.ValueMin, hi = array.ValueMax;
      if (array.Kind == 6 && array.Components >= 3 && array.ValueCount > 0 &&
          array.Values.size() >= static_cast<size_t>(array.ValueCount) * static_cast<size_t>(array.Components)) {
        // A colour array has no value of its own: the range of its red,
        // green and blue components.
        for (int row = 0; row < array.ValueCount; ++row)
          for (int c = 0; c < 3; ++c) {
            const double v = array.Values[static_cast<size_t>(row) * static_cast<size_t>(array.Components) +
                                          static_cast<size_t>(c)];
            lo = row == 0 && c == 0 ? v : std::min(lo, v);
            hi = row == 0 && c == 0 ? v : std::max(hi, v);
          }
      }
      PrintLine("array", (array.Name.empty() ? std::string("Data") : array.Name) + " " +
                             std::to_string(array.ValueCount) + " " + G9(lo) + " " + G9(hi));
    }
  }
  for (const std::string& message : messages) PrintLine("message", message);
}

// The look that a settings file changes.
void PrintLook(const CGraphDrawCore& core, const CShapeData& data) {
  const CGeometry_Draw& d = data.Draw;
  PrintLine("name", data.GetName());
  PrintLine("draw_flg", std::to_string(data.GetDrawFlg() ? 1 : 0));
  PrintLine("surface", std::to_string(d.SurfaceType) + " " + G9(d.SurfaceColor[0]) + " " + G9(d.SurfaceColor[1]) +
                           " " + G9(d.SurfaceColor[2]));
  PrintLine("point", std::to_string(d.PointDraw.GetPointType()) + " " + G9(d.PointDraw.PointSize));
  PrintLine("window", std::to_string(core.View.WindowWidth) + " " + std::to_string(core.View.WindowHeight));
  PrintLine("back_color", G9(core.BackColor[0]) + " " + G9(core.BackColor[1]) + " " + G9(core.BackColor[2]));
}

void PrintTimes(const StageTimes& times, double totalMs) {
  for (const auto& [name, ms] : times.Stages) PrintLine("stage_ms", name + " " + mirvex::FormatC("%.1f", ms));
  PrintLine("load_ms", mirvex::FormatC("%.1f", totalMs));
  PrintLine("peak_mib", mirvex::FormatC("%.1f", mirvex::PeakMemoryMiB()));
}

int Usage() {
  std::fputs("usage: mirvex-probe [--language English|Japanese] [--settings FILE] FILE...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  // The language name chooses the language of the readers' messages.
  std::string language = "English";
  std::string settings;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--language") == 0) {
      if (++i >= argc) return Usage();
      language = argv[i];
    } else if (std::strcmp(argv[i], "--settings") == 0) {
      if (++i >= argc) return Usage();
      settings = argv[i];
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty()) return Usage();
  int status = 0;
  for (const std::string& path : files) {
    CGraphDrawCore core;
    core.SetLanguageName(language);
    std::vector<std::string> messages;
    bool ok = core.AddData();
    ShapeDataNode* node = core.GetDataAt(0);
    mirvex::ResetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    if (ok && node) ok = node->Data.LoadFile(path, messages, true, true);
    if (ok && node) node->Data.Model.Meshes.BuildFeatureEdges();  // deferred by the open path
    const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (node) {
      PrintDataSet(path, node->Data, ok, messages);
      PrintTimes(node->Data.Model.Meshes.Times, totalMs);
      if (ok && !settings.empty()) {
        core.RebuildGroupMembers();
        ok = core.LoadSettingFile(-1, settings);
        PrintLine("settings", ok ? "ok" : "failed");
        PrintLook(core, node->Data);
      }
    } else {
      PrintLine("file", path);
      PrintLine("status", "failed");
      ok = false;
    }
    if (!ok) status = 1;
  }
  return status;
}
