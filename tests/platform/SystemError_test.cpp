/*
 * Compares the text for six errno values in both interface languages with reference wording. A
 * python3 child process prints the Japanese references once, and the loop then pairs them with the
 * table by index. The chosen language persists between calls, so each pass ends by switching back
 * to English.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/TextEncoding.h"
#include "TestSupport.h"

namespace {

using mirvex::Language;

// The system's reasons in English and, with the Japanese interface, as the
// C library's Japanese catalog words them (read by python's gettext from the
// same catalog), in UTF-8, while the process's locale stays as it was.
TEST(SystemError, ReasonsFollowTheInterfaceLanguageWhereTheCatalogHasThem) {
  const struct {
    int Error;
    const char* English;
  } reasons[] = {{ENOENT, "No such file or directory"}, {EACCES, "Permission denied"}, {EPERM, "Operation not permitted"},
                 {EISDIR, "Is a directory"},            {ENOSPC, "No space left on device"}, {EROFS, "Read-only file system"}};
  std::string ids;
  // Single quotes make each message one shell argument despite its spaces; a message with an
  // apostrophe would break this.
  for (const auto& r : reasons) ids += std::string(" '") + r.English + "'";
  FILE* run = popen(("/usr/bin/python3 -c \"import gettext, sys\n"
                     "t = gettext.translation('libc', languages=['ja'])\n"
                     "for m in sys.argv[1:]: print(t.gettext(m))\"" + ids).c_str(),
                    "r");
  ASSERT_NE(run, nullptr);
  std::string out;
  char chunk[4096];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, run)) > 0;) out.append(chunk, n);
  // Python exits non-zero when gettext finds no catalog, so the status tells that apart from wrong
  // wording.
  ASSERT_EQ(pclose(run), 0) << "the Japanese catalog of the C library (libc-l10n) is missing";
  std::vector<std::string> japanese;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) japanese.push_back(line);
  ASSERT_EQ(japanese.size(), std::size(reasons));

  // Copied into a string because a later setlocale call may overwrite the returned buffer.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  for (size_t i = 0; i < std::size(reasons); ++i) {
    SCOPED_TRACE(reasons[i].English);
    EXPECT_EQ(mirvex::SystemErrorText(reasons[i].Error), reasons[i].English);  // before any language is set
    mirvex::SetSystemErrorLanguage(Language::Japanese);
    const std::string text = mirvex::SystemErrorText(reasons[i].Error);
    EXPECT_NE(text, reasons[i].English);
    EXPECT_EQ(text, japanese[i]);
    EXPECT_TRUE(mirvex::IsValidUtf8(text));
    // A question mark is valid UTF-8, so characters lost in a charset conversion would pass the
    // previous check.
    EXPECT_EQ(text.find('?'), std::string::npos);
    mirvex::SetSystemErrorLanguage(Language::English);
    EXPECT_EQ(mirvex::SystemErrorText(reasons[i].Error), reasons[i].English);
  }
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
}

}  // namespace
