/*
 * Runs file steps on places, each an open directory handle plus a name in it, by passing both to
 * the host so that no step resolves the full path again. A place that was not opened ends a step
 * before the host is asked to change anything. The conditional steps build on the plain ones:
 * rename_if_same renames, checks the result with facts and renames back, while remove_if_same
 * passes its check to remove_through_aside as a callback. drive_place is the strict way to make a
 * place, since it vets the text and then walks down from a drive root one directory at a time.
 */
#include "platform/host_dos/host_files.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/host_dos/source_aside.h"

namespace platform {

namespace {

// The text before the last slash, except where cutting there would lose a root: "a/b" gives "a",
// "/X" gives "/", "C:/X" gives "C:/", and a bare "X" gives ".".
std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // "X:/" is a drive's root on a host with drive letters.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is the name. A path
// ending in a slash gives an empty name, which HostPlace leaves unopened.
std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The cast matters where char is signed: bytes from 0x80 up would be negative there, compare below
// 0x20 and get names in UTF-8 refused.
bool has_control_byte(std::string_view path) {
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// Whether a component steps out of its directory: ".", "..", also between
// backslashes, which separate names on some hosts.
bool steps_out(std::string_view part) {
  // An empty part covers a doubled slash, a trailing slash and a path that is nothing but the
  // root. "a\..\b" passes its first piece "a" and is caught at "..".
  if (part.empty()) return true;
  while (true) {
    std::size_t backslash = part.find('\\');
    std::string_view piece = part.substr(0, backslash);
    if (piece == "." || piece == "..") return true;
    if (backslash == std::string_view::npos) return false;
    part.remove_prefix(backslash + 1);
  }
}

// The components below a root, or nothing when one is empty or steps out.
std::optional<std::vector<std::string>> components_of(std::string_view rest) {
  // On success this holds at least one part, because an empty rest is refused at the first turn;
  // drive_place relies on that when it takes parts->back().
  std::vector<std::string> parts;
  while (true) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (steps_out(part)) return std::nullopt;
    parts.emplace_back(part);
    if (slash == std::string_view::npos) return parts;
    rest.remove_prefix(slash + 1);
  }
}

// The deepest drive root mapped now that holds the path, with its '/'.
std::optional<std::string> holding_root(HostSystem& host, const std::string& path) {
  // With roots "/c" and "/c/games", the path "/c/games/X" matches the prefixes "/c/" (3
  // characters) and "/c/games/" (9), and the longer wins. The added slash keeps "/c" from matching
  // "/cat/X".
  std::optional<std::string> best;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::optional<std::string> root = host.drive_root(letter);
    if (!root || root->empty()) continue;
    std::string prefix = root->ends_with('/') ? *root : *root + "/";
    if (path.starts_with(prefix) && (!best || prefix.size() > best->size())) best = prefix;
  }
  return best;
}

}  // namespace

HostPlace::HostPlace(FileSystem& host, const std::string& path)
    : host_(host), name_(name_of(path)) {
  if (!name_.empty()) dir_ = host_.open_root(directory_of(path));
}

HostPlace::HostPlace(HostPlace&& other) noexcept
    : host_(other.host_), dir_(other.dir_), name_(std::move(other.name_)) {
  // The handle has one owner; left in the moved-from place, it would be closed by both
  // destructors.
  other.dir_ = noHostDir;
}

HostPlace::~HostPlace() {
  if (dir_ != noHostDir) host_.close_directory(dir_);
}

HostPlace HostFiles::drive_place(const std::string& path, DrivePlaceProblem& problem) {
  // The problem is set ahead of each stage, so an early return reports the stage it stopped in.
  problem = DrivePlaceProblem::Unsafe;
  if (has_control_byte(path) || !system_.is_absolute_path(path))
    return HostPlace(host_, noHostDir, "");
  std::optional<std::string> root = holding_root(system_, path);
  if (!root) {
    problem = DrivePlaceProblem::OffDrive;
    return HostPlace(host_, noHostDir, "");
  }
  // The root ends with its slash, so the rest starts at the first component.
  auto parts = components_of(std::string_view(path).substr(root->size()));
  if (!parts) return HostPlace(host_, noHostDir, "");
  problem = DrivePlaceProblem::Unreached;
  HostDir dir = host_.open_root(*root);
  // Opens every component but the last, which becomes the place's name and need not exist. For
  // "/c/a/b/X" under "/c/", it opens a, then b inside a, and keeps X as the name.
  for (std::size_t i = 0; i + 1 < parts->size() && dir != noHostDir; ++i) {
    HostDir inner = host_.open_directory(dir, (*parts)[i]);
    // The outer handle is closed whether or not the inner one opened, so one handle at most
    // remains after each turn and a failed walk leaves none.
    host_.close_directory(dir);
    dir = inner;
  }
  if (dir != noHostDir) problem = DrivePlaceProblem::None;
  return HostPlace(host_, dir, parts->back());
}

int HostFiles::read(const HostPlace& at, std::string& bytes) {
  return at.opened() ? host_.read_file(at.dir(), at.name(), bytes) : -1;
}

int HostFiles::read_part(const HostPlace& at, std::uint64_t offset, std::size_t length,
                         std::string& bytes) {
  return at.opened() ? host_.read_part(at.dir(), at.name(), offset, length, bytes) : -1;
}

std::unique_ptr<AppendFile> HostFiles::open_append(const HostPlace& at) {
  return at.opened() ? host_.open_append(at.dir(), at.name()) : nullptr;
}

int HostFiles::facts(const HostPlace& at, HostStat& facts) {
  // Cleared first, so that an unopened place does not leave the caller with values from an earlier
  // call. For an entry that is not a file the result is -1, but the facts stat found stay filled
  // in.
  facts = HostStat{};
  if (!at.opened() || host_.stat(at.dir(), at.name(), facts) != 0) return -1;
  return facts.kind == EntryKind::File ? 0 : -1;
}

bool HostFiles::taken(const HostPlace& at) {
  if (!at.opened()) return true;
  HostStat st;
  if (host_.stat(at.dir(), at.name(), st) == 0) return true;
  // A dangling link or an entry stat cannot read still holds its name.
  std::vector<HostEntry> entries;
  if (host_.list_entries(at.dir(), entries) != 0) return true;
  for (const auto& entry : entries)
    if (entry.name == at.name()) return true;
  return false;
}

int HostFiles::rename(const HostPlace& from, const HostPlace& to) {
  if (!from.opened() || !to.opened()) return -1;
  return host_.rename_no_replace(from.dir(), from.name(), to.dir(), to.name());
}

int HostFiles::copy(const HostPlace& from, const HostPlace& to) {
  if (!from.opened() || !to.opened()) return -1;
  return host_.copy_file_no_replace(from.dir(), from.name(), to.dir(), to.name()) == 0 ? 0 : -1;
}

int HostFiles::same_contents(const HostPlace& first, const HostPlace& second) {
  if (!first.opened() || !second.opened()) return -1;
  return host_.same_contents(first.dir(), first.name(), second.dir(), second.name());
}

int HostFiles::flush_to_storage(const HostPlace& at) {
  if (!at.opened()) return -1;
  // Both syncs run before either result is looked at, so a failed file sync does not skip the
  // directory, which holds the entry for the name.
  int file = host_.sync(at.dir(), at.name());
  int directory = host_.sync_directory(at.dir());
  return file == 0 && directory == 0 ? 0 : -1;
}

int HostFiles::remove(const HostPlace& at) {
  return at.opened() ? host_.remove_file(at.dir(), at.name()) : -1;
}

}  // namespace platform

namespace platform {

// Device and identity tell which file it is; size and modification time also rule out the same
// file rewritten since, as far as either changed.
bool same_file(const HostStat& first, const HostStat& second) {
  return first.device == second.device && first.identity == second.identity &&
         first.size == second.size && first.modifiedTime == second.modifiedTime;
}

CheckedStep HostFiles::remove_if_same(const HostPlace& at, const HostStat& expected,
                                      std::string* keptAs) {
  if (!at.opened()) return CheckedStep::Failed;
  AsideRemoval removal =
      remove_through_aside(host_, system_, at.dir(), at.name(), [&](const std::string& aside) {
        HostStat st;
        // The check must use the private name, because by now the original name is free for
        // another file to take.
        return host_.stat(at.dir(), aside, st) == 0 && st.kind == EntryKind::File &&
               same_file(st, expected);
      });
  switch (removal.end) {
    case AsideEnd::Removed:
      return CheckedStep::Done;
    case AsideEnd::PutBack:
      // A file put back after passing the check means the removal itself failed; one put back
      // without passing was a different file.
      return removal.wasTheFile ? CheckedStep::Failed : CheckedStep::NotTheFile;
    case AsideEnd::LeftAside:
      if (keptAs) *keptAs = removal.aside;
      return CheckedStep::LeftAside;
    case AsideEnd::NotSetAside:
      break;
  }
  return CheckedStep::Failed;
}

void HostFiles::put_back_stale_asides(const HostPlace& at) {
  HostStat st;
  // Keyed by device and identity, so one directory reached by two paths is swept once. The key is
  // recorded before the sweep, so a sweep that fails is not tried again.
  if (!at.opened() || host_.stat_directory(at.dir(), st) != 0 ||
      !swept_.insert({st.device, st.identity}).second)
    return;
  // Qualified because the member of the same name would otherwise hide the free function.
  platform::put_back_stale_asides(host_, system_, at.dir());
}

CheckedStep HostFiles::rename_if_same(const HostPlace& from, const HostPlace& to,
                                      const HostStat& expected) {
  // Renaming comes before checking so that the file checked is the one that moved; a check made
  // first could be outdated by the time of the rename.
  if (rename(from, to) != 0) return CheckedStep::Failed;
  HostStat moved;
  if (facts(to, moved) == 0 && same_file(moved, expected)) return CheckedStep::Done;
  // Also reached when facts fails. Neither rename replaces an entry, so if the old name was taken
  // meanwhile, the file stays at `to` and the result is LeftAside.
  return rename(to, from) == 0 ? CheckedStep::NotTheFile : CheckedStep::LeftAside;
}

FolderRemoval HostFiles::remove_folder_if_same(const HostPlace& at, std::uint64_t device,
                                               std::uint64_t identity) {
  if (!at.opened()) return FolderRemoval::Failed;
  HostDir folder = host_.open_directory(at.dir(), at.name());
  // taken answers true when it cannot tell, so Gone is reported only when the listing shows the
  // name to be free.
  if (folder == noHostDir) return taken(at) ? FolderRemoval::NotTheFolder : FolderRemoval::Gone;
  HostStat found;
  int status = host_.stat_directory(folder, found);
  // Closed before the result is examined, so no return below leaks the handle.
  host_.close_directory(folder);
  if (status != 0 || found.device != device || found.identity != identity)
    return FolderRemoval::NotTheFolder;
  // Only an empty folder is removed, so whatever took its place meanwhile
  // loses nothing it holds.
  int error = host_.remove_directory(at.dir(), at.name());
  if (error == 0) return FolderRemoval::Removed;
  return error == dos_error::directoryNotEmpty ? FolderRemoval::NotEmpty : FolderRemoval::Failed;
}

}  // namespace platform
