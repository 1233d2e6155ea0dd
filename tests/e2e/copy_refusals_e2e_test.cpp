// Copies the program refuses before any interpreter runs, with the reason
// above each E009, and the command length as every build measures it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// n directories of eight letters, each with its backslash, then `last`.
std::string directories(int n, const std::string& last) {
  std::string path;
  for (int i = 0; i < n; ++i) path += "DIRDIRDI\\";
  return path + last;
}

std::string host_form(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// "COPY THIS.DAT " and the destination: 14 characters besides it. The limit
// is measured on the names as composed, before quoting or cutting, so the
// Windows build copies and refuses the same commands as the POSIX build.
TEST(TransferEndToEnd, MeasuresTheCopyCommandAsComposedOnEveryBuild) {
  const std::string longText(110, 'L');
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string directory;  // made on D before the run
    std::string expected;   // with the DOS interpreter's own lines
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {"120 characters of 8.3 names copy",
       {"THIS.DAT", "-s", "-c", "-v", "-p:D:\\" + directories(10, "ABCD")},
       directories(10, "ABCD"),
       "        1 File(s) copied\nProcessed THIS.DAT to D:\\" + directories(10, "ABCD\\") +
           "THIS.000 successfully.\n",
       {{"c/THIS.DAT", "payload"},
        {"d/" + host_form(directories(10, "ABCD/THIS.000")), "payload"}}},
      {"121 characters move",
       {"THIS.DAT", "-s", "-v", "-p:D:\\" + directories(10, "ABCDE")},
       directories(10, "ABCDE"),
       "        1 File(s) copied\nProcessed THIS.DAT to D:\\" + directories(10, "ABCDE\\") +
           "THIS.000 successfully.\n",
       {{"d/" + host_form(directories(10, "ABCDE/THIS.000")), "payload"}}},
      {"122 characters are refused",
       {"THIS.DAT", "-s", "-c", "-v", "-p:D:\\" + directories(10, "ABCDEF")},
       directories(10, "ABCDEF"),
       "Command too long - 122 characters, at most 121\nE009:- Copy of THIS.DAT to D:\\" +
           directories(10, "ABCDEF\\") + "THIS.000 failed.\n",
       {{"c/THIS.DAT", "payload"}}},
      {"a template's long text is cut to 8.3 where it is composed, on a -c copy",
       {"THIS.DAT", "-f:[" + longText + "].E", "-c", "-v"},
       "",
       "        1 File(s) copied\nProcessed THIS.DAT to LLLLLLLL.DAT successfully.\n",
       {{"c/THIS.DAT", "payload"}, {"c/LLLLLLLL.DAT", "payload"}}},
      {"a template's long text is cut to 8.3 on a move",
       {"THIS.DAT", "-f:[" + longText + "].E", "-v", "-p:D:\\"},
       "",
       "        1 File(s) copied\nProcessed THIS.DAT to D:\\LLLLLLLL.DAT successfully.\n",
       {{"d/LLLLLLLL.DAT", "payload"}}},
      {"a template's folders of 8.3 names still count whole",
       {"THIS.DAT", "-f:[" + directories(10, "ABCDEF\\") + "]F.E", "-c", "-v", "-p:D:\\"},
       directories(10, "ABCDEF"),
       "Command too long - 122 characters, at most 121\nE009:- Copy of THIS.DAT to D:\\" +
           directories(10, "ABCDEF\\") + "THIS.DAT failed.\n",
       {{"c/THIS.DAT", "payload"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    if (!c.directory.empty()) tree.directory("d/" + host_form(c.directory));
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, with_host_copy_output(c.expected));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> files;
    for (const auto& [path, content] : tree.snapshot())
      if (content != "<dir>") files[path] = content;
    EXPECT_EQ(files, c.after);
  }
}

// DOS's COPY makes ".003" on a folder drive where no DOS call sees it again,
// and would write to a device: no interpreter is given such a destination.
TEST(TransferEndToEnd, RefusesADestinationDosCannotTakeBeforeTheInterpreterRuns) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string reason;
    std::string destination;
  };
  const std::string notAName = "Not a file name COPY can take - ";
  const Case cases[] = {
      {"an empty base, -c", {"FRED.DAT", "-f:.S", "-a:3", "-c"}, notAName, ".003"},
      {"an empty base, moved to D", {"FRED.DAT", "-f:.S", "-a:3", "-p:D:"}, notAName, "D:\\.003"},
      {"a device name, -c", {"FRED.DAT", "-f:[PRN].E", "-c"}, notAName, "PRN.DAT"},
      {"a device name as the directory",
       {"FRED.DAT", "-s", "-p:D:\\NUL"},
       notAName,
       "D:\\NUL\\FRED.000"},
      {"a character no DOS name holds",
       {"FRED.DAT", "-f:[A[B].E", "-c"},
       "Character '[' not allowed in a copied name - ",
       "A[B.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/FRED.DAT", "payload");
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, c.reason + c.destination + "\nE009:- Copy of FRED.DAT to " + c.destination +
                         " failed.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// No interpreter sees such a path: one would clamp it to the root and copy there.
TEST(TransferEndToEnd, RefusesADestinationAboveADrivesRootOnEveryBuild) {
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::string destination;
  };
  const Case cases[] = {
      {"a move climbing above D's root", {"THIS.DAT", "-s", "-p:D:..\\.."}, "D:..\\..\\THIS.000"},
      {"a copy climbing above D's root",
       {"THIS.DAT", "-s", "-c", "-p:D:..\\.."},
       "D:..\\..\\THIS.000"},
      {"from D's root, in slashes", {"THIS.DAT", "-s", "-p:D:/../"}, "D:/../THIS.000"},
      {"a template climbing above D's root",
       {"THIS.DAT", "-f:[..\\X.DAT]", "-p:D:"},
       "D:\\..\\X.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    tree.directory("d/OUT");
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = c.args});
    EXPECT_EQ(r.out, "Path reaches above the drive's root - " + c.destination +
                         "\nE009:- Copy of THIS.DAT to " + c.destination + " failed.\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

}  // namespace
}  // namespace e2e
