/*
 * Connects the clipboard to the graph window in both directions. Installation registers a reader
 * that table imports call for the clipboard's text, so it has to come before such an import.
 * Copying an image renders the scene again, reads the pixels back as a bottom-up RGBA block and
 * turns them into either an opaque bitmap or a PNG with transparency. The resulting data object is
 * then handed to the clipboard, which is held open only for the transfer.
 */
#include "GraphClipboard.h"

#include <GL/gl.h>

#include <new>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include "core/CGraphDrawCore.h"
#include "import/ClipboardTable.h"
#include "util/ImagePixelBuffer.h"
#include "MirvexPlusDrawView.h"

namespace {

// The PNG form other programs of this desktop take (the name is the MIME type).
const char* const kPngFormat = "image/png";

// `text` is written only on success; on false the caller's string is as it was.
bool ReadClipboardText(std::string& text) {
  wxClipboard* clipboard = wxTheClipboard;
  if (!clipboard || !clipboard->Open()) return false;
  bool ok = false;
  if (clipboard->IsSupported(wxDF_UNICODETEXT) || clipboard->IsSupported(wxDF_TEXT)) {
    wxTextDataObject data;
    if (clipboard->GetData(data)) {
      text = data.GetText().utf8_string();
      ok = true;
    }
  }
  // Once Open has succeeded, each path comes through here, so the clipboard is not left open when
  // the data is missing or of another kind.
  clipboard->Close();
  return ok;
}

// The frame the view shows, rendered again into its back buffer.
bool CaptureFrame(CMirvexPlusDrawView& view, CGraphDrawCore& core, ImagePixelBuffer& image) {
  const wxSize size = view.ToPhys(view.GetClientSize());
  const int w = size.GetWidth(), h = size.GetHeight();
  if (w <= 0 || h <= 0 || !view.MakeCurrent()) return false;
  try {
    // Four bytes a pixel: a 1920 x 1080 view takes 8,294,400 bytes. Running out of memory becomes
    // a plain false.
    image.Pixels.assign(size_t(4) * static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  image.Width = w;
  image.Height = h;
  // A back buffer's content is undefined after a swap, so the scene is drawn anew before it is
  // read.
  core.RenderScene();
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, so pixel (x, y) starts at byte (y * w + x) * 4, as BitmapData
  // counts on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.Pixels.data());
  return glGetError() == GL_NO_ERROR;
}

// An opaque bitmap of the bottom-up block.
wxDataObject* BitmapData(const ImagePixelBuffer& image) {
  wxImage picture(image.Width, image.Height, false);
  if (!picture.IsOk()) return nullptr;
  unsigned char* rgb = picture.GetData();
  const size_t w = static_cast<size_t>(image.Width);
  for (int y = 0; y < image.Height; ++y) {
    // OpenGL's first row is the bottom one and wxImage's the top one: with a height of 600,
    // picture row 0 comes from block row 599.
    const uint8_t* src = &image.Pixels[static_cast<size_t>(image.Height - 1 - y) * w * 4];
    unsigned char* dst = rgb + static_cast<size_t>(y) * w * 3;
    for (size_t x = 0; x < w; ++x, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
  }
  const wxBitmap bitmap(picture, 24);
  return bitmap.IsOk() ? new wxBitmapDataObject(bitmap) : nullptr;
}

wxDataObject* TransparentPngData(const ImagePixelBuffer& image, const double keyColor[3]) {
  std::vector<uint8_t> png;
  if (!image.EncodeTransparentPng(keyColor, png)) return nullptr;
  auto* data = new wxCustomDataObject(wxDataFormat(kPngFormat));
  // SetData copies the bytes, so `png` may go out of scope.
  data->SetData(png.size(), png.data());
  return data;
}

}  // namespace

void InstallGraphClipboard() {
  SetClipboardTextSource(ReadClipboardText);
  // The check keeps a second call from adding another PNG handler; wxImage owns the one added.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

bool CopyGraphImageToClipboard(CMirvexPlusDrawView& view, CGraphDrawCore& core) {
  ImagePixelBuffer image;
  if (!CaptureFrame(view, core, image)) return false;
  wxDataObject* data = core.ImageTransparentFlg ? TransparentPngData(image, core.BackColor) : BitmapData(image);
  // The data object holds its own picture by now, so the large pixel block is freed before the
  // clipboard is opened.
  image.Release();
  if (!data) return false;
  wxClipboard* clipboard = wxTheClipboard;
  if (!clipboard || !clipboard->Open()) {
    // Nobody else owns the object yet, so it is deleted here.
    delete data;
    return false;
  }
  // The clipboard owns the data from here on.
  const bool ok = clipboard->SetData(data);
  clipboard->Close();
  view.Refresh(false);
  return ok;
}
