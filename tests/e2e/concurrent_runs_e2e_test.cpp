// Two runs of the program filling one folder at the same time: each takes a
// name the other may take a moment later, and a name taken meanwhile is passed
// by for the next free number, never given up while one is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr int filesPerRun = 300;

std::string extension_of(int n) {
  std::string text = std::to_string(n);
  return std::string(3 - text.size(), '0') + text;
}

TEST(ConcurrentRuns, TwoRunsFillingOneFolderRenameEveryFile) {
  VORNIKAT_REQUIRE_POSIX_HOST("starts both runs from a POSIX shell");
  Tree tree;
  tree.directory("c/OUT");
  for (int n = 0; n < filesPerRun; ++n) {
    tree.file("c/S1/X." + extension_of(n), "first " + std::to_string(n));
    tree.file("c/S2/X." + extension_of(n), "second " + std::to_string(n));
  }
  std::string program = VORNIKAT_BINARY;
  std::string script = "'" + program + "' 'S1\\X.*' -s '-p:OUT\\' & '" + program +
                       "' 'S2\\X.*' -s '-p:OUT\\' & wait";
  RunResult r = tree.run({.args = {"-c", script}, .binary = "/bin/sh"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("E0"), std::string::npos) << r.out;
  EXPECT_TRUE(tree.list("c/S1").empty());
  EXPECT_TRUE(tree.list("c/S2").empty());
  std::vector<std::string> expected;
  for (int n = 0; n < 2 * filesPerRun; ++n) expected.push_back("X." + extension_of(n));
  EXPECT_EQ(tree.list("c/OUT"), expected);
}

}  // namespace
}  // namespace e2e
