/*
 * The first locale variable that is set and not empty decides alone, by its first two letters.
 */
#include "UserLocale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace mirvex {

bool UserLocaleIsJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

}  // namespace mirvex
