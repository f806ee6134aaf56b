// mirvex-probe [--settings SETTINGS] FILE...: loads each file into a data set
// through the import dispatch, as the program's open command does, applies
// the settings file when one is given, and prints what it holds as
// "key: value" lines, with the time of each stage of the load and the peak
// memory. Exit status 1 when any load fails.
//
// mirvex-probe [--settings SETTINGS] --render WIDTHxHEIGHT OUT.png FILE...:
// loads the files into one graph as the program does, applies the settings
// file as its open does (without files, into the empty graph with the data
// files it names), draws it offscreen as a new window of that size would,
// writes the picture and prints the build, first-frame and steady frame
// times after the usual lines.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/CGraphDrawCore.h"
#include "platform/ImageCodec.h"
#include "platform/NumberText.h"
#include "platform/ProcessMemory.h"
#include "platform/SafeFileWriter.h"
#include "platform/offscreen/OffscreenGlContext.h"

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
  for (size_t i = 0; i < times.Stages.size(); ++i)
    PrintLine("stage_peak_mib", times.Stages[i].first + " " + mirvex::FormatC("%.1f", times.PeakMiB[i]));
  PrintLine("load_ms", mirvex::FormatC("%.1f", totalMs));
  PrintLine("peak_mib", mirvex::FormatC("%.1f", mirvex::PeakMemoryMiB()));
}

// Loads the files into one graph as the program opens them (own documents
// included), applies the settings file, and saves the graph to `out` by its
// extension.
int Save(const std::string& language, const std::string& settings, const std::string& out,
         const std::vector<std::string>& files) {
  CGraphDrawCore core;
  core.SetLanguageName(language);
  int status = 0;
  for (const std::string& path : files) {
    std::vector<std::string> messages;
    const bool ok = core.LoadDataFile(path, &messages, false);
    PrintLine("file", path);
    PrintLine("status", ok ? "ok" : "failed");
    for (const std::string& m : messages) PrintLine("message", m);
    if (!ok) status = 1;
  }
  if (!settings.empty()) {
    std::vector<std::string> messages;
    const bool ok = core.LoadSettingFile(-1, settings, &messages);
    PrintLine("settings", ok ? "ok" : "failed");
    for (const std::string& m : messages) PrintLine("message", m);
    if (!ok) status = 1;
  }
  PrintLine("data_sets", std::to_string(core.GetDataCount()));
  std::vector<std::string> messages;
  const bool saved = core.SaveGraphFile(out, false, &messages);
  for (const std::string& m : messages) PrintLine("message", m);
  PrintLine("saved", saved ? "ok" : "failed");
  return saved ? status : 1;
}

int Usage() {
  std::fputs("usage: mirvex-probe [--language English|Japanese] [--settings FILE] FILE...\n"
             "       mirvex-probe [--language English|Japanese] [--settings FILE] --save OUT FILE...\n"
             "       mirvex-probe [--language English|Japanese] [--settings FILE] --render WIDTHxHEIGHT OUT.png FILE...\n",
             stderr);
  return 2;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool ParseSize(const char* text, int& width, int& height) {
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &width, &height, &tail) != 2) return false;
  return width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

bool WritePng(const mirvex::OffscreenGlContext& context, const std::string& path) {
  const int w = context.Width(), h = context.Height();
  const std::vector<uint8_t> bottomUp = context.ReadPixels();
  std::vector<uint8_t> topDown(bottomUp.size());
  const size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(&bottomUp[static_cast<size_t>(h - 1 - y) * row], row, &topDown[static_cast<size_t>(y) * row]);
  // Opaque picture: the clear colour's alpha is 0.
  for (size_t i = 3; i < topDown.size(); i += 4) topDown[i] = 255;
  std::vector<uint8_t> png;
  if (!mirvex::EncodePng(topDown.data(), w, h, 4, png)) return false;
  mirvex::SafeFileWriter writer;
  return writer.Open(path) && writer.Write(png.data(), png.size()) && writer.Commit();
}

int Render(const std::string& language, int width, int height, const std::string& out,
           const std::vector<std::string>& files, const std::string& settings) {
  mirvex::OffscreenGlContext context;
  if (!context.Create(width, height) || !context.MakeCurrent()) {
    std::fputs("mirvex-probe: no offscreen OpenGL context\n", stderr);
    return 1;
  }
  CGraphDrawCore core;
  core.SetLanguageName(language);
  core.Render.Context = &context;
  // What a new draw view does: camera preset, lighting, capabilities, fonts.
  core.View.SetPresetView(0);
  core.InitLighting();
  core.CheckGlVersion();
  core.InitFontNames();
  int status = 0;
  for (const std::string& path : files) {
    std::vector<std::string> messages;
    const bool ok = core.LoadDataFile(path, &messages, false);
    const ShapeDataNode* node = ok ? core.GetDataAt(core.GetDataCount() - 1) : nullptr;
    if (node) {
      PrintDataSet(path, node->Data, true, messages);
    } else {
      CShapeData empty;
      PrintDataSet(path, empty, false, messages);
      status = 1;
    }
  }
  if (!settings.empty()) {
    // As an open of a settings file: onto the loaded data, or into the empty
    // graph with the data files it names.
    std::vector<std::string> messages;
    const bool ok = core.LoadSettingFile(-1, settings, &messages);
    PrintLine("settings", ok ? "ok" : "failed");
    for (const std::string& m : messages) PrintLine("message", m);
    if (!ok) status = 1;
  }
  core.View.SetWindowSize(width, height, core.View.HoldScaleFlg);
  auto start = std::chrono::steady_clock::now();
  core.RebuildDisplayLists();
  const double buildMs = MillisecondsSince(start);
  core.SetViewport(width, height);
  start = std::chrono::steady_clock::now();
  core.RenderScene();
  const double firstMs = MillisecondsSince(start);
  if (!WritePng(context, out)) {
    std::fprintf(stderr, "mirvex-probe: can't write %s\n", out.c_str());
    status = 1;
  }
  std::vector<double> frames;
  for (int i = 0; i < 10; ++i) {
    start = std::chrono::steady_clock::now();
    core.RenderScene();
    frames.push_back(MillisecondsSince(start));
  }
  std::sort(frames.begin(), frames.end());
  if (core.TakeCreationError()) PrintLine("message", "Graph Creation Error");
  if (core.TakeDisplayError()) PrintLine("message", "Graph Display Error");
  PrintLine("build_lists_ms", mirvex::FormatC("%.3f", buildMs));
  PrintLine("first_frame_ms", mirvex::FormatC("%.3f", firstMs));
  PrintLine("frame_ms", mirvex::FormatC("%.3f", (frames[4] + frames[5]) / 2));
  core.ReleaseAll();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  // The language name chooses the language of the readers' messages.
  std::string language = "English";
  std::string settings;
  bool render = false;
  int width = 0, height = 0;
  std::string out, saveTo;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--language") == 0) {
      if (++i >= argc) return Usage();
      language = argv[i];
    } else if (std::strcmp(argv[i], "--settings") == 0) {
      if (++i >= argc) return Usage();
      settings = argv[i];
    } else if (std::strcmp(argv[i], "--save") == 0) {
      if (++i >= argc) return Usage();
      saveTo = argv[i];
    } else if (std::strcmp(argv[i], "--render") == 0) {
      if (i + 2 >= argc || !ParseSize(argv[i + 1], width, height)) return Usage();
      out = argv[i + 2];
      render = true;
      i += 2;
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty() && !(render && !settings.empty())) return Usage();
  if (render) return Render(language, width, height, out, files, settings);
  if (!saveTo.empty()) return Save(language, settings, saveTo, files);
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
        std::vector<std::string> settingMessages;
        ok = core.LoadSettingFile(-1, settings, &settingMessages);
        PrintLine("settings", ok ? "ok" : "failed");
        for (const std::string& m : settingMessages) PrintLine("message", m);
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
