// Frame rendering and display-list rebuilds of the graph core, and the
// OpenGL capability and font services. Frames only call prebuilt lists; the
// lists are built by RebuildDisplayLists and ApplyChangedSettings.
#include <GL/gl.h>

#include <cctype>
#include <exception>
#include <new>

#include "CGraphDrawCore.h"
#include "platform/ImageCodec.h"
#include "platform/ProcessMemory.h"
#include "resources/UiResources.h"
#include "render/CGeometry_ViewSectionDraw.h"
#include "render/ContourScale.h"
#include "render/ListMemory.h"

// Draws the frames of the graph and rebuilds the lists they use when data or settings change; an
// OpenGL context must be current for both. RebuildDisplayLists redoes everything,
// ApplyChangedSettings only what the codes in ChangedSettings touch, and both update the scales
// before the lists that depend on them. BuildSections skips its work while its inputs are
// unchanged. Failures are caught here and wait in flags that the Take methods hand out and clear.
// The GraphDrawState passed to the drawing code points into this object, so it must not outlive
// it.
GraphDrawState CGraphDrawCore::GetDrawState() const {
  GraphDrawState state;
  state.Axes = AxisScales;
  state.Section = &ViewSection;
  state.View = &View;
  state.FlatAxisCount = FlatAxisCount;
  state.SameDataScaleFlg = SameDataScaleFlg;
  state.Text = &TextContext;
  state.BackColor = BackColor;
  return state;
}

// Sets the fixed state for materials, lights and depth. The background colour is passed to OpenGL
// here, so a new BackColor shows after the next call.
void CGraphDrawCore::InitLighting() {
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
  // The last component of 0 makes this a direction and not a point: the light falls in parallel
  // along the z axis.
  const GLfloat position[4] = {0.0f, 0.0f, 10.0f, 0.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  // Lights back faces with the reversed normal, so open surfaces are not dark from behind.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glClearColor(static_cast<GLclampf>(BackColor[0]), static_cast<GLclampf>(BackColor[1]),
               static_cast<GLclampf>(BackColor[2]), 0.0f);
  glClearDepth(1.0);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_AUTO_NORMAL);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void CGraphDrawCore::SetViewport(int width, int height) {
  // glViewport rejects negative sizes.
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  const double f = Render.DpiFactor;
  const GLsizei w = static_cast<GLsizei>(width * f);
  const GLsizei h = static_cast<GLsizei>(height * f);
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The triad adds to the depth so that a large one is not clipped. Example: View.Scale 100, triad
  // size 60 and a DPI factor of 1.5 give (3 + 3 + 1) * 1.5 = 10.5 in front and behind.
  const float triadSize = static_cast<float>(Axis.Size);
  // The graph is drawn f times as large in depth as in width: the depth
  // range with it.
  const float depth =
      (static_cast<float>(View.Scale) / 100.0f * 3.0f + triadSize / 100.0f * 5.0f + 1.0f) * static_cast<float>(f);
  // One unit is 200 device pixels: 800 wide at a factor of 1.5 gives w = 1200 and hw = 3, so x
  // runs from -3 to 3.
  const float hw = static_cast<float>(w) / 400.0f;
  const float hh = static_cast<float>(h) / 400.0f;
  glOrtho(-hw, hw, -hh, hh, -depth, depth);
  // RenderScene loads the identity without choosing a matrix, so the model-view matrix must be the
  // current one on return.
  glMatrixMode(GL_MODELVIEW);
  // Kept without the DPI factor, because callers pass these values back in and the factor would
  // otherwise be applied twice.
  WindowWidth = width;
  WindowHeight = height;
}

bool CGraphDrawCore::HasDrawableGroups() const { return !chain_.empty() && Groups.GetCount() > 0; }

// Draws opaque data first, then tools, axes and markers, then translucent parts that blend over
// them, and finally title, legends and triad. No exception leaves the method; a failed frame is
// noted in displayError_.
void CGraphDrawCore::RenderScene() {
  try {
    // The driver does not survive an allocation that fails: under a cap of
    // the address space that leaves it less than a frame's reserve, no
    // frame is tried.
    if (mirvex::AddressSpaceLeftBytes() < mirvex::kDriverFrameReserveBytes) throw std::bad_alloc();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (sectionsRequested_) {
      // Cleared before the cut, so a request is served once even when the cut fails. BuildSections
      // catches its own errors and reports them through sectionErrorPending_.
      sectionsRequested_ = false;
      BuildSections();
      // A cut that fails at every step of an animation is reported once.
      if (sectionErrorPending_) {
        sectionErrorPending_ = false;
        sectionFrameError_.Fail();
      } else {
        sectionFrameError_.Succeed();
      }
    }
    if (HasDrawableGroups()) {
      const GraphDrawState state = GetDrawState();
      const bool dragging = View.DragMode != 0;
      DrawBackDecorations();
      // Used by both passes over the chain, so the opaque and translucent parts of a data set
      // appear or vanish together. A hidden group hides its members whatever their own flag says.
      auto drawn = [&](const CShapeData& data) {
        return Groups.IsValidIndex(data.GroupIndex) && Groups.Entries[static_cast<size_t>(data.GroupIndex)].DrawFlg &&
               data.GetDrawFlg();
      };
      for (const std::unique_ptr<ShapeDataNode>& node : chain_) {
        const CShapeData& data = node->Data;
        if (!drawn(data)) continue;
        // During a drag the simplified lists stand in for the data set. One without such lists is
        // drawn in full even then.
        if (dragging && !data.Draw.SimpleDraw.Lists.empty())
          data.Draw.SimpleDraw.Draw(Render, state);
        else
          data.Draw.DrawGraph(Render, state);
      }
      if (View.Revision() != drawnViewRevision_) {
        // The markers and labels follow the new view.
        CancelSelectTools();
        ScaleAxes.BuildLists(Render, TextContext, View, AxisScales, ScalePlanes, false);
        // Stored after the lists are built: if building throws, the revision still differs and the
        // next frame tries again.
        drawnViewRevision_ = View.Revision();
      }
      DrawSelectTools();
      DrawMiddleDecorations();
      // Markers, leader lines and labels of the point selections, after the
      // axes.
      BuildSelectLists();
      DrawSelectMarkers();
      for (const std::unique_ptr<ShapeDataNode>& node : chain_) {
        const CShapeData& data = node->Data;
        if (!drawn(data)) continue;
        // A data set shown simplified gets no translucent pass, which would lay its full surfaces
        // over the simple shape.
        if (dragging && !data.Draw.SimpleDraw.Lists.empty()) continue;
        data.Draw.DrawTranslucent(Render, state);
      }
      Title.Draw(Render, View);
      LegendViewState legendView;
      legendView.WindowWidth = WindowWidth;
      legendView.Scale = View.Scale;
      Legends.Draw(Render.DpiFactor, legendView);
      Axis.Draw(Render, state, WindowWidth, WindowHeight);
    }
    // Waits until OpenGL has carried out the frame, and only then is it counted as a success.
    glFinish();
    SelectDataReadFlg = false;
    displayError_.Succeed();
  } catch (const std::bad_alloc& error) {
    NoteListFailure(error);
    displayError_.Fail();
  } catch (...) {
    displayError_.Fail();
  }
}

// Builds lists just before they are needed. The dirty flag is cleared after the build, so a build
// that throws is repeated at the next frame.
void CGraphDrawCore::DrawSelectTools() {
  for (CSelectTool& tool : GraphTools) {
    if (tool.ListsDirtyFlg) tool.BuildLists(*this);
    tool.ListsDirtyFlg = false;
    tool.Draw();
  }
  if (GlobalTool.ListsDirtyFlg) GlobalTool.BuildLists(*this);
  GlobalTool.ListsDirtyFlg = false;
  GlobalTool.Draw();
}

bool CGraphDrawCore::TakeDisplayError() { return displayError_.Take(); }

// The tools are ended, but the point selections are only marked for rebuilding and keep their
// points.
void CGraphDrawCore::CancelSelectTools() {
  GlobalTool.Cancel();
  for (CSelectTool& tool : GraphTools) tool.Cancel();
  for (CSelectPointList& list : SelectPoints) list.ListsDirty = true;
}

// ListMemoryError derives from std::bad_alloc but means that a list passed its budget. The cast
// picks it out, so only a real shortage of memory is noted as one.
void CGraphDrawCore::NoteListFailure(const std::bad_alloc& error) {
  if (!dynamic_cast<const ListMemoryError*>(&error)) outOfMemoryPending_ = true;
}

// Reading clears the flag, so each failure is reported once; a second call returns false until the
// next one.
bool CGraphDrawCore::TakeOutOfMemory() {
  const bool pending = outOfMemoryPending_;
  outOfMemoryPending_ = false;
  return pending;
}

bool CGraphDrawCore::TakeCreationError() {
  const bool pending = creationErrorPending_;
  creationErrorPending_ = false;
  return pending;
}

// Builds the lists of one data set and keeps a failure to that data set. The section lines must
// have their positions by now, since those of its group are collected here.
void CGraphDrawCore::BuildDataLists(int index) {
  ShapeDataNode* node = GetDataAt(index);
  if (!node) return;
  CShapeData& data = node->Data;
  // Enters SectionInputs, so the next BuildSections sees a change and cuts again. It counts up
  // even if the build below fails.
  ++dataGeneration_;
  std::vector<SectionLineData> lines;
  SectionLines.GetGroupLines(data.GroupIndex, lines);
  GraphDrawState state = GetDrawState();
  // Points to a local vector, so this state is good only until the method returns.
  state.SectionLines = &lines;
  try {
    data.BuildDrawLists(Render, state, GroupScale(data.GroupIndex));
    // Section lines that would cut more than the budget are left out.
    if (data.Draw.SectionDraw.OverBudgetFlg) creationErrorPending_ = true;
  } catch (const std::bad_alloc& error) {
    // A list past its budget (ListMemoryError), memory of ours that ran out
    // while building, or a list the driver would have too little memory to
    // take: the data set shows nothing, the rebuild goes on and the graph
    // stays usable. Only the last two are "not enough memory".
    data.Draw.DeleteLists();
    data.Draw.DeleteSubLists();
    data.Draw.DeleteTextureArray();
    data.Draw.DeleteTextures();
    creationErrorPending_ = true;
    NoteListFailure(error);
  }
}

// A group is visited only when l equals its legend index, so no group is built twice.
void CGraphDrawCore::RebuildAllDataLists() {
  // Legend by legend, group by group, member by member; data sets of groups
  // whose legend index names no legend are not rebuilt.
  for (int l = 0; l < Legends.GetCount(); ++l) {
    for (const GroupEntry& group : Groups.Entries) {
      if (group.LegendIndex != l) continue;
      for (int member : group.Members) BuildDataLists(member);
    }
  }
}

// When nothing is coloured by value the legends lose their lists. Otherwise the bars are rebuilt
// from the current scales, which must be up to date.
void CGraphDrawCore::RebuildLegendLists() {
  if (!UsesContourColours()) {
    Legends.DeleteLists();
    return;
  }
  for (ContourLegend& legend : Legends.Legends) {
    if (legend.FrequencyGraphType != 0) {
      // The counts of all members add up in the scale, so they start from zero; without this a
      // second rebuild would double them.
      legend.Scale.ClearFrequencies();
      for (const GroupEntry& group : Groups.Entries) {
        if (Legends.GetLegend(group.LegendIndex) != &legend) continue;
        for (int member : group.Members)
          if (const ShapeDataNode* node = GetDataAt(member)) legend.Scale.CountFrequencies(node->Data.Model);
      }
    }
    legend.BuildContourBarList(Render.DpiFactor, TextContext, true);
  }
}

// The order matters: scales first, then the lists drawn from them, section line positions before
// the data lists that use them, and the view section after the data lists.
void CGraphDrawCore::RebuildDisplayLists() {
  try {
    // A full rebuild covers the single changes still waiting, so they are dropped.
    ChangedSettings.clear();
    if (chain_.empty()) return;
    InitLighting();
    UpdateDrawnScales();
    Axis.BuildList(Render, TextContext, GetDrawState(), true);
    RebuildLegendLists();
    RebuildFrameDecorations();
    // An unfinished window zoom or rotation-centre pick ends; the point
    // selections rebuild their markers at the next frame.
    CancelSelectTools();
    SectionLines.ComputeLinePositions(Render.DpiFactor, AxisScales);
    RebuildAllDataLists();
    BuildSections();
    // The depth range follows the triad size and the view scale, which may have changed with the
    // settings.
    SetViewport(WindowWidth, WindowHeight);
  } catch (const std::bad_alloc& error) {
    creationErrorPending_ = true;
    NoteListFailure(error);
  } catch (...) {
    creationErrorPending_ = true;
  }
}

// The legends' value steps, the axis ranges and the selected data arrays all feed the lists, so
// this precedes any list building in a full rebuild.
void CGraphDrawCore::UpdateDrawnScales() {
  for (ContourLegend& legend : Legends.Legends) legend.Scale.UpdateScale();
  SetupAxisRanges();
  SelectLegendDataArrays();
}

// Does only the work the noted codes call for, in the same order of dependence as a full rebuild.
// messages may be null; picture errors are then not reported.
void CGraphDrawCore::ApplyChangedSettings(std::vector<std::string>* messages) {
  if (chain_.empty() || ChangedSettings.empty()) return;
  auto has = [&](int code) { return ChangedSettings.count(code) != 0; };
  // A picture refused for its size says so (a small file can declare a
  // gigabyte of pixels).
  auto imageError = [&](const ImagePixelBuffer& image) {
    if (!messages) return;
    if (!image.TooLarge) {
      messages->push_back("Image File Error");
      return;
    }
    messages->push_back(mirvex::UiText(Language, "PictureTooLarge",
                                       {image.FileName, std::to_string(mirvex::kMaxPictureSide),
                                        std::to_string(mirvex::kMaxPicturePixels)}));
  };
  try {
    if (has(kChangeBackground) && !BackImage.LoadImageFile(std::string())) imageError(BackImage.Pixels);
    // Adding p to the first code relies on the three plane image codes following one another in
    // the order of ScalePlanes.
    for (int p = 0; p < 3; ++p)
      if (has(kChangeXYPlaneImage + p) && !ScalePlanes[p].LoadImageFile(std::string()))
        imageError(ScalePlanes[p].ImagePixels);
    // Data and group changes count here too, because they can alter which colours are in use and
    // which values the legend covers.
    if (has(kChangeLegend) || has(kChangeData) || has(kChangeGroup)) {
      for (ContourLegend& legend : Legends.Legends) legend.Scale.UpdateScale();
      SelectLegendDataArrays();
      RebuildLegendLists();
    }
    if (has(kChangeScales) || has(kChangePlanes) || has(kChangeXYPlaneImage) || has(kChangeXZPlaneImage) ||
        has(kChangeYZPlaneImage)) {
      SetupAxisRanges();
      RebuildScaleAxes(true);
    }
    // The triad's settings (axis page) and the axes' reverse flags.
    if (has(kChangeAxis) || has(kChangeScales)) Axis.BuildList(Render, TextContext, GetDrawState(), true);
    // Before the data lists, which pick up the computed line positions.
    if (has(kChangeScales) || has(kChangeLegend) || has(kChangeGroup) || has(kChangeData))
      SectionLines.ComputeLinePositions(Render.DpiFactor, AxisScales);
    // The widest change wins, so nothing is built twice: if both the legend and one data set
    // changed, all lists are rebuilt once and the narrower branches are skipped.
    if (has(kChangeScales) || has(kChangeLegend)) {
      RebuildAllDataLists();
    } else if (has(kChangeGroup)) {
      if (Groups.IsValidIndex(EditedGroupIndex))
        for (int member : Groups.Entries[static_cast<size_t>(EditedGroupIndex)].Members) BuildDataLists(member);
    } else if (has(kChangeData)) {
      const ShapeDataNode* node = GetDataAt(EditedDataIndex);
      // A data set outside a valid group is not built, just as RebuildAllDataLists passes over it.
      if (node && Groups.IsValidIndex(node->Data.GroupIndex)) BuildDataLists(EditedDataIndex);
    }
    if (has(kChangeTitle)) Title.Build(Render, TextContext);
    if (has(kChangeMemo)) {
      RebuildMemoOverlays();
      MemoRebuildFlg = true;
    }
    if (has(kChangeDataLabel)) RebuildGraphLabel(EditedDataIndex);
    // As in a full rebuild, whatever changed (the marker and label style of
    // a point-select tool, kChangeSelectMarker + tool).
    CancelSelectTools();
    // Rebuilt data lists took their view-section lines with them.
    BuildSections();
    // Reached only when everything worked. After an exception the codes remain and the next call
    // repeats the work.
    ChangedSettings.clear();
  } catch (...) {
    creationErrorPending_ = true;
  }
}

// Lists as plain numbers what the cut is made to depend on, so that two states can be compared
// with one ==. A new setting that influences the section lines has to be added here, or
// BuildSections will keep the old lines.
std::vector<double> CGraphDrawCore::SectionInputs() const {
  const ViewSectionSetting& s = ViewSection;
  // Only the range of the section type in use counts; editing another type's range causes no new
  // cut.
  const SectionRange& r = s.GetSectionRange(s.SectionType);
  const SectionPlane& plane = s.Record.Plane;
  std::vector<double> in = {static_cast<double>(s.OnFlg), static_cast<double>(s.LineDisplayFlg),
                            static_cast<double>(s.SectionType), r.Position, r.Minimum, r.Maximum,
                            static_cast<double>(s.Record.ColorMode), static_cast<double>(dataGeneration_),
                            static_cast<double>(SameDataScaleFlg), Render.DpiFactor};
  // Each axis adds nine numbers to the ten above, 37 in all.
  for (int i = 0; i < 3; ++i) {
    in.insert(in.end(), {plane.Point0[i], plane.Point1[i], plane.Point2[i], s.Record.CylinderOrigin[i]});
    const ScaleSetting& a = AxisScales[i];
    in.insert(in.end(), {a.ScaleMin, a.ScaleMax, a.DataMin, a.DataMax, static_cast<double>(a.LogScaleFlg)});
  }
  return in;
}

// Cuts every data set whose group has a legend, but only when the inputs differ from those of the
// last successful cut. Errors do not leave the method; they set sectionErrorPending_.
void CGraphDrawCore::BuildSections() {
  if (chain_.empty()) return;
  std::vector<double> inputs = SectionInputs();
  if (inputs == sectionInputs_) return;
  // Emptied during the work: an empty list never equals the current inputs, so a cut that fails
  // halfway is done again at the next call.
  sectionInputs_.clear();
  try {
    const GraphDrawState state = GetDrawState();
    // The clip plane needs the matrix also when no line is drawn.
    if (ViewSection.OnFlg) UpdateViewSectionClipMatrix(ViewSection, state);
    for (int l = 0; l < Legends.GetCount(); ++l) {
      for (size_t g = 0; g < Groups.Entries.size(); ++g) {
        const GroupEntry& group = Groups.Entries[g];
        if (group.LegendIndex != l) continue;
        const ContourScale* scale = GroupScale(static_cast<int>(g));
        for (int member : group.Members) {
          ShapeDataNode* node = GetDataAt(member);
          if (!node) continue;
          CGeometry_ViewSectionDraw& draw = node->Data.Draw.ViewSectionDraw;
          // The old lines go before new ones are built, so a data set that fails shows no outdated
          // cut.
          draw.DeleteLists();
          draw.BuildSectionLists(node->Data.Model.Entities, Render, state, scale, ViewSection);
        }
      }
    }
    sectionInputs_ = std::move(inputs);
  } catch (...) {
    sectionErrorPending_ = true;
  }
}

// Take is called on its own line because || would skip it when the first flag is set, and the
// frame's error would then be reported a second time later.
bool CGraphDrawCore::TakeSectionError() {
  const bool frame = sectionFrameError_.Take();
  const bool pending = sectionErrorPending_ || frame;
  sectionErrorPending_ = false;
  return pending;
}

// True as soon as one data set in the chain has a part coloured by value, which is mode 2 in these
// settings. Hidden data sets count as well. For surfaces and contour lines segment formats are
// left out, but a wire frame in that mode counts for them too.
bool CGraphDrawCore::UsesContourColours() const {
  for (const std::unique_ptr<ShapeDataNode>& node : chain_) {
    const CShapeData& d = node->Data;
    const int kind = d.GetDataKind();
    const bool table = kind == kKindTable || kind == kKindMesh;
    if (table && !IsSegmentFormat(d.FormatType) && (d.Draw.SurfaceType == 2 || d.Draw.ContourLineType == 2))
      return true;
    if (table && d.Draw.WireFrameType == 2) return true;
    if (kind == kKindVectors && d.Draw.VectorDraw.VectorType == 2) return true;
    if (kind == kKindEllipses && d.Draw.EllipseDraw.EllipseType == 2) return true;
    if (kind != kKindColouredPoints && kind != kKindLabelledPoints &&
        (d.Draw.PointDraw.ColorMode == 2 || d.Draw.LineDraw.ColorMode == 2))
      return true;
  }
  return false;
}

// Lists are deleted before the objects that hold their names are dropped; the other way round the
// names would be lost and the lists would stay in the context.
void CGraphDrawCore::ReleaseAll() {
  ReleaseFrameDecorations();
  GlobalTool.DeleteLists();
  for (CSelectTool& tool : GraphTools) tool.DeleteLists();
  for (CSelectPointList& list : SelectPoints) list.DeleteLists();
  Axis.DeleteLists(true);
  Legends.DeleteLists();
  Legends.Legends.clear();
  Groups.Clear();
  SectionLines.Lines.clear();
  SectionLines.GroupLines.clear();
  for (std::unique_ptr<ShapeDataNode>& node : chain_) node->Data.DeleteDisplayLists();
  DeleteAllData();
  // Forgets the last cut, so data loaded later are cut afresh.
  sectionInputs_.clear();
}

// OpenGL 2.0 and later accept textures whose sides are not powers of two. A 1.x version must offer
// sides of at least 8192 instead. So "2.1" passes at once, "1.4" depends on the limit, and an
// empty word or a missing query function gives false.
bool CGraphDrawCore::AllowsFreeTextureSize(const std::string& versionWord, int (*maxTextureSize)()) {
  if (versionWord.empty()) return false;
  if (versionWord[0] != '1') return true;
  return maxTextureSize && maxTextureSize() >= 8192;
}

// Must run with a context current: glGetString returns null without one, the word stays empty and
// the flag is false.
void CGraphDrawCore::CheckGlVersion() {
  const GLubyte* text = glGetString(GL_VERSION);
  std::string word;
  if (text) {
    const char* p = reinterpret_cast<const char*>(text);
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) word += *p++;
  }
  // Only the first word is kept: a string such as "4.6.0 Driver text" gives "4.6.0".
  GlVersion = word;
  // The limit is passed as a function, so OpenGL is asked for it only when the version leaves the
  // question open.
  FreeTextureSizeFlg = AllowsFreeTextureSize(word, [] {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return static_cast<int>(size);
  });
  // Each object that makes textures has its own copy of the flag, so all of them are set together.
  TextContext.FreeTextureSizeFlg = FreeTextureSizeFlg;
  Legends.FreeTextureSizeFlg = FreeTextureSizeFlg;
  BackImage.FreeTextureSizeFlg = FreeTextureSizeFlg;
  for (CScalePlaneDraw& plane : ScalePlanes) plane.FreeTextureSizeFlg = FreeTextureSizeFlg;
  for (ContourLegend& legend : Legends.Legends) legend.Scale.FreeTextureSizeFlg = FreeTextureSizeFlg;
}

// The names come from the system, while the sizes are a fixed list with wider steps towards the
// top.
void CGraphDrawCore::InitFontNames() {
  EnumerateFontNames(FontNames);
  FontSizes = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 36, 40, 44, 48};
}
