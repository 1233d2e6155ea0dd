/*
 * Answers file system calls from the real host's facts merged with changes held in memory. A call
 * names a directory by a handle from opened_, and the path kept there is the key for every change.
 * Lookups ask placed_ first, then the real host, whose answer is dropped when the hidden sets
 * cover it. The changing calls check the names through stat_entry, then add to or erase from
 * placed_, hide a real entry where one gives up its name, and stamp the directory. The order
 * matters: a file placed on a hidden name shows because placed_ is asked first.
 */
#include "preview/preview_host.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

namespace preview {

namespace {

using platform::EntryKind;
namespace dos_error = platform::dos_error;

// "/c/A.DAT" gives "/c", "/A.DAT" gives "/", and a path without a slash gives ".". The result is
// compared with the paths in opened_ and placed_, so it carries no trailing slash except for the
// root.
std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A link's text as a host path: from its directory, "." and ".." taken lexically.
std::string link_path(const std::string& directory, const std::string& text) {
  // An absolute text leaves the directory out. From "/c/SUB" the text "../A.DAT" joins to
  // "/c/SUB/../A.DAT" and comes out as "/c/A.DAT", the form in which placed_ and hiddenPaths_ can
  // be searched.
  std::string joined = text.starts_with('/') ? text : directory + "/" + text;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    // For the last part find gives npos, which min turns into the end of the text; start then
    // passes the size and ends the loop.
    std::size_t slash = std::min(joined.find('/', start), joined.size());
    std::string part = joined.substr(start, slash - start);
    if (part == "..") {
      // A ".." at the root has nothing to take away and is dropped, so "/../A" stays "/A".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string path;
  for (const auto& part : parts) path += "/" + part;
  return path.empty() ? "/" : path;
}

// Bounds the chain of placed links that followed() walks. Two renamed links that lead to each
// other would otherwise recurse without end; at the limit the target counts as gone.
constexpr int maxLinkDepth = 8;

// Folds the ASCII letters alone, whatever the locale; other bytes stay as they are and must match
// exactly.
std::string folded(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

}  // namespace

// A host that ignores case finds a removed file under any spelling: the same
// file, in the same directory, under a name that differs only in case.
bool PreviewHost::hidden(const std::string& path, const platform::HostStat& real) const {
  // The exact path is enough by itself. An entry with identity 0 can be hidden in this way only,
  // as hide() records no spelling for it.
  if (hiddenPaths_.count(path)) return true;
  return real.identity != 0 &&
         hiddenSpellings_.count({directory_of(path), real.identity, folded(name_of(path))});
}

// For real entries only; a placed one is erased from placed_ instead. Nothing takes a path out of
// the hidden sets again, so the real entry stays out of view even after something placed on its
// name is removed.
void PreviewHost::hide(const std::string& path, const platform::HostStat& real) {
  hiddenPaths_.insert(path);
  if (real.identity != 0)
    hiddenSpellings_.insert({directory_of(path), real.identity, folded(name_of(path))});
}

// Takes the path of the entry that came or went, not of its directory. For "/c/SUB/A.000" the
// stamp is kept under "/c/SUB".
void PreviewHost::changed(const std::string& path) {
  directoryStamps_[directory_of(path)] = system_.now_stamp();
}

// The pointer leads into the map's own node: it stays good while other handles come and go, but
// not past the close of this one.
const PreviewHost::Opened* PreviewHost::opened(platform::HostDir dir) const {
  auto it = opened_.find(dir);
  return it == opened_.end() ? nullptr : &it->second;
}

std::string PreviewHost::path_in(platform::HostDir dir, const std::string& name) const {
  const Opened* at = opened(dir);
  return at ? platform::host_join(at->path, name) : std::string();
}

platform::HostDir PreviewHost::add_opened(std::string path, platform::HostDir real, bool made) {
  // A failed open of the real host comes through here as noHostDir and gets no handle. A folder
  // the overlay made has no real handle either, so the flag must tell the two apart.
  if (real == platform::noHostDir && !made) return platform::noHostDir;
  platform::HostDir dir = nextHandle_++;
  opened_[dir] = Opened{std::move(path), real, made};
  return dir;
}

int PreviewHost::folder_stat(const Opened& dir, platform::HostStat& result) const {
  if (!dir.made) return real_.stat_directory(dir.real, result);
  // The facts are looked up by path at each call, not kept in the handle, so a handle to a made
  // folder that has been removed since gives -1.
  auto it = placed_.find(dir.path);
  if (it == placed_.end() || it->second.stat.kind != EntryKind::Directory) return -1;
  result = it->second.stat;
  return 0;
}

// A root's path is kept as given, but for a trailing '/', so that the paths
// of the names beneath it are the ones host_join makes.
platform::HostDir PreviewHost::open_root(const std::string& path) {
  // "/c/" is kept as "/c", while "/" alone stays. The real host still gets the path as it was
  // given.
  std::string kept = path;
  while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
  return add_opened(kept, real_.open_root(path));
}

// A real directory, or a folder the overlay made; never a file it placed.
platform::HostDir PreviewHost::open_directory(platform::HostDir parent, const std::string& name) {
  const Opened* above = opened(parent);
  if (!above) return platform::noHostDir;
  std::string path = platform::host_join(above->path, name);
  if (auto it = placed_.find(path); it != placed_.end()) {
    // A placed link is refused even when it leads to a folder, as directories are not opened
    // through links.
    bool folder = it->second.stat.kind == EntryKind::Directory && !it->second.linkText;
    return folder ? add_opened(path, platform::noHostDir, true) : platform::noHostDir;
  }
  // What a made folder holds is in placed_ alone. A name not found there does not exist, and there
  // is no real handle to ask.
  if (hiddenPaths_.count(path) || above->made) return platform::noHostDir;
  return add_opened(path, real_.open_directory(above->real, name));
}

void PreviewHost::close_directory(platform::HostDir dir) {
  auto it = opened_.find(dir);
  if (it == opened_.end()) return;
  if (!it->second.made) real_.close_directory(it->second.real);
  opened_.erase(it);
}

int PreviewHost::stat_directory(platform::HostDir dir, platform::HostStat& result) {
  const Opened* at = opened(dir);
  if (!at || folder_stat(*at, result) != 0) return -1;
  // The later of the two stamps counts, so an overlay change shows, and a newer stamp of the real
  // directory is not set back.
  if (auto it = directoryStamps_.find(at->path); it != directoryStamps_.end())
    result.changeStamp = std::max(result.changeStamp, it->second);
  return 0;
}

platform::HostStat PreviewHost::followed(const std::string& directory, const std::string& text,
                                         const platform::HostStat& link, int depth) {
  // The answer for a target out of view: the facts of the link the caller began with, under kind
  // Other. The recursion hands the same link on, so a longer chain ends in the same answer.
  platform::HostStat gone = link;
  gone.kind = EntryKind::Other;
  std::string target = link_path(directory, text);
  if (auto it = placed_.find(target); it != placed_.end()) {
    if (!it->second.linkText) return it->second.stat;
    if (depth >= maxLinkDepth) return gone;
    // The next text is read from the directory of the link just reached, since a relative text
    // counts from where its own link stands.
    return followed(directory_of(target), *it->second.linkText, link, depth + 1);
  }
  if (hiddenPaths_.count(target)) return gone;
  platform::HostStat real;
  // The target may lie in a directory nobody has opened, so its holder is opened for this one stat
  // and closed again whether or not the name was found.
  platform::HostDir holder = real_.open_root(directory_of(target));
  bool seen = holder != platform::noHostDir && real_.stat(holder, name_of(target), real) == 0;
  if (holder != platform::noHostDir) real_.close_directory(holder);
  return seen ? real : gone;
}

platform::HostStat PreviewHost::as_link(const Opened& dir, const std::string& name,
                                        const platform::HostStat& real) {
  // While nothing is placed or hidden the overlay cannot have changed a target, and the link's
  // text need not be read.
  if (!real.link || (placed_.empty() && hiddenPaths_.empty())) return real;
  std::optional<std::string> text = real_.link_target(dir.real, name);
  if (!text) return real;
  std::string target = link_path(dir.path, *text);
  if (!placed_.count(target) && !hiddenPaths_.count(target)) return real;
  platform::HostStat shown = followed(dir.path, *text, real);
  // followed() gives the target's facts. The flag must be set again, as renaming, listing and
  // copying tell a link by it.
  shown.link = true;
  return shown;
}

int PreviewHost::stat_entry(const Opened& dir, const std::string& name,
                            platform::HostStat& result) {
  std::string path = platform::host_join(dir.path, name);
  if (auto it = placed_.find(path); it != placed_.end()) {
    result = it->second.stat;
    if (it->second.linkText) result = followed(dir.path, *it->second.linkText, result);
    return 0;
  }
  // Read into a local, so that the caller's result is left as it was when the entry is missing or
  // hidden.
  platform::HostStat real;
  if (dir.made || real_.stat(dir.real, name, real) != 0 || hidden(path, real)) return -1;
  real = as_link(dir, name, real);
  // The entry may itself be a directory the overlay changed. After a file is placed in "/c/SUB", a
  // stat of SUB from "/c" shows the new stamp too.
  if (auto it = directoryStamps_.find(path); it != directoryStamps_.end())
    real.changeStamp = std::max(real.changeStamp, it->second);
  result = real;
  return 0;
}

int PreviewHost::stat(platform::HostDir dir, const std::string& name, platform::HostStat& result) {
  const Opened* at = opened(dir);
  return at ? stat_entry(*at, name, result) : -1;
}

std::optional<std::string> PreviewHost::link_target(platform::HostDir dir,
                                                    const std::string& name) {
  const Opened* at = opened(dir);
  if (!at) return std::nullopt;
  std::string path = platform::host_join(at->path, name);
  if (auto it = placed_.find(path); it != placed_.end()) return it->second.linkText;
  platform::HostStat real;
  // The stat comes first because hidden() needs the entry's identity to know it under another
  // spelling.
  if (at->made || real_.stat(at->real, name, real) != 0 || hidden(path, real)) return std::nullopt;
  return real_.link_target(at->real, name);
}

int PreviewHost::list_entries(platform::HostDir dir, std::vector<platform::HostEntry>& entries) {
  const Opened* at = opened(dir);
  if (!at) return -1;
  entries.clear();
  if (!at->made && real_.list_entries(at->real, entries) != 0) return -1;
  // A real entry whose path is also in placed_ goes too, or the name would be listed twice once
  // the placed ones are added below.
  std::erase_if(entries, [&](const platform::HostEntry& entry) {
    std::string path = platform::host_join(at->path, entry.name);
    return hiddenPaths_.count(path) || placed_.count(path);
  });
  platform::HostStat st;
  for (auto& entry : entries) {
    if (entry.link && stat_entry(*at, entry.name, st) == 0) entry.kind = st.kind;
  }
  for (const auto& [path, placed] : placed_) {
    // Only direct children belong here: for "/c" the path "/c/SUB/A.000" is passed over, as its
    // directory is "/c/SUB".
    if (directory_of(path) != at->path) continue;
    EntryKind kind = stat_entry(*at, name_of(path), st) == 0 ? st.kind : EntryKind::Other;
    entries.push_back({name_of(path), kind, placed.linkText.has_value()});
  }
  return 0;
}

// As the host would: a file or a link only, never onto a taken name, and never across
// file systems, which a run then crosses by a copy.
int PreviewHost::rename_no_replace(platform::HostDir fromDir, const std::string& from,
                                   platform::HostDir toDir, const std::string& to) {
  const Opened* source = opened(fromDir);
  const Opened* target = opened(toDir);
  platform::HostStat file, taken, folder;
  if (!source || !target) return dos_error::pathNotFound;
  if (stat_entry(*source, from, file) != 0) return dos_error::fileNotFound;
  // A link is renamed as itself, also one whose target has gone.
  if (file.kind != EntryKind::File && !file.link) return dos_error::accessDenied;
  // A name counts as taken also when it is the source's own, so renaming A.DAT to A.DAT gives
  // fileExists.
  if (stat_entry(*target, to, taken) == 0) return dos_error::fileExists;
  if (folder_stat(*target, folder) != 0) return dos_error::pathNotFound;
  if (folder.device != file.device) return dos_error::notSameDevice;
  std::string fromPath = platform::host_join(source->path, from);
  std::string toPath = platform::host_join(target->path, to);
  Placed moved{file, 0, std::nullopt};
  // A placed source leaves placed_ and nothing is hidden. A real one stays on the host and must be
  // hidden: "/c/A.DAT" renamed to "/c/SUB/A.000" hides the first path, places the second and
  // stamps "/c" and "/c/SUB".
  if (auto it = placed_.find(fromPath); it != placed_.end()) {
    moved.linkText = it->second.linkText;
    placed_.erase(it);
  } else {
    if (file.link) moved.linkText = real_.link_target(source->real, from);
    hide(fromPath, file);
  }
  placed_[toPath] = moved;
  changed(fromPath);
  changed(toPath);
  return 0;
}

int PreviewHost::remove_file(platform::HostDir dir, const std::string& name) {
  const Opened* at = opened(dir);
  platform::HostStat st;
  if (!at) return dos_error::pathNotFound;
  if (stat_entry(*at, name, st) != 0) return dos_error::fileNotFound;
  if (st.kind != EntryKind::File) return dos_error::accessDenied;
  std::string path = platform::host_join(at->path, name);
  // Nothing erased means the entry is a real one, which has to be hidden instead.
  if (placed_.erase(path) == 0) hide(path, st);
  changed(path);
  return 0;
}

int PreviewHost::make_directory(platform::HostDir parent, const std::string& name) {
  const Opened* at = opened(parent);
  platform::HostStat taken, folder;
  if (!at || folder_stat(*at, folder) != 0) return dos_error::pathNotFound;
  // Any entry takes the name, also one the view does not show (a link to a
  // folder, a dangling link, a fifo), as the host's mkdir refuses it.
  if (stat_entry(*at, name, taken) == 0) return dos_error::fileExists;
  // Starts from the parent's facts, above all its device, which a later rename into the folder
  // compares with the file's.
  platform::HostStat made = folder;
  made.kind = EntryKind::Directory;
  made.link = false;
  made.identity = nextCopyIdentity_++;
  made.changeStamp = system_.now_stamp();
  std::optional<std::uint32_t> user = system_.user_identity();
  if (user) made.owner = *user;
  made.ownedByProcess = true;
  made.writable = true;
  std::string path = platform::host_join(at->path, name);
  placed_[path] = Placed{made, 0, std::nullopt};
  changed(path);
  return 0;
}

int PreviewHost::remove_directory(platform::HostDir parent, const std::string& name) {
  std::string path = path_in(parent, name);
  auto it = placed_.find(path);
  // A real folder is not in placed_, so it is refused in the same way as a missing name or a
  // placed file.
  if (it == placed_.end() || it->second.stat.kind != EntryKind::Directory)
    return dos_error::accessDenied;
  for (const auto& [placedPath, placed] : placed_)
    if (directory_of(placedPath) == path) return dos_error::directoryNotEmpty;
  placed_.erase(it);
  changed(path);
  return 0;
}

int PreviewHost::sync(platform::HostDir dir, const std::string& name) {
  platform::HostStat st;
  // Nothing is waiting to be written, so the answer tells just whether the entry is in view.
  return stat(dir, name, st);
}

int PreviewHost::sync_directory(platform::HostDir dir) {
  platform::HostStat st;
  return stat_directory(dir, st);
}

int PreviewHost::copy_file_no_replace(platform::HostDir fromDir, const std::string& from,
                                      platform::HostDir toDir, const std::string& to) {
  const Opened* source = opened(fromDir);
  const Opened* target = opened(toDir);
  platform::HostStat file, taken, folder;
  // The failures here are errno values, unlike the DOS codes that renaming and removing return.
  if (!source || stat_entry(*source, from, file) != 0) return ENOENT;
  if (file.kind != EntryKind::File) return EISDIR;
  if (!target || folder_stat(*target, folder) != 0) return ENOENT;
  if (stat_entry(*target, to, taken) == 0) return EEXIST;
  // A copy keeps the source's mode and times, as the interpreter's does, and
  // its owner where the process may give a file away.
  platform::HostStat copy = file;
  copy.link = false;
  std::optional<std::uint32_t> user = system_.user_identity();
  if (user && *user != 0) copy.owner = *user;
  // The copy is a file of its own and gets a fresh identity; the source's goes into copyOf, by
  // which same_contents knows the pair.
  copy.identity = nextCopyIdentity_++;
  copy.device = folder.device;
  std::string toPath = platform::host_join(target->path, to);
  placed_[toPath] = Placed{copy, file.identity, std::nullopt};
  changed(toPath);
  return 0;
}

const PreviewHost::Placed* PreviewHost::placed_at(platform::HostDir dir,
                                                  const std::string& name) const {
  auto it = placed_.find(path_in(dir, name));
  return it == placed_.end() ? nullptr : &it->second;
}

int PreviewHost::same_contents(platform::HostDir firstDir, const std::string& first,
                               platform::HostDir secondDir, const std::string& second) {
  platform::HostStat a, b;
  // Also makes sure that both handles are open, which the unchecked opened() calls at the end rely
  // on.
  if (stat(firstDir, first, a) != 0 || stat(secondDir, second, b) != 0) return -1;
  const Placed* left = placed_at(firstDir, first);
  const Placed* right = placed_at(secondDir, second);
  if ((left && left->copyOf == b.identity) || (right && right->copyOf == a.identity)) return 0;
  // The overlay holds no bytes, so any other pair with a placed file cannot be compared and gives
  // -1.
  if (left || right) return -1;
  return real_.same_contents(opened(firstDir)->real, first, opened(secondDir)->real, second);
}

}  // namespace preview
