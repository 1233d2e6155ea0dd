#include "files/verify_watcher.h"

namespace files {

namespace {

constexpr std::string_view copyRemoved =
    "%s was copied to %s, but the bytes differ: the copy is removed and the source is kept.\n";
constexpr std::string_view copyLeft =
    "%s was copied to %s, but the bytes differ: the copy could not be removed, the source is "
    "kept.\n";

}  // namespace

// The copy is flushed first: the comparison must read what storage holds,
// and the host drops only pages already written. A move's copy is only
// noted here: the move flushes it and compares it as its source is set aside.
int VerifyWatcher::check_copy(FileJob& job, Transfer& transfer) {
  madeKnown_ = false;
  if (int status = ChainedWatcher::check_copy(job, transfer)) return status;
  const std::string& copy = transfer.destination;
  madeKnown_ = job.dos.file_facts(copy, made_) == 0;
  if (transfer.method == TransferMethod::Move) return 0;
  job.dos.flush_to_storage(copy);
  transfer.contentCompared = true;
  if (job.dos.same_contents(transfer.source, copy) == 0) return 0;
  copy_differs(job, transfer);
  return -1;
}

void VerifyWatcher::copy_differs(FileJob& job, const Transfer& transfer) {
  const std::string& copy = transfer.destination;
  bool removed = madeKnown_ && job.dos.remove_if_still(copy, made_) == 0;
  job.out.write(platform::fill(removed ? copyRemoved : copyLeft, {transfer.source, copy}));
  job.out.write(platform::fill(copyFailedMessage, {transfer.source, copy}));
}

}  // namespace files
