#pragma once
// Bytes of the binary containers for tests: little-endian numbers, counted
// strings and zlib streams made by zlib's own one-call compressor.
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "files/BinaryContainerFile.h"
#include "platform/SafeFileWriter.h"
#include "TestSupport.h"

namespace mirvex::test {

inline std::string Int(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string Real(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
inline std::string Str(const std::string& s) { return Int(static_cast<int32_t>(s.size())) + s; }

inline std::string Compressed(const std::string& body) {
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(body.data()),
                static_cast<uLong>(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return std::string();
  out.resize(size);
  return out;
}

// Where two byte strings first differ (the bytes are too long to print).
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i);
}

// What the writer puts on the file before any body begins (no compression).
inline std::string RawBytes(const TempDir& dir, const std::function<void(BinaryOutStream&)>& write) {
  const std::string path = dir.File("raw.bin");
  mirvex::SafeFileWriter file;
  EXPECT_TRUE(file.Open(path));
  BinaryOutStream out(file);
  write(out);
  EXPECT_TRUE(out.Finish());
  EXPECT_TRUE(file.Commit());
  return ReadBytes(path);
}

}  // namespace mirvex::test
