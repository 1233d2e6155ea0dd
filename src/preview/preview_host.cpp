#include "preview/preview_host.h"

#include <algorithm>
#include <cerrno>

#include "interpreter/interpreter.h"
#include "platform/dos_path.h"
#include "platform/host_dos.h"
#include "platform/output.h"

namespace preview {

namespace {

using platform::EntryKind;

std::string directory_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What cmd.exe would be handed: names in double quotes, which the DOS
// interpreter's reading does not know. Names that reach it hold no quotes.
std::vector<std::string> without_quotes(std::vector<std::string> args) {
  for (auto& arg : args) arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
  return args;
}

}  // namespace

bool PreviewHost::hidden(const std::string& path, const platform::HostStat& real) const {
  // By identity too: a host that ignores case finds a removed file under any spelling.
  return hiddenPaths_.count(path) || (real.identity != 0 && hiddenIdentities_.count(real.identity));
}

void PreviewHost::changed(const std::string& path) {
  directoryStamps_[directory_of(path)] = real_.now_stamp();
}

int PreviewHost::stat(const std::string& path, platform::HostStat& result) {
  if (auto it = placed_.find(path); it != placed_.end()) {
    result = it->second.stat;
    return 0;
  }
  platform::HostStat real;
  if (real_.stat(path, real) != 0 || hidden(path, real)) return -1;
  if (auto it = directoryStamps_.find(path); it != directoryStamps_.end())
    real.changeStamp = std::max(real.changeStamp, it->second);
  result = real;
  return 0;
}

int PreviewHost::list_entries(const std::string& dir, std::vector<platform::HostEntry>& entries) {
  if (real_.list_entries(dir, entries) != 0) return -1;
  std::erase_if(entries, [&](const platform::HostEntry& entry) {
    std::string path = platform::host_join(dir, entry.name);
    return hiddenPaths_.count(path) || placed_.count(path);
  });
  for (const auto& [path, placed] : placed_) {
    if (directory_of(path) == dir) entries.push_back({name_of(path), placed.stat.kind});
  }
  return 0;
}

int PreviewHost::rename_no_replace(const std::string& from, const std::string& to) {
  platform::HostStat source, target;
  if (stat(from, source) != 0 || source.kind != EntryKind::File) return -1;
  if (stat(to, target) == 0) return -1;
  if (stat(directory_of(to), target) != 0 || target.kind != EntryKind::Directory) return -1;
  if (placed_.erase(from) == 0) {
    hiddenPaths_.insert(from);
    if (source.identity != 0) hiddenIdentities_.insert(source.identity);
  }
  placed_[to] = Placed{source};
  changed(from);
  changed(to);
  return 0;
}

int PreviewHost::remove_file(const std::string& path) {
  platform::HostStat st;
  if (stat(path, st) != 0 || st.kind != EntryKind::File) return -1;
  if (placed_.erase(path) == 0) {
    hiddenPaths_.insert(path);
    if (st.identity != 0) hiddenIdentities_.insert(st.identity);
  }
  changed(path);
  return 0;
}

int PreviewHost::sync(const std::string& path) {
  platform::HostStat st;
  return stat(path, st);
}

int PreviewHost::copy_file_no_replace(const std::string& from, const std::string& to) {
  platform::HostStat source, target;
  if (stat(from, source) != 0) return ENOENT;
  if (source.kind != EntryKind::File) return EISDIR;
  if (stat(to, target) == 0) return EEXIST;
  if (stat(directory_of(to), target) != 0 || target.kind != EntryKind::Directory) return ENOENT;
  platform::HostStat copy = source;
  copy.writable = true;
  copy.identity = nextCopyIdentity_++;
  placed_[to] = Placed{copy};
  changed(to);
  return 0;
}

// The interpreter the real run would start runs here, over this host, as a
// separate program would: with a DOS view of its own.
int PreviewHost::run_program(const std::string&, const std::vector<std::string>& args) {
  platform::StringOutput unseen;
  platform::HostDos dos(*this, unseen);
  bool quoted = copy_quoting() == platform::CopyQuoting::Quoted;
  return interpreter::run(dos, unseen, quoted ? without_quotes(args) : args);
}

}  // namespace preview
