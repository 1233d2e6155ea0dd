#pragma once

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/console/output.h"
#include "platform/host/host.h"
#include "platform/posix/posix_directory_watch.h"

namespace platform {

// The POSIX host: drives come from VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z, and
// drive C is the host root unless mapped. A variable that is set must name a
// directory by its absolute path (drive_mapping_problem says which does not);
// a drive's root is taken through realpath(3).
//
// Symbolic links: a link to a regular file is seen as that file (its write
// bit gives read-only; rename and delete act on the link itself, never on
// its target); a link to a directory, a dangling link and every other kind
// of entry are EntryKind::Other, so that no DOS path can leave a drive's root
// through a link.
//
// A HostDir is a file descriptor opened with O_PATH: a drive's root by its
// path, every directory below it inside its parent with openat2's
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS (openat with O_NOFOLLOW where the
// kernel lacks openat2), and every operation is relative to such descriptors.
// A directory swapped for a link after it was opened is therefore never
// followed: the operations act on the directory that was opened.
class PosixHost : public Host {
 public:
  explicit PosixHost(std::string programPath);

  HostDir open_root(const std::string& path) override;
  HostDir open_directory(HostDir parent, const std::string& name) override;
  HostDir open_directory_path(HostDir top, const std::vector<std::string>& names) override;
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
  std::string take_copy_note() override;
  int copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                           const std::string& to) override;
  int same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                    const std::string& second) override;
  void drop_cached_pages(HostDir dir, const std::string& name) override;
  int read_file(HostDir dir, const std::string& name, std::string& bytes) override;
  int read_part(HostDir dir, const std::string& name, std::uint64_t offset, std::size_t length,
                std::string& bytes) override;
  std::unique_ptr<AppendFile> open_append(HostDir dir, const std::string& name) override;
  HostDate local_date() override;
  HostDate local_date_at(std::int64_t nanosSinceEpoch) override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string drive_mapping_problem() override;
  std::optional<std::uint32_t> user_identity() override;
  std::optional<std::string> link_target(HostDir dir, const std::string& name) override;
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  std::optional<std::uint64_t> file_fingerprint(const std::string& path) override;
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  char path_list_separator() override { return ':'; }
  bool is_absolute_path(std::string_view path) override { return path.starts_with('/'); }
  std::string_view unmapped_working_directory_message() override;
  CopyQuoting copy_quoting() override { return CopyQuoting::Bare; }
  std::string process_tag() override;
  bool process_gone(std::string_view tag) override;
  // Made on first use: a run that starts no interpreter never needs one.
  DirectoryWatch* directory_watch() override;
  std::string take_directory_failure() override;

 private:
  // Keeps errno of a directory that could not be opened or read.
  void note_directory_failure();
  std::string programPath_;
  int directoryError_ = 0;
  std::string copyNote_;
  std::unique_ptr<PosixDirectoryWatch> watch_;
};

inline constexpr int standardOutputDescriptor = 1;
inline constexpr int standardErrorDescriptor = 2;

// Writes to the process's standard output, or to the descriptor it is given.
class PosixStdout : public Output {
 public:
  explicit PosixStdout(int descriptor = standardOutputDescriptor) : descriptor_(descriptor) {}
  ~PosixStdout() override;
  void report_write_failure() override;

 protected:
  void emit(std::string_view text) override;

 private:
  int descriptor_;
  int writeError_ = 0;  // errno of the write that failed; 0 for one that wrote nothing
};

// A full quota is a full disk to the user: EDQUOT comes back as ENOSPC, so
// the layer above needs only the errno values every host knows.
int folded_copy_error(int error);

// renameat(2) that never replaces: renameat2 with RENAME_NOREPLACE; where the
// file system or kernel lacks it (EINVAL, ENOSYS) a link and an unlink; where
// links are refused too, a rename over a placeholder of our own. 0, or -1
// with errno set.
int rename_no_replace_at(int fromDir, const std::string& from, int toDir, const std::string& to);
// The first fallback alone: linkat(2) then unlinkat(2); fails on an existing `to`.
int rename_by_link(int fromDir, const std::string& from, int toDir, const std::string& to);
// Whether a failed linkat(2) says the file system gives no link here.
bool links_unsupported(int error);
// The last fallback alone: `to` is made as an empty file by an exclusive
// create, so that it is never taken from another file, and the rename then
// replaces that placeholder only; a failure removes the placeholder.
int rename_over_placeholder(int fromDir, const std::string& from, int toDir, const std::string& to);
// The calls of the placeholder rename that a file system may refuse, apart,
// so that a test can stand in for a file system (renameat(2), unlinkat(2)).
struct PlaceholderCalls {
  int (*rename)(int, const char*, int, const char*) = ::renameat;
  int (*unlink)(int, const char*, int) = ::unlinkat;
};
int rename_over_placeholder(const PlaceholderCalls& calls, int fromDir, const std::string& from,
                            int toDir, const std::string& to);
// Its rename with the placeholder's descriptor still open. Where the file
// system will not replace or remove an open file (EBUSY: SMB shares), the
// placeholder is closed first, and the rename or the removal asked again
// while the name is still that placeholder; `placeholder` is then -1.
int rename_over_open_placeholder(const PlaceholderCalls& calls, int& placeholder, int fromDir,
                                 const std::string& from, int toDir, const std::string& to);
// A file that an SMB share holds open for a moment more (EBUSY: the FUSE
// release of a descriptor closed just before is on its way) is asked again
// this many times, after pauses of 5, 10, 15 ... ms (under 0.3 s in all).
constexpr int busyRetries = 10;
void pause_while_busy(int round);
// unlinkat(2) of a file, asked again while the file system answers EBUSY.
int unlink_when_free(const PlaceholderCalls& calls, int dir, const std::string& name);
// Whether `name` is still the placeholder `mine`: the same empty regular file.
bool still_placeholder(int dir, const std::string& name, const struct stat& mine);
// The directory `name` inside `parent`, opened with O_PATH without following
// a link at it (nor "..", nor a name with a '/'); -1 with errno set.
int open_directory_beneath(int parent, const std::string& name);
// The same with openat and O_NOFOLLOW alone, for kernels without openat2.
int open_directory_nofollow(int parent, const std::string& name);
// The directory the names lead to from `top`, opened as open_directory_beneath
// would open them one by one, but in one openat2 call (RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS refuse a link and a step out of `top` anywhere on the
// way); step by step where the kernel lacks openat2. -1 with errno set.
int open_directory_path_beneath(int top, const std::vector<std::string>& names);

// Removes the hidden temporary files of killed copies from a directory: those
// whose process is gone, and only the caller's own regular files.
void remove_stale_temporaries(int directory);

}  // namespace platform
