#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// The slot table of one host directory, as a FAT directory has it. The first
// update fills it in ascending DOS-name order; later updates free the slots of
// names that vanished and give each new name the lowest free slot, or a new
// one at the end, so a table that a search walks is never re-sorted. Lookup by
// DOS name is a hash probe, whatever the directory's size.
//
// Only files and directories whose host names are valid 8.3 names are held,
// so a held host name is its DOS name with some letters in lower case. When
// several host names fold to one DOS name, the byte-wise smallest host name is
// held and the others are kept aside, never touched.
//
// A slot takes 14 bytes: the 11-byte FCB form, the kind and which letters of
// the host name are lower case; the hash table holds 32-bit slot numbers.
class DirectoryIndex {
 public:
  // What one slot holds, spelled out.
  struct Slot {
    std::string dosName;  // empty when the slot is free
    std::string hostName;
    EntryKind kind = EntryKind::Other;
  };

  // Brings the table in line with a full listing of the directory.
  void update(const std::vector<HostEntry>& listing);

  std::optional<Slot> find(std::string_view dosName) const;
  std::optional<std::size_t> slot_of(std::string_view dosName) const;
  std::size_t size() const { return entries_.size(); }
  Slot at(std::size_t slot) const;
  // The first used slot at or after `from` holding a file whose form matches
  // the template; nothing when there is none.
  std::optional<std::size_t> next_file(std::size_t from, std::string_view fcbTemplate) const;

  // The layer's own changes, applied without a new listing. A host name given
  // here is a valid 8.3 name; its DOS name is its upper-case form.
  void add(std::string_view hostName, EntryKind kind);
  // Gives the entry of `oldName` the new name in the same slot.
  void rename_in_place(std::string_view oldName, std::string_view hostName);
  // Frees the slot of `dosName`; a host entry kept aside under the same DOS
  // name then takes the lowest free slot.
  void remove(std::string_view dosName);

 private:
  using Form = std::array<char, 11>;
  struct Entry {
    Form form{};  // all zero when the slot is free
    std::uint8_t kind = 0;
    std::uint16_t lowerCase = 0;  // bit i: the host name's byte i is a lower-case letter
  };
  static constexpr std::uint32_t noSlot = 0xffffffff;

  static Entry entry_of_host_name(std::string_view hostName, EntryKind kind);
  static Slot spelled_out(const Entry& entry);
  // The table position that holds `form`'s slot, or the empty one where it goes.
  std::size_t position_of(const Form& form) const;
  std::optional<std::uint32_t> lookup(const Form& form) const;
  std::optional<std::uint32_t> lookup(std::string_view dosName) const;
  void link(std::uint32_t slot);
  void unlink(const Form& form);
  void reserve_table(std::size_t names);
  void place(std::string_view hostName, EntryKind kind);
  void free_slot(std::uint32_t slot);
  void take_back_aside(const std::string& dosName);

  std::vector<Entry> entries_;
  // Open addressing with linear probing; a power of two in size, noSlot where empty.
  std::vector<std::uint32_t> table_;
  std::size_t used_ = 0;
  std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, std::greater<>> freeSlots_;
  // DOS name -> host names that fold to it but are not held (rare).
  std::map<std::string, std::map<std::string, EntryKind>> asideNames_;
};

}  // namespace platform
