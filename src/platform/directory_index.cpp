#include "platform/directory_index.h"

#include <algorithm>

#include "platform/dos_names.h"
#include "platform/wildcard.h"

namespace platform {

void DirectoryIndex::update(const std::vector<HostEntry>& listing) {
  std::unordered_map<std::string, Candidate> seen;
  seen.reserve(listing.size());
  std::map<std::string, std::map<std::string, EntryKind>> aside;
  for (const auto& entry : listing) {
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Directory) continue;
    auto dosName = visible_dos_name(entry.name);
    if (!dosName) continue;
    auto [it, fresh] = seen.try_emplace(*dosName, Candidate{entry.name, entry.kind});
    if (fresh) continue;
    if (entry.name < it->second.hostName) {
      aside[*dosName][it->second.hostName] = it->second.kind;
      it->second = Candidate{entry.name, entry.kind};
    } else {
      aside[*dosName][entry.name] = entry.kind;
    }
  }
  for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
    Slot& s = slots_[slot];
    if (s.dosName.empty()) continue;
    auto it = seen.find(s.dosName);
    if (it == seen.end()) {
      free_slot(slot);
      continue;
    }
    s.hostName = std::move(it->second.hostName);
    s.kind = it->second.kind;
    seen.erase(it);
  }
  std::vector<std::string> newNames;
  newNames.reserve(seen.size());
  for (const auto& [dosName, candidate] : seen) newNames.push_back(dosName);
  std::sort(newNames.begin(), newNames.end());
  for (const auto& dosName : newNames) {
    const Candidate& c = seen[dosName];
    place(dosName, c.hostName, c.kind);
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

void DirectoryIndex::add(const std::string& dosName, const std::string& hostName,
                         EntryKind kind) {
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
