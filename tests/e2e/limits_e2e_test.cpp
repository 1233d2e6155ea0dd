// Runs that meet a signal or a limit of the host in the middle of a file:
// the file in hand is finished or left where it was, every file already
// moved is reported, and the run ends with a line a user can act on.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr const char* temporaryPrefix = ".vornikat-copy-";

// The process that holds a hidden temporary copy in `folder`, once one shows.
pid_t copying_process(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  pid_t found = 0;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind(temporaryPrefix, 0) == 0)
      found = static_cast<pid_t>(std::atol(name.c_str() + std::string(temporaryPrefix).size()));
  }
  closedir(dir);
  return found;
}

// Without /proc the copy cannot link an unnamed file and writes a hidden
// temporary one instead; SIGTERM arrives while it is written. The program
// defers the signal to the end of the file: the copy is finished, reported,
// and only then does the run end by the signal.
TEST(SignalDuringCopy, ACopyThroughAHiddenTemporaryFileIsFinished) {
  VORNIKAT_REQUIRE_POSIX_HOST("hides /proc in a mount namespace of its own");
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hide /proc in a mount namespace";
  Tree tree;
  const std::string content(192 << 20, 'x');
  tree.file("c/BIG.DAT", content);
  std::atomic<bool> finished = false;
  pid_t signalled = 0;
  std::thread signaller([&] {
    while (!finished && signalled == 0) {
      if (pid_t copying = copying_process(tree.path("c")); copying > 0) {
        kill(copying, SIGTERM);
        signalled = copying;
      }
    }
  });
  RunResult r = tree.run({.args = {"-m", "/bin/sh", "-c",
                                   "mount -t tmpfs none /proc && exec \"$0\" BIG.DAT -c -s -v",
                                   VORNIKAT_BINARY},
                          .binary = "/usr/bin/unshare"});
  finished = true;
  signaller.join();
  if (signalled == 0) GTEST_SKIP() << "the copy was over before a temporary file was seen";
  EXPECT_EQ(r.out, "        1 File(s) copied\nProcessed BIG.DAT to BIG.000 successfully.\n");
  EXPECT_EQ(r.status, 128 + SIGTERM);
  ASSERT_TRUE(tree.exists("c/BIG.000"));
  EXPECT_TRUE(tree.read("c/BIG.000") == content);
  EXPECT_EQ(tree.list("c"), (std::vector<std::string>{"BIG.000", "BIG.DAT"}));
}

}  // namespace
}  // namespace e2e
