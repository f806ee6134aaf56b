#pragma once
// The language environment (LANGUAGE, LC_MESSAGES) the user started the
// program with, for the programs it launches: the program sets its own for
// the toolkit's texts, and gettext reads it on every lookup, so the process
// keeps its own and a launch gets the user's.

#include <string>

namespace mirvex {

// Notes the user's values, unset ones as unset; called once at start, before
// the program sets its own.
void KeepUserLanguageEnvironment();

// The user's values while it lives, the program's again after: made on the
// GUI thread just around a call that starts a program. Before any values are
// kept it changes nothing.
class UserLanguageEnvironment {
 public:
  UserLanguageEnvironment();
  ~UserLanguageEnvironment();
  UserLanguageEnvironment(const UserLanguageEnvironment&) = delete;
  UserLanguageEnvironment& operator=(const UserLanguageEnvironment&) = delete;

  struct Value {
    bool set = false;
    std::string text;
  };

 private:
  Value own_[2];
  bool active_ = false;
};

}  // namespace mirvex
