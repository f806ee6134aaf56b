#pragma once
// The OpenGL window of one graph document: it makes the window's context,
// hands it to the document's graph core, paints by asking the core for a
// frame and swapping buffers, passes size changes to the camera and the
// viewport, and opens the files given to the window.
#include <memory>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "platform/GlContext.h"

class CGraphDrawCore;
class CMirvexPlusDoc;

// The core's view of a canvas and its context.
class CanvasGlContext : public mirvex::GlContext {
 public:
  CanvasGlContext(wxGLCanvas* canvas, std::unique_ptr<wxGLContext> context);
  ~CanvasGlContext() override;
  bool MakeCurrent() override;
  void SwapBuffers() override;
  int Width() const override;
  int Height() const override;

 private:
  wxGLCanvas* canvas_;
  std::unique_ptr<wxGLContext> context_;
};

class CMirvexPlusDrawView : public wxGLCanvas {
 public:
  CMirvexPlusDrawView(wxWindow* parent, CMirvexPlusDoc* doc);
  ~CMirvexPlusDrawView() override;

  // Opens one path, or a list of paths: data files are added to this graph
  // in their order; a failure shows the reader's messages once and stops
  // the rest. Files given before the window's context exists are opened as
  // soon as it does.
  bool OpenFile(const std::string& path);
  bool OpenFiles(const std::vector<std::string>& paths);
  // Reads one data file (replace true: the graph's data is replaced).
  bool ReadDataFile(const std::string& path, bool replace);
  void RebuildGraph();

  // Deletes every list and texture with the context current, then the
  // context; the view paints nothing afterwards. Safe to call twice.
  void ReleaseGraph();

  bool MakeCurrent();
  bool HasContext() const { return context_ != nullptr; }
  CMirvexPlusDoc* GetDocument() const { return doc_; }

 private:
  void OnCreate();
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  CGraphDrawCore* Core() const;
  void ShowMessages(const std::vector<std::string>& messages);
  // Test and diagnosis hook: with MIRVEX_CAPTURE_PNG set, the first frame
  // that shows data is written there from the back buffer and the program
  // closes.
  void CaptureIfAsked();

  CMirvexPlusDoc* doc_;
  std::unique_ptr<CanvasGlContext> context_;
  bool created_ = false;
  bool released_ = false;
  std::vector<std::string> pendingFiles_;
  bool captured_ = false;
};
