#pragma once

#include "platform/host/directory_watch.h"

namespace platform {

// inotify(7) on Linux, read without blocking; elsewhere nothing is watched.
class PosixDirectoryWatch : public DirectoryWatch {
 public:
  PosixDirectoryWatch();
  ~PosixDirectoryWatch() override;
  PosixDirectoryWatch(const PosixDirectoryWatch&) = delete;
  PosixDirectoryWatch& operator=(const PosixDirectoryWatch&) = delete;

  // Whether the host gave the watch its queue (inotify and /proc/self/fd).
  bool usable() const { return fd_ >= 0; }
  int watch(int openDirectory) override;
  bool take_changes(std::vector<WatchedChange>& changes) override;

 private:
  int fd_ = -1;
};

}  // namespace platform
