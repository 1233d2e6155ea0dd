#include "platform/windows/windows_host.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/dos/dos_errors.h"

namespace platform {

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;
constexpr std::int64_t nanosPerFileTimeTick = 100;
constexpr std::int64_t fileTimeTicksPerSecond = 10000000;
// FILETIME counts from 1601; stamps count from 1970, which keeps them in range.
constexpr std::int64_t fileTimeTicksBefore1970 = 116444736000000000;
// FAT keeps times in two-second steps: such a stamp is reported at the end of
// its step, as two changes within it cannot be told apart.
constexpr std::int64_t wholeSecondSlack = 2 * nanosPerSecond - 1;
constexpr int copyAttempts = 100;

std::int64_t ticks_of(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
}

std::int64_t stamp_of(const FILETIME& t) {
  std::int64_t ticks = ticks_of(t);
  std::int64_t stamp = (ticks - fileTimeTicksBefore1970) * nanosPerFileTimeTick;
  return ticks % fileTimeTicksPerSecond == 0 ? stamp + wholeSecondSlack : stamp;
}

std::int64_t nanoseconds_of(const FILETIME& t) {
  return (ticks_of(t) - fileTimeTicksBefore1970) * nanosPerFileTimeTick;
}

// What a move compares between a source and its copy. Without a status
// change time in this record, the last write time stands in for it.
void add_file_facts(const BY_HANDLE_FILE_INFORMATION& info, HostStat& result) {
  result.device = info.dwVolumeSerialNumber;
  result.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                          info.nFileSizeLow);
  result.modifiedTime = nanoseconds_of(info.ftLastWriteTime);
  result.statusChangeTime = result.modifiedTime;
}

std::string join(const std::string& dir, const std::string& name) {
  return !dir.empty() && dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash <= 2 && path.size() > 1 && path[1] == ':' ? path.substr(0, slash + 1)
                                                         : path.substr(0, slash);
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};

// Opens an entry for its attributes only, following a reparse point to its
// target; directories too. Such a handle takes no part in sharing checks.
HANDLE open_for_attributes(const std::string& windowsName) {
  return CreateFileA(windowsName.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool information_of(const std::string& windowsName, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = open_for_attributes(windowsName);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return ok;
}

bool is_plain_file(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The DOS error code for a Win32 error: the one place this host maps its
// errors. Win32 keeps DOS's codes for the failures DOS knows; the others
// that stand for one of those are folded onto it.
int dos_error_of(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
      return dos_error::fileExists;
    case ERROR_DISK_FULL:
      return dos_error::diskFull;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return dos_error::pathNotFound;
    default:
      return error > 0 && error <= dos_error::invalidParameter ? static_cast<int>(error)
                                                               : dos_error::unknown;
  }
}

int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

int day_of_year(int year, int month, int day) {
  static constexpr int daysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return daysBefore[month - 1] + day + (leap && month > 2 ? 1 : 0);
}

// A standard handle that a child may inherit; the null handle when there is none.
HANDLE inheritable_standard_handle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return nullptr;
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

}  // namespace

std::string windows_path(const std::string& hostPath) {
  std::string result = hostPath;
  for (char& c : result)
    if (c == '/') c = '\\';
  if (result.size() == 2 && result[1] == ':') result += '\\';
  return result;
}

std::string host_path_of(std::string windowsPath) {
  for (char& c : windowsPath)
    if (c == '\\') c = '/';
  if (windowsPath.size() >= 2 && windowsPath[1] == ':' && windowsPath[0] >= 'a' &&
      windowsPath[0] <= 'z')
    windowsPath[0] = static_cast<char>(windowsPath[0] - 'a' + 'A');
  bool driveRoot = windowsPath.size() == 3 && windowsPath[1] == ':';
  while (windowsPath.size() > 1 && windowsPath.back() == '/' && !driveRoot) {
    windowsPath.pop_back();
    driveRoot = windowsPath.size() == 3 && windowsPath[1] == ':';
  }
  return windowsPath;
}

WindowsHost::WindowsHost() {
  // Text mode turns each "\n" written to standard output into CR LF.
  _setmode(1, _O_TEXT);
}

HostDir WindowsHost::open_path(const std::string& path) {
  HostStat st;
  if (stat(path, st) != 0 || st.kind != EntryKind::Directory) return noHostDir;
  HostDir dir = nextHandle_++;
  open_[dir] = path;
  return dir;
}

HostDir WindowsHost::open_root(const std::string& path) { return open_path(path); }

HostDir WindowsHost::open_directory(HostDir parent, const std::string& name) {
  std::string above = path_of(parent);
  bool single = !name.empty() && name != "." && name != ".." &&
                name.find_first_of("/\\:") == std::string::npos;
  if (above.empty() || !single) return noHostDir;
  return open_path(join(above, name));
}

void WindowsHost::close_directory(HostDir dir) { open_.erase(dir); }

std::string WindowsHost::path_of(HostDir dir) const {
  auto it = open_.find(dir);
  return it == open_.end() ? std::string() : it->second;
}

// A name with a separator or a drive would leave the directory.
std::string WindowsHost::entry_path(HostDir dir, const std::string& name) const {
  std::string above = path_of(dir);
  if (above.empty() || name.empty() || name.find_first_of("/\\:") != std::string::npos)
    return std::string();
  return join(above, name);
}

int WindowsHost::stat_directory(HostDir dir, HostStat& result) {
  std::string path = path_of(dir);
  return path.empty() ? -1 : stat(path, result);
}

int WindowsHost::stat(HostDir dir, const std::string& name, HostStat& result) {
  std::string path = entry_path(dir, name);
  return path.empty() ? -1 : stat(path, result);
}

int WindowsHost::list_entries(HostDir dir, std::vector<HostEntry>& entries) {
  std::string path = path_of(dir);
  return path.empty() ? -1 : list_entries(path, entries);
}

int WindowsHost::rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                   const std::string& to) {
  std::string source = entry_path(fromDir, from), target = entry_path(toDir, to);
  return source.empty() || target.empty() ? dos_error::pathNotFound
                                          : rename_no_replace(source, target);
}

int WindowsHost::remove_file(HostDir dir, const std::string& name) {
  std::string path = entry_path(dir, name);
  return path.empty() ? dos_error::pathNotFound : remove_file(path);
}

// CreateDirectoryA never replaces or goes through an entry at the name.
int WindowsHost::make_directory(HostDir parent, const std::string& name) {
  std::string path = entry_path(parent, name);
  if (path.empty()) return dos_error::pathNotFound;
  return CreateDirectoryA(windows_path(path).c_str(), nullptr) ? 0 : dos_error_of(GetLastError());
}

// RemoveDirectoryA removes an empty directory; at a directory link or
// junction it removes the link itself, never what it leads to.
int WindowsHost::remove_directory(HostDir parent, const std::string& name) {
  std::string path = entry_path(parent, name);
  if (path.empty()) return dos_error::pathNotFound;
  if (RemoveDirectoryA(windows_path(path).c_str())) return 0;
  DWORD error = GetLastError();
  return error == ERROR_DIR_NOT_EMPTY ? dos_error::directoryNotEmpty : dos_error_of(error);
}

int WindowsHost::sync(HostDir dir, const std::string& name) {
  std::string path = entry_path(dir, name);
  return path.empty() ? dos_error::pathNotFound : sync(path);
}

int WindowsHost::sync_directory(HostDir dir) {
  std::string path = path_of(dir);
  return path.empty() ? -1 : sync(path);
}

int WindowsHost::copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                      const std::string& to) {
  std::string source = entry_path(fromDir, from), target = entry_path(toDir, to);
  return source.empty() || target.empty() ? EINVAL : copy_file_no_replace(source, target);
}

int WindowsHost::list_entries(const std::string& dir, std::vector<HostEntry>& entries) {
  std::string pattern = windows_path(dir);
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  // The basic level leaves out the generated short names, which are not used.
  HANDLE search = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  entries.clear();
  if (search == INVALID_HANDLE_VALUE) {
    // A drive's empty root has not even "." and "..".
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return -1;
    HostStat st;
    return stat(dir, st) == 0 && st.kind == EntryKind::Directory ? 0 : -1;
  }
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    DWORD attributes = found.dwFileAttributes;
    EntryKind kind = EntryKind::File;
    if (attributes & FILE_ATTRIBUTE_DEVICE) {
      kind = EntryKind::Other;
    } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      HostStat st;
      kind = stat(join(dir, name), st) == 0 ? st.kind : EntryKind::Other;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      kind = EntryKind::Directory;
    }
    entries.push_back(HostEntry{std::move(name), kind});
  } while (FindNextFileA(search, &found));
  DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? 0 : -1;
}

int WindowsHost::stat(const std::string& path, HostStat& result) {
  std::string name = windows_path(path);
  WIN32_FILE_ATTRIBUTE_DATA own;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &own)) return -1;
  result = HostStat{};
  result.writable = (own.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  result.changeStamp = stamp_of(own.ftLastWriteTime);
  BY_HANDLE_FILE_INFORMATION target;
  bool opened = information_of(name, target);
  if (opened) {
    result.identity =
        (static_cast<std::uint64_t>(target.nFileIndexHigh) << 32) | target.nFileIndexLow;
    add_file_facts(target, result);
  }
  DWORD attributes = own.dwFileAttributes;
  if (attributes & FILE_ATTRIBUTE_DEVICE) {
    result.kind = EntryKind::Other;
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Only a link to a regular file is seen, and then as that file.
    bool file = !(attributes & FILE_ATTRIBUTE_DIRECTORY) && opened &&
                is_plain_file(target.dwFileAttributes);
    result.kind = file ? EntryKind::File : EntryKind::Other;
    if (file) {
      result.writable = (target.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
      result.changeStamp = stamp_of(target.ftLastWriteTime);
    }
  } else {
    result.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Directory : EntryKind::File;
  }
  return 0;
}

// File times are taken from the system clock, which moves in steps of its
// increment: two steps make a tick that no two changes with one stamp can
// straddle.
std::int64_t WindowsHost::change_tick() {
  DWORD adjustment = 0, increment = 0;
  BOOL disabled = FALSE;
  std::int64_t step = 15625000;  // 15.625 ms, the usual increment, when it cannot be asked
  if (GetSystemTimeAdjustment(&adjustment, &increment, &disabled) && increment > 0)
    step = static_cast<std::int64_t>(increment) * nanosPerFileTimeTick;
  return 2 * (step > 1000000 ? step : 1000000);
}

std::int64_t WindowsHost::now_stamp() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return (ticks_of(now) - fileTimeTicksBefore1970) * nanosPerFileTimeTick;
}

// Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced, and
// without MOVEFILE_COPY_ALLOWED nothing is copied to another volume.
int WindowsHost::rename_no_replace(const std::string& from, const std::string& to) {
  if (MoveFileExA(windows_path(from).c_str(), windows_path(to).c_str(), 0)) return 0;
  return dos_error_of(GetLastError());
}

int WindowsHost::remove_file(const std::string& path) {
  return DeleteFileA(windows_path(path).c_str()) ? 0 : dos_error_of(GetLastError());
}

// A file's buffers are flushed through a handle open for writing. Windows
// offers no flush of a directory's entries to an ordinary program: those are
// kept by the file system's own journal, so a directory counts as flushed
// once it is there.
int WindowsHost::sync(const std::string& path) {
  std::string name = windows_path(path);
  DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return dos_error_of(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return dos_error_of(GetLastError());
  bool flushed = FlushFileBuffers(file) != 0;
  DWORD error = GetLastError();
  CloseHandle(file);
  return flushed ? 0 : dos_error_of(error);
}

// The bytes go to a dot-named file (hidden from the DOS view) beside the
// destination, which is moved into place, never replacing, only when complete.
// A directory needs no flush here (sync gives 0 for one): never asked.
int WindowsHost::sync_file_system(HostDir, const std::string&) { return -1; }

int WindowsHost::copy_file_no_replace(const std::string& from, const std::string& to) {
  std::string source = windows_path(from);
  std::string destination = windows_path(to);
  DWORD sourceAttributes = GetFileAttributesA(source.c_str());
  if (sourceAttributes == INVALID_FILE_ATTRIBUTES) return errno_of(GetLastError());
  if (sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  if (GetFileAttributesA(destination.c_str()) != INVALID_FILE_ATTRIBUTES) return EEXIST;
  std::string directory = windows_path(directory_of(to));
  if (directory.back() != '\\') directory += '\\';
  for (int attempt = 0; attempt < copyAttempts; ++attempt) {
    char temporaryName[64];
    std::snprintf(temporaryName, sizeof temporaryName, ".vornikat-copy-%lu-%d",
                  static_cast<unsigned long>(GetCurrentProcessId()), attempt);
    std::string temporary = directory + temporaryName;
    if (!CopyFileA(source.c_str(), temporary.c_str(), TRUE)) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      DeleteFileA(temporary.c_str());
      return errno_of(error);
    }
    if (MoveFileExA(temporary.c_str(), destination.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    DWORD error = GetLastError();
    // The copy keeps the source's read-only attribute, which would keep it here.
    SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(temporary.c_str());
    return errno_of(error);
  }
  return EAGAIN;  // not EEXIST: that would say the destination exists
}

HostDate WindowsHost::local_date_at(std::int64_t nanosSinceEpoch) {
  constexpr std::int64_t nanosPerSecond = 1000000000;
  std::int64_t seconds = nanosSinceEpoch / nanosPerSecond;
  if (nanosSinceEpoch % nanosPerSecond < 0) --seconds;
  __time64_t when = seconds;
  struct tm local {};
  if (_localtime64_s(&local, &when) != 0) return {};
  return HostDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_yday + 1};
}

HostDate WindowsHost::local_date() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  int year = now.wYear, month = now.wMonth, day = now.wDay;
  return HostDate{year, month, day, day_of_year(year, month, day)};
}

std::optional<std::string> WindowsHost::environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());  // names are matched regardless of case
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string WindowsHost::working_directory() {
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  if (size == 0) return {};
  std::string cwd(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, cwd.data());
  if (length == 0 || length >= size) return {};
  cwd.resize(length);
  return host_path_of(std::move(cwd));
}

// Drives are the system's own letters: no setting of this program can be wrong.
std::string WindowsHost::drive_mapping_problem() { return {}; }

std::optional<std::string> WindowsHost::drive_root(char letter) {
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  if ((GetLogicalDrives() & (DWORD{1} << (letter - 'A'))) == 0) return std::nullopt;
  return std::string{letter, ':', '/'};
}

std::string WindowsHost::program_directory() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return working_directory();
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return directory_of(host_path_of(std::move(path)));
}

bool WindowsHost::is_absolute_path(std::string_view path) {
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  bool driveRooted = path.size() >= 3 && path[1] == ':' && separator(path[2]);
  bool unc = path.size() >= 2 && separator(path[0]) && separator(path[1]);
  return driveRooted || unc;
}

bool WindowsHost::is_runnable(const std::string& path) {
  DWORD attributes = GetFileAttributesA(windows_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && is_plain_file(attributes);
}

// No interpreter of this project runs on Windows (cmd.exe does the copies),
// so no file is ever taken for one.
std::optional<std::uint64_t> WindowsHost::file_fingerprint(const std::string&) {
  return std::nullopt;
}

int WindowsHost::run_program(const std::string& path, const std::vector<std::string>& args) {
  std::string program = windows_path(path);
  std::string commandLine = "\"" + program + "\"";
  for (const auto& arg : args) commandLine += " " + arg;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable_standard_handle(STD_INPUT_HANDLE);
  startup.hStdOutput = inheritable_standard_handle(STD_OUTPUT_HANDLE);
  startup.hStdError = inheritable_standard_handle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &child))
    return -1;
  CloseHandle(child.hThread);
  std::unique_ptr<void, HandleCloser> process(child.hProcess);
  if (WaitForSingleObject(child.hProcess, INFINITE) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  if (!GetExitCodeProcess(child.hProcess, &status)) return -1;
  return static_cast<int>(status);
}

std::string_view WindowsHost::unmapped_working_directory_message() {
  return "The working directory %s lies on no drive letter: map it to a drive first";
}

namespace {

// Writes all of text to fd; false when a write fails, with its errno in
// `error` (0 for a write that took nothing).
bool write_all(int fd, std::string_view text, int& error) {
  while (!text.empty()) {
    // The C runtime writes at most an unsigned int of bytes per call; in text
    // mode it turns each "\n" into CR LF.
    constexpr std::size_t largestWrite = std::size_t{1} << 30;
    auto count = static_cast<unsigned>(text.size() < largestWrite ? text.size() : largestWrite);
    int written = ::_write(fd, text.data(), count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      error = written < 0 ? errno : 0;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

WindowsStdout::~WindowsStdout() { flush(); }

void WindowsStdout::emit(std::string_view text) {
  if (!write_all(descriptor_, text, writeError_)) note_write_failure();
}

void WindowsStdout::report_write_failure() {
  std::string line = write_failure_line(writeError_ != 0 ? std::strerror(writeError_) : "");
  int ignored = 0;
  write_all(2, line, ignored);  // nowhere to report a broken standard error
}

}  // namespace platform

namespace platform {

namespace {

// The computer's name, its characters other than letters and digits made '_',
// so that the tag's only '-' separates it from the process.
std::string machine_name() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size) || size == 0) return "localhost";
  std::string machine;
  for (DWORD i = 0; i < size; ++i) {
    char c = name[i];
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    machine.push_back(plain ? c : '_');
  }
  return machine;
}

}  // namespace

std::string WindowsHost::process_tag() {
  return machine_name() + "-" + std::to_string(GetCurrentProcessId());
}

// A process that cannot be opened may still run under another user: only
// the id no process holds counts as gone.
bool WindowsHost::process_gone(std::string_view tag) {
  std::string machine = machine_name() + "-";
  if (!tag.starts_with(machine)) return false;
  std::string digits(tag.substr(machine.size()));
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  DWORD id = static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 10));
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process) {
    DWORD exited = WaitForSingleObject(process, 0);
    CloseHandle(process);
    return exited == WAIT_OBJECT_0;
  }
  return GetLastError() == ERROR_INVALID_PARAMETER;
}

}  // namespace platform
