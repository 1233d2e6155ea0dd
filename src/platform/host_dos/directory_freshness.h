#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"
#include "platform/host_dos/directory_index.h"

namespace platform {

// When the slot table of one host directory may be believed without listing
// the directory again. A directory's change stamp moves with every change of
// its listing, but two changes within one clock tick may share a stamp: a
// stamp is only proof once it is a tick old.
class DirectoryFreshness {
 public:
  enum class State {
    Unlisted,   // never listed
    Stale,      // listed once, but must be listed again whatever its stamp says
    Unsettled,  // listed while its stamp was under a tick old
    Trusted,    // listed with a stamp a tick old: an unchanged stamp proves it current
    OwnChange,  // the layer changed it; the next look takes over the new stamp
    OwnDebt,    // current after the layer's own change; listed once more a tick later
  };
  enum class Verdict { UseIndex, Relist, Gone };

  bool listed() const { return state_ != State::Unlisted; }
  // Whether the table holds every entry the host has (as of the last look).
  bool consistent() const { return state_ == State::Trusted || state_ == State::OwnDebt; }
  // Whether a look in this service call can be skipped.
  bool settled_in(std::uint64_t service) const;

  // The one guard: what a look at the directory, whose stat it was handed,
  // must do with the table.
  Verdict look(std::int64_t lookTime, const HostStat& st, std::int64_t tick);
  // After a listing taken at lookTime with the directory's stat.
  void listed_at(std::int64_t lookTime, const HostStat& st, std::int64_t tick);
  void listing_failed();
  void looked_in(std::uint64_t service) { lookedInService_ = service; }
  // The layer changed the directory itself at `now` and updated the table.
  void own_change(std::int64_t now);
  // Someone else (the interpreter) may have changed it within a tick.
  void outside_change_possible();
  // The identity of the directory when its table was last listed.
  std::uint64_t identity() const { return identity_; }

 private:
  State state_ = State::Unlisted;
  bool consistentBeforeOwnChange_ = false;
  bool owesListingAfterRelist_ = false;
  std::int64_t stamp_ = 0;
  std::uint64_t identity_ = 0;
  std::int64_t ownChangeTime_ = 0;
  std::uint64_t lookedInService_ = 0;
};

// The directories the layer has met, each with its slot table and freshness,
// under ids that stay valid for the run. Each directory is reached from a
// drive's root one name at a time, never through a symbolic link: a root's
// handle is held for the run, every other handle for one service call, so
// that a service checks and changes the directories it found, and the next
// one finds them afresh.
class DirectoryCache {
 public:
  DirectoryCache(FileSystem& host, HostSystem& clock) : host_(host), clock_(clock) {}
  ~DirectoryCache();
  DirectoryCache(const DirectoryCache&) = delete;
  DirectoryCache& operator=(const DirectoryCache&) = delete;

  // The id of a drive's root, and of the directory `hostName` inside `parent`.
  int root_id(const std::string& rootPath);
  int child_id(int parent, const std::string& hostName);
  bool valid(int id) const { return id >= 0 && id < static_cast<int>(dirs_.size()); }
  const std::string& host_path(int id) const { return dirs_[id]->hostPath; }
  DirectoryIndex& index(int id) { return dirs_[id]->index; }
  DirectoryFreshness& freshness(int id) { return dirs_[id]->freshness; }
  // The directory opened for this service call, or noHostDir when it cannot
  // be reached (a name on the way is gone, or is no directory but a link).
  HostDir handle(int id);
  // Whether the directory is there: opened in this service call (only a
  // directory can be), or a drive's root that is still a directory.
  bool reachable(int id);
  // Closes the handles of the last service call; the roots stay open.
  void release_handles();
  // The directory's table brought up to date as cheaply as it can be, or
  // nothing when the directory cannot be read. Looks once per service call.
  DirectoryIndex* fresh(int id, std::uint64_t service);
  void note_own_change(int id) { dirs_[id]->freshness.own_change(clock_.now_stamp()); }
  // One name of a listed directory looked at afresh (an entry another
  // process may have made); a table that cannot take it in is listed again.
  void recheck(int id, const std::string& hostName);
  // Before and after the interpreter (someone else) may change directories:
  // where the host watches them, the tables take in the names it reports
  // instead of being listed again.
  void before_outside_changes();
  void note_outside_changes();
  // Where the host watches directories, every listed one is watched from now
  // on: a table listed under a watch is brought up to date by the names the
  // watch reports, where the stamps alone would ask for a listing.
  void watch_listed();

 private:
  static constexpr int notWatched = -1;
  struct Directory {
    std::string hostPath;
    int parent = -1;  // none for a drive's root
    std::string hostName;
    HostDir handle = noHostDir;
    DirectoryIndex index;
    DirectoryFreshness freshness;
    int watch = notWatched;
    std::unordered_map<std::string, int> children;  // the ids met inside it, by host name
    // Listed while its watch was on: the watch's reports since then, taken
    // in, make the table whole.
    bool vouched = false;
    std::vector<std::string> reported;  // names not yet taken in
  };
  bool take_in(int id, const std::vector<std::string>& names);
  int look_at(int id, HostStat& st, bool& throughHandle);
  bool parent_open(const Directory& dir) const { return dirs_[dir.parent]->handle != noHostDir; }
  // Hands the watch's reports to their directories; false, and no directory
  // watched or vouched for any longer, when the watch lost track.
  bool take_reports(DirectoryWatch& watch);
  // A listing spared: the table made whole from the watch's reports.
  bool bring_up_to_date(int id, const HostStat& st);
  int add(const std::string& hostPath, int parent, const std::string& hostName);
  DirectoryIndex* relist(Directory& dir, std::int64_t lookTime, const HostStat& st);

  FileSystem& host_;
  HostSystem& clock_;
  std::vector<std::unique_ptr<Directory>> dirs_;
  std::unordered_map<std::string, int> ids_;
  std::vector<int> openedInService_;
};

}  // namespace platform
