#include "platform/host_dos/dos_resolution.h"

#include <algorithm>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"

namespace platform {

namespace {

std::string normalize_root(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

bool lies_under(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::vector<std::string> split_host(std::string_view relative) {
  std::vector<std::string> parts;
  while (!relative.empty()) {
    auto slash = relative.find('/');
    auto part = relative.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    relative.remove_prefix(slash + 1);
  }
  return parts;
}

bool seen_kind(EntryKind kind) { return kind == EntryKind::File || kind == EntryKind::Directory; }

// The host spelling among those of a few letters that folds to dosName,
// byte-wise smallest first, found by a stat of each spelling.
std::optional<HostEntry> probe_spellings(FileSystem& host, HostDir dir, const std::string& dosName,
                                         const std::vector<std::size_t>& letters) {
  std::optional<HostEntry> held;
  HostStat st;
  for (std::size_t mask = 1; mask < (std::size_t{1} << letters.size()); ++mask) {
    std::string spelling = dosName;
    for (std::size_t bit = 0; bit < letters.size(); ++bit) {
      if (mask & (std::size_t{1} << bit)) spelling[letters[bit]] += 'a' - 'A';
    }
    if (host.stat(dir, spelling, st) != 0 || !seen_kind(st.kind)) continue;
    if (!held || spelling < held->name) held = HostEntry{spelling, st.kind};
  }
  return held;
}

std::optional<HostEntry> smallest_folding(const std::vector<HostEntry>& listing,
                                          const std::string& dosName) {
  const HostEntry* held = nullptr;
  for (const auto& entry : listing) {
    if (!seen_kind(entry.kind) || entry.name.size() != dosName.size()) continue;
    bool folds = true;
    for (std::size_t i = 0; folds && i < dosName.size(); ++i)
      folds = dos_upper(entry.name[i]) == dosName[i];
    if (folds && (!held || entry.name < held->name)) held = &entry;
  }
  if (!held) return std::nullopt;
  return *held;
}

std::string lower_case_spelling(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace

// Whether the all lower-case spelling of a name with letters is an entry too.
bool Resolver::lower_spelling_found(HostDir dir, const std::string& dosName) {
  std::string lower = lower_case_spelling(dosName);
  HostStat st;
  return lower != dosName && host_.stat(dir, lower, st) == 0;
}

std::string join_parts(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const auto& part : parts) path = host_join(path, part);
  return path;
}

bool DriveTable::ready() {
  if (started_ || failed_) return started_;
  failed_ = true;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto root = system_.drive_root(letter);
    drives_[letter - 'A'] = Drive{root ? std::optional(normalize_root(*root)) : std::nullopt, {}};
  }
  std::string cwd = system_.working_directory();
  int best = -1;
  std::size_t bestLength = 0;
  for (int i = 0; i < 26; ++i) {
    const auto& root = drives_[i].root;
    if (!root || cwd.empty() || !lies_under(cwd, *root)) continue;
    if (best < 0 || root->size() > bestLength) {
      best = i;
      bestLength = root->size();
    }
  }
  if (best < 0) return false;
  currentDrive_ = best + 1;
  const std::string& root = *drives_[best].root;
  drives_[best].current = split_host(std::string_view(cwd).substr(root == "/" ? 0 : root.size()));
  started_ = true;
  failed_ = false;
  return true;
}

int Resolver::directory_id(const Target& target) {
  int id = root_id(target.drive);
  for (const auto& part : target.dirParts) id = cache_.child_id(id, part);
  return id;
}

// The drives' roots change only when the drive table is read again.
int Resolver::root_id(char drive) {
  const std::string& root = *drives_.root(drive);
  RootId& known = rootIds_[drive - 'A'];
  if (known.id < 0 || known.path != root) known = RootId{root, cache_.root_id(root)};
  return known.id;
}

// Steps from the target's directory into one typed component.
int Resolver::enter(Target& target, const std::string& part, Lookup lookup, std::uint64_t service) {
  if (part == ".") return 0;
  if (part == "..") {
    if (target.dirParts.empty()) return -1;  // never above a drive's root
    target.dirParts.pop_back();
    target.dirId = directory_id(target);
    return 0;
  }
  if (has_wildcard(part)) return -1;
  auto dosName = dos_name_of(part);
  if (!dosName) return -1;
  std::string hostName;
  if (lookup == Lookup::Probed) {
    auto entry = probe(target.dirId, *dosName);
    if (!entry || entry->kind != EntryKind::Directory) return -1;
    hostName = std::move(entry->name);
  } else {
    DirectoryIndex* index = cache_.fresh(target.dirId, service);
    if (!index) return -1;
    auto slot = index->find(*dosName);
    if (!slot || slot->kind != EntryKind::Directory) return -1;
    hostName = std::move(slot->hostName);
  }
  target.dirId = cache_.child_id(target.dirId, hostName);
  target.dirParts.push_back(std::move(hostName));
  return 0;
}

int Resolver::resolve(std::string_view path, Target& target, std::uint64_t service, Lookup lookup,
                      TargetDirectory targetDirectory) {
  if (path.empty() || !drives_.ready()) return -1;
  DosPath parsed = parse_dos_path(path);
  if (!parsed.valid) return -1;
  target.drive = parsed.drive ? parsed.drive : static_cast<char>('A' + drives_.current_drive() - 1);
  if (!drives_.root(target.drive)) return -1;
  if (parsed.rooted)
    target.dirParts.clear();
  else
    target.dirParts = drives_.current_parts(target.drive);
  target.dirId = directory_id(target);
  target.trailingSeparator = parsed.trailingSeparator;
  std::size_t inner = parsed.parts.size();
  if (!parsed.trailingSeparator && inner > 0 && parsed.parts.back() != "." &&
      parsed.parts.back() != "..") {
    target.lastPart = std::move(parsed.parts.back());
    --inner;
  } else {
    target.endsAtDirectory = true;
  }
  for (std::size_t i = 0; i < inner; ++i) {
    if (enter(target, parsed.parts[i], lookup, service) != 0) return -1;
  }
  target.isRoot = target.endsAtDirectory && target.dirParts.empty();
  bool listed = cache_.freshness(target.dirId).listed();
  if (lookup == Lookup::Probed || (targetDirectory == TargetDirectory::IndexIfListed && !listed))
    return cache_.reachable(target.dirId) ? 0 : -1;
  if (targetDirectory == TargetDirectory::OpenAndIndex && cache_.handle(target.dirId) == noHostDir)
    return -1;
  return cache_.fresh(target.dirId, service) ? 0 : -1;
}

// The byte-wise smallest host name that folds to dosName. Only the case of
// A-Z can tell such names apart, so the all upper-case spelling, when it is a
// file or a directory, is that smallest name and needs no listing, unless
// the lower-case spelling is found too: then the host may fold case itself
// (exFAT, FAT, NTFS), and the entry's own spelling comes from the listing.
// A name in another spelling than the entry's would reach the same file
// through a second path, which the host caches apart: a kernel that knows
// "D/X" and "d/X" as two entries keeps showing the one as it was after a
// rename through the other (an empty placeholder where the file landed).
std::optional<HostEntry> Resolver::probe(int dirId, const std::string& dosName) {
  HostDir dir = cache_.handle(dirId);
  if (dir == noHostDir) return std::nullopt;
  HostStat st;
  if (host_.stat(dir, dosName, st) == 0 && seen_kind(st.kind)) {
    std::vector<HostEntry> listing;
    // A folder that cannot be listed keeps the spelling that was found.
    if (!lower_spelling_found(dir, dosName) || host_.list_entries(dir, listing) != 0)
      return HostEntry{dosName, st.kind};
    if (auto own = smallest_folding(listing, dosName)) return own;
    return HostEntry{dosName, st.kind};
  }
  // A name of few letters has few spellings: testing each is cheaper than a
  // listing of a large directory (F0000001.355 has two).
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < dosName.size(); ++i) {
    if (dosName[i] >= 'A' && dosName[i] <= 'Z') letters.push_back(i);
  }
  if (letters.size() <= maxProbedLetters) return probe_spellings(host_, dir, dosName, letters);
  std::vector<HostEntry> listing;
  if (host_.list_entries(dir, listing) != 0) return std::nullopt;
  return smallest_folding(listing, dosName);
}

std::optional<HostEntry> Resolver::lookup(int dirId, const std::string& dosName,
                                          std::uint64_t service) {
  if (!cache_.freshness(dirId).listed()) return probe(dirId, dosName);
  DirectoryIndex* index = cache_.fresh(dirId, service);
  if (!index) return probe(dirId, dosName);
  auto slot = index->find(dosName);
  if (!slot) return std::nullopt;
  return HostEntry{slot->hostName, slot->kind};
}

bool Resolver::holds_host_name(int dirId, std::string_view typed) {
  HostDir dir = cache_.handle(dirId);
  if (dir == noHostDir) return false;
  HostStat st;
  if (host_.stat(dir, std::string(typed), st) == 0) return true;
  std::vector<HostEntry> listing;
  if (host_.list_entries(dir, listing) != 0) return false;
  return std::any_of(listing.begin(), listing.end(), [&](const HostEntry& entry) {
    if (entry.name.size() != typed.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
      if (dos_upper(entry.name[i]) != dos_upper(typed[i])) return false;
    return true;
  });
}

namespace {

// A host name against a typed pattern, as a shell matches one, case ignored.
bool glob_matches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || dos_upper(pattern[p]) == dos_upper(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<std::string> Resolver::host_name_matching(int dirId, std::string_view pattern) {
  HostDir dir = cache_.handle(dirId);
  std::vector<HostEntry> listing;
  if (dir == noHostDir || host_.list_entries(dir, listing) != 0) return std::nullopt;
  std::string_view bare = pattern.ends_with(".*") ? pattern.substr(0, pattern.size() - 2) : "";
  for (const HostEntry& entry : listing) {
    if (entry.kind != EntryKind::File) continue;
    if (glob_matches(pattern, entry.name) || (!bare.empty() && glob_matches(bare, entry.name)))
      return entry.name;
  }
  return std::nullopt;
}

std::optional<DirectoryIndex::Slot> Resolver::entry_of(const Target& target, std::string& dosName) {
  if (target.endsAtDirectory || has_wildcard(target.lastPart)) return std::nullopt;
  auto name = dos_name_of(target.lastPart);
  if (!name) return std::nullopt;
  dosName = *name;
  if (!cache_.freshness(target.dirId).listed()) return std::nullopt;
  return cache_.index(target.dirId).find(dosName);
}

bool Resolver::holds_entry(const Target& target) {
  if (target.endsAtDirectory || has_wildcard(target.lastPart)) return false;
  if (!cache_.freshness(target.dirId).listed()) return false;
  auto name = dos_name_of(target.lastPart);
  return name && cache_.index(target.dirId).slot_of(*name).has_value();
}

}  // namespace platform
