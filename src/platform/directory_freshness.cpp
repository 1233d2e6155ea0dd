#include "platform/directory_freshness.h"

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

int DirectoryCache::id_of(const std::string& hostPath) {
  auto [it, added] = ids_.try_emplace(hostPath, static_cast<int>(dirs_.size()));
  if (added) {
    dirs_.push_back(std::make_unique<Directory>());
    dirs_.back()->hostPath = hostPath;
  }
  return it->second;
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
  std::int64_t lookTime = host_.now_stamp();
  HostStat st;
  if (host_.stat(dir.hostPath, st) != 0) {
    dir.freshness.listing_failed();
    return nullptr;
  }
  DirectoryIndex* index = nullptr;
  switch (dir.freshness.look(lookTime, st, host_.change_tick())) {
    case DirectoryFreshness::Verdict::UseIndex:
      index = &dir.index;
      break;
    case DirectoryFreshness::Verdict::Relist:
      index = relist(dir, lookTime, st);
      break;
    case DirectoryFreshness::Verdict::Gone:
      break;
  }
  if (index) dir.freshness.looked_in(service);
  return index;
}

DirectoryIndex* DirectoryCache::relist(Directory& dir, std::int64_t lookTime, const HostStat& st) {
  std::vector<HostEntry> listing;
  if (host_.list_entries(dir.hostPath, listing) != 0) {
    dir.freshness.listing_failed();
    return nullptr;
  }
  dir.index.update(listing);
  dir.freshness.listed_at(lookTime, st, host_.change_tick());
  return &dir.index;
}

void DirectoryCache::note_outside_changes() {
  for (auto& dir : dirs_) dir->freshness.outside_change_possible();
}

}  // namespace platform
