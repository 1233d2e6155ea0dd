// Which interpreter a move runs when COMSPEC names none: one along PATH's
// absolute entries or the one shipped with the program, never one that
// someone put in the working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace e2e {
namespace {

constexpr const char* posixOnly =
    "runs copies of the POSIX programs; on Windows the interpreter is cmd.exe";

// A program copied away from the built interpreter, which it would find beside itself.
std::string program_alone(const Tree& tree, const std::string& relative) {
  fs::create_directories(fs::path(tree.path(relative)).parent_path());
  fs::copy_file(VORNIKAT_BINARY, tree.path(relative));
  return tree.path(relative);
}

// An interpreter that leaves a file named CANARY outside every drive, and fails.
void plant_interpreter(const Tree& tree, const std::string& relative) {
  tree.file(relative, "#!/bin/sh\n: > '" + tree.path("CANARY") + "'\nexit 1\n");
  chmod(tree.path(relative).c_str(), 0755);
}

TEST(InterpreterSearch, NeverRunsACommandComFromTheWorkingDirectory) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::string path;
  };
  const Case cases[] = {
      {"PATH without the working directory", "/usr/bin:/bin"},
      {"an empty entry first", ":/usr/bin:/bin"},
      {"an empty entry last", "/usr/bin:/bin:"},
      {"a relative entry naming the working directory", ".:/usr/bin"},
      {"a relative entry naming a folder below it", "SUB:/usr/bin"},
      {"a relative entry climbing back into it", "../c:/usr/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    plant_interpreter(tree, "c/command.com");
    plant_interpreter(tree, "c/COMMAND.COM");
    plant_interpreter(tree, "c/SUB/command.com");
    RunSpec spec{.args = {"THIS.DAT", "-s", "-p:D:\\"}};
    spec.binary = program_alone(tree, "bin/vornikat");
    spec.env["COMSPEC"] = std::nullopt;
    spec.env["PATH"] = c.path;
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, "E009:- Copy of THIS.DAT to D:\\THIS.000 failed.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(tree.exists("CANARY"));
    EXPECT_EQ(tree.read("c/THIS.DAT"), "payload");
    EXPECT_EQ(tree.list("d"), std::vector<std::string>{});
  }
}

TEST(InterpreterSearch, AnInstalledProgramFindsItsOwnInterpreterInLibexec) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/THIS.DAT", "payload");
  plant_interpreter(tree, "c/command.com");
  RunSpec spec{.args = {"THIS.DAT", "-s", "-p:D:\\"}};
  spec.binary = program_alone(tree, "usr/bin/vornikat");
  fs::create_directories(tree.path("usr/libexec/vornikat"));
  fs::copy_file(VORNIKAT_INTERPRETER, tree.path("usr/libexec/vornikat/command.com"));
  spec.env["COMSPEC"] = std::nullopt;
  spec.env["PATH"] = ":/usr/bin:/bin";
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.out, "        1 File(s) copied\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(tree.exists("CANARY"));
  EXPECT_FALSE(tree.exists("c/THIS.DAT"));
  EXPECT_EQ(tree.read("d/THIS.000"), "payload");
}

}  // namespace
}  // namespace e2e
