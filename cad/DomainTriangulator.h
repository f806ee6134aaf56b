#pragma once
// Triangulation of a (trimmed) NURBS surface in its parameter plane: a grid
// refined along the two middle parameter lines, trimming loops inserted by
// Bowyer-Watson insertion with loop-edge restoration, and the triangles on the
// wrong side of each loop removed.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "EdgeKeySet.h"

class CGeometry;
class GeometryList;
class NurbsCurveData;
class NurbsSurfaceData;

struct SurfaceSample {
  double point[3];
  double normal[3];  // as EvaluateNurbsSurface answers it (side of Su x Sv)
  double u;
  double v;
};

struct DomainTriangle {
  std::int32_t corner1 = 0;
  std::int32_t corner2 = 0;
  std::int32_t corner3 = 0;
  std::int32_t spare = 0;  // the search grid keeps its triangle key here
  double cx = 0.0;         // circumcentre, scaled parameter coordinates
  double cy = 0.0;
  double radius = -1.0;    // -1 until MakeTriangle has run
  double spare2 = 0.0;
};

// Loop edges that must stay triangle edges, and those an insertion cut.
using ConstraintEdgeSet = EdgeKeySet;
using BrokenEdgeSet = EdgeKeySet;
// Corners of the triangles removed by the latest insertion, ascending.
using CavityVertexSet = std::vector<int>;

struct LoopEdgeTask {
  std::int32_t a;
  std::int32_t b;
  std::uint32_t position;  // of a in the boundary list
};

// Samples per parameter line and samples of the whole grid never exceed these.
constexpr std::size_t kMaxParameterLineSamples = 4096;
constexpr std::size_t kMaxGridSamples = 1u << 20;
// The products one sample of a surface takes (its basis functions in u and
// v and their tensor product), and the products a grid may take: those of
// kMaxGridSamples samples of a bicubic surface.
std::size_t SurfaceSampleWork(const NurbsSurfaceData& surface);
constexpr std::size_t kMaxGridWork = kMaxGridSamples * 48;
// The samples a grid of the surface may hold within that work (at least 4,
// at most kMaxGridSamples).
std::size_t SurfaceGridSampleCap(const NurbsSurfaceData& surface);

// The sample of the surface at (u, v).
SurfaceSample EvaluateSurfaceSample(const NurbsSurfaceData& surface, double u, double v);
// Mean ratio of 3-D distance to (u, v) distance over consecutive samples; 1.0
// for fewer than two samples.
double AverageSampleSpeed(const std::vector<SurfaceSample>& samples);
// Normal of the triangle (i, j, k) in the raw (u, v) plane and the length of the cross product.
double TriangleParameterNormal(const std::vector<SurfaceSample>& samples, int i, int j, int k, double normal[3]);
// Loop edges of the boundary list found in the broken set become tasks.
void CollectBrokenLoopEdges(const std::vector<int>& boundary, std::vector<LoopEdgeTask>& tasks,
                            const BrokenEdgeSet& broken);
// A cavity vertex on the segment from m towards a (within d), nearest to m; -1 if none.
int FindVertexOnSegment(int a, int b, const CavityVertexSet& cavity, const std::vector<SurfaceSample>& samples,
                        double mu, double mv, double d);
// Samples an arc of the parameter plane (frame origin, axes; radii rx, ry;
// angles as for circles) on the surface.
bool SampleTrimArc(const double origin[3], const double xAxis[3], const double yAxis[3], double rx, double ry,
                   double startAngle, double endAngle, const NurbsSurfaceData& surface,
                   std::vector<SurfaceSample>& samples, double tolerance);
// The mesh of the triangles: used samples in order of first use, their
// surface normals (Su x Sv), and the renumbered corners, each triangle
// turned to face along those normals (the domain triangles turn the other
// way), so that solids whose surfaces point outward come out outward.
bool CollectSurfaceMesh(const std::vector<DomainTriangle>& triangles, int activeCount,
                        const std::vector<SurfaceSample>& samples, std::vector<double>& points,
                        std::vector<double>& normals, std::vector<std::int32_t>& corners);

class DomainTriangulator {
 public:
  DomainTriangulator();
  ~DomainTriangulator();
  DomainTriangulator(const DomainTriangulator&) = delete;
  DomainTriangulator& operator=(const DomainTriangulator&) = delete;

  double marginU = 0.01;
  double marginV = 0.01;
  double vertexTolerance = 0.01;
  double referenceNormal[3] = {0.0, 0.0, 0.0};
  double maxCircumradius = 2.2250738585072014e-308;
  double scaleU = 1.0;
  double scaleV = 1.0;
  // The samples a grid may hold at most (at least 4), below the surface's
  // own cap: the points left in a model's budget.
  std::size_t gridSampleCap = kMaxGridSamples;
  std::vector<std::pair<std::int32_t, std::int32_t>> edgeBuffer;

  // Insertion finds the triangles to break up by a walk from the latest
  // corner across shared edges, else through a grid over their circumcircle
  // boxes; with this off it tests every triangle in list order. Both give
  // the same triangles in the same order on every face the tests try.
  void SetGridSearch(bool on) { gridSearch_ = on; }

  bool BuildGrid(const NurbsSurfaceData& surface, std::vector<DomainTriangle>& triangles,
                 std::vector<SurfaceSample>& uLine, std::vector<SurfaceSample>& vLine,
                 std::vector<SurfaceSample>& grid, double chordTolerance, double longestChord);
  bool SampleParameterLine(const NurbsSurfaceData& surface, int controlCount, std::vector<SurfaceSample>& samples,
                           double startU, double endU, double startV, double endV, double chordTolerance,
                           double longestChord, std::size_t cap = kMaxParameterLineSamples);
  // The samples of a loop's parameter-space curves, each curve without its last sample.
  void SampleTrimLoop(const GeometryList& curves, const NurbsSurfaceData& surface, std::vector<SurfaceSample>& samples,
                      double tolerance);
  bool SampleTrimNurbsCurve(const NurbsCurveData& curve, const NurbsSurfaceData& surface,
                            std::vector<SurfaceSample>& samples, double tolerance);

  bool MakeTriangle(const std::vector<SurfaceSample>& samples, DomainTriangle& triangle) const;
  bool InsertSample(int& activeCount, std::vector<SurfaceSample>& samples, std::vector<DomainTriangle>& triangles,
                    std::vector<int>& boundary, CavityVertexSet& cavity, ConstraintEdgeSet& constraints,
                    BrokenEdgeSet& broken, const SurfaceSample& sample);
  // Inserts the loop's samples and restores its edges; the loop becomes the
  // boundary as inserted. A run of samples within the vertex tolerance of
  // each other counts as its last one (MergeCoincidentRuns), so that a loop
  // coming back to one spot again and again is merged once, not restored
  // edge by edge.
  void InsertTrimLoop(const NurbsSurfaceData& face, int& activeCount, std::vector<DomainTriangle>& triangles,
                      std::vector<SurfaceSample>& samples, std::vector<SurfaceSample>& loopSamples);
  bool TrimTriangles(int loopKind, int& activeCount, std::vector<DomainTriangle>& triangles,
                     const std::vector<SurfaceSample>& samples, const std::vector<SurfaceSample>& loopSamples);

 private:
  class CircumcircleGrid;
  class RemovalTest;
  // The samples of one curve of a loop (a polyline: its children's without their last).
  void SampleTrimCurve(const CGeometry& curve, const NurbsSurfaceData& surface,
                       std::vector<SurfaceSample>& samples, double tolerance);
  // Each run of consecutive samples within the vertex tolerance of each other
  // becomes its last sample; a last run that comes back to the first sample
  // goes (the loop's closing insertion merges it there).
  void MergeCoincidentRuns(std::vector<SurfaceSample>& loop) const;
  void RemoveCavityTriangles(int& activeCount, std::vector<DomainTriangle>& triangles,
                             const std::vector<SurfaceSample>& samples, double x, double y, CavityVertexSet& cavity);
  void SelectCavity(const std::vector<DomainTriangle>& triangles, const RemovalTest& holds, double x, double y,
                    std::vector<int>& positions);
  bool gridSearch_ = true;
  std::int32_t lastCorner_ = -1;  // the latest inserted corner, where the next search starts
  std::unique_ptr<CircumcircleGrid> index_;  // set during InsertTrimLoop
  std::vector<int> scratchPositions_;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> scratchKeys_;
  std::vector<char> scratchDropped_;
};
