#pragma once
// The data files that one settings file loads into an empty graph. Each file
// is read once, however its data sets spell or link it; every later data set
// that names it gets a copy of what was read. A data set whose file is found nowhere or can't be read is left out
// on its own, and the messages name each such file and why.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "import/DataSetContent.h"

class CGraphDrawCore;

class SettingDataFiles {
 public:
  // The most data sets one settings file may make (a graph of real files
  // holds far fewer: the legends stop at 1,024).
  static constexpr int kMaxDataSets = 4096;

  SettingDataFiles(CGraphDrawCore& core, std::string settingPath);
  ~SettingDataFiles();
  SettingDataFiles(const SettingDataFiles&) = delete;
  SettingDataFiles& operator=(const SettingDataFiles&) = delete;

  // Before the loads, once per data set to come: the path it stores. The
  // last data set naming a file takes what was read, the others copies.
  void Expect(const std::string& stored);
  // More data sets expected than kMaxDataSets.
  bool TooMany() const { return expected_ > kMaxDataSets; }
  // Loads the next data set of the settings file (numbered from 1), named
  // by its stored path, as the newest data set of the graph. False when it
  // is left out; the reason is kept for AppendMessages.
  bool Load(const std::string& stored);
  // Reads every file expected so far, each once, before any loads: false
  // (Refused) when their data sets would pass the ceiling.
  bool ReadAll();
  int LeftOutCount() const { return leftOut_; }
  // Why data sets were left out, each file once with the numbers of its
  // data sets; also what the reads of the files had to say when they
  // succeeded.
  void AppendMessages(std::vector<std::string>& out) const;
  // Set once a file's data sets would pass the ceiling: every later Load
  // fails, and the settings file is to be refused whole for this reason.
  const FailureReason* Refused() const { return refused_.Code != FailureCode::None ? &refused_ : nullptr; }
  // Distinct files read (for the tests).
  int FilesRead() const { return filesRead_; }

 private:
  struct File;
  // The file the stored path names: where it is found, or the stored path.
  File& FileOf(const std::string& stored);
  // Reads the file the first time it is asked for, against the ceiling.
  void ReadFile(File& f);

  CGraphDrawCore& core_;
  std::string settingPath_;
  std::map<std::string, std::unique_ptr<File>> files_;  // by the path found
  std::vector<File*> order_;                            // in the order first named
  int expected_ = 0;
  int number_ = 0;
  int leftOut_ = 0;
  int filesRead_ = 0;
  // What its data sets may take together, copies and distinct files alike:
  // LoadCeiling of the settings file and the distinct files it names. A
  // file whose data sets would pass it refuses the whole settings file.
  LoadLedger ledger_;
  FailureReason refused_;
};
