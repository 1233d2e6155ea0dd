#include "platform/posix/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "platform/dos/dos_errors.h"
#include "platform/host/fingerprint.h"
#include "platform/host_dos/interpreter_search.h"
#include "platform/posix/posix_copy_data.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/posix_process_tag.h"

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define VORNIKAT_HAS_OPENAT2 1
#endif

extern char** environ;

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;
// A file system that keeps whole seconds (ext3, FAT's two) cannot tell two
// changes within its step apart: report such a stamp at the end of its step.
constexpr std::int64_t wholeSecondSlack = 2 * nanosPerSecond - 1;

std::int64_t nanoseconds_of(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * nanosPerSecond + t.tv_nsec;
}

std::int64_t stamp_of(const struct timespec& t) {
  std::int64_t stamp = nanoseconds_of(t);
  return t.tv_nsec == 0 ? stamp + wholeSecondSlack : stamp;
}

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> real_path(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

struct CloseDirectory {
  void operator()(DIR* stream) const { closedir(stream); }
};

EntryKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

std::string join(const std::string& dir, const char* name) {
  return dir == "/" ? dir + name : dir + "/" + name;
}

// One entry's name: neither empty nor "." nor "..", and without a '/'.
bool single_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

constexpr const char* driveVariablePrefix = "VORNIKAT_DRIVE_";

// One line naming the variable when its value can be no drive's root.
std::string drive_variable_problem(const std::string& name, const std::string& value) {
  if (value.empty()) return name + " is set but empty: set it to a directory's absolute path";
  if (value[0] != '/')
    return name + "=" + value + " is not an absolute path: set it to a directory's absolute path";
  struct stat st;
  if (::stat(value.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return name + "=" + value + " names no directory";
  return {};
}

HostStat stat_of(const struct stat& st) {
  HostStat result;
  result.kind = kind_of(st.st_mode);
  result.writable = (st.st_mode & S_IWUSR) != 0;
  result.changeStamp = stamp_of(st.st_mtim);
  result.identity = static_cast<std::uint64_t>(st.st_ino);
  result.device = static_cast<std::uint64_t>(st.st_dev);
  result.size = static_cast<std::int64_t>(st.st_size);
  result.modifiedTime = nanoseconds_of(st.st_mtim);
  result.statusChangeTime = nanoseconds_of(st.st_ctim);
  result.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  result.owner = static_cast<std::uint32_t>(st.st_uid);
  result.group = static_cast<std::uint32_t>(st.st_gid);
  result.permissionsKept = keeps_permissions(st.st_dev);
  result.ownedByProcess = st.st_uid == own_user();
  return result;
}

// An entry to read or flush, opened for reading: a link to a regular file is
// that file, a link to anything else is refused.
int open_file_at(int dir, const std::string& name) {
  if (!single_name(name)) return errno = EINVAL, -1;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return errno = EISDIR, -1;
  }
  return fd;
}

}  // namespace

int rename_no_replace_at(int fromDir, const std::string& from, int toDir, const std::string& to) {
  long r = syscall(SYS_renameat2, fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE);
  if (r == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (rename_by_link(fromDir, from, toDir, to) == 0) return 0;
  if (!links_unsupported(errno)) return -1;
  return rename_over_placeholder(fromDir, from, toDir, to);
}

int rename_by_link(int fromDir, const std::string& from, int toDir, const std::string& to) {
  // linkat(2) fails with EEXIST on an existing name, so nothing is replaced.
  if (linkat(fromDir, from.c_str(), toDir, to.c_str(), 0) != 0) return -1;
  if (unlinkat(fromDir, from.c_str(), 0) != 0) {
    int saved = errno;
    unlinkat(toDir, to.c_str(), 0);
    errno = saved;
    return -1;
  }
  return 0;
}

// FAT-like drives and SMB shares refuse links with one of these; a
// protected_hardlinks kernel refuses a link to another user's file with EPERM.
bool links_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

int rename_over_placeholder(int fromDir, const std::string& from, int toDir,
                            const std::string& to) {
  return rename_over_placeholder(PlaceholderCalls{}, fromDir, from, toDir, to);
}

int rename_over_placeholder(const PlaceholderCalls& calls, int fromDir, const std::string& from,
                            int toDir, const std::string& to) {
  struct stat source {};
  if (fstatat(fromDir, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  // Taking the name is the exclusive create, which every file system honours.
  int fd = openat(toDir, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // The placeholder stays open until the rename is done: a FUSE kernel that
  // drops a closed file's node numbers it anew at the next lookup, and the
  // placeholder would then be taken for another's file and left behind.
  int result = rename_over_open_placeholder(calls, fd, fromDir, from, toDir, to);
  int saved = errno;
  if (fd >= 0) close(fd);
  errno = saved;
  return result;
}

int rename_over_open_placeholder(const PlaceholderCalls& calls, int& placeholder, int fromDir,
                                 const std::string& from, int toDir, const std::string& to) {
  struct stat mine {};
  // A placeholder that cannot be told is left alone.
  if (fstat(placeholder, &mine) != 0) return -1;
  // The rename replaces only the placeholder, while the name still holds it;
  // a name that holds another file by now is that file's.
  if (!still_placeholder(toDir, to, mine)) return errno = EEXIST, -1;
  if (calls.rename(fromDir, from.c_str(), toDir, to.c_str()) == 0) return 0;
  // An SMB share (smbnetfs) neither replaces nor removes a file that is open:
  // EBUSY. The placeholder is closed, and the rename asked again while the
  // name still is that placeholder: the source too may be open still, for a
  // moment, in the FUSE release of a descriptor closed just before.
  bool closed = false;
  if (errno == EBUSY) {
    close(placeholder);
    placeholder = -1;
    closed = true;
    for (int round = 0; round < busyRetries; ++round) {
      if (!still_placeholder(toDir, to, mine)) return errno = EBUSY, -1;
      if (calls.rename(fromDir, from.c_str(), toDir, to.c_str()) == 0) return 0;
      if (errno != EBUSY) break;
      pause_while_busy(round);
    }
  }
  int saved = errno;
  if (still_placeholder(toDir, to, mine) && calls.unlink(toDir, to.c_str(), 0) != 0 &&
      errno == EBUSY) {
    if (!closed) close(placeholder);
    placeholder = -1;
    if (still_placeholder(toDir, to, mine)) unlink_when_free(calls, toDir, to);
  }
  errno = saved;
  return -1;
}

void pause_while_busy(int round) {
  struct timespec pause {};
  pause.tv_nsec = 5'000'000L * (round + 1);
  nanosleep(&pause, nullptr);
}

int unlink_when_free(const PlaceholderCalls& calls, int dir, const std::string& name) {
  for (int round = 0;; ++round) {
    if (calls.unlink(dir, name.c_str(), 0) == 0) return 0;
    if (errno != EBUSY || round + 1 == busyRetries) return -1;
    pause_while_busy(round);
  }
}

bool still_placeholder(int dir, const std::string& name, const struct stat& mine) {
  struct stat there {};
  return fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(there.st_mode) &&
         there.st_size == 0 && there.st_dev == mine.st_dev && there.st_ino == mine.st_ino;
}

int open_directory_nofollow(int parent, const std::string& name) {
  if (!single_name(name)) return errno = EINVAL, -1;
  return openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int open_directory_beneath(int parent, const std::string& name) {
  if (!single_name(name)) return errno = EINVAL, -1;
#if defined(SYS_openat2) && defined(VORNIKAT_HAS_OPENAT2)
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, parent, name.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    // ENOSYS: an older kernel; EPERM: a seccomp filter that does not know it.
#endif
  return open_directory_nofollow(parent, name);
}

namespace {

int open_directory_steps(int top, const std::vector<std::string>& names) {
  int dir = top;
  for (const auto& name : names) {
    int next = open_directory_beneath(dir, name);
    int saved = errno;
    if (dir != top) close(dir);
    if (next < 0) return errno = saved, -1;
    dir = next;
  }
  return dir;
}

}  // namespace

int open_directory_path_beneath(int top, const std::vector<std::string>& names) {
  if (names.empty()) return errno = EINVAL, -1;
  std::string path;
  for (const auto& name : names) {
    if (!single_name(name)) return errno = EINVAL, -1;
    if (!path.empty()) path.push_back('/');
    path += name;
  }
#if defined(SYS_openat2) && defined(VORNIKAT_HAS_OPENAT2)
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  long fd = syscall(SYS_openat2, top, path.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
#endif
  return open_directory_steps(top, names);
}

int folded_copy_error(int error) { return error == EDQUOT ? ENOSPC : error; }

PosixHost::PosixHost(std::string programPath) : programPath_(std::move(programPath)) {}

// None where the host cannot watch: the layer then goes by the stamps alone
// instead of opening every folder it knows before each interpreter run.
DirectoryWatch* PosixHost::directory_watch() {
  if (!watch_) watch_ = std::make_unique<PosixDirectoryWatch>();
  return watch_->usable() ? watch_.get() : nullptr;
}

// A missing entry, one that is no directory or a link is simply not there
// for the DOS view; any other error is the host's to tell.
void PosixHost::note_directory_failure() {
  if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) directoryError_ = errno;
}

std::string PosixHost::take_directory_failure() {
  int error = std::exchange(directoryError_, 0);
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

HostDir PosixHost::open_root(const std::string& path) {
  int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) note_directory_failure();
  return fd < 0 ? noHostDir : fd;
}

HostDir PosixHost::open_directory(HostDir parent, const std::string& name) {
  int fd = open_directory_beneath(parent, name);
  if (fd < 0) note_directory_failure();
  return fd < 0 ? noHostDir : fd;
}

HostDir PosixHost::open_directory_path(HostDir top, const std::vector<std::string>& names) {
  int fd = open_directory_path_beneath(top, names);
  if (fd < 0) note_directory_failure();
  return fd < 0 ? noHostDir : fd;
}

void PosixHost::close_directory(HostDir dir) { close(dir); }

int PosixHost::list_entries(HostDir dir, std::vector<HostEntry>& entries) {
  // A descriptor of its own: one opened with O_PATH cannot be read.
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return note_directory_failure(), -1;
  std::unique_ptr<DIR, CloseDirectory> stream(fdopendir(fd));
  if (!stream) {
    note_directory_failure();
    close(fd);
    return -1;
  }
  entries.clear();
  while (true) {
    errno = 0;
    struct dirent* entry = readdir(stream.get());
    if (!entry) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::Other;
    bool link = false;
    if (entry->d_type == DT_REG) {
      kind = EntryKind::File;
    } else if (entry->d_type == DT_DIR) {
      kind = EntryKind::Directory;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      int saved = errno;
      HostStat st;
      if (stat(dir, entry->d_name, st) == 0) {
        kind = st.kind;
        link = st.link;
      }
      errno = saved;
    }
    entries.push_back(HostEntry{std::string(name), kind, link});
  }
  if (errno != 0) note_directory_failure();
  return errno == 0 ? 0 : -1;
}

int PosixHost::stat_directory(HostDir dir, HostStat& result) {
  struct stat st;
  if (fstat(dir, &st) != 0) return -1;
  result = stat_of(st);
  return 0;
}

int PosixHost::stat(HostDir dir, const std::string& name, HostStat& result) {
  if (!single_name(name)) return -1;
  struct stat st;
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (!S_ISLNK(st.st_mode)) {
    result = stat_of(st);
    return 0;
  }
  struct stat target;
  bool file = fstatat(dir, name.c_str(), &target, 0) == 0 && S_ISREG(target.st_mode);
  result = stat_of(file ? target : st);
  result.kind = file ? EntryKind::File : EntryKind::Other;
  result.link = true;
  return 0;
}

std::optional<std::string> PosixHost::link_target(HostDir dir, const std::string& name) {
  if (!single_name(name)) return std::nullopt;
  std::string text(PATH_MAX, '\0');
  ssize_t length = readlinkat(dir, name.c_str(), text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) return std::nullopt;
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Directory times come from the kernel's coarse clock, which moves in steps
// of its resolution and may lag the fine clock by one step: two steps make a
// tick that no two changes with one stamp can straddle.
std::int64_t PosixHost::change_tick() {
  struct timespec resolution {};
  std::int64_t step = 10000000;  // 10 ms when the coarse clock cannot be asked
#ifdef CLOCK_REALTIME_COARSE
  if (clock_getres(CLOCK_REALTIME_COARSE, &resolution) == 0)
    step = static_cast<std::int64_t>(resolution.tv_sec) * nanosPerSecond + resolution.tv_nsec;
#endif
  return 2 * (step > 1000000 ? step : 1000000);
}

std::int64_t PosixHost::now_stamp() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

int PosixHost::rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                 const std::string& to) {
  if (!single_name(from) || !single_name(to)) return dos_error::invalidParameter;
  return rename_no_replace_at(fromDir, from, toDir, to) == 0 ? 0 : dos_error_of_errno(errno);
}

int PosixHost::remove_file(HostDir dir, const std::string& name) {
  if (!single_name(name)) return dos_error::invalidParameter;
  return unlink_when_free(PlaceholderCalls{}, dir, name) == 0 ? 0 : dos_error_of_errno(errno);
}

// mkdirat never follows a link at the name: any entry there gives EEXIST.
int PosixHost::make_directory(HostDir parent, const std::string& name) {
  if (!single_name(name)) return dos_error::invalidParameter;
  constexpr mode_t folderMode = 0777;  // narrowed by the umask, as mkdir(1) does
  return mkdirat(parent, name.c_str(), folderMode) == 0 ? 0 : dos_error_of_errno(errno);
}

// unlinkat with AT_REMOVEDIR removes an empty directory alone; at a link it
// fails with ENOTDIR, never following it.
int PosixHost::remove_directory(HostDir parent, const std::string& name) {
  if (!single_name(name)) return dos_error::invalidParameter;
  if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) return 0;
  return errno == ENOTEMPTY || errno == EEXIST ? dos_error::directoryNotEmpty
                                               : dos_error_of_errno(errno);
}

int PosixHost::sync(HostDir dir, const std::string& name) {
  int fd = open_file_at(dir, name);
  if (fd < 0) return dos_error_of_errno(errno);
  int r = fsync(fd);
  int error = errno;
  close(fd);
  return r == 0 ? 0 : dos_error_of_errno(error);
}

// A file that may be written but not read is still opened, for writing.
int PosixHost::sync_file_system(HostDir dir, const std::string& name) {
  if (!single_name(name)) return dos_error::invalidParameter;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) fd = openat(dir, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return dos_error_of_errno(errno);
  int r = syncfs(fd);
  int error = errno;
  close(fd);
  return r == 0 ? 0 : dos_error_of_errno(error);
}

int PosixHost::sync_directory(HostDir dir) {
  int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return dos_error_of_errno(errno);
  int r = fsync(fd);
  int error = errno;
  close(fd);
  return r == 0 ? 0 : dos_error_of_errno(error);
}

HostDate PosixHost::local_date_at(std::int64_t nanosSinceEpoch) {
  tzset();
  std::int64_t seconds = nanosSinceEpoch / nanosPerSecond;
  if (nanosSinceEpoch % nanosPerSecond < 0) --seconds;
  auto when = static_cast<std::time_t>(seconds);
  struct tm local {};
  if (!localtime_r(&when, &local)) return {};
  return HostDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_yday + 1};
}

HostDate PosixHost::local_date() {
  tzset();
  std::time_t now = std::time(nullptr);
  struct tm local {};
  if (!localtime_r(&now, &local)) return {};
  return HostDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_yday + 1};
}

std::optional<std::string> PosixHost::environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string PosixHost::working_directory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string();
}

// A drive variable that is set must name a directory by its absolute path:
// an empty or relative value would otherwise quietly mean some other place.
std::optional<std::string> PosixHost::drive_root(char letter) {
  std::string name = std::string(driveVariablePrefix) + letter;
  auto value = environment(name);
  if (!value) {
    if (letter == 'C') return std::string("/");
    return std::nullopt;
  }
  if (!drive_variable_problem(name, *value).empty()) return std::nullopt;
  return real_path(*value);
}

std::optional<std::uint32_t> PosixHost::user_identity() {
  return static_cast<std::uint32_t>(own_user());
}

std::string PosixHost::drive_mapping_problem() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string name = std::string(driveVariablePrefix) + letter;
    auto value = environment(name);
    if (!value) continue;
    std::string problem = drive_variable_problem(name, *value);
    if (!problem.empty()) return problem;
  }
  return {};
}

// Empty when the program cannot find itself: the working directory never
// stands in for it, as the interpreter is looked for beside the program.
std::string PosixHost::program_directory() {
  if (auto self = real_path("/proc/self/exe")) return directory_of(*self);
  if (programPath_.find('/') != std::string::npos) {
    auto resolved = real_path(programPath_);
    return resolved ? directory_of(*resolved) : std::string();
  }
  if (auto path = environment("PATH")) {
    for (const auto& dir : split_path_list(*path, path_list_separator())) {
      if (dir.empty() || dir[0] != '/') continue;
      std::string candidate = join(dir, programPath_.c_str());
      if (!is_runnable(candidate)) continue;
      auto resolved = real_path(candidate);
      return directory_of(resolved ? *resolved : candidate);
    }
  }
  return {};
}

bool PosixHost::is_runnable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::uint64_t> PosixHost::file_fingerprint(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  Fingerprint print;
  static char buffer[1 << 16];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    print.add(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  close(fd);
  if (got < 0) return std::nullopt;
  return print.value();
}

int PosixHost::run_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> texts;
  texts.reserve(args.size() + 1);
  texts.push_back(path);
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // The program ignores a broken pipe and the file-size limit for itself; the
  // child gets the usual actions.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t usual;
  sigemptyset(&usual);
  sigaddset(&usual, SIGPIPE);
  sigaddset(&usual, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &usual);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  int spawned = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string PosixHost::process_tag() { return own_process_tag(); }

bool PosixHost::process_gone(std::string_view tag) { return tagged_process_gone(tag); }

std::string_view PosixHost::unmapped_working_directory_message() {
  return "The working directory %s lies under no drive's root: set VORNIKAT_DRIVE_C "
         "(or another of VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z) to a directory above it";
}

namespace {

// Writes all of text to fd; false when a write fails, with its errno in
// `error` (0 for a write that took nothing).
bool write_all(int fd, std::string_view text, int& error) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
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

PosixStdout::~PosixStdout() { flush(); }

void PosixStdout::emit(std::string_view text) {
  if (!write_all(descriptor_, text, writeError_)) note_write_failure();
}

void PosixStdout::report_write_failure() {
  std::string line = write_failure_line(writeError_ != 0 ? std::strerror(writeError_) : "");
  int ignored = 0;
  write_all(2, line, ignored);  // nowhere to report a broken standard error
}

}  // namespace platform
