#pragma once
// Inside the core: the state a failed load puts back.
#include <memory>
#include <string>
#include <vector>

#include "CGraphDrawCore.h"
#include "render/ContourScale.h"

// What a rollback restores: the axis state, the camera, the groups and the
// legends' scales.
struct CGraphDrawCore::AxisSnapshot {
  ScaleSetting Axes[3];
  ViewTransform View;
  ViewSectionSetting Section;
  bool SameDataScaleFlg = false;
  int FlatAxisCount = 0;
  bool AxisSetupPending = false;
  double GraphTransform[16] = {};
  GroupList Groups;
  std::vector<ContourScale> Scales;
};

// A load as one transaction: the graph as it was (the axis state of the
// snapshot, the document path and, when the load replaces the data, the data
// sets) waits aside while the load appends its data sets. Commit drops the
// old state; Rollback, or leaving the scope without Commit, deletes what the
// load appended and puts the old state back.
class CGraphDrawCore::LoadTransaction {
 public:
  LoadTransaction(CGraphDrawCore& core, bool replace) : core_(core), replace_(replace) {
    core.TakeSnapshot(before_);
    documentPath_ = core.DocumentPath;
    if (replace) {
      replaced_.swap(core.chain_);
      core.DocumentPath.clear();
    }
    firstNew_ = core.GetDataCount();
  }
  LoadTransaction(const LoadTransaction&) = delete;
  LoadTransaction& operator=(const LoadTransaction&) = delete;
  ~LoadTransaction() { Rollback(); }

  // The position of the first data set the load appends.
  int FirstNew() const { return firstNew_; }

  void Commit() {
    if (done_) return;
    done_ = true;
    for (std::unique_ptr<ShapeDataNode>& node : replaced_) FreeNode(node);
    replaced_.clear();
  }
  void Rollback() {
    if (done_) return;
    done_ = true;
    while (core_.GetDataCount() > firstNew_) core_.DeleteDataAt(core_.GetDataCount() - 1);
    if (replace_) {
      for (std::unique_ptr<ShapeDataNode>& node : core_.chain_) FreeNode(node);
      core_.chain_.swap(replaced_);
    }
    core_.DocumentPath = documentPath_;
    core_.RestoreSnapshot(before_);
  }

 private:
  CGraphDrawCore& core_;
  const bool replace_;
  bool done_ = false;
  int firstNew_ = 0;
  AxisSnapshot before_;
  std::string documentPath_;
  std::vector<std::unique_ptr<ShapeDataNode>> replaced_;
};
