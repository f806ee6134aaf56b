#pragma once
// Redirects the per-user and all-users settings folders into temporary
// folders and names the program file, for tests of the INI file.
#include <string>

#include "platform/AppDataFolders.h"
#include "TestSupport.h"

namespace mirvex::test {

class IniTestFolders {
 public:
  explicit IniTestFolders(const std::string& programPath = "/opt/mirvex/MirvexPlus_x64")
      : userEnv_("XDG_CONFIG_HOME", user_.Path().c_str()), commonEnv_("XDG_CONFIG_DIRS", common_.Path().c_str()) {
    mirvex::SetProgramFilePath(programPath);
  }
  ~IniTestFolders() { mirvex::SetProgramFilePath(""); }

  const std::string& User() const { return user_.Path(); }
  const std::string& Common() const { return common_.Path(); }

 private:
  TempDir user_;
  TempDir common_;
  ScopedEnv userEnv_;
  ScopedEnv commonEnv_;
};

}  // namespace mirvex::test
