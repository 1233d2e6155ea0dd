// The data and the attributes of the host's copy.
#include "platform/posix/posix_copy_data.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t chunkBytes = std::size_t{1} << 30;
constexpr std::size_t fallbackBufferBytes = 64 * 1024;
// From this size on the source is announced as read from start to end, which
// widens the kernel's read-ahead when it is not yet cached. Smaller files are
// read in one go anyway: the hint would only cost a system call.
constexpr off_t sequentialHintBytes = off_t{1} << 20;

bool may_fall_back(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL ||
         error == EBADF;
}

std::size_t chunk_for(off_t remaining) {
  auto left = static_cast<std::size_t>(remaining);
  return left < chunkBytes ? left : chunkBytes;
}

// Plain reads and writes, for file systems the kernel cannot copy between.
int copy_by_reading(int in, int out, off_t offset, off_t remaining) {
  static char buffer[fallbackBufferBytes];
  while (remaining > 0) {
    std::size_t want = chunk_for(remaining) < sizeof buffer ? chunk_for(remaining) : sizeof buffer;
    ssize_t got = pread(in, buffer, want, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = pwrite(out, buffer + done, static_cast<std::size_t>(got - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return errno;
      done += put;
    }
    offset += got;
    remaining -= got;
  }
  return 0;
}

// sendfile writes at the output's own position, so that is set first.
int copy_by_sendfile(int in, int out, off_t offset, off_t remaining) {
  if (lseek(out, offset, SEEK_SET) < 0) return copy_by_reading(in, out, offset, remaining);
  while (remaining > 0) {
    off_t before = offset;
    ssize_t sent = sendfile(out, in, &offset, chunk_for(remaining));
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return may_fall_back(errno) ? copy_by_reading(in, out, before, remaining) : errno;
    if (sent == 0) return 0;
    remaining -= sent;
  }
  return 0;
}

// One extent with the kernel's copy, falling back where the file systems do
// not allow it; each method continues where the one before stopped.
int copy_extent(int in, int out, off_t offset, off_t length) {
  off_t inOffset = offset, outOffset = offset;
  while (length > 0) {
    ssize_t copied = copy_file_range(in, &inOffset, out, &outOffset, chunk_for(length), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0)
      return may_fall_back(errno) ? copy_by_sendfile(in, out, inOffset, length) : errno;
    if (copied == 0) return 0;
    length -= copied;
  }
  return 0;
}

// The next data extent at or after `offset`, as [start, end); false past the
// last one. A file system that cannot tell holes gives the whole rest.
bool next_extent(int in, off_t offset, off_t size, off_t& start, off_t& end) {
  start = lseek(in, offset, SEEK_DATA);
  if (start < 0) {
    if (errno == ENXIO) return false;  // only a hole is left
    start = offset;
    end = size;
    return true;
  }
  if (start >= size) return false;
  end = lseek(in, start, SEEK_HOLE);
  if (end < 0 || end > size) end = size;
  return true;
}

bool cannot_hold(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// A security label or trusted attribute only a privileged process may set.
bool privileged_attribute(const char* name, int error) {
  return (error == EPERM || error == EACCES) && std::strncmp(name, "user.", 5) != 0 &&
         std::strncmp(name, "system.", 7) != 0;
}

// The type of the file system that holds `fd` ("fuse.smbnetfs"), read from
// /proc/self/mountinfo once per device and run.
const std::string& file_system_type(int fd) {
  static std::map<dev_t, std::string> known;
  static const std::string unknown;
  struct stat st {};
  if (fstat(fd, &st) != 0) return unknown;
  auto found = known.find(st.st_dev);
  if (found != known.end()) return found->second;
  std::ifstream mounts("/proc/self/mountinfo");
  std::string text((std::istreambuf_iterator<char>(mounts)), std::istreambuf_iterator<char>());
  return known.emplace(st.st_dev, mounted_type(text, st.st_dev)).first->second;
}

// 0, or the errno value of an attribute the destination can hold but would
// not take; one it cannot hold at all sets `unheld`.
int copy_extended_attributes(int in, int out, int& unheld) {
  const std::string& sourceType = file_system_type(in);
  if (!attributes_listed_safely(sourceType)) return 0;
  ssize_t length = flistxattr(in, nullptr, 0);
  if (length <= 0) return 0;
  std::vector<char> names(static_cast<std::size_t>(length));
  length = flistxattr(in, names.data(), names.size());
  std::vector<char> value;
  for (std::size_t at = 0; length > 0 && at < static_cast<std::size_t>(length);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    if (attribute_of_the_file_system(sourceType, name)) continue;
    ssize_t size = fgetxattr(in, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<std::size_t>(size));
    size = fgetxattr(in, name, value.data(), value.size());
    if (size < 0 || fsetxattr(out, name, value.data(), static_cast<std::size_t>(size), 0) == 0)
      continue;
    int error = errno;
    if (cannot_hold(error)) {
      unheld = error;
    } else if (!privileged_attribute(name, error)) {
      return error;
    }
  }
  return 0;
}

// The file systems seen to show fixed permission bits, for this run.
std::set<dev_t>& fixed_permissions() {
  static std::set<dev_t> devices;
  return devices;
}

}  // namespace

std::string mounted_type(std::string_view mountinfo, dev_t device) {
  const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  while (!mountinfo.empty()) {
    std::size_t end = mountinfo.find('\n');
    std::string_view line = mountinfo.substr(0, end);
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    // "<id> <parent> <major:minor> <root> <point> <options> [<tags>] - <type> ..."
    std::size_t first = line.find(' ');
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    std::size_t third = second == std::string_view::npos ? second : line.find(' ', second + 1);
    if (third == std::string_view::npos || line.substr(second + 1, third - second - 1) != wanted)
      continue;
    std::size_t dash = line.find(" - ");
    if (dash == std::string_view::npos) continue;
    std::string_view type = line.substr(dash + 3);
    return std::string(type.substr(0, type.find(' ')));
  }
  return {};
}

bool attributes_listed_safely(std::string_view type) { return type != "fuse.smbnetfs"; }

bool attribute_of_the_file_system(std::string_view type, std::string_view name) {
  return type == "fuse.ciopfs" && name == "user.filename";
}

int copy_data_extents(int in, int out, off_t size) {
  if (size >= sequentialHintBytes) posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  off_t offset = 0, start = 0, end = 0;
  while (offset < size && next_extent(in, offset, size, start, end)) {
    if (int error = copy_extent(in, out, start, end - start)) return error;
    offset = end;
  }
  // A hole at the end is made by the length alone. A copy whose data reach
  // the end is asked no change of length: smbnetfs answers EIO to any, even
  // to the length the file already has.
  if (offset >= size) return 0;
  return ftruncate(out, size) == 0 ? 0 : errno;
}

bool keeps_permissions(dev_t device) { return fixed_permissions().count(device) == 0; }

int keep_file_attributes(int in, int out, uid_t owner, gid_t group, mode_t mode, int& unheld) {
  // The owner first: changing it clears the set-user-ID bits and file capabilities.
  if (fchown(out, owner, group) != 0) fchown(out, static_cast<uid_t>(-1), group);
  if (int error = copy_extended_attributes(in, out, unheld)) return error;
  if (fchmod(out, mode & 07777) != 0) return errno;
  struct stat made {};
  if (fstat(out, &made) == 0 && (made.st_mode & 07777) != (mode & 07777))
    fixed_permissions().insert(made.st_dev);
  return 0;
}

}  // namespace platform
