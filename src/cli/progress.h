#pragma once

#include <cstdint>
#include <string>

#include "files/chained_watcher.h"
#include "platform/console/output.h"
#include "platform/host/host_system.h"

namespace cli {

// The --progress line on a terminal's error stream: files done of files seen,
// the bytes copied or moved and their rate, drawn in place once the run has
// lasted a second, redrawn at most ten times a second, and cleared at the end.
class ProgressWatcher : public files::ChainedWatcher {
 public:
  ProgressWatcher(platform::Output& terminal, platform::HostSystem& clock,
                  platform::DosServices& dos, files::TransferWatcher* inner);
  ~ProgressWatcher() override;

  void finished(const files::Transfer& transfer, files::TransferEnd end) override;
  bool takes_over(files::FileJob& job, const files::SourceFile& file,
                  const std::string& sourcePath) override;

 private:
  void draw_when_due();
  std::string line(std::int64_t now) const;

  platform::Output& terminal_;
  platform::HostSystem& clock_;
  platform::DosServices& dos_;
  std::int64_t started_;
  std::int64_t drawnAt_ = 0;
  std::size_t drawnWidth_ = 0;
  std::uint64_t seen_ = 0;
  std::uint64_t done_ = 0;
  std::uint64_t bytes_ = 0;
};

// "1.5 MB": bytes in the largest unit that keeps a number of at least one.
std::string shown_bytes(std::uint64_t bytes);

}  // namespace cli
