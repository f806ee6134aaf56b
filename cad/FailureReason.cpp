/*
 * Gives failure codes their names from the header's list and maps the exception being handled to a
 * code.
 */
#include "FailureReason.h"

#include <new>

const char* FailureCodeName(FailureCode code) {
  static const char* const kNames[] = {
#define MIRVEX_FAILURE_NAME(name) #name,
      MIRVEX_FAILURE_CODES(MIRVEX_FAILURE_NAME)
#undef MIRVEX_FAILURE_NAME
  };
  const auto i = static_cast<size_t>(code);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "None";
}

FailureCode CaughtExceptionFailure() {
  try {
    // Rethrows the current exception to sort it by type; outside a catch block this would end the
    // program.
    throw;
  } catch (const std::bad_alloc&) {
    return FailureCode::OutOfMemory;
  } catch (...) {
    return FailureCode::Unexpected;
  }
}
