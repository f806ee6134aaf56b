#pragma once
// The "#GraphData" block's keys parsed once: the keys in the order read, each
// with its value, to be applied to any number of data sets (the default
// settings that every new data set gets).
#include <string>
#include <utility>
#include <vector>

#include "SettingKeyTable.h"
#include "SettingText.h"

class CShapeData;

// The row of `key` in the graph section `section` ("[GraphPoint]", with the
// brackets as the block writes it); null when the section has no such key.
// The settings grid shows and edits a data set's keys through these rows.
const SettingKey<CShapeData>* FindGraphSettingKey(const std::string& section, const std::string& key);

class GraphSettingValues {
 public:
  // The graph sections of `lines` (several blocks all apply). False when a
  // value does not convert: the keys before it are kept, and `failure`,
  // when given, says why.
  bool Parse(const std::vector<std::string>& lines, SettingReadFailure* failure = nullptr);
  void ApplyTo(CShapeData& data) const;
  bool Empty() const { return keys_.empty(); }
  void Clear() { keys_.clear(); }

 private:
  std::vector<std::pair<const SettingKey<CShapeData>*, SettingValue>> keys_;
};
