#include "FileListTreeView.h"

wxIMPLEMENT_DYNAMIC_CLASS(CFileListTreeView, wxPanel);
