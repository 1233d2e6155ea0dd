/*
 * Runs transfer_file against a fake host whose folders /c and /d stand for the DOS drives C: and
 * D:, and checks what a transfer prints, runs, leaves behind and deletes. A test builds a fixture,
 * sets its options, calls start() and then transfers THIS.DAT. Some tests put a failure into the
 * host beforehand; others hang a beforeCall hook on it that changes files between two steps of one
 * transfer. Results are read back from the fixture's text, its list of commands run and the
 * contents of the host's files. The later tests mostly defend one rule: a source goes away only
 * when its content stands at the destination.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/files_fixture.h"
#include "platform/dos/dos_errors.h"

namespace files {
namespace {

// Seven bytes. The tests that change a file unnoticed rewrite it as "PAYLOAD", also seven bytes,
// so the size cannot give the change away; keep the two equally long.
constexpr const char* payload = "payload";
// Differs from payload, so the content at a destination tells a file that stood there before from
// a fresh copy.
constexpr const char* older = "older";

struct TransferFixture : FilesFixture {
  TransferFixture() {
    host.add_file("/c/THIS.DAT", payload);
    host.add_directory("/c/SUB");
    host.add_directory("/d/OUT");
    // With this on, a success prints a "Processed" line. The failure tests leave it on too, so
    // their exact comparison of the text also proves that no success was claimed.
    options.verbose = true;
    // A destination handed in whole, as a template gives it: a taken name is
    // refused, with no other to try.
    namer.mode = naming::NameMode::Template;
  }
};

TEST(TransferFile, RenamesMovesOrCopiesByDriveAndCopySwitch) {
  struct Case {
    const char* description;
    bool copyOnly;
    bool sameDrive;
    const char* destination;
    const char* destinationHost;
    bool sourceRemains;
    const char* command;  // what the interpreter is given, or nullptr
    bool flushes;
  };
  // Copying or renaming follows from the two switches: copyOnly runs COPY on either drive, a move
  // to another drive runs COPY and then deletes, and a move on the same drive renames without the
  // interpreter. Only the move across drives flushes, since it alone deletes a source after
  // copying it.
  const Case cases[] = {
      {"-c on the same drive copies", true, true, "THIS.000", "/c/THIS.000", true,
       "COPY THIS.DAT THIS.000", false},
      {"-c to another drive copies", true, false, "D:\\OUT\\THIS.000", "/d/OUT/THIS.000", true,
       "COPY THIS.DAT D:\\OUT\\THIS.000", false},
      {"-c passes forward slashes as backslashes", true, false, "D:/OUT/THIS.000",
       "/d/OUT/THIS.000", true, "COPY THIS.DAT D:\\OUT\\THIS.000", false},
      {"a move to another drive copies, flushes, deletes", false, false, "D:\\OUT\\THIS.000",
       "/d/OUT/THIS.000", false, "COPY THIS.DAT D:\\OUT\\THIS.000", true},
      {"the same drive renames", false, true, "THIS.000", "/c/THIS.000", false, nullptr, false},
      {"a rename can move into another directory", false, true, "SUB\\THIS.000", "/c/SUB/THIS.000",
       false, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TransferFixture f;
    f.options.copyOnly = c.copyOnly;
    f.start();
    transfer_file(f.job, "THIS.DAT", c.destination, c.sameDrive);

    // The destination is shown as it was given, not as COPY received it: D:/OUT/THIS.000 keeps its
    // forward slashes here, while the command carries D:\OUT\THIS.000.
    std::string processed =
        "Processed THIS.DAT to " + std::string(c.destination) + " successfully.\n";
    std::string interpreterLines = c.command ? "        1 File(s) copied\n" : "";
    EXPECT_EQ(f.text(), interpreterLines + processed);
    EXPECT_EQ(f.host.content(c.destinationHost), payload);
    EXPECT_EQ(f.host.has("/c/THIS.DAT"), c.sourceRemains);
    // Comparing the whole list also catches a command run twice, or one run for a rename, where
    // the list must be empty.
    EXPECT_EQ(f.commandsRun,
              c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{});
    EXPECT_EQ(f.called("sync"), c.flushes);
  }
}

// A power cut between the delete and a copy still in the cache would lose both.
TEST(TransferFile, FlushesTheCopyAndItsDirectoryBeforeDeletingTheSource) {
  TransferFixture f;
  f.start();
  transfer_file(f.job, "THIS.DAT", "D:\\OUT\\THIS.000", false);
  // The source is deleted under the name it was set aside as, not as THIS.DAT: a move across
  // drives first renames it within its own folder.
  long removed = f.position_of("remove /c/.vornikat-aside-here-100.THIS.DAT");
  long fileFlushed = f.position_of("sync /d/OUT/THIS.000");
  long directoryFlushed = f.position_of("sync /d/OUT");
  // Stops the test here when nothing was deleted, as the order checked below would then mean
  // nothing.
  ASSERT_GE(removed, 0);
  // A flush that was not found must fail here: a negative position would pass the less-than checks
  // below.
  EXPECT_GE(fileFlushed, 0);
  EXPECT_GE(directoryFlushed, 0);
  EXPECT_LT(fileFlushed, removed);
  EXPECT_LT(directoryFlushed, removed);
}

TEST(TransferFile, WritesItsOwnLinesBeforeTheInterpreterStarts) {
  TransferFixture f;
  f.options.copyOnly = true;
  f.start();
  // Text written before the transfer must come out ahead of COPY's own line. Output held back
  // until after the command had run would put "1 File(s) copied" first.
  f.out.write("earlier line\n");
  transfer_file(f.job, "THIS.DAT", "THIS.000", true);
  EXPECT_EQ(f.text(),
            "earlier line\n"
            "        1 File(s) copied\n"
            "Processed THIS.DAT to THIS.000 successfully.\n");
}

TEST(TransferFile, PrintsNothingWithoutVerbose) {
  TransferFixture f;
  f.options.verbose = false;
  f.start();
  transfer_file(f.job, "THIS.DAT", "THIS.000", true);
  EXPECT_EQ(f.text(), "");
  EXPECT_TRUE(f.host.has("/c/THIS.000"));
}

// What stands at the destination once a transfer has failed: nothing, the file that was there
// before or arrived from elsewhere (content older), or a full copy whose source could not be
// deleted (content payload).
enum class After { Absent, Older, Copied };

// A DOS path of nested directories, each ending in a backslash.
std::string nested_directories(int levels) {
  std::string path;
  // Eight letters fill the name part of an 8.3 name, and the backslash makes nine characters a
  // level, so 12 levels give 108.
  for (int i = 0; i < levels; ++i) path += "DIRDIRDI\\";
  return path;
}

// Expects a path without drive letter or leading backslash: "A\B\" becomes "/d/A/B/". The argument
// is a copy, so it is changed in place.
std::string host_path_on_d(std::string dosPath) {
  for (char& c : dosPath)
    if (c == '\\') c = '/';
  return "/d/" + dosPath;
}

TEST(TransferFile, ReportsEachFailureOnceAndKeepsTheSource) {
  // Long enough to break the limit of 121 characters: "COPY THIS.DAT " is 14, "D:\" 3, the
  // directories 108 and "THIS.000" 8, together 133, the number the message must show.
  const std::string deep = nested_directories(12);  // 108 characters
  struct Case {
    const char* description;
    bool copyOnly;
    bool sameDrive;
    std::string destination;
    // Runs before start(), on a fixture that already holds THIS.DAT and has copyOnly set.
    std::function<void(TransferFixture&)> setup;
    std::string expected;
    After destinationAfter;
    bool runsInterpreter;
  };
  const Case cases[] = {
      {"the interpreter cannot start, on a move", false, false, "D:THIS.000",
       [](TransferFixture& f) { f.host.onRun = nullptr; },
       "E009:- Copy of THIS.DAT to D:THIS.000 failed.\n", After::Absent, false},
      {"COPY fails under -c", true, false, "D:THIS.000",
       [](TransferFixture& f) { f.host.failNext.insert(platform::FakeOp::Copy); },
       "Read or write fault\n        0 File(s) copied\nE009:- Copy of THIS.DAT to D:THIS.000 "
       "failed.\n",
       After::Absent, true},
      {"COPY fails on a move: nothing is deleted", false, false, "D:THIS.000",
       [](TransferFixture& f) { f.host.failNext.insert(platform::FakeOp::Copy); },
       "Read or write fault\n        0 File(s) copied\nE009:- Copy of THIS.DAT to D:THIS.000 "
       "failed.\n",
       After::Absent, true},
      {"a destination that exists before a move", false, false, "D:THIS.000",
       [](TransferFixture& f) { f.host.add_file("/d/THIS.000", older); },
       "File exists - D:THIS.000\nE009:- Copy of THIS.DAT to D:THIS.000 failed.\n", After::Older,
       false},
      {"a destination that exists before a -c copy", true, true, "THIS.000",
       [](TransferFixture& f) { f.host.add_file("/c/THIS.000", older); },
       "File exists - THIS.000\nE009:- Copy of THIS.DAT to THIS.000 failed.\n", After::Older,
       false},
      {"a file that appears at the destination while COPY refuses it", false, false, "D:THIS.000",
       [](TransferFixture& f) {
         // Replaces the fixture's interpreter, so it has to record the command itself; otherwise
         // runsInterpreter would not hold. It returns 1 as a failed COPY does, after a foreign
         // file has taken the name. That file is not the run's own and must survive with its
         // content.
         f.host.onRun = [&f](const std::string&, const std::vector<std::string>& args) {
           f.commandsRun.push_back(args.back());
           f.host.add_file("/d/THIS.000", older);
           return 1;
         };
       },
       "E009:- Copy of THIS.DAT to D:THIS.000 failed.\n", After::Older, true},
      {"a destination the interpreter would read as redirection", false, false, "D:A>M.DAT",
       [](TransferFixture&) {},
       "Character '>' not allowed in a copied name - D:A>M.DAT\n"
       "E009:- Copy of THIS.DAT to D:A>M.DAT failed.\n",
       After::Absent, false},
      {"a command over 121 characters", true, false, "D:\\" + deep + "THIS.000",
       [&](TransferFixture& f) { f.host.add_directory(host_path_on_d(deep)); },
       "Command too long - 133 characters, at most 121\nE009:- Copy of THIS.DAT to D:\\" + deep +
           "THIS.000 failed.\n",
       After::Absent, false},
      {"a destination above the drive's root", false, false, "D:..\\THIS.000",
       [](TransferFixture&) {},
       "Path reaches above the drive's root - D:..\\THIS.000\n"
       "E009:- Copy of THIS.DAT to D:..\\THIS.000 failed.\n",
       After::Absent, false},
      {"a rename onto a taken name", false, true, "THIS.000",
       [](TransferFixture& f) { f.host.add_file("/c/THIS.000", older); },
       "E010:- Rename of THIS.DAT to THIS.000 failed, code 5\n", After::Older, false},
      {"a rename into a missing directory", false, true, "NOSUCH\\THIS.000",
       [](TransferFixture&) {}, "E010:- Rename of THIS.DAT to NOSUCH\\THIS.000 failed, code 3\n",
       After::Absent, false},
      {"a rename that reports success but leaves nothing", false, true, "THIS.000",
       [](TransferFixture& f) { f.host.pretendNext.insert(platform::FakeOp::Rename); },
       "E011:- Rename of THIS.DAT to THIS.000 failed.\n", After::Absent, false},
      {"a read-only source on a move", false, false, "D:THIS.000",
       [](TransferFixture& f) { f.host.set_writable("/c/THIS.DAT", false); },
       "        1 File(s) copied\nW012:- Delete of THIS.DAT failed, code 5\n", After::Copied, true},
      {"the delete fails on a move", false, false, "D:THIS.000",
       [](TransferFixture& f) {
         // failNext makes the delete fail and failCodes chooses the code, which must reach the
         // user unchanged: a sharing violation is shown as "code 32".
         f.host.failNext.insert(platform::FakeOp::Remove);
         f.host.failCodes[platform::FakeOp::Remove] = platform::dos_error::sharingViolation;
       },
       "        1 File(s) copied\nW012:- Delete of THIS.DAT failed, code 32\n", After::Copied,
       true},
      {"the flush fails on a move: the source is kept", false, false, "D:THIS.000",
       [](TransferFixture& f) {
         // The flush comes before the delete, so its failure leaves both files in place, and the
         // message names the flush and not a delete.
         f.host.failNext.insert(platform::FakeOp::Sync);
         f.host.failCodes[platform::FakeOp::Sync] = platform::dos_error::generalFailure;
       },
       "        1 File(s) copied\nW012:- Flush of D:THIS.000 to storage failed, code 31: "
       "THIS.DAT is kept\n",
       After::Copied, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TransferFixture f;
    f.options.copyOnly = c.copyOnly;
    c.setup(f);
    f.start();
    transfer_file(f.job, "THIS.DAT", c.destination, c.sameDrive);

    // Equality with the whole text is what proves "once": a second message, or a line too many,
    // fails the case.
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_EQ(f.host.content("/c/THIS.DAT"), payload);
    // Looks at THIS.000 in the drive's root whatever destination the case names, so a case that
    // expects Older or Copied must use that very name.
    std::string destinationHost = c.sameDrive ? "/c/THIS.000" : "/d/THIS.000";
    EXPECT_EQ(f.host.has(destinationHost), c.destinationAfter != After::Absent);
    if (c.destinationAfter != After::Absent) {
      EXPECT_EQ(f.host.content(destinationHost),
                c.destinationAfter == After::Older ? older : payload);
    }
    EXPECT_EQ(!f.commandsRun.empty(), c.runsInterpreter);
    // A rename into a missing directory must not create the directory on the way.
    EXPECT_FALSE(f.host.has("/c/NOSUCH"));
  }
}

// The copy vanishes at each moment after COPY made it in turn: before the
// first existence test (E009), between the two tests (E011, whose word follows
// -c alone) or before the flush that precedes the delete (W012). The source is
// never deleted then.
TEST(TransferFile, NeverDeletesTheSourceWhenTheCopyVanishes) {
  const std::string copied = "        1 File(s) copied\n";
  const std::string gone = copied + "E009:- Copy of THIS.DAT to D:THIS.000 failed.\n";
  const std::string missingCopy = copied +
                                  "THIS.DAT was copied to D:THIS.000, but the copy cannot be "
                                  "looked at: the source is kept.\n"
                                  "W012:- THIS.DAT is kept; no delete was tried\n";
  for (bool copyOnly : {true, false}) {
    SCOPED_TRACE(copyOnly ? "-c" : "a move");
    std::set<std::string> seen;
    // Tries the first host call after the copy, then the second, and so on. The loop has no fixed
    // end, so it need not know how many calls a transfer makes.
    for (int moment = 1;; ++moment) {
      SCOPED_TRACE("vanishes at host call " + std::to_string(moment) + " after the copy");
      TransferFixture f;
      f.options.copyOnly = copyOnly;
      f.start();
      int countdown = 0;  // host calls left before the copy vanishes; 0 while not counting
      bool vanished = false;
      bool flushing = false;
      // The hook runs before the call it is told of. With moment 2, "copy" sets the countdown to
      // 2, the next call lowers it to 1, and the one after finds the copy already erased.
      f.host.beforeCall = [&](const std::string& operation, const std::string&) {
        if (vanished || flushing) return;
        // After the flush has begun the copy is the user's file alone: it may
        // vanish up to the flush, which the comparison after it must see.
        flushing = operation == "sync" || operation == "remove";
        if (operation == "copy") {
          // The copy call itself is not counted, as no copy exists yet when the hook sees it.
          countdown = moment;
        } else if (countdown > 0 && --countdown == 0) {
          f.host.erase("/d/THIS.000");
          vanished = true;
        }
      };
      transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);
      // The transfer reached its flush or its end before the countdown ran out, so no later moment
      // can make the copy vanish either.
      if (!vanished) break;

      const std::string& text = f.text();
      EXPECT_TRUE(text == gone || (!copyOnly && text == missingCopy)) << text;
      EXPECT_EQ(f.host.content("/c/THIS.DAT"), payload);
      EXPECT_FALSE(f.called("remove"));
      seen.insert(text);
    }
    // Guards against a loop that passes without having met the failures: both outcomes must have
    // turned up on a move, and under -c the first alone.
    EXPECT_TRUE(seen.count(gone));
    EXPECT_EQ(seen.count(missingCopy), copyOnly ? 0u : 1u);
  }
}

// A directory that takes the destination's name while COPY runs receives the
// copy inside it; the name then exists, but no file stands there, so the
// source of a move must stay.
TEST(TransferFile, KeepsTheSourceWhenADirectoryTookTheDestinationName) {
  TransferFixture f;
  // Stands in for COPY and reports success but prints nothing, which is why the expected text has
  // no "1 File(s) copied" line.
  f.host.onRun = [&f](const std::string&, const std::vector<std::string>& args) {
    f.commandsRun.push_back(args.back());
    f.host.add_directory("/d/THIS.000");
    f.host.add_file("/d/THIS.000/THIS.DAT", payload);
    return 0;
  };
  f.start();
  transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);

  EXPECT_EQ(f.text(),
            "THIS.DAT was copied to D:THIS.000, but the copy cannot be looked at: the source is "
            "kept.\nW012:- THIS.DAT is kept; no delete was tried\n");
  EXPECT_EQ(f.host.content("/c/THIS.DAT"), payload);
  EXPECT_EQ(f.host.content("/d/THIS.000/THIS.DAT"), payload);
}

// Another user moves the destination's folder away right after the rename and
// puts a link in its place: the file did move, and is not reported as failed.
TEST(TransferFile, ARenameIntoAFolderSwappedAwayAfterwardsIsNoFailure) {
  TransferFixture f;
  f.start();
  bool renamed = false, swapped = false;
  f.host.beforeCall = [&](const std::string& operation, const std::string&) {
    if (operation == "rename") {
      renamed = true;
    } else if (renamed && !swapped) {
      // Set before the host calls below, so that the hook cannot start a second swap should they
      // reach it again.
      swapped = true;
      platform::HostDir c = f.host.open_root("/c");
      f.host.rename_no_replace(c, "SUB", c, "AWAY");
      f.host.close_directory(c);
      f.host.add_other("/c/SUB");  // the link
    }
  };
  transfer_file(f.job, "THIS.DAT", "SUB\\THIS.000", true);
  // Without the swap the transfer would be a plain rename and the test would prove nothing.
  EXPECT_TRUE(swapped);
  EXPECT_EQ(f.text(), "Processed THIS.DAT to SUB\\THIS.000 successfully.\n");
  EXPECT_EQ(f.host.content("/c/AWAY/THIS.000"), payload);
  EXPECT_FALSE(f.host.has("/c/THIS.DAT"));
}

// What stands at either name changes after the move's check of the copy's
// facts, before its source is set aside and compared byte for byte: the
// source stays, and the lines say which of the two changed and that no
// delete was tried.
TEST(TransferFile, AMoveSaysWhichFileChangedBeforeItsSourceWent) {
  const std::string copied = "        1 File(s) copied\n";
  const std::string kept = "W012:- THIS.DAT is kept; no delete was tried\n";
  struct Case {
    const char* description;
    const char* path;  // rewritten under its identity, with content of the same size
    std::string expected;
    const char* atSource;
    const char* atCopy;
  };
  const Case cases[] = {
      {"the copy's bytes changed", "/d/THIS.000",
       copied + "THIS.DAT was copied to D:THIS.000, but the bytes differ: the source is kept.\n" +
           kept,
       payload, "PAYLOAD"},
      {"the source's bytes changed", "/c/THIS.DAT",
       copied +
           "THIS.DAT is no longer the file that was copied to D:THIS.000: the source is kept.\n" +
           kept,
       "PAYLOAD", payload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TransferFixture f;
    f.start();
    bool changed = false;
    f.host.beforeCall = [&](const std::string& operation, const std::string& path) {
      // The rename of /c/THIS.DAT is the move setting its source aside, after the facts were
      // checked and before the bytes are compared. The flag keeps later renames from changing the
      // file again.
      if (changed || operation != "rename" || path != "/c/THIS.DAT") return;
      changed = true;
      f.host.rewrite_file(c.path, "PAYLOAD");
    };
    transfer_file(f.job, "THIS.DAT", "D:THIS.000", false);
    EXPECT_TRUE(changed);
    EXPECT_EQ(f.text(), c.expected);
    // The source had already been renamed aside, so finding it here shows that the move put it
    // back under its own name.
    EXPECT_EQ(f.host.content("/c/THIS.DAT"), c.atSource);
    EXPECT_EQ(f.host.content("/d/THIS.000"), c.atCopy);
  }
}

// The host reports the rename done, but the file is not at its new name in
// the folder it went into: the source's absence proves nothing, and the run
// does not say the file was processed.
TEST(TransferFile, ARenameWhoseFileIsNotAtItsNewNameFails) {
  struct Case {
    const char* description;
    std::function<void(TransferFixture&, const std::string& operation, bool& renamed)> meddle;
  };
  const Case cases[] = {
      {"the host reports it done, and the file is at neither name",
       [](TransferFixture& f, const std::string& operation, bool& renamed) {
         if (operation != "rename" || renamed) return;
         renamed = true;
         // The hook runs just before the rename, so this very rename is the one that reports
         // success without moving anything.
         f.host.pretendNext.insert(platform::FakeOp::Rename);
         f.host.erase("/c/THIS.DAT");
       }},
      {"another process takes the file from its new name at once",
       [](TransferFixture& f, const std::string& operation, bool& renamed) {
         if (operation == "rename") {
           // The file is not at its new name yet at this call; the branch below removes it at the
           // first later call that finds it there.
           renamed = true;
         } else if (renamed && f.host.has("/c/SUB/THIS.000")) {
           f.host.erase("/c/SUB/THIS.000");
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    TransferFixture f;
    f.start();
    bool renamed = false;
    f.host.beforeCall = [&](const std::string& operation, const std::string&) {
      c.meddle(f, operation, renamed);
    };
    transfer_file(f.job, "THIS.DAT", "SUB\\THIS.000", true);
    EXPECT_TRUE(renamed);
    // E011 and not E010: the host reported no error, so there is no code to show.
    EXPECT_EQ(f.text(), "E011:- Rename of THIS.DAT to SUB\\THIS.000 failed.\n");
    EXPECT_FALSE(f.host.has("/c/SUB/THIS.000"));
  }
}

}  // namespace
}  // namespace files
