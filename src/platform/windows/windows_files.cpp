// Whole-file reads, comparisons and the append-only file, on file handles.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/windows/windows_host.h"

namespace platform {

namespace {

constexpr DWORD blockBytes = 64 * 1024;

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

HANDLE open_for_reading(const std::string& path) {
  return CreateFileA(windows_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool is_regular(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Fills the buffer as far as the file goes; the count read, or -1.
long read_block(HANDLE handle, char* buffer, DWORD size) {
  DWORD done = 0;
  while (done < size) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer + done, size - done, &got, nullptr)) return -1;
    if (got == 0) break;
    done += got;
  }
  return static_cast<long>(done);
}

// Every writer of the file holds this byte's lock while it writes a record,
// so that records from several runs never interleave. It lies far past any
// data: a lock on Windows also bars reads of its range, and a reader of the
// journal must never wait for it.
constexpr DWORD recordLockHigh = 0x7fffffff, recordLockLow = 0;

class RecordLock {
 public:
  explicit RecordLock(HANDLE handle) : handle_(handle) {
    held_ = LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, place()) != 0;
  }
  ~RecordLock() {
    if (held_) UnlockFileEx(handle_, 0, 1, 0, place());
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  bool held() const { return held_; }

 private:
  OVERLAPPED* place() {
    overlapped_ = OVERLAPPED{};
    overlapped_.Offset = recordLockLow;
    overlapped_.OffsetHigh = recordLockHigh;
    return &overlapped_;
  }
  HANDLE handle_;
  OVERLAPPED overlapped_{};
  bool held_ = false;
};

class WindowsAppendFile : public AppendFile {
 public:
  explicit WindowsAppendFile(HANDLE handle) : handle_(handle) {}
  int append(std::string_view text) override {
    if (write_record(text) != 0) return -1;
    return FlushFileBuffers(handle_.get()) ? 0 : -1;
  }
  int append_if_empty(std::string_view first) override {
    {
      RecordLock lock(handle_.get());
      LARGE_INTEGER size{};
      if (!lock.held() || !GetFileSizeEx(handle_.get(), &size)) return -1;
      if (size.QuadPart > 0) return 1;
      if (write_here(first) != 0) return -1;
    }
    return FlushFileBuffers(handle_.get()) ? 0 : -1;
  }

 private:
  int write_record(std::string_view text) {
    RecordLock lock(handle_.get());
    return lock.held() ? write_here(text) : -1;
  }

  // At the end as it is now, with the record lock held: another run may have
  // added its records since this one last wrote.
  int write_here(std::string_view text) {
    LARGE_INTEGER end{};
    if (!SetFilePointerEx(handle_.get(), end, nullptr, FILE_END)) return -1;
    while (!text.empty()) {
      DWORD written = 0;
      auto count = static_cast<DWORD>(std::min<std::size_t>(text.size(), blockBytes));
      if (!WriteFile(handle_.get(), text.data(), count, &written, nullptr) || written == 0)
        return -1;
      text.remove_prefix(written);
    }
    return 0;
  }

  Handle handle_;
};

}  // namespace

int WindowsHost::same_contents_of_paths(const std::string& first, const std::string& second) {
  Handle a(open_for_reading(first));
  Handle b(open_for_reading(second));
  if (!a.open() || !b.open() || !is_regular(a.get()) || !is_regular(b.get())) return -1;
  std::vector<char> left(blockBytes), right(blockBytes);
  while (true) {
    long l = read_block(a.get(), left.data(), blockBytes);
    long r = read_block(b.get(), right.data(), blockBytes);
    if (l < 0 || l != r) return -1;
    if (l == 0) return 0;
    if (!std::equal(left.begin(), left.begin() + l, right.begin())) return -1;
  }
}

int WindowsHost::read_file_at(const std::string& path, std::string& bytes) {
  Handle file(open_for_reading(path));
  if (!file.open() || !is_regular(file.get())) return -1;
  bytes.clear();
  std::vector<char> block(blockBytes);
  while (true) {
    long got = read_block(file.get(), block.data(), blockBytes);
    if (got < 0) return -1;
    if (got == 0) return 0;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
}

// Open for writing, as FlushFileBuffers asks, and shared with other writers:
// several runs may append to one journal at once, each record whole under
// the record lock. The handle is not inherited by the interpreter the run
// starts.
std::unique_ptr<AppendFile> WindowsHost::open_append_at(const std::string& path) {
  HANDLE handle =
      CreateFileA(windows_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (!is_regular(handle)) {
    CloseHandle(handle);
    return nullptr;
  }
  return std::make_unique<WindowsAppendFile>(handle);
}

int WindowsHost::same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                               const std::string& second) {
  std::string a = entry_path(firstDir, first), b = entry_path(secondDir, second);
  return a.empty() || b.empty() ? -1 : same_contents_of_paths(a, b);
}

int WindowsHost::read_file(HostDir dir, const std::string& name, std::string& bytes) {
  std::string path = entry_path(dir, name);
  return path.empty() ? -1 : read_file_at(path, bytes);
}

int WindowsHost::read_part(HostDir dir, const std::string& name, std::uint64_t offset,
                           std::size_t length, std::string& bytes) {
  std::string path = entry_path(dir, name);
  Handle file(open_for_reading(path));
  if (path.empty() || !file.open() || !is_regular(file.get())) return -1;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) return -1;
  bytes.assign(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length - got, blockBytes));
    long n = read_block(file.get(), bytes.data() + got, piece);
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return 0;
}

std::unique_ptr<AppendFile> WindowsHost::open_append(HostDir dir, const std::string& name) {
  std::string path = entry_path(dir, name);
  return path.empty() ? nullptr : open_append_at(path);
}

}  // namespace platform
