// The DOS view's tables on the POSIX host in temporary trees, and what only
// a POSIX host can show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/dos/dos_errors.h"
#include "platform/fake/dos_view_fixture.h"
#include "platform/fake/temp_tree_test_support.h"
#include "platform/posix/posix_host.h"

namespace platform::dos_view {
namespace {

// Runs the shared DosView tables on real files: names relative to the tree go straight to the host
// file system, while the layer under test reaches the same files through host_. Drive C is the
// tree's folder "c", so "c/A.TXT" here is A.TXT on C:, and anything beside "c" lies outside the
// drive. tree_ is declared before host_, so it is built first and outlives the host.
class PosixWorld : public World {
 public:
  PosixWorld() {
    tree_.dir("c");
    tree_.map_drive('C', "c");
    tree_.enter("c");
  }
  Host& host() override { return host_; }
  void dir(const std::string& rel) override { tree_.dir(rel); }
  void file(const std::string& rel, const std::string& content, bool writable) override {
    tree_.file(rel, content, writable ? 0644 : 0444);
  }
  // A fifo is neither a regular file nor a directory, which makes it the entry of another kind.
  void other(const std::string& rel) override { tree_.fifo(rel); }
  void erase(const std::string& rel) override { unlink(tree_.path(rel).c_str()); }
  bool has(const std::string& rel) override { return tree_.has(rel); }
  std::string content(const std::string& rel) override { return tree_.content(rel); }
  void map_drive(char letter, const std::string& rel) override { tree_.map_drive(letter, rel); }
  void enter(const std::string& rel) override { tree_.enter(rel); }
  void set_writable(const std::string& rel, bool writable) override {
    chmod(tree_.path(rel).c_str(), writable ? 0644 : 0444);
  }
  // Sleeps two ticks plus a millisecond, with the tick divided by 1000 to get microseconds: a tick
  // of 4000000 gives 8000 + 1000 = 9000. The added 1000 keeps the wait above zero for a tiny tick.
  void settle() override { usleep(static_cast<useconds_t>(host_.change_tick() * 2 / 1000 + 1000)); }
  // The entry is moved aside, not deleted, so a descriptor already open on it still reaches the
  // old one while its name now leads to the link's target.
  void swap_for_link(const std::string& rel, const std::string& targetRel) override {
    (void)!rename(tree_.path(rel).c_str(), tree_.path(rel + "-aside").c_str());
    tree_.link(tree_.path(targetRel), rel);
  }
  temp_tree::TempTree& tree() { return tree_; }

 private:
  temp_tree::TempTree tree_;
  PosixHost host_{""};
};

// The factory builds a new world at each call, so a tree need not be shared between tests; the
// lambda puts "posix" into the test names.
INSTANTIATE_TEST_SUITE_P(Hosts, DosView,
                         ::testing::Values(WorldKind{
                             "posix", [] { return std::make_unique<PosixWorld>(); }}),
                         [](const auto& param) { return param.param.name; });

TEST(DosOnPosix, LinksToFilesAreFilesAndLinksToDirectoriesAreNeverEntered) {
  PosixWorld w;
  w.tree().dir("outside");
  w.tree().file("outside/SECRET.TXT", "secret");
  w.tree().file("c/REAL.TXT", "real");
  w.tree().link(w.tree().path("outside"), "c/OUT");
  w.tree().link(w.tree().path("c/REAL.TXT"), "c/ALIAS.TXT");
  // c/NONE is never made, so this link has no target.
  w.tree().link(w.tree().path("c/NONE"), "c/DANGLE.TXT");
  StringOutput out;
  HostDos dos(w.host(), out);
  SearchRecord record;
  Names names;
  for (int r = dos.find_first("*.*", record); r == 0; r = dos.find_next(record))
    names.push_back(record.name);
  // OUT is missing because it leads to a directory, DANGLE.TXT because it leads nowhere.
  EXPECT_EQ(names, (Names{"ALIAS.TXT", "REAL.TXT"}));
  EXPECT_EQ(dos.exists("OUT"), -1);
  EXPECT_EQ(dos.exists("OUT\\SECRET.TXT"), -1);
  EXPECT_EQ(dos.find_first("OUT\\*.*", record), -1);
  EXPECT_EQ(dos.rename("ALIAS.TXT", "OTHER.TXT"), 0);  // the link moves, not its target
  EXPECT_TRUE(w.has("c/REAL.TXT"));
  EXPECT_EQ(w.content("c/OTHER.TXT"), "real");
  EXPECT_EQ(dos.remove("OTHER.TXT"), 0);
  EXPECT_EQ(w.content("c/REAL.TXT"), "real");
  EXPECT_EQ(dos.rename("REAL.TXT", "DANGLE.TXT"),
            dos_error::accessDenied);  // an unseen entry is never replaced
  EXPECT_EQ(w.content("c/REAL.TXT"), "real");
}

// Drive C is the host root here, so that one drive spans two host file systems.
TEST(DosOnPosix, ARenameAcrossHostFileSystemsWithinADriveFailsAndCopiesNothing) {
  temp_tree::TempTree clearsDriveVariables;
  char onDisk[] = "/tmp/vkXXXXXX";
  char inMemory[] = "/dev/shm/vkXXXXXX";
  // mkdtemp writes the final name over the X's, so the arrays hold the real paths from here on.
  if (!mkdtemp(onDisk)) GTEST_SKIP() << "no temporary directory in /tmp";
  if (!mkdtemp(inMemory)) {
    rmdir(onDisk);
    GTEST_SKIP() << "no /dev/shm to hold a second file system";
  }
  struct stat a, b;
  // The order matters: st_dev is compared only once both stat calls have filled their structures.
  bool twoFileSystems =
      ::stat(onDisk, &a) == 0 && ::stat(inMemory, &b) == 0 && a.st_dev != b.st_dev;
  std::string source = std::string(onDisk) + "/A.TXT";
  std::string target = std::string(inMemory) + "/A.TXT";
  if (twoFileSystems) {
    FILE* file = std::fopen(source.c_str(), "w");
    if (file) {
      std::fputs("a", file);
      std::fclose(file);
    }
    PosixHost host("");
    StringOutput out;
    HostDos dos(host, out);
    // The offset 5 skips "/tmp/", and 9 below skips "/dev/shm/": "/tmp/vkAb12Cd" becomes
    // "C:\TMP\vkAb12Cd\A.TXT". The eight letters of the folder fit a DOS name.
    std::string from = "C:\\TMP\\" + std::string(onDisk + 5) + "\\A.TXT";
    std::string to = "C:\\DEV\\SHM\\" + std::string(inMemory + 9) + "\\A.TXT";
    ASSERT_EQ(dos.exists(from), 0);
    EXPECT_EQ(dos.rename(from, to), dos_error::notSameDevice);
    EXPECT_EQ(rename_by_link(AT_FDCWD, source, AT_FDCWD, target), -1);  // the fallback refuses too
    EXPECT_EQ(dos.exists(from), 0);
    EXPECT_EQ(dos.exists(to), -1);
    EXPECT_EQ(access(source.c_str(), F_OK), 0);
    EXPECT_NE(access(target.c_str(), F_OK), 0);
  }
  // Files go before their folders, since rmdir takes only empty ones; unlinking a name that was
  // never made does no harm.
  unlink(source.c_str());
  unlink(target.c_str());
  rmdir(onDisk);
  rmdir(inMemory);
  // The skip returns from the test, so it waits until both folders are removed.
  if (!twoFileSystems) GTEST_SKIP() << "/tmp and /dev/shm are one file system here";
}

TEST(DosOnPosix, TheInterpretersChangesAreSeenAtOnce) {
  PosixWorld w;
  w.tree().file("c/A.TXT", "a");
  // Stands in for the interpreter: given "/c" and a command, it creates a file named like the
  // command in the current folder, which is "c".
  w.tree().file("shell", "#!/bin/sh\n[ \"$1\" = /c ] && touch \"$2\"\n", 0755);
  const char* old = std::getenv("COMSPEC");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  setenv("COMSPEC", w.tree().path("shell").c_str(), 1);
  StringOutput out;
  HostDos dos(w.host(), out);
  SearchRecord record;
  ASSERT_EQ(dos.find_first("*.TXT", record), 0);
  EXPECT_EQ(dos.exists("B.TXT"), -1);
  EXPECT_EQ(dos.run_interpreter("B.TXT"), 0);  // the same tick as the last look
  EXPECT_EQ(dos.exists("B.TXT"), 0);
  // The search begun before the run goes on after A.TXT and must find the file made meanwhile.
  ASSERT_EQ(dos.find_next(record), 0);
  EXPECT_EQ(record.name, "B.TXT");
  // Handed on whole (the length limit is the copy command's); the long host
  // name it makes stays out of the view.
  EXPECT_EQ(dos.run_interpreter(std::string(122, 'X')), 0);
  // The first eight letters of the long name must not answer as a shortened form of it.
  EXPECT_EQ(dos.exists(std::string(8, 'X')), -1);
  // An unset COMSPEC is removed again, not left behind as an empty one.
  if (old) {
    setenv("COMSPEC", saved.c_str(), 1);
  } else {
    unsetenv("COMSPEC");
  }
}

}  // namespace
}  // namespace platform::dos_view
