/*
 * Tests the naming modes on a fake host, from the date part and the choice of mode to the names
 * given file after file. NamingFixture holds the options, plan, counter, host and output that a
 * Namer works on, so a test sets these first, asks for names and then reads the counter and the
 * messages from the same objects. name_in_turn also renames each file, so a name given to one file
 * is taken for the next; tests that call make_destination_name directly leave the files and the
 * pending scan as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "naming/naming.h"
#include "naming/naming_fixture.h"

namespace naming {
namespace {

constexpr const char* refused = "(refused)";

// Names each file as the file handling would: a file that gets a destination
// is renamed to it, and the first such file ends the -h scan for the run.
std::vector<std::string> name_in_turn(NamingFixture& fixture, NameMode mode,
                                      const std::vector<std::string>& sources) {
  std::vector<std::string> results;
  Namer namer = fixture.namer(mode);
  for (const std::string& source : sources) {
    // Splits at the first dot, so the sources must be bare names without a directory. FRED.DAT
    // gives FRED and .DAT; the dot stays with the extension because date_letters_name adds none of
    // its own.
    std::size_t dot = source.find('.');
    std::string baseName = source.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : source.substr(dot);
    std::optional<std::string> destination =
        make_destination_name(namer, source, baseName, extension);
    if (!destination) {
      // A refused file keeps its place in the results, so they line up with the sources one for
      // one.
      results.push_back(refused);
      continue;
    }
    // Without the rename a second FRED file would find FRED.358 still free, and the Julian refusal
    // could not be seen.
    EXPECT_EQ(fixture.dos.rename(source, *destination), 0) << *destination;
    fixture.sequence.highestScanPending = false;
    results.push_back(*destination);
  }
  return results;
}

using Names = std::vector<std::string>;

// GoogleTest makes a new object of this class for each TEST_F, so counter, options and files start
// afresh in every one. As the class is itself a NamingFixture, a test can pass *this to
// name_in_turn.
class FixedModes : public ::testing::Test, public NamingFixture {
 protected:
  void SetUp() override { start_dos(); }

  void add_files(const Names& hostPaths) {
    for (const std::string& path : hostPaths) host.add_file(path);
  }
};

TEST(DatePart, PlacesYearMonthAndDayInTheOrderTyped) {
  struct Case {
    const char* description;
    std::vector<const char*> values;  // one per -d, in order
    DateFields date;
    const char* expected;
  };
  const Case cases[] = {
      {"year, month, day", {"ymd"}, christmas_1989(), "891225"},
      {"upper case, other order", {"MDY"}, christmas_1989(), "122589"},
      {"two letters", {"ym"}, christmas_1989(), "8912"},
      {"a letter only once", {"dyd"}, christmas_1989(), "2589"},
      {"a further colon is ignored", {":y:m"}, christmas_1989(), "8912"},
      {"empty value", {""}, christmas_1989(), ""},
      {"no date letter", {"x-q"}, christmas_1989(), ""},
      {"the year 2000 keeps its zeros", {"ymd"}, {"00", "01", "01", "000"}, "000101"},
      {"a later value is read on its own", {"ym", "my"}, christmas_1989(), "1289"},
      {"a later value replaces the earlier", {"ymd", "d"}, christmas_1989(), "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingPlan plan;
    plan.date = c.date;
    // Each call replaces the date part of the one before, so ym followed by my leaves 1289 and not
    // 89121289.
    for (const char* value : c.values) build_date_part(value, plan);
    EXPECT_EQ(plan.datePart, c.expected);
  }
}

// Rows with more than one option set show the order of choice: -f with -d gives DateLetters, and
// Template is left for the case where no other mode is set.
TEST(NameModeChoice, TakesJThenSThenDThenF) {
  struct Case {
    const char* description;
    bool julian, sequence, date, templated;
    NameMode expected;
  };
  const Case cases[] = {
      {"-j alone", true, false, false, false, NameMode::Julian},
      {"-s alone", false, true, false, false, NameMode::Sequence},
      {"-d alone", false, false, true, false, NameMode::DateLetters},
      {"-f alone", false, false, false, true, NameMode::Template},
      {"-s and -j", true, true, false, false, NameMode::Julian},
      {"-d and -s", false, true, true, false, NameMode::Sequence},
      {"-f and -d", false, false, true, true, NameMode::DateLetters},
      {"all four", true, true, true, true, NameMode::Julian},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    settings::RunOptions options;
    options.julianMode = c.julian;
    options.sequenceMode = c.sequence;
    options.dateMode = c.date;
    options.templateMode = c.templated;
    EXPECT_EQ(choose_name_mode(options), c.expected);
  }
}

TEST(FixedModeDestinations, PutTheModesNameAfterTheDestinationPath) {
  struct Case {
    const char* description;
    NameMode mode;
    const char* destinationPath;
    const char* destination;
  };
  const Case cases[] = {
      {"Julian keeps the base name, the day is the extension", NameMode::Julian, "OUT\\",
       "OUT\\FRED.358"},
      {"Sequence keeps the base name, the number is the extension", NameMode::Sequence, "OUT\\",
       "OUT\\FRED.000"},
      {"DateLetters keeps the extension", NameMode::DateLetters, "OUT\\", "OUT\\891225A.DAT"},
      {"Template gives what the template composes, cut to 8.3", NameMode::Template, "OUT\\",
       "OUT\\DAT.FRE"},
      {"no path: the current directory", NameMode::Sequence, "", "FRED.000"},
      {"a name in a directory that does not exist counts as free", NameMode::Sequence, "NOWHERE\\",
       "NOWHERE\\FRED.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.start_dos();
    fixture.host.add_file("/c/FRED.DAT");
    fixture.host.add_directory("/c/OUT");
    fixture.options.destinationPath = c.destinationPath;
    build_date_part("ymd", fixture.plan);
    compile_template("E.F", fixture.plan.date, fixture.plan.program);
    Namer namer = fixture.namer(c.mode);
    EXPECT_EQ(make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"), c.destination);
    EXPECT_EQ(fixture.out.text(), "");
  }
}

// Follows the counter over file specs. Without -a it is 0 again for each spec, so the third FRED
// file tries 000 to 003, two of them just given, before it gets 004; with -a it starts at 002 and
// reaches the same name.
TEST(FixedModeSpecs, ResetTheCounterAtEachFileSpecUnlessAppending) {
  struct Case {
    const char* description;
    NameMode mode;
    Names existing;  // host paths besides the sources
    const char* destinationPath;
    bool append;   // -a or -h on the command line
    bool highest;  // -h
    // Set as the counter before the first spec; the reset must keep it when append is set, or -a:5
    // would not begin at 005.
    int start;     // the counter after the -a values
    std::vector<Names> specs;
    Names expected;
  };
  const Case cases[] = {
      {"two specs each start at 000",
       NameMode::Sequence,
       {},
       "",
       false,
       false,
       0,
       {{"THIS.DAT"}, {"THAT.DAT"}},
       {"THIS.000", "THAT.000"}},
      {"-a carries the number to the next spec",
       NameMode::Sequence,
       {},
       "",
       true,
       false,
       0,
       {{"THIS.DAT"}, {"THAT.DAT"}},
       {"THIS.000", "THAT.001"}},
      {"-a:5 starts the first spec at 5 and the second carries on",
       NameMode::Sequence,
       {},
       "",
       true,
       false,
       5,
       {{"THIS.DAT"}, {"THAT.DAT"}},
       {"THIS.005", "THAT.006"}},
      {"one spec per file, numbers in use passed over",
       NameMode::Sequence,
       {"/c/OUT/FRED.002", "/c/OUT/FRED.003"},
       "OUT\\",
       false,
       false,
       0,
       {{"FRED.A"}, {"FRED.B"}, {"FRED.C"}},
       {"OUT\\FRED.000", "OUT\\FRED.001", "OUT\\FRED.004"}},
      {"the same with -a",
       NameMode::Sequence,
       {"/c/OUT/FRED.002", "/c/OUT/FRED.003"},
       "OUT\\",
       true,
       false,
       0,
       {{"FRED.A"}, {"FRED.B"}, {"FRED.C"}},
       {"OUT\\FRED.000", "OUT\\FRED.001", "OUT\\FRED.004"}},
      {"-h jumps past the highest once and keeps counting across specs",
       NameMode::Sequence,
       {"/c/OUT/FRED.002", "/c/OUT/FRED.003"},
       "OUT\\",
       true,
       true,
       0,
       {{"FRED.A"}, {"FRED.B"}, {"FRED.C"}},
       {"OUT\\FRED.004", "OUT\\FRED.005", "OUT\\FRED.006"}},
      {"letters start at A for each spec",
       NameMode::DateLetters,
       {},
       "",
       false,
       false,
       0,
       {{"X.DAT"}, {"Y.TXT"}},
       {"891225A.DAT", "891225A.TXT"}},
      {"-a carries the letters although a lower name is free",
       NameMode::DateLetters,
       {},
       "",
       true,
       false,
       0,
       {{"X.DAT"}, {"Y.TXT"}},
       {"891225A.DAT", "891225B.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.start_dos();
    fixture.host.add_directory("/c/OUT");
    for (const std::string& path : c.existing) fixture.host.add_file(path);
    for (const Names& spec : c.specs)
      for (const std::string& source : spec) fixture.host.add_file("/c/" + source);
    fixture.options.destinationPath = c.destinationPath;
    fixture.options.appendSequence = c.append;
    fixture.options.highestScan = c.highest;
    fixture.sequence.sequenceCounter = c.start;
    build_date_part("ymd", fixture.plan);
    Names got;
    for (const Names& spec : c.specs) {
      reset_for_file_spec(fixture.options, fixture.sequence);
      for (const std::string& name : name_in_turn(fixture, c.mode, spec)) got.push_back(name);
    }
    EXPECT_EQ(got, c.expected);
  }
}

// Both files have the base name FRED and so the one candidate FRED.358; the first takes it and the
// second has nothing else to try.
TEST_F(FixedModes, JulianRefusesATakenDayWithE006) {
  add_files({"/c/FRED.DAT", "/c/FRED.TXT"});
  sequence.sequenceCounter = 7;
  EXPECT_EQ(name_in_turn(*this, NameMode::Julian, {"FRED.DAT", "FRED.TXT"}),
            (Names{"FRED.358", refused}));
  EXPECT_EQ(out.text(), "E006:- File FRED.358 already exists.  Nothing done with FRED.TXT\n");
  EXPECT_TRUE(host.has("/c/FRED.TXT"));
  EXPECT_EQ(sequence.sequenceCounter, 7) << "the Julian mode leaves the counter alone";
}

TEST_F(FixedModes, JulianCountsADirectoryAsTaken) {
  add_files({"/c/FRED.DAT"});
  host.add_directory("/c/OUT");
  host.add_directory("/c/OUT/FRED.358");
  options.destinationPath = "OUT\\";
  EXPECT_EQ(name_in_turn(*this, NameMode::Julian, {"FRED.DAT"}), (Names{refused}));
  EXPECT_EQ(out.text(), "E006:- File OUT\\FRED.358 already exists.  Nothing done with FRED.DAT\n");
}

TEST_F(FixedModes, SequenceCarriesTheCounterFromFileToFile) {
  add_files({"/c/THIS.DAT", "/c/THAT.DAT"});
  EXPECT_EQ(name_in_turn(*this, NameMode::Sequence, {"THIS.DAT", "THAT.DAT"}),
            (Names{"THIS.000", "THAT.001"}));
  EXPECT_EQ(sequence.sequenceCounter, 2);
  EXPECT_EQ(out.text(), "");
}

TEST_F(FixedModes, SequencePassesOverNumbersInUse) {
  host.add_directory("/c/OUT");
  add_files({"/c/FRED.A", "/c/FRED.B", "/c/FRED.C", "/c/OUT/FRED.002", "/c/OUT/FRED.003"});
  options.destinationPath = "OUT\\";
  EXPECT_EQ(name_in_turn(*this, NameMode::Sequence, {"FRED.A", "FRED.B", "FRED.C"}),
            (Names{"OUT\\FRED.000", "OUT\\FRED.001", "OUT\\FRED.004"}));
}

// The scan finds 002 and 003 and leaves 4, so 000 and 001 stay unused, unlike in the search
// without -h. name_in_turn clears highestScanPending after the first rename, which is why the scan
// text comes once for three files.
TEST_F(FixedModes, HighestScanStartsPastTheHighestNumberInUse) {
  host.add_directory("/c/OUT");
  add_files({"/c/FRED.A", "/c/FRED.B", "/c/FRED.C", "/c/OUT/FRED.002", "/c/OUT/FRED.003"});
  options.destinationPath = "OUT\\";
  options.highestScan = true;
  options.verbose = true;
  EXPECT_EQ(name_in_turn(*this, NameMode::Sequence, {"FRED.A", "FRED.B", "FRED.C"}),
            (Names{"OUT\\FRED.004", "OUT\\FRED.005", "OUT\\FRED.006"}));
  EXPECT_EQ(out.text(), "Scanning for highest number...\r                              \n")
      << "one scan, before the first file";
}

// With no name taken the scan still adds one to the start value, so 10 gives 011. From -5 it gives
// -4, a number the scan does not test, and the search then checks that name itself.
TEST_F(FixedModes, HighestScanWithNothingInUseAddsOne) {
  struct Case {
    const char* description;
    int counter;
    const char* expected;
  };
  const Case cases[] = {
      {"no start value", 0, "FRED.001"},
      {"after -a:10", 10, "FRED.011"},
      {"after -a:-5", -5, "FRED.-04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.start_dos();
    fixture.options.highestScan = true;
    fixture.sequence.sequenceCounter = c.counter;
    Namer namer = fixture.namer(NameMode::Sequence);
    EXPECT_EQ(make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"), c.expected);
    EXPECT_TRUE(fixture.sequence.highestScanPending) << "the file handling clears it";
  }
}

// With the flag cleared, FRED.500 has no effect: the search starts at 0 and FRED.000 is given. A
// scan would have led to FRED.501 and, in verbose mode, to its two texts.
TEST_F(FixedModes, HighestScanRunsOnlyWhilePending) {
  add_files({"/c/FRED.500"});
  options.highestScan = true;
  options.verbose = true;
  sequence.highestScanPending = false;
  Namer namer = this->namer(NameMode::Sequence);
  EXPECT_EQ(make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"), "FRED.000");
  EXPECT_EQ(out.text(), "");
}

// A refused file is not renamed, so nothing clears highestScanPending and the next file scans
// again. The second scan sets the counter from the taken 999 and adds one, so it stands at 1000
// again and not at 1001.
TEST_F(FixedModes, HighestScanRepeatsAfterARefusedFile) {
  add_files({"/c/FRED.999"});
  options.highestScan = true;
  options.verbose = true;
  Namer namer = this->namer(NameMode::Sequence);
  EXPECT_EQ(make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"), std::nullopt);
  EXPECT_EQ(sequence.sequenceCounter, 1000) << "the scan's value stays after E007";
  EXPECT_EQ(make_destination_name(namer, "FRED.TXT", "FRED", ".TXT"), std::nullopt);
  const std::string scan = "Scanning for highest number...\r                              \n";
  EXPECT_EQ(out.text(),
            scan + "E007:- Ran out of sequence numbers at 999.  Nothing done with FRED.DAT\n" +
                scan + "E007:- Ran out of sequence numbers at 999.  Nothing done with FRED.TXT\n");
}

// Giving 999 leaves the counter at 1000, past the last number, so the search for the second file
// ends before it tests a name.
TEST_F(FixedModes, SequenceEndsAt999WithE007) {
  add_files({"/c/FRED.A", "/c/FRED.B"});
  sequence.sequenceCounter = 999;
  EXPECT_EQ(name_in_turn(*this, NameMode::Sequence, {"FRED.A", "FRED.B"}),
            (Names{"FRED.999", refused}));
  EXPECT_EQ(sequence.sequenceCounter, 1000);
  EXPECT_EQ(out.text(), "E007:- Ran out of sequence numbers at 999.  Nothing done with FRED.B\n");
  EXPECT_TRUE(host.has("/c/FRED.B"));
}

// A minus sign takes one of the three characters, so -2 is written -02, and the next counter value
// is -1.
TEST_F(FixedModes, SequenceAfterANegativeStartCountsUpThroughZero) {
  add_files({"/c/FRED.A"});
  sequence.sequenceCounter = -2;
  Namer namer = this->namer(NameMode::Sequence);
  EXPECT_EQ(make_destination_name(namer, "FRED.A", "FRED", ".A"), "FRED.-02");
  EXPECT_EQ(sequence.sequenceCounter, -1);
}

// The 28 files take the letters past Z: index 25 is Z, 26 is AA and 27 is AB. No date part is
// built, so the names are the letters and the extension alone.
TEST_F(FixedModes, DateLettersRunFromAToZThenAA) {
  Names sources;
  for (int i = 0; i < 28; ++i) sources.push_back("F" + std::to_string(100 + i) + ".DAT");
  for (const std::string& source : sources) host.add_file("/c/" + source);
  Names names = name_in_turn(*this, NameMode::DateLetters, sources);
  ASSERT_EQ(names.size(), 28u);
  EXPECT_EQ(names[0], "A.DAT");
  EXPECT_EQ(names[1], "B.DAT");
  EXPECT_EQ(names[25], "Z.DAT");
  EXPECT_EQ(names[26], "AA.DAT");
  EXPECT_EQ(names[27], "AB.DAT");
}

// Y.TXT gets B although 891225A.TXT is free, because one counter serves all extensions. X.TXT then
// meets the taken C and gets D, index 3, which leaves the counter at 4.
TEST_F(FixedModes, DateLettersKeepTheExtensionAndCarryTheCounter) {
  add_files({"/c/X.DAT", "/c/Y.TXT", "/c/X.TXT", "/c/891225C.TXT"});
  build_date_part("ymd", plan);
  sequence.sequenceCounter = 0;
  EXPECT_EQ(name_in_turn(*this, NameMode::DateLetters, {"X.DAT", "Y.TXT", "X.TXT"}),
            (Names{"891225A.DAT", "891225B.TXT", "891225D.TXT"}));
  EXPECT_EQ(sequence.sequenceCounter, 4);
  EXPECT_FALSE(host.has("/c/891225A.TXT")) << "free names below the counter stay free";
}

// The counter is raised to 0 for the search only and then set to one past the letter given: from
// -7 it goes to 1, not to -6.
TEST_F(FixedModes, DateLettersStartAtAWhenTheCounterIsNegative) {
  add_files({"/c/X.DAT"});
  build_date_part("md", plan);
  sequence.sequenceCounter = -7;
  EXPECT_EQ(name_in_turn(*this, NameMode::DateLetters, {"X.DAT"}), (Names{"1225A.DAT"}));
  EXPECT_EQ(sequence.sequenceCounter, 1);
}

// Index 700 is ZY, as A to Z are 0 to 25 and AA to ZZ are 26 to 701. Both names left are taken,
// and a search that fails does not move the counter.
TEST_F(FixedModes, DateLettersEndAtZZWithE008) {
  add_files({"/c/X.DAT", "/c/891225ZY.DAT", "/c/891225ZZ.DAT"});
  build_date_part("ymd", plan);
  sequence.sequenceCounter = 700;
  EXPECT_EQ(name_in_turn(*this, NameMode::DateLetters, {"X.DAT"}), (Names{refused}));
  EXPECT_EQ(out.text(), "E008:- Ran out of sequence letters at ZZ.  Nothing done with X.DAT\n");
  EXPECT_EQ(sequence.sequenceCounter, 700);
  EXPECT_TRUE(host.has("/c/X.DAT"));
}

// The template F.E gives the file its own name, which exists on the host; the mode returns it all
// the same, without a message.
TEST_F(FixedModes, TemplateNamesWithoutTestingTheName) {
  add_files({"/c/FRED.DAT"});
  compile_template("F.E", plan.date, plan.program);
  Namer namer = this->namer(NameMode::Template);
  EXPECT_EQ(make_destination_name(namer, "FRED.DAT", "FRED", ".DAT"), "FRED.DAT");
  EXPECT_EQ(out.text(), "");
}

TEST_F(FixedModes, RefusesADestinationLongerThanAPathField) {
  struct Case {
    const char* description;
    NameMode mode;
    std::size_t pathLength;
    const char* name;  // the name composed after the path
    bool fits;
  };
  const Case cases[] = {
      {"Julian at the limit", NameMode::Julian, 135, "FRED.358", true},
      {"Julian past it", NameMode::Julian, 136, "FRED.358", false},
      {"Sequence at the limit, after the scan", NameMode::Sequence, 135, "FRED.001", true},
      {"Sequence past it, before any scan", NameMode::Sequence, 136, "FRED.000", false},
      {"DateLetters at the limit", NameMode::DateLetters, 132, "891225A.DAT", true},
      {"DateLetters past it", NameMode::DateLetters, 133, "891225A.DAT", false},
      {"Template at the limit", NameMode::Template, 132, "FRED000.DAT", true},
      {"Template past it", NameMode::Template, 133, "FRED000.DAT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NamingFixture fixture;
    fixture.start_dos();
    // The length includes the closing backslash, so one X fewer is written.
    fixture.options.destinationPath = std::string(c.pathLength - 1, 'X') + "\\";
    // With the scan on and nothing in use, the sequence row that fits gets 001 and not 000. The
    // row that does not fit expects E015 alone, which shows that the length is checked before the
    // scan writes its text.
    fixture.options.highestScan = true;
    fixture.options.verbose = true;
    build_date_part("ymd", fixture.plan);
    compile_template("FS.E", fixture.plan.date, fixture.plan.program);
    Namer namer = fixture.namer(c.mode);
    std::string destination = fixture.options.destinationPath + c.name;
    std::optional<std::string> got = make_destination_name(namer, "FRED.DAT", "FRED", ".DAT");
    if (c.fits) {
      EXPECT_EQ(got, destination);
      continue;
    }
    EXPECT_EQ(got, std::nullopt);
    EXPECT_EQ(fixture.out.text(),
              "E015:- Destination " + destination +
                  " is longer than 143 characters.  Nothing done with FRED.DAT\n");
    int counterAfter = c.mode == NameMode::Template ? 1 : 0;  // a template has composed its name
    EXPECT_EQ(fixture.sequence.sequenceCounter, counterAfter);
  }
}

}  // namespace
}  // namespace naming
