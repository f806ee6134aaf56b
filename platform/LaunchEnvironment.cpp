/*
 * Swaps two language variables between the user's values and the process's own.
 * KeepUserLanguageEnvironment fills one static record. A scope object then saves the current
 * values, puts the recorded ones in place and restores its saved ones when destroyed.
 */
#include "LaunchEnvironment.h"

#include <cstdlib>

namespace mirvex {

namespace {

const char* const kNames[] = {"LANGUAGE", "LC_MESSAGES"};

struct KeptValues {
  bool kept = false;
  UserLanguageEnvironment::Value values[2];
};

KeptValues& UserValues() {
  static KeptValues values;
  return values;
}

UserLanguageEnvironment::Value Current(const char* name) {
  // Copies the text, since a later setenv or unsetenv may invalidate getenv's pointer.
  const char* text = std::getenv(name);
  return text ? UserLanguageEnvironment::Value{true, text} : UserLanguageEnvironment::Value{};
}

void Put(const char* name, const UserLanguageEnvironment::Value& value) {
  if (value.set)
    setenv(name, value.text.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

void KeepUserLanguageEnvironment() {
  KeptValues& user = UserValues();
  for (int i = 0; i < 2; ++i) user.values[i] = Current(kNames[i]);
  user.kept = true;
}

// Fixed at construction, so the destructor restores only if this constructor saved.
UserLanguageEnvironment::UserLanguageEnvironment() : active_(UserValues().kept) {
  if (!active_) return;
  for (int i = 0; i < 2; ++i) {
    own_[i] = Current(kNames[i]);
    Put(kNames[i], UserValues().values[i]);
  }
}

UserLanguageEnvironment::~UserLanguageEnvironment() {
  if (!active_) return;
  for (int i = 0; i < 2; ++i) Put(kNames[i], own_[i]);
}

}  // namespace mirvex
