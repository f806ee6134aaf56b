#include "VertexArrayList.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>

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
  for (int k = 0; k < 3; ++k) positions_.push_back(static_cast<float>(p[k]));
  if (normals_) normalArray_.insert(normalArray_.end(), normal_, normal_ + 3);
  if (texSize_) texArray_.insert(texArray_.end(), tex_, tex_ + texSize_);
  if (colorSize_) colorArray_.insert(colorArray_.end(), color_, color_ + colorSize_);
}

void VertexArrays::Reserve(size_t vertices) {
  positions_.reserve(vertices * 3);
  if (normals_) normalArray_.reserve(vertices * 3);
  if (texSize_) texArray_.reserve(vertices * static_cast<size_t>(texSize_));
  if (colorSize_) colorArray_.reserve(vertices * static_cast<size_t>(colorSize_));
}

void VertexArrays::SendCurrent() const {
  if (normalSet_) glNormal3fv(normal_);
  if (texSet_) glTexCoord2fv(tex_);
  if (colorSet_) glColor4fv(color_);
}

namespace {

std::atomic<bool> buffersAllowed{true};

// Points the enabled arrays at their starts (client pointers, or offsets
// into the bound buffer as pointers) and enables them; DisableArrays undoes it.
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

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void DisableArrays(bool normals, int texSize, int colorSize) {
  if (colorSize) glDisableClientState(GL_COLOR_ARRAY);
  if (texSize) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (normals) glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

template <class T>
size_t Bytes(const std::vector<T>& v) {
  return v.size() * sizeof(T);
}

}  // namespace

bool ArrayBufferDraw::BuffersAvailable() {
  if (!buffersAllowed.load()) return false;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) return false;
  return major > 1 || (major == 1 && minor >= 5);
}

void ArrayBufferDraw::SetBuffersAllowed(bool allowed) { buffersAllowed.store(allowed); }

bool ArrayBufferDraw::Compile(uint32_t list, const VertexArrays& arrays, const std::function<void()>& head,
                              const std::function<void()>& tail) {
  Delete();
  const size_t count = arrays.Count();
  mode_ = arrays.mode_;
  normals_ = arrays.normals_;
  texSize_ = arrays.texSize_;
  colorSize_ = arrays.colorSize_;
  normalOffset_ = Bytes(arrays.positions_);
  texOffset_ = normalOffset_ + Bytes(arrays.normalArray_);
  colorOffset_ = texOffset_ + Bytes(arrays.texArray_);
  const size_t bytes = colorOffset_ + Bytes(arrays.colorArray_);
  if (count > 0 && count <= static_cast<size_t>(INT32_MAX) && BuffersAvailable()) {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    auto part = [](size_t offset, const std::vector<float>& v) {
      if (!v.empty()) glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), Bytes(v), v.data());
    };
    part(0, arrays.positions_);
    part(normalOffset_, arrays.normalArray_);
    part(texOffset_, arrays.texArray_);
    part(colorOffset_, arrays.colorArray_);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLuint tailList = glGetError() == GL_NO_ERROR && buffer != 0 ? glGenLists(1) : 0;
    if (tailList != 0) {
      buffer_ = buffer;
      tail_ = tailList;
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
    if (buffer != 0) glDeleteBuffers(1, &buffer);
  }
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

void ArrayBufferDraw::Draw() const {
  if (buffer_ == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  EnableArrays(nullptr, normals_, Offset(normalOffset_), texSize_, Offset(texOffset_), colorSize_, Offset(colorOffset_));
  glDrawArrays(mode_, 0, count_);
  DisableArrays(normals_, texSize_, colorSize_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glCallList(tail_);
}

void ArrayBufferDraw::Delete() {
  if (buffer_ != 0) glDeleteBuffers(1, &buffer_);
  if (tail_ != 0) glDeleteLists(tail_, 1);
  buffer_ = 0;
  tail_ = 0;
  count_ = 0;
}

void FillAndCompileInOrder(size_t n, const std::function<VertexArrays(size_t)>& fill,
                           const std::function<void(size_t, const VertexArrays&)>& compile) {
  const size_t batch = static_cast<size_t>(std::max(1, mirvex::WorkerThreads()));
  for (size_t b = 0; b < n; b += batch) {
    const size_t count = std::min(batch, n - b);
    std::vector<std::optional<VertexArrays>> filled(count);
    std::vector<std::exception_ptr> failed(count);
    mirvex::ParallelChunks(static_cast<int64_t>(count), 1, [&](int64_t first, int64_t last) {
      for (int64_t i = first; i < last; ++i) {
        const size_t k = static_cast<size_t>(i);
        try {
          filled[k].emplace(fill(b + k));
        } catch (...) {
          failed[k] = std::current_exception();
        }
      }
    });
    for (size_t k = 0; k < count; ++k) {
      if (failed[k]) std::rethrow_exception(failed[k]);
      compile(b + k, *filled[k]);
      filled[k].reset();
    }
  }
}
