#pragma once
// Path, text-file and string helpers shared by every subsystem. Paths are
// UTF-8; folders are separated by '/' or '\\' (stored Windows paths).
#include <cstddef>
#include <set>
#include <string>
#include <vector>

// Text up to and including the last separator; empty for a bare file name.
std::string GetFolderPath(std::string path);
// Text after the last separator; the whole path when it has none.
std::string GetFileName(std::string path);
// File name without its last extension.
std::string GetFileTitle(std::string path);
// The file name's last extension with its dot, lower-cased (A-Z only); the
// whole path lower-cased when the file name has no dot.
std::string GetLowerExtension(std::string path);
// The path with the file name's extension replaced (or `extension` appended).
std::string ChangeExtension(std::string path, std::string extension);

// Appends every line of the file (CR, LF or CR LF endings). False when the
// file cannot be opened.
bool ReadFileLines(std::string path, std::vector<std::string>& lines);
// Writes every line followed by CR LF, safely (temporary file, then rename).
bool WriteFileLines(std::string path, const std::vector<std::string>& lines);

// The text with A-Z lower-cased; other bytes unchanged.
std::string AsciiLower(std::string text);

// Splits at every character of `delimiters`; empty tokens are dropped.
int SplitString(std::string text, std::string delimiters, std::vector<std::string>& tokens);
int SplitStringByCharSet(std::string text, const std::set<char>& separators, std::vector<std::string>& tokens);

// True when the entry exists and is a folder (flag set) or not a folder.
bool FileExists(std::string path, bool folder);
// The path from the root: a relative path is taken from the current folder.
std::string AbsolutePath(const std::string& path);
// The absolute path with ".", ".." and symbolic links resolved as far as the
// path exists; the path as given when it cannot be resolved.
std::string CanonicalPath(const std::string& path);
// The form a data path is written in: a path given relative becomes the
// absolute path from the current folder, "." and ".." folded away; a Windows
// path read from a file stays as written.
std::string StoredPathForm(const std::string& path);
// Where a path stored in `file` (a document, a table, a settings file) is
// found: the stored path when it exists; else, below the file's folder, the
// tails of the stored path from the longest to its file name (a moved
// folder, a relative path written elsewhere, a Windows path); the stored
// path when none exists. A path longer than the system opens is returned as
// it is, at once; so are the tails too long to open below that folder.
std::string FindStoredFile(const std::string& stored, const std::string& file);
// The file a path reaches, however it is spelled or linked: its device and
// inode as a text; empty when there is none.
std::string FileIdentity(const std::string& path);
// A key for the file a path names: its identity where it exists, else the
// path itself (marked so that it never equals an identity).
std::string FileKey(const std::string& path);

// Wide-text conversions of the settings grids. The narrow form is UTF-8.
void CopyCStringToBuffer(const std::wstring& text, char* buffer, size_t size);
int CStringToInt(const std::wstring& text);
double CStringToDouble(const std::wstring& text);
std::string CStringToStdString(const std::wstring& text);
