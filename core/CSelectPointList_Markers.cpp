// Placing, building and hit-testing the markers and labels of a point list.
#include <cmath>

#include "CGraphDrawCore.h"
#include "CSelectPointList.h"

namespace {

struct ViewFrame {
  double ModelView[16];
  double Zoom;  // the camera's zoom factor
};

// The window's frame (a DPI factor of 1): markers, labels and picks share
// it, and the drawing scales it by the DPI factor (a print).
ViewFrame FrameOf(const CGraphDrawCore& core) {
  ViewFrame f{};
  core.View.GetModelViewMatrix(1.0, f.ModelView);
  f.Zoom = core.View.ViewMatrix[0];
  // The negated test also catches a value that is not a number. Zoom must stay positive because
  // SetLabelOffset and MoveLabel divide by it.
  if (!(f.Zoom > 0.0)) f.Zoom = 1.0;
  return f;
}

// The record's point on the screen, in view units, and in graph space.
void MarkerOnScreen(const CGraphDrawCore& core, const ViewFrame& f, const SelectPointRecord& r, double graph[3],
                    double screen[2]) {
  const double p[3] = {r.X, r.Y, r.Z};
  core.MapToGraphSpace(p, graph);
  const double* m = f.ModelView;
  // The matrix is stored by columns with the translation in 12 to 14. The depth row is not
  // computed, as placing a label needs only x and y.
  screen[0] = m[0] * graph[0] + m[4] * graph[1] + m[8] * graph[2] + m[12];
  screen[1] = m[1] * graph[0] + m[5] * graph[1] + m[9] * graph[2] + m[13];
}

// Where a label's offset is counted from, and how it scales, by type.
void LabelBase(int type, const CGraphDrawCore& core, const ViewFrame& f, const SelectPointRecord& r, double base[2],
               double& scale) {
  double graph[3], screen[2];
  MarkerOnScreen(core, f, r, graph, screen);
  // For types 3 and 5 the stored offset is in graph units and grows with the zoom; for the others
  // it is in view units.
  scale = (type == 3 || type == 5) ? f.Zoom : 1.0;
  switch (type) {
    case 2: case 3:
      // The translation column is where the graph origin lands on the screen, so these labels
      // ignore the position of their marker.
      base[0] = f.ModelView[12];
      base[1] = f.ModelView[13];
      break;
    case 6:
      base[0] = base[1] = 0.0;
      break;
    default:
      base[0] = screen[0];
      base[1] = screen[1];
      break;
  }
}

}  // namespace

void CSelectPointList::GetLabelCenter(int type, const SelectPointRecord& record, const CGraphDrawCore& core,
                                      double center[2]) const {
  const ViewFrame f = FrameOf(core);
  double base[2], scale = 1.0;
  LabelBase(type, core, f, record, base, scale);
  // Type 1 has a fixed place beside the marker and does not read the stored offset.
  if (type == 1) {
    center[0] = base[0] + 0.7;
    center[1] = base[1] + 0.15;
    return;
  }
  center[0] = base[0] + record.LabelOffsetX * scale;
  center[1] = base[1] + record.LabelOffsetY * scale;
}

void CSelectPointList::SetLabelOffset(int type, SelectPointRecord& record, const CGraphDrawCore& core,
                                      const double center[2]) const {
  if (type == 1) {
    // The requested centre is not used for type 1; both offsets just get a fixed value.
    record.LabelOffsetX = record.LabelOffsetY = 0.35;
    return;
  }
  const ViewFrame f = FrameOf(core);
  double base[2], scale = 1.0;
  LabelBase(type, core, f, record, base, scale);
  // This undoes GetLabelCenter for the same view. With type 3 at zoom 2, a centre 1.4 to the right
  // of the base is stored as 0.7 and comes back as 1.4.
  record.LabelOffsetX = (center[0] - base[0]) / scale;
  record.LabelOffsetY = (center[1] - base[1]) / scale;
}

void CSelectPointList::CollectMarkerInputs(const CGraphDrawCore& core, std::vector<SelectMarkerInput>& inputs) const {
  const ViewFrame f = FrameOf(core);
  inputs.resize(records_.size());
  int number = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    const SelectPointRecord& r = records_[i];
    SelectMarkerInput& in = inputs[i];
    MarkerOnScreen(core, f, r, in.Graph, in.Screen);
    GetLabelCenter(MarkerType, r, core, in.LabelCenter);
    in.Lines.clear();
    // Only picked records advance the number, so with the minimum and maximum at the front the
    // third record is still No.1.
    if (r.Kind == SelectPointRecord::kPicked) ++number;
    if (MarkerType == 1) {
      if (LabelNumberDrawFlg)
        in.Number = r.Kind == SelectPointRecord::kMinimum   ? "Minimum"
                    : r.Kind == SelectPointRecord::kMaximum ? "Maximum"
                                                            : std::to_string(number);
    } else if (HasLabel(r)) {
      MakeMarkerLabelText(core, number, r, in.Lines);
    }
  }
}

void CSelectPointList::BuildLists(const CGraphDrawCore& core) {
  ListsDirty = false;
  // Type 1 needs no placing, since its labels do not use offsets. For the rest, offsets must be
  // settled before CollectMarkerInputs reads them.
  if (MarkerType >= 2 && MarkerType <= 6) {
    const double beside[2] = {0.7, 0.15};
    auto placeBeside = [&](size_t i) {
      const ViewFrame f = FrameOf(core);
      double graph[3], screen[2];
      MarkerOnScreen(core, f, records_[i], graph, screen);
      const double center[2] = {screen[0] + beside[0], screen[1] + beside[1]};
      SetLabelOffset(MarkerType, records_[i], core, center);
    };
    // Code 1 follows an append, so the new record is the last one; the labels of the others stay
    // where they were put.
    if (MarkerRebuildState == 1 && !records_.empty()) {
      placeBeside(records_.size() - 1);
    } else if (MarkerRebuildState == 2 && records_.size() > 1) {
      placeBeside(0);
      placeBeside(1);
    } else if (MarkerRebuildState == 3) {
      // Every label keeps its place on the screen.
      for (SelectPointRecord& r : records_) {
        double center[2];
        // The centre is worked out under the old type and stored under the new one in the same
        // view, which is what keeps the label still.
        GetLabelCenter(PreviousMarkerType, r, core, center);
        SetLabelOffset(MarkerType, r, core, center);
      }
    }
  }
  // Clearing the code stops the next build from placing the same labels again and undoing a drag.
  MarkerRebuildState = 0;
  std::vector<SelectMarkerInput> inputs;
  CollectMarkerInputs(core, inputs);
  std::vector<double> widths, heights;
  Markers.Build(*this, inputs, core.View, core.Render.DpiFactor, core.TextContext, widths, heights);
  for (size_t i = 0; i < records_.size(); ++i) {
    // The sizes come from the build and are what HitTestLabel tests against. The loop relies on
    // one width and one height per record.
    records_[i].LabelWidth = widths[i];
    records_[i].LabelHeight = heights[i];
  }
}

void CSelectPointList::Draw(const CGraphDrawCore& core) const {
  Markers.Draw(core.View, core.Render.DpiFactor, HighlightedLabel);
}

void CSelectPointList::MoveLabel(size_t index, double dx, double dy, const CGraphDrawCore& core) {
  if (index >= records_.size() || MarkerType < 2 || MarkerType > 6) return;
  const double zoom = (MarkerType == 3 || MarkerType == 5) ? FrameOf(core).Zoom : 1.0;
  SelectPointRecord& r = records_[index];
  // One pixel is 0.005 view units. At zoom 2 with type 3, 20 pixels add 0.05 to the offset, which
  // is drawn as 0.1 view units, again 20 pixels.
  r.LabelOffsetX += dx * 0.005 / zoom;
  r.LabelOffsetY -= dy * 0.005 / zoom;
}

bool CSelectPointList::HitTestLabel(int x, int y, const CGraphDrawCore& core) {
  LabelDragFlg = false;
  if (MarkerType < 2 || MarkerType > 6) return false;
  // The origin is the window centre with y up: in a window 800 by 600, pixel (600, 100) becomes
  // (1, 1).
  const double px = (x - core.WindowWidth * 0.5) * 0.005;
  const double py = (y - core.WindowHeight * 0.5) * -0.005;
  for (const SelectPointRecord& r : records_) {
    // A size near zero means the label has not been measured yet. One build measures all records,
    // so the loop ends after it.
    if (HasLabel(r) && (r.LabelWidth < 0.001 || r.LabelHeight < 0.001)) {
      BuildLists(core);
      break;
    }
  }
  // Going backwards finds the label drawn last, and so on top, first. The decrement inside the
  // test lets the unsigned index stop at 0.
  for (size_t i = records_.size(); i-- > 0;) {
    const SelectPointRecord& r = records_[i];
    double c[2];
    GetLabelCenter(MarkerType, r, core, c);
    if (std::fabs(px - c[0]) <= r.LabelWidth / 2 && std::fabs(py - c[1]) <= r.LabelHeight / 2) {
      LabelDragFlg = true;
      PickedLabel = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}
