/*
 * Drives whole runs over a fake host, with HostDos on top of it and the output kept as text, then
 * checks the exit status, the text and the files left behind. Each case builds its own Driver, so
 * no files or output carry over from one to the next. The runs go through the overload that hands
 * over no recorders.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/output.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"

namespace cli {
namespace {

using Args = std::vector<std::string>;

struct Driver {
  platform::FakeHost host;
  platform::StringOutput out;
  // Takes references to host and out, so it must stay declared after them: members are initialised
  // in the order of their declaration.
  platform::HostDos dos{host, out};

  int go(const Args& args) {
    int status = run(dos, out, args);
    out.flush();
    return status;
  }
};

TEST(RunDriver, TouchesNoFileBeforeTheArgumentsPassTheirChecks) {
  // In turn: an unknown switch, the manual, a spec without a naming switch, a naming switch
  // without a spec, and -h beside -d instead of -s.
  for (const Args& args :
       {Args{"A.DAT", "-X"}, Args{"-?"}, Args{"A.DAT"}, Args{"-s"}, Args{"A.DAT", "-h", "-d"}}) {
    SCOPED_TRACE(args.back());
    Driver r;
    r.host.add_file("/c/A.DAT", "a");
    EXPECT_EQ(r.go(args), 1);
    EXPECT_EQ(r.host.calls, std::vector<std::string>{});
    EXPECT_TRUE(r.host.has("/c/A.DAT"));
  }
}

// A platform that hands the run no recorders refuses each option that needs
// them by name, before it touches any file.
TEST(RunDriver, RefusesThePreviewTheJournalAndTheUndoWithoutRecorders) {
  struct Case {
    Args args;
    const char* line;
  } cases[] = {
      {{"A.DAT", "-s", "--preview"}, "--preview is not available in this build.\n"},
      {{"A.DAT", "-s", "--journal=/c/run.jsonl"}, "--journal is not available in this build.\n"},
      {{"--undo=/c/run.jsonl"}, "--undo is not available in this build.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Driver r;
    r.host.add_file("/c/A.DAT", "a");
    EXPECT_EQ(r.go(c.args), 1);
    EXPECT_EQ(r.out.text(), c.line);
    // In the first two cases -s would have renamed A.DAT, so the unchanged name shows that the
    // refusal came first.
    EXPECT_EQ(r.host.names_in("/c"), std::vector<std::string>{"A.DAT"});
  }
}

TEST(RunDriver, EndsWithOneLineWhenTheDosViewCannotStart) {
  Driver r;
  r.host.add_directory("/elsewhere");
  r.host.add_file("/elsewhere/A.DAT");
  r.host.set_working_directory("/elsewhere");
  EXPECT_EQ(r.go({"A.DAT", "-s"}), 1);
  const std::string& text = r.out.text();
  ASSERT_FALSE(text.empty());
  // The first line end is also the last character, so the text is exactly one line.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
  EXPECT_TRUE(r.host.has("/elsewhere/A.DAT"));
}

TEST(RunDriver, ProcessesTheSpecsInOrderAndEndsWithZero) {
  Driver r;
  r.host.add_file("/c/THIS.DAT");
  r.host.add_file("/c/THAT.DAT");
  r.host.add_file("/c/NOTE.TXT");
  // A spec without a match costs one W005 line and the walk goes on. NOTE.000 from the first spec
  // does not push TH*.DAT up to 001, but within that spec the count runs on: THAT takes 000 and
  // THIS 001.
  EXPECT_EQ(r.go({"*.TXT", "-s", "MISSING.X", "TH*.DAT"}), 0);
  EXPECT_EQ(r.out.text(), "W005:- No files matching 'MISSING.X'\n");
  EXPECT_EQ(r.host.names_in("/c"), (std::vector<std::string>{"NOTE.000", "THAT.000", "THIS.001"}));
}

TEST(RunDriver, ReadsDebugFromTheHostEnvironment) {
  for (bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "DEBUG set" : "DEBUG unset");
    Driver r;
    r.host.add_file("/c/A.DAT");
    if (debug) r.host.set_environment("DEBUG", "");
    // The file becomes AX.DAT in both rounds; only the debug text depends on the variable.
    EXPECT_EQ(r.go({"-!", "A.DAT", "-f:L[X].E"}), 0);
    EXPECT_EQ(r.out.text().find("Final result = 'AX.DAT'") != std::string::npos, debug)
        << r.out.text();
    EXPECT_TRUE(r.host.has("/c/AX.DAT"));
  }
}

}  // namespace
}  // namespace cli
