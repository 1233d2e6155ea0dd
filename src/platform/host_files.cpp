#include "platform/host_files.h"

namespace platform {

namespace {

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/A" the general cut below would give an empty string, so the root is answered here.
  if (slash == 0) return "/";
  // "X:/" is a drive's root on a host with drive letters.
  if (slash == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, slash);
}

}  // namespace

int HostFiles::facts(const std::string& path, HostFacts& facts) {
  HostStat st;
  facts = HostFacts{path};
  if (host_.stat(path, st) != 0 || st.kind != EntryKind::File) return -1;
  facts.isFile = true;
  facts.size = st.size;
  facts.modified = st.modified;
  facts.identity = st.identity;
  return 0;
}

bool HostFiles::taken(const std::string& path) {
  HostStat st;
  if (host_.stat(path, st) == 0) return true;
  // A dangling link or an entry stat cannot read still holds its name.
  std::vector<HostEntry> entries;
  std::string directory = directory_of(path);
  std::string name = path.substr(path.rfind('/') + 1);
  if (host_.list_entries(directory, entries) != 0) return true;
  for (const auto& entry : entries)
    if (entry.name == name) return true;
  return false;
}

int HostFiles::flush_to_storage(const std::string& path) {
  int file = host_.sync(path);
  int directory = host_.sync(directory_of(path));
  return file == 0 && directory == 0 ? 0 : -1;
}

}  // namespace platform
