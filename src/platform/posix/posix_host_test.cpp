/*
 * Runs PosixHost and the free functions beneath it against real files. Most tests build a
 * TempTree, open its root as a HostDir, pass names relative to that handle and then check the
 * outcome through the tree's own paths. The rename fallbacks are called directly, so that they run
 * even where the host would not need them. Where a drive has to behave differently, a
 * PlaceholderCalls pair replaces the rename and the removal, and two shared counters set how long
 * these stay busy. The process tests fork a child and reap it, to have a number that belongs to no
 * process.
 */
#include "platform/posix/posix_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/fake/temp_tree_test_support.h"
#include "platform/posix/posix_process_tag.h"

namespace platform {
namespace {

using temp_tree::TempTree;

TEST(PosixHost, SeesFilesAndDirectoriesOnlyAndNeverFollowsALinkToADirectory) {
  TempTree t;
  t.file("plain", "x");
  // The write bit is read from the mode, because an access check would tell root that it may
  // write.
  t.file("ro", "x", 0444);
  t.dir("sub");
  t.fifo("pipe");
  t.link(t.path("plain"), "tofile");
  t.link(t.path("sub"), "todir");
  t.link(t.path("missing"), "dangling");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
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
  ASSERT_EQ(host.list_entries(root, entries), 0);
  // The count is exact, so "." and ".." or any other extra entry fails here.
  EXPECT_EQ(entries.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    HostStat st;
    ASSERT_EQ(host.stat(root, c.name, st), 0);
    EXPECT_EQ(st.kind, c.kind);
    // Only files are held to the table's writable value; in the other rows it is not compared.
    if (c.kind == EntryKind::File) {
      EXPECT_EQ(st.writable, c.writable);
    }
    // "Left out" in the table means the kind Other: such a link is still listed and still answers
    // stat with 0.
    bool listed = false;
    for (const auto& e : entries) {
      if (e.name == c.name) {
        listed = true;
        EXPECT_EQ(e.kind, c.kind);
      }
    }
    EXPECT_TRUE(listed);
  }
  host.close_directory(root);
}

TEST(PosixHost, RenameNeverReplaces) {
  TempTree t;
  t.file("a", "a");
  t.file("b", "b");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  // The host answers with a DOS error number, unlike the fallbacks further down, which give -1 and
  // errno.
  EXPECT_EQ(host.rename_no_replace(root, "a", root, "b"), dos_error::fileExists);
  EXPECT_EQ(t.content("b"), "b");
  EXPECT_EQ(host.rename_no_replace(root, "a", root, "c"), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
  host.close_directory(root);
}

// Two writers that both found a journal empty each offer its first line:
// one alone puts it there, and the other is told the file holds something.
TEST(PosixHost, OfTwoWritersOfAnEmptyFileOneAloneWritesTheFirstLine) {
  TempTree t;
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  std::unique_ptr<AppendFile> first = host.open_append(root, "J.TXT");
  // Both are opened before anything is written, so emptiness must be judged at the write and not
  // remembered from the open.
  std::unique_ptr<AppendFile> second = host.open_append(root, "J.TXT");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->append_if_empty("head\n"), 0);
  EXPECT_EQ(second->append_if_empty("head\n"), 1);
  // The second writer opened the file at length 0, yet its record must land behind the five bytes
  // of "head\n" and not over them.
  EXPECT_EQ(second->append("record\n"), 0);
  EXPECT_EQ(first->append_if_empty("head\n"), 1);
  EXPECT_EQ(t.content("J.TXT"), "head\nrecord\n");
  host.close_directory(root);
}

TEST(PosixHost, OpensADirectoryInsideItsParentButNeverThroughALink) {
  TempTree t;
  t.dir("sub");
  t.file("plain", "x");
  t.link(t.path("sub"), "todir");
  t.link(t.path("plain"), "tofile");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  ASSERT_NE(root, noHostDir);
  struct Case {
    const char* description;
    const char* name;
    bool opens;
  } cases[] = {
      {"a directory", "sub", true},           {"a link to a directory", "todir", false},
      {"a link to a file", "tofile", false},  {"a file", "plain", false},
      {"a missing name", "none", false},      {"the parent", "..", false},
      {"two names at once", "sub/..", false},
  };
  using Open = int (*)(int, const std::string&);
  // Each way is called by itself, so the openat one is tested even on a kernel that has openat2.
  const std::pair<const char*, Open> ways[] = {{"openat2", open_directory_beneath},
                                               {"openat", open_directory_nofollow}};
  for (const auto& [way, open] : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.description);
      int fd = open(root, c.name);
      EXPECT_EQ(fd >= 0, c.opens);
      // Closed whatever the row expects, so that a directory opened wrongly does not stay open for
      // the rest of the run.
      if (fd >= 0) close(fd);
    }
  }
  host.close_directory(root);
}

// A path of directories opens as its steps would, one inside the other: a
// link anywhere on it (inside the tree or out of it), a step up, a name with
// a separator or no name at all opens nothing. Both ways, the one call of
// this host and the seam's step by step, open the same directory.
TEST(PosixHost, OpensAPathOfDirectoriesButNeverThroughALink) {
  TempTree outside;
  // The outside tree has its own b/c, so a/out/c would lead to a real directory: if it does not
  // open, the link is the reason and not a missing name.
  outside.dir("b");
  outside.dir("b/c");
  TempTree t;
  t.dir("a");
  t.dir("a/b");
  t.dir("a/b/c");
  t.file("a/b/plain", "x");
  t.link(t.path("a/b"), "a/inside");
  t.link(outside.path("b"), "a/out");
  t.link(t.path("a/b/c"), "a/b/toc");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  ASSERT_NE(root, noHostDir);
  // Follows no link on this path and gives the inode that both ways have to arrive at.
  struct stat deepest;
  ASSERT_EQ(::stat(t.path("a/b/c").c_str(), &deepest), 0);
  struct Case {
    const char* description;
    std::vector<std::string> names;
    bool opens;
  } cases[] = {
      {"three directories", {"a", "b", "c"}, true},
      {"a link inside the tree on the way", {"a", "inside", "c"}, false},
      {"a link out of the tree on the way", {"a", "out", "c"}, false},
      {"a link at the end", {"a", "b", "toc"}, false},
      {"a file at the end", {"a", "b", "plain"}, false},
      {"a missing name on the way", {"a", "none", "c"}, false},
      {"a step up", {"a", "..", "a"}, false},
      {"two names in one", {"a/b", "c"}, false},
      {"no name", {}, false},
  };
  using Open = HostDir (*)(PosixHost&, HostDir, const std::vector<std::string>&);
  const std::pair<const char*, Open> ways[] = {
      {"one call",
       [](PosixHost& h, HostDir top, const std::vector<std::string>& names) {
         return h.open_directory_path(top, names);
       }},
      {"step by step", [](PosixHost& h, HostDir top, const std::vector<std::string>& names) {
         // Naming the base class bypasses the override, so this runs Host's own version on the
         // same object.
         return h.Host::open_directory_path(top, names);
       }}};
  for (const auto& [way, open] : ways) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(way) + ": " + c.description);
      HostDir dir = open(host, root, c.names);
      // Has to stop the test on a mismatch, since the lines below use the handle as an open
      // directory.
      ASSERT_EQ(dir != noHostDir, c.opens);
      if (dir == noHostDir) continue;
      HostStat st;
      EXPECT_EQ(host.stat_directory(dir, st), 0);
      // Opening something is not enough: a walk that stopped early, at a/b for example, would show
      // another inode.
      EXPECT_EQ(st.identity, static_cast<std::uint64_t>(deepest.st_ino));
      host.close_directory(dir);
    }
  }
  host.close_directory(root);
}

// An open directory is the directory itself: swapped for a link after it
// was opened, it still receives what is renamed into it, and the link's
// target nothing.
TEST(PosixHost, AnOpenDirectorySwappedForALinkIsStillTheDirectory) {
  TempTree t;
  t.dir("sub");
  t.dir("elsewhere");
  t.file("a", "a");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  HostDir sub = host.open_directory(root, "sub");
  ASSERT_NE(sub, noHostDir);
  // The descriptor in sub follows the directory to its new name; only the name "sub" becomes free
  // for the link.
  ASSERT_EQ(rename(t.path("sub").c_str(), t.path("moved").c_str()), 0);
  t.link(t.path("elsewhere"), "sub");
  EXPECT_EQ(host.rename_no_replace(root, "a", sub, "b"), 0);
  EXPECT_EQ(t.content("moved/b"), "a");
  EXPECT_FALSE(t.has("elsewhere/b"));
  // The handle opened earlier still works, but a new look at the name finds the link and is
  // refused.
  EXPECT_EQ(host.open_directory(root, "sub"), noHostDir);
  host.close_directory(sub);
  host.close_directory(root);
}

TEST(PosixHost, TheLinkFallbackNeverReplacesEither) {
  TempTree t;
  t.file("a", "a");
  t.file("b", "b");
  // The paths are absolute, so AT_FDCWD is only a filler for the directory arguments.
  EXPECT_EQ(rename_by_link(AT_FDCWD, t.path("a"), AT_FDCWD, t.path("b")), -1);
  EXPECT_EQ(t.content("b"), "b");
  // A refused rename must leave the source, or its content would be lost under both names.
  EXPECT_TRUE(t.has("a"));
  EXPECT_EQ(rename_by_link(AT_FDCWD, t.path("a"), AT_FDCWD, t.path("c")), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
}

// The third way, for drives with neither a no-replace rename nor links: the
// name is taken by an exclusive create, and only that placeholder is replaced.
TEST(PosixHost, ThePlaceholderFallbackTakesOnlyAFreeName) {
  TempTree t;
  t.file("a", "a");
  t.file("b", "b");
  t.dir("folder");
  EXPECT_EQ(rename_over_placeholder(AT_FDCWD, t.path("a"), AT_FDCWD, t.path("b")), -1);
  // Callers tell a taken name by errno, so nothing done after the refusal may overwrite it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(t.content("b"), "b");
  EXPECT_EQ(t.content("a"), "a");
  EXPECT_EQ(rename_over_placeholder(AT_FDCWD, t.path("a"), AT_FDCWD, t.path("c")), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
  // A rename the host refuses (a folder over the placeholder) leaves no placeholder.
  EXPECT_EQ(rename_over_placeholder(AT_FDCWD, t.path("folder"), AT_FDCWD, t.path("d")), -1);
  // A placeholder left behind would look like an empty file and block the name for the next try.
  EXPECT_FALSE(t.has("d"));
  EXPECT_TRUE(t.has("folder"));
  // With no source there is nothing to move, and the target name must be free again afterwards,
  // too.
  EXPECT_EQ(rename_over_placeholder(AT_FDCWD, t.path("missing"), AT_FDCWD, t.path("e")), -1);
  EXPECT_FALSE(t.has("e"));
  // These errors tell of a drive that has no hard links. Those on the next line are answers about
  // the names, the rights or the space at hand, and must not be mistaken for a missing ability.
  for (int error : {EPERM, EOPNOTSUPP, ENOSYS, EINVAL}) EXPECT_TRUE(links_unsupported(error));
  for (int error : {EEXIST, ENOENT, EACCES, EXDEV, ENOSPC}) EXPECT_FALSE(links_unsupported(error));
}

// An SMB share (smbnetfs) replaces and removes no file that is open: EBUSY,
// as long as some descriptor of the name's file is open.
bool smb_name_open(int dir, const char* name) {
  struct stat there {};
  // A name that does not exist cannot be open; the real call then reports its own error.
  if (fstatat(dir, name, &there, AT_SYMLINK_NOFOLLOW) != 0) return false;
  for (int fd = 3; fd < 256; ++fd) {
    struct stat st {};
    // Closed numbers fail fstat and are skipped. Only regular files count, so an open directory
    // handle makes nothing busy.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == there.st_dev &&
        st.st_ino == there.st_ino)
      return true;
  }
  return false;
}
int smb_rename(int fromDir, const char* from, int toDir, const char* to) {
  // Either end being open is enough to refuse. The comma expression sets errno first and then
  // returns -1.
  if (smb_name_open(fromDir, from) || smb_name_open(toDir, to)) return errno = EBUSY, -1;
  return renameat(fromDir, from, toDir, to);
}
int smb_unlink(int dir, const char* name, int flags) {
  if (smb_name_open(dir, name)) return errno = EBUSY, -1;
  return unlinkat(dir, name, flags);
}

// The exclusive create leaves a descriptor on the placeholder. If it were still open at the rename
// or at the removal, these calls would answer EBUSY, so the success below shows that it is closed
// in time.
TEST(PosixHost, ThePlaceholderFallbackWorksWhereAnOpenFileCannotBeReplaced) {
  TempTree t;
  const PlaceholderCalls smb{smb_rename, smb_unlink};
  t.file("a", "a");
  t.file("b", "b");
  t.dir("folder");
  EXPECT_EQ(rename_over_placeholder(smb, AT_FDCWD, t.path("a"), AT_FDCWD, t.path("b")), -1);
  EXPECT_EQ(t.content("b"), "b");
  // Fails if a descriptor of the source or of the placeholder is still open when the rename is
  // made.
  EXPECT_EQ(rename_over_placeholder(smb, AT_FDCWD, t.path("a"), AT_FDCWD, t.path("c")), 0);
  EXPECT_FALSE(t.has("a"));
  EXPECT_EQ(t.content("c"), "a");
  // A rename refused for another reason leaves no placeholder either.
  EXPECT_EQ(rename_over_placeholder(smb, AT_FDCWD, t.path("folder"), AT_FDCWD, t.path("d")), -1);
  EXPECT_FALSE(t.has("d"));
  EXPECT_TRUE(t.has("folder"));
}

// The source itself may be held open a moment more (the FUSE release of a
// descriptor closed just before): the rename and the removal wait for it.
int busyRenamesLeft = 0;
// Each counter holds how many calls are still to fail with EBUSY. They live outside the functions,
// so that a test can set them before the call.
int busyUnlinksLeft = 0;
// Set to 4, it refuses four calls and hands the fifth to smb_rename, which still checks for open
// files itself.
int busy_for_a_while_rename(int fromDir, const char* from, int toDir, const char* to) {
  if (busyRenamesLeft > 0) return --busyRenamesLeft, errno = EBUSY, -1;
  return smb_rename(fromDir, from, toDir, to);
}
// Counts separately from the renames, so a test can delay the clean-up alone.
int busy_for_a_while_unlink(int dir, const char* name, int flags) {
  if (busyUnlinksLeft > 0) return --busyUnlinksLeft, errno = EBUSY, -1;
  return smb_unlink(dir, name, flags);
}

TEST(PosixHost, AFileHeldOpenForAMomentIsWaitedFor) {
  TempTree t;
  const PlaceholderCalls releasing{busy_for_a_while_rename, busy_for_a_while_unlink};
  t.file("a", "a");
  // Four refusals mean that the rename has to be tried at least five times.
  busyRenamesLeft = 4;
  EXPECT_EQ(rename_over_placeholder(releasing, AT_FDCWD, t.path("a"), AT_FDCWD, t.path("b")), 0);
  EXPECT_EQ(t.content("b"), "a");
  EXPECT_FALSE(t.has("a"));
  busyUnlinksLeft = 4;
  EXPECT_EQ(unlink_when_free(releasing, AT_FDCWD, t.path("b")), 0);
  EXPECT_FALSE(t.has("b"));
  // One that stays busy is given up, and no placeholder is left, though its
  // removal too must wait a moment.
  t.file("c", "c");
  // Far more refusals than there are tries, so the wait has to end with the error instead of going
  // on until the file is free.
  busyRenamesLeft = 1000;
  // The placeholder's removal is refused three times and succeeds at the fourth try.
  busyUnlinksLeft = 3;
  EXPECT_EQ(rename_over_placeholder(releasing, AT_FDCWD, t.path("c"), AT_FDCWD, t.path("d")), -1);
  EXPECT_EQ(errno, EBUSY);
  // The counter is shared by the whole program; what is left of the 1000 would make later renames
  // through this function fail.
  busyRenamesLeft = 0;
  EXPECT_EQ(t.content("c"), "c");
  EXPECT_FALSE(t.has("d"));
}

TEST(PosixHost, ReportsAFullQuotaAsAFullDisk) {
  // A DOS program knows a full disk but no quota, so the two become one error.
  EXPECT_EQ(folded_copy_error(EDQUOT), ENOSPC);
  // Everything else passes unchanged, 0 included: copy_file_no_replace sends its final result
  // through here, whether the copy failed or not.
  for (int error : {0, ENOSPC, EFBIG, EIO, EACCES, EEXIST})
    EXPECT_EQ(folded_copy_error(error), error);
}

TEST(PosixHost, RemovesSyncsAndStampsDirectories) {
  TempTree t;
  t.file("a", "a");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  HostStat before, after;
  ASSERT_EQ(host.stat_directory(root, before), 0);
  EXPECT_EQ(host.sync(root, "a"), 0);
  EXPECT_EQ(host.sync_directory(root), 0);
  // Stamps move in steps of one tick, so a removal within the same tick could leave the stamp as
  // it was. The tick is in nanoseconds and usleep takes microseconds: a tick of 4,000,000 gives
  // 4,000, plus 1,000 to spare.
  usleep(static_cast<useconds_t>(host.change_tick() / 1000 + 1000));
  EXPECT_EQ(host.remove_file(root, "a"), 0);
  // The second removal finds nothing, and this has its own error rather than passing as success.
  EXPECT_EQ(host.remove_file(root, "a"), dos_error::fileNotFound);
  ASSERT_EQ(host.stat_directory(root, after), 0);
  host.close_directory(root);
  EXPECT_NE(before.changeStamp, after.changeStamp);
  EXPECT_GT(host.change_tick(), 0);
  // The clock read here may lie behind a stamp set earlier, but by no more than one tick.
  EXPECT_GE(host.now_stamp() + host.change_tick(), after.changeStamp);
}

// A folder is made and removed inside its open parent, never through a link
// at the name: a link to a folder elsewhere is neither made into nor removed
// through, and a folder that holds anything stays.
TEST(PosixHost, MakesAndRemovesFoldersNeverThroughALink) {
  TempTree t;
  t.dir("elsewhere");
  t.link(t.path("elsewhere"), "todir");
  t.link(t.path("missing"), "dangling");
  t.file("plain", "x");
  PosixHost host("");
  HostDir root = host.open_root(t.root());
  EXPECT_EQ(host.make_directory(root, "NEW"), 0);
  EXPECT_EQ(host.make_directory(root, "NEW"), dos_error::fileExists);
  EXPECT_EQ(host.make_directory(root, "todir"), dos_error::fileExists);
  // The link's target does not exist, yet the name is taken; the folder must not be made at the
  // target instead.
  EXPECT_EQ(host.make_directory(root, "dangling"), dos_error::fileExists);
  EXPECT_EQ(host.make_directory(root, "plain"), dos_error::fileExists);
  // There is no folder "a", so a plain attempt would report a missing path. This error shows that
  // the separator itself is refused: one call takes one name.
  EXPECT_EQ(host.make_directory(root, "a/b"), dos_error::invalidParameter);
  HostDir made = host.open_directory(root, "NEW");
  ASSERT_NE(made, noHostDir);
  EXPECT_EQ(host.make_directory(made, "SUB"), 0);
  host.close_directory(made);
  // NEW still holds SUB here. It goes only after SUB has been removed through its own handle.
  EXPECT_EQ(host.remove_directory(root, "NEW"), dos_error::directoryNotEmpty);
  // Any error will do for a link or a file; what counts is that both are still there at the end.
  EXPECT_NE(host.remove_directory(root, "todir"), 0);
  EXPECT_NE(host.remove_directory(root, "plain"), 0);
  made = host.open_directory(root, "NEW");
  EXPECT_EQ(host.remove_directory(made, "SUB"), 0);
  host.close_directory(made);
  EXPECT_EQ(host.remove_directory(root, "NEW"), 0);
  EXPECT_EQ(host.remove_directory(root, "NEW"), dos_error::fileNotFound);
  host.close_directory(root);
  EXPECT_TRUE(t.has("elsewhere"));
  EXPECT_TRUE(t.has("todir"));
  EXPECT_TRUE(t.has("plain"));
}

TEST(PosixHost, LocalDateHonoursTz) {
  PosixHost host("");
  const char* old = std::getenv("TZ");
  // Copied at once, because the setenv below may invalidate the pointer that getenv gave.
  std::string saved = old ? old : "";
  // In this notation the sign is reversed: -14 is fourteen hours ahead of UTC, and +12 is twelve
  // hours behind it.
  setenv("TZ", "EAST-14", 1);
  HostDate east = host.local_date();
  setenv("TZ", "WEST+12", 1);
  // The second date can differ only if the zone is read anew at each call.
  HostDate west = host.local_date();
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  // Brings the C library's own zone data back in line with the restored variable.
  tzset();
  // More than 24 hours always lie on different dates.
  EXPECT_NE(east.day, west.day);  // 26 hours apart
  // Works out the eastern date without any zone: UTC moved on by 14 hours and then read as UTC.
  std::time_t now = std::time(nullptr) + 14 * 3600;
  struct tm utc {};
  gmtime_r(&now, &utc);
  // The C fields count years from 1900 and months and days of the year from 0, so 1 January has
  // tm_yday 0 and dayOfYear 1.
  EXPECT_EQ(east.year, utc.tm_year + 1900);
  EXPECT_EQ(east.month, utc.tm_mon + 1);
  EXPECT_EQ(east.day, utc.tm_mday);
  EXPECT_EQ(east.dayOfYear, utc.tm_yday + 1);
}

TEST(PosixHost, DriveRootsComeFromTheEnvironment) {
  TempTree t;
  t.dir("d");
  PosixHost host("");
  // Without a variable drive C is the host's root, while another letter has no drive at all.
  EXPECT_EQ(host.drive_root('C'), "/");
  EXPECT_EQ(host.drive_root('D'), std::nullopt);
  t.map_drive('D', "d/");
  // The root comes back resolved, so the slash at the end of "d/" is gone. The buffer is allocated
  // by realpath and has to be freed.
  char* real = realpath(t.path("d").c_str(), nullptr);
  EXPECT_EQ(host.drive_root('D'), std::string(real));
  std::free(real);
  t.map_drive('C', "d");
  // A variable for C takes the place of the host root.
  EXPECT_NE(host.drive_root('C'), "/");
  EXPECT_EQ(host.drive_mapping_problem(), "");
}

// A variable that is set but can name no root maps no drive (drive C does not
// fall back to the host root) and is named in one line.
TEST(PosixHost, ADriveVariableThatNamesNoDirectoryIsAProblem) {
  TempTree t;
  t.file("plain");
  PosixHost host("");
  struct Case {
    const char* description;
    std::string value;
    std::string problem;
  } cases[] = {
      {"empty", "", "VORNIKAT_DRIVE_C is set but empty: set it to a directory's absolute path"},
      {"relative", "c/work",
       "VORNIKAT_DRIVE_C=c/work is not an absolute path: set it to a directory's absolute path"},
      {"missing", t.path("missing"),
       "VORNIKAT_DRIVE_C=" + t.path("missing") + " names no directory"},
      {"a file", t.path("plain"), "VORNIKAT_DRIVE_C=" + t.path("plain") + " names no directory"},
  };
  // One host serves all rows, so both calls must read the variable again each time. An empty value
  // is not the same as none: it is reported and maps nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    setenv("VORNIKAT_DRIVE_C", c.value.c_str(), 1);
    EXPECT_EQ(host.drive_root('C'), std::nullopt);
    EXPECT_EQ(host.drive_mapping_problem(), c.problem);
  }
}

// The hidden temporary files of killed copies go; those of a live process,
// of another machine's process (whose number means nothing here), other names
// and other kinds of entry stay.
TEST(PosixHost, RemovesOnlyTheTemporaryFilesOfProcessesThatAreGone) {
  TempTree t;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Reaping matters: until then the ended child still holds its number and would count as a live
  // process.
  waitpid(gone, nullptr, 0);
  std::string here = own_process_tag();
  std::string machine = here.substr(0, here.find('-'));
  std::string dead = machine + "-" + std::to_string(gone);
  // The same number under another machine's name, so only the machine part can save this file.
  std::string elsewhere = "other" + machine + "-" + std::to_string(gone);
  t.file(".vornikat-copy-" + dead + "-0", "partial");
  t.file(".vornikat-copy-" + dead + "-7", "partial");
  t.file(".vornikat-copy-" + here + "-0", "running");
  t.file(".vornikat-copy-" + elsewhere + "-0", "another machine's, running");
  t.file(".vornikat-copy-" + dead + "-x", "not ours");
  t.file("KEEP.DAT", "data");
  // The name fits in every part; only its being a directory keeps it.
  t.dir(".vornikat-copy-" + dead + "-1");
  // An O_PATH descriptor stands for the folder but cannot be read for its entries, so the function
  // has to open the folder again through it.
  int directory = open(t.root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  remove_stale_temporaries(directory);
  close(directory);
  EXPECT_FALSE(t.has(".vornikat-copy-" + dead + "-0"));
  EXPECT_FALSE(t.has(".vornikat-copy-" + dead + "-7"));
  EXPECT_TRUE(t.has(".vornikat-copy-" + here + "-0"));
  EXPECT_TRUE(t.has(".vornikat-copy-" + elsewhere + "-0"));
  EXPECT_TRUE(t.has(".vornikat-copy-" + dead + "-x"));
  EXPECT_TRUE(t.has("KEEP.DAT"));
  EXPECT_TRUE(t.has(".vornikat-copy-" + dead + "-1"));
}

// The machine is part of the tag; only this machine's gone processes are gone.
TEST(PosixHost, TellsGoneProcessesOfThisMachineOnly) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string here = own_process_tag();
  std::string machine = here.substr(0, here.find('-'));
  EXPECT_EQ(here, machine + "-" + std::to_string(getpid()));
  // The tag becomes part of a file name, where a separator would point into another folder.
  EXPECT_EQ(here.find_first_of("./\\"), std::string::npos);
  EXPECT_TRUE(tagged_process_gone(machine + "-" + std::to_string(gone)));
  EXPECT_FALSE(tagged_process_gone(here));
  EXPECT_FALSE(tagged_process_gone("other" + machine + "-" + std::to_string(gone)));
  // Without a dash there is no machine part, so nothing can be said about the number.
  EXPECT_FALSE(tagged_process_gone(std::to_string(gone)));
  // A number followed by anything else is no tag, even though its digits name a process that is
  // gone.
  EXPECT_FALSE(tagged_process_gone(machine + "-" + std::to_string(gone) + "x"));
}

TEST(PosixHost, RunsAProgramAndWaitsForIt) {
  TempTree t;
  PosixHost host("");
  EXPECT_TRUE(host.is_runnable("/bin/sh"));
  // A directory usually has execute bits too, so these alone do not make something runnable.
  EXPECT_FALSE(host.is_runnable(t.root()));
  EXPECT_EQ(host.run_program("/bin/sh", {"-c", "exit 3"}), 3);
  // The shell takes the first argument after the command text as $0, so the path is never parsed
  // as part of the command.
  EXPECT_EQ(host.run_program("/bin/sh", {"-c", "echo hi > \"$0\"", t.path("out")}), 0);
  EXPECT_EQ(t.content("out"), "hi\n");
  // A program that cannot be started gives -1, which no exit status (0 to 255) can be mistaken
  // for.
  EXPECT_EQ(host.run_program(t.path("missing"), {}), -1);
}

TEST(PosixHost, ProgramDirectoryIsWhereTheProgramLies) {
  PosixHost host("");
  char* self = realpath("/proc/self/exe", nullptr);
  std::string expected(self);
  std::free(self);
  // A program directly under the root, such as "/test", leaves nothing before its slash; the
  // directory is then "/".
  expected = expected.substr(0, expected.rfind('/'));
  EXPECT_EQ(host.program_directory(), expected.empty() ? "/" : expected);
}

}  // namespace
}  // namespace platform
