#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/output.h"

namespace platform {

struct DosDate {
  int year = 0;       // calendar year
  int month = 0;      // 1 to 12
  int day = 0;        // 1 to 31
  int dayOfYear = 0;  // 1 to 366
};

// One find first / find next walk. The caller owns it; the layer keeps its place.
struct SearchRecord {
  std::string name;  // the found entry's DOS name (8.3, upper case), no path
  int directory = -1;
  std::size_t nextSlot = 0;
  std::string fcbTemplate;  // 11 bytes, blank padded
};

// Where a DOS path lands on the host, for the interpreter.
struct DosLocation {
  std::string hostDirectory;  // host directory holding the last component
  std::string dosName;        // the last component as DOS stores it (8.3, upper case)
  std::string hostPath;       // the existing entry's host path, or where a new one goes
  bool exists = false;
  EntryKind kind = EntryKind::Other;
  bool readOnly = false;
};

class DirectoryIndex;

// The DOS services the program needs, as a DOS view of the host file system:
// drives, paths, 8.3 names, the name rules, attributes, the live directory walk.
// Every operation gives 0 on success and -1 on any failure. The services
// call start() themselves when it has not been called.
class DosServices {
 public:
  DosServices(Host& host, Output& out);
  ~DosServices();
  DosServices(const DosServices&) = delete;
  DosServices& operator=(const DosServices&) = delete;

  // Finds the drives and the current drive and directory. On failure (a
  // working directory under no drive's root) gives -1 and sets `problem` to
  // one line for the user, without a line end.
  int start(std::string& problem);

  int find_first(std::string_view pattern, SearchRecord& record);
  int find_next(SearchRecord& record);
  int exists(std::string_view path);
  int rename(std::string_view from, std::string_view to);
  int remove(std::string_view path);
  int current_drive() const;  // 1 for A
  DosDate local_date();
  // Runs "/c commandText" through the command interpreter and waits for it:
  // COMSPEC when set and runnable, else command.com in the working directory,
  // along PATH, then in the program's directory. Flushes the Output first.
  // A text over 121 characters is refused (-1) and nothing runs. 0 when the
  // interpreter ran and exited with 0, else -1. Afterwards every directory
  // index is brought up to date on its next use.
  int run_interpreter(std::string_view commandText);
  // Flushes a file and its directory to stable storage; -1 when the path is
  // not an existing file or a flush fails.
  int flush_to_storage(std::string_view path);
  // The host's facts (identity, size, times, owner, mode) of the existing
  // file or directory a DOS path names, resolved as locate() does: what a
  // move compares between a source and its copy before it deletes the source.
  int file_facts(std::string_view path, HostStat& facts);
  // Resolves a DOS path whose directory exists; -1 for an invalid name, a
  // wildcard, a device name, a missing drive or directory. A path that ends at
  // a directory (a drive's root, a trailing separator, "." or "..") gives that
  // directory itself: exists, kind Directory, hostPath the directory,
  // hostDirectory its parent (the root for a root), dosName its DOS name (empty
  // for a root).
  int locate(std::string_view path, DosLocation& where);
  // Copies a file to a new name through Host::copy_file_no_replace: fails when
  // the source is no file or the destination exists in the DOS view (or on the
  // host); the new name is stored in upper case. `hostError` receives the
  // host's errno value of a failed copy (0 otherwise) when given.
  int copy_file(std::string_view from, std::string_view to, int* hostError = nullptr);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
