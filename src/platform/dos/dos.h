#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/copy_quoting.h"

namespace platform {

struct DosDate {
  int year = 0;       // calendar year
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfYear = 0;  // 1 to 366
};

// One find first / find next walk. The caller owns it; the services keep
// their place in it, each platform in the fields it uses.
struct SearchRecord {
  std::string name;  // the found entry's DOS name (8.3, upper case), no path
  // The layer over a host: the directory walked, the next slot, the pattern.
  int directory = -1;
  std::size_t nextSlot = 0;
  std::string fcbTemplate;  // 11 bytes, blank padded
  // Real DOS keeps its find-next state in a disk transfer area of the caller.
  std::array<char, 43> transferArea{};
};

// How one COPY of a file ended, as the interpreter reports it.
enum class CopyOutcome {
  Copied,
  NoDrive,            // a drive letter that is not there; subject: the drive as typed
  NoSource,           // the source is no file of the DOS view; subject: the source as typed
  NoPath,             // the destination's directory is not there; subject: as typed
  SameFile,           // source and destination are one file
  Exists,             // the destination is taken; subject: the destination as shown
  ReadOnlyDirectory,  // the destination's directory may not be written
  AccessDenied,       // the host refused to create or write the copy
  NoSpace,            // the disk or the quota is full
  TooLarge,           // the file is over the host's file-size limit
  ReadWriteFault,     // the host could not read or write the data
  SourceChanged,      // the source was written while it was copied; nothing is left
  CreationError,      // any other failure to create the copy
  // A folder on the way could not be opened or read; subject: the name as
  // typed and the host's reason.
  FolderUnreadable,
  // The host refused to make the copy for a reason no other outcome names;
  // subject: the destination as shown and the host's reason.
  HostRefused,
};

struct CopyResult {
  CopyOutcome outcome = CopyOutcome::Copied;
  std::string subject;
};

// What a move compares between a source and its copy before it deletes the
// source. A platform fills what it knows and leaves the rest 0 on both.
struct FileFacts {
  bool isFile = false;
  std::uint64_t device = 0;    // the file system: a rename between two fails
  std::uint64_t identity = 0;  // tells one file from another that took its name
  std::int64_t size = 0;
  std::int64_t modifiedTime = 0;  // nanoseconds since the epoch
  // Moves with every change of content, attributes, owner or links.
  std::int64_t statusChangeTime = 0;
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  bool permissionsKept = true;  // false where the file system shows fixed permissions
  bool ownedByCaller = false;   // the file belongs to the user running the program
};

// How the removal of a moved file's source ended.
enum class SourceRemoval {
  Removed,
  NotTheCopied,  // the file at the source's name is not the copy's: it stays there
  Failed,        // the source could not be moved aside or removed: it stays
  LeftAside,     // not the copy's, and its name was taken meanwhile: kept under another
  CopyDiffers,   // the source is the file found, but the copy no longer holds its bytes
};

// How a move's source, once set aside, is compared with its copy.
struct CopyComparison {
  // Asked: read the copy afresh from storage, its cached pages dropped first
  // where the host lets them be (best effort), as a check of its content.
  bool afresh = false;
  // Told: the copy's bytes were compared with the source's (found the same,
  // or found to differ from the unchanged source).
  bool withSource = false;
};

// The DOS services the program needs: drives, paths, 8.3 names, the name
// rules, the live directory walk, the interpreter, the environment. Each
// platform gives its own: a DOS view over a host's file system, or DOS itself.
// Every operation gives 0 on success and, on failure, its DOS error code
// (platform/dos/dos_errors.h), -1 where no code is known, unless it says
// otherwise. The services call start() themselves when it has not been called.
class DosServices {
 public:
  virtual ~DosServices() = default;

  // Finds the drives and the current drive and directory. On failure gives -1
  // and sets `problem` to one line for the user, without a line end.
  virtual int start(std::string& problem) = 0;

  virtual int find_first(std::string_view pattern, SearchRecord& record) = 0;
  virtual int find_next(SearchRecord& record) = 0;
  // After a find_first that failed: why a directory on the pattern's way
  // could not be opened or read, in the host's words; nothing when the
  // directories were read (or are not there) and simply hold no match.
  virtual std::optional<std::string> search_failure() { return std::nullopt; }
  // 0 when the path names an existing entry, -1 when it does not (or cannot).
  virtual int exists(std::string_view path) = 0;
  // 0 once the entry is at its new name: where the platform can tell, seen
  // through the folder it was renamed into, which another process may move
  // right afterwards. dos_error::notAtNewName when the host reported the
  // rename done but the entry is not there.
  virtual int rename(std::string_view from, std::string_view to) = 0;
  virtual int remove(std::string_view path) = 0;
  // remove() of a file only while it is still the one described (its file
  // system and identity), checked and removed through one look at its folder.
  virtual int remove_if_still(std::string_view path, const FileFacts& found) = 0;
  // Removes the source of a move once its copy holds the same bytes, without
  // ever touching another file that takes the source's name meanwhile. `found`
  // is the source as it was before the copy, when known. `code` is 0 or the
  // DOS error code of why the source stays; on LeftAside, `keptAt` says where
  // the file at the source's name was kept. Where one process alone writes a
  // drive, removing the unchanged file is enough; a comparison asked for is
  // then made by name first, and a copy it cannot show to be the same is
  // taken to differ.
  virtual SourceRemoval remove_copied_source(std::string_view source, std::string_view copy,
                                             const FileFacts* found, std::string& keptAt, int& code,
                                             CopyComparison& comparison) {
    (void)keptAt;
    code = 0;
    comparison.withSource = comparison.afresh;
    if (comparison.afresh && same_contents(source, copy) != 0) return SourceRemoval::CopyDiffers;
    code = found ? remove_if_still(source, *found) : remove(source);
    return code == 0 ? SourceRemoval::Removed : SourceRemoval::Failed;
  }
  // Makes the folder a DOS path names, inside its existing parent folder,
  // under its DOS name; fileExists when an entry of any kind holds the name.
  // -1 on a platform that makes no folders for the program.
  virtual int make_directory(std::string_view) { return -1; }
  virtual int current_drive() = 0;  // 1 for A
  virtual DosDate local_date() = 0;
  virtual std::optional<std::string> environment(std::string_view name) = 0;
  // Runs "/c commandText" through the command interpreter and waits for it,
  // after flushing the program's output. The caller keeps to the
  // interpreter's length limit (maxCommandText, measured on the command as
  // composed, before any quoting). 0 when the interpreter ran and exited with
  // 0, else -1.
  virtual int run_interpreter(std::string_view commandText) = 0;
  // Flushes a file and its directory to stable storage; -1 when the path is
  // not an existing file or a flush fails.
  virtual int flush_to_storage(std::string_view path) = 0;
  // The facts of the existing file or directory a DOS path names.
  virtual int file_facts(std::string_view path, FileFacts& facts) = 0;
  // COPY of one file as the interpreter does it: the source must be a file,
  // a destination naming a directory receives the source's name, an existing
  // destination is never replaced, a failure leaves nothing behind.
  virtual CopyResult copy_file(std::string_view from, std::string_view to) = 0;
  // The first typed component of a path that is longer than 8.3 and names,
  // case ignored, an entry its host directory holds, as typed; nothing when
  // there is none. DOS would cut such a component onto another name, which
  // may be another file; the host entry itself the view never shows.
  virtual std::optional<std::string> uncut_host_component(std::string_view path) = 0;
  // Whether a DOS path's ".." components would reach above its drive's root,
  // counted from the drive's current directory for a path not starting at
  // the root. Such a path names nothing, on any platform.
  virtual bool climbs_above_root(std::string_view path) = 0;
  // How names stand in the COPY command for the interpreter this platform runs.
  virtual CopyQuoting copy_quoting() = 0;
  // The host path where a DOS path lands, when its directory exists; nothing
  // when it cannot be resolved, and on a platform that is its own host.
  virtual std::optional<std::string> host_path(std::string_view) { return std::nullopt; }
  // 0 when two files hold the same bytes, the second read afresh from storage
  // where the host lets its cached pages be dropped (best effort); -1 when
  // they differ, cannot be read, or the platform cannot tell.
  virtual int same_contents(std::string_view, std::string_view) { return -1; }
};

// The longest command text an interpreter takes after "/c".
constexpr std::size_t maxCommandText = 121;

// Whether a path names an entry that is there, read the right way round.
inline bool taken(DosServices& dos, std::string_view path) { return dos.exists(path) == 0; }
inline bool absent(DosServices& dos, std::string_view path) { return dos.exists(path) != 0; }

}  // namespace platform
