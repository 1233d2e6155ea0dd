#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/host/host.h"

namespace platform {

// Where a DOS path lands on the host.
struct DosLocation {
  std::string hostDirectory;  // host directory holding the last component
  std::string dosName;        // the last component as DOS stores it (8.3, upper case)
  std::string hostPath;       // the existing entry's host path, or where a new one goes
  int directoryId = -1;       // the layer's id of hostDirectory
  std::string hostName;       // the last component of hostPath
  bool exists = false;
  EntryKind kind = EntryKind::Other;
};

// The project's own interpreter, as code: what `command.com` would do for
// the given arguments, carried out over the DOS services it is handed.
using InterpreterCode =
    std::function<int(DosServices& dos, Output& out, const std::vector<std::string>& args)>;
struct OwnInterpreter {
  std::uint64_t fingerprint = 0;  // of the command.com build that this code is
  InterpreterCode run;
};

// The DOS services as a DOS view of a host's file system: drives from the
// host's drive roots, 8.3 names over host names, the live walk over a slot
// table per directory, COPY through the host's byte copy.
class HostDos : public DosServices {
 public:
  HostDos(FileSystem& files, ProgramRunner& programs, HostSystem& system, Output& out);
  HostDos(Host& host, Output& out);
  ~HostDos() override;
  HostDos(const HostDos&) = delete;
  HostDos& operator=(const HostDos&) = delete;

  int start(std::string& problem) override;
  int find_first(std::string_view pattern, SearchRecord& record) override;
  int find_next(SearchRecord& record) override;
  std::optional<std::string> search_failure() override;
  int exists(std::string_view path) override;
  int rename(std::string_view from, std::string_view to) override;
  // The file is set aside, checked there and only then removed, or put back
  // (see source_aside.h): a file another process puts at the name meanwhile
  // is never removed.
  int remove(std::string_view path) override;
  int remove_if_still(std::string_view path, const FileFacts& found) override;
  // The source is moved aside, compared byte for byte with the copy, then
  // removed or put back (see source_aside.h).
  SourceRemoval remove_copied_source(std::string_view source, std::string_view copy,
                                     const FileFacts* found, std::string& keptAt, int& code,
                                     CopyComparison& comparison) override;
  // The parent reached from the drive's root as every service reaches it,
  // the folder made inside its open handle.
  int make_directory(std::string_view path) override;
  int current_drive() override;
  DosDate local_date() override;
  std::optional<std::string> environment(std::string_view name) override;
  // The interpreter is found as find_interpreter() finds it, at its first use
  // and then kept for the run (this HostDos). Afterwards every directory it may have changed
  // is brought up to date on its next use.
  int run_interpreter(std::string_view commandText) override;
  int flush_to_storage(std::string_view path) override;
  int file_facts(std::string_view path, FileFacts& facts) override;
  // A name not found because a folder on its way could not be opened or read
  // is told as that, with the host's reason.
  CopyResult copy_file(std::string_view from, std::string_view to) override;
  CopyQuoting copy_quoting() override;
  std::optional<std::string> host_path(std::string_view path) override;
  int same_contents(std::string_view first, std::string_view second) override;
  std::optional<std::string> uncut_host_component(std::string_view path) override;
  bool climbs_above_root(std::string_view path) override;

  // Resolves a DOS path whose directory exists, looking up each name alone;
  // -1 for an invalid name, a wildcard, a device name, a missing drive or
  // directory. A path that ends at a directory (a drive's root, a trailing
  // separator, "." or "..") gives that directory itself: exists, kind
  // Directory, hostPath the directory, hostDirectory its parent (the root for
  // a root), dosName its DOS name (empty for a root).
  int locate(std::string_view path, DosLocation& where);

  // From now on an interpreter whose file is that very build of command.com
  // (its bytes' fingerprint, never its name) is carried out in-process, with
  // the output, exit status and effects its process would have had.
  void carry_out_in_process(OwnInterpreter own);
  // From now on every interpreter found is carried out in-process by `run`,
  // whatever its file: for a view over a file system that no program started
  // from here would see (a preview's overlay).
  void carry_out_every_interpreter(InterpreterCode run);

 private:
  struct State;
  int remove_checked(std::string_view path, const FileFacts* found);
  State& begin_service();
  int locate_in_service(std::string_view path, DosLocation& where);
  CopyResult copy_in_service(std::string_view from, std::string_view to);
  bool aside_holds_copy(HostDir dir, const std::string& aside, std::string_view copy,
                        const FileFacts* found, bool afresh);
  std::unique_ptr<State> state_;
};

}  // namespace platform
