#include "ClipboardTable.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <unistd.h>

#include "platform/TextEncoding.h"

namespace {

std::mutex g_sourceMutex;
ClipboardTextSource g_source;  // guarded by g_sourceMutex

// Writes all of `bytes` to `fd`; false on a write error (a full disk).
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void SetClipboardTextSource(ClipboardTextSource source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_source = std::move(source);
}

bool GetClipboardText(std::string& text) {
  text.clear();
  ClipboardTextSource source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    source = g_source;
  }
  try {
    return source && source(text);
  } catch (const std::bad_alloc&) {
    text.clear();
    return false;
  }
}

bool CutClipboardTable(std::string_view text, ClipboardTable& table) {
  table.clear();
  if (text.size() <= 2) return false;
  try {
    table.emplace_back();
    std::string cell;
    // A cell keeps its first kClipboardCellBytes bytes, cut at a character
    // boundary: one byte more tells whether the last character is whole.
    auto endCell = [&] {
      cell.resize(mirvex::Utf8PrefixLength(cell, kClipboardCellBytes));
      table.back().push_back(cell);
      cell.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r' || (c == '\n' && (i == 0 || text[i - 1] != '\r'))) {
        // Rows end at CR (Windows' spreadsheets) or at a lone LF (those of
        // this platform).
        endCell();
        table.emplace_back();
      } else if (c == '\t') {
        endCell();
      } else if (c != '\n' && cell.size() <= kClipboardCellBytes) {
        cell += c;
      }
    }
    if (table.size() >= 2) table.pop_back();
  } catch (const std::bad_alloc&) {
    table.clear();
    return false;
  }
  return true;
}

bool WriteClipboardTableCsv(const ClipboardTable& table, std::string& path) {
  path.clear();
  std::error_code ec;
  std::string folder = std::filesystem::temp_directory_path(ec).string();
  if (ec || folder.empty()) folder = "/tmp";
  std::string name = folder + "/MirvexPlusClipboardXXXXXX.csv";
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return false;
  bool ok = true;
  try {
    std::string chunk;
    for (const std::vector<std::string>& row : table) {
      for (const std::string& cell : row) chunk.append(cell).append(1, ',');
      chunk += "\r\n";
      if (chunk.size() >= (1u << 20)) {
        ok = WriteAll(fd, chunk);
        chunk.clear();
        if (!ok) break;
      }
    }
    if (ok) ok = WriteAll(fd, chunk);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    std::remove(name.c_str());
    return false;
  }
  path = name;
  return true;
}
