#pragma once

#include <string>

#include "files/chained_watcher.h"

namespace files {

// Compares every copy with its source byte for byte after COPY and the
// flush, before a move deletes the source. A copy that differs is removed
// (only while it is still the file that was compared), the source kept, and
// one line names both above the copy's E009.
class VerifyWatcher : public ChainedWatcher {
 public:
  explicit VerifyWatcher(TransferWatcher* inner) : ChainedWatcher(inner) {}

  int check_copy(FileJob& job, const std::string& source, const std::string& copy) override;
};

}  // namespace files
