#include "platform/directory_index.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/dos_names.h"
#include "platform/wildcard.h"

namespace platform {

namespace {

// A DOS name of up to 16 bytes as two big-endian words, zero padded: the
// words compare as the names do byte by byte, so a large listing sorts
// without a string comparison per step.
struct SortKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::uint32_t index = 0;  // into the new names
};

SortKey sort_key(std::string_view name, std::size_t index) {
  SortKey key;
  for (std::size_t i = 0; i < 16 && i < name.size(); ++i) {
    std::uint64_t byte = static_cast<unsigned char>(name[i]);
    (i < 8 ? key.high : key.low) |= byte << (8 * (7 - i % 8));
  }
  key.index = static_cast<std::uint32_t>(index);
  return key;
}

}  // namespace

// One pass over the listing with one hash probe per entry for the names the
// table already holds (the common case when a large directory is listed
// again after a small change); the new names are sorted once, as a vector.
void DirectoryIndex::update(const std::vector<HostEntry>& listing) {
  std::vector<const HostEntry*> chosen(slots_.size(), nullptr);
  std::vector<std::pair<std::string, const HostEntry*>> newNames;
  std::map<std::string, std::map<std::string, EntryKind>> aside;
  for (const auto& entry : listing) {
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Directory) continue;
    auto dosName = visible_dos_name(entry.name);
    if (!dosName) continue;
    auto held = bySlotName_.find(*dosName);
    if (held == bySlotName_.end()) {
      newNames.emplace_back(std::move(*dosName), &entry);
      continue;
    }
    const HostEntry*& current = chosen[held->second];
    if (!current) {
      current = &entry;
      continue;
    }
    // Two host names fold to one held DOS name: the byte-wise smaller one is held.
    const HostEntry* loser = &entry;
    if (entry.name < current->name) std::swap(loser, current);
    aside[*dosName][loser->name] = loser->kind;
  }
  for (std::size_t slot = 0; slot < chosen.size(); ++slot) {
    Slot& s = slots_[slot];
    if (s.dosName.empty()) continue;
    if (!chosen[slot]) {
      free_slot(slot);
      continue;
    }
    if (s.hostName != chosen[slot]->name) s.hostName = chosen[slot]->name;
    s.kind = chosen[slot]->kind;
  }
  // By DOS name, and within one DOS name by host name: the first of each run is held.
  std::vector<SortKey> order;
  order.reserve(newNames.size());
  for (std::size_t i = 0; i < newNames.size(); ++i) order.push_back(sort_key(newNames[i].first, i));
  std::sort(order.begin(), order.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    const auto& [aName, aEntry] = newNames[a.index];
    const auto& [bName, bEntry] = newNames[b.index];
    return aName != bName ? aName < bName : aEntry->name < bEntry->name;
  });
  bySlotName_.reserve(bySlotName_.size() + newNames.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto& [dosName, entry] = newNames[order[i].index];
    if (i > 0 && newNames[order[i - 1].index].first == dosName) {
      aside[dosName][entry->name] = entry->kind;
      continue;
    }
    place(dosName, entry->name, entry->kind);
  }
  asideNames_ = std::move(aside);
}

const DirectoryIndex::Slot* DirectoryIndex::find(std::string_view dosName) const {
  auto it = bySlotName_.find(std::string(dosName));
  return it == bySlotName_.end() ? nullptr : &slots_[it->second];
}

std::optional<std::size_t> DirectoryIndex::slot_of(std::string_view dosName) const {
  auto it = bySlotName_.find(std::string(dosName));
  if (it == bySlotName_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> DirectoryIndex::next_file(std::size_t from,
                                                     std::string_view fcbTemplate) const {
  for (std::size_t slot = from; slot < slots_.size(); ++slot) {
    const Slot& s = slots_[slot];
    if (s.kind == EntryKind::File && !s.dosName.empty() && fcb_matches(fcbTemplate, s.form))
      return slot;
  }
  return std::nullopt;
}

void DirectoryIndex::add(const std::string& dosName, const std::string& hostName, EntryKind kind) {
  if (bySlotName_.count(dosName)) {
    asideNames_[dosName][hostName] = kind;
    return;
  }
  place(dosName, hostName, kind);
}

void DirectoryIndex::rename_in_place(std::string_view oldName, const std::string& dosName,
                                     const std::string& hostName) {
  auto it = bySlotName_.find(std::string(oldName));
  if (it == bySlotName_.end()) return;
  std::size_t slot = it->second;
  bySlotName_.erase(it);
  Slot& s = slots_[slot];
  std::string oldDosName = std::move(s.dosName);
  s.dosName = dosName;
  s.hostName = hostName;
  s.form = fcb_form(dosName);
  bySlotName_[dosName] = slot;
  auto aside = asideNames_.find(oldDosName);
  if (aside != asideNames_.end()) {
    auto [name, kind] = *aside->second.begin();
    aside->second.erase(aside->second.begin());
    if (aside->second.empty()) asideNames_.erase(aside);
    place(oldDosName, name, kind);
  }
}

void DirectoryIndex::remove(std::string_view dosName) {
  auto slot = slot_of(dosName);
  if (!slot) return;
  std::string name(dosName);
  free_slot(*slot);
  auto aside = asideNames_.find(name);
  if (aside == asideNames_.end()) return;
  auto [hostName, kind] = *aside->second.begin();
  aside->second.erase(aside->second.begin());
  if (aside->second.empty()) asideNames_.erase(aside);
  place(name, hostName, kind);
}

void DirectoryIndex::place(const std::string& dosName, const std::string& hostName,
                           EntryKind kind) {
  std::size_t slot = slots_.size();
  if (!freeSlots_.empty()) {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else {
    slots_.emplace_back();
  }
  slots_[slot] = Slot{dosName, hostName, fcb_form(dosName), kind};
  bySlotName_[dosName] = slot;
}

void DirectoryIndex::free_slot(std::size_t slot) {
  bySlotName_.erase(slots_[slot].dosName);
  slots_[slot] = Slot{};
  freeSlots_.insert(slot);
}

}  // namespace platform
