// Host entries that a DOS program must not be fooled by: names holding shell
// and interpreter metacharacters, blanks, newlines, control and non-ASCII
// bytes, names too long for 8.3, names that fold onto one DOS name, symbolic
// links of every sort, fifos and devices; and patterns and -p paths that
// climb with "..". No name runs a command or hangs the program, and only
// valid DOS names of ordinary files that the pattern matches are touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness.h"

// Without the Windows end-to-end target there is nothing to skip.
#ifndef VORNIKAT_REQUIRE_POSIX_HOST
#define VORNIKAT_REQUIRE_POSIX_HOST(why)
#endif

namespace e2e {
namespace {

constexpr const char* posixOnly = "host names and entries only a POSIX file system holds";

namespace fs = std::filesystem;

enum class Kind { File, Link, Fifo, Device, Directory };

struct Entry {
  std::string name;  // the host name in c/data
  Kind kind;
  std::string target;  // what a link points to
  bool seen;           // a valid DOS name of an ordinary file, so the run handles it
  bool plain;          // seen, and safe to hand to the interpreter as it is
};

std::vector<Entry> hostile_entries() {
  std::vector<Entry> entries = {
      // Seen: the program must handle these, and nothing in them may act.
      {"THIS.DAT", Kind::File, "", true, true},
      {"x.dat", Kind::File, "", true, true},
      {"-S.DAT", Kind::File, "", true, true},
      {"\xe9T\xe9.DAT", Kind::File, "", true, true},
      // cmd.exe expands !VAR! even in quotes: the Windows build refuses to copy it.
      {"!{}~#@.DAT", Kind::File, "", true, !windows_target()},
      {"(X).DAT", Kind::File, "", true, false},
      {"LINK.DAT", Kind::Link, "../KEEP/TARGET.TXT", true, true},
      // Fold onto THIS.DAT: kept aside while THIS.DAT holds the DOS name, and
      // seen, one at a time, once it is free again, like a file that arrives
      // in the directory (whether this walk still finds it depends on the slot).
      {"this.dat", Kind::File, "", true, false},
      {"This.Dat", Kind::File, "", true, false},
      {"%PATH%.DAT", Kind::File, "", true, false},
      {"A&CANARY.DAT", Kind::File, "", true, false},
      {"`CANARY`.DAT", Kind::File, "", true, false},
      {"A'B.DAT", Kind::File, "", true, false},
      {"A^B.DAT", Kind::File, "", true, false},
      // Not DOS names, or not ordinary files: never touched.
      {"A;CANARY.DAT", Kind::File, "", false, false},
      {"$(CANARY).DAT", Kind::File, "", false, false},
      {"A|CANARY.DAT", Kind::File, "", false, false},
      {"A>CANARY.DAT", Kind::File, "", false, false},
      {"A<B.DAT", Kind::File, "", false, false},
      {"A B.DAT", Kind::File, "", false, false},
      {"NL\n.DAT", Kind::File, "", false, false},
      {"\x01CTRL.DAT", Kind::File, "", false, false},
      {"A*.DAT", Kind::File, "", false, false},
      {"A?.DAT", Kind::File, "", false, false},
      {"A\\B.DAT", Kind::File, "", false, false},
      {"C:X.DAT", Kind::File, "", false, false},
      {"X..DAT", Kind::File, "", false, false},
      {"A\"B.DAT", Kind::File, "", false, false},
      {std::string(250, 'L') + ".DAT", Kind::File, "", false, false},
      {"LONGNAME9.DAT", Kind::File, "", false, false},
      {"A.DATX", Kind::File, "", false, false},
      {".HID.DAT", Kind::File, "", false, false},
      {"CON", Kind::File, "", false, false},
      {"NUL.DAT", Kind::File, "", false, false},
      {"aux.txt", Kind::File, "", false, false},
      {"DIRLINK.DAT", Kind::Link, "../KEEP", false, false},
      {"DANGLE.DAT", Kind::Link, "NOWHERE.DAT", false, false},
      {"LOOP.DAT", Kind::Link, "LOOP.DAT", false, false},
      {"FIFO.DAT", Kind::Fifo, "", false, false},
      {"SUB.DAT", Kind::Directory, "", false, false},
  };
  // Only root may make a device node.
  if (geteuid() == 0) entries.push_back({"DEV.DAT", Kind::Device, "", false, false});
  // Windows file systems have no fifos or device nodes, and their links are
  // reparse points: Wine shows POSIX ones as the files they lead to, or as
  // plain files, which no Windows system holds.
  if (windows_target())
    std::erase_if(entries,
                  [](const Entry& e) { return e.kind != Kind::File && e.kind != Kind::Directory; });
  return entries;
}

std::string content_of(const std::string& name) { return "the content of " + name + "\n"; }

// What a host entry is, to tell that it was not touched.
std::string host_state(const Tree& tree, const std::string& relative) {
  std::string path = tree.path(relative);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "<missing>";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISFIFO(st.st_mode)) return "<fifo>";
  if (S_ISCHR(st.st_mode)) return "<device>";
  if (S_ISDIR(st.st_mode)) return "<dir> holding " + tree.read(relative + "/IN.DAT");
  return tree.read(relative);
}

std::string state_of(const Tree& tree, const Entry& e) {
  return host_state(tree, "c/data/" + e.name);
}

void make_entries(const Tree& tree, const std::vector<Entry>& entries) {
  tree.file("c/KEEP/TARGET.TXT", "the link's target\n");
  for (const Entry& e : entries) {
    std::string relative = "c/data/" + e.name;
    switch (e.kind) {
      case Kind::File:
        tree.file(relative, content_of(e.name));
        break;
      case Kind::Link:
        tree.directory("c/data");
        tree.symlink(relative, e.target);
        break;
      case Kind::Fifo:
        tree.fifo(relative);
        break;
      case Kind::Device:
        if (mknod(tree.path(relative).c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
          ADD_FAILURE() << "mknod " << relative;
        break;
      case Kind::Directory:
        tree.file(relative + "/IN.DAT", content_of(e.name));
        break;
    }
  }
}

// Programs named CANARY along PATH that leave a mark when anything runs them.
void plant_canaries(const Tree& tree) {
  for (const char* name : {"bin/CANARY", "bin/canary"}) {
    std::string path = tree.path(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\ntouch " << tree.path("RAN") << "\n";
    chmod(path.c_str(), 0755);
  }
}

std::map<std::string, std::string> outside_drives(const Tree& tree) {
  std::map<std::string, std::string> result;
  for (const auto& [path, content] : tree.snapshot())
    if (path.rfind("c/", 0) != 0 && path.rfind("d/", 0) != 0 && path != "c" && path != "d")
      result[path] = content;
  return result;
}

TEST(HostileNames, RunNothingHangNothingAndTouchOnlyOrdinaryDosNames) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Mode {
    const char* description;
    std::vector<std::string> args;
    bool sourceRemains;
  };
  const Mode modes[] = {
      {"renames in place", {"*.*", "-s", "-v"}, false},
      {"copies into another directory", {"*.*", "-s", "-c", "-v", "-p:\\OUT"}, true},
      {"moves to another drive", {"*.*", "-s", "-v", "-p:D:\\OUT"}, false},
  };
  const std::vector<Entry> entries = hostile_entries();
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.description);
    Tree tree;
    make_entries(tree, entries);
    tree.directory("c/OUT");
    tree.directory("d/OUT");
    plant_canaries(tree);
    std::map<std::string, std::string> before;
    for (const Entry& e : entries) before[e.name] = state_of(tree, e);
    auto outsideBefore = outside_drives(tree);

    RunSpec spec{.args = mode.args, .cwd = "c/data"};
    spec.env["PATH"] = tree.path("bin") + ":/usr/bin:/bin";
    spec.timeout = std::chrono::milliseconds(20000);
    RunResult r = tree.run(spec);
    EXPECT_FALSE(r.timedOut) << "the run hung";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(tree.exists("RAN")) << "a name ran a command:\n" << r.out;
    EXPECT_EQ(outside_drives(tree), outsideBefore);
    EXPECT_EQ(tree.read("c/KEEP/TARGET.TXT"), "the link's target\n");

    std::multiset<std::string> contents;
    for (const auto& [path, content] : tree.snapshot()) contents.insert(content);
    for (const Entry& e : entries) {
      SCOPED_TRACE(fs::path(e.name).string());
      if (!e.seen) {
        EXPECT_EQ(state_of(tree, e), before[e.name]) << r.out;
        continue;
      }
      std::string content = e.kind == Kind::Link ? "the link's target\n" : content_of(e.name);
      EXPECT_GE(contents.count(content), 1u) << "lost:\n" << r.out;
      if (e.plain) {
        EXPECT_EQ(tree.exists("c/data/" + e.name), mode.sourceRemains) << r.out;
      }
    }
  }
}

TEST(HostileNames, NeverReachAboveADriveRoot) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"a pattern climbing past the root", {"..\\..\\..\\*.*", "-s"}},
      {"a pattern climbing from the root", {"\\..\\*.*", "-s"}},
      {"forward slashes", {"../../../*.*", "-s"}},
      {"another drive's relative path", {"D:..\\..\\*.*", "-s", "-p:C:\\"}},
      {"a destination climbing past the root", {"*.DAT", "-s", "-p:..\\..\\..\\"}},
      {"a copy to a destination climbing past the root", {"*.DAT", "-s", "-c", "-p:\\..\\..\\"}},
      {"a move to another drive climbing past its root", {"*.DAT", "-s", "-p:D:\\..\\..\\"}},
      {"a template climbing past the root", {"*.DAT", "-f:[..\\..\\..\\X]", "-c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("KEEP.DAT", "above the drives\n");
    tree.file("c/data/THIS.DAT", "this\n");
    tree.file("d/DFILE.DAT", "d\n");
    auto before = outside_drives(tree);
    RunResult r = tree.run({.args = c.args, .cwd = "c/data"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(outside_drives(tree), before) << r.out;
    // Whatever happened, both contents are still within the drives.
    std::multiset<std::string> contents;
    for (const auto& [path, content] : tree.snapshot()) contents.insert(content);
    EXPECT_GE(contents.count("this\n"), 1u) << r.out;
    EXPECT_GE(contents.count("d\n"), 1u) << r.out;
  }
}

// A host name in another case holds its DOS name: it is never replaced.
TEST(HostileNames, NeverReplaceANameHeldInAnotherCase) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::vector<std::string> args;
    const char* taken;    // host path of the name in another case
    const char* arrived;  // where the file lands, or nullptr when refused
  };
  const Case cases[] = {
      {"a rename skips the taken number",
       {"THIS.DAT", "-s", "-p:\\OUT"},
       "c/OUT/this.000",
       "c/OUT/THIS.001"},
      {"a copy to another drive skips it",
       {"THIS.DAT", "-s", "-c", "-p:D:\\OUT"},
       "d/OUT/This.000",
       "d/OUT/THIS.001"},
      {"a template naming it renames nothing",
       {"THIS.DAT", "-f:[OUT\\THIS.000]"},
       "c/OUT/this.000",
       nullptr},
      {"a template naming it copies nothing",
       {"THIS.DAT", "-f:[D:\\OUT\\THIS.000]", "-c"},
       "d/OUT/tHIS.000",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "new\n");
    tree.directory("c/OUT");
    tree.file(c.taken, "taken\n");
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(tree.read(c.taken), "taken\n") << r.out;
    if (c.arrived) {
      EXPECT_EQ(tree.read(c.arrived), "new\n") << r.out;
    } else {
      EXPECT_EQ(tree.read("c/THIS.DAT"), "new\n") << r.out;
    }
  }
}

// An entry the DOS view hides (a fifo, a link to a directory, a dangling
// link) under the name a file would get: the run neither hangs on it nor
// replaces it, and keeps the file.
TEST(HostileNames, NeverReplaceAHiddenEntryUnderTheNewName) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string blocked;  // host path of the hidden entry
    Kind kind;
  };
  const Case cases[] = {
      {"a rename onto a fifo", {"THIS.DAT", "-s", "-p:\\OUT"}, "c/OUT/THIS.000", Kind::Fifo},
      {"a copy onto a fifo", {"THIS.DAT", "-s", "-c", "-p:D:\\OUT"}, "d/OUT/THIS.000", Kind::Fifo},
      {"a move onto a dangling link",
       {"THIS.DAT", "-s", "-p:D:\\OUT"},
       "d/OUT/THIS.000",
       Kind::Link},
      {"a rename onto a link to a directory",
       {"THIS.DAT", "-s", "-p:\\OUT"},
       "c/OUT/THIS.000",
       Kind::Directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "new\n");
    tree.directory("c/OUT");
    tree.directory("d/OUT");
    tree.directory("c/KEEP");
    if (c.kind == Kind::Fifo) tree.fifo(c.blocked);
    if (c.kind == Kind::Link) tree.symlink(c.blocked, "NOWHERE.DAT");
    if (c.kind == Kind::Directory) tree.symlink(c.blocked, "../KEEP");
    std::string before = host_state(tree, c.blocked);
    RunSpec spec{.args = c.args};
    spec.timeout = std::chrono::milliseconds(20000);
    RunResult r = tree.run(spec);
    EXPECT_FALSE(r.timedOut) << "the run hung";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(host_state(tree, c.blocked), before) << r.out;
    std::multiset<std::string> contents;
    for (const auto& [path, content] : tree.snapshot()) contents.insert(content);
    EXPECT_GE(contents.count("new\n"), 1u) << r.out;
  }
}

}  // namespace
}  // namespace e2e
