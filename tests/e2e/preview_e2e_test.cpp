// --help, --version and --preview as the built program gives them: a preview
// prints the lines the real run then prints, with "Would ..." in place of
// each -v line, and changes nothing on disk, not even a time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every entry below the root with its content and, when asked, its
// modification time to the nanosecond: a preview must not move even that.
std::map<std::string, std::string> timed_snapshot(const Tree& tree) {
  // The keys are paths relative to the tree's root, so each can go back through tree.path() to
  // find the entry on the host.
  std::map<std::string, std::string> entries = tree.snapshot();
  for (auto& [relative, content] : entries) {
    struct stat info {};
    // lstat reads a symbolic link's own time, not that of the file it leads to. An entry that
    // cannot be read keeps its content without a time.
    if (lstat(tree.path(relative).c_str(), &info) != 0) continue;
    // The nanoseconds are not padded with zeros: 5 s and 70 ns give " @5.70", 5 s and 7 ns give "
    // @5.7". That is enough here, since the text is only compared for equality.
    content +=
        " @" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return entries;
}

// The interpreter's own lines (the program's refusals above its E009, such
// as "File exists - X", are its own and stay).
bool is_interpreter_line(const std::string& line) {
  // These are prefixes, matched with their case and trailing blanks. A line the program itself
  // prints must not begin with one, or it would drop out of the expected text while the preview
  // still shows it.
  static const char* const starts[] = {
      "Path not found - ", "File not found - ", "Invalid ",       "Access denied",
      "Insufficient disk", "File creation",     "File too large", "Read or write fault",
      "File cannot be ",   "Bad command"};
  for (const char* start : starts)
    if (line.rfind(start, 0) == 0) return true;
  // The count comes before these words, so this text is searched for anywhere in the line.
  return line.find(" File(s) copied") != std::string::npos;
}

// What the preview must print, from what the real run printed: the
// interpreter's own lines are not there (none runs), and each -v line
// becomes the "Would ..." line of its transfer.
std::string as_preview(const std::string& realOutput, const std::string& verb) {
  std::istringstream lines(realOutput);
  std::string line, expected;
  // Both pieces hold the blank next to the names. "Processed A.DAT to D:\A.000 successfully." has
  // 41 characters; less 10 in front and 14 behind, the 17 of "A.DAT to D:\A.000" remain.
  const std::string processed = "Processed ", successfully = " successfully.";
  while (std::getline(lines, line)) {
    if (is_interpreter_line(line)) continue;
    // One verb serves the whole output, so the transfers of a run must all be of one kind. Other
    // lines, such as E009 messages, pass unchanged: the preview has to foresee those failures too.
    if (line.rfind(processed, 0) == 0 && line.ends_with(successfully)) {
      line = "Would " + verb + " " +
             line.substr(processed.size(), line.size() - processed.size() - successfully.size());
    }
    expected += line + "\n";
  }
  return expected;
}

// The arguments are taken by value, so the caller's list stays as it was and can serve the next
// run as well.
std::vector<std::string> with(std::vector<std::string> args, const std::string& more) {
  args.push_back(more);
  return args;
}

TEST(LongOptionsEndToEnd, HelpAndVersionAnswerWithStatusZero) {
  Tree tree;
  RunResult help = tree.run({.args = {"--help"}});
  RunResult question = tree.run({.args = {"-?"}});
  EXPECT_TRUE(help.out.starts_with("Usage: vornikat ")) << help.out;
  EXPECT_NE(help.out.find("--journal=FILE"), std::string::npos);
  EXPECT_EQ(help.out.find("Extended help information:"), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(question.out.find("Extended help information:"), std::string::npos);
  EXPECT_EQ(question.status, 1);

  RunResult version = tree.run({.args = {"NONE.DAT", "-s", "--version"}});
  EXPECT_TRUE(version.out.starts_with("VORNIKAT 1.0.0\nCopyright")) << version.out;
  EXPECT_EQ(version.status, 0);

  RunResult late = tree.run({.args = {"NONE.DAT", "-s", "--help"}});
  EXPECT_EQ(late.out, help.out);
  EXPECT_EQ(late.status, 0);
}

// As GNU programs do: an answer that cannot be written is an error, said on
// standard error.
TEST(LongOptionsEndToEnd, AnAnswerToAFullDeviceFailsWithAMessage) {
  Tree tree;
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    RunResult r = tree.run({.args = {"-c", std::string("exec \"$@\" ") + option + " >/dev/full",
                                     "sh", VORNIKAT_BINARY},
                            .binary = "/bin/sh"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vornikat: write error"), std::string::npos) << r.err;
  }
}

TEST(LongOptionsEndToEnd, AnyOtherLongWordIsAnIllegalSwitch) {
  const char* words[] = {"--HELP",     "--versions",      "--preview=yes", "--journal",
                         "--journal=", "--undo",          "---",           "--p:D:\\",
                         "--status=",  "--errors=stdout", "--once=yes"};
  for (const char* word : words) {
    SCOPED_TRACE(word);
    Tree tree;
    tree.file("c/THIS.DAT", "payload");
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = {"THIS.DAT", "-s", word}});
    EXPECT_NE(r.out.find(std::string("A001:- Illegal switch: '") + word + "'"), std::string::npos);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

TEST(PreviewEndToEnd, PrintsWhatTheRealRunDoesAndChangesNothing) {
  struct Case {
    const char* description;
    std::function<void(Tree&)> setup;
    std::vector<std::string> args;
    const char* verb;
    // Left out by cases that end with 0; only the aborted command line sets it.
    int status = 0;
  };
  const Case cases[] = {
      {"-s carries the sequence across specs",
       [](Tree& t) { t.file("c/C.TXT", "c"); },
       {"*.DAT", "*.TXT", "-s", "-a"},
       "rename"},
      {"-d names by the date", [](Tree&) {}, {"*.DAT", "-d:ymd"}, "rename"},
      {"-j names by the day of the year, into a directory",
       [](Tree& t) { t.directory("c/SUB"); },
       {"*.DAT", "-j", "-p:SUB"},
       "rename"},
      {"-f template, copies on the same drive",
       [](Tree&) {},
       {"*.DAT", "-f:f.e", "-c", "-p:D:\\"},
       "copy"},
      {"-h scans for the highest number",
       [](Tree& t) { t.file("c/A.007", "old"); },
       {"A.DAT", "-s", "-h"},
       "rename"},
      {"the walk finds its own copies until the numbers run out",
       [](Tree&) {},
       {"A.*", "-s", "-c", "-a:994"},
       "copy"},
      {"a fixed name found again by the walk", [](Tree&) {}, {"*.*", "-f:[X.DAT]", "-c"}, "copy"},
      {"a crowded destination on another drive",
       [](Tree& t) {
         // Pads to three digits, 7 to A.007 and 39 to A.039, so A has 000 to 039 taken and B only
         // 000.
         for (int i = 0; i < 40; ++i) {
           std::string n = std::to_string(i);
           t.file("d/OUT/A." + std::string(3 - n.size(), '0') + n, "taken");
         }
         t.file("d/OUT/B.000", "taken");
       },
       {"*.DAT", "-s", "-p:D:\\OUT"},
       "move"},
      {"a move whose COPY fails", [](Tree&) {}, {"*.DAT", "-s", "-p:D:\\NOSUCH"}, "move"},
      {"a copy onto an existing name",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"A.DAT", "-f:[OLD.DAT]", "-c"},
       "copy"},
      {"a rename onto an existing name",
       [](Tree& t) { t.file("c/OLD.DAT", "older"); },
       {"A.DAT", "-f:[OLD.DAT]"},
       "rename"},
      {"a rename into a missing directory", [](Tree&) {}, {"*.DAT", "-s", "-p:\\NOSUCH"}, "rename"},
      {"a read-only source on a move keeps both",
       [](Tree& t) { t.file("c/RO.DAT", "ro", Access::ReadOnly); },
       {"*.DAT", "-s", "-p:D:\\"},
       "move"},
      {"a name the interpreter cannot take", [](Tree&) {}, {"A.DAT", "-f:[X&Y.DAT]", "-c"}, "copy"},
      {"no files matching and no naming switch", [](Tree&) {}, {"NONE.*", "-s"}, "rename"},
      {"an aborted command line", [](Tree&) {}, {"*.DAT"}, "rename", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.DAT", "alpha");
    tree.file("c/B.DAT", "beta");
    // Runs once A.DAT and B.DAT exist, so a case adds only what it needs beyond them.
    c.setup(tree);
    auto before = timed_snapshot(tree);
    // The preview goes first, on the tree the real run will then change; in the other order the
    // two would start from different files. The real run needs -v, as its "Processed" lines are
    // what as_preview rewrites.
    RunResult preview = tree.run({.args = with(with(c.args, "-v"), "--preview")});
    EXPECT_EQ(timed_snapshot(tree), before);
    RunResult real = tree.run({.args = with(c.args, "-v")});
    EXPECT_EQ(preview.out, as_preview(real.out, c.verb));
    EXPECT_EQ(preview.status, real.status);
    // Together with the line above, this pins both runs to the expected status, not merely to each
    // other.
    EXPECT_EQ(real.status, c.status);
    EXPECT_EQ(preview.err, "");
  }
}

TEST(PreviewEndToEnd, TellsEachTransferWithoutTheVerboseSwitch) {
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  RunResult r = tree.run({.args = {"--preview", "A.DAT", "-s", "-p:D:\\"}});
  // Written out in full instead of derived from a real run, so it also checks the wording that
  // as_preview assumes.
  EXPECT_EQ(r.out, "Would move A.DAT to D:\\A.000\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(tree.exists("c/A.DAT"));
  EXPECT_FALSE(tree.exists("d/A.000"));
}

TEST(PreviewEndToEnd, KeepsNoJournal) {
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  // A.DAT matches, so there is a transfer that could be recorded; the two options together are
  // refused with status 1 and the journal file is never created.
  RunResult r = tree.run({.args = {"A.DAT", "-s", "--preview", "--journal=" + tree.path("j")}});
  EXPECT_NE(r.out.find("--preview changes nothing and keeps no journal"), std::string::npos);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(fs::exists(tree.path("j")));
}

// How many random trees the differential test below tries.
int preview_trials() {
  const char* text = std::getenv("VORNIKAT_PREVIEW_TRIALS");
  int trials = text ? std::atoi(text) : 0;
  return trials > 0 ? trials : 100;
}

// Whether a name comes before another in the walk of every job below: by
// name within one spec, and by spec (*.DAT before *.TXT, .000 in neither).
bool walked_before(const std::string& name, const std::string& other) {
  auto rank = [](const std::string& n) {
    std::string extension = n.substr(n.find('.') + 1);
    return extension == "DAT" ? 0 : extension == "TXT" ? 1 : 2;
  };
  return name < other && rank(name) <= rank(other);
}

// A random tree of a few files on drive C, some of them hard links of one
// another or of a name in D:\OUT, some symbolic links to them; its
// description, to reproduce a trial that fails. A symbolic link comes in the
// walk before the file it leads to: once its target has gone, whether the
// run still sees a link it listed before depends on when it lists the folder
// again, which no preview can tell.
std::string plant_random_tree(const Tree& tree, std::mt19937& random) {
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const char* const names[] = {"A", "B", "C", "D", "E"};
  const char* const extensions[] = {"DAT", "TXT", "000"};
  std::vector<std::string> files;
  std::string said;
  tree.directory("d/OUT");
  for (int i = 0, count = 2 + pick(5); i < count; ++i) {
    std::string name = std::string(names[pick(5)]) + "." + extensions[pick(3)];
    if (tree.exists("c/" + name)) continue;
    tree.file("c/" + name, std::string(1 + pick(3), static_cast<char>('a' + pick(26))));
    files.push_back(name);
    said += "file " + name + "; ";
  }
  for (int i = 0, count = pick(4); i < count; ++i) {
    std::string name = std::string(names[pick(5)]) + "." + extensions[pick(3)];
    const std::string& target =
        files[static_cast<std::size_t>(pick(static_cast<int>(files.size())))];
    bool hard = pick(2) == 0;
    std::string at = hard && pick(3) == 0 ? "d/OUT/" + name : "c/" + name;
    if (tree.exists(at) || fs::is_symlink(tree.path(at))) continue;
    if (hard) {
      fs::create_hard_link(tree.path("c/" + target), tree.path(at));
      said += "hard link " + at + " of " + target + "; ";
    } else if (walked_before(name, target)) {
      fs::create_symlink(tree.path("c/" + target), tree.path(at));
      said += "link " + at + " to " + target + "; ";
    }
  }
  return said;
}

// Over random trees with hard links and links to files, the preview prints
// what the run then does, line for line, with the run's exit status.
TEST(PreviewEndToEnd, EqualsTheRunOverRandomTreesWithLinks) {
  VORNIKAT_REQUIRE_POSIX_HOST("makes hard and symbolic links");
  struct Job {
    std::vector<std::string> args;
    const char* verb;
  };
  const Job jobs[] = {
      {{"*.*", "-s"}, "rename"},
      {{"*.DAT", "*.TXT", "-s", "-a"}, "rename"},
      {{"*.*", "-j"}, "rename"},
      {{"*.*", "-s", "-c"}, "copy"},
      {{"*.*", "-s", "-p:D:\\OUT"}, "move"},
      {{"*.*", "-f:[A.000]"}, "rename"},
      {{"*.*", "-s", "-c", "-p:D:\\OUT"}, "copy"},
  };
  const int trials = preview_trials();
  for (int trial = 0; trial < trials; ++trial) {
    std::mt19937 random(static_cast<unsigned>(trial));
    Tree tree;
    std::string planted = plant_random_tree(tree, random);
    const Job& job = jobs[random() % std::size(jobs)];
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + planted + "args " + job.args.front() +
                 " " + job.args[1]);
    RunResult preview = tree.run({.args = with(with(job.args, "-v"), "--preview")});
    RunResult real = tree.run({.args = with(job.args, "-v")});
    ASSERT_EQ(preview.out, as_preview(real.out, job.verb));
    ASSERT_EQ(preview.status, real.status);
  }
}

}  // namespace
}  // namespace e2e
