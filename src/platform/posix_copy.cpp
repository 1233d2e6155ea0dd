// The host's copy: the bytes go into a hidden temporary file beside the
// destination, which is linked into place only when complete, so that a
// failed or interrupted copy never leaves a partial destination behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix_host.h"

namespace platform {

namespace {

constexpr int cleanupSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int cleanupSignalCount = sizeof cleanupSignals / sizeof cleanupSignals[0];
constexpr int createAttempts = 100;
constexpr std::size_t chunkBytes = std::size_t{1} << 30;
constexpr std::size_t fallbackBufferBytes = 64 * 1024;
// From this size on the source is announced as read from start to end, which
// widens the kernel's read-ahead when it is not yet cached. Smaller files are
// read in one go anyway: the hint would only cost a system call.
constexpr off_t sequentialHintBytes = off_t{1} << 20;

// What the signal handler needs, in plain static storage: it may neither
// allocate nor take locks.
char temporaryPath[4096];
volatile sig_atomic_t temporaryExists = 0;
struct sigaction previousActions[cleanupSignalCount];

extern "C" void remove_temporary_and_reraise(int signal) {
  if (temporaryExists) unlink(temporaryPath);
  for (int i = 0; i < cleanupSignalCount; ++i) {
    if (cleanupSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
  }
  raise(signal);  // delivered with the previous action once the handler returns
}

// While alive: the cleanup signals remove the temporary file before they take
// their usual effect, and a file-size limit gives EFBIG instead of killing the
// process with the temporary file in place.
class CleanupOnSignal {
 public:
  CleanupOnSignal() {
    struct sigaction action {};
    action.sa_handler = remove_temporary_and_reraise;
    sigfillset(&action.sa_mask);
    for (int i = 0; i < cleanupSignalCount; ++i) {
      sigaction(cleanupSignals[i], nullptr, &previousActions[i]);
      // A signal the caller ignores stays ignored.
      if (previousActions[i].sa_handler != SIG_IGN) sigaction(cleanupSignals[i], &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previousFileSize_);
  }
  ~CleanupOnSignal() {
    for (int i = 0; i < cleanupSignalCount; ++i) {
      sigaction(cleanupSignals[i], &previousActions[i], nullptr);
    }
    sigaction(SIGXFSZ, &previousFileSize_, nullptr);
  }
  CleanupOnSignal(const CleanupOnSignal&) = delete;
  CleanupOnSignal& operator=(const CleanupOnSignal&) = delete;

 private:
  struct sigaction previousFileSize_ {};
};

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a new dot-named file (hidden from the DOS view) in the destination's
// directory. The signals are held while it is created, so that the handler
// knows of every temporary file and of nobody else's.
int create_temporary(const std::string& to, mode_t mode, int& error) {
  std::string directory = directory_of(to);
  sigset_t held, previous;
  sigemptyset(&held);
  for (int signal : cleanupSignals) sigaddset(&held, signal);
  for (int attempt = 0; attempt < createAttempts; ++attempt) {
    int length = std::snprintf(temporaryPath, sizeof temporaryPath, "%s/.vornikat-copy-%ld-%d",
                               directory.c_str(), static_cast<long>(getpid()), attempt);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof temporaryPath) {
      error = ENAMETOOLONG;
      return -1;
    }
    sigprocmask(SIG_BLOCK, &held, &previous);
    int fd = open(temporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    error = fd < 0 ? errno : 0;
    if (fd >= 0) temporaryExists = 1;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd >= 0 || error != EEXIST) return fd;
  }
  error = EAGAIN;  // not EEXIST: that would say the destination exists
  return -1;
}

void discard_temporary() {
  if (temporaryExists) unlink(temporaryPath);
  temporaryExists = 0;
}

bool may_fall_back(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
         error == EBADF;
}

std::size_t chunk_for(off_t remaining) {
  auto left = static_cast<std::size_t>(remaining);
  return left < chunkBytes ? left : chunkBytes;
}

// Plain reads and writes, for file systems the kernel cannot copy between.
int copy_by_reading(int in, int out, off_t remaining) {
  static char buffer[fallbackBufferBytes];
  while (remaining > 0) {
    std::size_t want = chunk_for(remaining) < sizeof buffer ? chunk_for(remaining) : sizeof buffer;
    ssize_t got = read(in, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      done += put;
    }
    remaining -= got;
  }
  return 0;
}

int copy_by_sendfile(int in, int out, off_t remaining) {
  while (remaining > 0) {
    ssize_t sent = sendfile(out, in, nullptr, chunk_for(remaining));
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return may_fall_back(errno) ? copy_by_reading(in, out, remaining) : errno;
    if (sent == 0) return 0;
    remaining -= sent;
  }
  return 0;
}

// Copies the source's size in bytes (a file that shrinks meanwhile ends early)
// with the kernel's copy, falling back where the file systems do not allow it.
// Each method moves the file offsets, so a fallback continues where it stopped.
int copy_bytes(int in, int out, off_t remaining) {
  if (remaining >= sequentialHintBytes) posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  while (remaining > 0) {
    ssize_t copied = copy_file_range(in, nullptr, out, nullptr, chunk_for(remaining), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0) return may_fall_back(errno) ? copy_by_sendfile(in, out, remaining) : errno;
    if (copied == 0) return 0;
    remaining -= copied;
  }
  return 0;
}

int keep_modification_time(int out, const struct stat& source) {
  struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  return futimens(out, times) == 0 ? 0 : errno;
}

// Puts the finished temporary file at `to` without replacing anything there.
int link_into_place(const std::string& to) {
  if (renameat2(AT_FDCWD, temporaryPath, AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    temporaryExists = 0;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // linkat fails with EEXIST rather than replace; the temporary name is removed afterwards.
  return linkat(AT_FDCWD, temporaryPath, AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
}

int copy_through_temporary(int in, const struct stat& source, const std::string& to) {
  CleanupOnSignal cleanup;
  int error = 0;
  int out = create_temporary(to, source.st_mode & 0777, error);
  if (out < 0) return error;
  error = copy_bytes(in, out, source.st_size);
  if (error == 0) error = keep_modification_time(out, source);
  // A write-back error can surface only at close.
  if (close(out) != 0 && error == 0) error = errno;
  if (error == 0) error = link_into_place(to);
  discard_temporary();
  return error;
}

}  // namespace

int PosixHost::copy_file_no_replace(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat source;
  int error = fstat(in, &source) == 0 ? 0 : errno;
  if (error == 0 && !S_ISREG(source.st_mode)) error = S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
  if (error == 0) error = copy_through_temporary(in, source, to);
  close(in);
  return folded_copy_error(error);
}

}  // namespace platform
