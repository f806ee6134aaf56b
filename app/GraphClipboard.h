#pragma once
// The graph window's clipboard: the clipboard text that table imports read,
// and the picture of the graph put on the clipboard by Copy Image.
class CGraphDrawCore;
class CMirvexPlusDrawView;

// Makes wxTheClipboard's text the source of every clipboard table import,
// and lets bitmaps reach the clipboard (GTK offers them as PNG).
void InstallGraphClipboard();

// Renders the view's frame and puts it on the clipboard: a bitmap, or with
// the core's ImageTransparentFlg an "image/png" whose pixels of the
// background colour are transparent. False when the view has no area, the
// memory or the picture cannot be had, or the clipboard cannot be opened.
bool CopyGraphImageToClipboard(CMirvexPlusDrawView& view, CGraphDrawCore& core);
