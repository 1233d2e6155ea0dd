/*
 * Builds real files below one root and keeps what is needed to undo its changes to the process.
 * Helpers take names relative to that root and join them through path(). Parents are not created
 * on the way, so dir() has to come before anything placed inside it. The working directory and the
 * environment belong to the whole process, so other threads see the changes too.
 */
#pragma once
// For tests only: a fresh host directory tree from mkdtemp, with the drive
// variables cleared and set as a test asks, the working directory moved into
// it, and everything put back and removed afterwards.

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace platform::temp_tree {

class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/vornikat-platform-XXXXXX";
    char* made = mkdtemp(pattern);
    // An empty root_ records that mkdtemp failed, and the destructor then removes nothing.
    root_ = made ? made : "";
    char* cwd = getcwd(nullptr, 0);
    oldCwd_ = cwd ? cwd : "/";
    std::free(cwd);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      std::string name = variable(letter);
      if (const char* value = std::getenv(name.c_str())) saved_[name] = value;
      unsetenv(name.c_str());
    }
  }
  ~TempTree() {
    // Leaves the tree before it is removed.
    if (chdir(oldCwd_.c_str()) != 0) {
      // nothing better to do in a destructor
    }
    // Clearing all letters first drops those a test mapped that had no value before; saved_ holds
    // only the ones that did.
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(variable(letter).c_str());
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    if (!root_.empty()) {
      // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS
      // keeps the walk from following links out of the tree.
      nftw(root_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // The letter must be an uppercase 'A' to 'Z', the range the destructor clears.
  void map_drive(char letter, const std::string& relative) {
    setenv(variable(letter).c_str(), path(relative).c_str(), 1);
  }
  void enter(const std::string& relative) { (void)!chdir(path(relative).c_str()); }
  void dir(const std::string& relative) { mkdir(path(relative).c_str(), 0755); }
  void file(const std::string& relative, const std::string& content = "", mode_t mode = 0644) {
    std::ofstream(path(relative), std::ios::binary) << content;
    // Set after the temporary stream has closed, so a read-only mode does not block the write, and
    // the umask does not narrow the mode.
    chmod(path(relative).c_str(), mode);
  }
  // The target is stored as given, not joined to the root, so a link may dangle or point outside.
  void link(const std::string& target, const std::string& relative) {
    (void)!symlink(target.c_str(), path(relative).c_str());
  }
  void fifo(const std::string& relative) { mkfifo(path(relative).c_str(), 0644); }
  bool has(const std::string& relative) const {
    struct stat st;
    // lstat looks at the link itself, so a dangling link counts as present.
    return lstat(path(relative).c_str(), &st) == 0;
  }
  std::string content(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  static std::string variable(char letter) { return std::string("VORNIKAT_DRIVE_") + letter; }
  static int remove_entry(const char* p, const struct stat*, int, struct FTW*) {
    ::remove(p);
    return 0;
  }
  std::string root_;
  std::string oldCwd_;
  std::map<std::string, std::string> saved_;
};

}  // namespace platform::temp_tree
