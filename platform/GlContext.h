#pragma once
// What the core needs of an OpenGL context: making it current. The GUI
// implements it over wxGLContext, tests and batch output over OSMesa.
namespace mirvex {

class GlContext {
 public:
  virtual ~GlContext() = default;
  virtual bool MakeCurrent() = 0;
  virtual void SwapBuffers() = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

}  // namespace mirvex
