#include "files/copy_check.h"

namespace files {

namespace {

constexpr std::string_view sourceChanged =
    "%s changed while it was copied to %s: the source is kept.\n";
constexpr std::string_view copyMissing =
    "%s was copied to %s, but the copy cannot be looked at: the source is kept.\n";
constexpr std::string_view sizeDiffers =
    "%s was copied to %s, but the sizes differ: the source is kept.\n";
constexpr std::string_view timeDiffers =
    "%s was copied to %s, but the modification times differ: the source is kept.\n";
constexpr std::string_view ownerNotKept =
    "%s was copied to %s, but the copy could not keep its owner and group: the source is "
    "kept.\n";
constexpr std::string_view modeNotKept =
    "%s was copied to %s, but the copy could not keep its permissions: the source is kept.\n";

// The steps in which file systems keep times, in nanoseconds: NTFS's 100 ns,
// the microseconds of FUSE file systems over older interfaces, exFAT's 10 ms,
// whole seconds and FAT's two. A copy's time on that step, less than one step
// from the source's, is the source's time cut or rounded to it.
constexpr std::int64_t timeSteps[] = {100, 1000, 10000000, 1000000000, 2000000000};

bool same_modification_time(std::int64_t source, std::int64_t copy) {
  if (source == copy) return true;
  std::int64_t gap = source > copy ? source - copy : copy - source;
  for (std::int64_t step : timeSteps) {
    if (copy % step == 0 && gap < step) return true;
  }
  return false;
}

}  // namespace

std::string_view copy_mismatch(const platform::FileFacts* found, const platform::FileFacts* source,
                               const platform::FileFacts* copy) {
  if (!found || !source || found->identity != source->identity || found->device != source->device ||
      !source->isFile)
    return sourceReplaced;
  if (found->statusChangeTime != source->statusChangeTime || found->size != source->size ||
      found->modifiedTime != source->modifiedTime)
    return sourceChanged;
  if (!copy || !copy->isFile) return copyMissing;
  if (copy->size != source->size) return sizeDiffers;
  if (!same_modification_time(source->modifiedTime, copy->modifiedTime)) return timeDiffers;
  // A user's own file gets what the destination's file system gives (one that
  // maps owners itself); another user's must keep its owner.
  if (!source->ownedByCaller && (copy->owner != source->owner || copy->group != source->group))
    return ownerNotKept;
  if (copy->permissionsKept && copy->permissions != source->permissions) return modeNotKept;
  return {};
}

bool copy_at_fault(std::string_view mismatch) {
  return mismatch == sizeDiffers || mismatch == timeDiffers || mismatch == ownerNotKept ||
         mismatch == modeNotKept;
}

}  // namespace files
