#pragma once
// The system's text for an error number. The C library words it in the
// locale of messages, which follows the interface language for the
// toolkit's own texts; the reason a message quotes stays in the C locale's
// words, as before the language was set.
#include <string>

namespace mirvex {

std::string SystemErrorText(int error);

}  // namespace mirvex
