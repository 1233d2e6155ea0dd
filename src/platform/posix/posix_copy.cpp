// The host's copy: the bytes go into an unnamed file in the destination's
// directory (O_TMPFILE), linked into place only when complete, so that a
// failed, interrupted or killed copy never leaves anything behind. Where the
// file system has no unnamed files, a hidden temporary file beside the
// destination stands in for it, and a later copy into the same directory
// removes those of processes that are gone.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "platform/posix/posix_copy_data.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/posix_process_tag.h"

namespace platform {

namespace {

constexpr int cleanupSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int cleanupSignalCount = sizeof cleanupSignals / sizeof cleanupSignals[0];
constexpr int createAttempts = 100;
constexpr const char* temporaryPrefix = ".vornikat-copy-";
constexpr const char* ownDescriptors = "/proc/self/fd";

// What the signal handler needs, in plain static storage: it may neither
// allocate nor take locks.
int temporaryDirectory = -1;
char temporaryName[128];
volatile sig_atomic_t temporaryExists = 0;
struct sigaction previousActions[cleanupSignalCount];

extern "C" void remove_temporary_and_reraise(int signal) {
  if (temporaryExists) unlinkat(temporaryDirectory, temporaryName, 0);
  for (int i = 0; i < cleanupSignalCount; ++i) {
    if (cleanupSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  raise(signal);  // delivered with the previous action once the handler returns
}

// Whether a signal would end the process as it stands: one it ignores or
// catches (the program defers its signals until the file in hand is done)
// never interrupts the copy, whose temporary file must then stay to finish it.
bool ends_process(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

// While alive, a file-size limit gives EFBIG instead of killing the process
// in the middle of a copy.
class FileSizeLimitAsError {
 public:
  FileSizeLimitAsError() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous_);
  }
  ~FileSizeLimitAsError() { sigaction(SIGXFSZ, &previous_, nullptr); }
  FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
  FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

 private:
  struct sigaction previous_ {};
};

// While alive, the cleanup signals that would end the process remove the
// named temporary file before they take their usual effect. An unnamed file needs none of it: the
// kernel drops it with the process.
class CleanupOnSignal {
 public:
  CleanupOnSignal() {
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_reraise;
    sigfillset(&action.sa_mask);
    for (int i = 0; i < cleanupSignalCount; ++i) {
      sigaction(cleanupSignals[i], &action, &previousActions[i]);
      // A signal the caller ignores or handles keeps its action (meanwhile
      // the handler re-raised it into that action).
      if (!ends_process(previousActions[i]))
        sigaction(cleanupSignals[i], &previousActions[i], nullptr);
    }
  }
  ~CleanupOnSignal() {
    for (int i = 0; i < cleanupSignalCount; ++i) {
      sigaction(cleanupSignals[i], &previousActions[i], nullptr);
    }
  }
  CleanupOnSignal(const CleanupOnSignal&) = delete;
  CleanupOnSignal& operator=(const CleanupOnSignal&) = delete;
};

// Opens a new dot-named file (hidden from the DOS view) in the directory,
// named for the machine and the process, so that a folder shared between
// machines tells whose it is. The signals are held while it is created, so
// that the handler knows of every temporary file and of nobody else's.
int create_temporary(int directory, int& error) {
  sigset_t held, previous;
  sigemptyset(&held);
  for (int signal : cleanupSignals) sigaddset(&held, signal);
  const std::string tag = own_process_tag();
  for (int attempt = 0; attempt < createAttempts; ++attempt) {
    int length = std::snprintf(temporaryName, sizeof temporaryName, "%s%s-%d", temporaryPrefix,
                               tag.c_str(), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporaryName) {
      error = ENAMETOOLONG;
      return -1;
    }
    sigprocmask(SIG_BLOCK, &held, &previous);
    int fd = openat(directory, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    if (fd >= 0) {
      temporaryDirectory = directory;
      temporaryExists = 1;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd >= 0 || error != EEXIST) return fd;
  }
  error = EAGAIN;  // not EEXIST: that would say the destination exists
  return -1;
}

void discard_temporary() {
  if (temporaryExists) unlinkat(temporaryDirectory, temporaryName, 0);
  temporaryExists = 0;
}

// An unnamed file in the directory, where the file system has them and the
// process can name it by its descriptor to link it; else -1.
int create_unnamed(int directory) {
  // Whether the process can name its descriptors does not change while it runs.
  static const bool descriptorsNamed = access(ownDescriptors, X_OK) == 0;
  if (!descriptorsNamed) return -1;
  return openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

int link_unnamed(int out, int directory, const std::string& to) {
  char name[64];
  std::snprintf(name, sizeof name, "%s/%d", ownDescriptors, out);
  // linkat fails with EEXIST rather than replace.
  return linkat(AT_FDCWD, name, directory, to.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Both times, as cp -p sets them: file systems on the older FUSE interface
// ignore a call that leaves the access time out.
int keep_modification_time(int out, const struct stat& source) {
  struct timespec times[2] = {source.st_atim, source.st_mtim};
  return futimens(out, times) == 0 ? 0 : errno;
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A source written while it was copied would leave a copy of no moment of it.
bool source_unchanged(int in, const struct stat& before) {
  struct stat now;
  return fstat(in, &now) == 0 && now.st_size == before.st_size &&
         same_time(now.st_mtim, before.st_mtim) && same_time(now.st_ctim, before.st_ctim);
}

// The reason an attribute of the last copy could not be held, or 0.
int unheldAttributes = 0;

int fill_copy(int in, int out, const struct stat& source) {
  int error = copy_data_extents(in, out, source.st_size);
  if (error == 0)
    error = keep_file_attributes(in, out, source.st_uid, source.st_gid, source.st_mode,
                                 unheldAttributes);
  if (error == 0) error = keep_modification_time(out, source);
  if (error == 0 && !source_unchanged(in, source)) error = sourceChangedDuringCopy;
  return error;
}

// Samba stamps a file renamed soon after it was written with the time of
// that write (its delayed write time), over the time the file was given:
// where the placed copy's time is not the source's, it is given again by
// name, and the move's check judges what it became.
void keep_time_after_placing(int toDir, const std::string& to, const struct stat& source) {
  struct stat placed {};
  if (fstatat(toDir, to.c_str(), &placed, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(placed.st_mode))
    return;
  if (same_time(placed.st_mtim, source.st_mtim)) return;
  struct timespec times[2] = {source.st_atim, source.st_mtim};
  utimensat(toDir, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Puts the finished temporary file at `to` without replacing anything there.
int link_into_place(const std::string& to) {
  int dir = temporaryDirectory;
  if (rename_no_replace_at(dir, temporaryName, dir, to) == 0) {
    temporaryExists = 0;
    return 0;
  }
  // Never 0: a failed placement must never pass for a copy in place.
  return errno != 0 ? errno : EIO;
}

int copy_through_unnamed(int in, int out, const struct stat& source, int toDir,
                         const std::string& to) {
  int error = fill_copy(in, out, source);
  if (error == 0) error = link_unnamed(out, toDir, to);
  struct stat made {};
  bool linked = error == 0 && fstat(out, &made) == 0;
  // A write-back error can surface only at close, when the copy is in place:
  // the name goes again only while it still holds this very copy.
  if (close(out) != 0 && error == 0) {
    error = errno;
    struct stat there {};
    if (linked && fstatat(toDir, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == made.st_dev && there.st_ino == made.st_ino)
      unlinkat(toDir, to.c_str(), 0);
  }
  return error;
}

// The hidden temporary files of killed copies are looked for once per
// directory and process: a run of many copies into one folder lists it once.
void remove_stale_temporaries_once(int directory) {
  static std::set<std::pair<dev_t, ino_t>> swept;
  struct stat st {};
  if (fstat(directory, &st) != 0 || !swept.insert({st.st_dev, st.st_ino}).second) return;
  remove_stale_temporaries(directory);
}

int copy_through_temporary(int in, const struct stat& source, int toDir, const std::string& to) {
  FileSizeLimitAsError sizeLimit;
  int out = create_unnamed(toDir);
  if (out >= 0) return copy_through_unnamed(in, out, source, toDir, to);
  CleanupOnSignal cleanup;
  remove_stale_temporaries_once(toDir);
  int error = 0;
  out = create_temporary(toDir, error);
  if (out < 0) return error;
  error = fill_copy(in, out, source);
  // A write-back error can surface only at close.
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0) error = link_into_place(to);
  if (error == 0) keep_time_after_placing(toDir, to, source);
  discard_temporary();
  return error;
}

// The process tag in a temporary file's name ("<machine>-<process>"), or
// empty when the name is none.
std::string owner_tag_of(std::string_view name) {
  if (!name.starts_with(temporaryPrefix)) return {};
  name.remove_prefix(std::strlen(temporaryPrefix));
  std::size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return {};
  if (name.find_first_not_of("0123456789", dash + 1) != std::string_view::npos) return {};
  return std::string(name.substr(0, dash));
}

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};

}  // namespace

void remove_stale_temporaries(int directory) {
  int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  std::unique_ptr<DIR, CloseDirectory> stream(fdopendir(listing));
  if (!stream) {
    close(listing);
    return;
  }
  int fd = dirfd(stream.get());
  while (struct dirent* entry = readdir(stream.get())) {
    std::string tag = owner_tag_of(entry->d_name);
    if (tag.empty() || !tagged_process_gone(tag)) continue;
    struct stat st;
    // Only the caller's own regular files: never another user's file that took such a name.
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != own_user())
      continue;
    unlinkat(fd, entry->d_name, 0);
  }
}

// Both names are single entries of directories the layer opened: the copy is
// made in the directory that was checked, whatever its path leads to now.
int PosixHost::copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                    const std::string& to) {
  if (from.find('/') != std::string::npos || to.find('/') != std::string::npos) return EINVAL;
  int in = openat(fromDir, from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat source;
  int error = fstat(in, &source) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(source.st_mode)) error = S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
  unheldAttributes = 0;
  if (error == 0) error = copy_through_temporary(in, source, toDir, to);
  close(in);
  if (error == 0 && unheldAttributes != 0)
    copyNote_ = std::string("extended attributes: ") + std::strerror(unheldAttributes);
  return folded_copy_error(error);
}

std::string PosixHost::take_copy_note() { return std::exchange(copyNote_, std::string()); }

}  // namespace platform
