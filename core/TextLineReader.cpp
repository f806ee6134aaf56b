/*
 * Reads a text file line by line, accepting LF, CR LF and lone CR as line ends. Open loads the
 * file into one buffer when AllowMemoryMode is set; if the allocation or the read fails, it falls
 * back to a binary stream. ReadLine picks the matching reader, and both leave the line in
 * CurrentLine, its offset in LineStart and the next offset in Position. GetNextLine and
 * ReadAllLines are built on ReadLine.
 */
#include "TextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NumberText.h"

namespace {

// Reads `size` bytes at the start of the open descriptor; returns the count read.
int64_t ReadWhole(int fd, char* out, int64_t size) {
  int64_t done = 0;
  while (done < size) {
    // One request is capped at 1 GiB, and the loop carries on after a short read. pread takes its
    // own offset, so the descriptor's position does not matter.
    size_t chunk = static_cast<size_t>(std::min<int64_t>(size - done, int64_t(1) << 30));
    ssize_t n = ::pread(fd, out + done, chunk, done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;  // the file shrank since it was measured
    done += n;
  }
  return done;
}

}  // namespace

bool TextLineReader::Open() {
  // Close looks at MemoryMode to know what to release, so it has to run before the flag is reset
  // below.
  Close();
  CurrentLine.clear();
  LineLength = 0;
  int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Opening a directory read-only succeeds on POSIX, so it is refused here.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  int64_t size = static_cast<int64_t>(st.st_size);
  MemoryMode = false;
  if (AllowMemoryMode) {
    // One spare byte so that an empty file still has a buffer.
    Buffer.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (Buffer) {
      int64_t got = ReadWhole(fd, Buffer.get(), size);
      if (got >= 0) {
        // Fewer bytes than measured may have arrived; the size then follows what the buffer really
        // holds.
        size = got;
        MemoryMode = true;
      } else {
        Buffer.reset();
      }
    }
  }
  ::close(fd);
  if (!MemoryMode) {
    InputStream.clear();
    InputStream.open(FileName, std::ios::binary);
    if (!InputStream.is_open()) return false;
  }
  Size = size;
  Bom = false;
  if (Size > 2) {
    unsigned char head[3] = {0, 0, 0};
    if (MemoryMode) {
      std::memcpy(head, Buffer.get(), 3);
    } else {
      InputStream.read(reinterpret_cast<char*>(head), 3);
      InputStream.clear();
    }
    Bom = head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
  }
  // Bounds are not applied here: a bounded reader goes to BoundStart only through Rewind.
  Position = LineStart = DataStart();
  if (!MemoryMode) InputStream.seekg(Position);
  return true;
}

void TextLineReader::Close() {
  if (MemoryMode) {
    Buffer.reset();
  } else if (InputStream.is_open()) {
    InputStream.close();
  }
  InputStream.clear();
  Size = 0;
}

void TextLineReader::Rewind() {
  int64_t p = Bounded ? BoundStart : DataStart();
  Position = LineStart = p;
  if (!MemoryMode && InputStream.is_open()) {
    // The state is cleared first, because seekg fails on a stream whose failbit is set.
    InputStream.clear();
    InputStream.seekg(p);
  }
}

bool TextLineReader::ReadLine() {
  // Only the line's start is tested, so a line that begins before BoundEnd is returned whole even
  // if it runs past it.
  if (Bounded && Position >= BoundEnd) return false;
  return MemoryMode ? ReadLineFromBuffer() : ReadLineFromStream();
}

bool TextLineReader::ReadLineFromBuffer() {
  if (!Buffer || Position >= Size || Position < 0) return false;
  const char* base = Buffer.get();
  const char* begin = base + Position;
  const size_t remaining = static_cast<size_t>(Size - Position);
  // LF first (the common ending), then a CR before it ends the line earlier.
  const char* lf = static_cast<const char*>(std::memchr(begin, '\n', remaining));
  const size_t span = lf ? static_cast<size_t>(lf - begin) : remaining;
  // The CR search stops at the LF found. For "a\r\nb" the LF is at 2 and the CR at 1: the line is
  // "a", and next goes from 2 to 3 to step over the LF.
  const char* cr = static_cast<const char*>(std::memchr(begin, '\r', span));
  const char* end;
  int64_t next;
  if (cr) {
    end = cr;
    next = (cr - base) + 1;
    if (next < Size && base[next] == '\n') ++next;
  } else if (lf) {
    end = lf;
    next = (lf - base) + 1;
  } else {
    end = begin + remaining;
    next = Size;
  }
  LineStart = Position;
  CurrentLine.assign(begin, static_cast<size_t>(end - begin));
  LineLength = static_cast<int64_t>(CurrentLine.size());
  Position = next;
  return true;
}

bool TextLineReader::ReadLineFromStream() {
  if (!InputStream.is_open()) return false;
  std::istream::int_type c = InputStream.peek();
  if (c == std::char_traits<char>::eof()) return false;
  LineStart = Position;
  std::string line;
  while (true) {
    c = InputStream.get();
    if (c == std::char_traits<char>::eof()) break;
    if (c == '\r') {
      if (InputStream.peek() == '\n') InputStream.get();
      break;
    }
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  // Hitting the end inside the last line sets failbit, which would make tellg return -1.
  InputStream.clear(InputStream.rdstate() & ~std::ios::failbit & ~std::ios::eofbit);
  CurrentLine = std::move(line);
  LineLength = static_cast<int64_t>(CurrentLine.size());
  std::streamoff off = InputStream.tellg();
  Position = off >= 0 ? static_cast<int64_t>(off) : Size;
  if (Position >= Size) InputStream.setstate(std::ios::eofbit);
  return true;
}

bool TextLineReader::GetNextLine(std::string& out) {
  if (!ReadLine()) return false;
  // The text is moved out, so GetSubString finds an empty line afterwards, while LineLength keeps
  // the length.
  out = std::move(CurrentLine);
  CurrentLine.clear();
  return true;
}

// Takes the half-open range [from, to), clamped to the line: for "abcdef", -2 to 3 gives "abc" and
// 4 to 99 gives "ef".
std::string TextLineReader::GetSubString(int64_t from, int64_t to) const {
  const int64_t length = static_cast<int64_t>(CurrentLine.size());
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

// Changes the caller's text in place: "1.5D+03" becomes "1.5e+03" before it is parsed.
double TextLineReader::ParseFortranDouble(std::string& text) {
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'e';
  return mirvex::ParseDoubleC(text);
}
