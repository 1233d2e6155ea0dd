/*
 * Runs process_found_file and process_filespec against a fake host and compares the printed lines,
 * the files left there and the commands given to the interpreter. Some tests hand over a
 * SourceFile built by hand; the others type specs through SpecFixture and let the walk find the
 * files. Failures and rival processes are arranged beforehand, with failNext, pretendNext or a
 * beforeCall hook that acts just ahead of a host call. Each row of a table builds its own fixture,
 * so no counter, flag or file carries over to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/files_fixture.h"
#include "platform/dos/dos_errors.h"

namespace files {
namespace {

// The flag is cleared after transfer_file returns, whatever came of the transfer, so one success
// and four different failures must all leave it false.
TEST(ProcessFoundFile, ClearsTheScanFlagOnceATransferWasTried) {
  struct Case {
    const char* description;
    bool copyOnly;
    bool sameDrive;
    std::function<void(FilesFixture&)> setup;
    const char* expected;
  };
  // The failing rows leave the transfer at different points: the interpreter fails, the rename is
  // refused, the rename claims success with nothing at the new name, and a move copies the file
  // but cannot delete its read-only source.
  const Case cases[] = {
      {"a rename that succeeds", false, true, [](FilesFixture&) {}, ""},
      {"E009", true, true, [](FilesFixture& f) { f.host.failNext.insert(platform::FakeOp::Copy); },
       "Read or write fault\n        0 File(s) copied\nE009:- Copy of THIS.DAT to THIS.000 "
       "failed.\n"},
      {"E010", false, true,
       [](FilesFixture& f) {
         f.host.failNext.insert(platform::FakeOp::Rename);
         // Replaces the fake's usual refusal, code 5, so that the 19 in the message shows the
         // host's own code being passed through.
         f.host.failCodes[platform::FakeOp::Rename] = platform::dos_error::writeProtected;
       },
       "E010:- Rename of THIS.DAT to THIS.000 failed, code 19\n"},
      {"E011", false, true,
       [](FilesFixture& f) { f.host.pretendNext.insert(platform::FakeOp::Rename); },
       "E011:- Rename of THIS.DAT to THIS.000 failed.\n"},
      {"W012", false, false, [](FilesFixture& f) { f.host.set_writable("/c/THIS.DAT", false); },
       "        1 File(s) copied\nW012:- Delete of THIS.DAT failed, code 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    FilesFixture f;
    f.host.add_file("/c/THIS.DAT", "x");
    f.options.copyOnly = c.copyOnly;
    c.setup(f);
    f.start();
    process_found_file(f.job, SourceFile{"", "THIS", ".DAT", c.sameDrive});
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_FALSE(f.sequence.highestScanPending);
  }
}

// Without a destination name process_found_file returns before any transfer, and so before the
// line that clears the flag.
TEST(ProcessFoundFile, LeavesTheFileAndTheScanFlagAloneWhenNamingFails) {
  FilesFixture f;
  f.host.add_file("/c/THIS.DAT", "x");
  f.sequence.sequenceCounter = 1000;  // no number left
  f.start();
  // The false makes this a move between drives, which would go by COPY; that is why the list of
  // commands is checked as well as the rename calls.
  process_found_file(f.job, SourceFile{"", "THIS", ".DAT", false});
  EXPECT_EQ(f.text(), "E007:- Ran out of sequence numbers at 999.  Nothing done with THIS.DAT\n");
  EXPECT_TRUE(f.sequence.highestScanPending);
  EXPECT_TRUE(f.host.has("/c/THIS.DAT"));
  EXPECT_FALSE(f.called("rename"));
  EXPECT_TRUE(f.commandsRun.empty());
}

// The three pieces are put together with no separator added, so the folder must bring its own
// slash. The message keeps "sub/" as typed although the host's folder is SUB, and with no
// destination path the file lands in the current directory.
TEST(ProcessFoundFile, JoinsTheSourcePathFromItsPiecesAsTyped) {
  FilesFixture f;
  f.host.add_file("/c/SUB/README", "x");
  f.options.verbose = true;
  f.start();
  process_found_file(f.job, SourceFile{"sub/", "README", "", true});
  EXPECT_EQ(f.text(), "Processed sub/README to README.000 successfully.\n");
  EXPECT_EQ(f.host.content("/c/README.000"), "x");
  EXPECT_FALSE(f.host.has("/c/SUB/README"));
}

// Turns on verbose so that each success leaves a line to compare; a test that wants only the
// interpreter's lines turns it off again.
struct SpecFixture : FilesFixture {
  SpecFixture() { options.verbose = true; }

  // All specs run on the same job, so the counter can pass from one to the next, and the text
  // returned covers all of them.
  std::string run(const std::vector<std::string>& specs) {
    start();
    for (const std::string& spec : specs) process_filespec(job, spec);
    return text();
  }
};

TEST(ProcessFilespec, WarnsWhenTheFirstSearchFindsNothing) {
  struct Case {
    const char* description;
    const char* spec;
  };
  const Case cases[] = {
      {"no matching name", "*.XYZ"},
      {"a spec naming a directory", "SUB"},
      {"a directory that does not exist", "NOSUCH\\*.*"},
      {"a drive that is not mapped", "Q:*.*"},
      {"only hidden and non-DOS entries", "HID\\*.*"},
      {"a name without wildcards that is missing", "MISSING.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SpecFixture f;
    f.host.add_file("/c/THIS.DAT");
    f.host.add_directory("/c/SUB");
    // The folder holds entries, but none that the search may report: a dot name, a name that is
    // not 8.3 and something that is no regular file.
    f.host.add_file("/c/HID/.SECRET");
    f.host.add_file("/c/HID/long host name.text");
    f.host.add_other("/c/HID/FIFO");
    // Compared after the run, to show that a spec without matches renames nothing.
    auto before = f.host.names_in("/c");
    EXPECT_EQ(f.run({c.spec}), "W005:- No files matching '" + std::string(c.spec) + "'\n");
    EXPECT_EQ(f.host.names_in("/c"), before);
  }
}

// The spec is typed in lower case, yet the message and the new name use the entry's own upper
// case.
TEST(ProcessFilespec, HandsOnOneMatchForANameWithoutWildcards) {
  SpecFixture f;
  f.host.add_file("/c/THIS.DAT");
  f.host.add_file("/c/THAT.DAT");
  EXPECT_EQ(f.run({"this.dat"}), "Processed THIS.DAT to THIS.000 successfully.\n");
  EXPECT_EQ(f.host.names_in("/c"), (std::vector<std::string>{"THAT.DAT", "THIS.000"}));
}

TEST(ProcessFilespec, GoesOnWithTheNextMatchAfterAnError) {
  SpecFixture f;
  for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) f.host.add_file(std::string("/c/") + name);
  // Only the first rename fails. A.DAT had already drawn 000 and the number is not given back, so
  // B.DAT goes on with 001.
  f.host.failNext.insert(platform::FakeOp::Rename);
  EXPECT_EQ(f.run({"*.DAT"}),
            "E010:- Rename of A.DAT to A.000 failed, code 5\n"
            "Processed B.DAT to B.001 successfully.\n"
            "Processed C.DAT to C.002 successfully.\n");
}

TEST(ProcessFilespec, RestartsTheSequenceAtEachSpecUnlessAppending) {
  struct Case {
    const char* description;
    bool appendSequence;
    const char* secondName;
  };
  const Case cases[] = {
      {"each spec starts again at 000", false, "B.000"},
      {"-a or -h carries the counter on", true, "B.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SpecFixture f;
    // The base names differ, so 000 is free for both files and the counter alone decides the
    // second number.
    f.host.add_file("/c/A.DAT");
    f.host.add_file("/c/B.DAT");
    f.options.appendSequence = c.appendSequence;
    EXPECT_EQ(f.run({"A.DAT", "B.DAT"}),
              "Processed A.DAT to A.000 successfully.\n"
              "Processed B.DAT to " +
                  std::string(c.secondName) + " successfully.\n");
  }
}

TEST(ProcessFilespec, ResetsTheSequenceAlsoWhenNothingMatches) {
  SpecFixture f;
  // Starts away from zero, so the 0 expected below can only come from the reset made for the spec.
  f.sequence.sequenceCounter = 7;
  f.run({"NONE.*"});
  EXPECT_EQ(f.sequence.sequenceCounter, 0);
}

// The drive letter is compared with its case: "C:" counts as the current drive and gives a rename,
// while "c:" names the same drive but goes by COPY and delete.
TEST(ProcessFilespec, ChoosesRenameOrMoveByTheDriveLettersAsTyped) {
  struct Case {
    const char* description;
    const char* spec;
    const char* destinationPath;
    const char* sourceHost;
    const char* destinationHost;
    bool copies;
  };
  const Case cases[] = {
      {"upper-case current drive renames", "C:*.DAT", "", "/c/THIS.DAT", "/c/THIS.000", false},
      {"lower-case current drive moves by copy", "c:*.DAT", "", "/c/THIS.DAT", "/c/THIS.000", true},
      {"-p on the current drive renames", "*.DAT", "C:\\OUT\\", "/c/THIS.DAT", "/c/OUT/THIS.000",
       false},
      {"-p in lower case moves by copy", "*.DAT", "c:\\OUT\\", "/c/THIS.DAT", "/c/OUT/THIS.000",
       true},
      {"another drive lands in the current directory", "D:*.DAT", "", "/d/THIS.DAT", "/c/THIS.000",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SpecFixture f;
    // With the success lines off, the output is the interpreter's line for a move and nothing for
    // a rename.
    f.options.verbose = false;
    f.host.add_file(c.sourceHost, "x");
    f.host.add_directory("/c/OUT");
    f.options.destinationPath = c.destinationPath;
    std::string lines = c.copies ? "        1 File(s) copied\n" : "";
    EXPECT_EQ(f.run({c.spec}), lines);
    EXPECT_EQ(f.host.content(c.destinationHost), "x");
    EXPECT_FALSE(f.host.has(c.sourceHost));
    // A command must have been run exactly when the row expects a copy, since the files end up
    // alike by either way.
    EXPECT_EQ(f.commandsRun.empty(), !c.copies);
  }
}

// Another process takes the chosen name between the search and the rename,
// or while the interpreter starts, after the copy's own look: the modes that
// search for a free name pass it by and take the next one; a mode with one
// name gives the file up.
TEST(ProcessFoundFile, PassesByANameTakenMeanwhile) {
  const std::string copied = "        1 File(s) copied\n";
  const std::string refused = "        0 File(s) copied\n";
  struct Case {
    const char* description;
    naming::NameMode mode;
    bool copyOnly;
    const char* planted;
    std::string expected;
    // Where the file's own bytes are at the end; for -j this is still the source, as no other name
    // was tried.
    const char* newHost;
  };
  const Case cases[] = {
      {"-s takes the next number", naming::NameMode::Sequence, false, "/c/THIS.000",
       "Processed THIS.DAT to THIS.001 successfully.\n", "/c/THIS.001"},
      {"-d takes the next letters", naming::NameMode::DateLetters, false, "/c/891225A.DAT",
       "Processed THIS.DAT to 891225B.DAT successfully.\n", "/c/891225B.DAT"},
      {"-j has no other name", naming::NameMode::Julian, false, "/c/THIS.358",
       "E010:- Rename of THIS.DAT to THIS.358 failed, code 5\n", "/c/THIS.DAT"},
      {"-s -c copies to the next number", naming::NameMode::Sequence, true, "/c/THIS.000",
       "File exists - THIS.000\n" + refused + copied +
           "Processed THIS.DAT to THIS.001 successfully.\n",
       "/c/THIS.001"},
      {"-d -c copies to the next letters", naming::NameMode::DateLetters, true, "/c/891225A.DAT",
       "File exists - 891225A.DAT\n" + refused + copied +
           "Processed THIS.DAT to 891225B.DAT successfully.\n",
       "/c/891225B.DAT"},
      {"-j -c has no other name", naming::NameMode::Julian, true, "/c/THIS.358",
       "File exists - THIS.358\n" + refused + "E009:- Copy of THIS.DAT to THIS.358 failed.\n",
       "/c/THIS.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SpecFixture f;
    f.namer.mode = c.mode;
    f.options.copyOnly = c.copyOnly;
    // With "ymd" this date gives the 891225 of the -d names; the -j rows expect 358, one below the
    // 359 passed in.
    f.plan.date = naming::date_fields_from({1989, 12, 25, 359});
    naming::build_date_part("ymd", f.plan);
    f.host.add_file("/c/THIS.DAT", "x");
    // The rival acts once, so the second attempt meets no new obstacle.
    bool planted = false;
    // A copy's name is taken as the interpreter starts, after the copy's own look.
    const char* moment = c.copyOnly ? "run" : "rename";
    // The name search is over when this fires. With -s the rename to THIS.000 then fails, the
    // transfer reports the name as taken, and process_found_file asks for another name and gets
    // THIS.001.
    f.host.beforeCall = [&](const std::string& operation, const std::string&) {
      if (operation != moment || planted) return;
      planted = true;
      f.host.add_file(c.planted, "theirs");
    };
    EXPECT_EQ(f.run({"THIS.DAT"}), c.expected);
    // The rival's file must keep its content: neither a rename nor a COPY may replace it.
    EXPECT_EQ(f.host.content(c.planted), "theirs");
    EXPECT_EQ(f.host.content(c.newHost), "x");
    if (c.copyOnly) {
      EXPECT_EQ(f.host.content("/c/THIS.DAT"), "x");
    }
  }
}

// Coarse directory stamps: the name planted within the tick of the layer's own
// rename leaves the stamp as it was, and only the failed rename shows it.
TEST(ProcessFoundFile, PassesByANameTakenMeanwhileUnderCoarseStamps) {
  SpecFixture f;
  f.host.tick = 1000000;
  f.host.add_file("/c/A.DAT", "a");
  f.host.add_file("/c/B.DAT", "b");
  f.options.appendSequence = true;
  f.host.beforeCall = [&](const std::string& operation, const std::string& path) {
    // Acts at the rename of B.DAT, soon after the layer itself renamed A.DAT. The counter has
    // chosen B.001, that rename fails, and the next attempt takes B.002.
    if (operation == "rename" && path == "/c/B.DAT" && !f.host.has("/c/B.001"))
      f.host.add_file("/c/B.001", "theirs");
  };
  EXPECT_EQ(f.run({"*.DAT"}),
            "Processed A.DAT to A.000 successfully.\n"
            "Processed B.DAT to B.002 successfully.\n");
  EXPECT_EQ(f.host.content("/c/B.001"), "theirs");
  EXPECT_EQ(f.host.content("/c/B.002"), "b");
}

// Every name is taken meanwhile: the file is given up as when none was free.
TEST(ProcessFoundFile, GivesUpOnlyWhenNoFreeNameIsLeft) {
  SpecFixture f;
  f.host.add_file("/c/THIS.DAT", "x");
  f.options.appendSequence = true;  // the counter is not reset at the spec
  // Leaves two numbers to try, 998 and 999.
  f.sequence.sequenceCounter = 998;
  f.host.beforeCall = [&](const std::string& operation, const std::string&) {
    if (operation != "rename") return;
    // Plants one file for each rename, the first name still absent: THIS.998 before the first try
    // and THIS.999 before the second. The third search finds no number, so E007 is the only line
    // printed and no rename error comes before it.
    for (const char* name : {"/c/THIS.998", "/c/THIS.999"})
      if (!f.host.has(name)) return f.host.add_file(name, "theirs");
  };
  EXPECT_EQ(f.run({"THIS.DAT"}),
            "E007:- Ran out of sequence numbers at 999.  Nothing done with THIS.DAT\n");
  EXPECT_EQ(f.host.content("/c/THIS.DAT"), "x");
}

// The walk reads the live directory: a copy whose new name matches the spec is
// found and copied again, until the name, cut to 8.3, is taken and the copy
// is refused, naming the file that holds it.
TEST(ProcessFilespec, FindsCopiesMadeDuringTheWalkAndRefusesATakenName) {
  SpecFixture f;
  f.host.add_file("/c/THIS.DAT", "x");
  f.options.copyOnly = true;
  f.namer.mode = naming::NameMode::Template;
  // Puts a 2 after the base name, so each copy matches *.DAT again. THIS2222 fills the eight
  // characters; one more 2 is cut off, which makes the file its own destination.
  naming::compile_template("f[2].e", f.plan.date, f.plan.program);
  std::string copied = "        1 File(s) copied\n";
  // The last refusal has no "0 File(s) copied" line, because the program sees the taken name
  // itself and never starts the interpreter. Template is not a mode that tries another name, so
  // E009 follows.
  EXPECT_EQ(f.run({"*.DAT"}), copied + "Processed THIS.DAT to THIS2.DAT successfully.\n" + copied +
                                  "Processed THIS2.DAT to THIS22.DAT successfully.\n" + copied +
                                  "Processed THIS22.DAT to THIS222.DAT successfully.\n" + copied +
                                  "Processed THIS222.DAT to THIS2222.DAT successfully.\n"
                                  "File exists - THIS2222.DAT\n"
                                  "E009:- Copy of THIS2222.DAT to THIS2222.DAT failed.\n");
  EXPECT_EQ(f.host.names_in("/c"), (std::vector<std::string>{"THIS.DAT", "THIS2.DAT", "THIS22.DAT",
                                                             "THIS222.DAT", "THIS2222.DAT"}));
}

}  // namespace
}  // namespace files
