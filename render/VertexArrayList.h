#pragma once
// The vertices of one big list as plain float arrays, filled on any thread
// the way immediate mode sends them (current normal, texture coordinate and
// colour, then a vertex), and handed to OpenGL once on the context's thread.
// With buffer objects (OpenGL 1.5) each array goes into a buffer made from
// it, drawn right after the list's state; without, they are compiled into
// the list itself. Either way the picture is that of the same vertices sent
// one by one; a software rasterizer is spared the triangles of a buffer
// that cover no pixel centre in the current view, and the points surely
// hidden behind a nearer point.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "util/LargeVector.h"

namespace mirvex {
class NearestPoints;
}

class VertexArrays {
 public:
  // mode: the OpenGL primitive (GL_TRIANGLES, GL_POINTS, GL_LINES);
  // normals: one per vertex; texSize 0, 1 or 2; colorSize 0, 3 or 4.
  VertexArrays(uint32_t mode, bool normals, int texSize, int colorSize);

  // The current values the next vertices take, as glNormal3d, glTexCoord1d
  // / 2d and glColor3d / 4d set them.
  void Normal(const double n[3]);
  void Normal(double x, double y, double z);
  void TexCoord(double s);
  void TexCoord(double s, double t);
  void Color(double r, double g, double b);
  void Color(double r, double g, double b, double a);
  void Vertex(const double p[3]);

  size_t Count() const { return positions_.size() / 3; }
  // The bytes of all arrays, what OpenGL copies of them.
  size_t Bytes() const;
  void Reserve(size_t vertices);
  uint32_t Mode() const { return mode_; }

  // The state a list leaves after its last vertex: the attributes set since
  // the start (only those), as the immediate-mode list would leave them.
  void SendCurrent() const;

  friend class ArrayBufferDraw;

 private:
  uint32_t mode_;
  bool normals_;
  int texSize_;
  int colorSize_;
  float normal_[3] = {0.0f, 0.0f, 1.0f};
  float tex_[2] = {0.0f, 0.0f};
  float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool normalSet_ = false;
  bool texSet_ = false;
  bool colorSet_ = false;
  using Floats = std::vector<float, mirvex::NoFillAllocator<float>>;
  Floats positions_, normalArray_, texArray_, colorArray_;
};

// What a list of a CBaseMultiDraw draws after its state: buffer objects of
// vertex arrays, then a list of the state after them. Owns the names;
// Delete needs the context current.
class ArrayBufferDraw {
 public:
  // Compiles `list` from head(), the vertices of `arrays` and tail(). With
  // buffer objects the list holds head() only and the rest is kept here;
  // returns false when nothing is kept (no buffer objects, or a buffer could
  // not be had: the vertices are then compiled into the list).
  bool Compile(uint32_t list, const VertexArrays& arrays, const std::function<void()>& head,
               const std::function<void()>& tail);
  // The arrays after the list; with `nearest`, a points array draws only
  // the points it doesn't surely hide.
  void Draw(const mirvex::NearestPoints* nearest = nullptr) const;
  void Delete();
  uint32_t Mode() const { return mode_; }

  // Draws lists and the points of their buffers, each list's state in
  // force, with the points surely behind a nearer point of the same pixel,
  // among all the lists, left out: on a software rasterizer, where the
  // state passes only the nearest point, of one whole width, to each
  // pixel. False, with nothing drawn and the state as it was, where that
  // doesn't hold.
  static bool DrawNearestPoints(const std::vector<std::pair<uint32_t, const ArrayBufferDraw*>>& lists);

  // Whether the current context has buffer objects (OpenGL 1.5 or later).
  static bool BuffersAvailable();
  // Turns buffer objects off for the process (tests of the other path).
  static void SetBuffersAllowed(bool allowed);
  // Turns off, for the process, leaving out the triangles and points that
  // change no pixel (tests of the picture with and without).
  static void SetCoverageCullAllowed(bool allowed);

 private:
  bool CompileBuffers(const VertexArrays& arrays);
  // Draws the triangles that can reach a pixel, on a software rasterizer,
  // from an index buffer; false when the whole array is to be drawn.
  bool DrawCovering() const;
  bool DrawVisiblePoints(const mirvex::NearestPoints& nearest) const;
  // Runs use(positions) with the position buffer mapped; false when it
  // can't be mapped.
  bool ReadPositions(const std::function<void(const float*)>& use) const;
  // Draws the `count` indices of covering_ as `mode`; false when they
  // can't be had in a buffer.
  bool DrawIndexed(uint32_t mode, size_t count) const;

  uint32_t buffers_[4] = {0, 0, 0, 0};  // positions, normals, texture coordinates, colours
  uint32_t tail_ = 0;
  uint32_t mode_ = 0;
  int32_t count_ = 0;
  int texSize_ = 0;
  int colorSize_ = 0;
  bool normals_ = false;
  mutable uint32_t indexBuffer_ = 0;
  mutable std::vector<std::vector<uint32_t>> covering_;  // scratch of DrawCovering
  mutable double extent_[3] = {0.0, 0.0, 0.0};           // of the positions, once known
  mutable bool extentKnown_ = false;
};

// Fills the arrays of items 0 .. n-1 a batch at a time on the worker threads
// (the next batch while this thread hands the current one to OpenGL) and
// hands each to compile(i, arrays) on this thread in item order, so lists
// keep the order of a single-threaded build. Rethrows what a fill
// threw, after the items before it were compiled.
void FillAndCompileInOrder(size_t n, const std::function<VertexArrays(size_t)>& fill,
                           const std::function<void(size_t, const VertexArrays&)>& compile);
