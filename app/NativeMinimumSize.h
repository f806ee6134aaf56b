#pragma once
// The smallest size the toolkit can lay a window's own widget out at: a
// notebook's tab row, a list's scroll bars. GTK gives a critical warning
// for every layout below it, so containers that size their children keep
// them at least this large and let the parent clip the rest.
#include <wx/gdicmn.h>

class wxWindow;

wxSize NativeMinimumSize(const wxWindow& window);
// The least size a scrolled window can be laid out at with both its scroll
// bars shown (a list's bars show once it fills); a window without its own
// bars gives NativeMinimumSize.
wxSize ScrollBarsMinimumSize(const wxWindow& window);
