#pragma once

#include <string>

#include "platform/host.h"
#include "platform/output.h"

namespace platform {

// The POSIX host: drives come from VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z, and
// drive C is the host root unless mapped (an empty value counts as unset).
// A drive's root is taken through realpath(3) when it exists.
//
// Symbolic links: a link to a regular file is seen as that file (its write
// bit gives read-only; rename and delete act on the link itself, never on
// its target); a link to a directory, a dangling link and every other kind
// of entry are EntryKind::Other, so that no DOS path can leave a drive's root
// through a link.
class PosixHost : public Host {
 public:
  explicit PosixHost(std::string programPath);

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
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  char path_list_separator() override { return ':'; }
  std::string_view unmapped_working_directory_message() override;
  CopyQuoting copy_quoting() override { return CopyQuoting::Bare; }

 private:
  std::string programPath_;
};

// Writes to the process's standard output (file descriptor 1).
class PosixStdout : public Output {
 public:
  ~PosixStdout() override;

 protected:
  void emit(std::string_view text) override;
};

// A full quota is a full disk to the user: EDQUOT comes back as ENOSPC, so
// the layer above needs only the errno values every host knows.
int folded_copy_error(int error);

// rename(2) that never replaces: renameat2 with RENAME_NOREPLACE, and where
// the file system or kernel lacks it (EINVAL, ENOSYS) a link and an unlink.
// 0, or -1 with errno set.
int rename_no_replace_at(const std::string& from, const std::string& to);
// The fallback alone: link(2) then unlink(2); fails on an existing `to`.
int rename_by_link(const std::string& from, const std::string& to);

}  // namespace platform
