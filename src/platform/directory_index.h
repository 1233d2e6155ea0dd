#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host.h"

namespace platform {

// The slot table of one host directory, as a FAT directory has it. The first
// update fills it in ascending DOS-name order; later updates free the slots of
// names that vanished and give each new name the lowest free slot, or a new
// one at the end, so a table that a search walks is never re-sorted. Lookup by
// DOS name is a hash-map probe, whatever the directory's size.
//
// Only files and directories whose host names are valid 8.3 names are held.
// When several host names fold to one DOS name, the byte-wise smallest host
// name is held and the others are kept aside, never touched.
class DirectoryIndex {
 public:
  struct Slot {
    std::string dosName;  // empty when the slot is free
    std::string hostName;
    std::string form;  // the 11-byte FCB form of dosName
    EntryKind kind = EntryKind::Other;
  };

  // Brings the table in line with a full listing of the directory.
  void update(const std::vector<HostEntry>& listing);

  const Slot* find(std::string_view dosName) const;
  std::optional<std::size_t> slot_of(std::string_view dosName) const;
  std::size_t size() const { return slots_.size(); }
  const Slot& at(std::size_t slot) const { return slots_[slot]; }
  // The first used slot at or after `from` holding a file whose form matches
  // the template; nothing when there is none.
  std::optional<std::size_t> next_file(std::size_t from, std::string_view fcbTemplate) const;

  // The layer's own changes, applied without a new listing.
  void add(const std::string& dosName, const std::string& hostName, EntryKind kind);
  // Gives the entry of `oldName` the new names in the same slot.
  void rename_in_place(std::string_view oldName, const std::string& dosName,
                       const std::string& hostName);
  // Frees the slot of `dosName`; a host entry kept aside under the same DOS
  // name then takes the lowest free slot.
  void remove(std::string_view dosName);

 private:
  void place(const std::string& dosName, const std::string& hostName, EntryKind kind);
  void free_slot(std::size_t slot);

  std::vector<Slot> slots_;
  std::unordered_map<std::string, std::size_t> bySlotName_;
  std::set<std::size_t> freeSlots_;
  // DOS name -> host names that fold to it but are not held (rare).
  std::map<std::string, std::map<std::string, EntryKind>> asideNames_;
};

}  // namespace platform
