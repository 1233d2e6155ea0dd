// A name another process takes while the previous file is being copied is
// passed by: the file takes the next free number, and every file goes across,
// whether the copy ran in-process or through an interpreter of someone else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Makes the name the third file would take next, as another process would,
// once the second file has arrived: after the real interpreter ran, or just
// before it copies (the program's own check having found the name free).
void write_interpreter_taking_the_next_name(const Tree& tree, bool beforeCopying) {
  std::string real = "\"$REAL_INTERPRETER\" \"$@\" || exit $?\n";
  std::string take =
      "if [ -e \"$OUT_FOLDER/FILEC.001\" ] && [ ! -e \"$OUT_FOLDER/FILEC.002\" ]; then\n"
      "  printf other > \"$OUT_FOLDER/FILEC.002\"\n"
      "fi\n";
  tree.file("tools/command.com", "#!/bin/sh\n" + (beforeCopying ? take + real : real + take));
  chmod(tree.path("tools/command.com").c_str(), 0755);
}

void use_interpreter_taking_the_next_name(const Tree& tree, RunSpec& spec,
                                          const std::string& outFolder, bool beforeCopying) {
  write_interpreter_taking_the_next_name(tree, beforeCopying);
  spec.env["COMSPEC"] = tree.path("tools/command.com");
  spec.env["REAL_INTERPRETER"] = VORNIKAT_INTERPRETER;
  spec.env["OUT_FOLDER"] = tree.path(outFolder);
}

// The run's report read by another process, which makes the name the third
// file would take as soon as the first is reported: while the program copies
// the second, large enough to outlast the reader's reaction.
std::string run_taking_the_next_name(const std::vector<std::string>& args,
                                     const std::string& outFolder) {
  std::string command = "{ '" + std::string(VORNIKAT_BINARY) + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  return command + "; echo status=$? >&2; } | while IFS= read -r line; do\n" +
         "  printf '%s\\n' \"$line\"\n" + "  case \"$line\" in *FILEC.A*) printf other > '" +
         outFolder + "/FILEC.002';; esac\n" + "done";
}

constexpr std::size_t largeFile = 100 * 1024 * 1024;

TEST(TakenMeanwhile, TheNextCopyPassesTheNameByForTheNextFreeNumber) {
  VORNIKAT_REQUIRE_POSIX_HOST("the process that takes the name is a POSIX shell");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string outFolder;
    bool sourcesStay;
    bool inProcess;  // else through an interpreter script that takes the name itself
  };
  const Case cases[] = {
      {"in-process copies into a folder of the same drive",
       {"FILEC.?", "-s", "-c", "-p:OUT", "-v"},
       "c/OUT",
       true,
       true},
      {"an in-process move to another drive",
       {"FILEC.?", "-s", "-p:D:\\OUT", "-v"},
       "d/OUT",
       false,
       true},
      {"copies through an interpreter of someone else",
       {"FILEC.?", "-s", "-c", "-p:OUT", "-v"},
       "c/OUT",
       true,
       false},
      {"a move through an interpreter of someone else",
       {"FILEC.?", "-s", "-p:D:\\OUT", "-v"},
       "d/OUT",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    for (int round = 0; round < 20; ++round) {
      Tree tree;
      tree.directory(c.outFolder);
      tree.file("c/FILEC.A", "A");
      tree.file("c/FILEC.B", std::string(c.inProcess ? largeFile : 1, 'B'));
      tree.file("c/FILEC.C", "C");
      RunSpec spec{.args = c.args};
      if (c.inProcess) {
        spec.binary = "/bin/sh";
        spec.args = {"-c", run_taking_the_next_name(c.args, tree.path(c.outFolder))};
      } else {
        use_interpreter_taking_the_next_name(tree, spec, c.outFolder, false);
      }
      RunResult r = tree.run(spec);
      EXPECT_EQ(r.status, 0) << r.out;
      if (c.inProcess) {
        EXPECT_EQ(r.err, "status=0\n");
      }
      EXPECT_EQ(r.out.find("E0"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("File exists"), std::string::npos) << r.out;
      EXPECT_NE(
          r.out.find("Processed FILEC.C to " + std::string(c.sourcesStay ? "OUT" : "D:\\OUT") +
                     "\\FILEC.003 successfully."),
          std::string::npos)
          << r.out;
      EXPECT_EQ(tree.list(c.outFolder),
                (std::vector<std::string>{"FILEC.000", "FILEC.001", "FILEC.002", "FILEC.003"}));
      EXPECT_EQ(tree.read(c.outFolder + "/FILEC.002"), "other");
      EXPECT_EQ(tree.read(c.outFolder + "/FILEC.003"), "C");
      EXPECT_EQ(tree.exists("c/FILEC.C"), c.sourcesStay);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The interpreter answers "File exists" for a name that was free when the
// program checked it: -s passes the name by as a rename does, and the file
// takes the next free number.
TEST(TakenMeanwhile, AnInterpretersFileExistsIsPassedByForTheNextFreeNumber) {
  VORNIKAT_REQUIRE_POSIX_HOST("the interpreter that takes the name is a POSIX shell script");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string outFolder;
    std::string shownFolder;
    bool sourcesStay;
  };
  const Case cases[] = {
      {"copies", {"FILEC.?", "-s", "-c", "-p:OUT", "-v"}, "c/OUT", "OUT", true},
      {"a move to another drive", {"FILEC.?", "-s", "-p:D:\\OUT", "-v"}, "d/OUT", "D:\\OUT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.directory(c.outFolder);
    for (const char* letter : {"A", "B", "C"}) tree.file("c/FILEC." + std::string(letter), letter);
    RunSpec spec{.args = c.args};
    use_interpreter_taking_the_next_name(tree, spec, c.outFolder, true);
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("E0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Processed FILEC.C to " + c.shownFolder + "\\FILEC.003 successfully."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(tree.read(c.outFolder + "/FILEC.002"), "other");
    EXPECT_EQ(tree.read(c.outFolder + "/FILEC.003"), "C");
    EXPECT_EQ(tree.exists("c/FILEC.C"), c.sourcesStay);
  }
}

}  // namespace
}  // namespace e2e
