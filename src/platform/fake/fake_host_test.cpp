/*
 * Drives the in-memory host through small scenarios and checks return codes, the tree left behind
 * and the call log. A test seeds the tree with the unlogged add_* helpers, opens directories into
 * handles, passes a handle and a plain name to an operation, then reads the result back by
 * absolute path. Each test builds its own host, so trees, logs and clocks are not shared. Setup
 * order matters where a handle must predate a rename or an erase.
 */
#include "platform/fake/fake_host.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"

namespace platform {
namespace {

TEST(FakeHost, KeepsATreeWithParentsMadeOnTheWay) {
  FakeHost host;
  host.add_file("/c/sub/deep/A.TXT", "hello");
  EXPECT_TRUE(host.has("/c/sub"));
  EXPECT_TRUE(host.has("/c/sub/deep"));
  EXPECT_EQ(host.content("/c/sub/deep/A.TXT"), "hello");
  EXPECT_EQ(host.names_in("/c"), (std::vector<std::string>{"sub"}));
  HostStat st;
  // Nothing added "sub" by itself; it exists as a parent of A.TXT and must still stat as a real
  // directory.
  ASSERT_EQ(host.stat(host.open_root("/c"), "sub", st), 0);
  EXPECT_EQ(st.kind, EntryKind::Directory);
}

TEST(FakeHost, ListsEntriesWithTheirKinds) {
  FakeHost host;
  host.add_file("/c/B.TXT");
  host.add_directory("/c/A");
  host.add_other("/c/FIFO");
  std::vector<HostEntry> entries;
  ASSERT_EQ(host.list_entries(host.open_root("/c"), entries), 0);
  // The listing comes sorted by name, so A precedes B.TXT although it was added later.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "A");
  EXPECT_EQ(entries[0].kind, EntryKind::Directory);
  EXPECT_EQ(entries[1].kind, EntryKind::File);
  EXPECT_EQ(entries[2].kind, EntryKind::Other);
  EXPECT_EQ(host.calls.back(), "list /c");
}

TEST(FakeHost, RenameNeverReplacesAndMovesSubtrees) {
  FakeHost host;
  host.add_file("/c/A", "a");
  host.add_file("/c/B", "b");
  host.add_file("/c/D/X", "x");
  HostDir c = host.open_root("/c");
  HostDir d = host.open_directory(c, "D");
  EXPECT_EQ(host.rename_no_replace(c, "A", c, "B"), dos_error::fileExists);
  EXPECT_EQ(host.content("/c/B"), "b");
  EXPECT_EQ(host.rename_no_replace(c, "D", c, "E"), 0);
  EXPECT_EQ(host.content("/c/E/X"), "x");
  EXPECT_FALSE(host.has("/c/D/X"));
  EXPECT_EQ(host.calls.back(), "rename /c/D /c/E");
  // An open directory follows its directory, as a descriptor does.
  EXPECT_EQ(host.copy_file_no_replace(d, "X", c, "Y"), 0);
  // The handle was opened as /c/D before the rename, yet the log must show /c/E/X: paths are
  // worked out at the time of the call.
  EXPECT_EQ(host.calls.back(), "copy /c/E/X /c/Y");
}

TEST(FakeHost, OpensDirectoriesOnlyAndNeverThroughALink) {
  FakeHost host;
  host.add_directory("/c/sub/deep");
  host.add_file("/c/A");
  host.add_other("/c/LINK");  // stands for a link to a directory
  HostDir c = host.open_root("/c");
  ASSERT_NE(c, noHostDir);
  EXPECT_EQ(host.open_root("/c/A"), noHostDir);
  EXPECT_EQ(host.open_directory(c, "A"), noHostDir);
  EXPECT_EQ(host.open_directory(c, "LINK"), noHostDir);
  // A name is one component; a path with a slash is refused even though /c/sub/deep exists.
  EXPECT_EQ(host.open_directory(c, "sub/deep"), noHostDir);
  HostDir sub = host.open_directory(c, "sub");
  ASSERT_NE(sub, noHostDir);
  // Only c and sub count: the four refused opens leave no handle behind.
  EXPECT_EQ(host.open_directories(), 2u);
  host.erase("/c/sub");
  host.add_directory("/c/sub");  // another directory at the same path
  HostStat st;
  // The path exists again but under a new identity, so the old handle must fail instead of
  // reaching the replacement.
  EXPECT_EQ(host.stat_directory(sub, st), -1);
  EXPECT_EQ(host.open_directory(sub, "deep"), noHostDir);
  host.close_directory(sub);
  host.close_directory(c);
  EXPECT_EQ(host.open_directories(), 0u);
}

TEST(FakeHost, FailNextFailsOnceAndPretendNextDoesNothing) {
  FakeHost host;
  host.add_file("/c/A");
  HostDir c = host.open_root("/c");
  host.failNext.insert(platform::FakeOp::Remove);
  host.failCodes[platform::FakeOp::Remove] = dos_error::sharingViolation;
  EXPECT_EQ(host.remove_file(c, "A"), dos_error::sharingViolation);
  EXPECT_TRUE(host.has("/c/A"));
  host.pretendNext.insert(platform::FakeOp::Copy);
  EXPECT_EQ(host.copy_file_no_replace(c, "A", c, "B"), 0);
  EXPECT_FALSE(host.has("/c/B"));
  // The pretended copy used up its entry, so this one really creates B and the next finds it
  // there. Copy reports that as an errno value, while rename gives a DOS error code.
  EXPECT_EQ(host.copy_file_no_replace(c, "A", c, "B"), 0);
  EXPECT_TRUE(host.has("/c/B"));
  EXPECT_EQ(host.copy_file_no_replace(c, "A", c, "B"), EEXIST);
  EXPECT_EQ(host.remove_file(c, "A"), 0);
  EXPECT_FALSE(host.has("/c/A"));
}

TEST(FakeHost, BeforeCallSeesEveryOperationFirst) {
  FakeHost host;
  std::vector<std::string> seen;
  host.beforeCall = [&](const std::string& op, const std::string& path) {
    seen.push_back(op + " " + path);
    // The hook changes the tree before the removal takes place, which is how a test can play a
    // change arriving just ahead of an operation.
    if (op == "remove") host.add_file("/c/LATE");
  };
  host.add_file("/c/A");
  host.remove_file(host.open_root("/c"), "A");
  EXPECT_EQ(seen, (std::vector<std::string>{"remove /c/A"}));
  EXPECT_TRUE(host.has("/c/LATE"));
}

TEST(FakeHost, RunsProgramsThroughOnRun) {
  FakeHost host;
  EXPECT_EQ(host.run_program("/bin/command.com", {"/c", "COPY A B"}), -1);
  host.onRun = [](const std::string&, const std::vector<std::string>& args) {
    return args.size() == 2 ? 7 : 0;
  };
  EXPECT_EQ(host.run_program("/bin/command.com", {"/c", "COPY A B"}), 7);
  // Arguments are joined by blanks, so the log does not show that "COPY A B" was a single
  // argument.
  EXPECT_EQ(host.calls.back(), "run /bin/command.com /c COPY A B");
}

TEST(FakeHost, StampsMoveWithEveryChangeAndShareACoarseTick) {
  FakeHost host;
  HostStat before, after;
  HostDir c = host.open_root("/c");
  host.stat_directory(c, before);
  host.add_file("/c/A");
  host.stat_directory(c, after);
  EXPECT_NE(before.changeStamp, after.changeStamp);
  host.tick = 1000000;
  // Moves the clock 10 units past the next multiple of the tick: from 7 it advances 1000003, to
  // 1000010. The few calls that follow then stay within that tick, and both additions are stamped
  // 1000000.
  host.advance_clock(1000000 - host.now_stamp() % 1000000 + 10);
  host.add_file("/c/B");
  host.stat_directory(c, before);
  host.add_file("/c/C");
  host.stat_directory(c, after);
  EXPECT_EQ(before.changeStamp, after.changeStamp);
  EXPECT_LT(host.now_stamp() - after.changeStamp, host.change_tick());
}

}  // namespace
}  // namespace platform
