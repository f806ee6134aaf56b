#include "IniProfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AsciiText.h"
#include "RegularFile.h"
#include "SafeFileWriter.h"
#include "SystemError.h"
#include "TextEncoding.h"

namespace mirvex {
namespace {

// A settings file bigger than this is not a settings file; it reads as missing.
constexpr off_t kMaxFileSize = 64 << 20;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  int fd = OpenRegularFile(path);
  if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || st.st_size > kMaxFileSize) {
    const int error = known ? EFBIG : errno;
    ::close(fd);
    errno = error;
    return ReadResult::Failed;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return ReadResult::Failed;
    }
    if (n == 0) break;  // shrank meanwhile
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  return ReadResult::Ok;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string_view StripQuotes(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// The decoded text of an INI file split into lines, with the line end style
// of the file (LF unless the file uses CR LF) for writing it back.
struct IniText {
  bool bom = false;
  std::string eol = "\n";
  std::vector<std::string> lines;
};

IniText SplitIniText(const std::string& bytes) {
  IniText text;
  std::string_view data = bytes;
  if (data.substr(0, kBom.size()) == kBom) {
    text.bom = true;
    data.remove_prefix(kBom.size());
  }
  // CR and LF never occur inside a CP932 character, so lines split on bytes.
  bool eolSeen = false;
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    char c = data[i];
    if (c != '\r' && c != '\n') continue;
    text.lines.push_back(DecodeToUtf8(data.substr(start, i - start)));
    bool crlf = c == '\r' && i + 1 < data.size() && data[i + 1] == '\n';
    if (!eolSeen) {
      eolSeen = true;
      if (crlf) text.eol = "\r\n";
    }
    if (crlf) ++i;
    start = i + 1;
  }
  if (start < data.size()) text.lines.push_back(DecodeToUtf8(data.substr(start)));
  return text;
}

enum class LineKind { Other, Section, Key };

// Classifies one line; `name` receives the section name or the key.
LineKind ClassifyLine(std::string_view line, std::string_view& name, std::string_view& value) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return LineKind::Other;
  if (t.front() == '[') {
    size_t close = t.rfind(']');
    if (close == std::string_view::npos) return LineKind::Other;  // not a header
    name = Trim(t.substr(1, close - 1));
    return LineKind::Section;
  }
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) {
    name = t;
    value = std::string_view();
  } else {
    name = Trim(t.substr(0, eq));
    value = StripQuotes(Trim(t.substr(eq + 1)));
  }
  return LineKind::Key;
}

// Positions of a section and a key in the lines; npos when absent.
struct KeyPlace {
  size_t section = std::string::npos;
  size_t lastContent = std::string::npos;  // last non-blank line of the section
  size_t key = std::string::npos;
  std::string value;
};

KeyPlace FindKey(const std::vector<std::string>& lines, std::string_view section, std::string_view key) {
  KeyPlace place;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view name, value;
    LineKind kind = ClassifyLine(lines[i], name, value);
    if (kind == LineKind::Section) {
      if (place.section != std::string::npos) break;  // only the first matching section counts
      if (EqualsNoCase(name, section)) place.section = place.lastContent = i;
      continue;
    }
    if (place.section == std::string::npos) continue;
    if (!Trim(lines[i]).empty()) place.lastContent = i;
    if (kind == LineKind::Key && EqualsNoCase(name, key)) {
      place.key = i;
      place.value.assign(value);
      break;
    }
  }
  return place;
}

bool HasLineBreakOrNul(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos; }

// Holds an exclusive flock on "<path>.lock" while it lives.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& path) {
    std::string lockPath = path + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    int r;
    do {
      r = ::flock(fd_, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      error_ = errno;
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ProfileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  bool Held() const { return fd_ >= 0; }
  // Why the lock could not be had (an errno value).
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Names and a value that can be written as one key line.
bool IsWritable(const ProfileEntry& e) {
  std::string_view section = Trim(e.Section), key = Trim(e.Key);
  if (section.empty() || key.empty()) return false;
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(e.Value)) return false;
  return section.find(']') == section.npos && key.find('=') == key.npos && key.front() != '[' &&
         key.front() != ';';
}

// Replaces the first matching key line (keeping the key as the file spells
// it), or appends the key to the end of the first matching section, or
// appends the section.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  KeyPlace place = FindKey(lines, section, key);
  if (place.key != std::string::npos) {
    std::string_view name, oldValue;
    ClassifyLine(lines[place.key], name, oldValue);
    lines[place.key] = std::string(name) + "=" + value;
  } else if (place.section != std::string::npos) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.lastContent + 1), key + "=" + value);
  } else {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + value);
  }
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue) {
  std::string_view def = defaultValue;
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  if (path.empty()) return std::string(def);
  std::string bytes;
  if (ReadWholeFile(path, bytes) != ReadResult::Ok) return std::string(def);
  IniText text = SplitIniText(bytes);
  KeyPlace place = FindKey(text.lines, Trim(section), Trim(key));
  if (place.key == std::string::npos) return std::string(def);
  return place.value;
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  return WriteProfileStrings(path, {{std::string(section), std::string(key), std::string(value)}});
}

bool WriteProfileStrings(const std::string& path, const std::vector<ProfileEntry>& entries, std::string* why) {
  auto fail = [why](int error) {
    if (why) *why = SystemErrorText(error);
    return false;
  };
  if (path.empty()) return fail(ENOENT);
  for (const ProfileEntry& e : entries)
    if (!IsWritable(e)) return fail(EINVAL);

  ProfileLock lock(path);
  if (!lock.Held()) return fail(lock.Error());
  std::string bytes;
  ReadResult read = ReadWholeFile(path, bytes);
  if (read == ReadResult::Failed) return fail(errno);  // never replace a file we could not read

  IniText text = SplitIniText(bytes);
  for (const ProfileEntry& e : entries)
    SetKey(text.lines, DecodeToUtf8(Trim(e.Section)), DecodeToUtf8(Trim(e.Key)), DecodeToUtf8(e.Value));

  std::string out;
  if (text.bom) out.append(kBom);
  for (const std::string& line : text.lines) {
    out += line;
    out += text.eol;
  }
  return WriteFileSafely(path, out, why);
}

}  // namespace mirvex
