#pragma once

#include <string>

#include "files/chained_watcher.h"
#include "platform/dos/dos.h"

namespace files {

// Compares every copy with its source byte for byte, the copy read afresh
// from storage, before a move deletes the source. A plain copy is compared
// after COPY and the flush; a move's comparison is the one the move makes
// anyway as its source is set aside, so that each file is read once. A copy
// that differs is removed (only while it is still the file the run made),
// the source kept, and one line names both above the copy's E009.
class VerifyWatcher : public ChainedWatcher {
 public:
  explicit VerifyWatcher(TransferWatcher* inner) : ChainedWatcher(inner) {}

  int check_copy(FileJob& job, Transfer& transfer) override;
  bool checks_move_content() const override { return true; }
  void copy_differs(FileJob& job, const Transfer& transfer) override;

 private:
  // The copy as COPY made it, while it is known: only that file is removed.
  platform::FileFacts made_;
  bool madeKnown_ = false;
};

}  // namespace files
