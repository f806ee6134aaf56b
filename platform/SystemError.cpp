#include "SystemError.h"

#include <locale.h>
#include <string.h>

namespace mirvex {

std::string SystemErrorText(int error) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (c == static_cast<locale_t>(nullptr)) return strerror(error);
  return strerror_l(error, c);
}

}  // namespace mirvex
