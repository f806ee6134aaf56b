#pragma once
// The readers' names of the one failure reason (cad/FailureReason.h); its
// message comes from import/FailureMessage.h.
#include <string>

#include "FailureMessage.h"
#include "cad/FailureReason.h"

using ReadFailure = FailureCode;
using ReadStatus = FailureReason;

// A row of a file as a message quotes it: at most 60 characters, cut at a
// character boundary, non-UTF-8 bytes decoded as the readers decode them.
std::string QuotedRow(const std::string& row);

// Utf16Text or Utf32Text when the file starts like text in that encoding
// (either byte order): its byte-order mark followed by characters, or, without
// a mark, ASCII characters with NULs between them; else None.
FailureCode WideTextFailure(const std::string& path);

// EmptyFile for a file that holds nothing but blanks and line ends, NotText
// for one that holds binary data (a NUL or control characters among its
// first bytes), else None.
FailureCode TextContentFailure(const std::string& path);
