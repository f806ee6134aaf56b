#pragma once
// Reports a repeating failure once: the first failure after a success makes
// the report pending; later failures add nothing until a success re-arms it.
// The frame renderer uses it so that a warning box, whose own repaints fail
// again, is shown once.
class FailureLatch {
 public:
  void Fail() {
    if (!reported_) pending_ = true;
    reported_ = true;
  }
  void Succeed() { reported_ = false; }
  // True once per pending report.
  bool Take() {
    const bool pending = pending_;
    pending_ = false;
    return pending;
  }
  bool IsPending() const { return pending_; }

 private:
  bool pending_ = false;
  bool reported_ = false;
};
