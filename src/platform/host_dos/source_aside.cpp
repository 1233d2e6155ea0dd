/*
 * Removes a file by renaming it to a private name in its own folder, checking it there, and then
 * deleting it or renaming it back. The private name carries the process tag and the original name,
 * so put_back_stale_asides can later parse both out and restore what a dead process left. The two
 * aside_is_ functions are checks on a file already under its private name.
 */
#include "platform/host_dos/source_aside.h"

#include <string_view>

namespace platform {

namespace {

constexpr std::string_view asidePrefix = ".vornikat-aside-";

// The tag and the original name of a private name, or false when it is none.
bool parse_aside(std::string_view name, std::string& tag, std::string& hostName) {
  // The first dot after the prefix ends the tag, so a tag must not contain one while the name may:
  // ".vornikat-aside-t1.A.TXT" gives "t1" and "A.TXT". Both outputs may be written even when the
  // last test returns false.
  if (!name.starts_with(asidePrefix)) return false;
  name.remove_prefix(asidePrefix.size());
  std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == name.size()) return false;
  tag = std::string(name.substr(0, dot));
  hostName = std::string(name.substr(dot + 1));
  return hostName != "." && hostName != ".." && hostName.find('/') == std::string::npos;
}

}  // namespace

std::string aside_name(const std::string& processTag, const std::string& hostName) {
  return std::string(asidePrefix) + processTag + "." + hostName;
}

AsideRemoval remove_through_aside(FileSystem& files, HostSystem& system, HostDir dir,
                                  const std::string& hostName,
                                  const std::function<bool(const std::string& aside)>& isTheFile) {
  AsideRemoval result;
  result.aside = aside_name(system.process_tag(), hostName);
  if ((result.code = files.rename_no_replace(dir, hostName, dir, result.aside)) != 0) return result;
  result.wasTheFile = isTheFile(result.aside);
  // A file that failed the check is not a host error, so the code is 0.
  result.code = result.wasTheFile ? files.remove_file(dir, result.aside) : 0;
  if (result.wasTheFile && result.code == 0) {
    result.end = AsideEnd::Removed;
    return result;
  }
  // The outcome goes into `end` alone, so `code` still holds the removal's error.
  int putBack = files.rename_no_replace(dir, result.aside, dir, hostName);
  result.end = putBack == 0 ? AsideEnd::PutBack : AsideEnd::LeftAside;
  return result;
}

bool aside_is_copy(FileSystem& files, HostDir dir, const std::string& aside, HostDir copyDir,
                   const std::string& copyName, std::int64_t foundSize) {
  HostStat st;
  if (files.stat(dir, aside, st) != 0 || st.kind != EntryKind::File) return false;
  // A negative size skips this test; otherwise a mismatch saves comparing the bytes.
  if (foundSize >= 0 && st.size != foundSize) return false;
  return files.same_contents(dir, aside, copyDir, copyName) == 0;
}

bool aside_is_found(FileSystem& files, HostDir dir, const std::string& aside,
                    const FileFacts& found) {
  HostStat st;
  return files.stat(dir, aside, st) == 0 && st.kind == EntryKind::File &&
         st.device == found.device && st.identity == found.identity && st.size == found.size &&
         st.modifiedTime == found.modifiedTime;
}

std::vector<std::string> put_back_stale_asides(FileSystem& files, HostSystem& system, HostDir dir) {
  std::vector<HostEntry> entries;
  std::vector<std::string> restored;
  if (files.list_entries(dir, entries) != 0) return restored;
  std::string tag, hostName;
  for (const HostEntry& entry : entries) {
    if (entry.kind != EntryKind::File || !parse_aside(entry.name, tag, hostName)) continue;
    // A running process may still be between setting its file aside and removing it, so its files
    // are left alone.
    if (!system.process_gone(tag)) continue;
    // If the original name is taken, the file keeps its private name and is not reported, and a
    // later sweep can try again.
    if (files.rename_no_replace(dir, entry.name, dir, hostName) == 0) restored.push_back(hostName);
  }
  return restored;
}

}  // namespace platform
