#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/host/host.h"

namespace platform {

// A host path's directory, opened once, and the name in it: every step taken
// on the place goes through that open directory, so the directory checked is
// the directory changed, whatever happens to the path meanwhile.
class HostPlace {
 public:
  HostPlace(FileSystem& host, const std::string& path);
  // Takes over a directory already open (noHostDir for none).
  HostPlace(FileSystem& host, HostDir dir, std::string name)
      : host_(host), dir_(dir), name_(std::move(name)) {}
  HostPlace(HostPlace&& other) noexcept;
  ~HostPlace();
  HostPlace(const HostPlace&) = delete;
  HostPlace& operator=(const HostPlace&) = delete;

  bool opened() const { return dir_ != noHostDir; }
  HostDir dir() const { return dir_; }
  const std::string& name() const { return name_; }

 private:
  FileSystem& host_;
  HostDir dir_ = noHostDir;
  std::string name_;
};

// Why a host path gives no place on a drive.
enum class DrivePlaceProblem {
  None,
  Unsafe,     // relative, or with an empty, "." or ".." component or a control byte
  OffDrive,   // under no drive's root mapped now
  Unreached,  // a directory on the way is missing, or is a link
};

// How a step that checks the file it acts on ended.
enum class CheckedStep {
  Done,
  NotTheFile,  // another file held the name: it is where it was
  Failed,      // the host refused: nothing changed
  LeftAside,   // another file was set aside and could not be put back
};

// How the removal of a folder a run made ended.
enum class FolderRemoval {
  Removed,
  NotEmpty,      // it holds something: it stays
  Gone,          // nothing holds the name
  NotTheFolder,  // another entry holds the name (another folder, a link, a file): it stays
  Failed,        // the host refused: nothing changed
};

// The same file by device, identity, size and modification time.
bool same_file(const HostStat& first, const HostStat& second);

// The host's own files, named by host paths, for what outlives a run: the
// journal a run appends to and the steps that take a run back. Every step
// gives 0 on success and -1 on failure (also for a place whose directory
// could not be opened); none replaces an existing entry.
class HostFiles {
 public:
  // `system` tells the drives mapped now and the process's user.
  HostFiles(FileSystem& host, HostSystem& system) : host_(host), system_(system) {}
  explicit HostFiles(Host& host) : HostFiles(host, host) {}

  HostPlace place(const std::string& path) { return HostPlace(host_, path); }
  // A path read back from outside input, opened from the root of the drive
  // mapped now that holds it (the deepest), one directory at a time inside
  // the one before, never through a link: what it names lies on that drive
  // whatever links anyone has planted. A place not opened when not.
  HostPlace drive_place(const std::string& path, DrivePlaceProblem& problem);
  // The user the process acts for, where the host has owners.
  std::optional<std::uint32_t> user_identity() { return system_.user_identity(); }

  int read(const HostPlace& at, std::string& bytes);
  // Up to `length` bytes from `offset`.
  int read_part(const HostPlace& at, std::uint64_t offset, std::size_t length, std::string& bytes);
  std::unique_ptr<AppendFile> open_append(const HostPlace& at);
  // The facts of a regular file; -1 for anything else.
  int facts(const HostPlace& at, HostStat& facts);
  // Whether any entry (a file, a directory, anything else) holds the name;
  // true also when the directory cannot be read, which proves nothing free.
  bool taken(const HostPlace& at);
  int rename(const HostPlace& from, const HostPlace& to);
  int copy(const HostPlace& from, const HostPlace& to);
  int same_contents(const HostPlace& first, const HostPlace& second);
  // The file and the directory holding it.
  int flush_to_storage(const HostPlace& at);
  int remove(const HostPlace& at);
  // Removes the file at the place only if it is the expected one (same
  // device, identity, size and time): sets it aside under this process's
  // private name in the same open directory (see source_aside.h), checks the
  // file so named, and then removes it, or puts it back. On LeftAside,
  // `keptAs` (when given) is told the private name.
  CheckedStep remove_if_same(const HostPlace& at, const HostStat& expected,
                             std::string* keptAs = nullptr);
  // Puts back, once per directory in the life of this object, what killed
  // processes of this machine left aside in the place's directory (a run's
  // moved source, an undo's file in hand), each under its name when free.
  void put_back_stale_asides(const HostPlace& at);
  // Renames, and checks that the file renamed is the expected one; renames it
  // back when it is not.
  CheckedStep rename_if_same(const HostPlace& from, const HostPlace& to, const HostStat& expected);
  // Removes the folder at the place only while it is the one described (its
  // file system and identity, the folder opened inside the place's open
  // directory, never through a link) and empty.
  FolderRemoval remove_folder_if_same(const HostPlace& at, std::uint64_t device,
                                      std::uint64_t identity);

 private:
  FileSystem& host_;
  HostSystem& system_;
  // The directories (device and identity) already swept.
  std::set<std::pair<std::uint64_t, std::uint64_t>> swept_;
};

}  // namespace platform
