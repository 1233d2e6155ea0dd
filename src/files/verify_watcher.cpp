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
// and the host drops only pages already written.
int VerifyWatcher::check_copy(FileJob& job, const std::string& source, const std::string& copy) {
  if (int status = ChainedWatcher::check_copy(job, source, copy)) return status;
  platform::FileFacts compared;
  bool known = job.dos.file_facts(copy, compared) == 0;
  job.dos.flush_to_storage(copy);
  if (job.dos.same_contents(source, copy) == 0) return 0;
  bool removed = known && job.dos.remove_if_still(copy, compared) == 0;
  job.out.write(platform::fill(removed ? copyRemoved : copyLeft, {source, copy}));
  job.out.write(platform::fill(copyFailedMessage, {source, copy}));
  return -1;
}

}  // namespace files
