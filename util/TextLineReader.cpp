/*
 * Reads a text file line by line, from a buffer holding the whole file or from a stream when that
 * buffer cannot be had or filled. Opening sets Size, Bom and the positions; each read then takes
 * the line at Position, records its start and length, and moves Position past the line end. Both
 * modes keep these fields alike, so callers can seek and measure without knowing the mode. Views
 * into the buffer last only until the reader is closed or reopened.
 */
#include "TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LargeVector.h"
#include "platform/BusyPulse.h"
#include "platform/NumberText.h"
#include "platform/RegularFile.h"

namespace {

// Reads `size` bytes at the start of the open descriptor; returns the count read.
int64_t ReadWhole(int fd, char* out, int64_t size) {
  int64_t done = 0;
  while (done < size) {
    // Blocks of at most 64 MiB let the sign of life below go out between them during a long read.
    size_t chunk = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(64) << 20));
    ssize_t n = ::pread(fd, out + done, chunk, done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // An error gives -1 even after some blocks were read, which sends Open on to the stream.
      return -1;
    }
    if (n == 0) break;  // the file shrank since it was measured
    done += n;
    mirvex::BusyPulse(mirvex::kBusyPulseBlock);
  }
  return done;
}

}  // namespace

const char* mirvex::FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  // Only full 16-byte blocks are loaded, so nothing past end is read; the plain loop below takes
  // the rest.
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    // Bit i of the mask stands for byte i, so the lowest set bit is the first line end: "ab\ncd"
    // at the block's start gives bit 2 and p + 2.
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

bool TextLineReader::Open(OpenMode mode) {
  // Must come before MemoryMode changes, as Close uses it to choose what to release. Bounds stay
  // as they are, and reading starts at the data start, so a bounded reader needs Rewind or Seek
  // first.
  Close();
  CurrentLine.clear();
  LineLength = 0;
  int fd = mirvex::OpenRegularFile(FileName);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  int64_t size = static_cast<int64_t>(st.st_size);
  MemoryMode = false;
  if (mode == OpenMode::Memory && storage_.Allocate(static_cast<size_t>(size))) {
    // The pages are mapped on the worker threads: the read then only copies.
    mirvex::PopulateInParallel(storage_.Data(), static_cast<size_t>(size));
    const int64_t got = ReadWhole(fd, storage_.Data(), size);
    if (got >= 0) {
      ::close(fd);
      // The count read, not the measured size, becomes Size, so a file that shrank has no unread
      // tail.
      StartInMemory(got);
      return true;
    }
    storage_.Release();
  }
  // The stream reopens the descriptor checked above, not the path again.
  inputStream_.clear();
  // The descriptor must stay open until this has opened its entry under /proc/self/fd.
  inputStream_.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
  ::close(fd);
  if (!inputStream_.is_open()) return false;
  Size = size;
  Bom = false;
  if (Size > 2) {
    unsigned char head[3] = {0, 0, 0};
    inputStream_.read(reinterpret_cast<char*>(head), 3);
    inputStream_.clear();
    Bom = head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  }
  Position = LineStart = DataStart();
  inputStream_.seekg(Position);
  return true;
}

bool TextLineReader::OpenInMemory(mirvex::LargeBuffer& bytes, int64_t size) {
  Close();
  CurrentLine.clear();
  LineLength = 0;
  if (size < 0 || static_cast<uint64_t>(size) > bytes.Size()) return false;
  // Close has emptied storage_, so the swap hands the caller an empty buffer. A refused size
  // leaves the caller's bytes untouched, though the earlier file is closed.
  storage_.Swap(bytes);
  StartInMemory(size);
  return true;
}

void TextLineReader::StartInMemory(int64_t size) {
  buffer_ = storage_.Data();
  MemoryMode = true;
  Size = size;
  const auto* head = reinterpret_cast<const unsigned char*>(buffer_);
  Bom = Size > 2 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  Position = LineStart = DataStart();
}

void TextLineReader::Close() {
  if (MemoryMode) {
    storage_.Release();
    buffer_ = nullptr;
  } else if (inputStream_.is_open()) {
    inputStream_.close();
  }
  inputStream_.clear();
  Size = 0;
}

void TextLineReader::KeepCurrentLine() {
  const std::string_view data = Data();
  // Needs the buffer and Size, so it must run before Close. In stream mode Data is empty and
  // CurrentLine, which already holds the line, stays.
  if (!data.empty() && LineStart >= 0 && LineStart + LineLength <= Size)
    CurrentLine.assign(data.substr(static_cast<size_t>(LineStart), static_cast<size_t>(LineLength)));
}

void TextLineReader::CloseKeepingLine() {
  KeepCurrentLine();
  Close();
}

void TextLineReader::Rewind() { Seek(Bounded ? BoundStart : DataStart()); }

void TextLineReader::Seek(int64_t offset) {
  Position = LineStart = offset;
  if (!MemoryMode && inputStream_.is_open()) {
    // seekg does nothing on a stream in a failed state, so the flags go first.
    inputStream_.clear();
    inputStream_.seekg(offset);
  }
}

bool TextLineReader::ReadLine() {
  PulseLine();
  // Only the line's start is tested: with BoundEnd 10, a line from 8 to 14 is still returned
  // whole.
  if (Bounded && Position >= BoundEnd) return false;
  return MemoryMode ? ReadLineFromBuffer() : ReadLineFromStream();
}

bool TextLineReader::NextLineView(std::string_view& line) {
  PulseLine();
  if (!MemoryMode || (Bounded && Position >= BoundEnd)) return false;
  // After Close MemoryMode may still be true, so the null buffer is what stops a read. Seek takes
  // any offset, hence the test for negative ones.
  if (!buffer_ || Position >= Size || Position < 0) return false;
  const char* base = buffer_;
  const char* begin = base + Position;
  const char* limit = base + Size;
  const char* end = mirvex::FindLineEnd(begin, limit);
  int64_t next = end - base;
  if (end < limit) {
    ++next;  // past the CR or LF
    // "ab\r\ncd" gives length 2 and next 4. A last line without an ending stops at Size, and a
    // final line end adds no empty line.
    if (*end == '\r' && next < Size && base[next] == '\n') ++next;
  }
  LineStart = Position;
  LineLength = end - begin;
  Position = next;
  line = std::string_view(begin, static_cast<size_t>(end - begin));
  return true;
}

bool TextLineReader::NextLine(std::string_view& line) {
  if (MemoryMode) return NextLineView(line);
  if (!ReadLine()) return false;
  line = CurrentLine;
  return true;
}

bool TextLineReader::ReadLineFromBuffer() {
  std::string_view line;
  if (!NextLineView(line)) return false;
  CurrentLine.assign(line.data(), line.size());
  return true;
}

bool TextLineReader::ReadLineFromStream() {
  if (!inputStream_.is_open()) return false;
  std::istream::int_type c = inputStream_.peek();
  if (c == std::char_traits<char>::eof()) return false;
  LineStart = Position;
  std::string line;
  while (true) {
    c = inputStream_.get();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\r') {
      if (inputStream_.peek() == '\n') inputStream_.get();
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // tellg returns -1 while either flag is set, as after a last line without an ending.
  inputStream_.clear(inputStream_.rdstate() & ~std::ios::failbit & ~std::ios::eofbit);
  CurrentLine = std::move(line);
  LineLength = static_cast<int64_t>(CurrentLine.size());
  std::streamoff off = inputStream_.tellg();
  Position = off >= 0 ? static_cast<int64_t>(off) : Size;
  // Makes the next peek report the end, so lines stop at the measured Size even if the file has
  // grown.
  if (Position >= Size) inputStream_.setstate(std::ios::eofbit);
  return true;
}

bool TextLineReader::GetNextLine(std::string& out) {
  if (!ReadLine()) return false;
  out = std::move(CurrentLine);
  // LineStart and LineLength still describe the moved line, but GetSubString now finds an empty
  // one.
  CurrentLine.clear();
  return true;
}

std::string TextLineReader::GetSubString(int64_t from, int64_t to) const {
  const int64_t length = static_cast<int64_t>(CurrentLine.size());
  // Clamping comes before the order test: [4, 10) of "abcdef" gives "ef", and [8, 10) gives an
  // empty text.
  if (from < 0) from = 0;
  if (to > length) to = length;
  if (from >= to) return std::string();
  return CurrentLine.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

void TextLineReader::ReadAllLines(std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  while (GetNextLine(line)) lines.push_back(std::move(line));
}

double TextLineReader::ParseFortranDouble(std::string& text) {
  // In place, as the caller may keep the rewritten text (ParseFortranDoubleC
  // is the form that leaves it as it is).
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'e';
  // "1.5D+03" has become "1.5e+03" here and gives 1500.
  return mirvex::ParseDoubleC(text);
}
