// The long options for runs nobody watches: an exit status that tells
// (--status=strict), the messages on standard error (--errors=stderr), a run
// that never takes its own output again (--once) and the end of the switches
// (--), folders made on demand (--mkdir), each run through the built program
// on a real tree.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "support/expected_banner.h"

namespace e2e {
namespace {

using Names = std::vector<std::string>;
using test_support::expected_banner;

// The built interpreter's line for one copied file. Expectations that also have to hold on Windows
// pass it through with_host_copy_output, because cmd.exe's COPY prints no such line. Tests limited
// to the POSIX host compare it as it stands.
constexpr const char* copiedLine = "        1 File(s) copied\n";

// Takes the list by value, so a case's own args stay as the table has them while the returned copy
// carries one more word at the end. The added word comes last, so this does not suit a list
// holding "--", after which it would be read as a file spec.
std::vector<std::string> with(std::vector<std::string> args, const std::string& more) {
  args.push_back(more);
  return args;
}

// Each case runs three times: as the DOS switches alone (status 0 whatever
// the messages, as ever), with --status=strict, and with --status=strict
// --preview, which must return what the run would.
TEST(StrictStatus, TellsWhetherEveryFileWasTransferred) {
  // The taken name FRED.358 collides only if -j yields 358 on the day of the run, so the date has
  // to be fixed. The suite's fixed day is 25 December 1989 (891225 in the dated names): the 359th
  // day of the year, which -j counts from 000 and so writes as 358.
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    std::vector<std::string> files;  // below c/
    std::vector<std::string> args;
    // Status expected with --status=strict: 0 when the files went across, 4 when some file or spec
    // was given up with a message, 5 when no spec matched anything, 1 for an abort. 4 wins over 5
    // when both apply, and one matching spec is enough to avoid 5.
    int strictStatus;
    // Status expected from the DOS switches alone. It stays 0 even where an E message was printed,
    // so just the two abort cases set it.
    int plainStatus = 0;
  };
  // Eleven specs, one of which the program drops with W002. Only F1.DAT exists, so the other specs
  // match nothing, which by itself would leave the strict status at 0 because one spec did match.
  // The expected 4 therefore comes from the dropped spec.
  std::vector<std::string> elevenSpecs;
  for (int i = 1; i <= 11; ++i) elevenSpecs.push_back("F" + std::to_string(i) + ".DAT");
  elevenSpecs.push_back("-s");
  const Case cases[] = {
      {"every matching file transferred", {"A.DAT", "B.DAT"}, {"*.DAT", "-s"}, 0},
      {"one spec of two matched nothing", {"A.DAT"}, {"*.DAT", "*.LOG", "-s"}, 0},
      {"every spec matched nothing", {"A.DAT"}, {"*.LOG", "*.TXT", "-s"}, 5},
      {"an E message: the name was taken", {"FRED.TXT", "FRED.358"}, {"FRED.TXT", "-j"}, 4},
      {"an E message beats specs that matched nothing",
       {"FRED.TXT", "FRED.358"},
       {"FRED.TXT", "*.LOG", "-j"},
       4},
      {"a copy that failed", {"A.DAT"}, {"A.DAT", "-s", "-p:D:\\NOSUCH"}, 4},
      {"a spec dropped with W002", {"F1.DAT"}, elevenSpecs, 4},
      {"an abort stays 1", {"A.DAT"}, {"A.DAT"}, 1, 1},
      {"an illegal switch stays 1", {"A.DAT"}, {"A.DAT", "-s", "--status=loose"}, 1, 1},
  };
  for (const Case& c : cases) {
    // The empty string stands for the plain run and is not passed on, since an empty argument
    // would be one more word on the command line. The --preview round gets --status=strict added
    // below, so it is held to the same strictStatus as the real strict run.
    for (const char* extra : {"", "--status=strict", "--preview"}) {
      SCOPED_TRACE(std::string(c.description) + " / " + extra);
      // A new tree for each round: the real runs rename the files, and a second run over the same
      // tree would meet other names and return another status.
      Tree tree;
      for (const std::string& file : c.files) tree.file("c/" + file, "x");
      std::vector<std::string> args = c.args;
      if (*extra) args.push_back(extra);
      if (std::string(extra) == "--preview") args.push_back("--status=strict");
      RunResult r = tree.run({.args = args, .fakeDate = true});
      // A non-empty extra means strict status was asked for, directly or along with the preview.
      // Both streams are printed on a mismatch, as the status alone does not tell which message
      // caused it.
      EXPECT_EQ(r.status, *extra ? c.strictStatus : c.plainStatus) << r.out << r.err;
    }
  }
}

// What a cron job sees: standard output thrown away, standard error mailed.
TEST(ErrorsApart, PutsEveryMessageAndItsReasonOnStandardError) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status = 0;
  };
  // These two strings are kept apart because they come from different writers. The first is the
  // interpreter's own output, which stays where the interpreter wrote it, and on some hosts that
  // is standard error. The second is the program's message, which --errors=stderr moves. Joined,
  // they could not be expected on different streams.
  const std::string pathNotFound = "Path not found - D:\\NOSUCH\\A.000\n        0 File(s) copied\n";
  const std::string copyFailed = "E009:- Copy of A.DAT to D:\\NOSUCH\\A.000 failed.\n";
  // Each case gives the whole text of both streams, so a line that lands on the wrong one, or on
  // both, fails twice over. In the first case FRED.TXT is refused because FRED.358 exists, while
  // JOE.TXT becomes JOE.358: the refusal goes to standard error and the -v line stays on standard
  // output.
  const Case cases[] = {
      {"the -v lines stay, the E message goes apart",
       {"FRED.TXT", "FRED.358", "JOE.TXT"},
       {"*.TXT", "-j", "-v"},
       "Processed JOE.TXT to JOE.358 successfully.\n",
       "E006:- File FRED.358 already exists.  Nothing done with FRED.TXT\n",
       4},
      {"the interpreter's lines stay on standard output",
       {"A.DAT"},
       {"A.DAT", "-s", "-p:D:\\NOSUCH"},
       with_host_copy_output(pathNotFound),
       host_copy_errors(pathNotFound) + copyFailed,
       4},
      {"a copy's own lines stay too",
       {"A.DAT"},
       {"A.DAT", "-s", "-c", "-v"},
       with_host_copy_output(copiedLine) + "Processed A.DAT to A.000 successfully.\n",
       ""},
      {"the banner goes with its abort",
       {"A.DAT"},
       {"A.DAT", "-s", "-q"},
       "",
       expected_banner("A001:- Illegal switch: '-q'"),
       1},
      {"a warning's second line goes with it",
       {"A.DAT", "B.DAT"},
       {"A.DAT", "-s", "-j", "-v"},
       "Processed A.DAT to A.358 successfully.\n",
       expected_banner("W014:- More than one of -j, -s, -d and -f was used.\n"
                       "       **  Only -j will be active.")},
      {"W005 and the host name below it",
       {"LONGFOLDER/A.DAT", "B.DAT"},
       {"LONGFOLDER/*.DAT", "*.LOG", "-s"},
       "",
       "W005:- No files matching 'LONGFOLDER/*.DAT'\n"
       "       'LONGFOLDER' is a host name, not a DOS name the program can see\n"
       "W005:- No files matching '*.LOG'\n",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (const std::string& file : c.files) tree.file("c/" + file, "x");
    // The strict status is added as well so that the status column can tell the cases apart: 4 for
    // the failed file, 5 where no spec matched, 1 for the abort. Without it the first two would
    // both return 0.
    std::vector<std::string> args = with(with(c.args, "--errors=stderr"), "--status=strict");
    RunResult r = tree.run({.args = args, .fakeDate = true});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Help and version text is what the user asked for and not a message about the run, so
// --errors=stderr leaves it alone, even though the option stands before the word that asks for the
// text.
TEST(ErrorsApart, LeavesTheHelpAndTheVersionOnStandardOutput) {
  Tree tree;
  for (const char* word : {"--help", "--version", "-?"}) {
    SCOPED_TRACE(word);
    RunResult r = tree.run({.args = {"--errors=stderr", word}});
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("VORNIKAT"), std::string::npos);
  }
  // The manual quotes the messages it explains: they stay with it.
  RunResult manual = tree.run({.args = {"--errors=stderr", "-?"}});
  // The manual contains text that looks like an E message. Finding it on standard output, with
  // standard error empty, shows that lines are not sorted by the look of their text. Status 1 is
  // what -? returns, with or without the option.
  EXPECT_NE(manual.out.find("E006:- File xxxxxxxx.xxx already exists."), std::string::npos);
  EXPECT_EQ(manual.err, "");
  EXPECT_EQ(manual.status, 1);
}

// The counterpart of the cases above: --status=strict changes the status to 4 but does not move
// the message, so the two options work independently of each other.
TEST(ErrorsApart, WithoutItEveryLineStaysOnStandardOutput) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/FRED.TXT");
  tree.file("c/FRED.358");
  RunResult r = tree.run({.args = {"FRED.TXT", "-j", "--status=strict"}, .fakeDate = true});
  EXPECT_EQ(r.out, "E006:- File FRED.358 already exists.  Nothing done with FRED.TXT\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 4);
}

// A folder of two logs copied under dated names: without --once the walk
// takes its own copies again until the letters run out.
TEST(Once, NeverTakesWhatTheRunMade) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    Names after;
    std::string out;
  };
  // A.LOG is copied to 891225A.LOG, which matches *.LOG again, and that is how the walk comes to
  // meet its own output. In the last case the number starts again with the second spec: A.000
  // finds A.000 and A.001 taken and gets A.002, where a count carried on from B.002 would have
  // given A.003.
  const Case cases[] = {
      {"copies: two new files and no more",
       {"*.LOG", "-d:ymd", "-c", "--once"},
       {"891225A.LOG", "891225B.LOG", "A.LOG", "B.LOG"},
       with_host_copy_output(std::string(copiedLine) + copiedLine)},
      {"-v says what it passed over",
       {"*.LOG", "-d:ymd", "-c", "--once", "-v"},
       {"891225A.LOG", "891225B.LOG", "A.LOG", "B.LOG"},
       with_host_copy_output(std::string(copiedLine) +
                             "Processed A.LOG to 891225A.LOG successfully.\n" + copiedLine +
                             "Processed B.LOG to 891225B.LOG successfully.\n") +
           "Passed over 891225A.LOG: this run made it.\n"
           "Passed over 891225B.LOG: this run made it.\n"},
      {"the preview shows the same and changes nothing",
       {"*.LOG", "-d:ymd", "-c", "--once", "--preview", "-v"},
       {"A.LOG", "B.LOG"},
       "Would copy A.LOG to 891225A.LOG\nWould copy B.LOG to 891225B.LOG\n"
       "Passed over 891225A.LOG: this run made it.\n"
       "Passed over 891225B.LOG: this run made it.\n"},
      {"renames in place: each file once", {"*.*", "-s", "--once"}, {"A.000", "B.001"}, ""},
      // A.LOG and B.LOG take A.001 and B.002; the A.000 that was there goes on to A.002.
      {"a file the run did not make is still taken",
       {"*.LOG", "A.000", "-s", "--once"},
       {"A.001", "A.002", "B.002"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    VORNIKAT_REQUIRE_FAKETIME();
    Tree tree;
    tree.file("c/A.LOG", "a");
    tree.file("c/B.LOG", "b");
    // The extra file is planted by the start of the case's description, so rewording that
    // description also takes the file away and changes what the case tests.
    if (std::string(c.description).starts_with("a file the run")) tree.file("c/A.000", "0");
    RunResult r = tree.run({.args = c.args, .fakeDate = true});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.list("c"), c.after);
    // A.002 appears only in the case that planted A.000. Its content "0" proves that it is that
    // file moved on, and not one of the logs given a second number.
    if (tree.exists("c/A.002")) {
      EXPECT_EQ(tree.read("c/A.002"), "0");
    }
  }
}

TEST(Once, WithoutItTheWalkTakesItsOwnCopies) {
  VORNIKAT_REQUIRE_POSIX_HOST("700 copies through cmd.exe outlast a run's time limit under Wine");
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/A.LOG", "a");
  tree.file("c/B.LOG", "b");
  RunResult r = tree.run({.args = {"*.LOG", "-d:ymd", "-c"}, .fakeDate = true});
  EXPECT_EQ(r.status, 0);
  // Two sources and one copy of each make four files, so a fifth can only be a copy of a copy. The
  // exact count is left open. The status is 0 although the letters run out, as strict status was
  // not asked for.
  EXPECT_GT(tree.list("c").size(), 4u);
}

// Each option is tried alone beside --undo, so that one missing from the check cannot hide behind
// another. The journal named does not exist, yet the expected text is the refusal and nothing
// about the file: the combination is turned down before the journal matters.
TEST(LongOptionsForARun, StandNotBesideTheUndo) {
  Tree tree;
  for (const char* option : {"--once", "--free", "--mkdir", "--verify=content", "--progress",
                             "--date=today", "--utc", "--status=strict"}) {
    SCOPED_TRACE(option);
    RunResult r = tree.run({.args = {"--undo=/nonexistent/journal", option}});
    EXPECT_EQ(r.out, expected_banner("--undo takes a journal back and stands alone: no --once, "
                                     "--free, --mkdir, --verify, --progress, --date, --utc or "
                                     "--status=strict"));
    EXPECT_EQ(r.status, 1);
  }
}

TEST(EndOfSwitches, MakesEveryLaterWordAFileSpec) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string cwd;
    // Looks at the tree after the run. Where "-v" or "--help" must be a mere spec, the output
    // already shows it: W005 quotes the word as a pattern that matched nothing.
    std::function<void(const Tree&)> check;
    std::string out;
    int status = 0;
  };
  const Case cases[] = {
      // Without -p the new name is in the current folder, as ever.
      {"a spec that starts with '/' names the drive's folder",
       {"-s", "--", "/LOGS/*.LOG"},
       "c/work",
       [](const Tree& t) { EXPECT_EQ(t.read("c/work/A.000"), "a"); },
       ""},
      {"a spec that starts with '-'",
       {"-s", "-v", "--", "-X.DAT"},
       "c",
       [](const Tree& t) { EXPECT_TRUE(t.exists("c/-X.000")); },
       "Processed -X.DAT to -X.000 successfully.\n"},
      {"a switch after it is a spec",
       {"-s", "--", "-v"},
       "c",
       [](const Tree& t) { EXPECT_TRUE(t.exists("c/LOGS/A.LOG")); },
       "W005:- No files matching '-v'\n"},
      {"a long option after it is a spec",
       {"-s", "--", "--help"},
       "c",
       [](const Tree&) {},
       "W005:- No files matching '--help'\n"},
      {"a naming switch after it is no switch",
       {"--", "-X.DAT", "-s"},
       "c",
       [](const Tree& t) { EXPECT_TRUE(t.exists("c/-X.DAT")); },
       expected_banner("A004:- No date, format or sequence format switch.  Use -d, -f, -j or -s"),
       1},
      {"nothing after it",
       {"-s", "--"},
       "c",
       [](const Tree&) {},
       expected_banner("A003:- No files specified."),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/LOGS/A.LOG", "a");
    tree.file("c/-X.DAT", "x");
    tree.directory("c/work");
    // The args are passed exactly as the case has them. An option appended here would follow "--"
    // and become a file spec, which is also why the W005 cases expect the plain status 0 and not
    // the strict 5.
    RunResult r = tree.run({.args = c.args, .cwd = c.cwd});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
    c.check(tree);
  }
}

TEST(FreeTemplate, TakesTheNextFreeValue) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::string out;
    Names after;
    int status = 0;
  };
  // A candidate name that exists is passed by, and the file's own name counts as taken. With
  // -f:FL.E, B.LOG first yields B.LOG, which is itself, and then BA.LOG. LONGNAME.LOG also meets
  // itself first, but its next value LONGNAMEA has nine characters, so it is refused with E018 and
  // the run goes on to B.LOG.
  const Case cases[] = {
      {"L tries no letter first, then A",
       {"A.LOG", "B.LOG"},
       {"*.LOG", "-f:YMDL.E", "-v"},
       "Processed A.LOG to 891225.LOG successfully.\n"
       "Processed B.LOG to 891225A.LOG successfully.\n",
       {"891225.LOG", "891225A.LOG"}},
      {"taken names are passed by",
       {"A.LOG", "891225.LOG", "891225A.LOG"},
       {"A.LOG", "-f:YMDL.E", "-v"},
       "Processed A.LOG to 891225B.LOG successfully.\n",
       {"891225.LOG", "891225A.LOG", "891225B.LOG"}},
      {"S searches from the counter",
       {"A.DAT", "LOG000.DAT"},
       {"A.DAT", "-f:[LOG]S.E", "-v"},
       "Processed A.DAT to LOG001.DAT successfully.\n",
       {"LOG000.DAT", "LOG001.DAT"}},
      {"the preview searches the same",
       {"A.LOG", "891225.LOG"},
       {"A.LOG", "-f:YMDL.E", "--preview"},
       "Would rename A.LOG to 891225A.LOG\n",
       {"891225.LOG", "A.LOG"}},
      {"a sequence with no room in 8.3 is refused for that file",
       {"LONGNAME.LOG", "B.LOG"},
       {"LONGNAME.LOG", "B.LOG", "-f:FL.E", "-v", "--status=strict"},
       "E018:- LONGNAMEA.LOG is no DOS 8.3 name: its sequence has no room there.  Nothing done "
       "with LONGNAME.LOG\n"
       "Processed B.LOG to BA.LOG successfully.\n",
       {"BA.LOG", "LONGNAME.LOG"},
       4},
      {"a missing folder fails the file once, as ever",
       {"A.LOG"},
       {"A.LOG", "-f:[X]L.E", "-p:NOSUCH"},
       "E010:- Rename of A.LOG to NOSUCH\\X.LOG failed, code 3\n",
       {"A.LOG"}},
      {"-a starts the search",
       {"A.LOG"},
       {"A.LOG", "-f:[X]L.E", "-a:701", "--status=strict"},
       "",
       {"XZZ.LOG"}},
      {"a template without S or L is refused, nothing touched",
       {"A.LOG"},
       {"A.LOG", "-f:YMD.E"},
       expected_banner("--free takes the free value of a template's S or L: use -f with S or L"),
       {"A.LOG"},
       1},
      {"so is another naming switch",
       {"A.LOG"},
       {"A.LOG", "-s"},
       expected_banner("--free takes the free value of a template's S or L: use -f with S or L"),
       {"A.LOG"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (const std::string& file : c.files) tree.file("c/" + file, file);
    // --free is added to every case, including the two it must refuse. Those end with status 1 and
    // an unchanged listing, which shows that the refusal comes before any file is renamed.
    RunResult r = tree.run({.args = with(c.args, "--free"), .fakeDate = true});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(tree.list("c"), c.after);
  }
}

// With A counted as 0, Z is 25, AA is 26 and ZZ is 26 + 25 * 26 + 25 = 701. So -a:701 starts the
// search at the last value there is, and with XZZ.LOG taken nothing is left to try. The file stays
// under its old name, and strict status reports 4.
TEST(FreeTemplate, RunsOutOfLettersAtZZ) {
  Tree tree;
  tree.file("c/A.LOG");
  tree.file("c/XZZ.LOG");
  RunResult r = tree.run({.args = {"A.LOG", "-f:[X]L.E", "-a:701", "--free", "--status=strict"}});
  EXPECT_EQ(r.out, "E008:- Ran out of sequence letters at ZZ.  Nothing done with A.LOG\n");
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(tree.list("c"), (Names{"A.LOG", "XZZ.LOG"}));
}

// Two runs at once send their files into one folder under the same
// template: each name is taken once, and every file arrives.
TEST(FreeTemplate, TwoRunsAtOnceNeverTakeOneNameTwice) {
  // Sixty files in each run make the two searches likely to meet on the same number many times.
  // Each file's content is its folder and index, such as ONE0 or TWO59, so all 120 contents differ
  // and a lost file can be told by name.
  constexpr int filesPerRun = 60;
  Tree tree;
  std::set<std::string> contents;
  for (const char* folder : {"ONE", "TWO"}) {
    for (int i = 0; i < filesPerRun; ++i) {
      std::string content = std::string(folder) + std::to_string(i);
      tree.file("c/" + std::string(folder) + "/F" + std::to_string(i) + ".DAT", content);
      contents.insert(content);
    }
  }
  // The target folder has to be there before the start, since these runs do not use --mkdir and
  // would otherwise fail each file.
  tree.directory("c/OUT");
  // Holds the tree by reference and is called from two threads. That is sound here because both
  // results are fetched below, inside the tree's lifetime. Any output at all, including an E
  // message over a contested name, fails the test.
  auto run_from = [&](const char* folder) {
    return tree.run({.args = {std::string(folder) + "\\*.DAT", "-f:[LOG]S.E", "-p:OUT", "--free",
                              "--status=strict"}});
  };
  // std::launch::async is needed for the overlap: with the default policy the library may put each
  // call off until get(), and the two runs would then follow one another without ever competing.
  std::future<RunResult> one = std::async(std::launch::async, run_from, "ONE");
  std::future<RunResult> two = std::async(std::launch::async, run_from, "TWO");
  for (RunResult r : {one.get(), two.get()}) {
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_TRUE(tree.list("c/ONE").empty());
  EXPECT_TRUE(tree.list("c/TWO").empty());
  // Compares contents and not names, because which run gets which number is open. A file
  // overwritten by the other run would leave its content missing from this set, while the sources
  // checked above would still be gone.
  std::set<std::string> arrived;
  for (const std::string& name : tree.list("c/OUT")) arrived.insert(tree.read("c/OUT/" + name));
  EXPECT_EQ(arrived, contents);
}

// An interpreter that carries out COPY with the built one, then changes one
// byte of every file in $CHANGED_FOLDER, keeping its size and time: a copy
// gone bad that only its bytes can show.
void write_changing_interpreter(const Tree& tree) {
  // The real COPY runs first, and its failure is returned at once. For each file the times are
  // saved on a side file with touch -r, dd overwrites the first byte, with conv=notrunc keeping
  // the rest, and the times are put back. "payload" becomes "Zayload" with the same size and date.
  // The -f test skips the unexpanded pattern when the folder has no files or does not exist.
  tree.file("tools/command.com",
            "#!/bin/sh\n"
            "\"$REAL_INTERPRETER\" \"$@\" || exit $?\n"
            "for f in \"$CHANGED_FOLDER\"/*; do\n"
            "  [ -f \"$f\" ] || continue\n"
            "  touch -r \"$f\" \"$f.time\" && printf Z | dd of=\"$f\" bs=1 count=1 conv=notrunc "
            "2>/dev/null\n"
            "  touch -r \"$f.time\" \"$f\" && rm -f \"$f.time\"\n"
            "done\n");
  // The script is started as a command through COMSPEC, so it needs the execute permission.
  chmod(tree.path("tools/command.com").c_str(), 0755);
}

TEST(VerifyContent, KeepsTheSourceWhenTheCopyDiffers) {
  VORNIKAT_REQUIRE_POSIX_HOST("the changing interpreter is a POSIX shell script");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    bool changing;
    // The whole of standard output. The copied line appears even where the copy went bad, because
    // the interpreter reports success before the script changes the byte, and the program finds
    // the difference only afterwards.
    std::string out;
    bool sourceStays;
    Names onD;
    int status;
  };
  // What follows the copied line once --verify=content has found a difference: the reason first,
  // then the E009 that counts the file as failed. The move and the -c copy share this text, as
  // both keep the source and lose the copy.
  const std::string removed =
      "THIS.DAT was copied to D:\\THIS.000, but the bytes differ: the copy is removed and the "
      "source is kept.\n"
      "E009:- Copy of THIS.DAT to D:\\THIS.000 failed.\n";
  // The first two cases differ only in --verify=content. With it the bad copy is removed and the
  // file fails with E009. Without it a move still compares before deleting its source, but then
  // leaves the copy on D and warns with W012. Both return 4 under strict status.
  const Case cases[] = {
      {"a move whose copy went bad keeps its source",
       {"THIS.DAT", "-s", "-p:D:", "--verify=content"},
       true,
       copiedLine + removed,
       true,
       {},
       4},
      {"without it the move's own comparison keeps the source too, and the copy",
       {"THIS.DAT", "-s", "-p:D:"},
       true,
       std::string(copiedLine) +
           "THIS.DAT was copied to D:\\THIS.000, but the bytes differ: the source is kept.\n"
           "W012:- THIS.DAT is kept; no delete was tried\n",
       true,
       {"THIS.000"},
       4},
      {"a copy that went bad is removed",
       {"THIS.DAT", "-s", "-c", "-p:D:", "--verify=content"},
       true,
       copiedLine + removed,
       true,
       {},
       4},
      {"a sound move goes through",
       {"THIS.DAT", "-s", "-p:D:", "--verify=content", "-v"},
       false,
       std::string(copiedLine) + "Processed THIS.DAT to D:\\THIS.000 successfully.\n",
       false,
       {"THIS.000"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    tree.directory("d");
    write_changing_interpreter(tree);
    RunSpec spec{.args = with(c.args, "--status=strict")};
    spec.env["COMSPEC"] = tree.path("tools/command.com");
    spec.env["REAL_INTERPRETER"] = VORNIKAT_INTERPRETER;
    // All cases run through the same script. Pointed at a folder that does not exist, its loop
    // finds no file and changes nothing, so the sound case differs from the others in nothing but
    // the changed byte.
    spec.env["CHANGED_FOLDER"] = c.changing ? tree.drive('d') : tree.path("nowhere");
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(tree.exists("c/THIS.DAT"), c.sourceStays);
    // A source that is still there is not enough: its content is read too, to show that neither
    // the script nor the removal of the copy touched it.
    if (c.sourceStays) {
      EXPECT_EQ(tree.read("c/THIS.DAT"), "payload");
    }
    EXPECT_EQ(tree.list("d"), c.onD);
  }
}

// With the host's own interpreter (cmd.exe under Wine), a sound move is
// compared and goes through.
TEST(VerifyContent, ASoundMoveGoesThroughOnEveryHost) {
  // Uses no script as the interpreter, so this case also runs where the tests above are skipped.
  // That is why the expected text goes through with_host_copy_output here.
  Tree tree;
  tree.file("c/THIS.DAT", "payload");
  tree.directory("d");
  RunResult r = tree.run({.args = {"THIS.DAT", "-s", "-p:D:", "--verify=content", "-v"}});
  EXPECT_EQ(r.out, with_host_copy_output(std::string(copiedLine) +
                                         "Processed THIS.DAT to D:\\THIS.000 successfully.\n"));
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(tree.exists("c/THIS.DAT"));
  EXPECT_EQ(tree.read("d/THIS.000"), "payload");
}

TEST(VerifyContent, SaysSoInTheJournal) {
  VORNIKAT_REQUIRE_POSIX_HOST("reads the journal by the POSIX tree's host paths");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    bool verified;
  };
  // Whether the journal says "verified" depends on bytes having been copied and compared. A rename
  // on the same drive copies none, so the option is accepted there but leaves no mark in the
  // record.
  const Case cases[] = {
      {"a move", {"THIS.DAT", "-s", "-p:D:", "--verify=content"}, true},
      {"a copy", {"THIS.DAT", "-s", "-c", "--verify=content"}, true},
      {"a rename compares nothing", {"THIS.DAT", "-s", "--verify=content"}, false},
      {"a move without it", {"THIS.DAT", "-s", "-p:D:"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    tree.directory("d");
    RunResult r = tree.run({.args = with(c.args, "--journal=" + tree.path("run.jnl"))});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string journal = tree.read("run.jnl");
    // Both searches below start at the end record, so a match in an earlier record cannot satisfy
    // them. The assertion has to stop the test when there is no such record: a search from npos
    // finds nothing, and the cases expecting no "verified" would then pass for the wrong reason.
    std::size_t end = journal.find("{\"record\":\"end\"");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(journal.find("\"verified\":\"content\"}", end) != std::string::npos, c.verified);
    EXPECT_NE(journal.find("\"outcome\":\"done\"", end), std::string::npos);
  }
}

// Two logs sent with -s to a -p path of which some folders are missing. What
// stands in the way (a file, a link, a name DOS would cut) is made by
// `plant` before the run; `outside` is a folder off the drives that must stay
// empty.
TEST(MakeFolders, MakesTheMissingFoldersOfThePath) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::function<void(const Tree&)> plant;
    std::string out;
    // Besides naming the folder to list, this decides the kind of check: "c" means that no file
    // moved, and the loop below then demands the old names there and the new ones absent.
    std::string landed;  // where the two files are afterwards ("c" when they stayed)
    Names made;          // folders that must be there afterwards, relative to the tree
    Names absent;        // and those that must not
    // Set for the cases that plant a symbolic link; they are passed over when the program under
    // test is the Windows build.
    bool posixOnly = false;
  };
  const auto none = [](const Tree&) {};
  // The lines for two files that both failed, with %1 for the target folder as the program shows
  // it. B.LOG is named B.001 although A.000 was never made: a failed attempt still uses up its
  // number.
  const std::string notMade =
      "E010:- Rename of A.LOG to %1A.000 failed, code 3\n"
      "E010:- Rename of B.LOG to %1B.001 failed, code 3\n";
  // Fills in every %1, so failed("NEW\\SUB\\") yields a line naming NEW\SUB\A.000 and one naming
  // NEW\SUB\B.001. The folder must be given with its closing separator and must not contain %1
  // itself, or the loop would find its own insertion again and not end.
  auto failed = [&](const std::string& dir) {
    std::string out = notMade;
    for (std::size_t at; (at = out.find("%1")) != std::string::npos;) out.replace(at, 2, dir);
    return out;
  };
  // Where a folder cannot be made, the reason is printed once and each file then fails with its
  // own E010. Folder lines use backslashes whatever was typed: for -p:OLD/NEW/ the folder is
  // reported as OLD\NEW, while the files keep the typed form OLD/NEW/A.000.
  const Case cases[] = {
      {"nested missing folders: each level made and said once",
       {"*.LOG", "-s", "-p:NEW\\SUB", "--mkdir", "-v"},
       none,
       "Created folder NEW\nCreated folder NEW\\SUB\n"
       "Processed A.LOG to NEW\\SUB\\A.000 successfully.\n"
       "Processed B.LOG to NEW\\SUB\\B.001 successfully.\n",
       "c/NEW/SUB",
       {"c/NEW/SUB"},
       {}},
      {"without -v nothing is said",
       {"*.LOG", "-s", "-p:NEW\\SUB", "--mkdir"},
       none,
       "",
       "c/NEW/SUB",
       {"c/NEW/SUB"},
       {}},
      {"without --mkdir every file fails as before",
       {"*.LOG", "-s", "-p:NEW\\SUB", "-v"},
       none,
       failed("NEW\\SUB\\"),
       "c",
       {},
       {"c/NEW"}},
      {"only the missing part is made",
       {"*.LOG", "-s", "-p:OLD/NEW/", "--mkdir", "-v"},
       [](const Tree& t) { t.directory("c/OLD"); },
       "Created folder OLD\\NEW\n"
       "Processed A.LOG to OLD/NEW/A.000 successfully.\n"
       "Processed B.LOG to OLD/NEW/B.001 successfully.\n",
       "c/OLD/NEW",
       {"c/OLD/NEW"},
       {}},
      {"another drive: made there, then each file moved in",
       {"*.LOG", "-s", "-p:D:\\ARC\\Y2027", "--mkdir", "-v"},
       none,
       "Created folder D:\\ARC\nCreated folder D:\\ARC\\Y2027\n" +
           with_host_copy_output(std::string(copiedLine) +
                                 "Processed A.LOG to D:\\ARC\\Y2027\\A.000 successfully.\n" +
                                 copiedLine +
                                 "Processed B.LOG to D:\\ARC\\Y2027\\B.001 successfully.\n"),
       "d/ARC/Y2027",
       {"d/ARC/Y2027"},
       {}},
      {"a file holds a folder's name",
       {"*.LOG", "-s", "-p:FILE\\SUB", "--mkdir", "-v"},
       [](const Tree& t) { t.file("c/FILE", "x"); },
       "Folder FILE cannot be created: a file holds its name\n" + failed("FILE\\SUB\\"),
       "c",
       {},
       {"c/FILE/SUB"}},
      {"a name DOS would cut is not made under the cut name",
       {"*.LOG", "-s", "-p:LONGFOLDER\\SUB", "--mkdir", "-v"},
       none,
       "Folder LONGFOLDER cannot be created: it is no DOS 8.3 name\n" + failed("LONGFOLDER\\SUB\\"),
       "c",
       {},
       {"c/LONGFOLD", "c/LONGFOLDER"}},
      {"a character no DOS name holds",
       {"*.LOG", "-s", "-p:A+B", "--mkdir", "-v"},
       none,
       "Folder A+B cannot be created: it is no DOS 8.3 name\n" + failed("A+B\\"),
       "c",
       {},
       {"c/A+B"}},
      {"a planted link to a folder off the drive: nothing made through it",
       {"*.LOG", "-s", "-p:LINK\\SUB", "--mkdir", "-v"},
       [](const Tree& t) {
         // The link's target exists and can be written to, so following the link would succeed and
         // leave outside/SUB behind. Its absence after the run is therefore real evidence that
         // nothing was made through the link.
         t.directory("outside");
         t.symlink("c/LINK", t.path("outside"));
       },
       "Folder LINK cannot be created: an entry the program does not see (a link, or a host "
       "name) holds its name\n" +
           failed("LINK\\SUB\\"),
       "c",
       {},
       {"outside/SUB"},
       true},
      {"a dangling link holds the name too",
       {"*.LOG", "-s", "-p:GONE", "--mkdir", "-v"},
       [](const Tree& t) { t.symlink("c/GONE", t.path("outside/GONE")); },
       "Folder GONE cannot be created: an entry the program does not see (a link, or a host "
       "name) holds its name\n" +
           failed("GONE\\"),
       "c",
       {},
       {"outside"},
       true},
      {"the preview refuses a dangling link as the run does",
       {"*.LOG", "-s", "-p:GONE", "--mkdir", "--preview"},
       [](const Tree& t) { t.symlink("c/GONE", t.path("outside/GONE")); },
       "Folder GONE cannot be created: an entry the program does not see (a link, or a host "
       "name) holds its name\n" +
           failed("GONE\\"),
       "c",
       {},
       {"outside"},
       true},
      {"the preview says what it would make and makes nothing",
       {"*.LOG", "-s", "-p:NEW\\SUB", "--mkdir", "--preview"},
       none,
       "Would create folder NEW\nWould create folder NEW\\SUB\n"
       "Would rename A.LOG to NEW\\SUB\\A.000\nWould rename B.LOG to NEW\\SUB\\B.001\n",
       "c",
       {},
       {"c/NEW"}},
      {"the preview of a copy to another drive",
       {"*.LOG", "-s", "-c", "-p:D:\\ARC", "--mkdir", "--preview", "-v"},
       none,
       "Would create folder D:\\ARC\n"
       "Would copy A.LOG to D:\\ARC\\A.000\nWould copy B.LOG to D:\\ARC\\B.001\n",
       "c",
       {},
       {"d/ARC"}},
      {"nothing matches: no folder is made",
       {"*.XYZ", "-s", "-p:NEW", "--mkdir", "-v"},
       none,
       "W005:- No files matching '*.XYZ'\n",
       "c",
       {},
       {"c/NEW"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    if (c.posixOnly && windows_target()) continue;
    Tree tree;
    tree.file("c/A.LOG", "a");
    tree.file("c/B.LOG", "b");
    c.plant(tree);
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, c.out);
    // The status is 0 in the failing cases too, since none of them asks for --status=strict. The
    // messages and the tree carry the verdict here.
    EXPECT_EQ(r.status, 0);
    for (const std::string& folder : c.made) EXPECT_TRUE(tree.exists(folder)) << folder;
    for (const std::string& folder : c.absent) EXPECT_FALSE(tree.exists(folder)) << folder;
    Names names = tree.list(c.landed);
    bool moved = c.landed != "c";
    // The new names must be present when the files moved and absent when they stayed. The count
    // covers both, also for the previews, which print these names without creating them.
    for (const char* name : {"A.000", "B.001"})
      EXPECT_EQ(std::count(names.begin(), names.end(), name), moved ? 1 : 0) << name;
    if (!moved) {
      EXPECT_TRUE(tree.exists("c/A.LOG"));
      EXPECT_TRUE(tree.exists("c/B.LOG"));
    }
  }
}

// The journal records each folder a run made; the undo removes them after
// the files, deepest first, only while empty and the folder the run made.
TEST(MakeFolders, TheUndoRemovesTheFoldersTheRunMade) {
  VORNIKAT_REQUIRE_POSIX_HOST("the undo's lines name the POSIX tree's host paths");
  struct Case {
    const char* description;
    std::function<void(const Tree&)> meanwhile;  // between the run and the undo
    std::string out;                             // "%" stands for the tree's root
    int status;
    Names left;  // folders the undo leaves
  };
  const Case cases[] = {
      {"both empty again: removed, deepest first",
       [](const Tree&) {},
       "Renamed %/c/NEW/SUB/B.001 back to %/c/B.LOG\n"
       "Renamed %/c/NEW/SUB/A.000 back to %/c/A.LOG\n"
       "Removed the folder %/c/NEW/SUB\nRemoved the folder %/c/NEW\n",
       0,
       {}},
      {"a folder someone put a file in stays, said so",
       [](const Tree& t) { t.file("c/NEW/MINE.TXT", "mine"); },
       "Renamed %/c/NEW/SUB/B.001 back to %/c/B.LOG\n"
       "Renamed %/c/NEW/SUB/A.000 back to %/c/A.LOG\n"
       "Removed the folder %/c/NEW/SUB\n"
       "Kept the folder %/c/NEW: it is not empty (line 2).\n",
       0,
       {"c/NEW", "c/NEW/MINE.TXT"}},
      {"a folder swapped for another of the same name stays",
       [](const Tree& t) {
         // Renaming the folder keeps it on disk with SUB and both files inside. As it still
         // exists, the new NEW cannot be given the same inode number, so the two are sure to
         // differ in identity although the path is the same.
         std::filesystem::rename(t.path("c/NEW"), t.path("c/OLDNEW"));
         t.directory("c/NEW");
       },
       "Left alone: the folder of %/c/NEW/SUB/B.001 is missing or reached only through a "
       "link (line 7).\n"
       "Left alone: the folder of %/c/NEW/SUB/A.000 is missing or reached only through a "
       "link (line 5).\n"
       "Left alone: the folder %/c/NEW/SUB is not there any more (line 3).\n"
       "Left alone: %/c/NEW is not the folder the run made, it was replaced since (line 2).\n",
       1,
       {"c/NEW", "c/OLDNEW/SUB/A.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.LOG", "a");
    tree.file("c/B.LOG", "b");
    std::string journal = "--journal=" + tree.path("run.jnl");
    RunResult run = tree.run({.args = {"*.LOG", "-s", "-p:NEW\\SUB", "--mkdir", journal}});
    // The undo below has nothing to take back unless this run succeeded, so the test stops here if
    // it did not.
    ASSERT_EQ(run.status, 0) << run.out;
    std::string records = tree.read("run.jnl");
    EXPECT_NE(records.find("{\"record\":\"folder\",\"run\":"), std::string::npos) << records;
    // The record holds the host path and the DOS path side by side. The backslash of NEW\SUB is
    // doubled once by JSON and once more by the C++ literal, which makes four in the source.
    EXPECT_NE(records.find("\"to\":\"" + tree.path("c/NEW/SUB") + "\",\"dos_to\":\"NEW\\\\SUB\""),
              std::string::npos)
        << records;
    c.meanwhile(tree);
    RunResult undo = tree.run({.args = {"--undo=" + tree.path("run.jnl")}});
    std::string out = c.out;
    // Replaces each % with the tree's root, which is known only once the tree exists. The root
    // itself must not contain a %, or the search would find it again in the inserted text.
    for (std::size_t at; (at = out.find('%')) != std::string::npos;)
      out.replace(at, 1, tree.root());
    EXPECT_EQ(undo.out, out);
    EXPECT_EQ(undo.status, c.status);
    for (const std::string& folder : c.left) EXPECT_TRUE(tree.exists(folder)) << folder;
    // An empty list stands for a complete undo, so this branch checks for more than missing
    // folders: drive C must hold exactly the two logs under their old names.
    if (c.left.empty()) {
      EXPECT_FALSE(tree.exists("c/NEW"));
      EXPECT_EQ(tree.list("c"), (Names{"A.LOG", "B.LOG"}));
    }
  }
}

// A journal is outside input: a folder record it holds that names a folder
// off the drives, or one the run did not make, never removes anything.
TEST(MakeFolders, TheUndoRemovesNoFolderTheRunDidNotMake) {
  VORNIKAT_REQUIRE_POSIX_HOST("writes a journal by the POSIX tree's host paths");
  struct Case {
    const char* description;
    std::string folder;  // relative to the tree
    // Empty means that the folder's true inode number goes into the record. With it the two cases
    // off the mapped folders can be refused only for where they lie. The other case gives 1 for a
    // folder that lies on a drive, so there the identity alone is at fault.
    std::string identity;
    std::string out;  // "%" stands for the tree's root
  };
  const Case cases[] = {
      {"off the drives", "outside/EMPTY", "",
       "Left alone: %/outside/EMPTY lies on no drive mapped now (line 2).\n"},
      {"on a drive, but another folder", "c/EMPTY", "1",
       "Left alone: %/c/EMPTY is not the folder the run made, it was replaced since (line 2).\n"},
      {"a drive's root", "c", "", "Left alone: %/c lies on no drive mapped now (line 2).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.directory("outside/EMPTY");
    tree.directory("c/EMPTY");
    struct stat st {};
    ASSERT_EQ(::stat(tree.path(c.folder).c_str(), &st), 0);
    std::string identity = c.identity.empty() ? std::to_string(st.st_ino) : c.identity;
    // A folder record written by hand with the fields a run records. The device is always the true
    // one, so in the middle case the mismatch rests on the identity number only.
    std::string record = "{\"record\":\"folder\",\"run\":\"feedc0de\",\"sequence\":1,\"to\":\"" +
                         tree.path(c.folder) +
                         "\",\"dos_to\":\"X\",\"device\":" + std::to_string(st.st_dev) +
                         ",\"identity\":" + identity + "}\n";
    tree.file("run.jnl", "{\"journal\":\"vornikat\",\"version\":1}\n" + record);
    ::chmod(tree.path("run.jnl").c_str(), 0600);
    RunResult undo = tree.run({.args = {"--undo=" + tree.path("run.jnl")}});
    std::string out = c.out;
    for (std::size_t at; (at = out.find('%')) != std::string::npos;)
      out.replace(at, 1, tree.root());
    EXPECT_EQ(undo.out, out);
    EXPECT_EQ(undo.status, 1);
    // Both EMPTY folders really are empty, so an attempt to remove either would succeed and show
    // here. A refusal for not being empty cannot be what keeps them.
    EXPECT_TRUE(tree.exists(c.folder));
    EXPECT_TRUE(tree.exists("outside/EMPTY"));
    EXPECT_TRUE(tree.exists("c/EMPTY"));
  }
}

// A central European zone with its summer time, written out so that no zone
// database is needed.
constexpr const char* berlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";
// In a POSIX TZ value the number is what is added to local time to get UTC, so -9 means nine hours
// ahead of it. 08:00 on 2 January in this zone is 23:00 on 1 January in UTC, which is why --utc
// gives 270101 and the local run 270102.
constexpr const char* tokyoZone = "JST-9";

TEST(RunDate, EveryDatePartFollowsTheDateAsked) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    const char* now;  // local time, in `zone`
    const char* zone;
    std::vector<std::string> args;
    std::string out;
    int status = 0;
  };
  // J counts days from 000. 29 February is the 60th day and prints as 059, so MDJ gives 0229059,
  // and 31 December of the leap year 2028 is the 366th day and prints as 365. The refused values
  // include a well-formed date that does not exist and an existing one without its leading zeros.
  const Case cases[] = {
      {"today is the default",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-d:ymd", "--date=today"},
       "Would rename A.LOG to 270102A.LOG\n"},
      {"yesterday across a month's end",
       "2027-03-01 00:30:00",
       "UTC0",
       {"-d:ymd", "--date=yesterday"},
       "Would rename A.LOG to 270228A.LOG\n"},
      {"yesterday is 29 February in a leap year",
       "2028-03-01 12:00:00",
       "UTC0",
       {"-f:MDJ.E", "--date=yesterday"},
       "Would rename A.LOG to 0229059.LOG\n"},
      {"yesterday across a year's end",
       "2027-01-01 00:10:00",
       "UTC0",
       {"-d:ymd", "--date=yesterday"},
       "Would rename A.LOG to 261231A.LOG\n"},
      // 24 hours before 00:30 on the day after the spring change is the day before yesterday.
      {"yesterday is a calendar day at a summer-time change",
       "2027-03-29 00:30:00",
       berlinZone,
       {"-d:ymd", "--date=yesterday"},
       "Would rename A.LOG to 270328A.LOG\n"},
      {"00:30 on the day of the change is that day",
       "2027-03-28 00:30:00",
       berlinZone,
       {"-d:ymd"},
       "Would rename A.LOG to 270328A.LOG\n"},
      {"a date given: 31 December of a leap year, -j",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-j", "--date=2028-12-31"},
       "Would rename A.LOG to A.365\n"},
      {"a date given: the template's Y M D",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-f:YMD.E", "--date=2028-02-29"},
       "Would rename A.LOG to 280229.LOG\n"},
      {"--utc east of UTC just after midnight",
       "2027-01-02 08:00:00",
       tokyoZone,
       {"-d:ymd", "--utc"},
       "Would rename A.LOG to 270101A.LOG\n"},
      {"the local day there",
       "2027-01-02 08:00:00",
       tokyoZone,
       {"-d:ymd"},
       "Would rename A.LOG to 270102A.LOG\n"},
      {"--utc yesterday",
       "2027-01-02 08:00:00",
       tokyoZone,
       {"-d:ymd", "--utc", "--date=yesterday"},
       "Would rename A.LOG to 261231A.LOG\n"},
      {"an impossible date",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-d:ymd", "--date=2027-02-30"},
       expected_banner("A001:- Illegal switch: '--date=2027-02-30'"),
       1},
      {"29 February of a common year",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-d:ymd", "--date=2027-02-29"},
       expected_banner("A001:- Illegal switch: '--date=2027-02-29'"),
       1},
      {"a value that is no date",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-d:ymd", "--date=tomorrow"},
       expected_banner("A001:- Illegal switch: '--date=tomorrow'"),
       1},
      {"a date in another form",
       "2027-01-02 12:00:00",
       "UTC0",
       {"-d:ymd", "--date=2027-1-2"},
       expected_banner("A001:- Illegal switch: '--date=2027-1-2'"),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.LOG", "a");
    std::vector<std::string> args = {"A.LOG"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The preview is enough, as only the composed name is of interest, and it leaves the file
    // alone. The clock is set to the case's local time, so TZ must be set to the case's zone as
    // well for that time to mean the intended moment.
    RunSpec spec{.args = with(args, "--preview"), .fakeDate = true, .fakeDateAt = c.now};
    spec.env["TZ"] = c.zone;
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

// Each file by its own day: the letters start afresh for each day, so the
// names come out the same whatever order the walk finds the files in.
TEST(RunDate, ModifiedNamesEachFileByItsOwnDay) {
  struct Case {
    const char* description;
    const char* zone;
    std::vector<std::string> args;
    Names after;
  };
  // In UTC, M1 and M3 share 1 January and get A and B, while M2 starts at A again on the 2nd. In
  // Tokyo M3's 22:30 UTC is 07:30 on the 2nd, so it joins M2 there. The listing does not say which
  // file got which letter, and that keeps the result free of the walk's order. With -j, 1 January
  // is 000 and 2 January 001.
  const Case cases[] = {
      {"-d: letters per day",
       "UTC0",
       {"*.TXT", "-d:ymd", "--date=modified"},
       {"270101A.TXT", "270101B.TXT", "270102A.TXT"}},
      {"-j: each file's day of the year",
       "UTC0",
       {"*.TXT", "-j", "--date=modified"},
       {"M1.000", "M2.001", "M3.000"}},
      {"the local day east of UTC",
       tokyoZone,
       {"*.TXT", "-d:ymd", "--date=modified"},
       {"270101A.TXT", "270102A.TXT", "270102B.TXT"}},
      {"--utc there",
       tokyoZone,
       {"*.TXT", "-d:ymd", "--date=modified", "--utc"},
       {"270101A.TXT", "270101B.TXT", "270102A.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/M1.TXT", "1");
    tree.file("c/M2.TXT", "2");
    tree.file("c/M3.TXT", "3");
    // M1 and M3 on 1 January UTC (M3 late: 2 January in Tokyo), M2 on the 2nd.
    auto set_time = [&](const char* name, std::time_t when) {
      // Sets the access and the modification time alike. This has to come after the files are
      // written, because writing sets the modification time to the present.
      struct timespec times[2] = {{when, 0}, {when, 0}};
      utimensat(AT_FDCWD, tree.path(std::string("c/") + name).c_str(), times, 0);
    };
    set_time("M1.TXT", 1798804800);  // 2027-01-01 12:00 UTC
    set_time("M2.TXT", 1798891200);  // 2027-01-02 12:00 UTC
    set_time("M3.TXT", 1798842600);  // 2027-01-01 22:30 UTC
    // No fixed date is asked for here: the names must come from the files' own times, whatever day
    // the test runs on.
    RunSpec spec{.args = c.args};
    spec.env["TZ"] = c.zone;
    RunResult r = tree.run(spec);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.list("c"), c.after);
  }
}

// An interpreter that takes its time over each COPY, so that a run lasts
// past the second after which the progress shows.
void write_slow_interpreter(const Tree& tree) {
  // Five copies at 0.4 seconds each take at least 2 seconds and three take 1.2, so both tests
  // using this script pass the one-second mark. exec hands the process over to the real
  // interpreter, whose exit status is then what the program sees.
  tree.file("tools/slow.com", "#!/bin/sh\nsleep 0.4\nexec \"$REAL_INTERPRETER\" \"$@\"\n");
  chmod(tree.path("tools/slow.com").c_str(), 0755);
}

// The run under `script`, whose terminal is the program's standard error;
// standard output goes nowhere, so what comes back is the progress alone.
RunSpec on_terminal(const Tree& tree, const std::string& commandLine) {
  // -q keeps the start and end notes of script itself out of the output, -e returns the exit
  // status of the command, and /dev/null takes the recording. Only standard output is redirected
  // inside the command, so standard error stays on the terminal and reaches the result's out.
  RunSpec spec{.args = {"-qec", commandLine + " >/dev/null", "/dev/null"},
               .binary = "/usr/bin/script"};
  spec.env["COMSPEC"] = tree.path("tools/slow.com");
  spec.env["REAL_INTERPRETER"] = VORNIKAT_INTERPRETER;
  return spec;
}

TEST(Progress, DrawsOneLineOnATerminalAndClearsIt) {
  VORNIKAT_REQUIRE_POSIX_HOST("runs the program on a pseudo-terminal");
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1)";
  Tree tree;
  write_slow_interpreter(tree);
  for (const char* name : {"A", "B", "C", "D", "E"})
    tree.file("c/" + std::string(name) + ".DAT", "12345");
  // The quotes round *.DAT keep the shell from expanding it, so the program gets the pattern
  // itself. With -c each file goes through the interpreter, whose delay makes the run long enough;
  // plain renames would not use it.
  const std::string program = std::string("'") + VORNIKAT_BINARY + "' '*.DAT' -s -c";

  RunResult r = tree.run(on_terminal(tree, program + " --progress"));
  EXPECT_EQ(r.status, 0);
  // The line is redrawn in place after a carriage return. Five files of five bytes each give the
  // 25 B of the last state.
  EXPECT_NE(r.out.find("\r5 of 5 files, 25 B copied, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("B/s"), std::string::npos) << r.out;
  // Clearing means return, blanks over the old text, return again. The text between the last two
  // carriage returns must therefore consist of spaces only, or part of the progress line would be
  // left on the terminal.
  std::size_t lastDrawn = r.out.rfind("\r");
  ASSERT_NE(lastDrawn, std::string::npos);
  std::size_t blanks = r.out.rfind("\r", lastDrawn - 1);
  EXPECT_EQ(r.out.substr(blanks + 1, lastDrawn - blanks - 1).find_first_not_of(' '),
            std::string::npos)
      << "the line is cleared at the end";

  for (const char* name : {"A", "B", "C", "D", "E"})
    tree.file("c/" + std::string(name) + ".DAT", "12345");
  // The same slow run without the option. It lasts as long as the first, so its silence comes from
  // the missing --progress and not from a run too short to show anything.
  RunResult without = tree.run(on_terminal(tree, program));
  EXPECT_EQ(without.out, "");
}

// Here standard error is captured without a terminal. Three slow copies still last past the first
// second, so the empty standard error is due to the missing terminal alone.
TEST(Progress, NeverWhenStandardErrorIsNoTerminal) {
  VORNIKAT_REQUIRE_POSIX_HOST("uses a POSIX shell script as the interpreter");
  Tree tree;
  write_slow_interpreter(tree);
  for (const char* name : {"A", "B", "C"}) tree.file("c/" + std::string(name) + ".DAT", "x");
  RunSpec spec{.args = {"*.DAT", "-s", "-c", "--progress"}};
  spec.env["COMSPEC"] = tree.path("tools/slow.com");
  spec.env["REAL_INTERPRETER"] = VORNIKAT_INTERPRETER;
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("c").size(), 6u);  // three files and their copies
}

TEST(Progress, ShowsNothingOnAShortRun) {
  VORNIKAT_REQUIRE_POSIX_HOST("runs the program on a pseudo-terminal");
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1)";
  Tree tree;
  tree.file("c/A.DAT", "x");
  // A single rename needs no interpreter, so neither COMSPEC nor the slow script is set, and the
  // run ends well before progress would show. The new name is checked as well, because a program
  // that never started would be just as silent.
  RunResult r = tree.run(
      {.args = {"-qec", std::string("'") + VORNIKAT_BINARY + "' A.DAT -s --progress >/dev/null",
                "/dev/null"},
       .binary = "/usr/bin/script"});
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(tree.exists("c/A.000"));
}

}  // namespace
}  // namespace e2e
