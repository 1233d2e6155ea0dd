#include "platform/host_dos/host_files.h"

#include <vector>

namespace platform {

namespace {

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  // "X:/" is a drive's root on a host with drive letters.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

HostPlace::HostPlace(FileSystem& host, const std::string& path)
    : host_(host), name_(name_of(path)) {
  if (!name_.empty()) dir_ = host_.open_root(directory_of(path));
}

HostPlace::~HostPlace() {
  if (dir_ != noHostDir) host_.close_directory(dir_);
}

int HostFiles::read(const HostPlace& at, std::string& bytes) {
  return at.opened() ? host_.read_file(at.dir(), at.name(), bytes) : -1;
}

std::unique_ptr<AppendFile> HostFiles::open_append(const HostPlace& at) {
  return at.opened() ? host_.open_append(at.dir(), at.name()) : nullptr;
}

int HostFiles::facts(const HostPlace& at, HostStat& facts) {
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
  int file = host_.sync(at.dir(), at.name());
  int directory = host_.sync_directory(at.dir());
  return file == 0 && directory == 0 ? 0 : -1;
}

int HostFiles::remove(const HostPlace& at) {
  return at.opened() ? host_.remove_file(at.dir(), at.name()) : -1;
}

}  // namespace platform
