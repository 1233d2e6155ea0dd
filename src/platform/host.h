#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/copy_quoting.h"

namespace platform {

// What a host entry is, as the DOS view cares: ordinary files and directories
// are seen; everything else (fifos, sockets, devices, dangling links) never is.
enum class EntryKind { File, Directory, Other };

struct HostStat {
  EntryKind kind = EntryKind::Other;
  bool writable = false;  // the owner's write bit, not access(2), which says yes to root
  // Changes whenever the entry changes (for a directory: its listing). Two
  // equal stamps taken within the same clock tick prove nothing; see changeTick.
  std::int64_t changeStamp = 0;
  // Tells one entry from another that took its path (an inode number on POSIX).
  std::uint64_t identity = 0;
  std::uint64_t size = 0;     // a file's length in bytes
  std::int64_t modified = 0;  // the modification time as the host keeps it, in nanoseconds
};

// A file that text is only ever added to: each piece is on stable storage
// before append() returns.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  virtual int append(std::string_view text) = 0;
};

// One entry of a directory listing, with its kind as stat() would give it.
struct HostEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
};

struct HostDate {
  int year = 0;       // calendar year, e.g. 1989
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfYear = 0;  // 1 to 366
};

// The only seam to the operating system. Paths here are host paths
// ('/'-separated on POSIX). Every operation gives 0 on success and -1 on
// failure unless it says otherwise. Handed to the logic, never global.
class Host {
 public:
  virtual ~Host() = default;

  // Follows a symbolic link to a regular file; a link to a directory, a
  // dangling link and anything but files and directories give kind Other.
  virtual int stat(const std::string& path, HostStat& result) = 0;
  // The entries of a directory with their kinds, without "." and "..".
  virtual int list_entries(const std::string& dir, std::vector<HostEntry>& entries) = 0;
  // Coarsest step of changeStamp, in the stamp's units (nanoseconds).
  virtual std::int64_t change_tick() = 0;
  // The current time in changeStamp units, to tell a stamp from the same tick.
  virtual std::int64_t now_stamp() = 0;

  // Never replaces an existing entry, also against a race.
  virtual int rename_no_replace(const std::string& from, const std::string& to) = 0;
  virtual int remove_file(const std::string& path) = 0;
  // Flushes a file or a directory to stable storage.
  virtual int sync(const std::string& path) = 0;
  // Copies a regular file's bytes and modification time to a new path that
  // must not exist; a failure leaves nothing at `to`. Returns 0 or an errno value.
  virtual int copy_file_no_replace(const std::string& from, const std::string& to) = 0;
  // 0 when both paths are regular files holding the same bytes.
  virtual int same_contents(const std::string& first, const std::string& second) = 0;
  // A whole file's bytes.
  virtual int read_file(const std::string& path, std::string& bytes) = 0;
  // A file opened for adding text at its end, created when missing; nothing
  // when it cannot be opened.
  virtual std::unique_ptr<AppendFile> open_append(const std::string& path) = 0;

  virtual HostDate local_date() = 0;
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  virtual std::string working_directory() = 0;
  // The host directory that is the root of a drive (letter 'A' to 'Z'), if mapped.
  virtual std::optional<std::string> drive_root(char letter) = 0;
  // The directory holding the running program.
  virtual std::string program_directory() = 0;
  virtual bool is_runnable(const std::string& path) = 0;
  // The Fingerprint of a file's bytes; nothing when it cannot be read.
  virtual std::optional<std::uint64_t> file_fingerprint(const std::string& path) = 0;
  // Starts a program with the given arguments (argv[0] excluded), sharing the
  // standard handles, and waits for it. Its exit status, or -1 when it could
  // not be started.
  virtual int run_program(const std::string& path, const std::vector<std::string>& args) = 0;

  // The character between the entries of PATH.
  virtual char path_list_separator() = 0;
  // The line for a working directory that lies on no drive, with %s for it.
  virtual std::string_view unmapped_working_directory_message() = 0;
  // How names stand in a COPY command for the interpreter this host runs.
  virtual CopyQuoting copy_quoting() = 0;
};

}  // namespace platform
