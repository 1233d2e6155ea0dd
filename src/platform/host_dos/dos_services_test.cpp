// The DOS view's rules, table by table, run against the in-memory fake here
// and against each real host in that host's own test file.
#include <functional>
#include <memory>

#include "platform/dos/dos_errors.h"
#include "platform/fake/dos_view_fixture.h"

namespace platform::dos_view {
namespace {

// find_first resolves the directory part of the pattern, turns the last component into a template
// and hands over to find_next, so each row exercises both. A template with a '?' in it runs over
// the table's slots, and one without looks up a single name and can give at most one result.
TEST_P(DosView, FindFirstMatchesAsDosDoes) {
  // README is the one file without an extension, which is what the rows for "*" and "*." rely on.
  // x.txt is lower case on the host and is expected back as X.TXT, in its sorted place after
  // THIS.DAT.
  for (auto name : {"THIS.DAT", "THAT.DAT", "A.DAT", "AB.DAT", "ABC.DAT", "README", "x.txt",
                    "AXB.TXT", "A.TXT", "%&()^!~$.#@"})
    w().file(std::string("c/") + name);
  // The subdirectory has a name that "*.*" would match, so its absence from that row shows that a
  // search returns files only. The file in it serves the rows that give a path.
  w().dir("c/SUBDIR");
  w().file("c/SUBDIR/IN.DAT");
  struct Case {
    const char* description;
    const char* pattern;
    Names expected;
  } cases[] = {
      {"star alone: names without an extension", "*", {"README"}},
      {"star dot star: every file, in DOS-name order",
       "*.*",
       {"%&()^!~$.#@", "A.DAT", "A.TXT", "AB.DAT", "ABC.DAT", "AXB.TXT", "README", "THAT.DAT",
        "THIS.DAT", "X.TXT"}},
      {"star dot: names without an extension", "*.", {"README"}},
      {"what follows a star is ignored", "A*B.TXT", {"A.TXT", "AXB.TXT"}},
      {"question marks match padding", "??.DAT", {"A.DAT", "AB.DAT"}},
      {"a shorter name's padding is no literal letter", "ABC*.DAT", {"ABC.DAT"}},
      {"case is ignored", "th*.dat", {"THAT.DAT", "THIS.DAT"}},
      {"an exact name", "this.dat", {"THIS.DAT"}},
      {"a trailing dot is dropped", "README.", {"README"}},
      {"a cut exact name", "THIS.DATA", {"THIS.DAT"}},
      {"in a subdirectory", "subdir\\*.*", {"IN.DAT"}},
      {"through the root with slashes", "C:/SUBDIR/*.DAT", {"IN.DAT"}},
      {"a lower-case drive", "c:SUBDIR\\I?.*", {"IN.DAT"}},
      {"directories are never found", "SUBDIR", {}},
      {"a leading dot is invalid", ".DAT", {}},
      {"a second dot is invalid", "A.B.C", {}},
      {"a device name", "CON", {}},
      {"a device name with an extension", "con.dat", {}},
      {"a trailing separator", "SUBDIR\\", {}},
      {"a missing directory", "NONE\\*.*", {}},
      {"an unmapped drive", "Q:*.*", {}},
  };
  // The rows only read, so they can share one world. A row that changed a file would need a world
  // of its own, as in the tests that rename or delete.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(walk(c.pattern), c.expected);
  }
}

TEST_P(DosView, ShowsOnlyWhatTheDosViewHolds) {
  // The false makes the file read-only. It stays visible to a search, since the write bit matters
  // to a removal and not to a listing.
  w().file("c/RO.TXT", "", false);
  w().file("c/.hidden");
  w().file("c/con.txt");
  w().file("c/NUL");
  // The base has eleven letters where DOS allows eight. A host name that is too long is left out
  // and not shown under its cut form, whereas a name passed to a service is cut. The renames below
  // depend on that difference.
  w().file("c/toolongname.txt");
  w().file("c/A.TEXT");
  w().file("c/a.b.c");
  w().file("c/A+B.TXT");
  w().file("c/my file");
  w().file("c/TRAIL.");
  w().other("c/FIFO.TXT");
  w().dir("c/DIR.TXT");
  // DIR.TXT is missing here for another reason than the rest: the view does hold it, but a search
  // returns files only. The others have a name or a kind that the view does not show.
  EXPECT_EQ(walk("*.*"), (Names{"RO.TXT"}));
  EXPECT_EQ(dos().exists("FIFO.TXT"), -1);
  // The view shows no FIFO.TXT, so rename's own test for a taken name passes. The refusal comes
  // from the host's rename that does not replace, whose fileExists is turned into accessDenied.
  // Without that second guard the hidden entry would be overwritten.
  EXPECT_EQ(dos().rename("RO.TXT", "FIFO.TXT"), dos_error::accessDenied);  // never replaced
  EXPECT_TRUE(w().has("c/RO.TXT"));
  EXPECT_EQ(dos().rename("RO.TXT", "toolongname.txt"), 0);  // that is TOOLONGN.TXT
  EXPECT_TRUE(w().has("c/toolongname.txt"));
  EXPECT_TRUE(w().has("c/TOOLONGN.TXT"));
  // One name, although the folder now holds both toolongname.txt and TOOLONGN.TXT: the longer one
  // is still hidden and does not compete for the cut name.
  EXPECT_EQ(walk("*.*"), (Names{"TOOLONGN.TXT"}));
}

// A name the layer refuses is refused by every service, and a host entry of
// that name is never seen or touched; a name it takes can be created, found,
// tested and deleted, upper-cased.
TEST_P(DosView, NameRulesHoldForEveryService) {
  struct Case {
    const char* description;
    std::string name;
    bool valid;
  } cases[] = {
      {"percent", "A%B.TXT", true},
      {"ampersand", "A&B.TXT", true},
      {"parentheses", "(AB).TXT", true},
      {"caret and bang", "A^!.TXT", true},
      {"tilde and dollar", "~A$.TXT", true},
      {"hash and at", "#A@.T#", true},
      {"dash, underscore, braces, quote", "-_{}'.TXT", true},
      {"lower case, stored upper", "lower.txt", true},
      {"a byte above 127", "caf\xe9.txt", true},
      {"less than", "A<B.TXT", false},
      {"greater than", "A>B.TXT", false},
      {"pipe", "A|B.TXT", false},
      {"double quote", "A\"B.TXT", false},
      {"plus", "A+B.TXT", false},
      {"comma", "A,B.TXT", false},
      {"semicolon", "A;B.TXT", false},
      {"equals", "A=B.TXT", false},
      {"brackets", "A[B].TXT", false},
      {"a control character",
       "A\x01"
       "B.TXT",
       false},
      {"a blank", "A B.TXT", false},
      {"a second dot", "A.B.TXT", false},
      {"a leading dot", ".AB", false},
      {"a device", "CON", false},
      {"a device with an extension", "aux.txt", false},
      {"clock$", "CLOCK$.X", false},
      {"a COM port", "com3.dat", false},
      {"a printer port", "LPT1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    // Each row renames, deletes or plants files, so it starts from a new tree. Otherwise a file
    // left by one row would show up in the next row's walk.
    fresh_world();
    w().file("c/SRC.TXT", "s");
    std::string stored;
    // Only a to z are folded, by taking 32 from the byte, so the byte 0xE9 in the row above 127
    // stays as it is. A locale-aware upper-casing could change it and look for the wrong host
    // file.
    for (char ch : c.name)
      stored.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
    if (c.valid) {
      // The name goes in as typed and the host file is then looked up in upper case. The steps
      // after it use the typed spelling again, so a lower-case row also checks that the name is
      // folded on lookup.
      EXPECT_EQ(dos().rename("SRC.TXT", c.name), 0);
      EXPECT_EQ(w().content("c/" + stored), "s");
      EXPECT_EQ(dos().exists(c.name), 0);
      EXPECT_EQ(walk("*.*"), Names{stored});
      EXPECT_EQ(walk(c.name), Names{stored});
      EXPECT_EQ(dos().remove(c.name), 0);
      EXPECT_FALSE(w().has("c/" + stored));
      continue;
    }
    // Only failure is checked, not the code, because the services report a bad name differently:
    // rename finds no usable new name and answers accessDenied, while copy_file cannot locate the
    // destination and answers NoPath.
    EXPECT_NE(dos().rename("SRC.TXT", c.name), 0);
    EXPECT_NE(dos().copy_file("SRC.TXT", c.name).outcome, CopyOutcome::Copied);
    EXPECT_TRUE(w().has("c/SRC.TXT"));
    // The same name on the host, made there by someone else.
    w().file("c/" + c.name, "host");
    // From here on the name does exist on the host, so a service that passed the typed text
    // straight through would succeed. SRC.TXT alone must come back, and the planted file must keep
    // its bytes.
    EXPECT_EQ(walk("*.*"), Names{"SRC.TXT"});
    EXPECT_EQ(dos().exists(c.name), -1);
    EXPECT_NE(dos().remove(c.name), 0);
    EXPECT_NE(dos().rename(c.name, "NEW.TXT"), 0);
    EXPECT_EQ(w().content("c/" + c.name), "host");
    EXPECT_FALSE(w().has("c/NEW.TXT"));
  }
}

// A folder that no search has indexed is asked name by name, spelling by
// spelling for a name of few letters: every spelling is seen, the byte-wise
// smallest is the one held, and what the view never shows stays unseen.
TEST_P(DosView, AFolderNeverSearchedShowsEverySpellingOfAName) {
  w().dir("c/OUT");
  w().file("c/OUT/f1.dat");
  w().file("c/OUT/a1.txt", "lower");
  w().file("c/OUT/A1.txt", "mixed");
  w().file("c/OUT/abcdef.txt");
  w().other("c/OUT/p1.dat");
  // exists counts the letters of the last component, extension included, to choose how the folder
  // is consulted. F1.DAT has four, F, D, A and T, one more than maxProbedLetters, so the folder's
  // table is brought up to date for it.
  EXPECT_EQ(dos().exists("OUT\\F1.DAT"), 0);
  EXPECT_EQ(dos().exists("OUT\\f1.Dat"), 0);
  EXPECT_EQ(dos().exists("OUT\\F2.DAT"), -1);
  EXPECT_EQ(dos().exists("OUT\\P1.DAT"), -1);
  EXPECT_EQ(dos().exists("OUT\\ABCDEF.TXT"), 0);
  EXPECT_EQ(dos().exists("OUT\\ABCDEG.TXT"), -1);
  EXPECT_EQ(dos().exists("NONE\\F1.DAT"), -1);
  DosLocation where;
  ASSERT_EQ(dos().locate("OUT\\A1.TXT", where), 0);
  ASSERT_TRUE(where.exists);
  // Upper-case letters have smaller byte values than lower-case ones, so A1.txt (0x41 first) comes
  // before a1.txt (0x61 first). Only the last seven characters are compared, because the path
  // before them depends on where the world keeps its tree.
  EXPECT_EQ(where.hostPath.substr(where.hostPath.size() - 7), "/A1.txt");
  // A valid name without a visible entry is still located: the call returns 0 and only `exists` is
  // false, which is how a copy learns where its destination would go. The call resets `where`
  // first, so nothing of A1.TXT is left in it.
  ASSERT_EQ(dos().locate("OUT\\P1.DAT", where), 0);
  EXPECT_FALSE(where.exists);
}

// In byte order the three are A.TXT, A.txt, a.txt. The view holds the first, and the other two
// stay on the host unseen until the first gives up the name.
TEST_P(DosView, TwoHostNamesFoldingToOneShowTheBytewiseSmallest) {
  w().file("c/a.txt", "lower");
  w().file("c/A.TXT", "upper");
  w().file("c/A.txt", "mixed");
  EXPECT_EQ(walk("*.*"), (Names{"A.TXT"}));
  DosLocation where;
  ASSERT_EQ(dos().locate("a.txt", where), 0);
  EXPECT_EQ(where.hostPath.substr(where.hostPath.size() - 6), "/A.TXT");
  EXPECT_EQ(dos().rename("A.TXT", "B.TXT"), 0);
  // The contents tell which host file was moved: only the one the view held may take the new name,
  // and the two hidden ones must stay where they are.
  EXPECT_EQ(w().content("c/B.TXT"), "upper");
  EXPECT_EQ(w().content("c/a.txt"), "lower");
  EXPECT_EQ(w().content("c/A.txt"), "mixed");
  // The renamed file keeps its slot at the front, so B.TXT comes before A.TXT. The A.TXT now shown
  // is the host's A.txt, the smaller of the two that were left, and it gets a slot of its own
  // behind.
  EXPECT_EQ(walk("*.*"), (Names{"B.TXT", "A.TXT"}));
}

TEST_P(DosView, ResolvesPathsOnDrives) {
  w().dir("c/SUB");
  w().dir("c/SUB/DEEP");
  w().file("c/TOP.TXT");
  w().file("c/SUB/MID.TXT");
  w().file("c/SUB/DEEP/LOW.TXT");
  w().dir("d");
  w().file("d/ON.D");
  w().map_drive('D', "d");
  // The working directory is one level below C's root. That gives ".." a place to go once, and
  // makes a second ".." the step that must fail.
  w().enter("c/SUB");
  // The rows that climb too far name the root's own host folder after the climb, as in
  // ..\..\c\TOP.TXT. From SUB the first ".." reaches the root and the second has nowhere to go.
  // Joined into a plain host path the text would find the file, so -1 shows that the climb is
  // refused. DEEPWATER is cut to DEEPWATE, which is not DEEP, while LOW.TXTS is cut to LOW.TXT and
  // is found.
  struct Case {
    const char* description;
    const char* path;
    int expected;
  } cases[] = {
      {"relative to the current directory", "MID.TXT", 0},
      {"a relative subdirectory", "DEEP\\LOW.TXT", 0},
      {"rooted", "\\TOP.TXT", 0},
      {"rooted with a slash", "/SUB/DEEP/LOW.TXT", 0},
      {"the drive and a relative path", "C:MID.TXT", 0},
      {"a lower-case drive", "c:\\sub\\mid.txt", 0},
      {"dot dot", "..\\TOP.TXT", 0},
      {"dot", ".\\DEEP\\.\\LOW.TXT", 0},
      {"dot dot from a subdirectory", "DEEP\\..\\MID.TXT", 0},
      {"never above the root", "..\\..\\c\\TOP.TXT", -1},
      {"never above the root from the root", "\\..\\c\\TOP.TXT", -1},
      {"another drive starts at its root", "D:ON.D", 0},
      {"another drive rooted", "d:\\on.d", 0},
      {"another drive above its root", "D:..\\d\\ON.D", -1},
      {"an unmapped drive", "E:\\X", -1},
      {"an unmapped drive's root", "E:\\", -1},
      {"a file is no directory", "MID.TXT\\X", -1},
      {"the root exists", "C:\\", 0},
      {"a current directory exists", "C:", 0},
      {"a directory exists", "DEEP", 0},
      {"a directory with a trailing backslash does not", "DEEP\\", -1},
      {"a directory named with dot", "DEEP\\.", 0},
      {"a long component is cut", "DEEPWATER\\LOW.TXT", -1},
      {"a cut name matches", "\\SUB\\DEEP\\LOW.TXTS", 0},
      {"a device in a directory part", "NUL\\LOW.TXT", -1},
      {"empty", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(dos().exists(c.path), c.expected);
  }
  // Drives count from 1 for A, so 3 is C. Looking at paths on D and E must not have moved the
  // current drive.
  EXPECT_EQ(dos().current_drive(), 3);
}

// A directory on the way swapped for a link to a copy of it outside the drive,
// at each position of the path, after the layer has seen the real one: no
// service reaches through the link, and the copy outside is left untouched.
TEST_P(DosView, NoServiceGoesThroughADirectorySwappedForALink) {
  const char* positions[] = {"c/A", "c/A/B", "c/A/B/C"};
  for (const char* swapped : positions) {
    SCOPED_TRACE(swapped);
    fresh_world();
    // Both trees are alike down to F.DAT. A service that followed the link would therefore find
    // what it expects and succeed, and the checks below would catch it.
    for (std::string top : {"c", "out"}) {
      for (const char* below : {"", "/A", "/A/B", "/A/B/C"}) w().dir(top + below);
      w().file(top + "/A/B/C/F.DAT", "f");
    }
    w().file("c/TOP.DAT", "t");
    // These two calls make the layer look at the real directories before the swap. Without them
    // the test would cover only a first look, not the case where remembered directories have since
    // been replaced.
    ASSERT_EQ(dos().exists("A\\B\\C\\F.DAT"), 0);
    ASSERT_EQ(walk("A\\B\\C\\*.*"), Names{"F.DAT"});
    // Dropping the leading "c" and putting "out" before the rest gives the twin at the same depth:
    // c/A/B leads to out/A/B.
    std::string mirror = "out" + std::string(swapped).substr(1);
    w().swap_for_link(swapped, mirror);

    EXPECT_EQ(dos().exists("A\\B\\C\\F.DAT"), -1);
    EXPECT_EQ(walk("A\\B\\C\\*.*"), Names{});
    EXPECT_EQ(dos().rename("A\\B\\C\\F.DAT", "A\\B\\C\\G.DAT"), dos_error::pathNotFound);
    // Here the source is sound and only the destination lies beyond the link, the reverse of a
    // rename that starts there. Both sides of rename have to be resolved without following it.
    EXPECT_EQ(dos().rename("TOP.DAT", "A\\B\\C\\T.DAT"), dos_error::pathNotFound);
    EXPECT_NE(dos().copy_file("TOP.DAT", "A\\B\\C\\COPY.DAT").outcome, CopyOutcome::Copied);
    EXPECT_NE(dos().copy_file("A\\B\\C\\F.DAT", "COPY.DAT").outcome, CopyOutcome::Copied);
    EXPECT_EQ(dos().flush_to_storage("A\\B\\C\\F.DAT"), dos_error::pathNotFound);
    EXPECT_EQ(dos().remove("A\\B\\C\\F.DAT"), dos_error::pathNotFound);
    EXPECT_TRUE(w().has("c/TOP.DAT"));
    EXPECT_FALSE(w().has("c/COPY.DAT"));
    // The return codes alone would not show a change made outside before the error. So F.DAT's
    // bytes are read back, and the three names the calls tried to create are looked for.
    EXPECT_EQ(w().content("out/A/B/C/F.DAT"), "f");
    for (const char* name : {"G.DAT", "T.DAT", "COPY.DAT"}) {
      EXPECT_FALSE(w().has(std::string("out/A/B/C/") + name)) << name;
    }
  }
}

TEST_P(DosView, ExistsFollowsTheDosRules) {
  w().file("c/FILE.TXT");
  w().file("c/RO.TXT", "", false);
  w().dir("c/SUB");
  w().file("c/.profile");
  // The host file is there to be hidden: AUX.TXT has to answer -1 because DOS takes it for a
  // device, not because nothing has that name.
  w().file("c/aux.txt");
  struct Case {
    const char* description;
    const char* path;
    int expected;
  } cases[] = {
      {"a file", "FILE.TXT", 0},
      {"in another case", "file.txt", 0},
      {"a read-only file", "RO.TXT", 0},
      {"a directory", "SUB", 0},
      {"a wildcard", "FILE.*", -1},
      {"a question mark", "FILE.TX?", -1},
      {"a device name", "AUX", -1},
      {"a device name with an extension, hiding a host file", "AUX.TXT", -1},
      {"a dotfile", ".profile", -1},
      {"a missing name", "NONE", -1},
      {"an invalid character", "FI+LE.TXT", -1},
      {"two dots", "FILE.TXT.BAK", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(dos().exists(c.path), c.expected);
  }
}

// The expected codes follow the order of the checks in rename: both directories, then the drive
// letters, then the old name, then the new one. A new name that is invalid, a wildcard or empty
// after a backslash gives no DOS name and ends as accessDenied, while an old name of that kind is
// simply not found.
TEST_P(DosView, RenameFollowsTheDosRules) {
  struct Case {
    const char* description;
    const char* from;
    const char* to;
    int expected;
    const char* mustExist;  // relative to the tree's top, afterwards
  } cases[] = {
      {"within a directory, stored in upper case", "a.txt", "new.txt", 0, "c/NEW.TXT"},
      {"into another directory", "A.TXT", "SUB\\B.TXT", 0, "c/SUB/B.TXT"},
      {"an existing name", "A.TXT", "B.TXT", dos_error::accessDenied, "c/a.txt"},
      {"an existing name in another case", "A.TXT", "b.txt", dos_error::accessDenied, "c/a.txt"},
      {"onto itself", "A.TXT", "a.txt", dos_error::accessDenied, "c/a.txt"},
      {"onto a directory", "A.TXT", "SUB", dos_error::accessDenied, "c/a.txt"},
      {"into a missing directory", "A.TXT", "NONE\\B.TXT", dos_error::pathNotFound, "c/a.txt"},
      {"across drives", "A.TXT", "E:\\A.TXT", dos_error::notSameDevice, "c/a.txt"},
      {"the same drive in either case", "c:A.TXT", "C:\\Z.TXT", 0, "c/Z.TXT"},
      {"the same drive in the other case", "C:A.TXT", "c:\\SUB\\Z.TXT", 0, "c/SUB/Z.TXT"},
      {"a wildcard in the new name", "A.TXT", "Z*.TXT", dos_error::accessDenied, "c/a.txt"},
      {"a wildcard in the old name", "A.*", "Z.TXT", dos_error::fileNotFound, "c/a.txt"},
      {"a device name", "A.TXT", "PRN.TXT", dos_error::accessDenied, "c/a.txt"},
      {"an invalid new name", "A.TXT", "A;B", dos_error::accessDenied, "c/a.txt"},
      {"a read-only file", "RO.TXT", "RW.TXT", 0, "c/RW.TXT"},
      {"a missing source", "NONE.TXT", "Z.TXT", dos_error::fileNotFound, "c/a.txt"},
      {"a name cut to 8.3", "A.TXT", "LONGERNAME.TEXT", 0, "c/LONGERNA.TEX"},
      {"a directory in place", "SUB", "SUB2", 0, "c/SUB2/INNER"},
      {"a directory moved", "SUB", "OTHER\\SUB", dos_error::accessDenied, "c/SUB/INNER"},
      {"a trailing backslash", "A.TXT", "SUB\\", dos_error::accessDenied, "c/a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    fresh_world();
    // Stored in lower case on purpose: rows that ask for A.TXT must find it, and a refused row
    // must leave it spelled a.txt. Only a successful rename writes an upper-case name.
    w().file("c/a.txt", "a");
    w().file("c/B.TXT", "b");
    w().file("c/RO.TXT", "", false);
    w().dir("c/SUB");
    w().file("c/SUB/INNER");
    w().dir("c/OTHER");
    w().dir("e");
    w().map_drive('E', "e");
    EXPECT_EQ(dos().rename(c.from, c.to), c.expected);
    EXPECT_TRUE(w().has(c.mustExist));
    // B.TXT is the taken name in two of the rows. Its content shows that a refused rename did not
    // replace it, which a test for mere existence would miss.
    EXPECT_EQ(w().content("c/B.TXT"), "b");
  }
}

TEST_P(DosView, RemoveRefusesReadOnlyFilesAndDirectories) {
  w().file("c/A.TXT");
  w().file("c/RO.TXT", "", false);
  w().dir("c/SUB");
  EXPECT_EQ(dos().remove("RO.TXT"), dos_error::accessDenied);
  EXPECT_EQ(dos().remove("SUB"), dos_error::accessDenied);
  // A wildcard names no single entry, so nothing matches and nothing is deleted. A.TXT would
  // otherwise be lost here, before the removal further down that expects it.
  EXPECT_EQ(dos().remove("*.TXT"), dos_error::fileNotFound);
  EXPECT_EQ(dos().remove("NUL"), dos_error::fileNotFound);
  EXPECT_EQ(dos().remove("NONE"), dos_error::fileNotFound);
  EXPECT_EQ(dos().remove("a.txt"), 0);
  EXPECT_FALSE(w().has("c/A.TXT"));
  EXPECT_TRUE(w().has("c/RO.TXT"));
  EXPECT_TRUE(w().has("c/SUB"));
  EXPECT_EQ(dos().exists("A.TXT"), -1);
  w().set_writable("c/RO.TXT", true);  // a chmod does not move the directory's stamp
  // The same file was refused above. It goes now because the write bit is read from the host at
  // each removal and not taken from the directory's table.
  EXPECT_EQ(dos().remove("RO.TXT"), 0);
}

TEST_P(DosView, ARenamedInPlaceFileIsNeverReturnedAgainAndTheWalkEnds) {
  for (int i = 0; i < 20; ++i) w().file("c/F" + std::to_string(10 + i) + ".DAT");
  Names seen;
  SearchRecord record;
  // find_next goes on from the slot after the last one returned, and a rename in place keeps the
  // file in its slot. F10.DAT becomes F10.000 in slot 0 while the search stands at slot 1, so it
  // is not met again.
  for (int r = dos().find_first("*.*", record); r == 0; r = dos().find_next(record)) {
    seen.push_back(record.name);
    // A walk that met its own renamed files could go on for ever, so a twenty-first name stops the
    // test instead of hanging it.
    ASSERT_LE(seen.size(), 20u);
    // The new name matches the pattern too, as -s names do.
    ASSERT_EQ(dos().rename(record.name, record.name.substr(0, record.name.find('.')) + ".000"), 0);
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(seen.front(), "F10.DAT");
  EXPECT_EQ(seen.back(), "F29.DAT");
  EXPECT_EQ(walk("*.000").size(), 20u);
}

TEST_P(DosView, ANewFileAfterTheSearchPositionIsReturned) {
  w().file("c/A.DAT");
  w().file("c/B.DAT");
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  EXPECT_EQ(record.name, "A.DAT");
  w().file("c/0.DAT");  // from outside, at once: lands in a new slot at the end
  ASSERT_EQ(dos().find_next(record), 0);
  // A.DAT and B.DAT hold slots 0 and 1, so 0.DAT gets slot 2 although its name sorts first. A
  // table sorted again at this point would put it behind the search and lose it.
  EXPECT_EQ(record.name, "B.DAT");
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "0.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
}

TEST_P(DosView, AFreedEarlierSlotIsReusedAndNotReturned) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT"}) w().file(std::string("c/") + name);
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  ASSERT_EQ(dos().remove("A.DAT"), 0);
  ASSERT_EQ(dos().copy_file("B.DAT", "NEW.DAT").outcome,
            CopyOutcome::Copied);  // takes A's free slot
  // After B.DAT the search stands at slot 2. NEW.DAT went into slot 0, which it has passed, so
  // C.DAT is next; the fresh walk below starts at slot 0 and does show NEW.DAT.
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "C.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
  EXPECT_EQ(walk("*.DAT"), (Names{"NEW.DAT", "B.DAT", "C.DAT"}));
}

TEST_P(DosView, AnOutsideChangeRightAfterALookAtASettledDirectoryIsSeen) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT"}) w().file(std::string("c/") + name);
  w().settle();
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);  // one stat from now on, while unchanged
  // The world changes the host directly, so the layer is not told. It has to notice by looking at
  // the directory again, here without a settle() in between.
  w().erase("c/C.DAT");
  w().file("c/NEW.DAT");  // within the tick of the look
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  ASSERT_EQ(dos().find_next(record), 0);
  // C.DAT's slot 2 was freed and NEW.DAT took it. That slot is still ahead of the search, so the
  // new file is returned in C.DAT's place.
  EXPECT_EQ(record.name, "NEW.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
  EXPECT_EQ(dos().exists("C.DAT"), -1);
}

TEST_P(DosView, AnOutsideChangeAfterTheLayersOwnIsSeenAfterATick) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT"}) w().file(std::string("c/") + name);
  w().settle();
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().remove("A.DAT"), 0);
  w().file("c/NEW.DAT");
  // The layer's own removal and the outside file follow each other closely, and this test asks for
  // the outside one to be seen only once the world has settled. The test before it has no change
  // by the layer in between and does not wait.
  w().settle();
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "B.DAT");
  // NEW.DAT took slot 0, freed by A.DAT, which the running search had already passed. Only a new
  // walk shows it, at the front.
  EXPECT_EQ(walk("*.DAT"), (Names{"NEW.DAT", "B.DAT", "C.DAT"}));
}

TEST_P(DosView, AVanishedFileIsSkippedAndADeletedOneFreesItsSlot) {
  for (auto name : {"A.DAT", "B.DAT", "C.DAT", "D.DAT"}) w().file(std::string("c/") + name);
  SearchRecord record;
  ASSERT_EQ(dos().find_first("*.DAT", record), 0);
  ASSERT_EQ(dos().remove("B.DAT"), 0);
  // B.DAT's slot 1 is empty now. The search passes over it to slot 2 and does not end at the gap.
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "C.DAT");
  ASSERT_EQ(dos().find_next(record), 0);
  EXPECT_EQ(record.name, "D.DAT");
  EXPECT_EQ(dos().find_next(record), -1);
}

// Each case walks *.DAT over A.DAT, B.DAT and C.DAT (with SUB\X.DAT beside)
// and changes the directory once `actAfter` has been returned.
TEST_P(DosView, TheLiveWalkGoesOnFromItsSlotInTheChangedDirectory) {
  // A.DAT, B.DAT and C.DAT start in slots 0, 1 and 2, and the search stands one past the name just
  // returned. A change is therefore seen by the running walk only if it lands at that slot or
  // later, and `afterwards` shows the slots without that limit.
  struct Case {
    const char* description;
    const char* actAfter;
    std::function<void()> act;
    Names returned;
    Names afterwards;  // a new walk, in slot order
  } cases[] = {
      {"a copy by the layer lands in a new slot at the end and is returned",
       "A.DAT",
       [&] { ASSERT_EQ(dos().copy_file("A.DAT", "A2.DAT").outcome, CopyOutcome::Copied); },
       {"A.DAT", "B.DAT", "C.DAT", "A2.DAT"},
       {"A.DAT", "B.DAT", "C.DAT", "A2.DAT"}},
      {"a file moved in with no slot free lands at the end and is returned",
       "A.DAT",
       [&] { ASSERT_EQ(dos().rename("SUB\\X.DAT", "X.DAT"), 0); },
       {"A.DAT", "B.DAT", "C.DAT", "X.DAT"},
       {"A.DAT", "B.DAT", "C.DAT", "X.DAT"}},
      {"a file moved in after a delete takes the freed earlier slot: not returned",
       "B.DAT",
       [&] {
         ASSERT_EQ(dos().remove("A.DAT"), 0);
         ASSERT_EQ(dos().rename("SUB\\X.DAT", "X.DAT"), 0);
       },
       {"A.DAT", "B.DAT", "C.DAT"},
       {"X.DAT", "B.DAT", "C.DAT"}},
      {"a file moved out ahead of the position is never returned",
       "A.DAT",
       [&] { ASSERT_EQ(dos().rename("C.DAT", "SUB\\C.DAT"), 0); },
       {"A.DAT", "B.DAT"},
       {"A.DAT", "B.DAT"}},
      {"a file moved out and back takes its own freed slot: not returned again",
       "A.DAT",
       [&] {
         // Moving the file out frees slot 0 and moving it back fills the same slot, while the
         // search already stands at slot 1. The file is there for a new walk but does not come up
         // twice in this one.
         ASSERT_EQ(dos().rename("A.DAT", "SUB\\A.DAT"), 0);
         ASSERT_EQ(dos().rename("SUB\\A.DAT", "A.DAT"), 0);
       },
       {"A.DAT", "B.DAT", "C.DAT"},
       {"A.DAT", "B.DAT", "C.DAT"}},
      {"a name renamed in place to one that sorts last keeps its slot",
       "A.DAT",
       [&] { ASSERT_EQ(dos().rename("A.DAT", "Z.DAT"), 0); },
       {"A.DAT", "B.DAT", "C.DAT"},
       {"Z.DAT", "B.DAT", "C.DAT"}},
      {"a name ahead renamed in place is returned under its new name",
       "A.DAT",
       [&] { ASSERT_EQ(dos().rename("C.DAT", "0.DAT"), 0); },
       {"A.DAT", "B.DAT", "0.DAT"},
       {"A.DAT", "B.DAT", "0.DAT"}},
      {"a renamed name that no longer matches is not returned",
       "A.DAT",
       [&] { ASSERT_EQ(dos().rename("B.DAT", "B.OLD"), 0); },
       {"A.DAT", "C.DAT"},
       {"A.DAT", "C.DAT"}},
      {"outside the layer: a deleted name frees its slot, a new one takes it",
       "A.DAT",
       [&] {
         // Slot 1 is freed and taken again while the search stands at slot 1, so the new file is
         // still ahead and is returned between A.DAT and C.DAT.
         w().erase("c/B.DAT");
         w().file("c/NEW.DAT");
       },
       {"A.DAT", "NEW.DAT", "C.DAT"},
       {"A.DAT", "NEW.DAT", "C.DAT"}},
      {"outside the layer: a name deleted behind the position frees a slot the new one takes",
       "B.DAT",
       [&] {
         w().erase("c/A.DAT");
         w().file("c/NEW.DAT");
       },
       {"A.DAT", "B.DAT", "C.DAT"},
       {"NEW.DAT", "B.DAT", "C.DAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    fresh_world();
    for (auto name : {"c/A.DAT", "c/B.DAT", "c/C.DAT"}) w().file(name);
    w().dir("c/SUB");
    w().file("c/SUB/X.DAT");
    Names returned;
    SearchRecord record;
    for (int r = dos().find_first("*.DAT", record); r == 0; r = dos().find_next(record)) {
      returned.push_back(record.name);
      ASSERT_LE(returned.size(), 10u);
      // The change is made after the record has moved on and before the next find_next. An ASSERT
      // that fails inside `act` leaves only the lambda, so the walk goes on and the comparisons
      // below still run.
      if (record.name == c.actAfter) c.act();
    }
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(walk("*.DAT"), c.afterwards);
  }
}

TEST_P(DosView, StartFailsForAWorkingDirectoryUnderNoDrive) {
  w().dir("elsewhere");
  w().map_drive('C', "c");
  w().enter("elsewhere");
  std::string problem;
  // start() reads the drives anew, finds no root above the working directory and puts that
  // directory into the message, which is why the text is searched for its name.
  EXPECT_EQ(dos().start(problem), -1);
  EXPECT_NE(problem.find("elsewhere"), std::string::npos);
  // The hint is the host's own: the POSIX host names the variables to set.
  EXPECT_NE(problem.find(GetParam().name == "posix" ? "VORNIKAT_DRIVE_C" : "no drive"),
            std::string::npos);
}

TEST_P(DosView, TheDeepestDriveRootHoldingTheWorkingDirectoryIsCurrent) {
  w().dir("c/data");
  w().dir("c/data/sub");
  w().file("c/data/sub/A.TXT");
  w().map_drive('D', "c/data");
  // This directory lies under both roots, c and c/data. D's is the deeper one, so D (number 4)
  // becomes the current drive with SUB as its current directory.
  w().enter("c/data/sub");
  std::string problem;
  ASSERT_EQ(dos().start(problem), 0);
  EXPECT_EQ(dos().current_drive(), 4);
  EXPECT_EQ(dos().exists("A.TXT"), 0);
  // The same host file is reached through either drive, by a shorter path from D's root and a
  // longer one from C's.
  EXPECT_EQ(dos().exists("D:\\SUB\\A.TXT"), 0);
  EXPECT_EQ(dos().exists("C:\\DATA\\SUB\\A.TXT"), 0);
  EXPECT_EQ(dos().exists("C:A.TXT"), -1);  // C's current directory is its root
  // The host could do this move, as both folders lie in one tree, but rename compares the drive
  // letters of the two paths and stops before it asks the host.
  EXPECT_EQ(dos().rename("A.TXT", "C:\\DATA\\B.TXT"), dos_error::notSameDevice);  // another letter
}

// Each value in the list runs the whole set of tests once more against another world. The name it
// returns becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Hosts, DosView,
                         ::testing::Values(WorldKind{"fake",
                                                     [] { return std::make_unique<FakeWorld>(); }}),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace platform::dos_view
