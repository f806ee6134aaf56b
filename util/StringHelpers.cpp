/*
 * Cuts and resolves path texts, splits and converts strings, and moves text files between disk and
 * lists of lines. The path cutters work on the text alone and share two private finders, for the
 * last separator and for the extension's dot, while the file tests and identities ask the system
 * through stat. Failure shows in the result: false, an empty text or the path as given. No state
 * is kept between calls, but relative paths depend on the process's current folder.
 */
#include "StringHelpers.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiText.h"
#include "platform/NumberText.h"
#include "platform/SafeFileWriter.h"
#include "platform/TextEncoding.h"
#include "TextLineReader.h"

namespace {

size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Offset of the file name's last dot, or npos when the file name has none.
size_t ExtensionDot(const std::string& path) {
  size_t sep = LastSeparator(path);
  size_t dot = path.find_last_of('.');
  // A dot before the last separator belongs to a folder: "run.v2/mesh" has its dot at 3 and its
  // separator at 6, so no extension. npos is the largest size_t, so without its own test the dot
  // of a bare name would count as before the separator.
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return std::string::npos;
  return dot;
}

template <typename IsSeparator>
int SplitTokens(const std::string& text, IsSeparator isSeparator, std::vector<std::string>& tokens) {
  tokens.clear();
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The step past the end closes the last token; the size test comes first so that no character
    // is read there. "a,,b" gives "a" and "b", as at the second comma i equals start.
    if (i == text.size() || isSeparator(text[i])) {
      if (i > start) tokens.emplace_back(text, start, i - start);
      start = i + 1;
    }
  }
  return static_cast<int>(tokens.size());
}

}  // namespace

std::string AsciiLower(std::string text) { return mirvex::AsciiLower(std::move(text)); }

std::string GetFolderPath(std::string path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return std::string();
  return path.substr(0, sep + 1);
}

std::string GetFileName(std::string path) {
  size_t sep = LastSeparator(path);
  if (sep == std::string::npos) return path;
  return path.substr(sep + 1);
}

std::string GetFileTitle(std::string path) {
  std::string name = GetFileName(std::move(path));
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return name;
  return name.substr(0, dot);
}

std::string GetLowerExtension(std::string path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return AsciiLower(std::move(path));
  return AsciiLower(path.substr(dot));
}

std::string ChangeExtension(std::string path, std::string extension) {
  size_t dot = ExtensionDot(path);
  // The cut takes the dot too, so the extension must bring its own: "a.txt" with "csv" becomes
  // "acsv".
  if (dot != std::string::npos) path.resize(dot);
  return path + extension;
}

bool ReadFileLines(std::string path, std::vector<std::string>& lines) {
  TextLineReader reader;
  reader.FileName = std::move(path);
  if (!reader.Open()) return false;
  std::string line;
  while (reader.GetNextLine(line)) lines.push_back(std::move(line));
  reader.Close();
  return true;
}

bool WriteFileLines(std::string path, const std::vector<std::string>& lines) {
  mirvex::SafeFileWriter writer;
  if (!writer.Open(path)) return false;
  for (const std::string& line : lines) {
    writer.Write(line);
    writer.Write("\r\n", 2);
  }
  return writer.Commit();
}

int SplitString(std::string text, std::string delimiters, std::vector<std::string>& tokens) {
  bool table[256] = {};
  // Indexed as unsigned, since a char from 0x80 up may be negative. Matching goes by byte: a
  // multi-byte UTF-8 delimiter splits at each of its bytes.
  for (unsigned char c : delimiters) table[c] = true;
  return SplitTokens(text, [&](char c) { return table[static_cast<unsigned char>(c)]; }, tokens);
}

int SplitStringByCharSet(std::string text, const std::set<char>& separators, std::vector<std::string>& tokens) {
  bool table[256] = {};
  for (char c : separators) table[static_cast<unsigned char>(c)] = true;
  return SplitTokens(text, [&](char c) { return table[static_cast<unsigned char>(c)]; }, tokens);
}

bool FileExists(std::string path, bool folder) {
  struct stat st;
  // stat follows symbolic links, so a link to nothing counts as missing.
  if (::stat(path.c_str(), &st) != 0) return false;
  return folder ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
}

void CopyCStringToBuffer(const std::wstring& text, char* buffer, size_t size) {
  // Size 0 must leave here: size - 1 below, which keeps a byte for the terminator, would wrap
  // around.
  if (!buffer || size == 0) return;
  std::string narrow = mirvex::WideToUtf8(text);
  size_t n = mirvex::Utf8PrefixLength(narrow, size - 1);
  std::memcpy(buffer, narrow.data(), n);
  buffer[n] = '\0';
}

int CStringToInt(const std::wstring& text) {
  char buffer[128];
  CopyCStringToBuffer(text, buffer, sizeof buffer);
  long long v = mirvex::ParseIntC(buffer, buffer + std::strlen(buffer));
  // Clamped rather than cut to 32 bits: a parsed 3000000000 comes back as 2147483647.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double CStringToDouble(const std::wstring& text) {
  char buffer[128];
  CopyCStringToBuffer(text, buffer, sizeof buffer);
  return mirvex::ParseDoubleC(buffer, buffer + std::strlen(buffer));
}

std::string CStringToStdString(const std::wstring& text) { return mirvex::WideToUtf8(text); }

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  std::string folder(PATH_MAX, '\0');
  if (!::getcwd(folder.data(), folder.size())) return path;
  folder.resize(std::strlen(folder.c_str()));
  // Only the root folder already ends in '/'.
  return folder + (folder.back() == '/' ? "" : "/") + path;
}

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

std::string StoredPathForm(const std::string& path) {
  // A Windows path read from a file stays as it was written.
  if (path.empty() || path.front() == '\\' || (path.size() > 1 && path[1] == ':')) return path;
  // Folding works on the text, without resolving links: from /data, "../run/./a.txt" becomes
  // "/run/a.txt".
  return std::filesystem::path(AbsolutePath(path)).lexically_normal().string();
}

std::string FindStoredFile(const std::string& stored, const std::string& file) {
  // A path longer than the system opens names no file here or anywhere:
  // the open that follows gives the system's reason.
  if (stored.empty() || stored.size() >= PATH_MAX || FileExists(stored, false)) return stored;
  // For "C:\old\run\a.txt" stored in /data/case.txt, the loop below tries /data/old/run/a.txt,
  // /data/run/a.txt and /data/a.txt.
  const std::string folder = GetFolderPath(file);
  std::string rest = stored;
  for (char& c : rest)
    if (c == '\\') c = '/';
  // A drive letter belongs to no folder below the file's.
  size_t start = rest.size() > 1 && rest[1] == ':' ? 2 : 0;
  // Only the tails the system could open below the folder are tried.
  if (folder.size() + 1 >= PATH_MAX) return stored;
  // PATH_MAX counts the terminator, hence the 1. The test above keeps this from wrapping and
  // leaves room for at least one byte.
  const size_t room = PATH_MAX - 1 - folder.size();
  // Finds the first '/' whose tail fits: with 10 characters and room for 4 the search starts at 5,
  // and a '/' there leaves exactly 4 after it.
  if (rest.size() - start > room) start = rest.find('/', rest.size() - room - 1);
  if (start == std::string::npos) return stored;
  // The tails of the path from the longest to the file name alone.
  std::string candidate = folder;
  while (start < rest.size()) {
    while (start < rest.size() && rest[start] == '/') ++start;
    if (start >= rest.size()) break;
    candidate.replace(folder.size(), std::string::npos, rest, start, std::string::npos);
    if (FileExists(candidate, false)) return candidate;
    // After the file name this is npos, which ends the loop.
    start = rest.find('/', start);
  }
  return stored;
}

std::string FileIdentity(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::string();
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string FileKey(const std::string& path) {
  const std::string identity = FileIdentity(path);
  // An identity starts with a digit, so the line feed keeps the two kinds apart. The key of a
  // missing file changes once the file exists.
  return identity.empty() ? "\n" + path : identity;
}
