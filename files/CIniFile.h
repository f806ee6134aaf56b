#pragma once
// Typed access to the program's INI file: per user (location 0) or the
// all-users copy (location 1). The file is named after the program file's
// base name with ".ini", in a folder named after that base name up to its
// first '_', under the application-data folder of the location. Every access
// opens, reads or updates and closes the file; nothing is cached.
#include <array>
#include <string>
#include <vector>

#include "platform/IniProfile.h"

class CIniFile {
 public:
  CIniFile();
  // 0 the user's file, 1 the all-users file; any other value leaves the path
  // empty (reads give defaults, writes are dropped).
  explicit CIniFile(int location);
  virtual ~CIniFile();

  const std::string& GetPath() const { return path_; }
  const std::string& GetFolderName() const { return folderName_; }

  // At most 259 characters of the value; the default when the key is missing.
  std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // The leading decimal integer of the value; 0 when it has none.
  int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
  // As GetInt; any non-zero value is true.
  bool GetBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // The leading number of the value; 0.0 when it has none or it is not finite.
  double GetDouble(const std::string& section, const std::string& key, double defaultValue) const;
  // "x,y,z"; the default unless the value splits into exactly three pieces.
  // A piece that is no finite number reads as 0.0.
  std::array<double, 3> GetVector3(const std::string& section, const std::string& key, double x, double y,
                                   double z) const;

  // While a group is open, writes are collected; CommitGroup saves them in
  // one locked update of the file, all or none. False when nothing was
  // saved, with the system's reason in `why` when given.
  void BeginGroup() const;
  bool CommitGroup(std::string* why = nullptr) const;

  // Failed writes are ignored.
  void WriteString(const std::string& section, const std::string& key, const std::string& value) const;
  void WriteInt(const std::string& section, const std::string& key, int value) const;
  void WriteBool(const std::string& section, const std::string& key, bool value) const;
  void WriteDouble(const std::string& section, const std::string& key, double value) const;
  void WriteVector3(const std::string& section, const std::string& key, double x, double y, double z) const;

 private:
  std::string path_;
  std::string folderName_;
  mutable bool grouping_ = false;
  mutable std::vector<mirvex::ProfileEntry> pending_;
};
