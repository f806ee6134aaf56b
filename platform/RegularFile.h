#pragma once
// Every file the program reads is opened here: without blocking (a FIFO or a
// device answers at once instead of waiting for a writer), then checked with
// fstat to be a regular file; anything else is refused before one byte is
// read.
#include <cstdint>
#include <string>
#include <vector>

namespace mirvex {

// A descriptor for reading `path` (close-on-exec, blocking reads again), or
// -1 with errno set: the open's own error, EISDIR for a folder, ENXIO for
// any other file that is not a regular one.
int OpenRegularFile(const std::string& path);

// True when `path` names something that exists and is not a regular file
// (a FIFO, a socket, a device, a folder). It only looks (stat), never opens.
bool IsIrregularFile(const std::string& path);

enum class WholeFileResult { Read, OpenFailed, TooLarge, OutOfMemory, ReadFailed };

// The whole regular file into `bytes` (emptied first), refused when it holds
// more than `maxBytes`.
WholeFileResult ReadWholeRegularFile(const std::string& path, std::vector<uint8_t>& bytes, uint64_t maxBytes);

}  // namespace mirvex
