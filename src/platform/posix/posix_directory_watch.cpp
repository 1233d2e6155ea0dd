#include "platform/posix/posix_directory_watch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __linux__
#include <sys/inotify.h>
#endif

namespace platform {

#ifdef __linux__

namespace {

// The events that change a listing, and those after which a watch sees no more.
constexpr std::uint32_t listingEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::uint32_t lostEvents =
    IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;

}  // namespace

PosixDirectoryWatch::PosixDirectoryWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

PosixDirectoryWatch::~PosixDirectoryWatch() {
  if (fd_ >= 0) ::close(fd_);
}

// Through the descriptor's own entry in /proc, which names the very directory
// that was opened: a path may meanwhile name another one. Without /proc
// nothing is watched.
int PosixDirectoryWatch::watch(int openDirectory) {
  if (fd_ < 0 || openDirectory < 0) return -1;
  std::string self = "/proc/self/fd/" + std::to_string(openDirectory);
  int watch = inotify_add_watch(fd_, self.c_str(),
                                listingEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
  return watch < 0 ? -1 : watch;
}

bool PosixDirectoryWatch::take_changes(std::vector<WatchedChange>& changes) {
  changes.clear();
  if (fd_ < 0) return false;
  alignas(inotify_event) char buffer[16384];
  bool complete = true;
  while (true) {
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return complete && errno == EAGAIN;
    if (got == 0) return false;
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if (event.mask & lostEvents) complete = false;
      if ((event.mask & listingEvents) && event.len > 0)
        changes.push_back(WatchedChange{event.wd, std::string(buffer + at + sizeof event)});
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

#else

PosixDirectoryWatch::PosixDirectoryWatch() = default;
PosixDirectoryWatch::~PosixDirectoryWatch() = default;
int PosixDirectoryWatch::watch(int) { return -1; }
bool PosixDirectoryWatch::take_changes(std::vector<WatchedChange>& changes) {
  changes.clear();
  return false;
}

#endif

}  // namespace platform
