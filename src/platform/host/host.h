#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/copy_quoting.h"
#include "platform/host/directory_watch.h"

namespace platform {

// What Host::copy_file_no_replace gives when the source changed meanwhile:
// no errno value of any host.
inline constexpr int sourceChangedDuringCopy = 1 << 20;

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
  // The file system holding the entry: two entries with different devices
  // cannot be renamed into one another.
  std::uint64_t device = 0;
  std::int64_t size = 0;
  std::int64_t modifiedTime = 0;  // nanoseconds since the epoch, exact
  // Moves with every change of content, attributes, owner or links (ctime on
  // POSIX); a copy never changes it on its source.
  std::int64_t statusChangeTime = 0;
  std::uint32_t permissions = 0;  // the mode's permission bits (07777 on POSIX)
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // The entry is a symbolic link; the facts above are its target's when it
  // leads to a regular file.
  bool link = false;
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
  bool link = false;  // a symbolic link, of the kind it leads to
};

struct HostDate {
  int year = 0;       // calendar year, e.g. 1989
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfYear = 0;  // 1 to 366
};

// An open host directory, owned by the host that opened it. Operations on
// entries take such a directory and one name in it, so that the directory
// checked is the directory used, whatever happens to the path meanwhile.
using HostDir = int;
constexpr HostDir noHostDir = -1;

// The only seam to the operating system. Paths here are host paths
// ('/'-separated on POSIX); names are single entries of a directory. Every
// operation gives 0 on success and -1 on failure unless it says otherwise.
// Handed to the logic, never global.
class Host {
 public:
  virtual ~Host() = default;

  // Opens a drive's root (a path the user configured), or noHostDir.
  virtual HostDir open_root(const std::string& path) = 0;
  // Opens a directory inside `parent` without following a symbolic link at
  // `name`; a link, a missing entry or anything but a directory gives noHostDir.
  virtual HostDir open_directory(HostDir parent, const std::string& name) = 0;
  virtual void close_directory(HostDir dir) = 0;

  // The directory itself, as it is now (wherever it has been moved to).
  virtual int stat_directory(HostDir dir, HostStat& result) = 0;
  // Follows a symbolic link to a regular file; a link to a directory, a
  // dangling link and anything but files and directories give kind Other.
  virtual int stat(HostDir dir, const std::string& name, HostStat& result) = 0;
  // The text of the symbolic link at `name`; nothing for any other entry, or
  // on a host whose links the program does not follow.
  virtual std::optional<std::string> link_target(HostDir dir, const std::string& name) {
    static_cast<void>(dir), static_cast<void>(name);
    return std::nullopt;
  }
  // The entries of a directory with their kinds, without "." and "..".
  virtual int list_entries(HostDir dir, std::vector<HostEntry>& entries) = 0;
  // Coarsest step of changeStamp, in the stamp's units (nanoseconds).
  virtual std::int64_t change_tick() = 0;
  // The current time in changeStamp units, to tell a stamp from the same tick.
  virtual std::int64_t now_stamp() = 0;

  // Never replaces an existing entry, also against a race.
  virtual int rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                const std::string& to) = 0;
  virtual int remove_file(HostDir dir, const std::string& name) = 0;
  // Flushes a file, or a directory itself, to stable storage.
  virtual int sync(HostDir dir, const std::string& name) = 0;
  virtual int sync_directory(HostDir dir) = 0;
  // Flushes the whole file system that holds an existing file: for a
  // directory the process may write but not read, which cannot be flushed alone.
  virtual int sync_file_system(HostDir dir, const std::string& name) = 0;
  // Copies a regular file's bytes and modification time to a new name that
  // must not exist; a failure leaves nothing at `to`. Returns 0 or an errno
  // value, sourceChangedDuringCopy when the source changed while it was read.
  virtual int copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                   const std::string& to) = 0;
  // 0 when both names are regular files holding the same bytes.
  virtual int same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                            const std::string& second) = 0;
  // A whole regular file's bytes.
  virtual int read_file(HostDir dir, const std::string& name, std::string& bytes) = 0;
  // A regular file opened for adding text at its end, created when missing;
  // nothing when it cannot be opened.
  virtual std::unique_ptr<AppendFile> open_append(HostDir dir, const std::string& name) = 0;

  virtual HostDate local_date() = 0;
  virtual std::optional<std::string> environment(const std::string& name) = 0;
  virtual std::string working_directory() = 0;
  // The host directory that is the root of a drive (letter 'A' to 'Z'), if mapped.
  virtual std::optional<std::string> drive_root(char letter) = 0;
  // One line naming a drive setting that can give no drive (without a line
  // end), or empty when every setting is sound.
  virtual std::string drive_mapping_problem() = 0;
  // The user the process acts for, where files have owners (the effective
  // user id on POSIX); nothing on a host without owners.
  virtual std::optional<std::uint32_t> user_identity() { return std::nullopt; }
  // The directory holding the running program; empty when it cannot be found.
  virtual std::string program_directory() = 0;
  virtual bool is_runnable(const std::string& path) = 0;
  // The Fingerprint of a file's bytes; nothing when it cannot be read.
  virtual std::optional<std::uint64_t> file_fingerprint(const std::string& path) = 0;
  // Starts a program with the given arguments (argv[0] excluded), sharing the
  // standard handles, and waits for it. Its exit status, or -1 when it could
  // not be started.
  virtual int run_program(const std::string& path, const std::vector<std::string>& args) = 0;

  // The host's watch over directories, or nothing where it has none.
  virtual DirectoryWatch* directory_watch() { return nullptr; }

  // The character between the entries of PATH.
  virtual char path_list_separator() = 0;
  // Whether a path names its place without the working directory.
  virtual bool is_absolute_path(std::string_view path) = 0;
  // The line for a working directory that lies on no drive, with %s for it.
  virtual std::string_view unmapped_working_directory_message() = 0;
  // How names stand in a COPY command for the interpreter this host runs.
  virtual CopyQuoting copy_quoting() = 0;
};

}  // namespace platform
