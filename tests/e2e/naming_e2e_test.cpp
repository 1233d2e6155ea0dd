// The naming modes' own lines as the built program prints them, on
// 25 December 1989 (day 358).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

using Names = std::vector<std::string>;

// Callers may still add to the returned spec, as the trace test does with its environment. The
// tests here check for faketime first, since the expected names hold the date.
RunSpec on_christmas(std::vector<std::string> args) {
  RunSpec spec;
  spec.args = std::move(args);
  spec.fakeDate = true;
  return spec;
}

// The highest number present decides, not the first free one: FRED.002 leads to FRED.003 although
// 000 and 001 are free.
TEST(NamingEndToEnd, VerboseHighestScanWritesItsLineAndBlanksIt) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/FRED.DAT", "data");
  tree.file("c/FRED.002");
  RunResult r = tree.run(on_christmas({"FRED.DAT", "-s", "-h", "-v"}));
  // The captured output keeps the scan line, the carriage return and the blanks that cover it on a
  // screen, so all three are expected here.
  EXPECT_EQ(r.out,
            "Scanning for highest number...\r                              \n"
            "Processed FRED.DAT to FRED.003 successfully.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("c"), (Names{"FRED.002", "FRED.003"}));
  EXPECT_EQ(tree.read("c/FRED.003"), "data");
}

// The one scan finds 007; the second file takes 009 from the running counter, with no second
// "Scanning" line.
TEST(NamingEndToEnd, HighestScanRunsOnceForTheWholeRun) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/FRED.A");
  tree.file("c/FRED.B");
  tree.file("c/FRED.007");
  RunResult r = tree.run(on_christmas({"FRED.A", "FRED.B", "-s", "-h", "-v"}));
  EXPECT_EQ(r.out,
            "Scanning for highest number...\r                              \n"
            "Processed FRED.A to FRED.008 successfully.\n"
            "Processed FRED.B to FRED.009 successfully.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("c"), (Names{"FRED.007", "FRED.008", "FRED.009"}));
}

TEST(NamingEndToEnd, OnlyTheWinningSwitchShapesTheName) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    std::vector<std::string> args;
    Names after;
  };
  // The date gives 1225 for "md", 891225 for "ymd" and 358 for the Julian name. In the first case
  // a name starting with 89 would show that the losing -f template still had a say.
  const Case cases[] = {
      {"-d wins over an earlier -f and keeps its own date part",
       {"X.DAT", "-f:ymd.s", "-d:md"},
       {"1225A.DAT"}},
      {"-s wins over -d", {"X.DAT", "-d:ymd", "-s"}, {"X.000"}},
      {"-j wins over a later -s", {"X.DAT", "-j", "-s"}, {"X.358"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/X.DAT");
    RunResult r = tree.run(on_christmas(c.args));
    // Only the warning's code is looked for, so its wording may change without breaking this test.
    EXPECT_NE(r.out.find("W014:- "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.list("c"), c.after);
  }
}

// The trace shows template letters in lower case although they are typed in upper case. Numbering
// starts at 3 through -a:3, and the last line already shows the next number, 4. The leading %s
// stays through every step and is gone from the final result.
TEST(NamingEndToEnd, DebugTraceShowsEveryTemplateStep) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/FRED.DAT");
  RunSpec spec = on_christmas({"FRED.DAT", "-f:YMD.S", "-a:3", "-!"});
  spec.env["DEBUG"] = "1";
  RunResult r = tree.run(spec);
  EXPECT_EQ(r.out,
            "Destination = '%s', processing 'y'\n"
            "After processing 'y', destination = '%s89'\n"
            "Destination = '%s89', processing 'm'\n"
            "After processing 'm', destination = '%s8912'\n"
            "Destination = '%s8912', processing 'd'\n"
            "After processing 'd', destination = '%s891225'\n"
            "Destination = '%s891225', processing '.'\n"
            "After processing '.', destination = '%s891225.'\n"
            "Destination = '%s891225.', processing 's'\n"
            "After processing 's', destination = '%s891225.003'\n"
            "Final result = '891225.003', seq = 4\n"
            "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(tree.list("c"), (Names{"891225.003"}));
}

// The arguments are those of the trace test, so DEBUG is the only setting that differs, and the
// file must get the same name without it.
TEST(NamingEndToEnd, NoTraceWithoutDebugInTheEnvironment) {
  VORNIKAT_REQUIRE_FAKETIME();
  Tree tree;
  tree.file("c/FRED.DAT");
  RunResult r = tree.run(on_christmas({"FRED.DAT", "-f:YMD.S", "-a:3", "-!"}));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(tree.list("c"), (Names{"891225.003"}));
}

TEST(NamingEndToEnd, EachRefusalNamesTheFileAndLeavesItAlone) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    Names existing;
    std::vector<std::string> args;
    const char* out;
    Names after;
  };
  // In the first case FRED.DAT itself takes FRED.358, and the second file then meets it. Letters
  // count from 0: A to Z are 0 to 25 and AA to ZZ are 26 to 701, so -a:700 starts at ZY. With ZY
  // and ZZ both taken, nothing is left.
  const Case cases[] = {
      {"a Julian name in use",
       {"FRED.DAT", "FRED.TXT"},
       {"FRED.DAT", "FRED.TXT", "-j"},
       "E006:- File FRED.358 already exists.  Nothing done with FRED.TXT\n",
       {"FRED.358", "FRED.TXT"}},
      {"no sequence number left",
       {"FRED.DAT", "FRED.999"},
       {"FRED.DAT", "-s", "-a:999"},
       "E007:- Ran out of sequence numbers at 999.  Nothing done with FRED.DAT\n",
       {"FRED.999", "FRED.DAT"}},
      {"no sequence letters left",
       {"X.DAT", "891225ZY.DAT", "891225ZZ.DAT"},
       {"X.DAT", "-d:ymd", "-a:700"},
       "E008:- Ran out of sequence letters at ZZ.  Nothing done with X.DAT\n",
       {"891225ZY.DAT", "891225ZZ.DAT", "X.DAT"}},
      {"a destination too long for a path",
       {"FRED.DAT"},
       {"FRED.DAT", "-j", "-p:" + std::string(136, 'P')},
       "",  // filled in below: the message quotes the whole destination
       {"FRED.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (const std::string& name : c.existing) tree.file("c/" + name);
    RunResult r = tree.run(on_christmas(c.args));
    std::string expected = c.out;
    // 136 letters, a backslash and the 8 characters of FRED.358 make 145, two over the limit. The
    // folder is never created, so the refusal has to come from the length alone.
    if (expected.empty()) {
      expected = "E015:- Destination " + std::string(136, 'P') +
                 "\\FRED.358 is longer than 143 characters.  Nothing done with FRED.DAT\n";
    }
    EXPECT_EQ(r.out, expected);
    // A refused file does not change the exit status.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.list("c"), c.after);
  }
}

// A template's name longer than 8.3, and an S past 999, are cut where the name
// is composed: the -v line, the preview, the journal and the refusal of the
// next file all name the file the disk holds.
TEST(NamingEndToEnd, EveryMessageOfAnOverLongTemplateNamesTheFileOnDisk) {
  VORNIKAT_REQUIRE_FAKETIME();
  VORNIKAT_REQUIRE_POSIX_HOST("reads the journal's host paths as POSIX paths");
  struct Case {
    const char* description;
    std::vector<std::string> args;
    const char* first;   // P1.JPG's new name as the disk holds it
    const char* second;  // P2.JPG's, or nullptr when it is refused
  };
  // In the first case IMG, 1225 and 000 make IMG1225000, cut to IMG12250; the next file's
  // IMG1225001 is cut to the same name and is refused. In the second, the number after 999 is
  // 1000, whose first three digits give P.100.
  const Case cases[] = {
      {"a long base name", {"P*.JPG", "-f:[IMG]MDS.E"}, "IMG12250.JPG", nullptr},
      {"S past 999 in the extension", {"P*.JPG", "-f:[P].S", "-a:999"}, "P.999", "P.100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const std::string first = c.first;
    // For a refused file the name it was refused under is P1's new name, so the journal check
    // below looks for that name twice.
    const std::string second = c.second ? c.second : first;
    const std::string refusal = "E010:- Rename of P2.JPG to " + first + " failed, code 5\n";
    Tree tree;
    tree.file("c/P1.JPG", "one");
    tree.file("c/P2.JPG", "two");
    std::vector<std::string> preview = c.args;
    preview.push_back("--preview");
    RunResult previewed = tree.run(on_christmas(preview));
    // Nothing on disk bears P1's new name yet, so the preview has to foresee the refusal from the
    // rename it has only announced.
    EXPECT_EQ(previewed.out, "Would rename P1.JPG to " + first + "\n" +
                                 (c.second ? "Would rename P2.JPG to " + second + "\n" : refusal));

    std::vector<std::string> args = c.args;
    args.push_back("-v");
    // The journal lies at the tree's root, outside c, so it does not show up in the listing of
    // that folder.
    args.push_back("--journal=" + tree.path("J.JSONL"));
    RunResult r = tree.run(on_christmas(args));
    EXPECT_EQ(r.out,
              "Processed P1.JPG to " + first + " successfully.\n" +
                  (c.second ? "Processed P2.JPG to " + second + " successfully.\n" : refusal));
    Names onDisk{first, c.second ? second : "P2.JPG"};
    // The listing is compared as a sorted list, and the new names need not come in that order:
    // P.999 is given out before P.100.
    std::sort(onDisk.begin(), onDisk.end());
    EXPECT_EQ(tree.list("c"), onDisk);
    std::string journal = tree.read("J.JSONL");
    // The closing quote is part of each search, so an uncut P.1000 would not pass for P.100. The
    // host path is searched for without JSON escapes, which a path with backslashes would need.
    for (const std::string& name : {first, second}) {
      EXPECT_NE(journal.find("\"dos_to\":\"" + name + "\""), std::string::npos) << journal;
      EXPECT_NE(journal.find("\"to\":\"" + tree.path("c/" + name) + "\""), std::string::npos);
    }
  }
}

TEST(NamingEndToEnd, LettersCarryOverToTheNextSpecOnlyWithAppend) {
  VORNIKAT_REQUIRE_FAKETIME();
  struct Case {
    const char* description;
    std::vector<std::string> args;
    Names after;
  };
  // The two files differ in extension, so both can be given the letter A without a clash. With -a
  // the second spec goes on at B, although 891225A.TXT is free.
  const Case cases[] = {
      {"each spec starts at A", {"X.DAT", "Y.TXT", "-d:ymd"}, {"891225A.DAT", "891225A.TXT"}},
      {"-a carries the counter on",
       {"X.DAT", "Y.TXT", "-d:ymd", "-a"},
       {"891225A.DAT", "891225B.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/X.DAT");
    tree.file("c/Y.TXT");
    RunResult r = tree.run(on_christmas(c.args));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tree.list("c"), c.after);
  }
}

}  // namespace
}  // namespace e2e
