/*
 * Keeps a file tree in memory as a sorted map from full path to node and answers the host calls
 * from it. Tests build the tree with path-based calls that are neither logged nor made to fail;
 * the code under test opens directories and then names an entry by handle and name. Most of those
 * operations join the two into a path, pass through begin, which logs the call and may force its
 * result, and then look at or change the map. Changes to entries stamp the parent directory from a
 * shared logical clock. Identities tie an open handle to one particular directory, not to whatever
 * sits at its path later.
 */
#include "platform/fake/fake_host.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/host/fingerprint.h"

namespace platform {

namespace {

// Squeezes runs of slashes and drops a trailing one, so "//c//x/" becomes "/c/x". The size check
// keeps "/" itself. Names such as ".." are left as they are.
std::string clean(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "/c/x" gives "/c", "/c" gives "/", and "/" gives an empty string. That empty result ends the
// recursion in add_directory.
std::string parent_of(const std::string& path) {
  if (path == "/" || path.empty()) return "";
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Strictly below: a directory is not below itself. The character after the prefix must be a slash,
// or "/cd" would count as below "/c". The root has its own case because its prefix already ends in
// the slash.
bool is_below(const std::string& path, const std::string& dir) {
  if (dir == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         path[dir.size()] == '/';
}

}  // namespace

FakeHost::FakeHost() {
  put("/", Node{EntryKind::Directory, "", true, 0, 0});
  add_directory("/c");
  drives_['C'] = "/c";
}

// The letter is the key just as given, so 'c' and 'C' are different drives. The root need not
// exist in the tree.
void FakeHost::map_drive(char letter, const std::string& root) { drives_[letter] = clean(root); }
void FakeHost::unmap_drive(char letter) { drives_.erase(letter); }
void FakeHost::set_working_directory(const std::string& path) { workingDirectory_ = clean(path); }

// Each call hands out a new identity, even when it replaces a node at the same path, so a handle
// opened on the earlier directory no longer resolves in path_of. The stamp that moves is the
// parent's, not the node's own.
void FakeHost::put(const std::string& path, Node node) {
  node.identity = nextIdentity_++;
  nodes_[path] = std::move(node);
  touch(path);
}

// Missing ancestors are made first, from the top down. A directory that already exists is left
// alone and keeps its identity, so handles open on it stay good; an entry of another kind at the
// path is replaced.
void FakeHost::add_directory(const std::string& path) {
  std::string p = clean(path);
  if (p.empty() || is_directory(p)) return;
  add_directory(parent_of(p));
  put(p, Node{EntryKind::Directory, "", true, 0, 0});
}

// A file already there is replaced by a new node with a new identity; rewrite_file is the one that
// changes a file in place.
void FakeHost::add_file(const std::string& path, const std::string& content, bool writable) {
  std::string p = clean(path);
  add_directory(parent_of(p));
  put(p, Node{EntryKind::File, content, writable, 0, 0});
}

// Changes the file in place: its identity stays, while its modified time and its directory's stamp
// move on. The new content counts as cached, so the next read is not a read from storage.
void FakeHost::rewrite_file(const std::string& path, const std::string& content) {
  auto it = nodes_.find(clean(path));
  if (it == nodes_.end() || it->second.kind != EntryKind::File) return;
  it->second.content = content;
  it->second.modified = ++clock_;
  it->second.cached = true;
  touch(it->first);
}

// Swaps the bytes and nothing else. Modified time, cached flag, clock and directory stamp stay as
// they were, so the change shows only in the content or what is computed from it.
void FakeHost::corrupt_file(const std::string& path, const std::string& content) {
  auto it = nodes_.find(clean(path));
  if (it != nodes_.end() && it->second.kind == EntryKind::File) it->second.content = content;
}

void FakeHost::add_other(const std::string& path) {
  std::string p = clean(path);
  add_directory(parent_of(p));
  put(p, Node{EntryKind::Other, "", true, 0, 0});
}

void FakeHost::set_writable(const std::string& path, bool writable) {
  auto it = nodes_.find(clean(path));
  if (it != nodes_.end()) it->second.writable = writable;
}

// Takes the entry and everything below it, without a log entry or a step of the clock. Handles
// open on a directory removed here resolve to an empty path from then on.
void FakeHost::erase(const std::string& path) {
  std::string p = clean(path);
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->first == p || is_below(it->first, p)) {
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
  touch(p);
}

bool FakeHost::has(const std::string& path) const { return nodes_.count(clean(path)) != 0; }

std::string FakeHost::content(const std::string& path) const {
  auto it = nodes_.find(clean(path));
  return it == nodes_.end() ? std::string() : it->second.content;
}

// The map is sorted, so all paths under the prefix lie together and the walk can stop at the first
// that does not match. For "/c", the path "/c/a" yields "a", while "/c/a/b" is skipped because a
// further slash follows the prefix. The directory must already be in clean form.
std::vector<std::string> FakeHost::children(const std::string& dir) const {
  std::vector<std::string> names;
  std::string prefix = dir == "/" ? dir : dir + "/";
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end(); ++it) {
    const std::string& p = it->first;
    if (p.compare(0, prefix.size(), prefix) != 0) break;
    if (p.find('/', prefix.size()) == std::string::npos) names.push_back(p.substr(prefix.size()));
  }
  return names;
}

std::vector<std::string> FakeHost::names_in(const std::string& dir) const {
  auto names = children(clean(dir));
  std::sort(names.begin(), names.end());
  return names;
}

// Looks up the exact key, so callers clean or fold the path first.
bool FakeHost::is_directory(const std::string& path) const {
  auto it = nodes_.find(path);
  return it != nodes_.end() && it->second.kind == EntryKind::Directory;
}

void FakeHost::set_date(const HostDate& date) { date_ = date; }
void FakeHost::set_environment(const std::string& name, const std::string& value) {
  environment_[name] = value;
}
void FakeHost::unset_environment(const std::string& name) { environment_.erase(name); }
void FakeHost::set_runnable(const std::string& path) { runnable_.insert(clean(path)); }
void FakeHost::set_program_directory(const std::string& path) { programDirectory_ = clean(path); }
// No stamp changes here; the next touch picks up the later time. With a tick of 10 and the clock
// at 27, advancing by 20 makes the next stamp 40 instead of 20.
void FakeHost::advance_clock(std::int64_t units) { clock_ += units; }

// Rounds the clock down to a whole tick, as a coarse file system clock would. With a tick of 10,
// changes at 27 and 29 both leave the stamp 20 and cannot be told apart, while one at 30 leaves
// 30. A tick of zero or less counts as 1, which also avoids dividing by zero.
void FakeHost::touch(const std::string& path) {
  auto it = nodes_.find(parent_of(path));
  if (it == nodes_.end()) return;
  std::int64_t step = tick > 0 ? tick : 1;
  it->second.stamp = clock_ / step * step;
}

// These words go into the call log and to beforeCall, so tests that compare either depend on their
// spelling.
const char* name_of(FakeOp op) {
  switch (op) {
    case FakeOp::List:
      return "list";
    case FakeOp::Stat:
      return "stat";
    case FakeOp::Rename:
      return "rename";
    case FakeOp::Remove:
      return "remove";
    case FakeOp::Sync:
      return "sync";
    case FakeOp::Copy:
      return "copy";
    case FakeOp::Run:
      return "run";
    case FakeOp::Open:
      return "open";
    case FakeOp::MakeDirectory:
      return "mkdir";
    case FakeOp::RemoveDirectory:
      return "rmdir";
  }
  return "";
}

// Returns 0 to carry on, 1 to fail, and 2 to report success without doing the work, where the
// caller honours it. A forced result is used up by the call it hits. If an operation is in both
// sets, the failure comes first and the pretence waits for the next such call.
int FakeHost::begin(FakeOp op, const std::string& path, const std::string& second) {
  ++clock_;
  const std::string operation = name_of(op);
  // The hook runs before the caller examines the nodes, so a test can change the tree in the
  // middle of a call. Host calls made by the hook itself are logged ahead of this one.
  if (beforeCall) beforeCall(operation, path);
  calls.push_back(second.empty() ? operation + " " + path : operation + " " + path + " " + second);
  if (auto it = failNext.find(op); it != failNext.end()) {
    failNext.erase(it);
    return 1;
  }
  if (auto it = pretendNext.find(op); it != pretendNext.end()) {
    pretendNext.erase(it);
    return 2;
  }
  return 0;
}

// Remembers the identity along with the path, so path_of can notice a replaced directory. There is
// no begin here: open_root and open_directory are not logged, while open_directory_path calls
// begin itself.
HostDir FakeHost::open_at(const std::string& path) {
  if (!is_directory(path)) return noHostDir;
  HostDir dir = nextHandle_++;
  open_[dir] = OpenDirectory{path, nodes_[path].identity};
  return dir;
}

HostDir FakeHost::open_root(const std::string& path) { return open_at(clean(path)); }

HostDir FakeHost::open_directory(HostDir parent, const std::string& name) {
  std::string above = path_of(parent);
  if (above.empty() || name.empty() || name.find('/') != std::string::npos) return noHostDir;
  return open_at(folded(above == "/" ? above + name : above + "/" + name));
}

// With foldsCase set, an exact match wins; otherwise the last component takes the spelling of the
// first child that matches without regard to case. The directory part is not folded. Without a
// match the path comes back unchanged, so the caller finds it missing.
std::string FakeHost::folded(const std::string& path) const {
  if (!foldsCase || nodes_.count(path)) return path;
  auto slash = path.rfind('/');
  std::string dir = slash == 0 ? "/" : path.substr(0, slash), name = path.substr(slash + 1);
  // Unsigned parameters matter: tolower is undefined for negative values other than EOF, which a
  // plain char may hold.
  auto same = [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); };
  for (const auto& child : children(dir)) {
    if (std::equal(child.begin(), child.end(), name.begin(), name.end(), same))
      return dir == "/" ? dir + child : dir + "/" + child;
  }
  return path;
}

// As a host that resolves the whole path at once: every step must be a
// directory (the fake has no links; anything else is not one).
HostDir FakeHost::open_directory_path(HostDir top, const std::vector<std::string>& names) {
  std::string path = path_of(top);
  if (path.empty() || names.empty()) return noHostDir;
  for (const auto& name : names) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      return noHostDir;
    path = folded(path == "/" ? path + name : path + "/" + name);
  }
  // Names are checked and the path is built before this, so a malformed name is refused without a
  // log entry. The directory checks come after it and see whatever beforeCall changed.
  if (begin(FakeOp::Open, path) != 0) return noHostDir;
  // Tests each prefix between the top and the last name; open_at tests the last. For top "/c" and
  // path "/c/a/b" the search starts at index 3 and checks "/c/a".
  for (std::size_t end = path.find('/', path_of(top).size() + 1); end != std::string::npos;
       end = path.find('/', end + 1))
    if (!is_directory(path.substr(0, end))) return noHostDir;
  return open_at(path);
}

void FakeHost::close_directory(HostDir dir) { open_.erase(dir); }

// Empty for a closed handle and for a directory that was erased or replaced. Erasing "/c/a" and
// adding it again gives a new identity, so the old handle stays dead. A rename keeps the handle
// alive, because it updates the open path and moves the node with its identity.
std::string FakeHost::path_of(HostDir dir) const {
  auto it = open_.find(dir);
  if (it == open_.end()) return "";
  auto node = nodes_.find(it->second.path);
  if (node == nodes_.end() || node->second.identity != it->second.identity) return "";
  return it->second.path;
}

// Where a call through a directory that is gone is logged and fails: at a
// path no entry can have.
std::string FakeHost::entry_path(HostDir dir, const std::string& name) const {
  std::string above = path_of(dir);
  if (above.empty()) return "(gone)/" + name;
  return above == "/" ? above + name : above + "/" + name;
}

int FakeHost::list_entries(HostDir dir, std::vector<HostEntry>& entries) {
  std::string d = path_of(dir);
  // A handle that no longer resolves is still logged, then fails because an empty path is no
  // directory. The caller's vector is cleared only after this check, so a failure leaves it as it
  // was. A pretended success still lists the real entries.
  if (begin(FakeOp::List, d.empty() ? "(gone)" : d) == 1 || !is_directory(d)) return -1;
  entries.clear();
  std::string prefix = d == "/" ? d : d + "/";
  for (auto& name : children(d)) entries.push_back(HostEntry{name, nodes_[prefix + name].kind});
  return 0;
}

int FakeHost::stat_path(FakeOp op, const std::string& p, HostStat& result) {
  if (begin(op, p) == 1) return -1;
  return facts_of(p, result);
}

// Does not log, so stat can log one path and look up another. A missing entry returns -1 and
// leaves the result untouched.
int FakeHost::facts_of(const std::string& p, HostStat& result) const {
  auto it = nodes_.find(p);
  if (it == nodes_.end()) return -1;
  result.kind = it->second.kind;
  result.writable = it->second.writable;
  result.changeStamp = it->second.stamp;
  result.identity = it->second.identity;
  result.size = static_cast<std::int64_t>(it->second.content.size());
  result.owner = it->second.owner;
  result.permissions = it->second.permissions;
  result.modifiedTime = it->second.modified;
  return 0;
}

int FakeHost::stat_directory(HostDir dir, HostStat& result) {
  std::string d = path_of(dir);
  return stat_path(FakeOp::Stat, d.empty() ? "(gone)" : d, result);
}

// What a test does at the start of the call may move the directory: the
// entry is looked for where the directory is then, as a descriptor finds it.
int FakeHost::stat(HostDir dir, const std::string& name, HostStat& result) {
  if (begin(FakeOp::Stat, folded(entry_path(dir, name))) == 1) return -1;
  return facts_of(folded(entry_path(dir, name)), result);
}

void FakeHost::set_owner(const std::string& path, std::uint32_t owner, std::uint32_t permissions) {
  // A missing path throws std::out_of_range here, whereas set_writable ignores it.
  Node& node = nodes_.at(clean(path));
  node.owner = owner;
  node.permissions = permissions;
}

std::int64_t FakeHost::change_tick() { return tick > 0 ? tick : 1; }
// Steps the clock, so two calls never return the same value. The result is not rounded to a tick,
// unlike directory stamps.
std::int64_t FakeHost::now_stamp() { return ++clock_; }

// A code set in failCodes stays in force for later failures; it is not used up as a failNext entry
// is.
int FakeHost::failure_code(FakeOp op) const {
  auto it = failCodes.find(op);
  return it == failCodes.end() ? dos_error::accessDenied : it->second;
}

int FakeHost::rename_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                const std::string& to) {
  std::string f = entry_path(fromDir, from), t = entry_path(toDir, to);
  int mode = begin(FakeOp::Rename, f, t);
  if (mode == 1) return failure_code(FakeOp::Rename);
  if (mode == 2) return 0;
  // The order of these checks decides which code is returned when several would apply. The last
  // one refuses to move a directory into itself, such as "/c/a" to "/c/a/b", whose parent does
  // exist.
  if (!nodes_.count(f)) return dos_error::fileNotFound;
  if (!is_directory(parent_of(t))) return dos_error::pathNotFound;
  if (nodes_.count(t)) return dos_error::fileExists;
  if (t == f || is_below(t, f)) return dos_error::accessDenied;
  // The whole subtree is taken out and put back under its new names: moving "/c/a" to "/c/b" turns
  // "/c/a/x" into "/c/b/x". Nodes are moved without going through put, so they keep their
  // identities and open handles below stay valid.
  std::map<std::string, Node> moved;
  for (auto it = nodes_.begin(); it != nodes_.end();) {
    if (it->first == f || is_below(it->first, f)) {
      moved[t + it->first.substr(f.size())] = std::move(it->second);
      it = nodes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [path, node] : moved) nodes_[path] = std::move(node);
  // An open directory goes where it was moved, as a descriptor does.
  for (auto& [handle, open] : open_) {
    if (open.path == f || is_below(open.path, f)) open.path = t + open.path.substr(f.size());
  }
  // Both parents changed, so both get a stamp; a rename within one directory sets the same stamp
  // twice.
  touch(f);
  touch(t);
  return 0;
}

int FakeHost::remove_file(HostDir dir, const std::string& name) {
  std::string p = entry_path(dir, name);
  int mode = begin(FakeOp::Remove, p);
  if (mode == 1) return failure_code(FakeOp::Remove);
  if (mode == 2) return 0;
  auto it = nodes_.find(p);
  if (it == nodes_.end()) return dos_error::fileNotFound;
  // Directories are refused here and belong to remove_directory; files and entries of kind Other
  // can go.
  if (it->second.kind == EntryKind::Directory) return dos_error::accessDenied;
  nodes_.erase(it);
  touch(p);
  return 0;
}

int FakeHost::make_directory(HostDir parent, const std::string& name) {
  std::string p = entry_path(parent, name);
  int mode = begin(FakeOp::MakeDirectory, p);
  if (mode == 1) return failure_code(FakeOp::MakeDirectory);
  if (mode == 2) return 0;
  if (p.empty() || !is_directory(parent_of(p))) return dos_error::pathNotFound;
  // The folded path is checked, so with foldsCase a new "ABC" collides with an existing "abc". The
  // new entry itself keeps the spelling it was given.
  if (nodes_.count(folded(p))) return dos_error::fileExists;
  put(p, Node{EntryKind::Directory, "", true, 0, 0});
  return 0;
}

int FakeHost::remove_directory(HostDir parent, const std::string& name) {
  std::string p = entry_path(parent, name);
  int mode = begin(FakeOp::RemoveDirectory, p);
  if (mode == 1) return failure_code(FakeOp::RemoveDirectory);
  if (mode == 2) return 0;
  auto it = nodes_.find(p);
  if (it == nodes_.end()) return dos_error::fileNotFound;
  if (it->second.kind != EntryKind::Directory) return dos_error::pathNotFound;
  if (!children(p).empty()) return dos_error::directoryNotEmpty;
  nodes_.erase(it);
  touch(p);
  return 0;
}

// Nothing is really flushed: the call succeeds if the entry exists, and a pretended success does
// not even need that.
int FakeHost::sync_path(const std::string& p) {
  int mode = begin(FakeOp::Sync, p);
  if (mode == 1) return failure_code(FakeOp::Sync);
  return mode == 2 || nodes_.count(p) ? 0 : dos_error::fileNotFound;
}

// The fake's directories are always readable: a flush of one never needs this.
int FakeHost::sync_file_system(HostDir, const std::string&) { return -1; }

int FakeHost::sync(HostDir dir, const std::string& name) {
  return sync_path(entry_path(dir, name));
}

int FakeHost::sync_directory(HostDir dir) {
  std::string d = path_of(dir);
  return sync_path(d.empty() ? "(gone)" : d);
}

// Results are errno values, not the DOS codes that rename and remove return, and failCodes is not
// consulted.
int FakeHost::copy_file_no_replace(HostDir fromDir, const std::string& from, HostDir toDir,
                                   const std::string& to) {
  std::string f = entry_path(fromDir, from), t = entry_path(toDir, to);
  int mode = begin(FakeOp::Copy, f, t);
  if (mode == 1) return EIO;
  if (mode == 2) return 0;
  auto it = nodes_.find(f);
  if (it == nodes_.end()) return ENOENT;
  if (it->second.kind != EntryKind::File) return EISDIR;
  if (nodes_.count(t)) return EEXIST;
  if (!is_directory(parent_of(t))) return ENOENT;
  note_read(it->second);
  // The copy is writable whatever the source was and gets an identity of its own from put. The
  // modified time is carried over from the source.
  Node copy{EntryKind::File, it->second.content, true, 0, 0};
  copy.modified = it->second.modified;
  put(t, copy);
  return 0;
}

// Counts are kept by identity, so they follow a file through a rename. The storage count rises
// only when the content was not cached; the read then marks it cached, so a second read adds
// nothing there until drop_cached_pages.
void FakeHost::note_read(Node& node) {
  ++reads[node.identity];
  if (!node.cached) ++readsFromStorage[node.identity];
  node.cached = true;
}

// A result of -1 means either that the contents differ or that they could not be compared. Both
// files count as read before the comparison.
int FakeHost::same_contents(HostDir firstDir, const std::string& first, HostDir secondDir,
                            const std::string& second) {
  auto a = nodes_.find(entry_path(firstDir, first)), b = nodes_.find(entry_path(secondDir, second));
  if (a == nodes_.end() || b == nodes_.end()) return -1;
  if (a->second.kind != EntryKind::File || b->second.kind != EntryKind::File) return -1;
  note_read(a->second);
  note_read(b->second);
  return a->second.content == b->second.content ? 0 : -1;
}

void FakeHost::drop_cached_pages(HostDir dir, const std::string& name) {
  auto it = nodes_.find(entry_path(dir, name));
  if (it != nodes_.end()) it->second.cached = false;
}

int FakeHost::read_file(HostDir dir, const std::string& name, std::string& bytes) {
  auto it = nodes_.find(entry_path(dir, name));
  if (it == nodes_.end() || it->second.kind != EntryKind::File) return -1;
  note_read(it->second);
  bytes = it->second.content;
  return 0;
}

int FakeHost::read_part(HostDir dir, const std::string& name, std::uint64_t offset,
                        std::size_t length, std::string& bytes) {
  auto it = nodes_.find(entry_path(dir, name));
  if (it == nodes_.end() || it->second.kind != EntryKind::File) return -1;
  const std::string& content = it->second.content;
  // An offset at or past the end succeeds with no bytes; without the test, substr would throw for
  // an offset beyond the end. A length that runs over is cut short: offset 4 and length 10 in
  // "abcdef" give "ef". Unlike read_file, this does not count as a read.
  bytes = offset < content.size() ? content.substr(offset, length) : std::string();
  return 0;
}

namespace {

// Works through two callbacks from open_append, so it needs no access to the host's nodes.
class FakeAppendFile : public AppendFile {
 public:
  FakeAppendFile(std::function<int(std::string_view)> add, std::function<bool()> empty)
      : add_(std::move(add)), empty_(std::move(empty)) {}
  int append(std::string_view text) override { return add_(text); }
  // Returns 1 when nothing was added because the file has content. A file that is gone also gives
  // 1, since the callback reports it as not empty.
  int append_if_empty(std::string_view first) override { return empty_() ? add_(first) : 1; }

 private:
  std::function<int(std::string_view)> add_;
  std::function<bool()> empty_;
};

}  // namespace

// Creates a missing file when its directory exists. The callbacks hold the path, not the node:
// each append looks the file up again, returns -1 if nothing is there, and reaches a new file put
// at the same path. They also hold the host's pointer, so the returned object must not outlive the
// host.
std::unique_ptr<AppendFile> FakeHost::open_append(HostDir dir, const std::string& name) {
  std::string p = entry_path(dir, name);
  if (!nodes_.count(p)) {
    if (!is_directory(parent_of(p))) return nullptr;
    put(p, Node{EntryKind::File, "", true, 0, 0});
  }
  if (nodes_[p].kind != EntryKind::File) return nullptr;
  return std::make_unique<FakeAppendFile>(
      [this, p](std::string_view text) {
        auto it = nodes_.find(p);
        if (it == nodes_.end()) return -1;
        it->second.content.append(text);
        return 0;
      },
      [this, p] {
        auto it = nodes_.find(p);
        return it != nodes_.end() && it->second.content.empty();
      });
}

HostDate FakeHost::local_date() { return date_; }

// The fake has one date, whatever the time.
HostDate FakeHost::local_date_at(std::int64_t) { return date_; }

// An unset variable gives nullopt, which differs from one set to an empty value.
std::optional<std::string> FakeHost::environment(const std::string& name) {
  auto it = environment_.find(name);
  if (it == environment_.end()) return std::nullopt;
  return it->second;
}

std::string FakeHost::drive_mapping_problem() { return {}; }

std::string FakeHost::working_directory() { return workingDirectory_; }

std::optional<std::string> FakeHost::drive_root(char letter) {
  auto it = drives_.find(letter);
  if (it == drives_.end()) return std::nullopt;
  return it->second;
}

std::string FakeHost::program_directory() { return programDirectory_; }

bool FakeHost::is_runnable(const std::string& path) { return runnable_.count(clean(path)) != 0; }

// Depends on the content alone, so corrupt_file can change it while a rename does not. It is not
// counted as a read.
std::optional<std::uint64_t> FakeHost::file_fingerprint(const std::string& path) {
  auto it = nodes_.find(clean(path));
  if (it == nodes_.end() || it->second.kind != EntryKind::File) return std::nullopt;
  Fingerprint print;
  print.add(it->second.content);
  return print.value();
}

// The arguments are joined with spaces just for the log; onRun receives them separately. A
// pretended success skips onRun, and with no onRun set the run fails with -1.
int FakeHost::run_program(const std::string& path, const std::vector<std::string>& args) {
  std::string joined;
  for (const auto& arg : args) joined += (joined.empty() ? "" : " ") + arg;
  int mode = begin(FakeOp::Run, path, joined);
  if (mode == 2) return 0;
  if (mode == 1 || !onRun) return -1;
  return onRun(path, args);
}

}  // namespace platform
