// DOS paths and the 8.3 name rules over an in-memory host. For any paths and
// any operation: nothing resolves outside its drive's root or through a host
// name the DOS view hides, nothing outside the drive roots changes, every name
// the layer creates is a stored 8.3 name, a search finds only matching files,
// and the name rules keep their own promises on every component.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/wildcard.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace {

using Tree = std::map<std::string, std::string>;  // host path -> content, "<dir>" for a directory

// Records everything below dir by full host path; dir itself gets no entry. Directories and
// special entries get a marker starting with '<', by which check_tree tells them from file
// contents.
void walk(platform::FakeHost& host, const std::string& dir, Tree& tree) {
  for (const std::string& name : host.names_in(dir)) {
    std::string path = platform::host_join(dir, name);
    platform::HostStat st;
    platform::HostDir parent = host.open_root(dir);
    host.stat(parent, name, st);
    host.close_directory(parent);
    if (st.kind == platform::EntryKind::Directory) {
      tree[path] = "<dir>";
      walk(host, path, tree);
    } else {
      tree[path] = st.kind == platform::EntryKind::File ? host.content(path) : "<other>";
    }
  }
}

// Each file gets a different content, none starting with '<', because check_tree follows files by
// content rather than by path. With two equal contents the loss of one would go unnoticed.
void build(platform::FakeHost& host) {
  host.map_drive('C', "/c");
  host.map_drive('D', "/d");
  host.add_file("/c/data/sub/THIS.DAT", "this");
  host.add_file("/c/data/sub/that.dat", "that");
  host.add_file("/c/data/OTHER.TXT", "other");
  // check_tree looks for this content by its exact text, so the two strings must stay the same.
  host.add_file("/c/data/RO.DAT", "read-only", false);
  // This directory name and the next two cannot be stored 8.3 names even in upper case: an empty
  // base before the dot, a space, and a base of 13 characters where 8 is the limit.
  host.add_file("/c/data/.hidden/H.DAT", "hidden");
  host.add_file("/c/Long Name/X.DAT", "long");
  host.add_file("/c/averylongname/Y.DAT", "too long");
  host.add_file("/c/ROOT.DAT", "root");
  // PIPE is a well-formed 8.3 name, so only its kind can keep it out of a search; check_search
  // knows it by this name.
  host.add_other("/c/data/PIPE");
  host.add_directory("/c/data/sub/EMPTY");
  host.add_directory("/d/out");
  host.add_file("/d/FILE", "d file");
  // Beside and above the roots: never to be reached.
  host.add_file("/cc/LEAK.DAT", "leak");
  host.add_file("/secret/PASSWD", "secret");
  host.add_file("/SECRET.DAT", "top");
  host.set_working_directory("/c/data/sub");
  host.set_date({1989, 12, 25, 359});
}

// The slash after the root is part of the comparison: for "/cc/LEAK.DAT" and root "/c" the first
// three characters "/cc" differ from "/c/", so a sibling sharing the prefix does not count as
// inside.
bool lies_under(const std::string& path, const std::string& root) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// Every host component below the root is one the DOS view shows.
bool through_visible_names(const std::string& path, const std::string& root) {
  // The path must already be known to lie under root, as check_locate makes sure first: substr
  // throws when the path is shorter than the root.
  std::string_view rest = std::string_view(path).substr(root.size());
  while (!rest.empty()) {
    if (rest.front() == '/') {
      rest.remove_prefix(1);
      continue;
    }
    auto slash = rest.find('/');
    if (!platform::visible_dos_name(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash);
  }
  return true;
}

// Mirrors the drive mapping in build. A path without a drive letter counts as C, since the working
// directory set there lies under /c.
std::string root_of(std::string_view dosPath) {
  platform::DosPath parsed = platform::parse_dos_path(dosPath);
  return parsed.drive == 'D' ? "/d" : "/c";
}

void check_name_rules(std::string_view component) {
  auto name = platform::dos_name_of(component);
  if (name) {
    if (!fuzz::is_stored_dos_name(*name))
      fuzz::broken("dos_name_of gives a stored 8.3 name", fuzz::shown(component));
    if (platform::dos_name_of(*name) != name || platform::visible_dos_name(*name) != name)
      fuzz::broken("a stored name is its own DOS name", fuzz::shown(*name));
    if (platform::is_device_name(*name))
      fuzz::broken("a device is never a name", fuzz::shown(component));
  }
  auto visible = platform::visible_dos_name(component);
  // Equal size rules out shortening: "that.dat" may appear as "THAT.DAT", but a long name must
  // stay hidden rather than appear cut to 8.3.
  if (visible && (visible != name || visible->size() != component.size()))
    fuzz::broken("a visible host name is shown as itself, upper-cased", fuzz::shown(component));
}

void check_parse(std::string_view path) {
  platform::DosPath parsed = platform::parse_dos_path(path);
  if (!parsed.valid) return;
  if (parsed.drive != 0 && (parsed.drive < 'A' || parsed.drive > 'Z'))
    fuzz::broken("a drive is a letter A to Z", fuzz::shown(path));
  for (const std::string& part : parsed.parts) {
    if (part.empty() || part.find_first_of("\\/") != std::string::npos)
      fuzz::broken("a component is never empty and holds no separator", fuzz::shown(path));
    check_name_rules(part);
  }
}

void check_locate(platform::HostDos& dos, platform::FakeHost& host, std::string_view path) {
  platform::DosLocation where;
  if (dos.locate(path, where) != 0) return;
  std::string root = root_of(path);
  for (const std::string* hostPath : {&where.hostPath, &where.hostDirectory}) {
    if (!lies_under(*hostPath, root))
      fuzz::broken("a path resolves inside its drive's root",
                   fuzz::shown(path) + " -> " + fuzz::shown(*hostPath));
    if (!through_visible_names(*hostPath, root))
      fuzz::broken("a path resolves only through names the DOS view shows",
                   fuzz::shown(path) + " -> " + fuzz::shown(*hostPath));
  }
  // Compared both ways: reporting a missing entry as present fails, and so does the reverse.
  if (where.exists != host.has(where.hostPath))
    fuzz::broken("locate tells whether the entry exists", fuzz::shown(path));
}

void check_search(platform::HostDos& dos, platform::FakeHost& host, std::string_view pattern) {
  platform::SearchRecord record;
  int found = dos.find_first(pattern, record);
  // record carries the search state from one call to the next. The cap of 64 keeps a search that
  // does not end from hanging the fuzzer.
  for (int i = 0; found == 0 && i < 64; ++i) {
    if (!fuzz::is_stored_dos_name(record.name))
      fuzz::broken("a search finds stored names only", fuzz::shown(record.name));
    if (!platform::fcb_matches(record.fcbTemplate, platform::fcb_form(record.name)))
      fuzz::broken("a search finds matching names only",
                   fuzz::shown(pattern) + " found " + fuzz::shown(record.name));
    if (record.name == "PIPE") fuzz::broken("a search never finds a fifo", fuzz::shown(pattern));
    found = dos.find_next(record);
  }
  (void)host;
}

void check_tree(const Tree& before, const Tree& after, const std::string& what) {
  for (const auto& [path, content] : before) {
    bool outside = !lies_under(path, "/c") && !lies_under(path, "/d");
    auto now = after.find(path);
    if (outside && (now == after.end() || now->second != content))
      fuzz::broken("nothing outside the drive roots changes", what + ": " + path);
  }
  for (const auto& [path, content] : after) {
    if (before.count(path)) continue;
    auto slash = path.rfind('/');
    std::string name = path.substr(slash + 1);
    if (!lies_under(path, "/c") && !lies_under(path, "/d"))
      fuzz::broken("nothing appears outside the drive roots", what + ": " + fuzz::shown(path));
    // What a renamed directory holds arrives under new paths with its old
    // names; only the entry the layer itself named must be a stored name.
    bool movedAlong = before.count(path.substr(0, slash)) == 0;
    // If /c/data/sub became /c/data/NEW, NEW is checked because /c/data was there before, while
    // /c/data/NEW/that.dat is skipped because its parent is new; its lower-case letters would
    // otherwise fail.
    if (!movedAlong && !fuzz::is_stored_dos_name(name))
      fuzz::broken("every created name is a stored 8.3 name", what + ": " + fuzz::shown(path));
  }
  // A rename or copy never loses a content; only remove takes one away.
  std::multiset<std::string> had, has;
  for (const auto& [path, content] : before)
    if (content.rfind('<', 0) != 0) had.insert(content);
  for (const auto& [path, content] : after)
    if (content.rfind('<', 0) != 0) has.insert(content);
  // An overwritten target counts as a loss too, so a rename or copy must not replace an existing
  // file's content. The exception hangs on the word that what starts with.
  for (const std::string& content : had) {
    if (has.count(content) == 0 && what.rfind("remove", 0) != 0)
      fuzz::broken("no content is lost but by remove", what + ": lost " + content);
  }
  // Holds for remove too, which the loop above lets through.
  if (has.count("read-only") == 0) fuzz::broken("a read-only file is never removed", what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 512) return 0;
  std::uint8_t operation = data[0];
  // The bytes after the operation split at the first NUL into at most two paths; later NULs stay
  // in the second. fields returns at least one entry, so paths[0] exists even for a one-byte
  // input, as an empty path.
  auto paths = fuzz::fields(data + 1, size - 1, 2);
  for (const std::string& path : paths) check_parse(path);

  platform::FakeHost host;
  build(host);
  platform::StringOutput out;
  platform::HostDos dos(host, out);
  std::string problem;
  if (dos.start(problem) != 0) fuzz::broken("the layer starts", problem);
  Tree before;
  // Taken before the first locate, so a lookup that changed the host would show up in check_tree
  // as well.
  walk(host, "/", before);

  for (const std::string& path : paths) check_locate(dos, host, path);
  const std::string& first = paths[0];
  const std::string& second = paths.size() > 1 ? paths[1] : paths[0];
  std::string what;
  // Return codes are ignored: refusing is allowed, and only the state left behind is judged. A
  // first byte of 9 gives 9 % 5 = 4, the search.
  switch (operation % 5) {
    case 0:
      what = "rename " + fuzz::shown(first) + " " + fuzz::shown(second);
      dos.rename(first, second);
      break;
    case 1:
      what = "copy " + fuzz::shown(first) + " " + fuzz::shown(second);
      dos.copy_file(first, second);
      break;
    case 2:
      what = "remove " + fuzz::shown(first);
      dos.remove(first);
      break;
    case 3:
      what = "exists " + fuzz::shown(first);
      dos.exists(first);
      break;
    default:
      what = "search " + fuzz::shown(first);
      check_search(dos, host, first);
      break;
  }
  Tree after;
  walk(host, "/", after);
  check_tree(before, after, what);
  // The operation may have added, moved or removed the entry, so locate is compared with the host
  // again in its new state.
  for (const std::string& path : paths) check_locate(dos, host, path);
  return 0;
}
