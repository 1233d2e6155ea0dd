#pragma once

#include <string>

#include "platform/host.h"
#include "platform/output.h"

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

  int list_entries(const std::string& dir, std::vector<HostEntry>& entries) override;
  int stat(const std::string& path, HostStat& result) override;
  std::int64_t change_tick() override;
  std::int64_t now_stamp() override;
  int rename_no_replace(const std::string& from, const std::string& to) override;
  int remove_file(const std::string& path) override;
  int sync(const std::string& path) override;
  int copy_file_no_replace(const std::string& from, const std::string& to) override;
  int same_contents(const std::string& first, const std::string& second) override;
  int read_file(const std::string& path, std::string& bytes) override;
  std::unique_ptr<AppendFile> open_append(const std::string& path) override;
  HostDate local_date() override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  std::optional<std::uint64_t> file_fingerprint(const std::string& path) override;
  // The arguments go to the program as one command tail, joined by single
  // blanks and not quoted, as DOS passes them: cmd.exe reads its "/c" text
  // raw, so the copy command's own quotes reach it unchanged.
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  // PATH separates its entries with ';' there, as ':' follows a drive letter.
  char path_list_separator() override { return ';'; }
  std::string_view unmapped_working_directory_message() override;
  CopyQuoting copy_quoting() override { return CopyQuoting::Quoted; }
};

// Writes to the process's standard output, in text mode: each line ends in CR LF.
class WindowsStdout : public Output {
 public:
  ~WindowsStdout() override;

 protected:
  void emit(std::string_view text) override;
};

// A host path in the system's own form: '\' separators, and "X:\" for the
// bare drive "X:" (which alone would mean that drive's current directory).
std::string windows_path(const std::string& hostPath);
// A path from the system in host form: '/' separators and an upper-case drive
// letter; a trailing separator is dropped except at a drive's root.
std::string host_path_of(std::string windowsPath);

}  // namespace platform
