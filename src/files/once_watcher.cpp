#include "files/once_watcher.h"

namespace files {

namespace {

constexpr std::string_view passedOver = "Passed over %s: this run made it.\n";

}  // namespace

// A copy made is this run's even when its source stayed; a file not made
// leaves nothing to remember.
void OnceWatcher::finished(const Transfer& transfer, TransferEnd end) {
  platform::FileFacts made;
  if (end != TransferEnd::NotMade && dos_.file_facts(transfer.destination, made) == 0)
    made_.insert({made.device, made.identity});
  ChainedWatcher::finished(transfer, end);
}

bool OnceWatcher::takes_over(FileJob& job, const SourceFile& file, const std::string& sourcePath) {
  if (ChainedWatcher::takes_over(job, file, sourcePath)) return true;
  platform::FileFacts found;
  if (made_.empty() || job.dos.file_facts(sourcePath, found) != 0) return false;
  if (!made_.contains({found.device, found.identity})) return false;
  if (job.options.verbose) job.out.write(platform::fill(passedOver, {sourcePath}));
  return true;
}

}  // namespace files
