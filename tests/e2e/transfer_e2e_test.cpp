// Renames, moves and copies as the built program does them on real trees with
// drives C and D, through the built interpreter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Names = std::vector<std::string>;

constexpr const char* copiedLine = "        1 File(s) copied\n";

RunSpec in_c(std::vector<std::string> args) {
  RunSpec spec;
  spec.args = std::move(args);
  return spec;
}

void expect_clean_exit(const RunResult& r) {
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timedOut);
}

TEST(TransferEndToEnd, RenamesMovesOrCopiesEachFile) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string expected;
    const char* destination;
    bool sourceRemains;
  };
  const Case cases[] = {
      {"-c on the same drive keeps the source",
       {"THIS.DAT", "-s", "-c", "-v"},
       std::string(copiedLine) + "Processed THIS.DAT to THIS.000 successfully.\n",
       "c/THIS.000",
       true},
      {"-c to another drive keeps the source",
       {"THIS.DAT", "-s", "-c", "-v", "-p:D:\\OUT"},
       std::string(copiedLine) + "Processed THIS.DAT to D:\\OUT\\THIS.000 successfully.\n",
       "d/OUT/THIS.000",
       true},
      {"a move to another drive deletes the source after the copy",
       {"THIS.DAT", "-s", "-v", "-p:D:\\OUT"},
       std::string(copiedLine) + "Processed THIS.DAT to D:\\OUT\\THIS.000 successfully.\n",
       "d/OUT/THIS.000",
       false},
      {"the same drive renames in place",
       {"THIS.DAT", "-s", "-v"},
       "Processed THIS.DAT to THIS.000 successfully.\n",
       "c/THIS.000",
       false},
      {"the same drive renames into another directory",
       {"THIS.DAT", "-s", "-v", "-p:SUB"},
       "Processed THIS.DAT to SUB\\THIS.000 successfully.\n",
       "c/SUB/THIS.000",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    tree.directory("c/SUB");
    tree.directory("d/OUT");
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(tree.read(c.destination), "payload");
    EXPECT_EQ(tree.exists("c/THIS.DAT"), c.sourceRemains);
  }
}

std::string deep_dos_path(int levels) {
  std::string path;
  for (int i = 0; i < levels; ++i) path += "DIRDIRDI\\";
  return path;
}

std::string host_form(std::string dosPath) {
  std::replace(dosPath.begin(), dosPath.end(), '\\', '/');
  return dosPath;
}

TEST(TransferEndToEnd, ReportsEachFailureAndLosesNothing) {
  const std::string deep = deep_dos_path(12);
  struct Case {
    const char* description;
    std::function<void(Tree&)> setup;
    std::vector<std::string> args;
    std::string expectedEnd;  // the interpreter's own lines may come first
    std::map<std::string, std::string> filesAfter;
  };
  const Case cases[] = {
      {"a move whose COPY fails keeps the source",
       [](Tree&) {},
       {"THIS.DAT", "-s", "-v", "-p:D:\\NOSUCH"},
       "E009:- Copy of THIS.DAT to D:\\NOSUCH\\THIS.000 failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a -c copy onto an existing name replaces nothing",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-c", "-v"},
       "E009:- Copy of THIS.DAT to OLD.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}, {"c/OLD.DAT", "older"}}},
      {"a move onto an existing name deletes nothing",
       [](Tree& t) { t.file("d/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-v", "-p:D:\\"},
       "E009:- Copy of THIS.DAT to D:\\OLD.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}, {"d/OLD.DAT", "older"}}},
      {"a command too long for the interpreter copies nothing",
       [&](Tree& t) { t.directory("d/" + host_form(deep)); },
       {"THIS.DAT", "-s", "-v", "-p:D:\\" + deep},
       "E009:- Copy of THIS.DAT to D:\\" + deep + "THIS.000 failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a rename onto an existing name",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-v"},
       "E010:- Rename of THIS.DAT to OLD.DAT failed, code -1\n",
       {{"c/THIS.DAT", "payload"}, {"c/OLD.DAT", "older"}}},
      {"-p naming a missing directory fails each file",
       [](Tree& t) { t.file("c/THAT.DAT", "other"); },
       {"TH*.DAT", "-s", "-v", "-p:\\NOSUCH"},
       "E010:- Rename of THAT.DAT to \\NOSUCH\\THAT.000 failed, code -1\n"
       "E010:- Rename of THIS.DAT to \\NOSUCH\\THIS.001 failed, code -1\n",
       {{"c/THIS.DAT", "payload"}, {"c/THAT.DAT", "other"}}},
      {"a read-only source on a move keeps both",
       [](Tree& t) { t.file("c/THIS.DAT", "payload", Access::ReadOnly); },
       {"THIS.DAT", "-s", "-v", "-p:D:\\"},
       std::string(copiedLine) + "W012:- Delete of THIS.DAT failed, code -1\n",
       {{"c/THIS.DAT", "payload (read-only)"}, {"d/THIS.000", "payload (read-only)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    c.setup(tree);
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r);
    ASSERT_GE(r.out.size(), c.expectedEnd.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - c.expectedEnd.size()), c.expectedEnd) << r.out;
    std::map<std::string, std::string> files;
    for (const auto& [path, content] : tree.snapshot())
      if (content != "<dir>") files[path] = content;
    EXPECT_EQ(files, c.filesAfter);
  }
}

// Each name would make a POSIX shell create the file CANARY.
TEST(TransferEndToEnd, NeverLetsANameActForTheInterpreter) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string destination;
  };
  const Case cases[] = {
      {"redirection in a template, -c", {"THIS.DAT", "-f:[X>CANARY]", "-c"}, "X>CANARY"},
      {"a pipe in a template, on a move",
       {"THIS.DAT", "-f:[X|tee CANARY]", "-p:D:\\"},
       "D:\\X|tee CANARY"},
      {"a command separator in -p",
       {"THIS.DAT", "-s", "-p:D:\\X;>CANARY"},
       "D:\\X;>CANARY\\THIS.000"},
      {"chaining in a template", {"THIS.DAT", "-f:[X&>CANARY]", "-c"}, "X&>CANARY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    auto before = tree.snapshot();
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r);
    EXPECT_EQ(r.out, "E009:- Copy of THIS.DAT to " + c.destination + " failed.\n");
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// 200 files over four specs: renames in place, renames into the current
// directory, moves from another drive (every tenth source read-only), and a
// spec that matches nothing. Afterwards every original content is on disk:
// once, or twice where a read-only source could not be deleted after its copy.
TEST(TransferEndToEnd, KeepsEveryByteOfAMixedRun) {
  Tree tree;
  std::map<std::string, std::size_t> expectedCopies;  // content to how often it is on disk
  auto add = [&](const std::string& path, Access access, std::size_t copies) {
    tree.file(path, "bytes of " + path + "\n", access);
    expectedCopies["bytes of " + path + "\n"] = copies;
  };
  for (int i = 100; i < 180; ++i) add("c/data/A" + std::to_string(i) + ".DAT", Access::Writable, 1);
  for (int i = 100; i < 160; ++i)
    add("c/data/SUB/B" + std::to_string(i) + ".TXT", Access::Writable, 1);
  std::string expectedOut;
  for (int i = 100; i < 160; ++i) {
    bool readOnly = i % 10 == 0;
    add("d/C" + std::to_string(i), readOnly ? Access::ReadOnly : Access::Writable,
        readOnly ? 2 : 1);
    expectedOut += copiedLine;
    if (readOnly)
      expectedOut += "W012:- Delete of D:\\C" + std::to_string(i) + " failed, code -1\n";
  }
  expectedOut += "W005:- No files matching 'D:NONE*.*'\n";
  add("c/data/A100.000", Access::Writable, 1);  // the first number is taken

  RunSpec spec = in_c({"A*.DAT", "SUB\\B*.TXT", "D:\\C*", "D:NONE*.*", "-s"});
  spec.cwd = "c/data";
  RunResult r = tree.run(spec);
  expect_clean_exit(r);
  EXPECT_EQ(r.out, expectedOut);

  std::map<std::string, std::size_t> onDisk;
  for (const auto& [path, content] : tree.snapshot())
    if (content != "<dir>") ++onDisk[content.substr(0, content.find(" (read-only)"))];
  EXPECT_EQ(onDisk, expectedCopies);
  EXPECT_EQ(tree.read("c/data/A100.001"), "bytes of c/data/A100.DAT\n");
  EXPECT_EQ(tree.read("c/data/B100.000"), "bytes of c/data/SUB/B100.TXT\n");
  EXPECT_EQ(tree.read("c/data/C101.001"), "bytes of d/C101\n");
  EXPECT_EQ(tree.list("c/data/SUB"), Names{});
  EXPECT_EQ(tree.list("d"), (Names{"C100", "C110", "C120", "C130", "C140", "C150"}));
}

}  // namespace
}  // namespace e2e
