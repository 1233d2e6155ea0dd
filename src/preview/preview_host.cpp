#include "preview/preview_host.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"

namespace preview {

namespace {

using platform::EntryKind;
namespace dos_error = platform::dos_error;

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool PreviewHost::hidden(const std::string& path, const platform::HostStat& real) const {
  // By identity too: a host that ignores case finds a removed file under any spelling.
  return hiddenPaths_.count(path) || (real.identity != 0 && hiddenIdentities_.count(real.identity));
}

void PreviewHost::changed(const std::string& path) {
  directoryStamps_[directory_of(path)] = clock_.now_stamp();
}

const PreviewHost::Opened* PreviewHost::opened(platform::HostDir dir) const {
  auto it = opened_.find(dir);
  return it == opened_.end() ? nullptr : &it->second;
}

std::string PreviewHost::path_in(platform::HostDir dir, const std::string& name) const {
  const Opened* at = opened(dir);
  return at ? platform::host_join(at->path, name) : std::string();
}

platform::HostDir PreviewHost::add_opened(std::string path, platform::HostDir real) {
  if (real == platform::noHostDir) return platform::noHostDir;
  platform::HostDir dir = nextHandle_++;
  opened_[dir] = Opened{std::move(path), real};
  return dir;
}

// A root's path is kept as given, but for a trailing '/', so that the paths
// of the names beneath it are the ones host_join makes.
platform::HostDir PreviewHost::open_root(const std::string& path) {
  std::string kept = path;
  while (kept.size() > 1 && kept.back() == '/') kept.pop_back();
  return add_opened(kept, real_.open_root(path));
}

// Only a real directory is opened: the overlay places files alone.
platform::HostDir PreviewHost::open_directory(platform::HostDir parent, const std::string& name) {
  const Opened* above = opened(parent);
  if (!above) return platform::noHostDir;
  std::string path = platform::host_join(above->path, name);
  if (placed_.count(path) || hiddenPaths_.count(path)) return platform::noHostDir;
  return add_opened(path, real_.open_directory(above->real, name));
}

void PreviewHost::close_directory(platform::HostDir dir) {
  auto it = opened_.find(dir);
  if (it == opened_.end()) return;
  real_.close_directory(it->second.real);
  opened_.erase(it);
}

int PreviewHost::stat_directory(platform::HostDir dir, platform::HostStat& result) {
  const Opened* at = opened(dir);
  if (!at || real_.stat_directory(at->real, result) != 0) return -1;
  if (auto it = directoryStamps_.find(at->path); it != directoryStamps_.end())
    result.changeStamp = std::max(result.changeStamp, it->second);
  return 0;
}

int PreviewHost::stat_entry(const Opened& dir, const std::string& name,
                            platform::HostStat& result) {
  std::string path = platform::host_join(dir.path, name);
  if (auto it = placed_.find(path); it != placed_.end()) {
    result = it->second.stat;
    return 0;
  }
  platform::HostStat real;
  if (real_.stat(dir.real, name, real) != 0 || hidden(path, real)) return -1;
  if (auto it = directoryStamps_.find(path); it != directoryStamps_.end())
    real.changeStamp = std::max(real.changeStamp, it->second);
  result = real;
  return 0;
}

int PreviewHost::stat(platform::HostDir dir, const std::string& name, platform::HostStat& result) {
  const Opened* at = opened(dir);
  return at ? stat_entry(*at, name, result) : -1;
}

int PreviewHost::list_entries(platform::HostDir dir, std::vector<platform::HostEntry>& entries) {
  const Opened* at = opened(dir);
  if (!at || real_.list_entries(at->real, entries) != 0) return -1;
  std::erase_if(entries, [&](const platform::HostEntry& entry) {
    std::string path = platform::host_join(at->path, entry.name);
    return hiddenPaths_.count(path) || placed_.count(path);
  });
  for (const auto& [path, placed] : placed_) {
    if (directory_of(path) == at->path) entries.push_back({name_of(path), placed.stat.kind});
  }
  return 0;
}

// As the host would: a file only, never onto a taken name, and never across
// file systems, which a run then crosses by a copy.
int PreviewHost::rename_no_replace(platform::HostDir fromDir, const std::string& from,
                                   platform::HostDir toDir, const std::string& to) {
  const Opened* source = opened(fromDir);
  const Opened* target = opened(toDir);
  platform::HostStat file, taken, folder;
  if (!source || !target) return dos_error::pathNotFound;
  if (stat_entry(*source, from, file) != 0) return dos_error::fileNotFound;
  if (file.kind != EntryKind::File) return dos_error::accessDenied;
  if (stat_entry(*target, to, taken) == 0) return dos_error::fileExists;
  if (real_.stat_directory(target->real, folder) != 0) return dos_error::pathNotFound;
  if (folder.device != file.device) return dos_error::notSameDevice;
  std::string fromPath = platform::host_join(source->path, from);
  std::string toPath = platform::host_join(target->path, to);
  if (placed_.erase(fromPath) == 0) {
    hiddenPaths_.insert(fromPath);
    if (file.identity != 0) hiddenIdentities_.insert(file.identity);
  }
  placed_[toPath] = Placed{file};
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
  if (placed_.erase(path) == 0) {
    hiddenPaths_.insert(path);
    if (st.identity != 0) hiddenIdentities_.insert(st.identity);
  }
  changed(path);
  return 0;
}

int PreviewHost::sync(platform::HostDir dir, const std::string& name) {
  platform::HostStat st;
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
  if (!source || stat_entry(*source, from, file) != 0) return ENOENT;
  if (file.kind != EntryKind::File) return EISDIR;
  if (!target || real_.stat_directory(target->real, folder) != 0) return ENOENT;
  if (stat_entry(*target, to, taken) == 0) return EEXIST;
  // A copy keeps the source's mode, owner and times, as the interpreter's does.
  platform::HostStat copy = file;
  copy.identity = nextCopyIdentity_++;
  copy.device = folder.device;
  std::string toPath = platform::host_join(target->path, to);
  placed_[toPath] = Placed{copy};
  changed(toPath);
  return 0;
}

}  // namespace preview
