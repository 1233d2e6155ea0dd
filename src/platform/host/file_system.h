#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/directory_watch.h"

namespace platform {

// What FileSystem::copy_file_no_replace gives when the source changed meanwhile:
// no errno value of any host.
inline constexpr int sourceChangedDuringCopy = 1 << 20;

// What a host entry is, as the DOS view cares: ordinary files and directories
// are seen; everything else (fifos, sockets, devices, dangling links) never is.
enum class EntryKind { File, Directory, Other };

struct HostStat {
  EntryKind kind = EntryKind::Other;
  bool writable = false;  // the owner's write bit, not access(2), which says yes to root
  // Changes whenever the entry changes (for a directory: its listing). Two
  // equal stamps taken within the same clock tick prove nothing; see
  // HostSystem::change_tick.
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
  // False on a file system seen to show fixed permission bits whatever it
  // is given (FAT-like drives, SMB shares): there the bits prove nothing.
  bool permissionsKept = true;
  // Whether the entry belongs to the running process's user.
  bool ownedByProcess = false;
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
  // Appends `first` only while the file is empty, checked and written under
  // the same exclusion as append(), so that of several writers that found
  // the file empty at once one alone puts it there: 0 when it was written,
  // 1 when the file already held something, -1 when it cannot be written.
  virtual int append_if_empty(std::string_view first) = 0;
};

// One entry of a directory listing, with its kind as stat() would give it.
struct HostEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  bool link = false;  // a symbolic link, of the kind it leads to
};

// An open host directory, owned by the host that opened it. Operations on
// entries take such a directory and one name in it, so that the directory
// checked is the directory used, whatever happens to the path meanwhile.
using HostDir = int;
constexpr HostDir noHostDir = -1;

// The host's file system: directory handles, entries, rename, removal, copy,
// flushes. Paths here are host paths ('/'-separated on POSIX); names are
// single entries of a directory. Every operation gives 0 on success and, on
// failure, the DOS error code the host maps its own error to (-1 where it
// knows none), unless it says otherwise.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a drive's root (a path the user configured), or noHostDir.
  virtual HostDir open_root(const std::string& path) = 0;
  // Opens a directory inside `parent` without following a symbolic link at
  // `name`; a link, a missing entry or anything but a directory gives noHostDir.
  virtual HostDir open_directory(HostDir parent, const std::string& name) = 0;
  // The directory that `names` lead to from `top`, each inside the one
  // before, as open_directory would open them step by step; noHostDir when
  // any step would give it (and for no names). A host that can resolve the
  // whole path at once, refusing a link anywhere on it, does so in one call.
  virtual HostDir open_directory_path(HostDir top, const std::vector<std::string>& names) {
    HostDir dir = top;
    for (const auto& name : names) {
      HostDir next = open_directory(dir, name);
      if (dir != top) close_directory(dir);
      if (next == noHostDir) return noHostDir;
      dir = next;
    }
    return dir == top ? noHostDir : dir;
  }
  virtual void close_directory(HostDir dir) = 0;

  // The directory itself, as it is now (wherever it has been moved to).
  virtual int stat_directory(HostDir dir, HostStat& result) = 0;
  // Follows a symbolic link to a regular file; a link to a directory, a
  // dangling link and anything but files and directories give kind Other.
  virtual int stat(HostDir dir, const std::string& name, HostStat& result) = 0;
  // The text of the symbolic link at `name`; nothing for any other entry, or
  // on a file system whose links the program does not follow.
  virtual std::optional<std::string> link_target(HostDir dir, const std::string& name) {
    static_cast<void>(dir), static_cast<void>(name);
    return std::nullopt;
  }
  // The entries of a directory with their kinds, without "." and "..".
  virtual int list_entries(HostDir dir, std::vector<HostEntry>& entries) = 0;

  // Never replaces an existing entry, also against a race.
  virtual int rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                const std::string& to) = 0;
  virtual int remove_file(HostDir dir, const std::string& name) = 0;
  // Makes a directory `name` inside `parent`, never through a link at `name`
  // (an entry of any kind there, a dangling link too, gives fileExists).
  virtual int make_directory(HostDir parent, const std::string& name) = 0;
  // Removes the empty directory `name` inside `parent`; a link there is no
  // directory and is never followed. A directory that holds anything stays
  // (directoryNotEmpty).
  virtual int remove_directory(HostDir parent, const std::string& name) = 0;
  // Flushes a file, or a directory itself, to stable storage.
  virtual int sync(HostDir dir, const std::string& name) = 0;
  virtual int sync_directory(HostDir dir) = 0;
  // Flushes the whole file system that holds an existing file: for a
  // directory the process may write but not read, which cannot be flushed alone.
  virtual int sync_file_system(HostDir dir, const std::string& name) = 0;
  // Copies a regular file's bytes and modification time to a new name that
  // must not exist; a failure leaves nothing at `to`. Returns 0 or an errno
  // value, sourceChangedDuringCopy when the source changed while it was read.
  // What the last successful copy_file_no_replace could not keep because the
  // destination's file system cannot hold it, as a few words with the
  // system's reason ("extended attributes: Operation not supported"), or
  // empty; taken once.
  virtual std::string take_copy_note() { return {}; }
  virtual int copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                   const std::string& to) = 0;
  // 0 when both names are regular files holding the same bytes.
  virtual int same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                            const std::string& second) = 0;
  // Asks the host to forget a file's cached pages, so that the next read comes
  // from storage; best effort, and nothing where the host cannot.
  virtual void drop_cached_pages(HostDir, const std::string&) {}
  // A whole regular file's bytes.
  virtual int read_file(HostDir dir, const std::string& name, std::string& bytes) = 0;
  // Up to `length` bytes of a regular file from `offset`: fewer at its end.
  virtual int read_part(HostDir dir, const std::string& name, std::uint64_t offset,
                        std::size_t length, std::string& bytes) = 0;
  // A regular file opened for adding text at its end, created when missing;
  // nothing when it cannot be opened.
  virtual std::unique_ptr<AppendFile> open_append(HostDir dir, const std::string& name) = 0;

  // The watch over directories opened here (it takes this file system's
  // handles), or nothing where there is none.
  virtual DirectoryWatch* directory_watch() { return nullptr; }

  // Why the last directory that could not be opened or read failed, in the
  // host's words, and forgotten once told; empty when it is simply not there
  // (or not a directory), or when the host does not say.
  virtual std::string take_directory_failure() { return {}; }
};

}  // namespace platform
