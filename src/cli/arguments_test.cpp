/*
 * Feeds argument lists to the reading and the checks and compares the settings, the exit status
 * and the exact printed text. A Reading does the whole run in its constructor, and the tests then
 * look at its members. The ReadArguments tests stop before the checks, so their lists need no file
 * spec or naming switch; the CheckArguments tests go through both stages. Most tests are tables
 * whose row description is added to a failure by SCOPED_TRACE.
 */
#include "cli/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help.h"
#include "support/expected_banner.h"

namespace cli {
namespace {

using Args = std::vector<std::string>;

std::string banner(const std::string& message) { return test_support::expected_banner(message); }

// Takes the manual from the help code itself, so the help cases below check that it is printed,
// and where, but not its wording.
std::string manual() {
  platform::StringOutput out;
  help::print_extended_help(out);
  out.flush();
  return out.text();
}

// The settings in one line: the letters of the set flags, the path, the specs.
std::string summary(const RunOptions& o) {
  std::string text;
  // The letters are in a fixed order, '!' first and then alphabetical, so the summary does not
  // depend on the order of the arguments: "-s" and then "-c" gives "cs". Flags that should have
  // stayed off show up as extra letters.
  const std::pair<bool, char> flags[] = {
      {o.debugTrace, '!'}, {o.appendSequence, 'a'}, {o.copyOnly, 'c'},
      {o.dateMode, 'd'},   {o.templateMode, 'f'},   {o.highestScan, 'h'},
      {o.julianMode, 'j'}, {o.sequenceMode, 's'},   {o.verbose, 'v'}};
  for (auto [set, letter] : flags) {
    if (set) text += letter;
  }
  text += " p=" + o.destinationPath + " specs=";
  // The brackets make an empty spec visible: it prints as "[]", while no spec at all prints
  // nothing.
  for (const std::string& spec : o.fileSpecs) text += "[" + spec + "]";
  return text;
}

// Holds one run and all it produced. `line` keeps what was stored even when `status` says the run
// ended, which lets tests look at settings after an abort.
struct Reading {
  platform::StringOutput out;
  CommandLine line;
  std::optional<int> status;
  std::string text;

  Reading(const Args& args, bool debug, bool withChecks = false) {
    // The date must be in place before reading, as the -d and -f values are processed at once. A
    // fixed one keeps the results the same on any day.
    line.plan.date = naming::DateFields{"89", "12", "25", "358"};
    status = withChecks ? read_command_line(args, line, debug, out)
                        : read_arguments(args, line, debug, out);
    // Flushed before the text is taken, so that `text` holds the complete output.
    out.flush();
    text = out.text();
  }
};

// Numbers from 1, so the last name tells the count: 3 gives F1.DAT, F2.DAT and F3.DAT. It builds
// both the input and the expected list.
Args numbered_specs(int count) {
  Args args;
  for (int i = 1; i <= count; ++i) args.push_back("F" + std::to_string(i) + ".DAT");
  return args;
}

// Each row must read to the end without a status and without output. The `debug` column stands for
// DEBUG in the environment; the rows show that -! and DEBUG are needed together to turn the trace
// on.
TEST(ReadArguments, SetsTheRunOptionsSwitchBySwitch) {
  struct Case {
    const char* description;
    Args args;
    bool debug;
    std::string expected;
  };
  const Case cases[] = {
      {"nothing", {}, false, " p= specs="},
      {"flag switches, either prefix, either case",
       {"-c", "/V", "-J", "/s"},
       false,
       "cjsv p= specs="},
      {"a flag switch ignores what follows its letter: -cv is -c", {"-cv"}, false, "c p= specs="},
      {"a flag switch ignores a value", {"-s:xyz"}, false, "s p= specs="},
      {"-h also sets appendSequence", {"-h"}, false, "ah p= specs="},
      {"-a sets appendSequence", {"-a:5"}, false, "a p= specs="},
      {"-d and -f set their modes", {"-d:ymd", "-F:L.E"}, false, "df p= specs="},
      {"-! without DEBUG changes nothing", {"-!"}, false, " p= specs="},
      {"-! with DEBUG sets debugTrace", {"/!"}, true, "! p= specs="},
      {"DEBUG alone does not set debugTrace", {"A.DAT"}, true, " p= specs=[A.DAT]"},
      {"a path gets a backslash", {"-p:SUB"}, false, " p=SUB\\ specs="},
      {"the colon is optional", {"/PSUB"}, false, " p=SUB\\ specs="},
      {"a path ending in a backslash stays", {"-p:C:\\OUT\\"}, false, " p=C:\\OUT\\ specs="},
      {"a drive alone names its root", {"-p:C:"}, false, " p=C:\\ specs="},
      {"a path ending in a forward slash stays", {"-p:OUT/"}, false, " p=OUT/ specs="},
      {"the root in forward slashes stays", {"-p:D:/SUB/"}, false, " p=D:/SUB/ specs="},
      {"a slash alone names the root", {"-p:/"}, false, " p=/ specs="},
      {"only the first colon goes", {"-p::X"}, false, " p=:X\\ specs="},
      {"an empty path with colon", {"-p:"}, false, " p= specs="},
      {"an empty path without colon", {"-p"}, false, " p= specs="},
      {"a later path replaces an earlier one", {"-p:ONE", "-p:TWO"}, false, " p=TWO\\ specs="},
      {"a later empty path clears an earlier one", {"-p:ONE", "-p"}, false, " p= specs="},
      {"specs as typed, in order, around switches",
       {"b.dat", "-s", "..\\X\\*.*", "C:A?.TXT"},
       false,
       "s p= specs=[b.dat][..\\X\\*.*][C:A?.TXT]"},
      {"an empty argument is a spec, not a switch", {""}, false, " p= specs=[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Reading r(c.args, c.debug);
    EXPECT_EQ(r.status, std::nullopt);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(summary(r.line.options), c.expected);
  }
}

// Compares other spellings of the same three switches with one reference reading, so the test
// needs no knowledge of how the naming code stores its results.
TEST(ReadArguments, HandsTheNamingValuesOnWithOrWithoutColon) {
  Reading reference({"-d:ymd", "-f:L[-]S.E", "-a:7"}, false);
  // The reference is checked first. If it had stored nothing, the comparisons below would pass by
  // matching empty with empty.
  EXPECT_EQ(reference.line.sequence.sequenceCounter, 7);
  EXPECT_FALSE(reference.line.plan.datePart.empty());
  EXPECT_FALSE(reference.line.plan.program.ops.empty());
  // The lists vary the prefix, the case of the switch letter and the colon, and the first also has
  // its date value in upper case.
  for (const Args& args : {Args{"-D:YMD", "-fL[-]S.E", "/a7"}, Args{"/d:ymd", "/F:L[-]S.E", "-A:7"},
                           Args{"-dymd", "-f:L[-]S.E", "-a:7"}}) {
    SCOPED_TRACE(args.front());
    Reading r(args, false);
    EXPECT_EQ(r.line.plan.datePart, reference.line.plan.datePart);
    // Only the number of operations is compared, not the operations themselves.
    EXPECT_EQ(r.line.plan.program.ops.size(), reference.line.plan.program.ops.size());
    EXPECT_EQ(r.line.sequence.sequenceCounter, 7);
  }
}

TEST(ReadArguments, KeepsTenSpecsAndWarnsForEachLaterOne) {
  Args args = numbered_specs(12);
  // The switch goes in after the third spec to show that it takes up no place: F10.DAT is still
  // stored as the tenth, and just F11.DAT and F12.DAT are turned away.
  args.insert(args.begin() + 3, "-s");
  Reading r(args, false);
  EXPECT_EQ(r.status, std::nullopt);
  EXPECT_EQ(r.text,
            "W002:- 10 filenames already listed -- ignoring 'F11.DAT'\n"
            "W002:- 10 filenames already listed -- ignoring 'F12.DAT'\n");
  EXPECT_EQ(r.line.options.fileSpecs, numbered_specs(10));
}

TEST(ReadArguments, EndsAtAnIllegalSwitchOrAtHelp) {
  struct Case {
    const char* description;
    Args args;
    std::string expected;
  };
  // -? prints the manual below a banner with its heading. Both help rows expect just this text, so
  // anything printed for the "-X" that follows help would fail the row.
  const std::string help = banner("Extended help information:") + manual();
  // Messages must quote the argument exactly as typed, with its prefix, case and value. The row
  // with "%s" in the value shows that inserted text is not taken for a placeholder again.
  const Case cases[] = {
      {"a lone dash", {"A.DAT", "-s", "-"}, banner("A001:- Illegal switch: '-'")},
      {"a lone slash", {"/"}, banner("A001:- Illegal switch: '/'")},
      {"upper case quoted as typed", {"-X"}, banner("A001:- Illegal switch: '-X'")},
      {"slash quoted as typed", {"/x"}, banner("A001:- Illegal switch: '/x'")},
      {"the value is quoted too", {"-q:v%s"}, banner("A001:- Illegal switch: '-q:v%s'")},
      {"a host path is a switch", {"/TEMP/A.DAT"}, banner("A001:- Illegal switch: '/TEMP/A.DAT'")},
      {"a byte above 127 is not folded", {"-\xC9"}, banner("A001:- Illegal switch: '-\xC9'")},
      {"a colon is no letter", {"-:s"}, banner("A001:- Illegal switch: '-:s'")},
      {"nothing after the illegal switch is read",
       {"-X", "-?"},
       banner("A001:- Illegal switch: '-X'")},
      {"help", {"A.DAT", "/?"}, help},
      {"nothing after help is read", {"-?", "-X"}, help},
      {"W002 stays before the banner",
       [] {
         // Eleven specs cause one W002 while they are read, and the bad switch comes after them.
         // The warning must therefore stand in front of the banner.
         Args a = numbered_specs(11);
         a.push_back("-Z");
         return a;
       }(),
       "W002:- 10 filenames already listed -- ignoring 'F11.DAT'\n" +
           banner("A001:- Illegal switch: '-Z'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Reading r(c.args, false);
    // Help by -? ends with status 1, just like an illegal switch, so one expectation serves all
    // rows.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.text, c.expected);
  }
}

// A journal's file in the word after the option, or after "=": the word is
// the file whatever it looks like, and is no file spec.
TEST(ReadArguments, TakesAJournalFileAfterEqualsOrAsTheNextWord) {
  struct Case {
    const char* description;
    Args args;
    // An empty optional means the option was not given, which is different from one given with a
    // file name.
    std::optional<std::string> journal, undo;
    std::string specs;
  };
  // In the third row "-s" directly follows --journal and is used up as the file name, so it is not
  // read as a switch. The specs column shows that a journal file never lands in the list of specs.
  const Case cases[] = {
      {"after equals", {"A.DAT", "--journal=run.log", "-s"}, "run.log", {}, "[A.DAT]"},
      {"the next word", {"A.DAT", "--journal", "run.log", "-s"}, "run.log", {}, "[A.DAT]"},
      {"a next word like a switch", {"A.DAT", "--journal", "-s"}, "-s", {}, "[A.DAT]"},
      {"undo, the next word", {"--undo", "/tmp/run.log"}, {}, "/tmp/run.log", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Reading r(c.args, false);
    EXPECT_EQ(r.status, std::nullopt) << r.text;
    EXPECT_EQ(r.line.longOptions.journal, c.journal);
    EXPECT_EQ(r.line.longOptions.undo, c.undo);
    // Cuts the summary down to its list of specs; 6 is the length of "specs=".
    EXPECT_EQ(summary(r.line.options).substr(summary(r.line.options).find("specs=") + 6), c.specs);
  }
  // Without a word after it, or with an empty one, the option is illegal and
  // quoted as typed.
  for (const char* word : {"--journal", "--undo"}) {
    // The word stands last in the first list and before an empty argument in the second. There the
    // reader works on "--journal=", yet the message must quote just "--journal".
    for (const Args& args : {Args{"A.DAT", "-s", word}, Args{"A.DAT", "-s", word, ""}}) {
      Reading r(args, false);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.text, banner(std::string("A001:- Illegal switch: '") + word + "'"));
    }
  }
}

TEST(ReadArguments, StopsStoringAtTheSwitchThatEndsTheRun) {
  // A.DAT comes before the bad switch and stays stored. B.DAT and -s come after it, so neither the
  // spec nor the "s" flag may appear in the summary.
  Reading r({"A.DAT", "-X", "B.DAT", "-s"}, false);
  EXPECT_EQ(summary(r.line.options), " p= specs=[A.DAT]");
}

// Fixes the order of the checks: missing files first, then a missing naming switch, then -h
// without -s. The rows with several modes also fix which one acts: j before s, s before d, d
// before f.
TEST(CheckArguments, AbortsOrWarnsInOrder) {
  struct Case {
    const char* description;
    Args args;
    std::optional<int> status;
    std::string expected;
  };
  const std::string a003 = banner("A003:- No files specified.");
  const std::string a004 =
      banner("A004:- No date, format or sequence format switch.  Use -d, -f, -j or -s");
  const std::string a013 =
      banner("A013:- Sequence switch -s not used but -h specified.  Use -s with -h");
  // Builds the warning for the mode that stays active. It goes with an empty status in the table,
  // because the run continues after it.
  auto w014 = [](const char* letter) {
    return banner(std::string("W014:- More than one of -j, -s, -d and -f was used.\n") +
                  "       **  Only -" + letter + " will be active.");
  };
  // The last row breaks several rules at once: it has three modes and no file. Only A003 may be
  // printed, which shows that an abort suppresses the warning.
  const Case cases[] = {
      {"no arguments", {}, 1, a003},
      {"only -h: no files comes first", {"-h"}, 1, a003},
      {"a naming switch without files", {"-s"}, 1, a003},
      {"a spec with -h: no naming switch comes next", {"A.DAT", "-h"}, 1, a004},
      {"a spec alone", {"A.DAT"}, 1, a004},
      {"-h with -d but not -s", {"A.DAT", "-h", "-d"}, 1, a013},
      {"-h with -s", {"A.DAT", "-h", "-s"}, std::nullopt, ""},
      {"each mode alone is quiet", {"A.DAT", "-f:L.E"}, std::nullopt, ""},
      {"-s and -j: j acts", {"A.DAT", "-s", "-j"}, std::nullopt, w014("j")},
      {"all four in any order: j acts",
       {"-f:X", "A.DAT", "-d", "-s", "-j"},
       std::nullopt,
       w014("j")},
      {"-f and -s: s acts", {"-f:X", "A.DAT", "-s"}, std::nullopt, w014("s")},
      {"-f and -d: d acts", {"-f:X", "-d", "A.DAT"}, std::nullopt, w014("d")},
      {"an abort comes before the warning", {"-s", "-j", "-h", "-d"}, 1, a003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The last argument adds the checks after the reading, which the ReadArguments tests leave
    // out.
    Reading r(c.args, false, true);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.text, c.expected);
  }
}

TEST(CheckArguments, RefusesADestinationPathTooLongForItsField) {
  struct Case {
    const char* description;
    std::string value;
    bool refused;
  };
  const std::string x142(142, 'X');
  // The rows stand on both sides of the limit of 143, counted with the closing backslash. 142
  // typed characters gain one and make 143, which fits; 143 gain one and make 144, which does not.
  // A value that already ends in a backslash gains nothing, so its typed length decides.
  const Case cases[] = {
      {"142 characters and the backslash fit", x142, false},
      {"143 characters ending in a backslash fit", x142 + "\\", false},
      {"143 characters and the backslash do not", x142 + "Y", true},
      {"144 characters ending in a backslash do not", x142 + "Y\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The file and -s satisfy the earlier checks, so only the length of the path can end the run.
    Reading r({"A.DAT", "-s", "-p:" + c.value}, false, true);
    EXPECT_EQ(r.status, c.refused ? std::optional<int>(1) : std::nullopt);
    // The message quotes the stored path, so the expected text is built from that and includes a
    // backslash the user did not type.
    std::string path = r.line.options.destinationPath;
    EXPECT_EQ(r.text,
              c.refused
                  ? banner("A016:- Destination path is longer than 143 characters: '" + path + "'")
                  : "");
  }
}

}  // namespace
}  // namespace cli
