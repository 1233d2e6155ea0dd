// Whole-file reads, comparisons and the append-only file, on file descriptors.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/posix/posix_host.h"

namespace platform {

namespace {

constexpr std::size_t blockBytes = 64 * 1024;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool is_regular(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Fills the buffer as far as the file goes; the count read, or -1.
ssize_t read_block(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// Writes until the text is out or the host refuses; what was written is
// counted in `written` either way.
int write_all(int fd, std::string_view text, std::size_t& written) {
  written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// An exclusive lock on the whole file for as long as it lives, taken by every
// run that appends to it. Where the file system keeps no such locks, none is
// held: each write still goes to the end (O_APPEND).
class WholeFileLock {
 public:
  explicit WholeFileLock(int fd) : fd_(fd) {
    int status;
    while ((status = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    held_ = status == 0;
  }
  ~WholeFileLock() {
    if (held_) flock(fd_, LOCK_UN);
  }
  WholeFileLock(const WholeFileLock&) = delete;
  WholeFileLock& operator=(const WholeFileLock&) = delete;

 private:
  int fd_;
  bool held_ = false;
};

// Each piece goes in whole or not at all: a disk with room for part of it
// takes the part, which is cut off again, so that no line that follows, of
// this run or of another appending at once, is joined to half a line. The
// lock keeps other runs' pieces from coming between a piece's end and that
// cut; without it, the part is cut only while nothing has come after it.
class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  int append(std::string_view text) override {
    {
      WholeFileLock lock(fd_.get());
      if (write_whole(text) != 0) return -1;
    }
    return fsync(fd_.get()) == 0 ? 0 : -1;
  }
  int append_if_empty(std::string_view first) override {
    {
      WholeFileLock lock(fd_.get());
      struct stat st;
      if (fstat(fd_.get(), &st) != 0) return -1;
      if (st.st_size > 0) return 1;
      if (write_whole(first) != 0) return -1;
    }
    return fsync(fd_.get()) == 0 ? 0 : -1;
  }

 private:
  int write_whole(std::string_view text) {
    std::size_t written = 0;
    if (write_all(fd_.get(), text, written) == 0) return 0;
    if (written > 0) cut_off(written);
    return -1;
  }

  // With O_APPEND the offset is the end of the last write, this run's own.
  void cut_off(std::size_t written) {
    off_t end = lseek(fd_.get(), 0, SEEK_CUR);
    struct stat st;
    if (end < 0 || fstat(fd_.get(), &st) != 0 || st.st_size != end) return;
    if (ftruncate(fd_.get(), end - static_cast<off_t>(written)) == 0) fsync(fd_.get());
  }

  Descriptor fd_;
};

// A regular file inside `dir`, opened to read; -1 for anything else. Never
// blocks on a fifo or takes a terminal.
int open_regular(int dir, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return -1;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0 && !is_regular(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int PosixHost::same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                             const std::string& second) {
  Descriptor a(open_regular(firstDir, first));
  Descriptor b(open_regular(secondDir, second));
  if (a.get() < 0 || b.get() < 0) return -1;
  std::vector<char> left(blockBytes), right(blockBytes);
  while (true) {
    ssize_t l = read_block(a.get(), left.data(), blockBytes);
    ssize_t r = read_block(b.get(), right.data(), blockBytes);
    if (l < 0 || l != r) return -1;
    if (l == 0) return 0;
    if (!std::equal(left.begin(), left.begin() + l, right.begin())) return -1;
  }
}

// Dirty pages cannot be dropped: the caller flushes first.
void PosixHost::drop_cached_pages(HostDir dir, const std::string& name) {
  Descriptor file(open_regular(dir, name));
  if (file.get() >= 0) posix_fadvise(file.get(), 0, 0, POSIX_FADV_DONTNEED);
}

int PosixHost::read_file(HostDir dir, const std::string& name, std::string& bytes) {
  Descriptor fd(open_regular(dir, name));
  if (fd.get() < 0) return -1;
  bytes.clear();
  std::vector<char> block(blockBytes);
  while (true) {
    ssize_t got = read_block(fd.get(), block.data(), blockBytes);
    if (got < 0) return -1;
    if (got == 0) return 0;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

int PosixHost::read_part(HostDir dir, const std::string& name, std::uint64_t offset,
                         std::size_t length, std::string& bytes) {
  Descriptor fd(open_regular(dir, name));
  if (fd.get() < 0) return -1;
  bytes.assign(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd.get(), bytes.data() + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return 0;
}

// O_APPEND puts each write at the end even with another writer on the file;
// the descriptor is kept from the interpreter the run starts.
// Never through a link: one planted at the journal's name would have the
// records written into another file. Made private to its user: what it holds
// steers an undo, which follows no journal that others may write.
std::unique_ptr<AppendFile> PosixHost::open_append(HostDir dir, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return nullptr;
  int fd =
      openat(dir, name.c_str(),
             O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  if (!is_regular(fd)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<PosixAppendFile>(fd);
}

}  // namespace platform
