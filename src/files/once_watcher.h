#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "files/chained_watcher.h"

namespace files {

// Keeps the identity of every file the run makes (renamed, copied or moved
// in) and has the walk pass over them, so that a run never takes its own
// output again. Every transfer is handed on to `inner`, when there is one.
class OnceWatcher : public ChainedWatcher {
 public:
  OnceWatcher(platform::DosServices& dos, TransferWatcher* inner)
      : ChainedWatcher(inner), dos_(dos) {}

  void finished(const Transfer& transfer, TransferEnd end) override;
  bool takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) override;

 private:
  platform::DosServices& dos_;
  std::set<std::pair<std::uint64_t, std::uint64_t>> made_;  // device, identity
};

}  // namespace files
