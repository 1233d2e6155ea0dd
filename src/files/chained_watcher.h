#pragma once

#include <string>

#include "files/files.h"

namespace files {

// A watcher that hands every question on to the next one in a chain (the
// journal's, the preview's, or none), so that each option's watcher answers
// only what it adds.
class ChainedWatcher : public TransferWatcher {
 public:
  explicit ChainedWatcher(TransferWatcher* inner) : inner_(inner) {}

  bool starting(const Transfer& transfer) override { return !inner_ || inner_->starting(transfer); }
  void finished(const Transfer& transfer, TransferEnd end) override {
    if (inner_) inner_->finished(transfer, end);
  }
  bool tells_each_transfer() const override { return inner_ && inner_->tells_each_transfer(); }
  int check_copy(FileJob& job, Transfer& transfer) override {
    return inner_ ? inner_->check_copy(job, transfer) : 0;
  }
  bool checks_move_content() const override { return inner_ && inner_->checks_move_content(); }
  void copy_differs(FileJob& job, const Transfer& transfer) override {
    if (inner_) inner_->copy_differs(job, transfer);
  }
  bool takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) override {
    return inner_ && inner_->takes_over(job, file, sourcePath);
  }
  void made_folder(FileJob& job, const std::string& folder) override {
    if (inner_) inner_->made_folder(job, folder);
  }

 private:
  TransferWatcher* inner_;
};

}  // namespace files
