/*
 * Runs short /bin/sh scripts through Tree::run and compares the captured result with what the
 * script must produce. The shell helper builds the RunSpec, and a test then adjusts its folder,
 * environment, date or timeout before running it. The last two tests start no program and check
 * the tree's own snapshot and removal. Each test makes its own Tree, so no state passes between
 * them.
 */
#include "harness.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

RunSpec shell(const std::string& script) {
  RunSpec spec;
  spec.binary = "/bin/sh";
  spec.args = {"-c", script};
  return spec;
}

TEST(Harness, CapturesBothStreamsAndTheExitStatus) {
  Tree tree;
  RunResult r = tree.run(shell("echo out; echo err >&2; exit 3"));
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.timedOut);
}

TEST(Harness, BuildsTheEnvironmentFromScratch) {
  Tree tree;
  // The form ${HOME-unset} prints "unset" only for a variable that is absent, not for one that is
  // empty, so this tells a removed HOME from a blank one.
  RunSpec spec =
      shell("pwd; echo \"$VORNIKAT_DRIVE_C|$VORNIKAT_DRIVE_D|$COMSPEC|${HOME-unset}|$EXTRA\"");
  spec.cwd = "d";
  spec.env["EXTRA"] = "x";
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.out, tree.drive('d') + "\n" + tree.drive('c') + "|" + tree.drive('d') + "|" +
                       VORNIKAT_INTERPRETER + "|unset|x\n");
}

TEST(Harness, RemovesAVariableGivenNoValue) {
  Tree tree;
  RunSpec spec = shell("echo ${COMSPEC-unset}");
  spec.env["COMSPEC"] = std::nullopt;
  EXPECT_EQ(tree.run(spec).out, "unset\n");
}

TEST(Harness, StandardInputIsEmpty) {
  Tree tree;
  EXPECT_EQ(tree.run(shell("cat; echo end")).out, "end\n");
}

TEST(Harness, KillsAHungChildAndItsGroup) {
  Tree tree;
  // The background sleep is a second process in the group.
  RunSpec spec = shell("sleep 30 & sleep 30");
  spec.timeout = std::chrono::milliseconds(300);
  RunResult r = tree.run(spec);
  EXPECT_TRUE(r.timedOut);
  // Signal 9 is SIGKILL, reported as 137.
  EXPECT_EQ(r.status, 128 + 9);
}

TEST(Harness, FakesTheDate) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  RunSpec spec = shell("date +%Y-%m-%d");
  spec.fakeDate = true;
  EXPECT_EQ(tree.run(spec).out, "1989-12-25\n");
}

TEST(Harness, SnapshotShowsContentsReadOnlyFilesAndDirectories) {
  Tree tree;
  tree.file("c/sub/A.TXT", "one");
  tree.file("c/RO.TXT", "two", Access::ReadOnly);
  tree.fifo("c/PIPE");
  std::map<std::string, std::string> expected{
      {"c", "<dir>"},     {"c/PIPE", "<other>"},  {"c/RO.TXT", "two (read-only)"},
      {"c/sub", "<dir>"}, {"c/sub/A.TXT", "one"}, {"d", "<dir>"}};
  EXPECT_EQ(tree.snapshot(), expected);
  EXPECT_EQ(tree.list("c"), (std::vector<std::string>{"PIPE", "RO.TXT", "sub"}));
  EXPECT_EQ(tree.read("c/sub/A.TXT"), "one");
}

TEST(Harness, RemovesItsTreeEvenWithALockedDirectory) {
  std::string root;
  {
    Tree tree;
    root = tree.root();
    tree.file("c/locked/F", "x");
    // With mode 0 an ordinary user can neither list nor enter the directory.
    chmod(tree.path("c/locked").c_str(), 0);
  }
  struct stat info {};
  EXPECT_NE(lstat(root.c_str(), &info), 0);
}

}  // namespace
}  // namespace e2e
