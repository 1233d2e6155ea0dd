/*
 * Moves the naming plan to a found file's modification day before the rest of the watcher chain
 * sees the file. The date held in the plan doubles as the memory of the previous file's day, so
 * the plan is touched only when the day changes.
 */
#include "cli/file_date.h"

#include "naming/run_date.h"

namespace cli {

namespace {

constexpr std::string_view timeUnread =
    "E019:- The modification time of %s cannot be read.  Nothing done with it\n";

bool same_date(const naming::DateFields& a, const naming::DateFields& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

bool FileDateWatcher::takes_over(files::FileJob& job, const files::SourceFile& file,
                                 const std::string& sourcePath) {
  platform::FileFacts facts;
  if (job.dos.file_facts(sourcePath, facts) != 0) {
    job.out.write(platform::fill(timeUnread, {sourcePath}));
    // True means the file is dealt with: the inner watchers do not hear of it.
    return true;
  }
  platform::DosDate day;
  if (utc_) {
    day = naming::utc_date_at(facts.modifiedTime);
  } else {
    platform::HostDate local = system_.local_date_at(facts.modifiedTime);
    day = platform::DosDate{local.year, local.month, local.day, local.dayOfYear};
  }
  naming::DateFields fields = naming::date_fields_from(day);
  if (!same_date(fields, plan_.date)) {
    naming::take_date(plan_, fields);
    // With appendSequence the count runs on across days instead of starting again at 0.
    if (!job.options.appendSequence) job.namer.sequence.sequenceCounter = 0;
  }
  return ChainedWatcher::takes_over(job, file, sourcePath);
}

}  // namespace cli
