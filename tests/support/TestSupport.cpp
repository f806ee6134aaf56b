/*
 * Creates and undoes the outside state that tests need: temporary folders, files, environment
 * variables and the working folder. The scoped classes save the previous state in their
 * constructors and put it back in their destructors, so nested scopes unwind in reverse order.
 * Failures to create a folder, write a file or change folder are reported to GoogleTest without
 * throwing.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

namespace mirvex::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirvex-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so path_ is taken from pattern only after the
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error_code, a failed removal is dropped instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DataPath(std::string_view relative) { return std::string(MIRVEX_TEST_DATA_DIR) + "/" + std::string(relative); }

std::string PngDeclaring(uint32_t width, uint32_t height) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (24 - 8 * i));
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    // The CRC covers the chunk type and data but not the length.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : body) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    out += body;
    be32(out, ~c);
  };
  std::string ihdr;
  be32(ihdr, width);
  be32(ihdr, height);
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  const std::string row("\x00\x10\x20\x30\xff", 5);  // filter 0, one pixel
  // The Adler-32 covers the uncompressed row only: here a ends at 352 and b at 516, giving
  // 0x02040160.
  uint32_t a = 1, b = 0;
  for (unsigned char c : row) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  std::string idat("\x78\x01\x01\x05\x00\xfa\xff", 7);  // zlib header, one final stored block of 5 bytes
  idat += row;
  be32(idat, (b << 16) | a);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // hadOld_ tells an unset variable from one set to an empty string.
  if (const char* old = std::getenv(name)) {
    hadOld_ = true;
    old_ = old;
  }
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (hadOld_)
    ::setenv(name_.c_str(), old_.c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& path) {
  char old[4096];
  old_ = ::getcwd(old, sizeof old) ? old : "/";
  EXPECT_EQ(::chdir(path.c_str()), 0) << path;
}

ScopedWorkingFolder::~ScopedWorkingFolder() { EXPECT_EQ(::chdir(old_.c_str()), 0) << old_; }

}  // namespace mirvex::test
