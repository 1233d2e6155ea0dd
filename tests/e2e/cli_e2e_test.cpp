/*
 * Runs the command-line program on small drive trees and checks its output, exit status and the
 * files it leaves. Cases in tables go to one of two helpers: expect_untouched_run demands that the
 * tree is the same before and after, expect_spec_run compares the files left with a full expected
 * list. Each case builds its own Tree, so no case sees another's files. Names that depend on the
 * date are checked under a fake date, after the macro that requires one.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "help/help.h"
#include "platform/console/output.h"
#include "support/expected_banner.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

std::string banner(const std::string& message) { return test_support::expected_banner(message); }

// The letter names the switch that stays active. The cases below show the order: -j wins over the
// other three, and -s and -d each win over -f.
std::string w014(const std::string& letter) {
  return banner("W014:- More than one of -j, -s, -d and -f was used.\n       **  Only -" + letter +
                " will be active.");
}

// Numbered specs come first, then the rest: a count of 11 with "-c" gives NO1.DAT to NO11.DAT and
// -c, one spec more than the ten a run takes.
Args with_specs(int count, Args rest) {
  Args args;
  for (int i = 1; i <= count; ++i) args.push_back("NO" + std::to_string(i) + ".DAT");
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// One W005 line for each spec, in order. As fill_tree makes none of these files, the lines show
// which specs the run processed and in what order.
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
  // The read-only mark is part of what a snapshot records, so a run that changed the access alone
  // would be noticed too.
  tree.file("c/B.TXT", "b", Access::ReadOnly);
  tree.file("c/sub/C.DAT", "c");
}

// A run that must leave the tree as it is, either because it aborts or because its specs match
// nothing.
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
  // Taken after the tree is filled and before the run, so that any difference later is the run's
  // doing.
  auto before = tree.snapshot();
  RunResult r = tree.run({.args = c.args});
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(tree.snapshot(), before);
}

// In the row for a long destination the value has 143 characters, which is the limit itself. The
// backslash added to its end makes 144, and the message quotes the path with it.
TEST(CommandLine, AbortsWithTheBannerAndItsMessage) {
  const Case cases[] = {
      {"an illegal switch", {"A.DAT", "-s", "-X"}, banner("A001:- Illegal switch: '-X'"), 1},
      {"a slash switch quoted as typed",
       {"A.DAT", "-s", "/x"},
       banner("A001:- Illegal switch: '/x'"),
       1},
      {"a lone dash", {"A.DAT", "-s", "-"}, banner("A001:- Illegal switch: '-'"), 1},
      {"a lone slash", {"/"}, banner("A001:- Illegal switch: '/'"), 1},
      {"nothing after an illegal switch is read, not even -?",
       {"-X", "-?"},
       banner("A001:- Illegal switch: '-X'"),
       1},
      {"specs before an illegal switch are not processed",
       {"A.DAT", "-s", "-:", "C.DAT"},
       banner("A001:- Illegal switch: '-:'"),
       1},
      {"a host path reads as a switch",
       {"/TEMP/A.DAT", "-s"},
       banner("A001:- Illegal switch: '/TEMP/A.DAT'"),
       1},
      {"text that looks like a format", {"-q%s%d"}, banner("A001:- Illegal switch: '-q%s%d'"), 1},
      {"no arguments", {}, banner("A003:- No files specified."), 1},
      {"no file spec", {"-s", "-h"}, banner("A003:- No files specified."), 1},
      {"only -h: no files comes first", {"-h"}, banner("A003:- No files specified."), 1},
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
  // Several rows name A.DAT, which is in the tree. That it keeps its name shows that the run ended
  // before any spec was processed.
  for (const Case& c : cases) expect_untouched_run(c);
}

// Warnings leave the status at 0 and the run goes on. With twelve specs, NO11.DAT and NO12.DAT get
// a W002 line each, ahead of the W005 lines for the ten that were kept.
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
      {"-f and -s", with_specs(1, {"-f:L.E", "-s"}), w014("s") + no_match_lines(1), 0},
      {"-f and -d", with_specs(1, {"-f:L.E", "-d"}), w014("d") + no_match_lines(1), 0},
  };
  for (const Case& c : cases) expect_untouched_run(c);
}

// Built by the same function the program's help comes from, so a change of wording needs no change
// here. The test pins that the text is printed whole after the banner.
std::string manual() {
  platform::StringOutput out;
  help::print_extended_help(out);
  out.flush();
  return out.text();
}

TEST(CommandLine, HelpPrintsTheBannerAndTheManualAndEndsWithOne) {
  const std::string expected = banner("Extended help information:") + manual();
  // The help switch stands first, in the middle and last. In the second list the -X after it would
  // be an illegal switch, yet help is what is printed, and A.DAT is not processed.
  for (const Args& args : {Args{"-?"}, Args{"A.DAT", "/?", "-X"}, Args{"-s", "-?", "A.DAT"}}) {
    SCOPED_TRACE(args.front());
    Tree tree;
    fill_tree(tree);
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = args});
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

TEST(CommandLine, RefusesAWorkingDirectoryOutsideEveryDrive) {
  VORNIKAT_REQUIRE_POSIX_HOST("on Windows every directory lies on a drive (under Wine, / is Z:)");
  Tree tree;
  fill_tree(tree);
  // Lies beside the folder c and not below it, so the working directory has no DOS path on drive
  // C.
  tree.directory("elsewhere");
  auto before = tree.snapshot();
  RunResult r = tree.run({.args = {"A.DAT", "-s"}, .cwd = "elsewhere"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  // Must stop the test here. For an empty output find gives npos and size() - 1 wraps to the same
  // value, so the check for one line would pass with nothing printed.
  ASSERT_FALSE(r.out.empty());
  // The first line break has to be the last character, which allows one line and no more; the
  // wording itself is left open.
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  EXPECT_EQ(r.out.find("Usage"), std::string::npos);
  EXPECT_EQ(tree.snapshot(), before);
}

TEST(CommandLine, NamesUnderTheModeThatActsAfterW014) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/A.DAT", "a");
  // Both switches are given, so the name tells which one acted: -s would have made A.000.
  RunResult r = tree.run({.args = {"A.DAT", "-s", "-j"}, .fakeDate = true});
  EXPECT_EQ(r.out, w014("j"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The same fake date gives 891225 under -d:YMD. 25 December 1989 is day 359 when 1 January is
  // day 1, so the extension 358 counts the days from 0.
  EXPECT_EQ(tree.list("c"), (Args{"A.358"}));
  EXPECT_EQ(tree.read("c/A.358"), "a");
}

TEST(CommandLine, TracesTheTemplateOnlyWithDebugInTheEnvironment) {
  struct DebugCase {
    const char* description;
    // Tells an unset variable (nullopt) from one that is set but empty; the empty one turns the
    // trace on as well.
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
    // The template takes the name's A, the bracketed X as it stands and the extension DAT, which
    // makes AX.DAT. The -! is given in each case, so DEBUG alone decides about the trace.
    RunResult r = tree.run({.args = {"A.DAT", "-f:L[X].E", "-!"}, .env = {{"DEBUG", c.debug}}});
    EXPECT_EQ(r.out.find("Final result = 'AX.DAT'") != std::string::npos, c.traced) << r.out;
    // Without DEBUG the run must print nothing at all, not merely lack the final line.
    EXPECT_EQ(r.out.empty(), !c.traced) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The rename is the same with and without the trace.
    EXPECT_EQ(tree.list("c"), (Args{"AX.DAT"}));
  }
}

TEST(CommandLine, ProcessesEverySpecInCommandLineOrder) {
  Tree tree;
  tree.file("c/THIS.DAT", "1");
  tree.file("c/THAT.TXT", "2");
  // The spec that matches nothing comes first, to show that the run goes on after it, and -s
  // stands between two specs, to show that it acts on both.
  RunResult r = tree.run({.args = {"NONE.*", "*.TXT", "-s", "TH*.DAT"}});
  EXPECT_EQ(r.out, "W005:- No files matching 'NONE.*'\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // One run-wide counter, reset for each spec: each file takes 000.
  EXPECT_EQ(tree.list("c"), (Args{"THAT.000", "THIS.000"}));
}

// What a transfer through COPY adds to the output. Its absence is how the cases tell that a file
// was renamed, since the files left can be the same either way.
constexpr const char* copiedLine = "        1 File(s) copied\n";

using Files = std::map<std::string, std::string>;  // host path below the root: content

// A run that reaches the file specs: the files it starts with and every file
// of the tree afterwards. C holds the folders OUT, SUB and work besides.
struct SpecCase {
  // The list in `after` is complete: a source that is not named there must be gone, and a file the
  // run adds without its being named fails the case.
  const char* description;
  Files given;
  Args args;
  std::string out;
  Files after;
  std::string cwd = "c";
  bool fakeDate = false;
};

// Folders appear in a snapshot with the content "<dir>" and are left out, so the cases need not
// name the ones each tree starts with.
Files files_of(const std::map<std::string, std::string>& snapshot) {
  Files files;
  for (const auto& [path, content] : snapshot)
    if (content != "<dir>") files[path] = content;
  return files;
}

void expect_spec_run(const SpecCase& c) {
  SCOPED_TRACE(c.description);
  Tree tree;
  // Made before every run, so that -p:SUB, -p:OUT and a start in c/work find their folder in
  // place.
  for (const char* folder : {"c/OUT", "c/SUB", "c/work"}) tree.directory(folder);
  for (const auto& [path, content] : c.given) tree.file(path, content);
  RunResult r = tree.run({.args = c.args, .cwd = c.cwd, .fakeDate = c.fakeDate});
  // The expected text passes through the harness first, as the output of a copy can depend on the
  // host the tests run on.
  EXPECT_EQ(r.out, with_host_copy_output(c.out));
  EXPECT_EQ(r.err, "");
  // Also holds for the cases that print W005 or E006: an error about one file does not change the
  // status.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(files_of(tree.snapshot()), c.after);
}

// The files left show what each value was taken for: -a:12 and /A12 both give the extension 012,
// filled up to three digits, and -s:xyz still gives 000.
TEST(CommandLine, ReadsEachSwitchAndItsValueAsTyped) {
  const Files one{{"c/A.DAT", "a"}};
  // For the -p:C: row, which starts in c/work. The result in c/A.000 shows that the drive alone
  // was taken as its root; the drive's current directory would have given c/work/A.000.
  const Files inWork{{"c/work/A.DAT", "a"}};
  const SpecCase cases[] = {
      {"-cv is -c alone: a copy and no progress line",
       one,
       {"A.DAT", "-s", "-cv"},
       copiedLine,
       {{"c/A.DAT", "a"}, {"c/A.000", "a"}}},
      {"-s ignores a value", one, {"A.DAT", "-s:xyz"}, "", {{"c/A.000", "a"}}},
      {"an -a value with a colon", one, {"A.DAT", "-s", "-a:12"}, "", {{"c/A.012", "a"}}},
      {"an -a value without one", one, {"A.DAT", "-s", "/A12"}, "", {{"c/A.012", "a"}}},
      {"a -p value gets a backslash",
       one,
       {"A.DAT", "-s", "-v", "-p:SUB"},
       "Processed A.DAT to SUB\\A.000 successfully.\n",
       {{"c/SUB/A.000", "a"}}},
      {"a -p value without colon, a slash switch in upper case",
       one,
       {"A.DAT", "-s", "-v", "/PSUB"},
       "Processed A.DAT to SUB\\A.000 successfully.\n",
       {{"c/SUB/A.000", "a"}}},
      {"a -p value ending in a backslash is kept",
       one,
       {"A.DAT", "-s", "-v", "-p:SUB\\"},
       "Processed A.DAT to SUB\\A.000 successfully.\n",
       {{"c/SUB/A.000", "a"}}},
      {"an empty -p value is no -p",
       one,
       {"A.DAT", "-s", "-v", "-p:"},
       "Processed A.DAT to A.000 successfully.\n",
       {{"c/A.000", "a"}}},
      {"an empty -p value without colon too",
       one,
       {"A.DAT", "-s", "-v", "-p"},
       "Processed A.DAT to A.000 successfully.\n",
       {{"c/A.000", "a"}}},
      {"-p with a drive alone names its root",
       inWork,
       {"A.DAT", "-s", "-v", "-p:C:"},
       "Processed A.DAT to C:\\A.000 successfully.\n",
       {{"c/A.000", "a"}},
       "c/work"},
      {"a later -p replaces an earlier one",
       one,
       {"-p:SUB", "A.DAT", "-s", "-v", "-p:OUT"},
       "Processed A.DAT to OUT\\A.000 successfully.\n",
       {{"c/OUT/A.000", "a"}}},
      {"a switch between the specs acts on both",
       {{"c/A.DAT", "a"}, {"c/B.DAT", "b"}},
       {"A.DAT", "-p:OUT", "B.DAT", "-s"},
       "",
       {{"c/OUT/A.000", "a"}, {"c/OUT/B.000", "b"}}},
  };
  for (const SpecCase& c : cases) expect_spec_run(c);
}

TEST(CommandLine, HandsTheDateSwitchTheSameValueWithOrWithoutColon) {
  VORNIKAT_REQUIRE_FAKETIME();
  // The switch's sign, the colon and the case of the letters vary, while the expected name stays
  // 891225A.DAT, the date put before the A.
  for (const char* dateSwitch : {"-D:YMD", "/d:ymd", "-dymd"}) {
    expect_spec_run({dateSwitch,
                     {{"c/A.DAT", "a"}},
                     {"A.DAT", dateSwitch},
                     "",
                     {{"c/891225A.DAT", "a"}},
                     "c",
                     true});
  }
}

TEST(FileSpec, WarnsWhenTheFirstSearchFindsNothing) {
  // Each spec gets a tree of its own with the same entries, and each must end in the same single
  // warning.
  const char* specs[] = {
      "NONE.DAT",   // no wildcard, no such file
      "*.DAT",      // only a directory, a dotfile, a device name, a fifo and a dangling link
      "X.DAT",      // names a directory
      "SUB",        // names a directory
      "SUB\\",      // a directory with a trailing backslash
      "NOPE\\*.*",  // a directory that does not exist
      "Q:*.*",      // a drive that is not mapped
      "C:",         // a drive alone
      "",           // an empty argument
      "W%sX%d.*",   // a spec that looks like a format
  };
  for (const char* spec : specs) {
    SCOPED_TRACE(spec);
    Tree tree;
    tree.directory("c/SUB");
    // This entry and the ones after it match *.DAT by their names, but none is a file the search
    // may hand on. Adding an ordinary .DAT file here would break that row.
    tree.directory("c/X.DAT");
    tree.file("c/.H.DAT", "h");
    tree.file("c/CON.DAT", "con");
    // Windows file systems hold no fifos: Wine would show this one as a file.
    if (!windows_target()) tree.fifo("c/F.DAT");
    tree.symlink("c/L.DAT", "nowhere");
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = {spec, "-s"}});
    // The spec is quoted as typed, also when empty. For W%sX%d.* this shows that an argument is
    // not read as a format.
    EXPECT_EQ(r.out, "W005:- No files matching '" + std::string(spec) + "'\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// The letters c: and C: name the same drive, yet only the upper-case one counts as the current
// drive. The lower-case rows therefore expect the line of a copy, although the source is gone
// afterwards as after a rename.
TEST(FileSpec, DecidesRenameOrCopyByTheDriveLettersAsTyped) {
  const Files one{{"c/A.DAT", "a"}};
  const SpecCase cases[] = {
      {"a lower-case current drive in the spec goes through COPY",
       one,
       {"c:*.DAT", "-s", "-v"},
       std::string(copiedLine) + "Processed c:A.DAT to A.000 successfully.\n",
       {{"c/A.000", "a"}}},
      {"the current drive in upper case renames",
       one,
       {"C:*.DAT", "-s", "-v"},
       "Processed C:A.DAT to A.000 successfully.\n",
       {{"c/A.000", "a"}}},
      {"a lower-case current drive in -p goes through COPY",
       one,
       {"*.DAT", "-s", "-v", "-p:c:\\OUT"},
       std::string(copiedLine) + "Processed A.DAT to c:\\OUT\\A.000 successfully.\n",
       {{"c/OUT/A.000", "a"}}},
      {"the current drive in -p in upper case renames",
       one,
       {"*.DAT", "-s", "-v", "-p:C:\\OUT"},
       "Processed A.DAT to C:\\OUT\\A.000 successfully.\n",
       {{"c/OUT/A.000", "a"}}},
      {"files of another drive land in the current directory of the current drive",
       {{"d/A.DAT", "a"}},
       {"D:*.DAT", "-s", "-v"},
       std::string(copiedLine) + "Processed D:A.DAT to A.000 successfully.\n",
       {{"c/work/A.000", "a"}},
       "c/work"},
      {"-c copies within the current directory and keeps the source",
       one,
       {"A.DAT", "-s", "-c", "-v"},
       std::string(copiedLine) + "Processed A.DAT to A.000 successfully.\n",
       {{"c/A.DAT", "a"}, {"c/A.000", "a"}}},
  };
  for (const SpecCase& c : cases) expect_spec_run(c);
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(FileSpec, HandsOnEachMatchWithTheDirectoryAsTyped) {
  // 135 characters of directory. Its first 129 name DIRA.DAT one level up,
  // which must not be taken for the A.DAT that the search found.
  const std::string deepDos = repeated("DIRDIRDI\\", 15);
  // The folder one level up. Its 14 parts take 126 characters of the DOS path, and three more,
  // DIR, make 129; a directory cut there and followed by A.DAT would name the DIRA.DAT placed in
  // this folder.
  const std::string upperHost = "c/" + repeated("DIRDIRDI/", 14);
  const SpecCase cases[] = {
      {"a directory longer than 129 characters is used whole",
       {{upperHost + "DIRDIRDI/A.DAT", "a"}, {upperHost + "DIRA.DAT", "other"}},
       {deepDos + "*.DAT", "-s", "-v"},
       "Processed " + deepDos + "A.DAT to A.000 successfully.\n",
       {{"c/A.000", "a"}, {upperHost + "DIRA.DAT", "other"}}},
      {"a parent directory",
       {{"c/DATA/THIS.DAT", "t"}},
       {"..\\DATA\\T*.DAT", "-s", "-v"},
       "Processed ..\\DATA\\THIS.DAT to THIS.000 successfully.\n",
       {{"c/work/THIS.000", "t"}},
       "c/work"},
      {"a forward slash",
       {{"c/SUB/THIS.DAT", "t"}},
       {"SUB/T*.DAT", "-s", "-v"},
       "Processed SUB/THIS.DAT to THIS.000 successfully.\n",
       {{"c/THIS.000", "t"}}},
      {"the directory in lower case as typed, the found name in the DOS form",
       {{"c/SUB/this.dat", "t"}},
       {"sub\\t*.dat", "-s", "-v"},
       "Processed sub\\THIS.DAT to THIS.000 successfully.\n",
       {{"c/THIS.000", "t"}}},
      {"a found name without a dot has no extension",
       {{"c/README", "r"}, {"c/READ.ME", "m"}},
       {"READ*", "-s", "-v"},
       "Processed README to README.000 successfully.\n",
       {{"c/README.000", "r"}, {"c/READ.ME", "m"}}},
      {"a spec without wildcards hands on one file",
       {{"c/A.DAT", "a"}, {"c/AB.DAT", "b"}},
       {"A.DAT", "-s"},
       "",
       {{"c/A.000", "a"}, {"c/AB.DAT", "b"}}},
  };
  // The READ* row depends on the missing dot: the pattern takes README but not READ.ME, which has
  // an extension and must keep its name.
  for (const SpecCase& c : cases) expect_spec_run(c);
}

TEST(FileSpec, FindsReadOnlyFiles) {
  Tree tree;
  tree.file("c/RO.DAT", "r", Access::ReadOnly);
  RunResult r = tree.run({.args = {"*.DAT", "-s"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // The mark after the content shows that the file is still read-only under its new name.
  EXPECT_EQ(files_of(tree.snapshot()), (Files{{"c/RO.000", "r (read-only)"}}));
}

TEST(FileSpec, RestartsTheSequenceAtEachSpecUnlessTheRunAppends) {
  // One file for each of the two matching specs, so the second file's number tells whether the
  // counter was reset or carried on.
  const Files given{{"c/A1.DAT", "a"}, {"c/B1.DAT", "b"}};
  const std::string noMatch = "W005:- No files matching 'NONE.X'\n";
  // NONE.X stands between the two and uses up no number: with -a:5 the files take 005 and 006,
  // with -h they take 001 and 002, and without either both take 000.
  const SpecCase cases[] = {
      {"each spec starts at 000, also after one that matched nothing",
       given,
       {"A*.DAT", "NONE.X", "B*.DAT", "-s"},
       noMatch,
       {{"c/A1.000", "a"}, {"c/B1.000", "b"}}},
      {"-a carries the counter from one spec to the next",
       given,
       {"A*.DAT", "NONE.X", "B*.DAT", "-s", "-a:5"},
       noMatch,
       {{"c/A1.005", "a"}, {"c/B1.006", "b"}}},
      {"-h carries it too",
       given,
       {"A*.DAT", "NONE.X", "B*.DAT", "-s", "-h"},
       noMatch,
       {{"c/A1.001", "a"}, {"c/B1.002", "b"}}},
  };
  for (const SpecCase& c : cases) expect_spec_run(c);
}

TEST(FileSpec, GoesOnAfterAnErrorAndSeesTheDirectoryAsTheTransfersLeaveIt) {
  VORNIKAT_REQUIRE_FAKETIME();
  // Both rows need the fake date, as they build on the name A.358. In the second, A.DAT is copied
  // to A.358, the walk then finds that copy, and its new name would be its own, which exists; so
  // one copy and one error are expected.
  const SpecCase cases[] = {
      {"an error on the first match prints no W005 and the next match goes on",
       {{"c/A.DAT", "a"}, {"c/A.358", "old"}, {"c/B.DAT", "b"}},
       {"*.DAT", "-j"},
       "E006:- File A.358 already exists.  Nothing done with A.DAT\n",
       {{"c/A.DAT", "a"}, {"c/A.358", "old"}, {"c/B.358", "b"}},
       "c",
       true},
      {"a copy that matches the spec is found again later in the same walk",
       {{"c/A.DAT", "a"}},
       {"*.*", "-j", "-c"},
       std::string(copiedLine) + "E006:- File A.358 already exists.  Nothing done with A.358\n",
       {{"c/A.DAT", "a"}, {"c/A.358", "a"}},
       "c",
       true},
  };
  for (const SpecCase& c : cases) expect_spec_run(c);
}

}  // namespace
}  // namespace e2e
