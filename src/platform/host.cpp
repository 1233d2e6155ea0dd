/*
 * Builds a listing with kinds from bare names and one stat each; syncing a whole file system
 * fails, and no drive mapping problem is reported.
 */
#include "platform/host.h"

namespace platform {

int Host::list_entries(const std::string& dir, std::vector<HostEntry>& entries) {
  std::vector<std::string> names;
  if (list_directory(dir, names) != 0) return -1;
  entries.clear();
  entries.reserve(names.size());
  const std::string prefix = dir == "/" ? dir : dir + "/";
  for (auto& name : names) {
    HostStat st;
    // A name whose stat fails, such as one removed since the listing, stays in as Other.
    EntryKind kind = stat(prefix + name, st) == 0 ? st.kind : EntryKind::Other;
    entries.push_back(HostEntry{std::move(name), kind});
  }
  return 0;
}

int Host::sync_file_system(const std::string&) { return -1; }

std::string Host::drive_mapping_problem() { return {}; }

}  // namespace platform
