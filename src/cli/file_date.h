#pragma once

#include <string>

#include "files/chained_watcher.h"
#include "naming/naming.h"
#include "platform/host/host_system.h"

namespace cli {

// --date=modified: before each found file is named, every date part of the
// plan takes the calendar day of the file's own modification time (local, or
// UTC with --utc). The letters and numbers start afresh whenever that day
// differs from the last file's, so each day's names are searched on their own.
// A file whose time cannot be read is passed over with one line.
class FileDateWatcher : public files::ChainedWatcher {
 public:
  FileDateWatcher(naming::NamingPlan& plan, platform::HostSystem& system, bool utc,
                  files::TransferWatcher* inner)
      : ChainedWatcher(inner), plan_(plan), system_(system), utc_(utc) {}

  bool takes_over(files::FileJob& job, const files::SourceFile& file,
                  const std::string& sourcePath) override;

 private:
  naming::NamingPlan& plan_;
  platform::HostSystem& system_;
  bool utc_;
};

}  // namespace cli
