/*
 * Runs PosixHost against real files, environment variables and child processes. Most tests build a
 * temporary tree, call the host on it and read the tree back, so that they check the effect on the
 * disk as well as the returned value. Tests that change TZ or a drive's mapping work on the
 * environment of the whole test process.
 */
#include "platform/posix_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/temp_tree_test_support.h"

namespace platform {
namespace {

using temp_tree::TempTree;

// Each entry is looked up through stat and through the listing, and the two must agree on its
// kind.
TEST(PosixHost, SeesFilesAndDirectoriesOnlyAndNeverFollowsALinkToADirectory) {
  TempTree t;
  t.file("plain", "x");
  t.file("ro", "x", 0444);
  t.dir("sub");
  t.fifo("pipe");
  t.link(t.path("plain"), "tofile");
  t.link(t.path("sub"), "todir");
  t.link(t.path("missing"), "dangling");
  PosixHost host("");
  struct Case {
    const char* description;
    const char* name;
    EntryKind kind;
    bool writable;
  } cases[] = {
      {"a regular file", "plain", EntryKind::File, true},
      {"a file without its owner's write bit, even for root", "ro", EntryKind::File, false},
      {"a directory", "sub", EntryKind::Directory, true},
      {"a fifo", "pipe", EntryKind::Other, true},
      {"a link to a file is the file", "tofile", EntryKind::File, true},
      {"a link to a directory is left out", "todir", EntryKind::Other, false},
      {"a dangling link is left out", "dangling", EntryKind::Other, false},
  };
  std::vector<HostEntry> entries;
  ASSERT_EQ(host.list_entries(t.root(), entries), 0);
  // An equal count shows that nothing else is listed, "." and ".." included.
  EXPECT_EQ(entries.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    HostStat st;
    ASSERT_EQ(host.stat(t.path(c.name), st), 0);
    EXPECT_EQ(st.kind, c.kind);
    // The write flag is compared for files alone; its value in the other rows has no effect.
    if (c.kind == EntryKind::File) {
      EXPECT_EQ(st.writable, c.writable);
    }
    bool listed = false;
    // readdir promises no order, so the entry is searched for by name.
    for (const auto& e : entries) {
      if (e.name == c.name) {
        listed = true;
        EXPECT_EQ(e.kind, c.kind);
      }
    }
    EXPECT_TRUE(listed);
  }
}

TEST(PosixHost, RenameNeverReplaces) {
  TempTree t;
  t.file("a", "a");
  t.file("b", "b");
  PosixHost host("");
  EXPECT_EQ(host.rename_no_replace(t.path("a"), t.path("b")), -1);
  EXPECT_EQ(t.content("b"), "b");
  EXPECT_EQ(host.rename_no_replace(t.path("a"), t.path("c")), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
}

// Calls the fallback directly, because where renameat2 works rename_no_replace does not reach it.
TEST(PosixHost, TheLinkFallbackNeverReplacesEither) {
  TempTree t;
  t.file("a", "a");
  t.file("b", "b");
  EXPECT_EQ(rename_by_link(t.path("a"), t.path("b")), -1);
  EXPECT_EQ(t.content("b"), "b");
  // A refused rename must leave the source under its old name.
  EXPECT_TRUE(t.has("a"));
  EXPECT_EQ(rename_by_link(t.path("a"), t.path("c")), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
}

TEST(PosixHost, ReportsAFullQuotaAsAFullDisk) {
  EXPECT_EQ(folded_copy_error(EDQUOT), ENOSPC);
  for (int error : {0, ENOSPC, EFBIG, EIO, EACCES, EEXIST})
    EXPECT_EQ(folded_copy_error(error), error);
}

TEST(PosixHost, RemovesSyncsAndStampsDirectories) {
  TempTree t;
  t.file("a", "a");
  PosixHost host("");
  HostStat before, after;
  ASSERT_EQ(host.stat(t.root(), before), 0);
  EXPECT_EQ(host.sync(t.path("a")), 0);
  EXPECT_EQ(host.sync(t.root()), 0);
  // Waits until the directory's time can differ from the one in `before`. The tick is in
  // nanoseconds and usleep takes microseconds: a tick of 8000000 gives 8000 + 1000 = 9000.
  usleep(static_cast<useconds_t>(host.change_tick() / 1000 + 1000));
  EXPECT_EQ(host.remove_file(t.path("a")), 0);
  EXPECT_EQ(host.remove_file(t.path("a")), -1);
  ASSERT_EQ(host.stat(t.root(), after), 0);
  EXPECT_NE(before.changeStamp, after.changeStamp);
  EXPECT_GT(host.change_tick(), 0);
  // A directory's stamp may lie at most one tick ahead of the host's clock.
  EXPECT_GE(host.now_stamp() + host.change_tick(), after.changeStamp);
}

// In a POSIX TZ value the sign is reversed: "EAST-14" is 14 hours ahead of UTC and "WEST+12" 12
// hours behind. One host serves both calls, so the zone must be read anew each time.
TEST(PosixHost, LocalDateHonoursTz) {
  PosixHost host("");
  const char* old = std::getenv("TZ");
  // Copied, since setenv may invalidate the pointer getenv gave.
  std::string saved = old ? old : "";
  setenv("TZ", "EAST-14", 1);
  HostDate east = host.local_date();
  setenv("TZ", "WEST+12", 1);
  HostDate west = host.local_date();
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Puts the C library's own zone data back in line with the restored TZ.
  tzset();
  // More than 24 hours lie between them, so the dates differ at any time of day: at 11:00 UTC on
  // the 5th it is the 6th in the east and the 4th in the west.
  EXPECT_NE(east.day, west.day);  // 26 hours apart
  // Shifting UTC by 14 hours gives the eastern date without using TZ.
  std::time_t now = std::time(nullptr) + 14 * 3600;
  struct tm utc {};
  gmtime_r(&now, &utc);
  EXPECT_EQ(east.year, utc.tm_year + 1900);
  EXPECT_EQ(east.month, utc.tm_mon + 1);
  EXPECT_EQ(east.day, utc.tm_mday);
  EXPECT_EQ(east.dayOfYear, utc.tm_yday + 1);
}

TEST(PosixHost, DriveRootsComeFromTheEnvironment) {
  TempTree t;
  t.dir("d");
  PosixHost host("");
  // Holds only while neither drive is mapped in the environment.
  EXPECT_EQ(host.drive_root('C'), "/");
  EXPECT_EQ(host.drive_root('D'), std::nullopt);
  // The slash at the end must not show up in the root.
  t.map_drive('D', "d/");
  char* real = realpath(t.path("d").c_str(), nullptr);
  EXPECT_EQ(host.drive_root('D'), std::string(real));
  std::free(real);
  t.map_drive('C', "d");
  EXPECT_NE(host.drive_root('C'), "/");
  setenv("VORNIKAT_DRIVE_C", "", 1);
  EXPECT_EQ(host.drive_root('C'), "/");
}

TEST(PosixHost, RunsAProgramAndWaitsForIt) {
  TempTree t;
  PosixHost host("");
  EXPECT_TRUE(host.is_runnable("/bin/sh"));
  // A directory has execute bits too, but must not count as a program.
  EXPECT_FALSE(host.is_runnable(t.root()));
  EXPECT_EQ(host.run_program("/bin/sh", {"-c", "exit 3"}), 3);
  // With -c, sh takes the next argument as $0, so the path reaches the script without being quoted
  // into its text.
  EXPECT_EQ(host.run_program("/bin/sh", {"-c", "echo hi > \"$0\"", t.path("out")}), 0);
  EXPECT_EQ(t.content("out"), "hi\n");
  EXPECT_EQ(host.run_program(t.path("missing"), {}), -1);
}

TEST(PosixHost, ProgramDirectoryIsWhereTheProgramLies) {
  // With an empty program path the answer has to come from /proc/self/exe.
  PosixHost host("");
  char* self = realpath("/proc/self/exe", nullptr);
  std::string expected(self);
  std::free(self);
  expected = expected.substr(0, expected.rfind('/'));
  // For a program directly under "/" the cut leaves an empty string, where the host gives "/".
  EXPECT_EQ(host.program_directory(), expected.empty() ? "/" : expected);
}

}  // namespace
}  // namespace platform
