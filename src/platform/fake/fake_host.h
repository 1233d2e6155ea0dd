#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// An in-memory host for unit tests: a tree of directories and files under
// '/'-separated absolute paths, a call log, and ways to make operations fail.
// Entries of kind Other stand for symbolic links to directories too: a
// directory is never opened through one. Opening is not logged; an operation
// through an open directory is logged with the directory's path as it is now.
// Drive C is mapped to "/c" and is the working directory unless told otherwise.
// The add_* helpers create missing parent directories and are not logged.
//
// Time: every host call moves a fake clock on by one unit; a change stamps its
// directory with the clock rounded down to a multiple of `tick` (1 by default,
// so every change gets a stamp of its own). A larger tick imitates coarse
// directory timestamps: several changes then share one stamp.
// The operations a test can make fail or pretend; each is logged under its name.
// "open" is a path of directories opened in one call (open_directory_path);
// a single directory's open is not logged.
enum class FakeOp {
  List,
  Stat,
  Rename,
  Remove,
  Sync,
  Copy,
  Run,
  Open,
  MakeDirectory,
  RemoveDirectory
};
const char* name_of(FakeOp op);

class FakeHost : public Host {
 public:
  FakeHost();

  void map_drive(char letter, const std::string& root);
  void unmap_drive(char letter);
  void set_working_directory(const std::string& path);
  void add_directory(const std::string& path);
  void add_file(const std::string& path, const std::string& content = "", bool writable = true);
  void add_other(const std::string& path);  // a fifo or device: never seen by DOS
  void set_writable(const std::string& path, bool writable);
  // New content for an existing file under its old identity, as a network
  // file system shows a file another client put in its place; its
  // modification time moves on.
  void rewrite_file(const std::string& path, const std::string& content);
  // New bytes for an existing file under its old identity and modification
  // time, as storage that corrupted a file shows it.
  void corrupt_file(const std::string& path, const std::string& content);
  void erase(const std::string& path);  // removes an entry (and what is below it), unlogged
  bool has(const std::string& path) const;
  std::string content(const std::string& path) const;
  std::vector<std::string> names_in(const std::string& dir) const;  // sorted host names
  void set_date(const HostDate& date);
  void set_environment(const std::string& name, const std::string& value);
  void unset_environment(const std::string& name);
  // Marks a path as a runnable program; no file is created for it.
  void set_runnable(const std::string& path);
  void set_program_directory(const std::string& path);
  // Nothing (no owners) until set.
  void set_user_identity(std::uint32_t user) { user_ = user; }
  // The owner and permission bits a file's facts give.
  void set_owner(const std::string& path, std::uint32_t owner, std::uint32_t permissions);
  void advance_clock(std::int64_t units);  // time passes without a call

  // Every operation in failNext fails once and is taken out of it, with its
  // DOS error code in failCodes (access denied when none is given there).
  std::multiset<FakeOp> failNext;
  std::map<FakeOp, int> failCodes;
  // Every operation in pretendNext reports success once but does nothing (a
  // copy that leaves nothing, a rename that changes nothing).
  std::multiset<FakeOp> pretendNext;
  // Plays the host facts of another platform (Windows: ';' and Quoted).
  char pathListSeparator = ':';
  CopyQuoting copyQuoting = CopyQuoting::Bare;
  // Called at the start of every operation above with its name and first path.
  std::function<void(const std::string& operation, const std::string& path)> beforeCall;
  // What run_program does; without it, a program cannot be started (-1).
  std::function<int(const std::string& path, const std::vector<std::string>& args)> onRun;
  // One line per operation named above: "<operation> <path> [<path>]"; for
  // "run" the path and then each argument, separated by blanks.
  std::vector<std::string> calls;
  // What process_tag() gives, and the tags process_gone() says are gone.
  std::string processTag = "here-100";
  std::set<std::string> goneProcesses;
  // The step of the directory stamps (see above).
  std::int64_t tick = 1;
  // Plays a host that folds case as exFAT and FAT do: a stat or an open finds
  // an entry under any spelling of its name.
  bool foldsCase = false;
  // How often each file (by identity) was read whole: the source of a copy,
  // either side of a comparison, a read_file. Those of them that came from
  // storage: the first read after drop_cached_pages (a file is in the cache
  // from its making and from each read).
  std::map<std::uint64_t, int> reads;
  std::map<std::uint64_t, int> readsFromStorage;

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
  int copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                           const std::string& to) override;
  int same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                    const std::string& second) override;
  void drop_cached_pages(HostDir dir, const std::string& name) override;
  int read_file(HostDir dir, const std::string& name, std::string& bytes) override;
  int read_part(HostDir dir, const std::string& name, std::uint64_t offset, std::size_t length,
                std::string& bytes) override;
  std::unique_ptr<AppendFile> open_append(HostDir dir, const std::string& name) override;
  // Directories opened and not yet closed (a test of the layer's handles).
  std::size_t open_directories() const { return open_.size(); }
  HostDate local_date() override;
  HostDate local_date_at(std::int64_t nanosSinceEpoch) override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string drive_mapping_problem() override;
  std::optional<std::uint32_t> user_identity() override { return user_; }
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  std::optional<std::uint64_t> file_fingerprint(const std::string& path) override;
  int run_program(const std::string& path, const std::vector<std::string>& args) override;
  char path_list_separator() override { return pathListSeparator; }
  bool is_absolute_path(std::string_view path) override { return path.starts_with('/'); }
  std::string_view unmapped_working_directory_message() override {
    return "The working directory %s lies under no drive's root";
  }
  CopyQuoting copy_quoting() override { return copyQuoting; }
  std::string process_tag() override { return processTag; }
  bool process_gone(std::string_view tag) override {
    return goneProcesses.count(std::string(tag)) != 0;
  }

 private:
  struct Node {
    EntryKind kind = EntryKind::File;
    std::string content;
    bool writable = true;
    std::int64_t stamp = 0;
    std::uint64_t identity = 0;
    std::uint32_t owner = 0;
    std::uint32_t permissions = 0644;
    // 0 until rewrite_file gives new content; a copy keeps its source's.
    std::int64_t modified = 0;
    bool cached = true;  // its pages are in the host's cache
  };
  // An open directory: its path, which follows a rename of the directory,
  // and its identity, so that one removed or replaced is not taken for the
  // directory now at the path.
  struct OpenDirectory {
    std::string path;
    std::uint64_t identity = 0;
  };
  HostDir open_at(const std::string& path);
  // The path of the entry a folding host finds under this spelling.
  std::string folded(const std::string& path) const;
  // The directory's path, or empty when it is no longer there.
  std::string path_of(HostDir dir) const;
  std::string entry_path(HostDir dir, const std::string& name) const;
  int stat_path(FakeOp op, const std::string& path, HostStat& result);
  int facts_of(const std::string& path, HostStat& result) const;
  int sync_path(const std::string& path);
  // Logs the call and tells whether it is to fail (1), pretend (2) or run (0).
  int begin(FakeOp op, const std::string& path, const std::string& second = "");
  int failure_code(FakeOp op) const;
  void note_read(Node& node);
  void touch(const std::string& path);  // stamps the parent directory of a changed entry
  void put(const std::string& path, Node node);
  std::vector<std::string> children(const std::string& dir) const;
  bool is_directory(const std::string& path) const;

  std::map<std::string, Node> nodes_;
  std::map<HostDir, OpenDirectory> open_;
  HostDir nextHandle_ = 1;
  std::map<char, std::string> drives_;
  std::map<std::string, std::string> environment_;
  std::set<std::string> runnable_;
  std::string workingDirectory_ = "/c";
  std::string programDirectory_ = "/bin";
  HostDate date_{1989, 12, 25, 359};
  std::int64_t clock_ = 1;
  std::uint64_t nextIdentity_ = 1;
  std::optional<std::uint32_t> user_;
};

}  // namespace platform
