#include "platform/host_dos/directory_freshness.h"

#include <algorithm>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"

namespace platform {

bool DirectoryFreshness::settled_in(std::uint64_t service) const {
  return lookedInService_ == service && state_ != State::Unlisted && state_ != State::Stale &&
         state_ != State::OwnChange;
}

DirectoryFreshness::Verdict DirectoryFreshness::look(std::int64_t lookTime, const HostStat& st,
                                                     std::int64_t tick) {
  if (st.kind != EntryKind::Directory) {
    listing_failed();
    return Verdict::Gone;
  }
  if (state_ == State::OwnChange) {
    // The stamp our own change set, as a stat right after it would have
    // read it: taken over when this look follows the change within a tick,
    // the same span in which a change by someone else could share our stamp.
    if (lookTime - ownChangeTime_ < tick && st.identity == identity_) {
      stamp_ = st.changeStamp;
      if (!consistentBeforeOwnChange_) {
        // Our change over a listing that could not be trusted yet: one
        // listing makes the table whole again, and as the stamp is our own it
        // is then owed a listing only a tick later, as after any change of
        // ours. Listing at every look instead made a run over a directory
        // changed just before it quadratic.
        owesListingAfterRelist_ = true;
        return Verdict::Relist;
      }
      state_ = State::OwnDebt;
    } else {
      state_ = State::Stale;
    }
  }
  if (state_ == State::Unlisted || state_ == State::Stale || st.changeStamp != stamp_ ||
      st.identity != identity_)
    return Verdict::Relist;
  if (state_ == State::Trusted) return Verdict::UseIndex;
  if (state_ == State::OwnDebt && lookTime - stamp_ < tick) return Verdict::UseIndex;
  return Verdict::Relist;
}

void DirectoryFreshness::listed_at(std::int64_t lookTime, const HostStat& st, std::int64_t tick) {
  stamp_ = st.changeStamp;
  identity_ = st.identity;
  if (lookTime - st.changeStamp >= tick)
    state_ = State::Trusted;
  else
    state_ = owesListingAfterRelist_ ? State::OwnDebt : State::Unsettled;
  owesListingAfterRelist_ = false;
}

void DirectoryFreshness::listing_failed() {
  owesListingAfterRelist_ = false;
  if (state_ != State::Unlisted) state_ = State::Stale;
}

void DirectoryFreshness::own_change(std::int64_t now) {
  consistentBeforeOwnChange_ = consistent();
  state_ = State::OwnChange;
  ownChangeTime_ = now;
}

void DirectoryFreshness::outside_change_possible() {
  // A trusted table shows such a change by a new stamp, as it shows any change
  // from outside; every other one may have been changed within the tick of the
  // last look or own change.
  if (state_ != State::Unlisted && state_ != State::Trusted) state_ = State::Stale;
}

DirectoryCache::~DirectoryCache() {
  release_handles();
  for (auto& dir : dirs_) {
    if (dir->handle != noHostDir) host_.close_directory(dir->handle);
  }
}

// One entry per host path: a directory reached from two drives, one mapped
// inside the other, has one table.
int DirectoryCache::add(const std::string& hostPath, int parent, const std::string& hostName) {
  auto [it, added] = ids_.try_emplace(hostPath, static_cast<int>(dirs_.size()));
  if (added) {
    dirs_.push_back(std::make_unique<Directory>());
    dirs_.back()->hostPath = hostPath;
    dirs_.back()->parent = parent;
    dirs_.back()->hostName = hostName;
  }
  return it->second;
}

int DirectoryCache::root_id(const std::string& rootPath) { return add(rootPath, -1, ""); }

int DirectoryCache::child_id(int parent, const std::string& hostName) {
  auto& children = dirs_[parent]->children;
  if (auto known = children.find(hostName); known != children.end()) return known->second;
  const std::string& above = dirs_[parent]->hostPath;
  int id = add(above == "/" ? above + hostName : above + "/" + hostName, parent, hostName);
  children.emplace(hostName, id);
  return id;
}

HostDir DirectoryCache::handle(int id) {
  Directory& dir = *dirs_[id];
  if (dir.handle != noHostDir) return dir.handle;
  if (dir.parent < 0) {
    dir.handle = host_.open_root(dir.hostPath);
    return dir.handle;
  }
  // From the nearest directory above that is open (a root always is), in
  // one host call however deep: the host refuses a link anywhere on the way.
  std::vector<std::string> names{dir.hostName};
  int above = dir.parent;
  for (; dirs_[above]->handle == noHostDir && dirs_[above]->parent >= 0;
       above = dirs_[above]->parent)
    names.push_back(dirs_[above]->hostName);
  HostDir top = handle(above);
  if (top == noHostDir) return noHostDir;
  std::reverse(names.begin(), names.end());
  dir.handle = host_.open_directory_path(top, names);
  if (dir.handle != noHostDir) openedInService_.push_back(id);
  return dir.handle;
}

bool DirectoryCache::reachable(int id) {
  HostDir dir = handle(id);
  if (dir == noHostDir) return false;
  if (dirs_[id]->parent >= 0) return true;
  HostStat st;
  return host_.stat_directory(dir, st) == 0 && st.kind == EntryKind::Directory;
}

void DirectoryCache::release_handles() {
  for (int id : openedInService_) {
    host_.close_directory(dirs_[id]->handle);
    dirs_[id]->handle = noHostDir;
  }
  openedInService_.clear();
}

// Looks at the live directory as cheaply as it can: one stat while its stamp
// stands still and was taken at least a tick after it was set; a listing
// when the stamp moved, when it cannot yet be trusted, and once a tick after
// the layer's own changes (a change by someone else in the same tick as ours
// does not move the stamp).
// Within one service call a directory is looked at once: a rename in place
// resolves two paths in one directory, and neither needs a second stat.
DirectoryIndex* DirectoryCache::fresh(int id, std::uint64_t service) {
  Directory& dir = *dirs_[id];
  if (dir.freshness.settled_in(service)) return &dir.index;
  std::int64_t lookTime = clock_.now_stamp();
  HostStat st;
  bool throughHandle = false;
  if (look_at(id, st, throughHandle) != 0) {
    dir.freshness.listing_failed();
    return nullptr;
  }
  DirectoryIndex* index = nullptr;
  switch (dir.freshness.look(lookTime, st, clock_.change_tick())) {
    case DirectoryFreshness::Verdict::UseIndex:
      index = &dir.index;
      break;
    case DirectoryFreshness::Verdict::Relist:
      // What is read now must be the directory that was looked at.
      if (!throughHandle && (handle(id) == noHostDir || host_.stat_directory(dir.handle, st) != 0 ||
                             st.kind != EntryKind::Directory)) {
        dir.freshness.listing_failed();
        return nullptr;
      }
      if (bring_up_to_date(id, st)) {
        dir.freshness.listed_at(lookTime, st, clock_.change_tick());
        index = &dir.index;
      } else {
        index = relist(dir, lookTime, st);
      }
      break;
    case DirectoryFreshness::Verdict::Gone:
      break;
  }
  if (index) dir.freshness.looked_in(service);
  return index;
}

// A look needs only the directory's stat: by its name inside its parent
// where this service opened the parent, which never follows a link either (a
// link is no directory): one call instead of an open, a stat and a close.
// Otherwise through its own handle, opened from the nearest open directory
// above in one call, as the parent's would be.
int DirectoryCache::look_at(int id, HostStat& st, bool& throughHandle) {
  Directory& dir = *dirs_[id];
  throughHandle = dir.handle != noHostDir || dir.parent < 0 || !parent_open(dir);
  if (throughHandle) {
    HostDir opened = handle(id);
    return opened == noHostDir ? -1 : host_.stat_directory(opened, st);
  }
  HostDir parent = handle(dir.parent);
  return parent == noHostDir ? -1 : host_.stat(parent, dir.hostName, st);
}

DirectoryIndex* DirectoryCache::relist(Directory& dir, std::int64_t lookTime, const HostStat& st) {
  std::vector<HostEntry> listing;
  if (host_.list_entries(dir.handle, listing) != 0) {
    dir.freshness.listing_failed();
    return nullptr;
  }
  dir.index.update(listing);
  dir.freshness.listed_at(lookTime, st, clock_.change_tick());
  dir.vouched = dir.watch != notWatched;
  dir.reported.clear();
  return &dir.index;
}

// Only for the directory the table was listed from: one that took its path
// since is another directory, which the watch never saw. The watch's reports
// are read now, after the look's stat, as a listing would be read after it.
bool DirectoryCache::bring_up_to_date(int id, const HostStat& st) {
  Directory& dir = *dirs_[id];
  if (!dir.vouched || st.identity != dir.freshness.identity()) return false;
  DirectoryWatch* watch = host_.directory_watch();
  if (!watch || !take_reports(*watch)) return false;
  std::vector<std::string> names;
  names.swap(dir.reported);
  return take_in(id, names);
}

bool DirectoryCache::take_reports(DirectoryWatch& watch) {
  std::vector<WatchedChange> changes;
  if (!watch.take_changes(changes)) {
    // Watches may be gone (a directory moved): they are set afresh later.
    for (auto& dir : dirs_) {
      dir->watch = notWatched;
      dir->vouched = false;
      dir->reported.clear();
    }
    return false;
  }
  if (changes.empty()) return true;
  std::unordered_map<int, std::vector<Directory*>> byWatch;
  for (auto& dir : dirs_) {
    if (dir->watch != notWatched) byWatch[dir->watch].push_back(dir.get());
  }
  for (auto& change : changes) {
    auto dirs = byWatch.find(change.watch);
    if (dirs == byWatch.end()) continue;
    for (Directory* dir : dirs->second) dir->reported.push_back(change.name);
  }
  return true;
}

void DirectoryCache::watch_listed() {
  DirectoryWatch* watch = host_.directory_watch();
  if (!watch) return;
  for (int id = 0; id < static_cast<int>(dirs_.size()); ++id) {
    Directory* dir = dirs_[id].get();
    if (dir->freshness.listed() && dir->watch == notWatched) dir->watch = watch->watch(handle(id));
  }
  take_reports(*watch);
}

// A watch is set before the interpreter starts; what happened before is the
// stamps' business for a table not listed under the watch, as without one.
void DirectoryCache::before_outside_changes() {
  watch_listed();
  for (auto& dir : dirs_) {
    if (!dir->vouched) dir->reported.clear();
  }
}

// A directory the watch reports nothing for was not changed while the
// interpreter ran; one with a few changed names takes them in as if the layer
// had made them. Anything the watch cannot vouch for is listed again.
void DirectoryCache::note_outside_changes() {
  DirectoryWatch* watch = host_.directory_watch();
  if (!watch || !take_reports(*watch)) {
    for (auto& dir : dirs_) dir->freshness.outside_change_possible();
    return;
  }
  for (int id = 0; id < static_cast<int>(dirs_.size()); ++id) {
    Directory* dir = dirs_[id].get();
    if (dir->watch == notWatched) {
      dir->freshness.outside_change_possible();
      continue;
    }
    if (dir->reported.empty()) continue;
    std::vector<std::string> names;
    names.swap(dir->reported);
    if (take_in(id, names)) {
      dir->freshness.own_change(clock_.now_stamp());
    } else {
      dir->vouched = false;
      dir->freshness.outside_change_possible();
    }
  }
}

void DirectoryCache::recheck(int id, const std::string& hostName) {
  if (!take_in(id, {hostName})) dirs_[id]->freshness.outside_change_possible();
}

// Each reported name as it is now: a new entry joins the table, a vanished
// one leaves it. A name whose DOS name another spelling holds is left to a
// listing.
bool DirectoryCache::take_in(int id, const std::vector<std::string>& names) {
  Directory& dir = *dirs_[id];
  if (!dir.freshness.listed()) return true;
  HostDir handle = this->handle(id);
  if (handle == noHostDir) return false;
  for (const auto& name : names) {
    auto dosName = visible_dos_name(name);
    if (!dosName) continue;  // never in the table
    HostStat st;
    bool present = host_.stat(handle, name, st) == 0 &&
                   (st.kind == EntryKind::File || st.kind == EntryKind::Directory);
    auto held = dir.index.find(*dosName);
    if (held && held->hostName != name) return false;
    if (present && !held) dir.index.add(name, st.kind);
    if (present && held && held->kind != st.kind) return false;
    if (!present && held) dir.index.remove(*dosName);
  }
  return true;
}

}  // namespace platform
