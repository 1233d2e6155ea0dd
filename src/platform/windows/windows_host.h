#pragma once

#include <map>
#include <string>

#include "platform/console/output.h"
#include "platform/host/host.h"

namespace platform {

// The Windows host: the drives are the system's own drive letters, each
// rooted at "X:", and the current drive and directory are the process's.
// Host paths are written with '/' (which Windows takes as well as '\'), so
// that the layer above joins and splits them as it does on POSIX.
//
// Reparse points (symbolic links, junctions, mount points): one that leads to
// a regular file is seen as that file (rename and delete act on the link
// itself); one on a directory, a dangling one and devices are
// EntryKind::Other, so that no DOS path can leave a drive through a link.
// Windows' generated short names are never used: a long name is only seen
// when it is a valid DOS name as it stands, as on every host.
//
// Standard output is put in text mode, so that each line ends in CR LF.
class WindowsHost : public Host {
 public:
  WindowsHost();

  // A HostDir here stands for a directory's path: Windows has no call that
  // renames or creates relative to an open directory, so each operation joins
  // the name to the path again. A directory is opened only when it is one and
  // no reparse point (see above), so a resolution never enters a link; the
  // window between that check and the call remains on this host.
  HostDir open_root(const std::string& path) override;
  HostDir open_directory(HostDir parent, const std::string& name) override;
  void close_directory(HostDir dir) override;
  int stat_directory(HostDir dir, HostStat& result) override;
  int stat(HostDir dir, const std::string& name, HostStat& result) override;
  int list_entries(HostDir dir, std::vector<HostEntry>& entries) override;
  std::int64_t change_tick() override;
  std::int64_t now_stamp() override;
  int rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                        const std::string& to) override;
  int remove_file(HostDir dir, const std::string& name) override;
  int make_directory(HostDir parent, const std::string& name) override;
  int remove_directory(HostDir parent, const std::string& name) override;
  int sync(HostDir dir, const std::string& name) override;
  int sync_directory(HostDir dir) override;
  int sync_file_system(HostDir dir, const std::string& name) override;
  int copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                           const std::string& to) override;
  int same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                    const std::string& second) override;
  int read_file(HostDir dir, const std::string& name, std::string& bytes) override;
  int read_part(HostDir dir, const std::string& name, std::uint64_t offset, std::size_t length,
                std::string& bytes) override;
  std::unique_ptr<AppendFile> open_append(HostDir dir, const std::string& name) override;

  // The same operations on host paths, which the ones above call.
  int list_entries(const std::string& dir, std::vector<HostEntry>& entries);
  int stat(const std::string& path, HostStat& result);
  int rename_no_replace(const std::string& from, const std::string& to);
  int remove_file(const std::string& path);
  int sync(const std::string& path);
  int copy_file_no_replace(const std::string& from, const std::string& to);
  int same_contents_of_paths(const std::string& first, const std::string& second);
  int read_file_at(const std::string& path, std::string& bytes);
  std::unique_ptr<AppendFile> open_append_at(const std::string& path);

  HostDate local_date() override;
  HostDate local_date_at(std::int64_t nanosSinceEpoch) override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string drive_mapping_problem() override;
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  std::optional<std::uint64_t> file_fingerprint(const std::string& path) override;
  // The arguments go to the program as one command tail, joined by single
  // blanks and not quoted, as DOS passes them: cmd.exe reads its "/c" text
  // raw, so the copy command's own quotes reach it unchanged.
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  // PATH separates its entries with ';' there, as ':' follows a drive letter.
  char path_list_separator() override { return ';'; }
  // A drive letter with its root ("C:\", "C:/") or a UNC path; "C:x" and "\x"
  // depend on the current directory.
  bool is_absolute_path(std::string_view path) override;
  std::string_view unmapped_working_directory_message() override;
  CopyQuoting copy_quoting() override { return CopyQuoting::Quoted; }
  std::string process_tag() override;
  bool process_gone(std::string_view tag) override;

 private:
  std::string path_of(HostDir dir) const;
  std::string entry_path(HostDir dir, const std::string& name) const;
  HostDir open_path(const std::string& path);

  std::map<HostDir, std::string> open_;
  HostDir nextHandle_ = 1;
};

inline constexpr int standardOutputDescriptor = 1;
inline constexpr int standardErrorDescriptor = 2;

// Writes to the process's standard output, or to the descriptor it is given,
// in text mode: each line ends in CR LF.
class WindowsStdout : public Output {
 public:
  explicit WindowsStdout(int descriptor = standardOutputDescriptor) : descriptor_(descriptor) {}
  ~WindowsStdout() override;
  void report_write_failure() override;

 protected:
  void emit(std::string_view text) override;

 private:
  int descriptor_;
  int writeError_ = 0;  // errno of the write that failed; 0 for one that wrote nothing
};

// A host path in the system's own form: '\' separators, and "X:\" for the
// bare drive "X:" (which alone would mean that drive's current directory).
std::string windows_path(const std::string& hostPath);
// A path from the system in host form: '/' separators and an upper-case drive
// letter; a trailing separator is dropped except at a drive's root.
std::string host_path_of(std::string windowsPath);

}  // namespace platform
