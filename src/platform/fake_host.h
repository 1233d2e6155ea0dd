#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"

namespace platform {

// An in-memory host for unit tests: a tree of directories and files under
// '/'-separated paths, a call log, and ways to make operations fail.
// Drive C is mapped to "/c" and is the working directory unless told otherwise.
class FakeHost : public Host {
 public:
  FakeHost();

  void map_drive(char letter, const std::string& root);
  void set_working_directory(const std::string& path);
  void add_directory(const std::string& path);
  void add_file(const std::string& path, const std::string& content = "", bool writable = true);
  void add_other(const std::string& path);  // a fifo or device: never seen by DOS
  bool has(const std::string& path) const;
  std::string content(const std::string& path) const;
  std::vector<std::string> names_in(const std::string& dir) const;  // sorted host names
  void set_date(const HostDate& date);
  void set_environment(const std::string& name, const std::string& value);
  void set_runnable(const std::string& path);

  // Every operation whose name ("list", "stat", "rename", "remove", "sync",
  // "copy", "run") is in failNext fails once and is taken out of it.
  std::multiset<std::string> failNext;
  // Called at the start of every operation with its name and first path.
  std::function<void(const std::string& operation, const std::string& path)> beforeCall;
  // What run_program does; without it, a program cannot be started (-1).
  std::function<int(const std::string& path, const std::vector<std::string>& args)> onRun;
  // One line per operation: "<operation> <path> [<path>]".
  std::vector<std::string> calls;

  int list_directory(const std::string& dir, std::vector<std::string>& names) override;
  int stat(const std::string& path, HostStat& result) override;
  std::int64_t change_tick() override;
  std::int64_t now_stamp() override;
  int rename_no_replace(const std::string& from, const std::string& to) override;
  int remove_file(const std::string& path) override;
  int sync(const std::string& path) override;
  int copy_file_no_replace(const std::string& from, const std::string& to) override;
  HostDate local_date() override;
  std::optional<std::string> environment(const std::string& name) override;
  std::string working_directory() override;
  std::optional<std::string> drive_root(char letter) override;
  std::string program_directory() override;
  bool is_runnable(const std::string& path) override;
  int run_program(const std::string& path, const std::vector<std::string>& args) override;

 private:
  struct Node {
    EntryKind kind = EntryKind::File;
    std::string content;
    bool writable = true;
    std::int64_t stamp = 0;
  };
  std::map<std::string, Node> nodes_;
  std::map<char, std::string> drives_;
  std::map<std::string, std::string> environment_;
  std::set<std::string> runnable_;
  std::string workingDirectory_ = "/c";
  HostDate date_{1989, 12, 25, 359};
  std::int64_t clock_ = 1;
};

}  // namespace platform
