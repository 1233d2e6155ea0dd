#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"
#include "platform/host_dos/directory_freshness.h"

namespace platform {

// The drives as the host maps them, and the current drive and directory.
class DriveTable {
 public:
  explicit DriveTable(HostSystem& system) : system_(system) {}
  // Reads the drive roots and places the working directory under the deepest
  // root that holds it; false when none does. Reads the host once per start.
  bool ready();
  void restart() { started_ = false, failed_ = false; }
  int current_drive() const { return currentDrive_; }
  // Any other character than 'A' to 'Z' names no drive.
  const std::optional<std::string>& root(char letter) const { return drive(letter).root; }
  const std::vector<std::string>& current_parts(char letter) const { return drive(letter).current; }

 private:
  struct Drive {
    std::optional<std::string> root;
    std::vector<std::string> current;  // host names below the root
  };
  const Drive& drive(char letter) const {
    static const Drive none;
    return letter >= 'A' && letter <= 'Z' ? drives_[letter - 'A'] : none;
  }

  HostSystem& system_;
  bool started_ = false;
  bool failed_ = false;
  int currentDrive_ = 3;
  std::array<Drive, 26> drives_;
};

// A DOS path resolved down to the directory that holds its last component.
struct Target {
  char drive = 0;
  std::vector<std::string> dirParts;  // host names below the drive's root
  int dirId = -1;                     // the cache's id of the directory dirParts lead to
  std::string lastPart;               // the last component as typed; empty at a directory
  bool endsAtDirectory = false;       // root, trailing separator, "." or ".."
  bool trailingSeparator = false;
  bool isRoot = false;
};

// Up to this many letters a name is probed spelling by spelling (2^n stats).
constexpr std::size_t maxProbedLetters = 3;

// How the directories on the way are read.
enum class Lookup {
  Indexed,  // through the cache's slot tables
  Probed,   // each name alone, nothing indexed: for a caller that looks up a few names once
};
// What is done with the directory that holds the last component.
enum class TargetDirectory {
  Index,          // brought up to date in the cache
  IndexIfListed,  // only tested for being there while it was never listed
  OpenAndIndex,   // opened first, for a service that changes it: its table is the opened one's
};

// Turns DOS paths into host directories and entries. Each directory on the
// way is opened inside the one before it, from the drive's root, without
// following a symbolic link (see DirectoryCache).
class Resolver {
 public:
  Resolver(FileSystem& host, DriveTable& drives, DirectoryCache& cache)
      : host_(host), drives_(drives), cache_(cache) {}

  int resolve(std::string_view path, Target& target, std::uint64_t service,
              Lookup lookup = Lookup::Indexed,
              TargetDirectory targetDirectory = TargetDirectory::Index);
  // The entry an index of the directory would hold under dosName, found
  // without building one.
  std::optional<HostEntry> probe(int dirId, const std::string& dosName);
  // The same entry, from the directory's table where the layer has listed the
  // directory and the table can be brought up to date; probed otherwise.
  std::optional<HostEntry> lookup(int dirId, const std::string& dosName, std::uint64_t service);
  // Whether the host directory holds an entry spelled as typed, case ignored.
  bool holds_host_name(int dirId, std::string_view typed);
  // The first host entry a typed wildcard pattern names, case ignored, with
  // '*' for any run of characters and '?' for one; ".*" at the end also
  // names an entry without a dot.
  std::optional<std::string> host_name_matching(int dirId, std::string_view pattern);
  // The entry the target's last component names, if the view shows one; the
  // resolve() that made the target has just looked at its directory.
  std::optional<DirectoryIndex::Slot> entry_of(const Target& target, std::string& dosName);
  // Whether it shows one, without spelling the entry out.
  bool holds_entry(const Target& target);
  const std::string& root_of(const Target& target) const { return *drives_.root(target.drive); }
  // The cache's id of the directory the target's parts lead to.
  int directory_id(const Target& target);

 private:
  int enter(Target& target, const std::string& part, Lookup lookup, std::uint64_t service);
  bool lower_spelling_found(HostDir dir, const std::string& dosName);
  int root_id(char drive);

  struct RootId {
    std::string path;
    int id = -1;
  };

  FileSystem& host_;
  DriveTable& drives_;
  DirectoryCache& cache_;
  std::array<RootId, 26> rootIds_;
};

// A host directory and the host names below it, joined with '/'.
std::string join_parts(const std::string& root, const std::vector<std::string>& parts);

}  // namespace platform
