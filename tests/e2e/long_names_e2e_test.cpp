// Typed names longer than 8.3 on a host whose users see long names, and -p
// values ending in a separator, as the built program takes them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "support/expected_banner.h"

namespace e2e {
namespace {

using Files = std::map<std::string, std::string>;

// Contents of the files below the root (directories left out).
Files files_of(const Tree& tree) {
  Files files;
  // The snapshot gives a directory the content "<dir>", so that text marks what to skip. No test
  // file may hold exactly these bytes, or it would vanish from the comparison.
  for (const auto& [path, content] : tree.snapshot())
    if (content != "<dir>") files[path] = content;
  return files;
}

// The two arguments differ when only one part of the path is long: for archive2024\*.DAT the first
// line quotes the whole spec and the second only archive2024. Both are spelled as typed, not as
// the host spells them.
std::string unseen(const std::string& spec, const std::string& hostName) {
  return "W005:- No files matching '" + spec + "'\n       '" + hostName +
         "' is a host name, not a DOS name the program can see\n";
}

// DOS would cut the typed name onto REPORT_F.TXT or ARCHIVE2, another entry
// than the one the host shows under that name, and a pattern's long text onto
// other files than those it matches on the host; a long name or pattern the
// host holds nothing for is cut as DOS cuts it.
TEST(FileSpec, NeverCutsATypedLongHostNameOntoAnotherFile) {
  struct Case {
    const char* description;
    std::string spec;
    std::string expected;
    Files after;
  };
  const Case cases[] = {
      {"a long file name", "report_final.txt", unseen("report_final.txt", "report_final.txt"), {}},
      {"the long name typed in another case",
       "REPORT_FINAL.TXT",
       unseen("REPORT_FINAL.TXT", "REPORT_FINAL.TXT"),
       {}},
      {"a long directory name",
       "archive2024\\*.DAT",
       unseen("archive2024\\*.DAT", "archive2024"),
       {}},
      {"a wildcard pattern with a long literal part",
       "report_final.*",
       unseen("report_final.*", "report_final.txt"),
       {}},
      {"a wildcard pattern with a long extension",
       "*.txt_old",
       unseen("*.txt_old", "old.txt_old"),
       {}},
      {"a long pattern that matches no host name is cut as DOS cuts it",
       "report_fxyz.*",
       "Processed REPORT_F.TXT to REPORT_F.000 successfully.\n",
       {{"c/REPORT_F.TXT", ""}, {"c/REPORT_F.000", "other file"}}},
      {"a long name the host does not hold is cut as DOS cuts it",
       "report_fxyz.txt",
       "Processed REPORT_F.TXT to REPORT_F.000 successfully.\n",
       {{"c/REPORT_F.TXT", ""}, {"c/REPORT_F.000", "other file"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/report_final.txt", "the report");
    tree.file("c/REPORT_F.TXT", "other file");
    tree.file("c/Archive2024/X.DAT", "long directory");
    tree.file("c/ARCHIVE2/X.DAT", "short directory");
    tree.file("c/old.txt_old", "long extension");
    tree.file("c/OLD.TXT", "short extension");
    Files expected = files_of(tree);
    for (const auto& [path, content] : c.after) {
      if (content.empty())
        expected.erase(path);
      else
        expected[path] = content;
    }
    RunResult r = tree.run({.args = {c.spec, "-s", "-v"}});
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(files_of(tree), expected);
  }
}

TEST(CommandLine, EndsTheRunWhenADestinationNamesALongHostDirectory) {
  struct Case {
    const char* description;
    std::string path;
    // The one part of the path the message must quote, as typed and without drive or separators.
    std::string component;
  };
  const Case cases[] = {
      {"a long directory on this drive", "ARCHIVE2024", "ARCHIVE2024"},
      {"on another drive, in another case", "D:\\archive2024\\", "archive2024"},
      {"below an 8.3 directory", "D:\\SUB\\LongerName", "LongerName"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    // Every long directory has its cut form next to it, LONGERNA for longername, so a program that
    // cut the name would find a real place to put the file. The typed case differs from the host's
    // in each row.
    tree.directory("c/Archive2024");
    tree.directory("c/ARCHIVE2");
    tree.directory("d/archive2024");
    tree.directory("d/ARCHIVE2");
    tree.directory("d/SUB/longername");
    tree.directory("d/SUB/LONGERNA");
    // The full snapshot, directories included, so that a directory made by the refused run would
    // show as well.
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = {"THIS.DAT", "-s", "-v", "-p:" + c.path}});
    EXPECT_EQ(r.out, test_support::expected_banner(
                         "A017:- '" + c.component +
                         "' in the destination path is a host name, not a DOS name the program "
                         "can see"));
    // Unlike a spec without matches, a bad destination is fatal: status 1 and no file processed.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// No DOS name holds a ':' (on Windows one names a stream of a file): a typed
// name with one is refused as every invalid name is, also where the host
// holds an entry of that name.
TEST(CommandLine, RefusesATypedNameWithAColonAsAnInvalidName) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {"a file spec", {"THIS.DAT:ZONE", "-s", "-v"}, "W005:- No files matching 'THIS.DAT:ZONE'\n"},
      {"a destination folder",
       {"THIS.DAT", "-s", "-v", "-p:Archive2024:X"},
       "E010:- Rename of THIS.DAT to Archive2024:X\\THIS.000 failed, code 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    tree.file("c/THIS.DAT:ZONE", "what a stream would answer");
    tree.directory("c/Archive2024:X");
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

TEST(CommandLine, CutsADestinationAsDosDoesWhereTheHostHoldsNoLongName) {
  Tree tree;
  tree.file("c/THIS.DAT", "payload");
  tree.directory("c/ARCHIVE2");
  RunResult r = tree.run({.args = {"THIS.DAT", "-s", "-v", "-p:ARCHIVE2024"}});
  // The message repeats the destination as typed, while the file arrives in ARCHIVE2, the first
  // eight letters of it.
  EXPECT_EQ(r.out, "Processed THIS.DAT to ARCHIVE2024\\THIS.000 successfully.\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(files_of(tree), (Files{{"c/ARCHIVE2/THIS.000", "payload"}}));
}

TEST(CommandLine, AddsNoSeparatorAfterATrailingSlash) {
  struct Case {
    const char* description;
    std::string path;
    std::string destination;  // as the program names it
    std::string arrived;      // the file's place in the tree
    // True where the destination is on another drive, which adds the copy's own line to the
    // output.
    bool copies;
  };
  const Case cases[] = {
      {"a directory and a slash", "DEEP/", "DEEP/THIS.000", "c/SUB/DEEP/THIS.000", false},
      {"the root as a slash", "/", "/THIS.000", "c/THIS.000", false},
      {"another drive's directory in slashes", "D:/OUT/", "D:/OUT/THIS.000", "d/OUT/THIS.000",
       true},
      {"a backslash as before", "DEEP\\", "DEEP\\THIS.000", "c/SUB/DEEP/THIS.000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    // The run starts in c/SUB, not in the drive's root, so that "/" can be told from the working
    // directory: the file must land in c/THIS.000, not in c/SUB.
    tree.file("c/SUB/THIS.DAT", "payload");
    tree.directory("c/SUB/DEEP");
    tree.directory("d/OUT");
    RunResult r = tree.run({.args = {"THIS.DAT", "-s", "-v", "-p:" + c.path}, .cwd = "c/SUB"});
    std::string expected = "Processed THIS.DAT to " + c.destination + " successfully.\n";
    if (c.copies) expected = with_host_copy_output("        1 File(s) copied\n" + expected);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.status, 0);
    // The map has a single entry, so this also proves that the source is gone, even after a copy
    // to another drive.
    EXPECT_EQ(files_of(tree), (Files{{c.arrived, "payload"}}));
  }
}

}  // namespace
}  // namespace e2e
