#include "platform/dos.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/directory_index.h"
#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/wildcard.h"

namespace platform {

namespace {

constexpr std::size_t maxCommandText = 121;
// Up to this many letters a name is probed spelling by spelling (2^n stats).
constexpr std::size_t maxProbedLetters = 3;
#ifdef _WIN32
// PATH separates its entries with ';' there, as ':' follows a drive letter.
constexpr char pathListSeparator = ';';
constexpr std::string_view noDriveForWorkingDirectory =
    "The working directory %s lies on no drive letter: map it to a drive first";
#else
constexpr char pathListSeparator = ':';
constexpr std::string_view noDriveForWorkingDirectory =
    "The working directory %s lies under no drive's root: set VORNIKAT_DRIVE_C "
    "(or another of VORNIKAT_DRIVE_A to VORNIKAT_DRIVE_Z) to a directory above it";
#endif
constexpr std::string_view noWorkingDirectory = "The working directory cannot be read";
// Where an installed program keeps its interpreter, from the program's folder.
constexpr std::string_view installedInterpreterFolder = "../libexec/vornikat";

// Whether a host path names its place without the working directory.
bool is_absolute_host_path(std::string_view path) {
#ifdef _WIN32
  bool driveRooted = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
             (path[1] == '\\' || path[1] == '/');
  return driveRooted || unc;
#else
  return path.starts_with('/');
#endif
}

// The entries of a PATH value that are absolute, in their order.
std::vector<std::string> absolute_path_entries(std::string_view path) {
  std::vector<std::string> entries;
  while (true) {
    auto end = path.find(pathListSeparator);
    std::string_view entry = path.substr(0, end);
    if (is_absolute_host_path(entry)) entries.emplace_back(entry);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return entries;
}

struct Drive {
  std::optional<std::string> root;
  std::vector<std::string> current;  // host names below the root
};

// What the layer knows of one host directory besides its slot table.
struct DirState {
  std::string hostPath;
  DirectoryIndex index;
  bool built = false;
  bool stale = false;    // must be listed again whatever its stamp says
  bool trusted = false;  // stamp taken at least one tick after it was set
  bool ownDebt = false;  // changed by the layer itself: list once after a tick
  std::int64_t stamp = 0;
  std::uint64_t identity = 0;
  // The layer's own change whose new stamp the next look takes over.
  bool ownPending = false;
  bool pendingConsistent = false;
  std::int64_t ownChangeTime = 0;
  std::uint64_t lookedInService = 0;  // the service that last looked at it
};

// A DOS path resolved down to the directory that holds its last component.
struct Target {
  char drive = 0;
  std::vector<std::string> dirParts;  // host names below the drive's root
  std::string dirHost;
  int dirId = -1;
  std::string lastPart;          // the last component as typed; empty at a directory
  bool endsAtDirectory = false;  // root, trailing separator, "." or ".."
  bool trailingSeparator = false;
  bool isRoot = false;
};

std::string join_parts(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const auto& part : parts) path = host_join(path, part);
  return path;
}

std::string normalize_root(std::string root) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

bool lies_under(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path[0] == '/';
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The letters of a DOS path's last component, as typed (an upper bound for
// the name DOS makes of it).
std::size_t letters_in_last_component(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  auto separator = path.find_last_of("\\/");
  if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
  std::size_t letters = 0;
  for (char c : path) letters += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ? 1 : 0;
  return letters;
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

}  // namespace

struct DosServices::State {
  State(Host& h, Output& o) : host(h), out(o) {}
  Host& host;
  Output& out;
  bool started = false;
  bool startFailed = false;
  int currentDrive = 3;
  std::array<Drive, 26> drives;
  std::vector<std::unique_ptr<DirState>> dirs;
  std::unordered_map<std::string, int> dirIds;
  std::uint64_t service = 0;  // counts the service calls, for one look per service

  bool ready();
  int directory_id(const std::string& hostPath);
  DirectoryIndex* fresh(int id);
  DirectoryIndex* look(DirState& dir);
  DirectoryIndex* relist(DirState& dir, std::int64_t lookTime, const HostStat& st);
  void note_own_change(int id, bool wasConsistent);
  bool consistent(int id) const { return dirs[id]->trusted || dirs[id]->ownDebt; }
  // With `probing` each name is looked up alone (see probe) and no directory
  // is indexed: for a caller that looks up a few names once.
  // Without `indexTarget` a directory not yet indexed is only tested for
  // being there: its names are then probed, not listed.
  int resolve(std::string_view path, Target& target, bool probing = false, bool indexTarget = true);
  int enter(Target& target, const std::string& part, bool probing);
  std::optional<HostEntry> probe(const std::string& dirHost, const std::string& dosName);
  const DirectoryIndex::Slot* entry_of(const Target& target, std::string& dosName);
  std::optional<std::string> find_interpreter();
};

bool DosServices::State::ready() {
  if (!started && !startFailed) {
    startFailed = true;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      auto root = host.drive_root(letter);
      drives[letter - 'A'] = Drive{root ? std::optional(normalize_root(*root)) : std::nullopt, {}};
    }
    std::string cwd = host.working_directory();
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
      const auto& root = drives[i].root;
      if (!root || cwd.empty() || !lies_under(cwd, *root)) continue;
      if (best < 0 || root->size() > bestLength) {
        best = i;
        bestLength = root->size();
      }
    }
    if (best >= 0) {
      currentDrive = best + 1;
      const std::string& root = *drives[best].root;
      drives[best].current =
          split_host(std::string_view(cwd).substr(root == "/" ? 0 : root.size()));
      started = true;
      startFailed = false;
    }
  }
  return started;
}

int DosServices::State::directory_id(const std::string& hostPath) {
  auto [it, fresh] = dirIds.try_emplace(hostPath, static_cast<int>(dirs.size()));
  if (fresh) {
    dirs.push_back(std::make_unique<DirState>());
    dirs.back()->hostPath = hostPath;
  }
  return it->second;
}

DirectoryIndex* DosServices::State::relist(DirState& dir, std::int64_t lookTime,
                                           const HostStat& st) {
  std::vector<HostEntry> listing;
  if (host.list_entries(dir.hostPath, listing) != 0) {
    dir.stale = true;
    return nullptr;
  }
  dir.index.update(listing);
  dir.built = true;
  dir.stale = false;
  dir.stamp = st.changeStamp;
  dir.identity = st.identity;
  dir.trusted = lookTime - st.changeStamp >= host.change_tick();
  dir.ownDebt = false;
  return &dir.index;
}

// Looks at the live directory as cheaply as it can: one stat while its stamp
// stands still and was taken at least a tick after it was set; a listing
// when the stamp moved, when it cannot yet be trusted, and once a tick after
// the layer's own changes (a change by someone else in the same tick as ours
// does not move the stamp).
// Within one service call a directory is looked at once: a rename in place
// resolves two paths in one directory, and neither needs a second stat.
DirectoryIndex* DosServices::State::fresh(int id) {
  DirState& dir = *dirs[id];
  if (dir.lookedInService == service && dir.built && !dir.stale && !dir.ownPending)
    return &dir.index;
  DirectoryIndex* index = look(dir);
  if (index) dir.lookedInService = service;
  return index;
}

DirectoryIndex* DosServices::State::look(DirState& dir) {
  std::int64_t lookTime = host.now_stamp();
  HostStat st;
  if (host.stat(dir.hostPath, st) != 0 || st.kind != EntryKind::Directory) {
    dir.stale = true;
    return nullptr;
  }
  if (dir.ownPending) {
    // The stamp our own change set, as a stat right after it would have
    // read it: taken over when this look follows the change within a tick,
    // the same span in which a change by someone else could share our stamp.
    dir.ownPending = false;
    if (lookTime - dir.ownChangeTime < host.change_tick() && st.identity == dir.identity) {
      dir.stamp = st.changeStamp;
      dir.ownDebt = dir.pendingConsistent;
      if (!dir.ownDebt) {
        // Our change over a listing that could not be trusted yet: one
        // listing makes the index whole again, and as the stamp is our own it
        // is then owed a listing only a tick later, as after any change of
        // ours. Listing at every look instead made a run over a directory
        // changed just before it quadratic.
        DirectoryIndex* index = relist(dir, lookTime, st);
        if (index && !dir.trusted) dir.ownDebt = true;
        return index;
      }
    } else {
      dir.stale = true;
    }
  }
  if (!dir.built || dir.stale || st.changeStamp != dir.stamp || st.identity != dir.identity)
    return relist(dir, lookTime, st);
  if (dir.trusted) return &dir.index;
  if (dir.ownDebt && lookTime - dir.stamp < host.change_tick()) return &dir.index;
  return relist(dir, lookTime, st);
}

// The new stamp is read by the next look, which stats the directory anyway:
// one stat per renamed file fewer.
void DosServices::State::note_own_change(int id, bool wasConsistent) {
  DirState& dir = *dirs[id];
  dir.trusted = false;
  dir.ownDebt = false;
  dir.ownPending = true;
  dir.pendingConsistent = wasConsistent;
  dir.ownChangeTime = host.now_stamp();
}

// Steps from the target's directory into one typed component.
int DosServices::State::enter(Target& target, const std::string& part, bool probing) {
  if (part == ".") return 0;
  if (part == "..") {
    if (target.dirParts.empty()) return -1;  // never above a drive's root
    target.dirParts.pop_back();
    return 0;
  }
  if (has_wildcard(part)) return -1;
  auto dosName = dos_name_of(part);
  if (!dosName) return -1;
  const std::string& root = *drives[target.drive - 'A'].root;
  if (probing) {
    auto entry = probe(join_parts(root, target.dirParts), *dosName);
    if (!entry || entry->kind != EntryKind::Directory) return -1;
    target.dirParts.push_back(entry->name);
    return 0;
  }
  DirectoryIndex* index = fresh(directory_id(join_parts(root, target.dirParts)));
  if (!index) return -1;
  const auto* slot = index->find(*dosName);
  if (!slot || slot->kind != EntryKind::Directory) return -1;
  target.dirParts.push_back(slot->hostName);
  return 0;
}

int DosServices::State::resolve(std::string_view path, Target& target, bool probing,
                                bool indexTarget) {
  if (path.empty() || !ready()) return -1;
  DosPath parsed = parse_dos_path(path);
  if (!parsed.valid) return -1;
  target.drive = parsed.drive ? parsed.drive : static_cast<char>('A' + currentDrive - 1);
  const Drive& drive = drives[target.drive - 'A'];
  if (!drive.root) return -1;
  target.dirParts = parsed.rooted ? std::vector<std::string>() : drive.current;
  target.trailingSeparator = parsed.trailingSeparator;
  std::size_t inner = parsed.parts.size();
  if (!parsed.trailingSeparator && inner > 0 && parsed.parts.back() != "." &&
      parsed.parts.back() != "..") {
    target.lastPart = parsed.parts.back();
    --inner;
  } else {
    target.endsAtDirectory = true;
  }
  for (std::size_t i = 0; i < inner; ++i) {
    if (enter(target, parsed.parts[i], probing) != 0) return -1;
  }
  target.isRoot = target.endsAtDirectory && target.dirParts.empty();
  target.dirHost = join_parts(*drive.root, target.dirParts);
  target.dirId = directory_id(target.dirHost);
  if (probing || (!indexTarget && !dirs[target.dirId]->built)) {
    HostStat st;
    return host.stat(target.dirHost, st) == 0 && st.kind == EntryKind::Directory ? 0 : -1;
  }
  return fresh(target.dirId) ? 0 : -1;
}

// The entry an index of the directory would hold under dosName, found without
// building one: the byte-wise smallest host name that folds to it. Only the
// case of A-Z can tell such names apart, so the all upper-case spelling, when
// it is a file or a directory, is that smallest name and needs no listing.
std::optional<HostEntry> DosServices::State::probe(const std::string& dirHost,
                                                   const std::string& dosName) {
  HostStat st;
  if (host.stat(host_join(dirHost, dosName), st) == 0 &&
      (st.kind == EntryKind::File || st.kind == EntryKind::Directory))
    return HostEntry{dosName, st.kind};
  // A name of few letters has few spellings: testing each is cheaper than a
  // listing of a large directory (F0000001.355 has two).
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < dosName.size(); ++i) {
    if (dosName[i] >= 'A' && dosName[i] <= 'Z') letters.push_back(i);
  }
  if (letters.size() <= maxProbedLetters) {
    std::optional<HostEntry> held;
    for (std::size_t mask = 1; mask < (std::size_t{1} << letters.size()); ++mask) {
      std::string spelling = dosName;
      for (std::size_t bit = 0; bit < letters.size(); ++bit) {
        if (mask & (std::size_t{1} << bit)) spelling[letters[bit]] += 'a' - 'A';
      }
      if (host.stat(host_join(dirHost, spelling), st) != 0) continue;
      if (st.kind != EntryKind::File && st.kind != EntryKind::Directory) continue;
      if (!held || spelling < held->name) held = HostEntry{spelling, st.kind};
    }
    return held;
  }
  std::vector<HostEntry> listing;
  if (host.list_entries(dirHost, listing) != 0) return std::nullopt;
  const HostEntry* held = nullptr;
  for (const auto& entry : listing) {
    if (entry.kind != EntryKind::File && entry.kind != EntryKind::Directory) continue;
    if (entry.name.size() != dosName.size()) continue;
    bool folds = true;
    for (std::size_t i = 0; folds && i < dosName.size(); ++i)
      folds = dos_upper(entry.name[i]) == dosName[i];
    if (folds && (!held || entry.name < held->name)) held = &entry;
  }
  if (!held) return std::nullopt;
  return *held;
}

// The entry the target's last component names, if the view shows one. The
// resolve() that made the target has just looked at its directory: one look
// per directory and service is enough.
const DirectoryIndex::Slot* DosServices::State::entry_of(const Target& target,
                                                         std::string& dosName) {
  if (target.endsAtDirectory || has_wildcard(target.lastPart)) return nullptr;
  auto name = dos_name_of(target.lastPart);
  if (!name) return nullptr;
  dosName = *name;
  const DirState& dir = *dirs[target.dirId];
  return dir.built ? dir.index.find(dosName) : nullptr;
}

// COMSPEC, then the absolute entries of PATH, then the interpreter shipped
// with the program: beside it in the build tree, or in its private folder
// when installed. Never the working directory, nor a relative or empty PATH
// entry, which means it: the folders this program works in hold files that
// others sent, and a command.com planted there would run as the user.
std::optional<std::string> DosServices::State::find_interpreter() {
  if (auto comspec = host.environment("COMSPEC"); comspec && is_absolute_host_path(*comspec)) {
    if (host.is_runnable(*comspec)) return *comspec;
  }
  std::vector<std::string> places;
  if (auto path = host.environment("PATH")) places = absolute_path_entries(*path);
  std::string programDirectory = host.program_directory();
  if (is_absolute_host_path(programDirectory)) {
    places.push_back(programDirectory);
    places.push_back(host_join(programDirectory, installedInterpreterFolder));
  }
  for (const auto& place : places) {
    for (const char* name : {"command.com", "COMMAND.COM"}) {
      std::string candidate = host_join(place, name);
      if (host.is_runnable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

DosServices::DosServices(Host& host, Output& out) : state_(std::make_unique<State>(host, out)) {}
DosServices::~DosServices() = default;

int DosServices::start(std::string& problem) {
  State& s = *state_;
  s.started = false;
  s.startFailed = false;
  if (s.ready()) return 0;
  std::string cwd = s.host.working_directory();
  problem = cwd.empty() ? std::string(noWorkingDirectory) : fill(noDriveForWorkingDirectory, {cwd});
  return -1;
}

int DosServices::find_first(std::string_view pattern, SearchRecord& record) {
  ++state_->service;
  Target target;
  record = SearchRecord{};
  if (state_->resolve(pattern, target) != 0 || target.endsAtDirectory) return -1;
  auto fcb = fcb_template(target.lastPart);
  if (!fcb) return -1;
  record.directory = target.dirId;
  record.fcbTemplate = *fcb;
  return find_next(record);
}

int DosServices::find_next(SearchRecord& record) {
  ++state_->service;
  State& s = *state_;
  if (record.directory < 0 || record.directory >= static_cast<int>(s.dirs.size())) return -1;
  DirectoryIndex* index = s.fresh(record.directory);
  if (!index) return -1;
  std::optional<std::size_t> found;
  if (record.fcbTemplate.find('?') == std::string::npos) {
    // Without wildcards one name can match: a probe, not a walk.
    auto slot = index->slot_of(name_of_form(record.fcbTemplate));
    if (slot && *slot >= record.nextSlot && index->at(*slot).kind == EntryKind::File) found = slot;
  } else {
    found = index->next_file(record.nextSlot, record.fcbTemplate);
  }
  if (!found) return -1;
  record.name = index->at(*found).dosName;
  record.nextSlot = *found + 1;
  return 0;
}

int DosServices::exists(std::string_view path) {
  ++state_->service;
  State& s = *state_;
  Target target;
  // A directory that no search and no rename has indexed (a copy's
  // destination) is asked name by name while a name has few spellings, so a
  // copy per file never lists the growing folder.
  bool fewSpellings = letters_in_last_component(path) <= maxProbedLetters;
  if (s.resolve(path, target, /*probing=*/false, /*indexTarget=*/!fewSpellings) != 0) return -1;
  if (target.endsAtDirectory) return target.trailingSeparator && !target.isRoot ? -1 : 0;
  if (!s.dirs[target.dirId]->built) {
    if (has_wildcard(target.lastPart)) return -1;
    auto name = dos_name_of(target.lastPart);
    return name && s.probe(target.dirHost, *name) ? 0 : -1;
  }
  std::string dosName;
  return s.entry_of(target, dosName) ? 0 : -1;
}

int DosServices::rename(std::string_view from, std::string_view to) {
  ++state_->service;
  State& s = *state_;
  Target source, destination;
  if (s.resolve(from, source) != 0 || s.resolve(to, destination) != 0) return -1;
  if (source.drive != destination.drive) return -1;
  std::string oldName, newName;
  const auto* old = s.entry_of(source, oldName);
  if (!old) return -1;
  const std::string oldHost = old->hostName;
  const EntryKind kind = old->kind;
  if (s.entry_of(destination, newName) || newName.empty()) return -1;
  bool inPlace = source.dirId == destination.dirId;
  if (kind == EntryKind::Directory && !inPlace) return -1;
  bool sourceConsistent = s.consistent(source.dirId);
  bool destinationConsistent = s.consistent(destination.dirId);
  if (s.host.rename_no_replace(host_join(source.dirHost, oldHost),
                               host_join(destination.dirHost, newName)) != 0)
    return -1;
  if (inPlace) {
    s.dirs[source.dirId]->index.rename_in_place(oldName, newName, newName);
  } else {
    s.dirs[source.dirId]->index.remove(oldName);
    s.dirs[destination.dirId]->index.add(newName, newName, kind);
    s.note_own_change(destination.dirId, destinationConsistent);
  }
  s.note_own_change(source.dirId, sourceConsistent);
  return 0;
}

int DosServices::remove(std::string_view path) {
  ++state_->service;
  State& s = *state_;
  Target target;
  if (s.resolve(path, target) != 0) return -1;
  std::string dosName;
  const auto* entry = s.entry_of(target, dosName);
  if (!entry || entry->kind != EntryKind::File) return -1;
  std::string hostPath = host_join(target.dirHost, entry->hostName);
  HostStat st;
  // Read-only is the mode's owner write bit, read afresh: a chmod does not
  // move the directory's stamp.
  if (s.host.stat(hostPath, st) != 0 || st.kind != EntryKind::File || !st.writable) return -1;
  bool consistent = s.consistent(target.dirId);
  if (s.host.remove_file(hostPath) != 0) return -1;
  s.dirs[target.dirId]->index.remove(dosName);
  s.note_own_change(target.dirId, consistent);
  return 0;
}

int DosServices::current_drive() const {
  state_->ready();
  return state_->currentDrive;
}

DosDate DosServices::local_date() {
  HostDate date = state_->host.local_date();
  return DosDate{date.year, date.month, date.day, date.dayOfYear};
}

int DosServices::run_interpreter(std::string_view commandText) {
  State& s = *state_;
  if (commandText.size() > maxCommandText) return -1;
  auto interpreter = s.find_interpreter();
  if (!interpreter) return -1;
  s.out.flush();
  int status = s.host.run_program(*interpreter, {"/c", std::string(commandText)});
  // The interpreter may have changed any directory. One whose index was
  // trusted shows such a change by a new stamp, as it shows any change from
  // outside; every other one may have been changed within the tick of the
  // layer's last look or own change: list it again on its next use. So a
  // large directory that copies are only read from is not listed per copy.
  for (auto& dir : s.dirs) {
    if (!dir->trusted) dir->stale = true;
  }
  return status == 0 ? 0 : -1;
}

int DosServices::flush_to_storage(std::string_view path) {
  DosLocation where;
  // Only a file: a directory that took the name would have received the copy
  // inside it, and the caller must not take that for the copy in place.
  if (locate(path, where) != 0 || !where.exists || where.kind != EntryKind::File) return -1;
  int file = state_->host.sync(where.hostPath);
  int directory = state_->host.sync(where.hostDirectory);
  return file == 0 && directory == 0 ? 0 : -1;
}

int DosServices::locate(std::string_view path, DosLocation& where) {
  ++state_->service;
  State& s = *state_;
  Target target;
  where = DosLocation{};
  // A few names looked up once: probed, so that a one-shot caller (the
  // interpreter) never lists and indexes a large directory.
  if (s.resolve(path, target, /*probing=*/true) != 0) return -1;
  const std::string& root = *s.drives[target.drive - 'A'].root;
  if (target.endsAtDirectory) {
    where.hostPath = target.dirHost;
    where.exists = true;
    where.kind = EntryKind::Directory;
    if (target.isRoot) {
      where.hostDirectory = root;
    } else {
      std::vector<std::string> parent(target.dirParts.begin(), target.dirParts.end() - 1);
      where.hostDirectory = join_parts(root, parent);
      where.dosName = visible_dos_name(target.dirParts.back()).value_or("");
    }
    return 0;
  }
  if (has_wildcard(target.lastPart)) return -1;
  auto dosName = dos_name_of(target.lastPart);
  if (!dosName) return -1;
  where.hostDirectory = target.dirHost;
  where.dosName = *dosName;
  auto entry = s.probe(target.dirHost, *dosName);
  if (!entry) {
    where.hostPath = host_join(target.dirHost, *dosName);
    return 0;
  }
  where.hostPath = host_join(target.dirHost, entry->name);
  where.exists = true;
  where.kind = entry->kind;
  HostStat st;
  where.readOnly =
      entry->kind == EntryKind::File && s.host.stat(where.hostPath, st) == 0 && !st.writable;
  return 0;
}

int DosServices::copy_file(std::string_view from, std::string_view to, int* hostError) {
  ++state_->service;
  State& s = *state_;
  if (hostError) *hostError = 0;
  DosLocation source, destination;
  if (locate(from, source) != 0 || !source.exists || source.kind != EntryKind::File) return -1;
  if (locate(to, destination) != 0 || destination.exists) return -1;
  Target target;
  if (s.resolve(to, target) != 0) return -1;
  bool consistent = s.consistent(target.dirId);
  int error = s.host.copy_file_no_replace(source.hostPath, destination.hostPath);
  if (error != 0) {
    if (hostError) *hostError = error;
    return -1;
  }
  s.dirs[target.dirId]->index.add(destination.dosName, destination.dosName, EntryKind::File);
  s.note_own_change(target.dirId, consistent);
  return 0;
}

}  // namespace platform
