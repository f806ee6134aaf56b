#include "VertexArrayList.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

#include "ListMemory.h"
#include "PixelCoverage.h"
#include "platform/DriverHeapReserve.h"
#include "util/LargeVector.h"
#include "util/WorkerThreads.h"

VertexArrays::VertexArrays(uint32_t mode, bool normals, int texSize, int colorSize)
    : mode_(mode),
      normals_(normals),
      texSize_(texSize < 0 ? 0 : (texSize > 2 ? 2 : texSize)),
      colorSize_(colorSize == 3 || colorSize == 4 ? colorSize : 0) {}

void VertexArrays::Normal(const double n[3]) { Normal(n[0], n[1], n[2]); }

void VertexArrays::Normal(double x, double y, double z) {
  normal_[0] = static_cast<float>(x);
  normal_[1] = static_cast<float>(y);
  normal_[2] = static_cast<float>(z);
  normalSet_ = true;
}

void VertexArrays::TexCoord(double s) { TexCoord(s, 0.0); }

void VertexArrays::TexCoord(double s, double t) {
  tex_[0] = static_cast<float>(s);
  tex_[1] = static_cast<float>(t);
  texSet_ = true;
}

void VertexArrays::Color(double r, double g, double b) { Color(r, g, b, 1.0); }

void VertexArrays::Color(double r, double g, double b, double a) {
  color_[0] = static_cast<float>(r);
  color_[1] = static_cast<float>(g);
  color_[2] = static_cast<float>(b);
  color_[3] = static_cast<float>(a);
  colorSet_ = true;
}

void VertexArrays::Vertex(const double p[3]) {
  if (positions_.size() + 3 > positions_.capacity()) Reserve(Count() * 2 + 1024);
  for (int k = 0; k < 3; ++k) positions_.push_back(static_cast<float>(p[k]));
  if (normals_) normalArray_.insert(normalArray_.end(), normal_, normal_ + 3);
  if (texSize_) texArray_.insert(texArray_.end(), tex_, tex_ + texSize_);
  if (colorSize_) colorArray_.insert(colorArray_.end(), color_, color_ + colorSize_);
}

// Big arrays on huge pages: first touches of fresh 4 KiB pages cost more
// than filling them.
void VertexArrays::Reserve(size_t vertices) {
  mirvex::ReserveLarge(positions_, vertices * 3);
  if (normals_) mirvex::ReserveLarge(normalArray_, vertices * 3);
  if (texSize_) mirvex::ReserveLarge(texArray_, vertices * static_cast<size_t>(texSize_));
  if (colorSize_) mirvex::ReserveLarge(colorArray_, vertices * static_cast<size_t>(colorSize_));
}

size_t VertexArrays::Bytes() const {
  return (positions_.size() + normalArray_.size() + texArray_.size() + colorArray_.size()) * sizeof(float);
}

void VertexArrays::SendCurrent() const {
  if (normalSet_) glNormal3fv(normal_);
  if (texSet_) glTexCoord2fv(tex_);
  if (colorSet_) glColor4fv(color_);
}

namespace {

std::atomic<bool> buffersAllowed{true};
std::atomic<bool> coverageCullAllowed{true};

// Below this many vertices a list is drawn whole: the pass over its
// vertices would cost about what it spares.
constexpr int32_t kCoverageCullMinimum = 3 * 16384;

// Where triangle setup is the CPU's own work, as on Mesa's software drivers.
bool SoftwareRasterizer() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!renderer) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (std::strstr(renderer, name)) return true;
  return false;
}

// Whether the current context's OpenGL version is major.minor or later.
bool VersionAtLeast(int wantedMajor, int wantedMinor) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

// Whether a strip's triangles take their flat colour from their last
// vertex, as the separate triangles it is drawn as then do; OpenGL 3.2 can
// make it the first.
bool LastVertexProvokes() {
  if (!VersionAtLeast(3, 2)) return true;
  GLint convention = GL_LAST_VERTEX_CONVENTION;
  glGetIntegerv(GL_PROVOKING_VERTEX, &convention);
  return convention == GL_LAST_VERTEX_CONVENTION;
}

// Drawing for the picture (feedback and selection get every primitive),
// one sample a pixel, at its centre: no multisampling.
bool DrawsOnePixelAtItsCentre() {
  GLint mode = 0, sampleBuffers = 0;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  if (mode != GL_RENDER) return false;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
  return sampleBuffers == 0 || !glIsEnabled(GL_MULTISAMPLE);
}

// Whether the current state fills triangles by pixel centres only: that,
// and no outlines or points, no smoothed edges.
bool FillsByCentres() {
  if (!DrawsOnePixelAtItsCentre()) return false;
  GLint value[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, value);
  return value[0] == GL_FILL && value[1] == GL_FILL && !glIsEnabled(GL_POLYGON_SMOOTH);
}

// Below this many points in all, lists are drawn whole.
constexpr size_t kNearestPointMinimum = 65536;

// Whether the current state gives each pixel the nearest point drawn there,
// whatever the order and whatever else is drawn around, and the points'
// width: a depth test passing the nearer fragment and writing its depth; no
// blending, alpha, stencil or logic operations, every colour written; no
// clip planes, depth clamp, programs, multisampling, smoothing or size
// attenuation; a whole point size.
bool KeepsNearestPoint(int& width) {
  if (!DrawsOnePixelAtItsCentre() || !glIsEnabled(GL_DEPTH_TEST)) return false;
  GLint value[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DEPTH_FUNC, value);
  if (value[0] != GL_LESS && value[0] != GL_LEQUAL) return false;
  GLboolean masks[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
  glGetBooleanv(GL_DEPTH_WRITEMASK, masks);
  if (!masks[0]) return false;
  glGetBooleanv(GL_COLOR_WRITEMASK, masks);
  if (!masks[0] || !masks[1] || !masks[2] || !masks[3]) return false;
  static const GLenum kOff[] = {GL_BLEND,        GL_ALPHA_TEST,           GL_STENCIL_TEST,
                                GL_COLOR_LOGIC_OP, GL_POINT_SMOOTH,        GL_POINT_SPRITE,
                                GL_DEPTH_CLAMP,    GL_VERTEX_PROGRAM_ARB,  GL_FRAGMENT_PROGRAM_ARB,
                                GL_POLYGON_OFFSET_POINT};
  for (const GLenum cap : kOff)
    if (glIsEnabled(cap)) return false;
  GLint planes = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  for (GLint i = 0; i < planes; ++i)
    if (glIsEnabled(static_cast<GLenum>(GL_CLIP_PLANE0 + i))) return false;
  glGetIntegerv(GL_CURRENT_PROGRAM, value);
  if (value[0] != 0) return false;
  GLfloat size = 0.0f, attenuation[3] = {0.0f, 0.0f, 0.0f};
  glGetFloatv(GL_POINT_SIZE, &size);
  glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
  if (!(size >= 1.0f && size <= 64.0f) || size != std::floor(size) || attenuation[0] != 1.0f ||
      attenuation[1] != 0.0f || attenuation[2] != 0.0f)
    return false;
  width = static_cast<int>(size);
  return true;
}

bool SameTransform(const double projection[16], const double modelview[16], const GLint viewport[4]) {
  double p[16], m[16];
  GLint v[4];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  glGetIntegerv(GL_VIEWPORT, v);
  return std::equal(p, p + 16, projection) && std::equal(m, m + 16, modelview) && std::equal(v, v + 4, viewport);
}

// Points the arrays that are on at their starts and enables them;
// DisableArrays undoes it.
void EnableArrays(const void* positions, bool normals, const void* normalStart, int texSize, const void* texStart,
                  int colorSize, const void* colorStart) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normalStart);
  }
  if (texSize) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(texSize, GL_FLOAT, 0, texStart);
  }
  if (colorSize) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(colorSize, GL_FLOAT, 0, colorStart);
  }
}

void DisableArrays(bool normals, int texSize, int colorSize) {
  if (colorSize) glDisableClientState(GL_COLOR_ARRAY);
  if (texSize) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (normals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

template <class V>
size_t Bytes(const V& v) {
  return v.size() * sizeof(v[0]);
}

}  // namespace

bool ArrayBufferDraw::BuffersAvailable() { return buffersAllowed.load() && VersionAtLeast(1, 5); }

void ArrayBufferDraw::SetBuffersAllowed(bool allowed) { buffersAllowed.store(allowed); }

void ArrayBufferDraw::SetCoverageCullAllowed(bool allowed) { coverageCullAllowed.store(allowed); }

bool ArrayBufferDraw::ReadPositions(const std::function<void(const float*)>& use) const {
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  const void* positions = glMapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY);
  if (positions) {
    const float* floats = static_cast<const float*>(positions);
    if (!extentKnown_) mirvex::CoordinateExtent(floats, static_cast<size_t>(count_), extent_);
    extentKnown_ = true;
    use(floats);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return positions != nullptr;
}

bool ArrayBufferDraw::DrawIndexed(uint32_t mode, size_t count) const {
  if (count == 0) return true;
  if (count > static_cast<size_t>(INT32_MAX) / sizeof(uint32_t)) return false;
  if (indexBuffer_ == 0) glGenBuffers(1, &indexBuffer_);
  if (indexBuffer_ == 0) return false;
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(count * sizeof(uint32_t));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
  GLint size = 0;
  glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  if (size != bytes) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return false;
  }
  GLintptr offset = 0;
  for (const std::vector<uint32_t>& part : covering_) {
    if (part.empty()) continue;
    const GLsizeiptr partBytes = static_cast<GLsizeiptr>(part.size() * sizeof(uint32_t));
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, offset, partBytes, part.data());
    offset += partBytes;
  }
  glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, nullptr);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  return true;
}

bool ArrayBufferDraw::DrawCovering() const {
  const bool strip = mode_ == GL_TRIANGLE_STRIP;
  if ((mode_ != GL_TRIANGLES && !strip) || count_ < kCoverageCullMinimum || !coverageCullAllowed.load() ||
      !SoftwareRasterizer() || !FillsByCentres() || (strip && !LastVertexProvokes()))
    return false;
  double projection[16], modelview[16];
  GLint viewport[4];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const size_t triangles = strip ? static_cast<size_t>(count_) - 2 : static_cast<size_t>(count_) / 3;
  size_t kept = 3 * triangles;
  ReadPositions([&](const float* positions) {
    kept = mirvex::CoveringTriangles(positions, static_cast<size_t>(count_), strip,
                                     mirvex::PixelTransform(projection, modelview, viewport), extent_, covering_);
  });
  // Most of the triangles reach a pixel: the arrays as they are.
  if (kept * 4 > 3 * triangles * 3) return false;
  return DrawIndexed(GL_TRIANGLES, kept);
}

bool ArrayBufferDraw::DrawVisiblePoints(const mirvex::NearestPoints& nearest) const {
  size_t kept = static_cast<size_t>(count_);
  ReadPositions([&](const float* positions) {
    kept = nearest.Visible(positions, static_cast<size_t>(count_), extent_, covering_);
  });
  if (kept == static_cast<size_t>(count_)) return false;
  return DrawIndexed(GL_POINTS, kept);
}

bool ArrayBufferDraw::DrawNearestPoints(const std::vector<std::pair<uint32_t, const ArrayBufferDraw*>>& lists) {
  size_t total = 0;
  for (const auto& entry : lists) {
    if (!entry.second || entry.second->mode_ != GL_POINTS || entry.second->tail_ == 0) return false;
    total += static_cast<size_t>(entry.second->count_);
  }
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  const size_t pixels = static_cast<size_t>(std::max(viewport[2], 0)) * static_cast<size_t>(std::max(viewport[3], 0));
  if (total < kNearestPointMinimum || total < pixels || !coverageCullAllowed.load() || !SoftwareRasterizer())
    return false;
  GLint depth = 0, limit = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  glGetIntegerv(GL_MAX_ATTRIB_STACK_DEPTH, &limit);
  if (depth >= limit) return false;
  double projection[16], modelview[16], range[2];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_DEPTH_RANGE, range);
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  const mirvex::PixelTransform transform(projection, modelview, viewport);
  std::optional<mirvex::NearestPoints> nearest;
  // Pass one: each list's points under its own state, which must keep the
  // nearest point, with the same width for all, and leave the transform as
  // it is; the state is restored after it.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  bool qualifies = true;
  for (const auto& entry : lists) {
    glCallList(entry.first);
    int width = 0;
    qualifies = KeepsNearestPoint(width) && SameTransform(projection, modelview, viewport);
    if (qualifies && !nearest) nearest.emplace(transform, range, depthBits, width);
    qualifies = qualifies && width == nearest->PointSize() &&
                entry.second->ReadPositions([&](const float* positions) {
                  nearest->Add(positions, static_cast<size_t>(entry.second->count_), entry.second->extent_);
                });
    glCallList(entry.second->tail_);
    if (!qualifies) break;
  }
  glPopAttrib();
  if (!qualifies || !nearest) return false;
  nearest->Finish();
  for (const auto& entry : lists) {
    glCallList(entry.first);
    entry.second->Draw(&*nearest);
  }
  return true;
}

bool ArrayBufferDraw::CompileBuffers(const VertexArrays& arrays) {
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const VertexArrays::Floats* parts[4] = {&arrays.positions_, &arrays.normalArray_, &arrays.texArray_,
                                          &arrays.colorArray_};
  bool made = true;
  for (int k = 0; k < 4 && made; ++k) {
    if (parts[k]->empty()) continue;
    glGenBuffers(1, &buffers_[k]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[k]);
    // Made from the data: a buffer made empty is cleared before it is filled.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(Bytes(*parts[k])), parts[k]->data(), GL_STATIC_DRAW);
    made = buffers_[k] != 0 && glGetError() == GL_NO_ERROR;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return made;
}

bool ArrayBufferDraw::Compile(uint32_t list, const VertexArrays& arrays, const std::function<void()>& head,
                              const std::function<void()>& tail) {
  Delete();
  const size_t count = arrays.Count();
  // The driver copies the arrays, into a buffer or into the list: a large
  // copy must fit in the memory left (small ones are left to the frame's
  // check, which costs less than reading the system's figures for each).
  const uint64_t bytes = static_cast<uint64_t>(Bytes(arrays.positions_)) + Bytes(arrays.normalArray_) +
                         Bytes(arrays.texArray_) + Bytes(arrays.colorArray_);
  if (bytes >= (uint64_t{1} << 20)) ReserveDriverCopy(bytes);
  mode_ = arrays.mode_;
  normals_ = arrays.normals_;
  texSize_ = arrays.texSize_;
  colorSize_ = arrays.colorSize_;
  if (count > 0 && count <= static_cast<size_t>(INT32_MAX) && BuffersAvailable() && CompileBuffers(arrays)) {
    tail_ = glGenLists(1);
    if (tail_ != 0) {
      count_ = static_cast<int32_t>(count);
      glNewList(list, GL_COMPILE);
      head();
      glEndList();
      glNewList(tail_, GL_COMPILE);
      arrays.SendCurrent();
      tail();
      glEndList();
      return true;
    }
  }
  Delete();
  glNewList(list, GL_COMPILE);
  head();
  if (count > 0 && count <= static_cast<size_t>(INT32_MAX)) {
    EnableArrays(arrays.positions_.data(), normals_, arrays.normalArray_.data(), texSize_, arrays.texArray_.data(),
                 colorSize_, arrays.colorArray_.data());
    glDrawArrays(mode_, 0, static_cast<GLsizei>(count));
    DisableArrays(normals_, texSize_, colorSize_);
  }
  arrays.SendCurrent();
  tail();
  glEndList();
  return false;
}

void ArrayBufferDraw::Draw(const mirvex::NearestPoints* nearest) const {
  if (tail_ == 0) return;
  // Each array from its own buffer: the pointer is an offset into the buffer
  // bound when it is set.
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  if (normals_) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, nullptr);
  }
  if (texSize_) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[2]);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(texSize_, GL_FLOAT, 0, nullptr);
  }
  if (colorSize_) {
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[3]);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(colorSize_, GL_FLOAT, 0, nullptr);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const bool drawn = nearest && mode_ == GL_POINTS ? DrawVisiblePoints(*nearest) : DrawCovering();
  if (!drawn) glDrawArrays(mode_, 0, count_);
  DisableArrays(normals_, texSize_, colorSize_);
  glCallList(tail_);
}

void ArrayBufferDraw::Delete() {
  for (uint32_t& name : buffers_) {
    if (name != 0) glDeleteBuffers(1, &name);
    name = 0;
  }
  if (tail_ != 0) glDeleteLists(tail_, 1);
  if (indexBuffer_ != 0) glDeleteBuffers(1, &indexBuffer_);
  tail_ = 0;
  indexBuffer_ = 0;
  count_ = 0;
  covering_.clear();
  extentKnown_ = false;
}

namespace {

// The arrays of one batch of items, filled on the worker threads.
struct FilledBatch {
  size_t First = 0;
  std::vector<std::optional<VertexArrays>> Filled;
  std::vector<std::exception_ptr> Failed;

  void Fill(size_t first, size_t count, const std::function<VertexArrays(size_t)>& fill) {
    First = first;
    Filled.clear();
    Filled.resize(count);
    Failed.assign(count, nullptr);
    mirvex::ParallelChunks(static_cast<int64_t>(count), 1, [&](int64_t begin, int64_t end) {
      for (int64_t i = begin; i < end; ++i) {
        const size_t k = static_cast<size_t>(i);
        try {
          Filled[k].emplace(fill(first + k));
        } catch (...) {
          Failed[k] = std::current_exception();
        }
      }
    });
  }
};

// A thread filling the next batch while this one hands the current one to
// OpenGL; joined however the hand-over ends.
class FillAhead {
 public:
  ~FillAhead() { Wait(); }
  // False when no thread could be started: the caller fills it itself.
  bool Start(FilledBatch& batch, size_t first, size_t count, const std::function<VertexArrays(size_t)>& fill) {
    try {
      thread_ = std::thread([&batch, first, count, &fill] { batch.Fill(first, count, fill); });
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// What the driver adds to the arrays of one list (alignment, padding).
constexpr size_t kDriverSlack = size_t(64) << 10;

}  // namespace

void FillAndCompileInOrder(size_t n, const std::function<VertexArrays(size_t)>& fill,
                           const std::function<void(size_t, const VertexArrays&)>& compile) {
  if (n == 0) return;
  const size_t batch = static_cast<size_t>(std::max(1, mirvex::WorkerThreads()));
  FilledBatch current, next;
  // The copies OpenGL makes of a batch land in heap memory grown ahead on
  // huge pages.
  mirvex::DriverHeapReserve reserve;
  current.Fill(0, std::min(batch, n), fill);
  while (true) {
    const size_t following = current.First + current.Filled.size();
    FillAhead ahead;
    if (following < n && !ahead.Start(next, following, std::min(batch, n - following), fill))
      next.Fill(following, std::min(batch, n - following), fill);
    size_t bytes = 0;
    for (const std::optional<VertexArrays>& arrays : current.Filled)
      if (arrays) bytes += arrays->Bytes() + kDriverSlack;
    reserve.Ensure(bytes);
    for (size_t k = 0; k < current.Filled.size(); ++k) {
      if (current.Failed[k]) std::rethrow_exception(current.Failed[k]);
      compile(current.First + k, *current.Filled[k]);
      current.Filled[k].reset();
    }
    ahead.Wait();
    if (following >= n) return;
    std::swap(current, next);
  }
}
