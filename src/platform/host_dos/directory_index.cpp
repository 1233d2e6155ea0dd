/*
 * Keeps a directory's entries in numbered slots that stay put while names come and go, and finds a
 * slot by DOS name through a hash table of slot numbers. A listing goes through update, which
 * matches it against the held names, frees the slots of vanished ones and then places the new ones
 * in sorted order. Single changes use the same place, link, unlink and free_slot steps. The hash
 * table stores no names: each probe reads the form in entries_, so an entry must be written before
 * it is linked and unlinked before it is overwritten or cleared. Host names that lose to a held
 * one wait in asideNames_ until its slot is freed or renamed.
 */
#include "platform/host_dos/directory_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/dos/dos_names.h"
#include "platform/dos/wildcard.h"

namespace platform {

namespace {

constexpr std::size_t baseLength = 8;
constexpr std::size_t formLength = 11;
// Has to be a power of two: the table only grows by doubling, and position_of masks with size - 1.
constexpr std::size_t smallestTable = 16;

// A DOS name of up to 16 bytes as two big-endian words, zero padded: the
// words compare as the names do byte by byte, so a large listing sorts
// without a string comparison per step.
struct SortKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t listed = 0;  // index into the listing
};

// "A.TXT" gives high 0x412E545854000000 and low 0. The zero padding sorts a name before any longer
// name that begins with it.
SortKey sort_key(std::string_view name, std::size_t listed) {
  SortKey key;
  for (std::size_t i = 0; i < 16 && i < name.size(); ++i) {
    std::uint64_t byte = static_cast<unsigned char>(name[i]);
    (i < 8 ? key.high : key.low) |= byte << (8 * (7 - i % 8));
  }
  key.listed = static_cast<std::uint32_t>(listed);
  return key;
}

bool same_name(const SortKey& a, const SortKey& b) { return a.high == b.high && a.low == b.low; }

bool is_lower_letter(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// The dot is not stored but moves the write position to the extension at byte 8. "A!.b" becomes
// "A!", six blanks, "B" and two blanks. The case bits count host name bytes with the dot included,
// so here bit 3 is set.
DirectoryIndex::Entry DirectoryIndex::entry_of_host_name(std::string_view hostName,
                                                         EntryKind kind) {
  Entry entry;
  entry.form.fill(' ');
  entry.kind = static_cast<std::uint8_t>(kind);
  std::size_t at = 0;
  for (std::size_t i = 0; i < hostName.size() && i < 16; ++i) {
    char c = hostName[i];
    if (c == '.') {
      at = baseLength;
      continue;
    }
    if (is_lower_letter(c)) entry.lowerCase |= static_cast<std::uint16_t>(1u << i);
    if (at < formLength) entry.form[at++] = dos_upper(c);
  }
  return entry;
}

DirectoryIndex::Slot DirectoryIndex::spelled_out(const Entry& entry) {
  // A used form starts with a name byte or a blank, so a zero first byte alone marks a free slot,
  // which comes back with empty names.
  if (entry.form[0] == 0) return Slot{};
  Slot slot;
  slot.dosName = name_of_form(std::string_view(entry.form.data(), formLength));
  slot.hostName = slot.dosName;
  for (std::size_t i = 0; i < slot.hostName.size(); ++i) {
    // A bit is set only where the host name had a to z, so the byte here is the upper-case letter
    // and adding 32 restores it.
    if (entry.lowerCase & (1u << i)) slot.hostName[i] = static_cast<char>(slot.hostName[i] + 32);
  }
  slot.kind = static_cast<EntryKind>(entry.kind);
  return slot;
}

namespace {

std::uint64_t hash_of(const std::array<char, formLength>& form) {
  std::uint64_t base = 0;
  std::uint64_t extension = 0;
  std::memcpy(&base, form.data(), baseLength);
  std::memcpy(&extension, form.data() + baseLength, formLength - baseLength);
  return (base ^ (extension * 0x100000001b3ull)) * 0x9e3779b97f4a7c15ull;
}

// Letters are taken as they stand, with no upper-casing, so a lookup finds a name only when it is
// given in upper case.
std::array<char, formLength> form_of(std::string_view dosName) {
  std::array<char, formLength> form;
  form.fill(' ');
  auto dot = dosName.find('.');
  std::string_view base = dosName.substr(0, dot);
  for (std::size_t i = 0; i < base.size() && i < baseLength; ++i) form[i] = base[i];
  if (dot == std::string_view::npos) return form;
  std::string_view extension = dosName.substr(dot + 1);
  for (std::size_t i = 0; i < extension.size() && baseLength + i < formLength; ++i)
    form[baseLength + i] = extension[i];
  return form;
}

}  // namespace

// Needs a table that is not empty. The loop ends because reserve_table always leaves empty cells.
// With 16 cells the shift is 60, which leaves the top four bits, a position from 0 to 15.
std::size_t DirectoryIndex::position_of(const Form& form) const {
  const std::size_t mask = table_.size() - 1;
  // The top bits of the product are the best mixed.
  std::size_t position = hash_of(form) >> (64 - std::countr_zero(table_.size()));
  while (table_[position] != noSlot && entries_[table_[position]].form != form)
    position = (position + 1) & mask;
  return position;
}

std::optional<std::uint32_t> DirectoryIndex::lookup(const Form& form) const {
  if (table_.empty()) return std::nullopt;
  std::uint32_t slot = table_[position_of(form)];
  if (slot == noSlot) return std::nullopt;
  return slot;
}

std::optional<std::uint32_t> DirectoryIndex::lookup(std::string_view dosName) const {
  if (dosName.empty()) return std::nullopt;
  return lookup(form_of(dosName));
}

// At most 70 % full, so that a probe for a missing name ends soon.
void DirectoryIndex::reserve_table(std::size_t names) {
  // 11 names fit 16 cells (110 against 112); the 12th makes it 120 and doubles the table to 32.
  std::size_t size = std::max(table_.size(), smallestTable);
  while (names * 10 > size * 7) size *= 2;
  if (size == table_.size()) return;
  std::vector<std::uint32_t> old(size, noSlot);
  // After the swap table_ is the empty new table, so position_of already probes the new size. Each
  // slot is hashed again because the shift depends on the size; slot numbers do not change.
  old.swap(table_);
  for (std::uint32_t slot : old) {
    if (slot != noSlot) table_[position_of(entries_[slot].form)] = slot;
  }
}

void DirectoryIndex::link(std::uint32_t slot) {
  // Comes before the cell is looked up, since growth replaces the table and would leave the
  // reference dangling.
  reserve_table(used_ + 1);
  std::uint32_t& cell = table_[position_of(entries_[slot].form)];
  if (cell == noSlot) ++used_;
  cell = slot;
}

// Removal without tombstones: the entries after the hole that may move into
// it do, so every probe still ends at the first empty cell.
void DirectoryIndex::unlink(const Form& form) {
  if (table_.empty()) return;
  const std::size_t mask = table_.size() - 1;
  std::size_t hole = position_of(form);
  if (table_[hole] == noSlot) return;
  const int shift = 64 - std::countr_zero(table_.size());
  for (std::size_t next = (hole + 1) & mask; table_[next] != noSlot; next = (next + 1) & mask) {
    std::size_t home = hash_of(entries_[table_[next]].form) >> shift;
    // An entry may move back only if the hole is not before its home, or a probe from home would
    // miss it. With the hole at 5 and the entry at 7, home 5 moves (2 >= 2) and home 6 stays (1 <
    // 2). The mask keeps the distances right where the run wraps past the end.
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      table_[hole] = table_[next];
      hole = next;
    }
  }
  table_[hole] = noSlot;
  --used_;
}

// One pass over the listing with one hash probe per entry for the names the
// table already holds (the common case when a large directory is listed
// again after a small change); the new names are sorted once, as a vector.
void DirectoryIndex::update(const std::vector<HostEntry>& listing) {
  // For each existing slot, the index of the listing entry that keeps it; noSlot here means that
  // no entry has claimed it yet.
  std::vector<std::uint32_t> chosen(entries_.size(), noSlot);
  std::vector<SortKey> newNames;
  std::map<std::string, std::map<std::string, EntryKind>> aside;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    const HostEntry& entry = listing[i];
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Directory) continue;
    auto dosName = visible_dos_name(entry.name);
    if (!dosName) continue;
    auto held = lookup(*dosName);
    if (!held) {
      newNames.push_back(sort_key(*dosName, i));
      continue;
    }
    std::uint32_t& current = chosen[*held];
    if (current == noSlot) {
      current = static_cast<std::uint32_t>(i);
      continue;
    }
    // Two host names fold to one held DOS name: the byte-wise smaller one is held.
    std::uint32_t loser = static_cast<std::uint32_t>(i);
    // With "a.txt" held so far and "A.txt" at i, current becomes i and the earlier index is the
    // loser.
    if (entry.name < listing[current].name) std::swap(loser, current);
    aside[*dosName][listing[loser].name] = listing[loser].kind;
  }
  for (std::uint32_t slot = 0; slot < chosen.size(); ++slot) {
    // A slot that is already free must not be pushed to freeSlots_ again, or two names would be
    // given the same slot.
    if (entries_[slot].form[0] == 0) continue;
    if (chosen[slot] == noSlot) {
      free_slot(slot);
      continue;
    }
    const HostEntry& entry = listing[chosen[slot]];
    // The lookup matched this form, so it stays the same and the hash cell remains valid; only the
    // kind and the letter case can change.
    entries_[slot] = entry_of_host_name(entry.name, entry.kind);
  }
  // By DOS name, and within one DOS name by host name: the first of each run is held.
  std::sort(newNames.begin(), newNames.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return listing[a.listed].name < listing[b.listed].name;
  });
  // Grows the table once for the whole batch. Names that go aside are counted too, so this is an
  // upper bound.
  reserve_table(used_ + newNames.size());
  for (std::size_t i = 0; i < newNames.size(); ++i) {
    const HostEntry& entry = listing[newNames[i].listed];
    // Comparing with the neighbour covers runs of any length: of A.TXT, A.txt and a.txt the first
    // is placed and the other two go aside.
    if (i > 0 && same_name(newNames[i - 1], newNames[i])) {
      aside[*visible_dos_name(entry.name)][entry.name] = entry.kind;
      continue;
    }
    place(entry.name, entry.kind);
  }
  // Replaces the whole map, so names set aside earlier and now gone from the directory do not come
  // back.
  asideNames_ = std::move(aside);
}

std::optional<DirectoryIndex::Slot> DirectoryIndex::find(std::string_view dosName) const {
  auto slot = lookup(dosName);
  if (!slot) return std::nullopt;
  return spelled_out(entries_[*slot]);
}

std::optional<std::size_t> DirectoryIndex::slot_of(std::string_view dosName) const {
  auto slot = lookup(dosName);
  if (!slot) return std::nullopt;
  return *slot;
}

// The slot must be below size(); there is no range check.
DirectoryIndex::Slot DirectoryIndex::at(std::size_t slot) const {
  return spelled_out(entries_[slot]);
}

// A search goes on by passing the last result plus one; a start at or past the end finds nothing.
std::optional<std::size_t> DirectoryIndex::next_file(std::size_t from,
                                                     std::string_view fcbTemplate) const {
  const auto file = static_cast<std::uint8_t>(EntryKind::File);
  for (std::size_t slot = from; slot < entries_.size(); ++slot) {
    const Entry& entry = entries_[slot];
    if (entry.form[0] != 0 && entry.kind == file &&
        fcb_matches(fcbTemplate, std::string_view(entry.form.data(), formLength)))
      return slot;
  }
  return std::nullopt;
}

void DirectoryIndex::add(std::string_view hostName, EntryKind kind) {
  Form form = entry_of_host_name(hostName, kind).form;
  if (lookup(form)) {
    asideNames_[name_of_form(std::string_view(form.data(), formLength))][std::string(hostName)] =
        kind;
    return;
  }
  place(hostName, kind);
}

void DirectoryIndex::rename_in_place(std::string_view oldName, std::string_view hostName) {
  auto slot = lookup(oldName);
  if (!slot) return;
  Entry& entry = entries_[*slot];
  // Copied now, because entry refers to the slot itself and the new name overwrites it below.
  std::string oldDosName = name_of_form(std::string_view(entry.form.data(), formLength));
  unlink(entry.form);
  entry = entry_of_host_name(hostName, static_cast<EntryKind>(entry.kind));
  link(*slot);
  take_back_aside(oldDosName);
}

void DirectoryIndex::remove(std::string_view dosName) {
  auto slot = lookup(dosName);
  if (!slot) return;
  std::string name = name_of_form(std::string_view(entries_[*slot].form.data(), formLength));
  free_slot(*slot);
  take_back_aside(name);
}

// The inner map is ordered by host name, so its first element is the byte-wise smallest one
// waiting. It is copied before the erase destroys it, and an emptied inner map is dropped so that
// begin() always has an element.
void DirectoryIndex::take_back_aside(const std::string& dosName) {
  auto aside = asideNames_.find(dosName);
  if (aside == asideNames_.end()) return;
  auto [hostName, kind] = *aside->second.begin();
  aside->second.erase(aside->second.begin());
  if (aside->second.empty()) asideNames_.erase(aside);
  place(hostName, kind);
}

// The queue yields its smallest number first, so the lowest free slot is reused before entries_
// grows.
void DirectoryIndex::place(std::string_view hostName, EntryKind kind) {
  std::uint32_t slot;
  if (freeSlots_.empty()) {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  } else {
    slot = freeSlots_.top();
    freeSlots_.pop();
  }
  entries_[slot] = entry_of_host_name(hostName, kind);
  link(slot);
}

void DirectoryIndex::free_slot(std::uint32_t slot) {
  // Has to run while the form is intact, since the probe for the cell compares it.
  unlink(entries_[slot].form);
  entries_[slot] = Entry{};
  freeSlots_.push(slot);
}

}  // namespace platform
