// Renames, moves and copies as the built program does them on real trees with
// drives C and D, through the built interpreter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

// `dosOutput` is what the run prints with the DOS interpreter, whose failed
// COPY lines other interpreters may write to standard error.
void expect_clean_exit(const RunResult& r, const std::string& dosOutput = "") {
  EXPECT_EQ(r.err, host_copy_errors(dosOutput));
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
    const char* source = "c/THIS.DAT";
    Access access = Access::Writable;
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
      {"-c never deletes, not even a read-only file on another drive",
       {"THIS.DAT", "-s", "-c", "-v", "-p:D:\\OUT"},
       std::string(copiedLine) + "Processed THIS.DAT to D:\\OUT\\THIS.000 successfully.\n",
       "d/OUT/THIS.000",
       true,
       "c/THIS.DAT",
       Access::ReadOnly},
      // The interpreter reads '/' as a switch; the program hands it backslashes.
      {"forward slashes in the spec and in -p reach COPY as backslashes",
       {"SUB/THIS.DAT", "-s", "-v", "-p:D:/OUT"},
       std::string(copiedLine) + "Processed SUB/THIS.DAT to D:/OUT\\THIS.000 successfully.\n",
       "d/OUT/THIS.000",
       false,
       "c/SUB/THIS.DAT"},
      {"a file without an extension keeps its bare name in the source path",
       {"README", "-s", "-v", "-p:D:\\OUT"},
       std::string(copiedLine) + "Processed README to D:\\OUT\\README.000 successfully.\n",
       "d/OUT/README.000",
       false,
       "c/README"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file(c.source, "payload", c.access);
    tree.directory("c/SUB");
    tree.directory("d/OUT");
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r);
    EXPECT_EQ(r.out, with_host_copy_output(c.expected));
    EXPECT_EQ(tree.read(c.destination), "payload");
    EXPECT_EQ(tree.exists(c.source), c.sourceRemains);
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

// The directories of a snapshot: a transfer never makes or removes one.
std::map<std::string, std::string> directories_of(const std::map<std::string, std::string>& all) {
  std::map<std::string, std::string> result;
  for (const auto& [path, content] : all)
    if (content == "<dir>") result[path] = content;
  return result;
}

TEST(TransferEndToEnd, ReportsEachFailureAndLosesNothing) {
  const std::string deep = deep_dos_path(12);
  struct Case {
    const char* description;
    std::function<void(Tree&)> setup;
    std::vector<std::string> args;
    std::string expected;  // the interpreter's own lines, where it ran, and the program's
    std::map<std::string, std::string> filesAfter;
  };
  const Case cases[] = {
      {"a move whose COPY fails keeps the source",
       [](Tree&) {},
       {"THIS.DAT", "-s", "-v", "-p:D:\\NOSUCH"},
       "Path not found - D:\\NOSUCH\\THIS.000\n"
       "        0 File(s) copied\n"
       "E009:- Copy of THIS.DAT to D:\\NOSUCH\\THIS.000 failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a -c copy onto an existing name replaces nothing",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-c", "-v"},
       "File exists - OLD.DAT\nE009:- Copy of THIS.DAT to OLD.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}, {"c/OLD.DAT", "older"}}},
      {"a -c copy onto the source itself",
       [](Tree&) {},
       {"THIS.DAT", "-f:f.e", "-c", "-v"},
       "File exists - THIS.DAT\nE009:- Copy of THIS.DAT to THIS.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a move onto an existing name deletes nothing",
       [](Tree& t) { t.file("d/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-v", "-p:D:\\"},
       "File exists - D:\\OLD.DAT\nE009:- Copy of THIS.DAT to D:\\OLD.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}, {"d/OLD.DAT", "older"}}},
      // COPY would put the file inside the directory, whose existence would
      // then pass for the copy.
      {"a move onto the name of an existing directory deletes nothing",
       [](Tree& t) { t.directory("d/OUT"); },
       {"THIS.DAT", "-f:[OUT]", "-v", "-p:D:\\"},
       "File exists - D:\\OUT\nE009:- Copy of THIS.DAT to D:\\OUT failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      // A lower-case drive letter makes this a move by copy; the copy would
      // land on the source, which the delete would then remove.
      {"a move onto the source itself deletes nothing",
       [](Tree&) {},
       {"c:THIS.DAT", "-f:f.e", "-v"},
       "File exists - THIS.DAT\nE009:- Copy of c:THIS.DAT to THIS.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a command too long for the interpreter copies nothing",
       [&](Tree& t) { t.directory("d/" + host_form(deep)); },
       {"THIS.DAT", "-s", "-v", "-p:D:\\" + deep},
       "Command too long - 133 characters, at most 121\n"
       "E009:- Copy of THIS.DAT to D:\\" +
           deep + "THIS.000 failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a rename onto an existing name",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"THIS.DAT", "-f:[OLD.DAT]", "-v"},
       "E010:- Rename of THIS.DAT to OLD.DAT failed, code 5\n",
       {{"c/THIS.DAT", "payload"}, {"c/OLD.DAT", "older"}}},
      {"-p naming a missing directory fails each file",
       [](Tree& t) { t.file("c/THAT.DAT", "other"); },
       {"TH*.DAT", "-s", "-v", "-p:\\NOSUCH"},
       "E010:- Rename of THAT.DAT to \\NOSUCH\\THAT.000 failed, code 3\n"
       "E010:- Rename of THIS.DAT to \\NOSUCH\\THIS.001 failed, code 3\n",
       {{"c/THIS.DAT", "payload"}, {"c/THAT.DAT", "other"}}},
      // Root may delete any file; the DOS layer decides read-only by the mode bits.
      {"a read-only source on a move keeps both",
       [](Tree& t) { t.file("c/THIS.DAT", "payload", Access::ReadOnly); },
       {"THIS.DAT", "-s", "-v", "-p:D:\\"},
       std::string(copiedLine) + "W012:- Delete of THIS.DAT failed, code 5\n",
       {{"c/THIS.DAT", "payload (read-only)"}, {"d/THIS.000", "payload (read-only)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    c.setup(tree);
    auto before = tree.snapshot();
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r, c.expected);
    EXPECT_EQ(r.out, with_host_copy_output(c.expected));
    auto after = tree.snapshot();
    std::map<std::string, std::string> files;
    for (const auto& [path, content] : after)
      if (content != "<dir>") files[path] = content;
    EXPECT_EQ(files, c.filesAfter);
    EXPECT_EQ(directories_of(after), directories_of(before));
  }
}

// A file whose naming fails has not been tried, so the next file is treated
// as the first of the run again and the -h scan runs once more for it; any
// tried transfer, even a failed one, ends that.
TEST(TransferEndToEnd, RepeatsTheHighestScanOnlyAfterANamingFailure) {
  const std::string scan = "Scanning for highest number...\r" + std::string(30, ' ') + "\n";
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {"E007 leaves the scan pending",
       {"FRED.DAT", "JOE.DAT", "-s", "-h", "-v"},
       scan + "E007:- Ran out of sequence numbers at 999.  Nothing done with FRED.DAT\n" + scan +
           "E007:- Ran out of sequence numbers at 999.  Nothing done with JOE.DAT\n"},
      {"E010 ends it",
       {"JOE.DAT", "FRED.DAT", "-s", "-h", "-v", "-p:\\NOSUCH"},
       scan + "E010:- Rename of JOE.DAT to \\NOSUCH\\JOE.001 failed, code 3\n" +
           "E010:- Rename of FRED.DAT to \\NOSUCH\\FRED.002 failed, code 3\n"},
      {"E009 ends it",
       {"JOE.DAT", "FRED.DAT", "-s", "-h", "-v", "-p:D:\\NOSUCH"},
       scan + "Path not found - D:\\NOSUCH\\JOE.001\n        0 File(s) copied\n" +
           "E009:- Copy of JOE.DAT to D:\\NOSUCH\\JOE.001 failed.\n" +
           "Path not found - D:\\NOSUCH\\FRED.002\n        0 File(s) copied\n" +
           "E009:- Copy of FRED.DAT to D:\\NOSUCH\\FRED.002 failed.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/FRED.DAT", "fred");
    tree.file("c/FRED.999", "taken");
    tree.file("c/JOE.DAT", "joe");
    auto before = tree.snapshot();
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r, c.expected);
    EXPECT_EQ(r.out, with_host_copy_output(c.expected));
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// With COMSPEC naming nothing and no command.com in the working directory,
// along PATH or beside the program, a move has nothing to copy with.
TEST(TransferEndToEnd, KeepsTheSourceWhenNoInterpreterCanStart) {
  VORNIKAT_REQUIRE_POSIX_HOST(
      "runs a copy of the POSIX program away from the project's own command.com; on Windows "
      "the interpreter is cmd.exe");
  Tree tree;
  tree.file("c/THIS.DAT", "payload");
  tree.directory("bin");
  tree.directory("empty");
  std::filesystem::copy_file(VORNIKAT_BINARY, tree.path("bin/vornikat"));
  RunSpec spec = in_c({"THIS.DAT", "-s", "-v", "-p:D:\\"});
  spec.binary = tree.path("bin/vornikat");
  spec.env["COMSPEC"] = tree.path("bin/COMMAND.COM");
  spec.env["PATH"] = tree.path("empty");
  RunResult r = tree.run(spec);
  expect_clean_exit(r);
  EXPECT_EQ(r.out, "E009:- Copy of THIS.DAT to D:\\THIS.000 failed.\n");
  EXPECT_EQ(tree.read("c/THIS.DAT"), "payload");
  EXPECT_EQ(tree.list("d"), Names{});
}

// The line the program prints above an E009 of its own for a refused character.
std::string refused_line(char c, const std::string& name) {
  std::string shown = c == ' ' ? "' ' (blank)" : std::string("'") + c + "'";
  return "Character " + shown + " not allowed in a copied name - " + name + "\n";
}

// Each name would make a POSIX shell create a file (CANARY, or what a
// template's name cut to 8.3 leaves of it).
TEST(TransferEndToEnd, NeverLetsANameActForTheInterpreter) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string destination;
    char refused;  // the character the reason line names
  };
  const Case cases[] = {
      {"redirection in a template, -c", {"THIS.DAT", "-f:[X>CANARY]", "-c"}, "X>CANARY", '>'},
      {"a pipe in a template, on a move",
       {"THIS.DAT", "-f:[X|tee CANARY]", "-p:D:\\"},
       "D:\\X|tee CA",
       '|'},
      {"a command separator in -p",
       {"THIS.DAT", "-s", "-p:D:\\X;>CANARY"},
       "D:\\X;>CANARY\\THIS.000",
       ';'},
      // cmd.exe reads '&' inside quotes as plain text: the '>' refuses the name there.
      {"chaining in a template",
       {"THIS.DAT", "-f:[X&>CANARY]", "-c"},
       "X&>CANAR",
       windows_target() ? '>' : '&'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    auto before = tree.snapshot();
    RunResult r = tree.run(in_c(c.args));
    expect_clean_exit(r);
    EXPECT_EQ(r.out, refused_line(c.refused, c.destination) + "E009:- Copy of THIS.DAT to " +
                         c.destination + " failed.\n");
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// Every character that some interpreter reads as more than a name, in a
// template's text and in the directory a spec names: the copy is refused
// before the interpreter starts, so it prints nothing and makes nothing.
TEST(TransferEndToEnd, RefusesEachSpecialCharacterBeforeTheInterpreterRuns) {
  const std::string special = " \"'<>|%&^()+,;=";
  // cmd.exe reads a name in double quotes whole: the Windows build copies
  // names holding these, which a DOS name may hold.
  const std::string wholeInQuotes = windows_target() ? "'&^()" : "";
  for (char c : special) {
    SCOPED_TRACE(std::string("character '") + c + "' in a template");
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    auto before = tree.snapshot();
    std::string name = std::string("X") + c + "CANARY";
    RunResult r = tree.run(in_c({"THIS.DAT", "-f:[" + name + "]", "-v", "-p:D:\\"}));
    expect_clean_exit(r);
    if (wholeInQuotes.find(c) != std::string::npos) {
      EXPECT_EQ(r.out, "Processed THIS.DAT to D:\\" + name + " successfully.\n");
      EXPECT_EQ(tree.snapshot(), (std::map<std::string, std::string>{
                                     {"c", "<dir>"}, {"d", "<dir>"}, {"d/" + name, "payload"}}));
      continue;
    }
    EXPECT_EQ(r.out, refused_line(c, "D:\\" + name) + "E009:- Copy of THIS.DAT to D:\\" + name +
                         " failed.\n");
    EXPECT_EQ(tree.snapshot(), before);
  }
  // Of these, DOS names may hold only the following; a file can sit in such a directory.
  for (char c : std::string("'%&^()")) {
    SCOPED_TRACE(std::string("character '") + c + "' in the source directory");
    Tree tree;
    std::string directory = std::string("A") + c + "B";
    tree.file("c/" + directory + "/THIS.DAT", "payload");
    auto before = tree.snapshot();
    RunResult r = tree.run(in_c({directory + "\\*.DAT", "-s", "-v", "-p:D:\\"}));
    expect_clean_exit(r);
    if (wholeInQuotes.find(c) != std::string::npos) {
      EXPECT_EQ(r.out, "Processed " + directory + "\\THIS.DAT to D:\\THIS.000 successfully.\n");
      EXPECT_EQ(tree.snapshot(), (std::map<std::string, std::string>{{"c", "<dir>"},
                                                                     {"c/" + directory, "<dir>"},
                                                                     {"d", "<dir>"},
                                                                     {"d/THIS.000", "payload"}}));
      continue;
    }
    EXPECT_EQ(r.out, refused_line(c, directory + "\\THIS.DAT") + "E009:- Copy of " + directory +
                         "\\THIS.DAT to D:\\THIS.000 failed.\n");
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// Characters DOS allows in a name that a POSIX shell would still act on reach
// the interpreter as part of the name and nothing else; the template's text
// is cut to 8.3 where the name is composed, and the messages name that.
TEST(TransferEndToEnd, PassesOtherNameCharactersAsPlainText) {
  Tree tree;
  tree.file("c/THIS.DAT", "payload");
  RunResult r = tree.run(in_c({"THIS.DAT", "-f:[X`touch${IFS}CANARY`]", "-c", "-v"}));
  expect_clean_exit(r);
  EXPECT_EQ(r.out, with_host_copy_output(std::string(copiedLine) +
                                         "Processed THIS.DAT to X`touch$ successfully.\n"));
  EXPECT_EQ(tree.list("c"), (Names{"THIS.DAT", "X`TOUCH$"}));
  EXPECT_EQ(tree.read("c/X`TOUCH$"), "payload");
}

// 200 files over four specs: renames in place, renames into the current
// directory, moves from another drive (every tenth source read-only), and a
// spec that matches nothing. Afterwards every original content is on disk:
// once, or twice where a read-only source could not be deleted after its copy.
// A second run then moves them all to another drive onto names partly taken.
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
    if (readOnly) expectedOut += "W012:- Delete of D:\\C" + std::to_string(i) + " failed, code 5\n";
  }
  expectedOut += "W005:- No files matching 'D:NONE*.*'\n";
  add("c/data/A100.000", Access::Writable, 1);  // the first number is taken

  RunSpec spec = in_c({"A*.DAT", "SUB\\B*.TXT", "D:\\C*", "D:NONE*.*", "-s"});
  spec.cwd = "c/data";
  RunResult r = tree.run(spec);
  expect_clean_exit(r);
  EXPECT_EQ(r.out, with_host_copy_output(expectedOut));

  std::map<std::string, std::size_t> onDisk;
  for (const auto& [path, content] : tree.snapshot())
    if (content != "<dir>") ++onDisk[content.substr(0, content.find(" (read-only)"))];
  EXPECT_EQ(onDisk, expectedCopies);
  EXPECT_EQ(tree.read("c/data/A100.001"), "bytes of c/data/A100.DAT\n");
  EXPECT_EQ(tree.read("c/data/B100.000"), "bytes of c/data/SUB/B100.TXT\n");
  EXPECT_EQ(tree.read("c/data/C101.001"), "bytes of d/C101\n");
  EXPECT_EQ(tree.list("c/data/SUB"), Names{});
  EXPECT_EQ(tree.list("d"), (Names{"C100", "C110", "C120", "C130", "C140", "C150"}));

  // Everything back to drive D under its bare base name: A100.000 and
  // A100.001 both want D:\A100, and each C1x0.nnn wants the read-only C1x0
  // still there. Those seven are refused before any copy and stay put.
  spec.args = {"*.*", "-f:f", "-p:D:\\"};
  r = tree.run(spec);
  expect_clean_exit(r);
  std::size_t copied = 0, refused = 0, reasons = 0, other = 0;
  for (std::size_t start = 0; start < r.out.size();) {
    std::size_t end = r.out.find('\n', start) + 1;
    std::string line = r.out.substr(start, end - start);
    start = end;
    if (line == copiedLine) {
      ++copied;
    } else if (line.rfind("E009:- Copy of ", 0) == 0) {
      ++refused;
    } else if (line.rfind("File exists - D:\\", 0) == 0) {
      ++reasons;
    } else {
      ++other;
      ADD_FAILURE() << "unexpected line: " << line;
    }
  }
  // cmd.exe's COPY prints no line for the file it copies.
  EXPECT_EQ(copied, windows_target() ? 0u : 194u);
  EXPECT_EQ(refused, 7u);
  EXPECT_EQ(reasons, 7u);  // one above each refusal
  EXPECT_EQ(other, 0u);
  onDisk.clear();
  for (const auto& [path, content] : tree.snapshot())
    if (content != "<dir>") ++onDisk[content.substr(0, content.find(" (read-only)"))];
  EXPECT_EQ(onDisk, expectedCopies);
  EXPECT_EQ(tree.list("c/data").size(), 8u);  // the seven refused and SUB
  EXPECT_EQ(tree.list("d").size(), 200u);
  EXPECT_EQ(tree.read("d/C100"), "bytes of d/C100\n");
}

// A folder of drive D that is a file system of its own (a tmpfs mounted over
// D:\SUB, in a private user and mount namespace): a rename from it into any
// other folder of the drive, its root included, is refused by the host as
// "not same device" and becomes a move. The shell mounts, puts the file there,
// runs the program in the mount and lists what is left in it on standard error.
TEST(TransferEndToEnd, ARenameOutOfAMountInsideTheDriveBecomesAMove) {
  VORNIKAT_REQUIRE_POSIX_HOST("mounts are the POSIX host's");
  constexpr const char* inNamespace =
      "mount -t tmpfs vornikat \"$1\" || exit 99; printf payload > \"$1/A.DAT\"; cd \"$1\"; "
      "shift; \"$0\" \"$@\"; status=$?; ls -A . >&2; exit $status";
  const std::vector<std::string> privateMount = {"--user", "--map-root-user", "--mount", "/bin/sh",
                                                 "-c"};
  struct Case {
    const char* description;
    const char* destination;
    const char* shown;
    const char* landsAt;
  };
  const Case cases[] = {
      {"into the drive's root", "-p:D:\\", "D:\\A.000", "d/A.000"},
      {"into the folder above", "-p:..", "..\\A.000", "d/A.000"},
      {"into another folder of the drive", "-p:D:\\OUT", "D:\\OUT\\A.000", "d/OUT/A.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.directory("d/SUB");
    tree.directory("d/OUT");
    RunSpec probe{.args = privateMount, .binary = "/usr/bin/unshare"};
    probe.args.push_back("mount -t tmpfs vornikat \"$0\"");
    probe.args.push_back(tree.path("d/SUB"));
    if (access(probe.binary.c_str(), X_OK) != 0 || tree.run(probe).status != 0)
      GTEST_SKIP() << "this system lets no process mount a tmpfs in a private namespace";
    RunSpec spec{.args = privateMount, .binary = probe.binary};
    spec.args.insert(spec.args.end(), {inNamespace, VORNIKAT_BINARY, tree.path("d/SUB"), "A.DAT",
                                       "-s", "-v", c.destination});
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out,
              std::string(copiedLine) + "Processed A.DAT to " + c.shown + " successfully.\n");
    EXPECT_EQ(r.err, "") << "left in the mount";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.read(c.landsAt), "payload");
  }
}

}  // namespace
}  // namespace e2e
