#include "platform/host_dos/host_files.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_host.h"

namespace platform {
namespace {

// A place keeps the directory it opened: when the folder is moved away and
// another put at its path between the checks and the step, the step acts in
// the folder that was checked, and the one now at the path is untouched.
TEST(HostFiles, EveryStepOnAPlaceActsInTheDirectoryItOpened) {
  FakeHost host;
  host.add_file("/c/dir/X", "checked");
  HostFiles files(host);
  {
    HostPlace from = files.place("/c/dir/X");
    HostPlace to = files.place("/c/dir/Y");
    HostStat st;
    ASSERT_EQ(files.facts(from, st), 0);
    EXPECT_FALSE(files.taken(to));
    HostDir c = host.open_root("/c");
    ASSERT_EQ(host.rename_no_replace(c, "dir", c, "moved"), 0);
    host.close_directory(c);
    host.add_file("/c/dir/X", "swapped in");
    EXPECT_EQ(files.rename(from, to), 0);
  }
  EXPECT_EQ(host.content("/c/moved/Y"), "checked");
  EXPECT_FALSE(host.has("/c/moved/X"));
  EXPECT_EQ(host.content("/c/dir/X"), "swapped in");
  EXPECT_FALSE(host.has("/c/dir/Y"));
  EXPECT_EQ(host.open_directories(), 0u);
}

TEST(HostFiles, APlaceWhoseDirectoryIsMissingFailsEveryStep) {
  FakeHost host;
  host.add_file("/c/A", "a");
  HostFiles files(host);
  HostPlace missing = files.place("/c/none/A");
  HostPlace a = files.place("/c/A");
  std::string bytes;
  HostStat st;
  EXPECT_FALSE(missing.opened());
  EXPECT_EQ(files.read(missing, bytes), -1);
  EXPECT_EQ(files.open_append(missing), nullptr);
  EXPECT_EQ(files.facts(missing, st), -1);
  EXPECT_TRUE(files.taken(missing));  // nothing proves the name free
  EXPECT_EQ(files.rename(a, missing), -1);
  EXPECT_EQ(files.copy(a, missing), -1);
  EXPECT_EQ(files.same_contents(a, missing), -1);
  EXPECT_EQ(files.flush_to_storage(missing), -1);
  EXPECT_EQ(files.remove(missing), -1);
  EXPECT_EQ(host.content("/c/A"), "a");
}

TEST(HostFiles, NeverReplacesAndComparesBytes) {
  FakeHost host;
  host.add_file("/c/A", "same");
  host.add_file("/c/B", "same");
  host.add_file("/c/C", "other");
  HostFiles files(host);
  HostPlace a = files.place("/c/A"), b = files.place("/c/B"), c = files.place("/c/C");
  EXPECT_NE(files.rename(a, b), 0);
  EXPECT_EQ(files.copy(a, c), -1);
  EXPECT_EQ(files.same_contents(a, b), 0);
  EXPECT_EQ(files.same_contents(a, c), -1);
  EXPECT_EQ(host.content("/c/B"), "same");
  EXPECT_EQ(host.content("/c/C"), "other");
}

}  // namespace
}  // namespace platform
