// Runs that meet a signal or a limit of the host in the middle of a file:
// the file in hand is finished or left where it was, every file already
// moved is reported, and the run ends with a line a user can act on.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr const char* temporaryPrefix = ".vornikat-copy-";

// The process that holds a hidden temporary copy in `folder`, once one shows.
// The temporary is named `.vornikat-copy-<machine>-<pid>-<n>`; a machine's
// name in it holds no dash.
pid_t copying_process(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  pid_t found = 0;
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.rfind(temporaryPrefix, 0) != 0) continue;
    std::size_t dash = name.find('-', std::string(temporaryPrefix).size());
    if (dash != std::string::npos) found = static_cast<pid_t>(std::atol(name.c_str() + dash + 1));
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
  RunResult r = tree.run(
      {.args = {"-m", "/bin/sh", "-c", "mount -t tmpfs none /proc && exec \"$0\" BIG.DAT -c -s -v",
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

constexpr int limitedFiles = 40;

std::string numbered_file(int n) {
  std::string digits = std::to_string(n);
  return "F" + std::string(7 - digits.size(), '0') + digits;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A file-size limit of 2 blocks (1 KB) under the shell: the journal or the
// redirected output reaches it within a few files. The write that meets the
// limit fails; the run is never ended by the signal.
TEST(FileSizeLimit, EndsTheRunCleanlyWithEveryMovedFileReported) {
  VORNIKAT_REQUIRE_POSIX_HOST("sets the limit with the POSIX shell's ulimit");
  struct Case {
    const char* description;
    const char* redirection;
    bool journal;
  };
  const Case cases[] = {
      {"the journal reaches the limit", "", true},
      {"redirected output reaches the limit", " > \"$1/OUT.TXT\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (int n = 0; n < limitedFiles; ++n) tree.file("c/" + numbered_file(n) + ".DAT", "data");
    std::string journal = c.journal ? " \"--journal=$1/J.JSONL\"" : "";
    std::string script =
        "ulimit -f 2; exec \"$0\" '*.DAT' -s -v '-p:D:\\'" + journal + std::string(c.redirection);
    RunResult r =
        tree.run({.args = {"-c", script, VORNIKAT_BINARY, tree.root()}, .binary = "/bin/sh"});
    // A journal that could not be written ends the run with status 1.
    EXPECT_EQ(r.status, c.journal ? 1 : 0) << r.out;
    EXPECT_EQ(r.err, "");
    int moved = 0;
    for (int n = 0; n < limitedFiles; ++n) {
      bool there = tree.exists("c/" + numbered_file(n) + ".DAT");
      std::string number = std::to_string(1000 + n).substr(1);  // the counter runs on
      bool here = tree.exists("d/" + numbered_file(n) + "." + number);
      EXPECT_NE(there, here) << numbered_file(n);
      moved += here ? 1 : 0;
    }
    if (c.journal) {
      EXPECT_GT(moved, 0);
      EXPECT_LT(moved, limitedFiles);
      EXPECT_EQ(count_of(r.out, "Processed "), static_cast<std::size_t>(moved));
      EXPECT_EQ(count_of(r.out, "cannot be written: no further file is transferred."), 1u);
    } else {
      EXPECT_EQ(moved, limitedFiles);
      EXPECT_EQ(tree.read("OUT.TXT").rfind("        1 File(s) copied\nProcessed F0000000.DAT", 0),
                0u);
    }
  }
}

constexpr const char* outOfMemoryLine =
    "Out of memory: the run ends before the next file; the file in hand may not be reported.\n";

// A small file moved first, then a folder of many names listed under a
// shrinking address-space limit: somewhere the listing runs out of memory.
// Every run ends with status 0 or with the one line and status 8, never by
// an uncaught exception, and the move already made is always reported.
TEST(MemoryLimit, EndsTheRunWithOneLineAndEveryMovedFileReported) {
  VORNIKAT_REQUIRE_POSIX_HOST("sets the limit with the POSIX shell's ulimit");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit allows";
#endif
  Tree tree;
  const std::string bigFolder = tree.path("c/BIG");
  tree.directory("c/BIG");
  std::string makeNames = "cd '" + bigFolder + "' && seq -f 'F%07g.DAT' 1 50000 | xargs touch";
  ASSERT_EQ(std::system(makeNames.c_str()), 0);
  bool endedShort = false;
  // Below about 4 MB the C++ runtime itself cannot start.
  for (int megabytes = 16; megabytes >= 4; --megabytes) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    tree.file("c/A.DAT", "a");
    std::string script =
        "ulimit -v " + std::to_string(megabytes * 1024) + "; exec \"$0\" A.DAT 'BIG\\*.XYZ' -s -v";
    RunResult r = tree.run({.args = {"-c", script, VORNIKAT_BINARY}, .binary = "/bin/sh"});
    bool moved = tree.exists("c/A.000");
    if (moved) std::rename(tree.path("c/A.000").c_str(), tree.path("c/A.DAT").c_str());
    ASSERT_TRUE(r.status == 0 || r.status == 8) << r.status << "\n" << r.out << r.err;
    if (r.status == 0) {
      EXPECT_EQ(r.out,
                "Processed A.DAT to A.000 successfully.\nW005:- No files matching "
                "'BIG\\*.XYZ'\n");
      continue;
    }
    EXPECT_EQ(r.err, "");
    std::string reported = moved ? "Processed A.DAT to A.000 successfully.\n" : "";
    EXPECT_EQ(r.out, reported + outOfMemoryLine);
    endedShort = endedShort || moved;
    if (!moved) break;  // smaller limits end the run sooner still
  }
  EXPECT_TRUE(endedShort) << "no limit ran out of memory after the first move";
}

// Under a shrinking limit of open files the search, then the copy, cannot
// open a folder or a file: each says so with the host's reason, never that
// nothing matched or that a path is not there, and the file stays in one place.
TEST(OpenFileLimit, NamesTheHostsReasonInsteadOfAMissingName) {
  VORNIKAT_REQUIRE_POSIX_HOST("sets the limit with the POSIX shell's ulimit");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks need descriptors the limit leaves none of";
#endif
  const std::string reason = "Too many open files";
  bool searchTold = false, copyTold = false, copied = false;
  for (int limit = 4; limit <= 24 && !copied; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    Tree tree;
    tree.file("c/SUB/DEEP/C.DAT", "payload");
    tree.directory("d/OUT/IN");
    std::string script = "ulimit -n " + std::to_string(limit) +
                         "; exec \"$0\" 'SUB\\DEEP\\*.DAT' -s -v '-p:D:\\OUT\\IN'";
    RunResult r = tree.run({.args = {"-c", script, VORNIKAT_BINARY}, .binary = "/bin/sh"});
    // Under the smallest limits the dynamic loader cannot open the C library.
    if (r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos)
      continue;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* misleading :
         {"No files matching", "Path not found", "File not found", "File creation error\n"})
      EXPECT_EQ(r.out.find(misleading), std::string::npos) << r.out;
    copied = r.out.find("Processed") != std::string::npos;
    bool searched = r.out.find("W020:- 'SUB\\DEEP\\*.DAT' cannot be searched: " + reason) == 0;
    bool copyFailed =
        r.out.find("(" + reason + ")\n        0 File(s) copied\nE009:-") != std::string::npos;
    EXPECT_TRUE(copied || searched || copyFailed) << r.out;
    EXPECT_NE(tree.exists("c/SUB/DEEP/C.DAT"), tree.exists("d/OUT/IN/C.000"));
    EXPECT_EQ(tree.exists("d/OUT/IN/C.000"), copied);
    searchTold = searchTold || searched;
    copyTold = copyTold || copyFailed;
  }
  EXPECT_TRUE(searchTold);
  EXPECT_TRUE(copyTold);
  EXPECT_TRUE(copied);
}

}  // namespace
}  // namespace e2e
