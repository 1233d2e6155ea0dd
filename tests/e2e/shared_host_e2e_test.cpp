// A move on a host shared with others: the source goes only when its copy
// is the same file (size, time, owner, mode) and the source did not change
// meanwhile; owner, mode, ACLs, extended attributes and holes survive; a
// broken output or a signal never leaves a file half-moved; a destination on
// another file system, a drive variable naming no directory and a folder
// that can be written but not listed are each handled as what they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

#ifndef VORNIKAT_REQUIRE_POSIX_HOST
#define VORNIKAT_REQUIRE_POSIX_HOST(why)
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* posixOnly = "POSIX owners, modes, signals and stand-in interpreters";
constexpr const char* copied = "        1 File(s) copied\n";

std::string single_quoted(const std::string& text) { return "'" + text + "'"; }

// A shell script at the tree's root, run with the tree's root as `root`.
std::string script(const Tree& tree, const std::string& name, const std::string& body) {
  std::string path = tree.path(name);
  std::ofstream(path) << "#!/bin/sh\nroot=" << single_quoted(tree.root()) << "\n"
                      << "real=" << single_quoted(VORNIKAT_INTERPRETER) << "\n"
                      << body << "\n";
  chmod(path.c_str(), 0755);
  return path;
}

std::size_t size_from_environment(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value ? static_cast<std::size_t>(std::stoul(value)) : fallback;
}

// A file of real data (no holes), written in pieces of a megabyte.
void write_data_file(const std::string& path, std::size_t megabytes) {
  std::string piece(std::size_t{1} << 20, 'x');
  piece.back() = '\n';
  std::ofstream file(path, std::ios::binary);
  for (std::size_t i = 0; i < megabytes; ++i) file.write(piece.data(), piece.size());
}

std::string command_output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, got);
  pclose(pipe);
  return text;
}

// Every host name in a folder, hidden ones included.
std::set<std::string> all_names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The interpreter says it copied, but the copy is not the source, or the
// source changed or was replaced once copied: the source stays, with the
// reason and W012. A copy that is not its unchanged source goes again, so a
// rerun makes no second one; a copy of a source that changed or was replaced
// stays, as it may be all that is left of the file as it was.
TEST(MoveChecksItsCopy, KeepsTheSourceWhenTheCopyIsNotWhatIsDeleted) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::string interpreter;  // the stand-in's shell commands
    std::string output;
    std::string sourceAfter;
    bool copyStays = true;
  } cases[] = {
      {"an interpreter that reports success and leaves an empty file",
       ": > \"$root/d/LOG.000\"; exit 0",
       "LOG.DAT was copied to D:\\LOG.000, but the sizes differ: the source is kept.\n"
       "The copy D:\\LOG.000 is removed again.\n",
       "one\ntwo\n", false},
      {"a line appended to the source once it was copied",
       "\"$real\" \"$@\"; s=$?; echo three >> \"$root/c/LOG.DAT\"; exit $s",
       std::string(copied) +
           "LOG.DAT changed while it was copied to D:\\LOG.000: the source is kept.\n",
       "one\ntwo\nthree\n"},
      {"the source replaced by a file of the same content once it was copied",
       "\"$real\" \"$@\"; s=$?; cd \"$root/c\" && cp -p LOG.DAT NEW && mv NEW LOG.DAT; exit $s",
       std::string(copied) +
           "LOG.DAT is no longer the file that was copied to D:\\LOG.000: the source is kept.\n",
       "one\ntwo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/LOG.DAT", "one\ntwo\n");
    RunSpec spec{.args = {"LOG.DAT", "-s", "-v", "-p:D:\\"}};
    spec.env["COMSPEC"] = script(tree, "stand-in.sh", c.interpreter);
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, c.output + "W012:- LOG.DAT is kept; no delete was tried\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read("c/LOG.DAT"), c.sourceAfter);
    EXPECT_EQ(tree.exists("d/LOG.000"), c.copyStays);
  }
}

// A log written line by line (opened by name for each line, as a logger
// does) while it is moved: every line is afterwards in the source, which the
// move keeps, because the interpreter's copy saw the source change under it.
TEST(MoveChecksItsCopy, AFileAppendedDuringItsMoveLosesNoLine) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.directory("c");
  std::string log = tree.path("c/LOG.DAT");
  std::size_t megabytes = size_from_environment("VORNIKAT_APPEND_MB", 64);
  write_data_file(log, megabytes);
  std::atomic<bool> done{false};
  std::atomic<int> written{0};
  std::thread logger([&] {
    for (int line = 0; !done; ++line) {
      int fd = open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      std::string text = "line " + std::to_string(line) + "\n";
      if (fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()))
        written = line + 1;
      if (fd >= 0) close(fd);
      usleep(200);
    }
  });
  usleep(2000);
  RunResult r = tree.run({.args = {"LOG.DAT", "-s", "-v", "-p:D:\\"}});
  done = true;
  logger.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Processed"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.find("E009:- Copy of LOG.DAT to D:\\LOG.000 failed.") != std::string::npos ||
              r.out.find("W012:- LOG.DAT is kept; no delete was tried") != std::string::npos)
      << r.out;
  ASSERT_TRUE(tree.exists("c/LOG.DAT"));
  std::string kept = tree.read("c/LOG.DAT");
  for (int line = 0; line < written; ++line)
    ASSERT_NE(kept.find("line " + std::to_string(line) + "\n", megabytes << 20), std::string::npos)
        << line;
}

struct KeptFile {
  const char* name;
  mode_t mode;
  bool sparse = false;
  bool acl = false;
  bool attribute = false;
};

std::string acl_text(const std::string& path) {
  return command_output("getfacl --omit-header --numeric " + single_quoted(path) + " 2>&1");
}

std::string attribute_of(const std::string& path) {
  char value[64] = {};
  ssize_t got = getxattr(path.c_str(), "user.note", value, sizeof value - 1);
  return got < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(got));
}

// Makes one file of the table; false when the host cannot give it its ACL or attribute.
bool make_kept_file(const Tree& tree, const KeptFile& f, std::size_t sparseMegabytes) {
  std::string path = tree.path(std::string("c/") + f.name);
  tree.file(std::string("c/") + f.name, "head\n");
  if (f.sparse) {
    off_t size = static_cast<off_t>(sparseMegabytes) << 20;
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || pwrite(fd, "tail\n", 5, size - 5) != 5) return false;
    close(fd);
  }
  chmod(path.c_str(), f.mode);
  if (f.acl && std::system(("setfacl -m u:12345:rw " + single_quoted(path)).c_str()) != 0)
    return false;
  if (f.attribute && setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0) return false;
  return true;
}

// What cp -a keeps, a move to another drive keeps: the exact mode (not
// filtered by the umask), ACLs, extended attributes, the holes of a sparse
// file, and as root the owner and group of another user's file.
TEST(MoveKeepsTheFile, ModeOwnerAclsAttributesAndHolesSurviveAMoveToAnotherDrive) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  if (std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") != 0)
    GTEST_SKIP() << "setfacl and getfacl (package acl) are missing";
  const KeptFile files[] = {
      {"WIDE.DAT", 0666},
      {"PRIVATE.DAT", 0600},
      {"SETGID.DAT", 02750},
      {"ACL.DAT", 0640, false, true},
      {"NOTE.DAT", 0644, false, false, true},
      {"SPARSE.DAT", 0644, true},
  };
  std::size_t sparseMegabytes = size_from_environment("VORNIKAT_SPARSE_MB", 256);
  mode_t oldMask = umask(022);
  for (const KeptFile& f : files) {
    SCOPED_TRACE(f.name);
    Tree tree;
    ASSERT_TRUE(make_kept_file(tree, f, sparseMegabytes))
        << "the host refused the ACL or attribute";
    std::string source = tree.path(std::string("c/") + f.name);
    bool root = geteuid() == 0;
    if (root) {
      ASSERT_EQ(chown(source.c_str(), 65534, 65534), 0);
      chmod(source.c_str(), f.mode);  // chown cleared the set-group-ID bit
    }
    struct stat before {};
    ASSERT_EQ(stat(source.c_str(), &before), 0);
    std::string acl = acl_text(source), attribute = attribute_of(source);

    std::string base = std::string(f.name).substr(0, std::string(f.name).find('.'));
    RunResult r = tree.run({.args = {f.name, "-s", "-p:D:\\"}});
    EXPECT_EQ(r.out, copied);
    std::string copy = tree.path("d/" + base + ".000");
    struct stat after {};
    ASSERT_EQ(stat(copy.c_str(), &after), 0);
    EXPECT_FALSE(tree.exists(std::string("c/") + f.name));
    EXPECT_EQ(after.st_mode & 07777, f.mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(acl_text(copy), acl);
    EXPECT_EQ(attribute_of(copy), attribute);
    if (f.sparse) {
      EXPECT_LT(after.st_blocks * 512, 1 << 20) << "the holes were written out";
      std::ifstream in(copy, std::ios::binary);
      std::string head(5, '\0'), tail(5, '\0');
      in.read(head.data(), 5);
      in.seekg(-5, std::ios::end);
      in.read(tail.data(), 5);
      EXPECT_EQ(head + tail, "head\ntail\n");
    }
  }
  umask(oldMask);
}

// A user who moves a file he does not own makes a copy of his own: the
// owner cannot be kept, so the source is, and the copy goes again, so that a
// rerun makes no second one.
TEST(MoveKeepsTheFile, AnOwnerTheCopyCannotKeepKeepsTheSource) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  Tree tree;
  tree.file("c/ROOTS.DAT", "root's\n");
  std::string why;
  std::optional<RunSpec> spec = unprivileged(tree, {"ROOTS.DAT", "-s", "-p:D:\\"}, why);
  if (!spec) GTEST_SKIP() << why;
  ASSERT_EQ(chown(tree.path("c/ROOTS.DAT").c_str(), 0, 0), 0);
  RunResult r = tree.run(*spec);
  EXPECT_EQ(r.out, std::string(copied) +
                       "ROOTS.DAT was copied to D:\\ROOTS.000, but the copy could not keep its "
                       "owner and group: the source is kept.\n"
                       "The copy D:\\ROOTS.000 is removed again.\n"
                       "W012:- ROOTS.DAT is kept; no delete was tried\n");
  EXPECT_EQ(tree.read("c/ROOTS.DAT"), "root's\n");
  EXPECT_FALSE(tree.exists("d/ROOTS.000"));
}

// Each of the files at exactly one of its two places, with its content.
void expect_each_file_once(const Tree& tree, int count, int& moved) {
  moved = 0;
  for (int i = 0; i < count; ++i) {
    std::string name = "F" + std::to_string(i);
    bool atSource = tree.exists("c/" + name + ".DAT");
    bool atDestination = tree.exists("d/" + name + ".000");
    EXPECT_NE(atSource, atDestination) << name;
    if (atDestination) {
      EXPECT_EQ(tree.read("d/" + name + ".000"), name + "\n");
    }
    moved += atDestination ? 1 : 0;
  }
}

// With its output read by a reader that stops after one line, the run
// still moves every file, each to one place: the lost output is only text.
TEST(Signals, ABrokenOutputFinishesTheJob) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  constexpr int count = 20;
  Tree tree;
  for (int i = 0; i < count; ++i)
    tree.file("c/F" + std::to_string(i) + ".DAT", "F" + std::to_string(i) + "\n");
  RunSpec spec;
  spec.binary = "/bin/sh";
  spec.args = {"-c",
               single_quoted(VORNIKAT_BINARY) + " 'F*.DAT' -f:F.[000] -v '-p:D:\\' | head -1"};
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, copied);
  int moved = 0;
  expect_each_file_once(tree, count, moved);
  EXPECT_EQ(moved, count);
}

// An interrupt or a terminate signal that arrives while the first file is
// copied ends the run after that file is whole at its new place; the
// program then ends by that signal.
TEST(Signals, InterruptOrTerminateEndsTheRunBetweenTwoFiles) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  constexpr int count = 3;
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Tree tree;
    for (int i = 0; i < count; ++i)
      tree.file("c/F" + std::to_string(i) + ".DAT", "F" + std::to_string(i) + "\n");
    RunSpec spec{.args = {"F*.DAT", "-f:F.[000]", "-p:D:\\"}};
    spec.env["COMSPEC"] = script(
        tree, "stand-in.sh", "kill -" + std::to_string(signal) + " $PPID\nexec \"$real\" \"$@\"");
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.status, 128 + signal) << r.out;
    EXPECT_EQ(r.out, copied);
    int moved = 0;
    expect_each_file_once(tree, count, moved);
    EXPECT_EQ(moved, 1);
  }
}

// The default drive C is the host root, which holds other file systems: a
// rename the host refuses as crossing them becomes a copy, a check and a
// delete, with the messages of a move to another drive.
TEST(SmallerHoles, ARenameAcrossFileSystemsWithinADriveMovesTheFile) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/THIS.DAT", "this\n");
  std::string name = "VK" + std::to_string(getpid() % 100000);
  std::string other = "/dev/shm/" + name;
  struct stat treeStat {
  }, shmStat{};
  if (stat(tree.root().c_str(), &treeStat) != 0 || stat("/dev/shm", &shmStat) != 0 ||
      treeStat.st_dev == shmStat.st_dev || mkdir(other.c_str(), 0755) != 0)
    GTEST_SKIP() << "no other file system at /dev/shm to move to";
  RunSpec spec{.args = {"THIS.DAT", "-s", "-v", "-p:\\DEV\\SHM\\" + name}};
  spec.env["VORNIKAT_DRIVE_C"] = std::nullopt;
  spec.cwd = tree.path("c");
  RunResult r = tree.run(spec);
  std::string moved = other + "/THIS.000";
  std::ifstream in(moved);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  fs::remove_all(other);
  EXPECT_EQ(r.out, std::string(copied) + "Processed THIS.DAT to \\DEV\\SHM\\" + name +
                       "\\THIS.000 successfully.\n");
  EXPECT_EQ(content, "this\n");
  EXPECT_FALSE(tree.exists("c/THIS.DAT"));
}

// A drive variable that is set but cannot be a root stops the run before
// any file is touched, naming the variable in one line.
TEST(SmallerHoles, ADriveVariableThatNamesNoDirectoryStopsTheRun) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::string value;
    std::string line;
  } cases[] = {
      {"set but empty", "",
       "VORNIKAT_DRIVE_E is set but empty: set it to a directory's absolute path"},
      {"a relative path", "backup",
       "VORNIKAT_DRIVE_E=backup is not an absolute path: set it to a directory's absolute path"},
      {"a missing directory", "/nonexistent/backup",
       "VORNIKAT_DRIVE_E=/nonexistent/backup names no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "this\n");
    auto before = tree.snapshot();
    RunSpec spec{.args = {"THIS.DAT", "-s"}};
    spec.env["VORNIKAT_DRIVE_E"] = c.value;
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, c.line + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// Into a folder that its user may write and enter but not list, moves land
// and are reported as done: the copy is asked for by its exact name, and
// the folder is flushed through its file system.
TEST(SmallerHoles, AFolderThatCanBeWrittenButNotListedReceivesMoves) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/ALPHA.DAT", "alpha\n");
  tree.file("c/BRAVO.DAT", "bravo\n");
  tree.directory("d/DROPBOX");
  std::string why;
  std::optional<RunSpec> spec = unprivileged(tree, {"*.DAT", "-f:F.[000]", "-p:D:\\DROPBOX"}, why);
  if (!spec) GTEST_SKIP() << why;
  ASSERT_EQ(chmod(tree.path("d/DROPBOX").c_str(), 0333), 0);
  RunResult r = tree.run(*spec);
  chmod(tree.path("d/DROPBOX").c_str(), 0755);
  EXPECT_EQ(r.out, std::string(copied) + copied);
  EXPECT_EQ(all_names(tree.path("d/DROPBOX")), (std::set<std::string>{"ALPHA.000", "BRAVO.000"}));
  EXPECT_EQ(tree.read("d/DROPBOX/ALPHA.000"), "alpha\n");
  EXPECT_FALSE(tree.exists("c/ALPHA.DAT"));
  EXPECT_FALSE(tree.exists("c/BRAVO.DAT"));
}

// Host names that fold onto one DOS name: the view shows one, the others are
// kept aside. A spec without wildcards names one file and hands off one,
// whether the file is renamed or moved; the next one is promoted into the
// freed name but stays untouched.
TEST(CaseVariants, ASpecWithoutWildcardsTakesOneFile) {
  VORNIKAT_REQUIRE_POSIX_HOST("host names differing only in case");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string out;
    std::set<std::string> sourceAfter;
    std::set<std::string> destinationAfter;
  } cases[] = {
      {"renamed in place",
       {"ABC.DAT", "-s", "-v"},
       "Processed ABC.DAT to ABC.000 successfully.\n",
       {"ABC.000", "Abc.Dat", "abc.dat"},
       {}},
      {"moved to another drive",
       {"ABC.DAT", "-s", "-v", "-p:D:\\"},
       std::string(copied) + "Processed ABC.DAT to D:\\ABC.000 successfully.\n",
       {"Abc.Dat", "abc.dat"},
       {"ABC.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (const char* name : {"ABC.DAT", "Abc.Dat", "abc.dat"})
      tree.file(std::string("c/") + name, std::string(name) + "\n");
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(all_names(tree.path("c")), c.sourceAfter);
    EXPECT_EQ(all_names(tree.path("d")), c.destinationAfter);
    EXPECT_EQ(tree.read("c/Abc.Dat"), "Abc.Dat\n");
  }
}

}  // namespace
}  // namespace e2e
