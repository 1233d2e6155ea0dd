/*
 * Carries out the host's file, clock, environment and process work with POSIX calls. Listing falls
 * back on stat for links and entries of unknown type, so both give an entry the same kind.
 * Renaming tries the kernel's non-replacing call first and a link with an unlink second. Drive
 * roots and the program's directory are resolved through realpath where possible, with the plain
 * text of the path as the fallback.
 */
#include "platform/posix_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/fingerprint.h"

extern char** environ;

#ifndef RENAME_NOREPLACE
// For C library headers that lack the flag; the value is the kernel's own, as it goes straight
// into the system call.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {

namespace {

constexpr std::int64_t nanosPerSecond = 1000000000;
// A file system that keeps whole seconds (ext3, FAT's two) cannot tell two
// changes within its step apart: report such a stamp at the end of its step.
constexpr std::int64_t wholeSecondSlack = 2 * nanosPerSecond - 1;

// Nanoseconds since 1970, with a stamp of no fraction moved to the end of its two-second step: 10
// s and 5 ns gives 10000000005, but 10 s exactly gives 11999999999.
std::int64_t stamp_of(const struct timespec& t) {
  std::int64_t stamp = static_cast<std::int64_t>(t.tv_sec) * nanosPerSecond + t.tv_nsec;
  return t.tv_nsec == 0 ? stamp + wholeSecondSlack : stamp;
}

// Works on the text alone: "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives
// ".".
std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With a null buffer realpath allocates the result, which must go back through free. A path that
// does not exist gives nullopt.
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

}  // namespace

// Called by number, so it does not depend on a C library wrapper. An existing `to` gives EEXIST,
// which must not lead to the fallback and is returned as a failure.
int rename_no_replace_at(const std::string& from, const std::string& to) {
  long r = syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (r == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  return rename_by_link(from, to);
}

// Between the two calls the file has both names, so a stop halfway loses no data.
int rename_by_link(const std::string& from, const std::string& to) {
  // link(2) fails with EEXIST on an existing name, so nothing is replaced.
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  // The old name could not be removed: take the new one back, and keep the first errno, which the
  // second unlink may overwrite.
  if (unlink(from.c_str()) != 0) {
    int saved = errno;
    unlink(to.c_str());
    errno = saved;
    return -1;
  }
  return 0;
}

int folded_copy_error(int error) { return error == EDQUOT ? ENOSPC : error; }

// The path is needed just by program_directory, and there only when /proc/self/exe cannot be
// resolved.
PosixHost::PosixHost(std::string programPath) : programPath_(std::move(programPath)) {}

// A directory that cannot be opened leaves `entries` as it was; a read error later on returns -1
// with the names read so far.
int PosixHost::list_entries(const std::string& dir, std::vector<HostEntry>& entries) {
  std::unique_ptr<DIR, CloseDirectory> stream(opendir(dir.c_str()));
  if (!stream) return -1;
  entries.clear();
  while (true) {
    // readdir returns null both at the end and on failure, and errno alone tells them apart. It is
    // cleared in each round because the stat below may have set it.
    errno = 0;
    struct dirent* entry = readdir(stream.get());
    if (!entry) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::Other;
    if (entry->d_type == DT_REG) {
      kind = EntryKind::File;
    } else if (entry->d_type == DT_DIR) {
      kind = EntryKind::Directory;
    } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      // The directory entry does not say what a link leads to, and some file systems give no type.
      // If stat fails, the entry is still listed, as Other.
      HostStat st;
      if (stat(join(dir, entry->d_name), st) == 0) kind = st.kind;
    }
    entries.push_back(HostEntry{std::string(name), kind});
  }
  return errno == 0 ? 0 : -1;
}

// Looks at the entry itself first and follows it only if it is a link, so that a link to a
// directory is not taken for a directory.
int PosixHost::stat(const std::string& path, HostStat& result) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return -1;
  result.kind = kind_of(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    bool file = ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    result.kind = file ? EntryKind::File : EntryKind::Other;
    // From here on the write bit, times, inode and size are the target's; for other links they
    // stay the link's own.
    if (file) st = target;
  }
  // The mode bit is read instead of asking access(), which would let root write to a file of mode
  // 0444.
  result.writable = (st.st_mode & S_IWUSR) != 0;
  result.changeStamp = stamp_of(st.st_mtim);
  result.identity = static_cast<std::uint64_t>(st.st_ino);
  result.size = static_cast<std::uint64_t>(st.st_size);
  result.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * nanosPerSecond + st.st_mtim.tv_nsec;
  return 0;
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
  // The step is taken as at least 1 ms: a 4 ms clock gives a tick of 8 ms, and a 1 ns one gives 2
  // ms.
  return 2 * (step > 1000000 ? step : 1000000);
}

// On the same scale as changeStamp, but without the slack for whole seconds.
std::int64_t PosixHost::now_stamp() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * nanosPerSecond + now.tv_nsec;
}

int PosixHost::rename_no_replace(const std::string& from, const std::string& to) {
  return rename_no_replace_at(from, to) == 0 ? 0 : -1;
}

int PosixHost::remove_file(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : -1; }

// A read-only descriptor is enough for fsync and can also be opened on a directory, where the
// flush covers its entries.
int PosixHost::sync(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int r = fsync(fd);
  close(fd);
  return r == 0 ? 0 : -1;
}

HostDate PosixHost::local_date() {
  // localtime_r need not look at TZ again by itself, so a changed zone would go unnoticed without
  // this.
  tzset();
  std::time_t now = std::time(nullptr);
  struct tm local {};
  if (!localtime_r(&now, &local)) return {};
  // The C fields count years from 1900 and months and days of the year from 0: 1 February has
  // tm_mon 1 and tm_yday 31, and becomes month 2, day 32.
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

std::optional<std::string> PosixHost::drive_root(char letter) {
  std::string name = std::string("VORNIKAT_DRIVE_") + letter;
  auto value = environment(name);
  if (!value || value->empty()) {
    if (letter == 'C') return std::string("/");
    return std::nullopt;
  }
  if (auto resolved = real_path(*value)) return resolved;
  // The mapped directory cannot be resolved, so its text is used, made absolute and without
  // trailing slashes: "d/" under "/w" gives "/w/d".
  std::string root = *value;
  if (root[0] != '/') root = join(working_directory(), root.c_str());
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string PosixHost::program_directory() {
  if (auto self = real_path("/proc/self/exe")) return directory_of(*self);
  // As in a shell, a name with a slash is not searched for in PATH.
  if (programPath_.find('/') != std::string::npos) {
    if (auto resolved = real_path(programPath_)) return directory_of(*resolved);
    return directory_of(programPath_);
  }
  if (auto path = environment("PATH")) {
    std::string_view rest = *path;
    while (true) {
      auto colon = rest.find(path_list_separator());
      std::string dir(rest.substr(0, colon));
      // An empty element of PATH means the current directory: ":/bin" tries "." first.
      std::string candidate = join(dir.empty() ? "." : dir, programPath_.c_str());
      if (is_runnable(candidate)) {
        auto resolved = real_path(candidate);
        return directory_of(resolved ? *resolved : candidate);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return working_directory();
}

bool PosixHost::is_runnable(const std::string& path) {
  struct stat st;
  // The check for a regular file is needed because X_OK on a directory means permission to search
  // it.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::uint64_t> PosixHost::file_fingerprint(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a fifo without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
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
  // The loop ends with 0 at the end of the file and a negative count on an error, as for a
  // directory; a partial fingerprint is not returned.
  if (got < 0) return std::nullopt;
  return print.value();
}

int PosixHost::run_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<std::string> texts;
  texts.reserve(args.size() + 1);
  texts.push_back(path);
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once `texts` is complete, since a growing vector would move the
  // strings and leave them dangling.
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn does not search PATH and returns its error number directly; the child gets this
  // process's current environment.
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // The shell's convention: a child ended by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string_view PosixHost::unmapped_working_directory_message() {
  return "The working directory %s lies under no drive's root: set VORNIKAT_DRIVE_C "
         "(or another of VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z) to a directory above it";
}

// The flush belongs here: by the time the base destructor runs, emit no longer reaches this class.
PosixStdout::~PosixStdout() { flush(); }

// write may take just part of the text, so the rest is offered again until none is left.
void PosixStdout::emit(std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(1, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to report a broken standard output
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace platform
