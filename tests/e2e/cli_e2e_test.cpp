#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

std::string banner(const std::string& message) {
  return "VORNIKAT " VORNIKAT_VERSION
         " - unique file names, DOS style. Free to use, no warranty.\n"
         "\n"
         "Usage: VORNIKAT filename [filename...] -switch(es)\n"
         "       Switches: -d:ymd -s -p:path -j -c -v -a:nnn -h -f:xxxxxxxx.xxx\n"
         "       Use VORNIKAT -? for extensive help (redirection suggested)\n"
         "\n" +
         message + "\n";
}

std::string w014(const std::string& letter) {
  return banner("W014:- More than one of -j, -s, -d and -f was used.\n       **  Only -" + letter +
                " will be active.");
}

Args with_specs(int count, Args rest) {
  Args args;
  for (int i = 1; i <= count; ++i) args.push_back("NO" + std::to_string(i) + ".DAT");
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

std::string no_match_lines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) {
    lines += "W005:- No files matching 'NO" + std::to_string(i) + ".DAT'\n";
  }
  return lines;
}

// A drive C with a few files that no run below may touch.
void fill_tree(const Tree& tree) {
  tree.file("c/A.DAT", "a");
  tree.file("c/B.TXT", "b", Access::ReadOnly);
  tree.file("c/sub/C.DAT", "c");
}

struct Case {
  const char* description;
  Args args;
  std::string out;
  int status;
};

void expect_untouched_run(const Case& c) {
  SCOPED_TRACE(c.description);
  Tree tree;
  fill_tree(tree);
  auto before = tree.snapshot();
  RunResult r = tree.run({.args = c.args});
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(tree.snapshot(), before);
}

TEST(CommandLine, AbortsWithTheBannerAndItsMessage) {
  const Case cases[] = {
      {"an illegal switch", {"A.DAT", "-s", "-X"}, banner("A001:- Illegal switch: '-X'"), 1},
      {"a lone slash", {"/"}, banner("A001:- Illegal switch: '/'"), 1},
      {"a host path reads as a switch",
       {"/TEMP/A.DAT", "-s"},
       banner("A001:- Illegal switch: '/TEMP/A.DAT'"),
       1},
      {"text that looks like a format", {"-q%s%d"}, banner("A001:- Illegal switch: '-q%s%d'"), 1},
      {"no file spec", {"-s", "-h"}, banner("A003:- No files specified."), 1},
      {"-! without DEBUG is silent", {"-!"}, banner("A003:- No files specified."), 1},
      {"no naming switch",
       {"A.DAT", "-h"},
       banner("A004:- No date, format or sequence format switch.  Use -d, -f, -j or -s"),
       1},
      {"-h without -s",
       {"A.DAT", "-h", "-d"},
       banner("A013:- Sequence switch -s not used but -h specified.  Use -s with -h"),
       1},
      {"a destination path too long for its field",
       {"A.DAT", "-s", "-p:" + std::string(143, 'P')},
       banner("A016:- Destination path is longer than 143 characters: '" + std::string(143, 'P') +
              "\\'"),
       1},
      {"W002 lines stay before the banner", with_specs(11, {"-c"}),
       "W002:- 10 filenames already listed -- ignoring 'NO11.DAT'\n" +
           banner("A004:- No date, format or sequence format switch.  Use -d, -f, -j or -s"),
       1},
  };
  for (const Case& c : cases) expect_untouched_run(c);
}

TEST(CommandLine, WarnsAndGoesOn) {
  const Case cases[] = {
      {"an eleventh and twelfth spec are dropped, ten processed in order", with_specs(12, {"-s"}),
       "W002:- 10 filenames already listed -- ignoring 'NO11.DAT'\n"
       "W002:- 10 filenames already listed -- ignoring 'NO12.DAT'\n" +
           no_match_lines(10),
       0},
      {"two naming switches", with_specs(1, {"-s", "-j"}), w014("j") + no_match_lines(1), 0},
      {"all four, in any order", with_specs(1, {"-f:L.E", "-d", "-s", "-j"}),
       w014("j") + no_match_lines(1), 0},
      {"-f and -d", with_specs(1, {"-f:L.E", "-d"}), w014("d") + no_match_lines(1), 0},
  };
  for (const Case& c : cases) expect_untouched_run(c);
}

TEST(CommandLine, HelpPrintsTheBannerAndTheManualAndEndsWithOne) {
  for (const Args& args : {Args{"-?"}, Args{"A.DAT", "/?", "-X"}}) {
    SCOPED_TRACE(args.front());
    Tree tree;
    fill_tree(tree);
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = args});
    std::string head = banner("Extended help information:");
    EXPECT_TRUE(r.out.starts_with(head)) << r.out.substr(0, 600);
    EXPECT_GT(r.out.size(), head.size()) << "the manual follows the banner";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

TEST(CommandLine, RefusesAWorkingDirectoryOutsideEveryDrive) {
  Tree tree;
  fill_tree(tree);
  tree.directory("elsewhere");
  auto before = tree.snapshot();
  RunResult r = tree.run({.args = {"A.DAT", "-s"}, .cwd = "elsewhere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  EXPECT_EQ(r.out.find("Usage"), std::string::npos);
  EXPECT_EQ(tree.snapshot(), before);
}

TEST(CommandLine, NamesUnderTheModeThatActsAfterW014) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/A.DAT", "a");
  RunResult r = tree.run({.args = {"A.DAT", "-s", "-j"}, .fakeDate = true});
  EXPECT_EQ(r.out, w014("j"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("c"), (Args{"A.358"}));
  EXPECT_EQ(tree.read("c/A.358"), "a");
}

TEST(CommandLine, TracesTheTemplateOnlyWithDebugInTheEnvironment) {
  struct DebugCase {
    const char* description;
    std::optional<std::string> debug;
    bool traced;
  };
  const DebugCase cases[] = {{"DEBUG set", "1", true},
                             {"DEBUG set but empty", "", true},
                             {"no DEBUG", std::nullopt, false}};
  for (const DebugCase& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.DAT", "a");
    RunResult r = tree.run({.args = {"A.DAT", "-f:L[X].E", "-!"}, .env = {{"DEBUG", c.debug}}});
    EXPECT_EQ(r.out.find("Final result = 'AX.DAT'") != std::string::npos, c.traced) << r.out;
    EXPECT_EQ(r.out.empty(), !c.traced) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.list("c"), (Args{"AX.DAT"}));
  }
}

TEST(CommandLine, ProcessesEverySpecInCommandLineOrder) {
  Tree tree;
  tree.file("c/THIS.DAT", "1");
  tree.file("c/THAT.TXT", "2");
  RunResult r = tree.run({.args = {"NONE.*", "*.TXT", "-s", "TH*.DAT"}});
  EXPECT_EQ(r.out, "W005:- No files matching 'NONE.*'\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // One run-wide counter, reset for each spec: each file takes 000.
  EXPECT_EQ(tree.list("c"), (Args{"THAT.000", "THIS.000"}));
}

}  // namespace
}  // namespace e2e
