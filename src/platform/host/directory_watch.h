#pragma once

#include <string>
#include <vector>

namespace platform {

// One name that changed in a watched directory: an entry was created,
// deleted, or moved in or out under it.
struct WatchedChange {
  int watch = -1;
  std::string name;
};

// Changes to directories as the host reports them, by whoever made them,
// for a host that can watch (inotify on Linux). A watch sees every change to
// its directory's listing from the moment it is set.
class DirectoryWatch {
 public:
  virtual ~DirectoryWatch() = default;
  // Starts watching an open directory, a handle of the host's (again: the
  // same number), whatever its path has come to name; -1 when it cannot.
  virtual int watch(int openDirectory) = 0;
  // The changes since the last call, oldest first. False when the host lost
  // track of some (a full queue, a watched directory moved or removed): then
  // none of the watched directories can be vouched for.
  virtual bool take_changes(std::vector<WatchedChange>& changes) = 0;
};

}  // namespace platform
