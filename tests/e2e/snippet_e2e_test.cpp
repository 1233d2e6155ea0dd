/*
 * Runs small scripts in bash and zsh that source the snippet and call `vornikat` with unquoted
 * patterns, then checks that the program gets the pattern itself, or is not run at all. Each test
 * builds a fresh Tree and gives run_script the script's body; the verdict comes from the output,
 * the status and the names left in the folders. Globbing is part of the shell's state, so most
 * scripts end by echoing a pattern, which shows whether it still expands after the call. Suite
 * tests take their shell from SetUp, while the bash-only test names its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "harness.h"

namespace e2e {
namespace {

const std::string snippet = std::string(VORNIKAT_SOURCE_DIR) + "/scripts/vornikat.sh";
// Ten names fill the program's list, so the argument after them is refused and quoted in W002.
// That makes the message a probe: it says '*.DAT' only if the shell left the pattern alone, and
// would name A.DAT had it been expanded.
const std::string tenSpecs = "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10";
const std::string ignoredPattern = "W002:- 10 filenames already listed -- ignoring '*.DAT'\n";

// Looks in two fixed folders and not along PATH; an empty result means neither holds an executable
// of that name.
std::string shell_path(const std::string& name) {
  for (const std::string dir : {"/usr/bin/", "/bin/"}) {
    if (access((dir + name).c_str(), X_OK) == 0) return dir + name;
  }
  return "";
}

// Runs a script that sources the snippet, in drive C holding A.DAT and B.DAT,
// where the shell would turn *.DAT into two arguments.
RunResult run_script(Tree& tree, const std::string& shell, const std::string& body,
                     bool programFromEnvironment = true) {
  tree.file("c/A.DAT");
  tree.file("c/B.DAT");
  // The script lies at the tree's root, outside c, so that `echo after: *` lists only the data
  // files.
  tree.file("script", "source '" + snippet + "'\n" + body);
  RunSpec spec{.args = {tree.path("script")}, .binary = shell};
  // Left out when a test wants the snippet to find the program by itself.
  if (programFromEnvironment) spec.env["VORNIKAT_PROGRAM"] = VORNIKAT_BINARY;
  return tree.run(spec);
}

class Snippet : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    VORNIKAT_REQUIRE_POSIX_HOST("the snippet is for POSIX shells, which run the POSIX program");
    shell_ = shell_path(GetParam());
    // A skip in SetUp keeps the test body from running, so shell_ is never empty there.
    if (shell_.empty()) GTEST_SKIP() << GetParam() << " is not installed";
  }
  std::string shell_;
};

TEST_P(Snippet, HandsThePatternOverUnexpandedAndGlobsAgainAfterwards) {
  Tree tree;
  RunResult r = run_script(tree, shell_,
                           "vornikat " + tenSpecs +
                               " *.DAT\n"
                               "echo \"status $?\"\n"
                               "echo after: *.DAT\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with(ignoredPattern)) << r.out;
  EXPECT_TRUE(r.out.ends_with("status 1\nafter: A.DAT B.DAT\n")) << r.out;
  EXPECT_EQ(tree.list("c"), (std::vector<std::string>{"A.DAT", "B.DAT"}));
}

// PATH is changed after the snippet has been sourced, so the lookup must see the value current at
// the call. The call is the script's last command, which makes its status 1 the status of the
// whole run.
TEST_P(Snippet, FindsTheProgramAlongPath) {
  Tree tree;
  tree.directory("bin");
  tree.symlink("bin/vornikat", VORNIKAT_BINARY);
  RunResult r = run_script(tree, shell_,
                           "PATH='" + tree.path("bin") +
                               "':$PATH\n"
                               "vornikat " +
                               tenSpecs + " *.DAT\n",
                           false);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with(ignoredPattern)) << r.out;
  EXPECT_EQ(r.status, 1);
}

// One pattern numbers A.DAT and B.DAT in turn (A.000, B.001); two expanded
// names would each start again at 000 (A.000, B.000).
TEST_P(Snippet, RunsOnlyWhereAListOfCommandsWouldRunIt) {
  struct Case {
    const char* line;
    const char* out;
    std::vector<std::string> files;
  };
  const std::vector<std::string> untouched{"A.DAT", "B.DAT"};
  const std::vector<std::string> numbered{"A.000", "B.001"};
  // In the shell, && and || have equal rank and group from the left: `true || vornikat *.DAT -s &&
  // echo chained` skips the call, keeps status 0 and still echoes. Without -v a rename prints
  // nothing, hence the empty brackets in the last case.
  const Case cases[] = {
      {"false && vornikat *.DAT -s; echo \"status $?\"", "status 1\n", untouched},
      {"true || vornikat *.DAT -s; echo \"status $?\"", "status 0\n", untouched},
      {"false && vornikat *.DAT -s || echo handled", "handled\n", untouched},
      {"true || vornikat *.DAT -s && echo chained", "chained\n", untouched},
      {"true && vornikat *.DAT -s; echo \"status $?\"", "status 0\n", numbered},
      {"false || vornikat *.DAT -s; echo \"status $?\"", "status 0\n", numbered},
      {"if true; then vornikat *.DAT -s; fi", "", numbered},
      {"out=$(vornikat *.DAT -s); echo \"[$out]\"", "[]\n", numbered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Tree tree;
    RunResult r = run_script(tree, shell_, std::string(c.line) + "\necho after: *\n");
    EXPECT_EQ(r.err, "");
    std::string after = "after:";
    for (const std::string& name : c.files) after += " " + name;
    EXPECT_EQ(r.out, c.out + after + "\n");
    EXPECT_EQ(tree.list("c"), c.files);
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, Snippet, testing::Values("bash", "zsh"));

// Sets up by hand the state of an interrupted call: globbing off and both variables set. A script
// shows no prompt, so PROMPT_COMMAND has to be run with eval; afterwards the pattern expands again
// and PROMPT_COMMAND still holds just the restore call.
TEST(SnippetInBash, KeepsGlobbingOffWhenTheUserHadTurnedItOff) {
  VORNIKAT_REQUIRE_POSIX_HOST("the snippet is for POSIX shells, which run the POSIX program");
  Tree tree;
  RunResult r = run_script(tree, "/bin/bash",
                           "set -f\n"  // as an interrupted call would leave it
                           "_vornikat_glob_owner=$BASHPID _vornikat_glob_changed=1\n"
                           "eval \"$PROMPT_COMMAND\"\n"
                           "echo after: *.DAT\n"
                           "echo \"$PROMPT_COMMAND\"\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "after: A.DAT B.DAT\n_vornikat_glob_restore\n");
}

// Every place a command can stand. Each line is followed by the status and
// by a glob of the folder, which shows that globbing is on again.
TEST_P(Snippet, RunsOrRefusesAloudInEveryFormAndLeavesGlobbingOn) {
  const std::string refusal =
      "vornikat: bash expanded the patterns or would lose the status here; nothing was run: "
      "quote the patterns\n";
  const std::string processed =
      "Processed A.DAT to A.000 successfully.\nProcessed B.DAT to B.001 successfully.\n";
  const bool bash = std::string(GetParam()) == "bash";
  struct Case {
    const char* description;
    std::string line;
    std::string out;  // before the status line
    int status;
    bool runs;
    // Unset for the timed case, where the shell's own `time` may write to the error stream.
    std::optional<std::string> err;  // not compared when unset
  };
  // The status is that of the whole line. A refusal gives 2, yet the pipeline through the call
  // ends with 0, because cat comes last. Negation turns the program's 0 into 1 in zsh, while in
  // bash the refusal's 2 is expected as it is.
  const Case cases[] = {
      {"a plain command", "vornikat *.DAT -s -v", processed, 0, true, ""},
      {"a pipeline into it", "echo y | vornikat *.DAT -s -v", bash ? "" : processed, bash ? 2 : 0,
       !bash, bash ? refusal : ""},
      {"a pipeline out of it", "vornikat *.DAT -s -v | cat", processed, 0, true, ""},
      {"a pipeline through it", "echo y | vornikat *.DAT -s -v | cat", bash ? "" : processed, 0,
       !bash, bash ? refusal : ""},
      {"in the background", "vornikat *.DAT -s -v & wait $!", processed, 0, true, ""},
      {"timed", "TIMEFORMAT=; TIMEFMT=; time vornikat *.DAT -s -v", processed, 0, true,
       std::nullopt},
      {"negated", "! vornikat *.DAT -s -v", bash ? "" : processed, bash ? 2 : 1, !bash,
       bash ? refusal : ""},
      {"in a subshell", "( vornikat *.DAT -s -v )", processed, 0, true, ""},
      {"in a function", "numbered() { vornikat *.DAT -s -v; }; numbered", processed, 0, true, ""},
      {"after && that runs it", "true && vornikat *.DAT -s -v", processed, 0, true, ""},
      {"after && that skips it", "false && vornikat *.DAT -s -v", "", 1, false, ""},
      {"after || that runs it", "false || vornikat *.DAT -s -v", processed, 0, true, ""},
      {"after || that skips it", "true || vornikat *.DAT -s -v", "", 0, false, ""},
      {"before && and ||", "vornikat *.DAT -s -v && echo and || echo or", processed + "and\n", 0,
       true, ""},
      {"in a pipeline out of a subshell under set -e", "( set -e; vornikat *.DAT -s -v | cat )",
       processed, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    RunResult r = run_script(tree, shell_, c.line + "\necho \"status $?\"\necho after: *\n");
    const std::string files = c.runs ? "A.000 B.001" : "A.DAT B.DAT";
    if (c.err) {
      EXPECT_EQ(r.err, *c.err);
    }
    EXPECT_EQ(r.out, c.out + "status " + std::to_string(c.status) + "\nafter: " + files + "\n");
  }
}

// Assignments before the call reach the program, in every form a call can
// take: drive E (which the tree does not map) and DEBUG (the template trace).
TEST_P(Snippet, HandsAssignmentsBeforeTheCallToTheProgram) {
  struct Case {
    const char* description;
    std::string line;
    bool moved;  // whether the files reached drive E
  };
  const std::string toE = "vornikat *.DAT -f:F.S -! -v '-p:E:\\'";
  // In the last case the assignment belongs to `true` and ends with it, so the later call knows no
  // drive E: nothing arrives there, though the status is still 0.
  const Case cases[] = {
      {"one assignment", "VORNIKAT_DRIVE_E=\"$E\" " + toE, true},
      {"two, one quoted with a blank", "DEBUG='a b' VORNIKAT_DRIVE_E=\"$E\" " + toE, true},
      {"after &&", "true && VORNIKAT_DRIVE_E=\"$E\" " + toE, true},
      {"into a pipeline out of it", "VORNIKAT_DRIVE_E=\"$E\" " + toE + " | cat", true},
      {"in a subshell", "( VORNIKAT_DRIVE_E=\"$E\" " + toE + " )", true},
      {"gone at the next call", "VORNIKAT_DRIVE_E=\"$E\" true; " + toE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.directory("e");
    // E is a plain shell variable, not exported, so the program learns the folder only through the
    // assignment before the call.
    RunResult r = run_script(tree, shell_,
                             "E='" + tree.path("e") + "'\n" + c.line +
                                 "\necho \"status $?\"\necho \"[${VORNIKAT_DRIVE_E-}]\"\n");
    EXPECT_EQ(tree.list("e").size(), c.moved ? 2u : 0u) << r.out << r.err;
    // The trace must appear for the line that sets DEBUG and for no other, which shows that both
    // assignments of that line arrive.
    EXPECT_EQ(r.out.find("Final result = ") != std::string::npos, c.line.starts_with("DEBUG"))
        << r.out;
    // The empty brackets show that the assignment did not stay behind in the calling shell.
    EXPECT_TRUE(r.out.ends_with("status 0\n[]\n")) << r.out;
  }
}

}  // namespace
}  // namespace e2e
