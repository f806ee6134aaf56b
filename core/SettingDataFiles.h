#pragma once
// The data files that one settings file loads into an empty graph. Each file
// is read once; every later data set that names it gets a copy of what was
// read. A data set whose file is found nowhere or can't be read is left out
// on its own, and the messages name each such file and why.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGraphDrawCore;

class SettingDataFiles {
 public:
  // The most data sets one settings file may make (a graph of real files
  // holds far fewer: the legends stop at 1,024).
  static constexpr int kMaxDataSets = 4096;
  // The points its data sets may hold together: CopyPointBudget of the
  // points of the distinct files it names. Past it the copies of a repeated
  // file are left out.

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
  int LeftOutCount() const { return leftOut_; }
  // Why data sets were left out, each file once with the numbers of its
  // data sets, then the point budget when it was reached; also what the
  // reads of the files had to say when they succeeded.
  void AppendMessages(std::vector<std::string>& out) const;
  // Distinct files read (for the budget and the tests).
  int FilesRead() const { return filesRead_; }

 private:
  struct File;
  // The file the stored path names: where it is found, or the stored path.
  File& FileOf(const std::string& stored);
  int64_t PointBudget() const;

  CGraphDrawCore& core_;
  std::string settingPath_;
  std::map<std::string, std::unique_ptr<File>> files_;  // by the path found
  std::vector<File*> order_;                            // in the order first named
  int expected_ = 0;
  int number_ = 0;
  int leftOut_ = 0;
  int filesRead_ = 0;
  int64_t readPoints_ = 0;  // of the distinct files read
  int64_t heldPoints_ = 0;  // of the data sets made
  std::vector<int> overBudget_;
};
