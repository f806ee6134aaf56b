#pragma once
// Line reader under every text reader: the whole file in memory (or, when the
// memory cannot be had, a character stream with the same results), lines split
// at CR, LF or CR LF, a UTF-8 byte-order mark skipped, optional confinement to
// one byte range. Bytes pass through unchanged. Offsets and sizes are 64-bit.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/BusyPulse.h"
#include "platform/LargeBuffer.h"

namespace mirvex {
// First CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end);
}  // namespace mirvex

class TextLineReader {
 public:
  TextLineReader() = default;
  ~TextLineReader() = default;
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // How Open holds the file: whole in memory when the memory can be had
  // (else as a stream), or always as a stream.
  enum class OpenMode { Memory, Stream };

  // Opens FileName. False only when the file cannot be opened.
  bool Open(OpenMode mode = OpenMode::Memory);
  // Reads lines from `bytes[0, size)` as Open reads a file in memory mode;
  // the memory is taken over and `bytes` left empty. False when size is
  // negative or larger than the buffer.
  bool OpenInMemory(mirvex::LargeBuffer& bytes, int64_t size);
  void Close();
  // In memory mode: CurrentLine becomes a copy of the line at LineStart, the
  // last one a reader walked in place.
  void KeepCurrentLine();
  // KeepCurrentLine, then Close: a reader done with the file gives its
  // memory back before it fills its own tables.
  void CloseKeepingLine();
  // Back to the start of the readable data (the bound start when bounded).
  void Rewind();
  // Reads the next line into CurrentLine; false at the end of the data or bound.
  bool ReadLine();
  // In memory mode: the next line as a view into the buffer, with the
  // positions ReadLine keeps but CurrentLine left as it is (no copy). False
  // at the end of the data or bound, and always in stream mode.
  bool NextLineView(std::string_view& line);
  // The next line as a view in either mode: NextLineView in memory mode,
  // else ReadLine's CurrentLine (valid until the next read). False at the
  // end of the data or bound.
  bool NextLine(std::string_view& line);
  // The next line starts at `offset` (no bound check; a line end is the
  // caller's business).
  void Seek(int64_t offset);
  // In memory mode the whole file as read, byte-order mark included, so that
  // offsets such as Position index it; empty in stream mode.
  std::string_view Data() const {
    return buffer_ ? std::string_view(buffer_, static_cast<size_t>(Size)) : std::string_view();
  }
  // ReadLine, then moves the line into `out`; `out` is unchanged at the end.
  bool GetNextLine(std::string& out);
  // Characters [from, to) of the current line, clamped to the line.
  std::string GetSubString(int64_t from, int64_t to) const;
  // Empties `lines`, then appends every remaining line.
  void ReadAllLines(std::vector<std::string>& lines);

  // Replaces every 'D'/'d' in `text` by 'e' and converts it ('.' decimal point
  // whatever the locale); 0.0 when no number starts the text.
  static double ParseFortranDouble(std::string& text);

  std::string FileName;
  std::string CurrentLine;
  int64_t LineLength = 0;
  int64_t Position = 0;                  // offset of the next unread byte
  bool Bounded = false;
  int64_t BoundStart = 0;
  int64_t BoundEnd = 0;
  int64_t LineStart = 0;                 // offset of the current line's first byte
  int64_t Size = 0;
  bool MemoryMode = false;
  bool Bom = false;

 private:
  // Counts a line read; the sign of life (BusyPulse) goes once per block of
  // lines, so the per-line cost is a counter.
  void PulseLine() {
    if (++pulseLines_ < mirvex::kBusyPulseBlock) return;
    pulseLines_ = 0;
    mirvex::BusyPulse(mirvex::kBusyPulseBlock);
  }

  unsigned pulseLines_ = 0;
  std::ifstream inputStream_;     // open only in stream mode
  const char* buffer_ = nullptr;  // whole file in memory mode
  mirvex::LargeBuffer storage_;
  // Memory mode over storage_[0, size): byte-order mark, positions.
  void StartInMemory(int64_t size);
  int64_t DataStart() const { return Bom ? 3 : 0; }
  bool ReadLineFromBuffer();
  bool ReadLineFromStream();
};
