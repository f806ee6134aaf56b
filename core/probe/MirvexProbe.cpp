// mirvex-probe [--settings SETTINGS] FILE...: loads each file into a data set
// through the import dispatch, as the program's open command does, applies
// the settings file when one is given, and prints what it holds as
// "key: value" lines, with the time of each stage of the load and the peak
// memory. An own document opens into a graph of its own and gives one block
// per data set it holds. Exit status 1 when any load fails.
//
// mirvex-probe [--settings SETTINGS] --save OUT [--binary] FILE...: opens the
// files into one graph and saves it to OUT by its extension as the program's
// save command for it would (".mirvex" with --binary: the binary document;
// ".MirvexSetting" and ".txt": the settings file of every data set; ".csv":
// the first data set's table with its settings; a picture extension: the
// picture of a new window; ".glb": the 3-D model, with the export dialog's
// presets, and what the model holds); an extension the program does not
// write is refused; a failed save prints its reason as a message and exits 1.
//
// mirvex-probe [--settings SETTINGS] --render WIDTHxHEIGHT OUT.png FILE...:
// loads the files into one graph as the program does, applies the settings
// file as its open does (without files, into the empty graph with the data
// files it names), draws it offscreen as a new window of that size would,
// writes the picture and prints the build, first-frame and steady frame
// times after the usual lines. --view-section TYPE,SIDE[,POSITION] cuts the
// drawn graph as the view section does (types 0 X, 1 Y, 2 Z, 4 custom plane,
// 5 to 7 turning about X, Y, Z; side 0 keeps the values below the position;
// without a position the cut lies in the middle of its range) and shows the
// data on the kept side with the cut lines. With --image-sequence FOLDER or
// --video OUT.avi it then records one pass of the animation (--animation
// MODE INTERVAL: the step mode 0 to 3 and the timer interval) as the
// program's Save Image and Save Video commands do, and prints the frames
// written.
//
// --select DATA:POINT (repeatable) selects point POINT of the first mesh of
// data set DATA (0-based, in load order) after the files are loaded, as a
// pick in point-select mode does; --save and --render then keep and show
// the selected points (a document's own selected points come first), and
// the number of selected points is printed.
//
// Drawing needs OSMesa, whose LLVM takes a tenth of a second to load at every
// start: mirvex-probe links no GL context and runs --render and the saves of
// pictures through its sibling mirvex-probe-gl, the same program built with
// MIRVEX_PROBE_DRAWS and OSMesa.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/AnimationController.h"
#include "core/CGraphDrawCore.h"
#include "import/FileFormats.h"
#include "util/StringHelpers.h"
#include "util/ValueRange.h"
#include "util/WorkerThreads.h"
#include "platform/ImageCodec.h"
#include "platform/NumberText.h"
#include "platform/ProcessMemory.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemError.h"
#if MIRVEX_PROBE_DRAWS
#include "platform/offscreen/OffscreenGlContext.h"
#endif
#include "util/StringHelpers.h"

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
    // Millions of elements: the small type codes every reader writes are
    // counted in a table per part, on every thread (the last slot counts the
    // other codes, counted apart when there are any).
    const std::vector<ElementRecord>& records = entity->Model.Elements;
    const int64_t count = static_cast<int64_t>(records.size());
    const int64_t parts = mirvex::ChunkCount(count, int64_t(1) << 18);
    std::vector<std::array<long long, 65>> byCode(static_cast<size_t>(parts));
    mirvex::ParallelParts(count, parts, [&](int64_t part, int64_t first, int64_t last) {
      std::array<long long, 65>& table = byCode[static_cast<size_t>(part)];
      table.fill(0);
      for (int64_t i = first; i < last; ++i) {
        const int32_t type = records[static_cast<size_t>(i)].Type;
        ++table[type >= 0 && type < 64 ? static_cast<size_t>(type) : 64];
      }
    });
    long long others = 0;
    for (const std::array<long long, 65>& table : byCode) {
      for (int type = 0; type < 64; ++type)
        if (table[static_cast<size_t>(type)]) elements[type] += table[static_cast<size_t>(type)];
      others += table[64];
    }
    if (others > 0)
      for (const ElementRecord& e : records)
        if (e.Type < 0 || e.Type >= 64) ++elements[e.Type];
  }
  PrintLine("points", std::to_string(points));
  for (const auto& [type, count] : elements) PrintLine("elements", std::to_string(type) + " " + std::to_string(count));
  const double* b = meshes.BoundingBox;
  PrintLine("bbox", G9(b[0]) + " " + G9(b[2]) + " " + G9(b[4]) + " " + G9(b[1]) + " " + G9(b[3]) + " " + G9(b[5]));
  for (CGeometry* entity : meshes.Entities) {
    if (!entity) continue;
    for (DataArray& array : entity->Model.DataArrays.Items) {
      const bool colour =
          array.Kind == kArrayColour && array.Components >= 3 && array.ValueCount > 0 &&
          array.Values.size() >= static_cast<size_t>(array.ValueCount) * static_cast<size_t>(array.Components);
      // A colour array's range is its own pass below; the value range would
      // be a second one over as many values.
      if (!colour) array.UpdateRange();
      double lo = array.ValueMin, hi = array.ValueMax;
      if (colour) {
        // A colour array has no value of its own: the range of its red,
        // green and blue components, from the first on.
        const double* values = array.Values.data();
        const int64_t stride = array.Components;
        const int64_t parts = mirvex::ChunkCount(array.ValueCount, int64_t(1) << 16);
        std::vector<mirvex::ValueRange> ranges(static_cast<size_t>(parts));
        mirvex::ParallelParts(array.ValueCount, parts, [&](int64_t part, int64_t first, int64_t last) {
          mirvex::ValueRange& range = ranges[static_cast<size_t>(part)];
          for (const double* row = values + first * stride; row < values + last * stride; row += stride)
            for (int c = 0; c < 3; ++c) range.Add(row[c]);
        });
        mirvex::ValueRange all;
        for (const mirvex::ValueRange& range : ranges) all.Add(range);
        lo = hi = values[0];  // a NaN first value stays, as in a loop of std::min
        if (values[0] == values[0]) {
          lo = all.Low;
          hi = all.High;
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

// What a 3-D model export wrote: parts, triangles, line segments and the box
// of every position (x, y, z minimum, then maximum).
void PrintModelSummary(const ModelPartSummary& s) {
  PrintLine("model_parts", std::to_string(s.Parts));
  PrintLine("model_triangles", std::to_string(s.Triangles));
  PrintLine("model_segments", std::to_string(s.Segments));
  std::string box;
  for (int k = 0; k < 6; ++k) box += (k ? " " : "") + G9(s.Box[k]);
  PrintLine("model_bbox", box);
}

// What the program's save commands write for an extension: the Save
// command's document and mesh kinds, Save Image's pictures, Save Graph
// Data's table, Save Settings File's two forms and the 3-D model.
enum class SaveKind { None, Graph, Picture, DataTable, Settings, Model };
constexpr char kSettingTextExtension[] = ".txt";

SaveKind SaveKindOf(const std::string& ext) {
  if (ext == kSettingTextExtension) return SaveKind::Settings;
  if (CGraphDrawCore::IsGraphFileFormat(ext)) return SaveKind::Graph;
  const FileFormat* format = FindFileFormat(ext);
  if (!format) return SaveKind::None;
  if (format->Id == FileFormatId::Table) return SaveKind::DataTable;
  switch (format->Kind) {
    case FileKind::Picture: return SaveKind::Picture;
    case FileKind::Settings: return SaveKind::Settings;
    case FileKind::Model: return SaveKind::Model;
    default: return SaveKind::None;
  }
}

// The extensions saved, in the format table's order, then the settings text.
std::string SaveExtensions() {
  std::string list;
  for (const FileFormat& format : FileFormats())
    for (const char* ext : format.Extensions)
      if (ext && SaveKindOf(ext) != SaveKind::None) list += std::string(list.empty() ? "" : ", ") + ext;
  return list + ", " + kSettingTextExtension;
}

#if MIRVEX_PROBE_DRAWS
// Save Image of a new window of the graph's size: drawn offscreen, saved by
// the picture save in the format of the extension.
bool SavePicture(CGraphDrawCore& core, const std::string& out, std::vector<std::string>& messages) {
  core.PrepareFirstFrame();
  const int width = core.View.WindowWidth, height = core.View.WindowHeight;
  // The size may come from a settings file: no larger than a screen can be.
  constexpr int kLargestSide = 16384;
  if (width > kLargestSide || height > kLargestSide) {
    messages.push_back("Can't save " + GetFileName(out) + ": the window size " + std::to_string(width) + " x " +
                       std::to_string(height) + " is larger than a picture can be.");
    return false;
  }
  mirvex::OffscreenGlContext context;
  if (!context.Create(width, height) || !context.MakeCurrent()) {
    messages.push_back("Can't save " + GetFileName(out) + ": " +
                       (context.OutOfMemory() ? "not enough memory." : "no offscreen OpenGL context."));
    return false;
  }
  core.Render.Context = &context;
  core.InitLighting();
  core.CheckGlVersion();
  core.InitFontNames();
  core.RebuildDisplayLists();
  core.SetViewport(width, height);
  // A data set left out of the drawing for want of memory is no picture of
  // the graph.
  const bool saved = !core.TakeOutOfMemory() ? core.SaveImageFile(out, &messages) : false;
  if (!saved && messages.empty()) messages.push_back("Can't save " + GetFileName(out) + ": not enough memory.");
  core.ReleaseAll();
  core.Render.Context = nullptr;
  return saved;
}
#endif

// The points of --select, in the order given.
std::vector<std::pair<int, int>> gSelections;

bool ParseSelection(const char* text) {
  int data = 0, point = 0, used = 0;
  if (std::sscanf(text, "%d:%d%n", &data, &point, &used) != 2 || text[used] != '\0') return false;
  gSelections.emplace_back(data, point);
  return true;
}

// Selects the points of --select; one that does not exist is reported.
int ApplySelections(CGraphDrawCore& core) {
  int status = 0;
  for (const auto& [data, point] : gSelections) {
    std::vector<std::string> messages;
    if (!core.OnPointPicked(data, 0, point, false, &messages)) {
      if (messages.empty()) messages.push_back("no point " + std::to_string(point) + " in data set " + std::to_string(data));
      for (const std::string& m : messages) PrintLine("message", m);
      status = 1;
    }
  }
  PrintLine("selected_points", std::to_string(core.ActivePointList().Count()));
  return status;
}

// Loads the files into one graph as the program opens them (own documents
// included), applies the settings file, and saves the graph to `out` by its
// extension as the program's save command for it would; an extension the
// program does not write is refused.
int Save(mirvex::Language language, const std::string& settings, const std::string& out, bool binary,
         const std::vector<std::string>& files) {
  CGraphDrawCore core;
  core.SetLanguage(language);
  // A picture is taken as a new window shows the graph.
  if (SaveKindOf(GetLowerExtension(out)) == SaveKind::Picture) core.View.SetPresetView(0);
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
  status |= ApplySelections(core);
  std::vector<std::string> messages;
  bool saved = false;
  const std::string ext = GetLowerExtension(out);
  const SaveKind kind = SaveKindOf(ext);
  if (kind == SaveKind::None) {
    messages.push_back("Can't save " + GetFileName(out) + ": the program writes no file of this extension (" +
                       SaveExtensions() + ").");
  } else if (kind == SaveKind::Picture) {
#if MIRVEX_PROBE_DRAWS
    saved = SavePicture(core, out, messages);
#endif
  } else if (kind == SaveKind::DataTable) {
    // Save Graph Data: the first data set as its table with its settings.
    saved = core.SaveShapeDataFile(0, out, true, &messages);
    if (!saved && messages.empty())
      messages.push_back("Can't save " + GetFileName(out) + ": the graph holds no data.");
  } else if (ext == ".glb") {
    // The model export dialog's presets: axes as the graph shows its triad.
    ModelExportSettings model;
    model.AxesOutput = core.Axis.DrawFlg;
    ModelPartSummary summary;
    saved = core.SaveGlbFile(out, model.ToList(), &messages, &summary);
    if (saved) PrintModelSummary(summary);
  } else if (kind == SaveKind::Settings) {
    // A settings file name saves the settings of every data set.
    saved = core.SaveSettingFile(-1, out, &messages);
  } else {
    saved = core.SaveGraphFile(out, binary, &messages);
  }
  for (const std::string& m : messages) PrintLine("message", m);
  PrintLine("saved", saved ? "ok" : "failed");
  return saved ? status : 1;
}

// An image sequence or a video of the rendered graph's animation.
struct AnimationRequest {
  int Mode = 3;
  int Interval = 5;
  std::string Folder;
  std::string Video;
  bool Wanted() const { return !Folder.empty() || !Video.empty(); }
};

// An own document opened as the program opens it: one block per data set,
// the document's messages with the first.
int ProbeDocument(mirvex::Language language, const std::string& path) {
  CGraphDrawCore core;
  core.SetLanguage(language);
  std::vector<std::string> messages;
  mirvex::ResetPeakMemory();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = core.LoadDataFile(path, &messages, false) && core.GetDataCount() > 0;
  const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!ok) {
    CShapeData empty;
    PrintDataSet(path, empty, false, messages);
    return 1;
  }
  PrintLine("data_sets", std::to_string(core.GetDataCount()));
  for (int i = 0; i < core.GetDataCount(); ++i)
    PrintDataSet(path, core.GetDataAt(i)->Data, true, i == 0 ? messages : std::vector<std::string>());
  PrintTimes(StageTimes(), totalMs);
  return 0;
}

// The usage on stderr (exit status 2), or on stdout when asked for with
// --help (status 0).
int Usage(bool asked = false) {
  std::fputs("usage: mirvex-probe [--language English|Japanese] [--settings FILE] FILE...\n"
             "       mirvex-probe [--language English|Japanese] [--settings FILE] --save OUT [--binary] FILE...\n"
             "       mirvex-probe [--language English|Japanese] [--settings FILE] --render WIDTHxHEIGHT OUT.png\n"
             "                    [--view-section TYPE,SIDE[,POSITION]] FILE...\n"
             "       mirvex-probe [--settings FILE] [--animation MODE INTERVAL] --render WIDTHxHEIGHT OUT.png\n"
             "                    (--image-sequence FOLDER | --video OUT.avi) FILE...\n"
             "       --save and --render take [--select DATA:POINT]... (selected points)\n"
             "       mirvex-probe --help\n",
             asked ? stdout : stderr);
  return asked ? 0 : 2;
}

[[maybe_unused]] double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool ParseSize(const char* text, int& width, int& height) {
  char tail = 0;
  if (std::sscanf(text, "%dx%d%c", &width, &height, &tail) != 2) return false;
  return width >= 1 && height >= 1 && width <= 16384 && height <= 16384;
}

// The view section of --view-section.
struct ViewSectionRequest {
  bool On = false;
  int Type = 0;
  int Side = 0;
  bool HasPosition = false;
  double Position = 0.0;
};

bool ParseViewSection(const char* text, ViewSectionRequest& request) {
  int used = 0;
  if (std::sscanf(text, "%d,%d%n", &request.Type, &request.Side, &used) != 2) return false;
  const char* rest = text + used;
  if (*rest == ',') {
    char tail = 0;
    if (std::sscanf(rest + 1, "%lf%c", &request.Position, &tail) != 1) return false;
    request.HasPosition = true;
  } else if (*rest) {
    return false;
  }
  request.On = true;
  const bool knownType = request.Type >= 0 && request.Type <= 7 && request.Type != 3;
  return knownType && (request.Side == 0 || request.Side == 1) && std::isfinite(request.Position);
}

#if MIRVEX_PROBE_DRAWS
// Switches the view section on as its pane does, after a rebuild put the
// positions in the middle of their ranges.
void ApplyViewSection(CGraphDrawCore& core, const ViewSectionRequest& request) {
  ViewSectionSetting& s = core.ViewSection;
  s.OnFlg = true;
  s.DataDisplayFlg = true;
  s.SectionType = request.Type;
  s.Side = request.Side;
  s.SelectClipPlane();
  if (request.HasPosition) s.GetSectionRange(request.Type).Position = request.Position;
  core.BuildSections();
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

// What the view's timer does while an image sequence or a video records one
// pass: ticks until the animation stops. Prints the frames written.
int RecordAnimation(CGraphDrawCore& core, const AnimationRequest& request) {
  AnimationController animation;
  animation.Mode = request.Mode;
  animation.Interval = request.Interval;
  if (!request.Folder.empty()) {
    animation.StartImageSequence(core, request.Folder);
  } else if (animation.Recorder.Start(request.Video, animation, core)) {
    animation.VideoFlg = true;
    animation.Play();
  } else {
    PrintLine("animation", "failed");
    PrintLine("message", "Save Animation Error: " + animation.Recorder.Error);
    return 1;
  }
  bool ok = true;
  // A pass has at most as many steps as positions, each Interval + 1 ticks.
  const long long ticks = (static_cast<long long>(animation.CountPositions(core)) + 2) *
                          (std::max(animation.Interval, 0) + 1);
  for (long long t = 0; animation.Playing && t < ticks; ++t) {
    if (animation.TimerTick(core) == AnimationController::TickResult::SaveFailed) ok = false;
  }
  if (!request.Folder.empty()) {
    PrintLine("frames", std::to_string(animation.FrameNumber - 1));
  } else {
    PrintLine("frames", std::to_string(animation.Recorder.FrameIndex));
    PrintLine("rate", std::to_string(animation.Recorder.Rate));
    if (!animation.Recorder.Close()) ok = false;
  }
  if (!ok) {
    const std::string reason = request.Folder.empty() ? ": " + animation.Recorder.Error : std::string();
    PrintLine("message", "Save Error" + reason);
  }
  PrintLine("animation", ok ? "ok" : "failed");
  return ok ? 0 : 1;
}

int Render(mirvex::Language language, int width, int height, const std::string& out,
           const std::vector<std::string>& files, const std::string& settings, const ViewSectionRequest& cut,
           const AnimationRequest& animation) {
  mirvex::OffscreenGlContext context;
  if (!context.Create(width, height) || !context.MakeCurrent()) {
    std::fputs(context.OutOfMemory() ? "mirvex-probe: not enough memory\n" : "mirvex-probe: no offscreen OpenGL context\n",
               stderr);
    return 1;
  }
  CGraphDrawCore core;
  core.SetLanguage(language);
  core.Render.Context = &context;
  // What a new draw view does: camera preset, lighting, capabilities, fonts.
  core.View.SetPresetView(0);
  core.InitLighting();
  core.CheckGlVersion();
  core.InitFontNames();
  int status = 0;
  // What the user waits for: from the start of the load to the end of the
  // first frame.
  const auto pictureStart = std::chrono::steady_clock::now();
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
    // The background and scale-plane pictures it names, also beside it.
    if (ok) core.ReloadImages(settings);
  }
  const double loadedPeak = mirvex::PeakMemoryMiB();
  core.View.SetWindowSize(width, height, core.View.HoldScaleFlg);
  status |= ApplySelections(core);
  auto start = std::chrono::steady_clock::now();
  core.RebuildDisplayLists();
  if (cut.On) ApplyViewSection(core, cut);
  const double buildMs = MillisecondsSince(start);
  core.SetViewport(width, height);
  start = std::chrono::steady_clock::now();
  core.RenderScene();
  const double firstMs = MillisecondsSince(start);
  const double pictureMs = MillisecondsSince(pictureStart);
  // Lists or a frame left undrawn for want of memory make no picture.
  if (core.TakeOutOfMemory()) {
    std::fputs("mirvex-probe: not enough memory\n", stderr);
    core.ReleaseAll();
    return 1;
  }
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
  if (core.TakeSectionError()) PrintLine("message", "Section Creation Error");
  PrintLine("build_lists_ms", mirvex::FormatC("%.3f", buildMs));
  PrintLine("first_frame_ms", mirvex::FormatC("%.3f", firstMs));
  PrintLine("frame_ms", mirvex::FormatC("%.3f", (frames[4] + frames[5]) / 2));
  PrintLine("picture_ms", mirvex::FormatC("%.3f", pictureMs));
  PrintLine("loaded_peak_mib", mirvex::FormatC("%.1f", loadedPeak));
  PrintLine("peak_mib", mirvex::FormatC("%.1f", mirvex::PeakMemoryMiB()));
  if (animation.Wanted() && RecordAnimation(core, animation) != 0) status = 1;
  core.ReleaseAll();
  return status;
}
#else
// Runs mirvex-probe-gl, beside this program, with the same arguments.
int RunDrawingProbe(char** argv) {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) {
    std::fprintf(stderr, "mirvex-probe: can't find its own folder: %s\n", std::strerror(errno));
    return 1;
  }
  path.resize(static_cast<size_t>(n));
  path = path.substr(0, path.rfind('/') + 1) + "mirvex-probe-gl";
  std::fflush(stdout);
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "mirvex-probe: can't run %s: %s\n", path.c_str(), std::strerror(errno));
  return 1;
}
#endif

// The probe's exit: output flushed, the last graph left to the system; its
// destructors would only spend milliseconds freeing a gigabyte of data.
[[noreturn]] void Exit(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  // The language name chooses the language of the readers' messages.
  mirvex::Language language = mirvex::Language::English;
  std::string settings;
  bool render = false, binary = false;
  int width = 0, height = 0;
  std::string out, saveTo;
  AnimationRequest animation;
  ViewSectionRequest cut;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return Usage(true);
    } else if (std::strcmp(argv[i], "--language") == 0) {
      if (++i >= argc) return Usage();
      language = mirvex::LanguageOfName(argv[i]);
      mirvex::SetSystemErrorLanguage(language);
    } else if (std::strcmp(argv[i], "--settings") == 0) {
      if (++i >= argc) return Usage();
      settings = argv[i];
    } else if (std::strcmp(argv[i], "--save") == 0) {
      if (++i >= argc) return Usage();
      saveTo = argv[i];
    } else if (std::strcmp(argv[i], "--animation") == 0) {
      if (i + 2 >= argc) return Usage();
      animation.Mode = std::atoi(argv[i + 1]);
      animation.Interval = std::atoi(argv[i + 2]);
      i += 2;
    } else if (std::strcmp(argv[i], "--image-sequence") == 0) {
      if (++i >= argc) return Usage();
      animation.Folder = argv[i];
    } else if (std::strcmp(argv[i], "--video") == 0) {
      if (++i >= argc) return Usage();
      animation.Video = argv[i];
    } else if (std::strcmp(argv[i], "--binary") == 0) {
      binary = true;
    } else if (std::strcmp(argv[i], "--render") == 0) {
      if (i + 2 >= argc || !ParseSize(argv[i + 1], width, height)) return Usage();
      out = argv[i + 2];
      render = true;
      i += 2;
    } else if (std::strcmp(argv[i], "--select") == 0) {
      if (++i >= argc || !ParseSelection(argv[i])) return Usage();
    } else if (std::strcmp(argv[i], "--view-section") == 0) {
      if (++i >= argc || !ParseViewSection(argv[i], cut)) return Usage();
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty() && !(render && !settings.empty())) return Usage();
  if (animation.Wanted() && (!render || (!animation.Folder.empty() && !animation.Video.empty()))) return Usage();
  if (cut.On && !render) return Usage();
#if MIRVEX_PROBE_DRAWS
  if (render) return Render(language, width, height, out, files, settings, cut, animation);
#else
  if (render || (!saveTo.empty() && SaveKindOf(GetLowerExtension(saveTo)) == SaveKind::Picture))
    return RunDrawingProbe(argv);
#endif
  if (!saveTo.empty()) return Save(language, settings, saveTo, binary, files);
  int status = 0;
  // Each file's graph goes before the next loads (its peak memory is its
  // own); the last one stays to the exit.
  std::unique_ptr<CGraphDrawCore> graph;
  for (const std::string& path : files) {
    if (GetLowerExtension(path) == ".mirvex") {
      status |= ProbeDocument(language, path);
      continue;
    }
    graph.reset();
    graph = std::make_unique<CGraphDrawCore>();
    CGraphDrawCore& core = *graph;
    core.SetLanguage(language);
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
  Exit(status);
}
