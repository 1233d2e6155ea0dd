// --journal and --undo as the built program gives them: a journal from a run
// of each method (and from a run killed in its middle) takes the tree back to
// what it was, byte for byte and time for time; the undo leaves alone what
// changed since, never replaces a name, and never takes a transfer back twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "journal/journal_record.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* posixOnly = "reads host paths and times of the POSIX tree";
const std::string journalName = "run.jsonl";

// Every entry below the drives with its content and, for a file, its
// modification time to the nanosecond (a directory's time moves with any
// change of its entries, so it is left out). The journal is not in it.
std::map<std::string, std::string> timed_files(const Tree& tree) {
  std::map<std::string, std::string> entries = tree.snapshot();
  entries.erase(journalName);
  for (auto& [relative, content] : entries) {
    struct stat info {};
    if (lstat(tree.path(relative).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    content +=
        " @" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return entries;
}

// The entries in which two snapshots differ, one a line: readable where a
// tree of hundreds of files differs in one.
std::string differences(const std::map<std::string, std::string>& now,
                        const std::map<std::string, std::string>& then) {
  std::string said;
  for (const auto& [path, content] : now) {
    auto it = then.find(path);
    if (it == then.end())
      said += "new " + path + "\n";
    else if (it->second != content)
      said += "changed " + path + ": " + content + "\n";
  }
  for (const auto& [path, content] : then)
    if (!now.count(path)) said += "gone " + path + "\n";
  return said;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A journal as its user's own, which no one else may write, whatever the umask.
void write_journal(const std::string& path, const std::string& bytes) {
  write_file(path, bytes);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

RunResult journaled(const Tree& tree, std::vector<std::string> args) {
  args.push_back("--journal=" + tree.path(journalName));
  return tree.run({.args = args});
}

RunResult undo(const Tree& tree) {
  return tree.run({.args = {"--undo=" + tree.path(journalName)}});
}

// Files older than the run, so that a copy keeping the time shows it.
void fill(const Tree& tree) {
  tree.file("c/A.DAT", "alpha");
  tree.file("c/B.DAT", std::string("b\0eta", 5));
  tree.file("c/SUB/C.TXT", "gamma");
  tree.directory("d/OUT");
  auto old = fs::file_time_type::clock::now() - std::chrono::hours(30);
  fs::last_write_time(tree.path("c/A.DAT"), old);
  fs::last_write_time(tree.path("c/B.DAT"), old + std::chrono::nanoseconds(123456789));
}

TEST(JournalEndToEnd, UndoTakesEachMethodBackToTheOriginalTree) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::vector<std::string> args;
    const char* reversal;  // how each reversal's line begins
  };
  const Case cases[] = {
      {"renames in place", {"*.DAT", "SUB\\*.TXT", "-s"}, "Renamed "},
      {"renames into another directory", {"*.DAT", "-j", "-p:SUB"}, "Renamed "},
      {"copies with -c", {"*.DAT", "SUB\\*.TXT", "-s", "-c", "-p:D:\\OUT"}, "Deleted the copy "},
      {"moves to another drive", {"*.DAT", "SUB\\*.TXT", "-s", "-p:D:\\OUT"}, "Moved "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    fill(tree);
    auto before = timed_files(tree);
    RunResult run = journaled(tree, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(timed_files(tree), before);

    auto records = lines_of(read_file(tree.path(journalName)));
    EXPECT_EQ(records.front(), journal::header_line().substr(0, records.front().size()));
    std::size_t transfers = 0, copies = 0;
    for (std::size_t i = 1; i < records.size(); ++i) {
      auto record = journal::decode(records[i]);
      ASSERT_TRUE(record) << records[i];
      // A move's copy is recorded before its source goes.
      if (record->kind == journal::RecordKind::Copied) ++copies;
      if (record->kind == journal::RecordKind::End) {
        ++transfers;
        EXPECT_EQ(record->outcome, journal::Outcome::Done);
        EXPECT_TRUE(fs::exists(record->to)) << record->to;
      }
    }
    EXPECT_EQ(copies, std::string(c.reversal) == "Moved " ? transfers : 0);
    EXPECT_EQ(records.size(), 1 + 2 * transfers + copies);

    RunResult back = undo(tree);
    EXPECT_EQ(back.status, 0) << back.out;
    auto said = lines_of(back.out);
    EXPECT_EQ(said.size(), transfers);
    for (const auto& line : said) EXPECT_EQ(line.rfind(c.reversal, 0), 0u) << line;
    EXPECT_EQ(timed_files(tree), before);

    RunResult again = undo(tree);
    EXPECT_EQ(again.out, "Nothing left to take back in " + tree.path(journalName) + ".\n");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(timed_files(tree), before);
  }
}

// A name is stored byte for byte; the undo takes back a name with quotes,
// backslashes and bytes that are no UTF-8, and leaves alone one with a
// control character, which it shows by its code.
TEST(JournalEndToEnd, StoresNamesWhateverBytesTheyHold) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::string folder;
    std::string stored;   // as the journal holds the folder's name
    std::string refusal;  // the undo's line, empty when it takes the rename back
  };
  const Case cases[] = {
      {"quotes, backslashes and a Latin-1 byte", "c/h\xe9\"q\\", "h\\udce9\\\"q\\\\/A.DAT", ""},
      {"a control character", "c/h\x01q", "h\\u0001q/A.DAT",
       "h\\x01q/A.DAT is no path a run writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file(c.folder + "/A.DAT", "alpha");
    auto before = timed_files(tree);
    RunResult run =
        tree.run({.args = {"A.DAT", "-s", "--journal=" + tree.path(journalName)}, .cwd = c.folder});
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(tree.exists(c.folder + "/A.000"));
    std::string text = read_file(tree.path(journalName));
    EXPECT_NE(text.find(c.stored), std::string::npos) << text;
    RunResult back = undo(tree);
    if (c.refusal.empty()) {
      EXPECT_EQ(back.status, 0) << back.out;
      EXPECT_EQ(timed_files(tree), before);
      continue;
    }
    EXPECT_EQ(back.status, 1);
    EXPECT_NE(back.out.find(c.refusal), std::string::npos) << back.out;
    EXPECT_EQ(back.out.find('\x01'), std::string::npos) << back.out;
    EXPECT_TRUE(tree.exists(c.folder + "/A.000"));
  }
}

// The last whole record of a journal, if any.
std::optional<journal::Record> last_record(const std::string& path) {
  std::string text = read_file(path);
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.pop_back();
  return journal::decode(std::string_view(text).substr(text.rfind('\n') + 1));
}

// Killed in the middle of moving 600 files, at a point the run's own journal
// and files tell rather than at a time, so that a loaded machine kills it at
// the same step: once the journal shows twenty moves done, and the moment
// the file in hand has left its old name (set aside, or removed, its End not
// written yet). Whatever step the file in hand was at, the undo takes every
// move back, that one too once the journal names its copy (a move's Copied
// record is written before its source is touched); a file in hand whose copy
// the journal does not name yet is still at its old name, and is reported
// and left there.
TEST(JournalEndToEnd, AKilledRunIsTakenBackButTheFileInHand) {
  VORNIKAT_REQUIRE_POSIX_HOST("kills the program with SIGKILL");
  constexpr std::size_t twentyMoves = 1 + 3 * 20;
  struct Case {
    const char* description;
    std::function<bool(const std::string& journal)> killWhen;
  };
  const Case cases[] = {
      {"twenty moves done",
       [](const std::string& journal) {
         return lines_of(read_file(journal)).size() > twentyMoves;
       }},
      {"the file in hand gone from its old name",
       [](const std::string& journal) {
         auto last = last_record(journal);
         return last && last->sequence > 20 && last->kind != journal::RecordKind::End &&
                !fs::exists(last->from);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    for (int i = 0; i < 600; ++i) tree.file("c/F" + std::to_string(i) + ".DAT", std::to_string(i));
    tree.directory("d/OUT");
    auto before = timed_files(tree);
    const std::string journalPath = tree.path(journalName);
    RunResult run = tree.run({.args = {"*.DAT", "-s", "-p:D:\\OUT", "--journal=" + journalPath},
                              .killWhen = [&] { return c.killWhen(journalPath); }});
    ASSERT_TRUE(run.timedOut) << "the run ended before it could be killed";

    auto records = lines_of(read_file(journalPath));
    ASSERT_GT(records.size(), twentyMoves);
    auto last = journal::decode(records.back());
    ASSERT_TRUE(last) << records.back();
    std::string inHand;
    if (last->kind == journal::RecordKind::Begin) {
      EXPECT_TRUE(fs::exists(last->from)) << "a source left its name before the journal named "
                                             "its copy: "
                                          << records.back();
      inHand = last->to;
    }

    RunResult back = undo(tree);
    for (const auto& line : lines_of(back.out)) {
      if (line.rfind("Moved ", 0) == 0 || line == "Deleted the copy " + last->to) continue;
      EXPECT_EQ(line.rfind("Left alone: the run was stopped during the move of " + last->from, 0),
                0u)
          << line;
    }
    EXPECT_EQ(back.status, inHand.empty() ? 0 : 1) << back.out;
    // A file in hand not yet named by the journal is at its old name, and
    // perhaps also copied to its new one. A copy killed in its middle leaves
    // its dot-named temporary file, which no DOS view shows.
    auto after = timed_files(tree);
    std::erase_if(after, [](const auto& entry) {
      return fs::path(entry.first).filename().string().rfind(".vornikat-copy-", 0) == 0;
    });
    if (!inHand.empty()) {
      std::string relative = fs::path(inHand).lexically_relative(tree.root()).string();
      if (after.count(relative)) {
        EXPECT_EQ(after[relative].substr(0, after[relative].find(" @")), read_file(last->from));
        after.erase(relative);
      }
    }
    EXPECT_EQ(differences(after, before), "") << records.back() << "\n" << back.out;
  }
}

// The tag a process of this machine gives its private names: the host name
// (letters and digits, others as '_', at most 32) and the process id.
std::string process_tag_of(pid_t process) {
  char name[256] = {};
  std::string machine;
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') std::strcpy(name, "localhost");
  for (const char* c = name; *c && machine.size() < 32; ++c)
    machine.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
  return machine + "-" + std::to_string(static_cast<long>(process));
}

// The id of a process of this machine that has ended.
pid_t a_dead_process() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// An undo killed between setting the copy it deletes aside and deleting it
// leaves the file under the private name of its process: the next undo puts
// it back under its name, and then takes the copy back.
TEST(JournalEndToEnd, TheNextUndoPutsBackWhatAKilledUndoSetAside) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  tree.directory("d/OUT");
  auto before = timed_files(tree);
  ASSERT_EQ(journaled(tree, {"A.DAT", "-s", "-c", "-p:D:\\OUT"}).status, 0);
  // As the killed undo left it: its UndoBegin written, the copy set aside.
  auto records = lines_of(read_file(tree.path(journalName)));
  auto end = journal::decode(records.back());
  ASSERT_TRUE(end && end->kind == journal::RecordKind::End) << records.back();
  journal::Record stopped;
  stopped.kind = journal::RecordKind::UndoBegin;
  stopped.run = "beef";
  stopped.sequence = 1;
  stopped.undoesRun = end->run;
  stopped.undoes = end->sequence;
  stopped.method = end->method;
  stopped.from = end->from;
  stopped.to = end->to;
  write_journal(tree.path(journalName),
                read_file(tree.path(journalName)) + journal::encode(stopped));
  const std::string aside = "d/OUT/.vornikat-aside-" + process_tag_of(a_dead_process()) + ".A.000";
  fs::rename(tree.path("d/OUT/A.000"), tree.path(aside));

  RunResult back = undo(tree);
  EXPECT_EQ(back.out, "Left alone: an undo was stopped while it took back line 3; check " +
                          tree.path("d/OUT/A.000") + " and " + tree.path("c/A.DAT") +
                          " (a file it had set aside beside them goes back under its name once "
                          "its process is gone).\nDeleted the copy " +
                          tree.path("d/OUT/A.000") + "\n");
  EXPECT_EQ(differences(timed_files(tree), before), "");
}

// An undo killed right after taking a transfer back, before its UndoEnd: the
// next undo journals a rename whose old name holds the very file as taken
// back (status 0, nothing touched) and leaves a move's copy, which no
// identity proves, alone as before.
TEST(JournalEndToEnd, AReversalAKilledUndoMadeIsJournaledWhenProvablyBack) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* method;
    std::vector<std::string> switches;
    const char* to;
    std::string endLine;  // a move's Copied record comes first
    int status;
  };
  const Case cases[] = {
      {"rename", {"-s"}, "c/A.000", "3", 0},
      {"move", {"-s", "-p:D:\\OUT"}, "d/OUT/A.000", "4", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Tree tree;
    tree.file("c/A.DAT", "alpha");
    tree.directory("d/OUT");
    auto before = timed_files(tree);
    std::vector<std::string> args = {"A.DAT"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    ASSERT_EQ(journaled(tree, args).status, 0);
    ASSERT_EQ(undo(tree).status, 0);
    const std::string journalPath = tree.path(journalName);
    std::string text = read_file(journalPath);
    ASSERT_EQ(journal::decode(lines_of(text).back())->kind, journal::RecordKind::UndoEnd);
    write_journal(journalPath, text.substr(0, text.rfind('\n', text.size() - 2) + 1));

    RunResult again = undo(tree);
    EXPECT_EQ(again.status, c.status) << again.out;
    const std::string to = tree.path(c.to), from = tree.path("c/A.DAT");
    const std::string line = "(line " + c.endLine + ").\n";
    EXPECT_EQ(again.out,
              c.status == 0
                  ? "Already taken back: " + to + " is back at " + from +
                        ", renamed by an undo that was stopped before it could journal it " + line
                  : "Left alone: an undo was stopped while it took back line " + c.endLine +
                        "; check " + to + " and " + from +
                        " (a file it had set aside beside them goes back under its name once "
                        "its process is gone).\nLeft alone: " +
                        to + " is not there any more " + line);
    EXPECT_EQ(differences(timed_files(tree), before), "");
    if (c.status != 0) continue;
    RunResult third = undo(tree);
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.out, "Nothing left to take back in " + journalPath + ".\n");
  }
}

TEST(JournalEndToEnd, UndoLeavesAloneWhatChangedSinceAndNeverReplaces) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  tree.file("c/B.DAT", "beta");
  tree.file("c/C.DAT", "gamma");
  tree.file("c/D.DAT", "delta");
  ASSERT_EQ(journaled(tree, {"*.DAT", "-s"}).status, 0);
  write_file(tree.path("c/A.000"), "alpha");  // the same bytes, written again
  tree.file("c/B.DAT", "intruder");           // the old name taken
  fs::remove(tree.path("c/D.003"));           // gone
  auto changed = timed_files(tree);

  RunResult back = undo(tree);
  const std::string c = tree.path("c") + "/";
  EXPECT_EQ(back.out, "Left alone: " + c + "D.003 is not there any more (line 9).\n" + "Renamed " +
                          c + "C.002 back to " + c + "C.DAT\n" + "Left alone: " + c +
                          "B.001 cannot go back to " + c + "B.DAT, which is taken (line 5).\n" +
                          "Left alone: " + c +
                          "A.000 is not the file the run made, it changed since (line 3).\n");
  EXPECT_EQ(back.status, 1);
  changed.erase("c/C.002");
  auto after = timed_files(tree);
  after.erase("c/C.DAT");
  EXPECT_EQ(after, changed);
  EXPECT_EQ(tree.read("c/C.DAT"), "gamma");

  // A second undo takes nothing back twice and still replaces nothing.
  auto once = timed_files(tree);
  RunResult again = undo(tree);
  EXPECT_EQ(again.out.find("Renamed"), std::string::npos) << again.out;
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(timed_files(tree), once);
}

// An impostor at the new name, of the same size and modification time as the
// file the run made: only the file's identity tells it, and the undo leaves
// it where it is.
TEST(JournalEndToEnd, UndoLeavesAnImpostorOfTheSameSizeAndTimeAlone) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  ASSERT_EQ(journaled(tree, {"A.DAT", "-s"}).status, 0);
  struct stat made {};
  ASSERT_EQ(stat(tree.path("c/A.000").c_str(), &made), 0);
  // Made while the run's file still holds its inode, so that it gets another.
  write_file(tree.path("c/IMPOSTOR"), "ALPHA");
  const struct timespec times[2] = {made.st_atim, made.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("c/IMPOSTOR").c_str(), times, 0), 0);
  fs::rename(tree.path("c/IMPOSTOR"), tree.path("c/A.000"));
  auto planted = timed_files(tree);

  RunResult back = undo(tree);
  EXPECT_EQ(back.out, "Left alone: " + tree.path("c") +
                          "/A.000 is not the file the run made, it changed since (line 3).\n");
  EXPECT_EQ(back.status, 1);
  EXPECT_EQ(timed_files(tree), planted);
  EXPECT_EQ(tree.read("c/A.000"), "ALPHA");
}

TEST(JournalEndToEnd, BadJournalsGetAClearMessageAndTouchNothing) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::function<std::string(const std::string& journal)> damage;  // the journal as it is then
    std::string message;  // the first line the undo prints, %s for the journal's path
    std::vector<std::string> stillRenamed;
    int status = 1;
  };
  const Case cases[] = {
      {"a file that is no journal",
       [](const std::string&) { return std::string("hello\n"); },
       "%s is not a journal (its first line is no journal header): nothing was changed.",
       {"c/A.000", "c/B.001"}},
      {"an empty file",
       [](const std::string&) { return std::string(); },
       "%s is not a journal (its first line is no journal header): nothing was changed.",
       {"c/A.000", "c/B.001"}},
      // B's Begin names the file by its facts, and B.001 is still that file:
      // the rename is taken back as one its run was stopped in.
      {"the last record cut off in its middle",
       [](const std::string& j) { return j.substr(0, j.size() - 20); },
       "Line 5 of the journal is cut off: whatever it was about is left alone.",
       {}},
      {"a line in the middle that is no record",
       [](const std::string& j) {
         std::size_t third = j.find('\n', j.find('\n', j.find('\n') + 1) + 1);
         return j.substr(0, third + 1) + "{\"record\":\"end\",\"outcome\":\"done\"}\n" +
                j.substr(third + 1);
       },
       "Line 4 of the journal is no record: whatever it was about is left alone.",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.DAT", "alpha");
    tree.file("c/B.DAT", "beta");
    ASSERT_EQ(journaled(tree, {"*.DAT", "-s"}).status, 0);
    write_file(tree.path(journalName), c.damage(read_file(tree.path(journalName))));
    auto before = timed_files(tree);
    RunResult back = undo(tree);
    std::string message = c.message;
    if (auto at = message.find("%s"); at != std::string::npos)
      message.replace(at, 2, tree.path(journalName));
    EXPECT_EQ(lines_of(back.out).at(0), message);
    EXPECT_EQ(back.status, c.status);
    for (const auto& name : c.stillRenamed) EXPECT_EQ(before.at(name), timed_files(tree).at(name));
  }
  Tree tree;
  RunResult missing = undo(tree);
  EXPECT_EQ(missing.out,
            "The journal " + tree.path(journalName) + " cannot be read: nothing was changed.\n");
  EXPECT_EQ(missing.status, 1);
}

TEST(JournalEndToEnd, NeverAppendsToAFileThatIsNoJournal) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/A.DAT", "alpha");
  write_file(tree.path(journalName), "my notes\n");
  RunResult r = journaled(tree, {"A.DAT", "-s"});
  EXPECT_EQ(r.out, tree.path(journalName) +
                       " is not a journal (its first line is no journal header): nothing was "
                       "changed.\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(tree.path(journalName)), "my notes\n");
  EXPECT_TRUE(tree.exists("c/A.DAT"));
}

// Each reason a run cannot keep its journal gets its own line, and the run
// then touches nothing.
TEST(JournalEndToEnd, AJournalThatCannotBeKeptSaysWhyAndNothingMoves) {
  VORNIKAT_REQUIRE_POSIX_HOST("plants a symbolic link");
  struct Case {
    const char* description;
    std::function<void(const Tree&)> plant;
    std::string journal;  // below the tree's root
    std::string why;      // after "The journal <path>"
  };
  const Case cases[] = {
      {"in a folder that does not exist", [](const Tree&) {}, "none/run.jsonl",
       " is in a folder that does not exist or cannot be opened: nothing was changed."},
      {"a link to a journal",
       [](const Tree& t) {
         write_journal(t.path("real.jsonl"), journal::header_line());
         t.symlink("run.jsonl", t.path("real.jsonl"));
       },
       "run.jsonl",
       " cannot be opened for writing (it may not be written, or it is a link, which is never "
       "written through): nothing was changed."},
      {"a folder", [](const Tree& t) { t.directory("run.jsonl"); }, "run.jsonl",
       " is no regular file (a folder, a device or a broken link): nothing was changed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.DAT", "alpha");
    c.plant(tree);
    auto before = tree.snapshot();
    RunResult r = tree.run({.args = {"A.DAT", "-s", "--journal", tree.path(c.journal)}});
    EXPECT_EQ(r.out, "The journal " + tree.path(c.journal) + c.why + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(tree.snapshot(), before);
  }
}

// The default drive C is the host root, which holds other file systems: a
// rename the host refuses as crossing them is carried out as a move, and the
// preview, the journal and the undo all take it for the move it becomes.
TEST(JournalEndToEnd, ARenameAcrossFileSystemsIsPreviewedJournalledAndUndoneAsAMove) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  tree.file("c/THIS.DAT", "this\n");
  fs::last_write_time(tree.path("c/THIS.DAT"),
                      fs::file_time_type::clock::now() - std::chrono::hours(30));
  std::string name = "VJ" + std::to_string(getpid() % 100000);
  std::string other = "/dev/shm/" + name;
  struct stat treeStat {
  }, shmStat{};
  if (stat(tree.root().c_str(), &treeStat) != 0 || stat("/dev/shm", &shmStat) != 0 ||
      treeStat.st_dev == shmStat.st_dev || mkdir(other.c_str(), 0755) != 0)
    GTEST_SKIP() << "no other file system at /dev/shm to move to";
  auto before = timed_files(tree);
  // The undo under the same drives as the run: drive C the host root.
  auto run = [&](const std::string& option) {
    RunSpec spec{.args = {"THIS.DAT", "-s", "-p:\\DEV\\SHM\\" + name, option}};
    if (option.starts_with("--undo")) spec.args = {option};
    spec.env["VORNIKAT_DRIVE_C"] = std::nullopt;
    spec.cwd = tree.path("c");
    return tree.run(spec);
  };
  RunResult preview = run("--preview");
  bool previewLeftNothing = fs::is_empty(other);
  RunResult journalled = run("--journal=" + tree.path(journalName));
  bool moved = fs::exists(other + "/THIS.000");
  std::string journalText = read_file(tree.path(journalName));
  RunResult back = run("--undo=" + tree.path(journalName));
  bool otherEmptied = fs::is_empty(other);
  fs::remove_all(other);

  EXPECT_EQ(preview.out, "Would move THIS.DAT to \\DEV\\SHM\\" + name + "\\THIS.000\n");
  EXPECT_TRUE(previewLeftNothing);
  EXPECT_EQ(journalled.status, 0) << journalled.out;
  EXPECT_TRUE(moved);
  auto records = lines_of(journalText);
  ASSERT_EQ(records.size(), 4u) << journalText;
  auto copied = journal::decode(records[2]);
  ASSERT_TRUE(copied) << records[2];
  EXPECT_EQ(copied->kind, journal::RecordKind::Copied);
  auto end = journal::decode(records[3]);
  ASSERT_TRUE(end) << records[3];
  EXPECT_EQ(end->kind, journal::RecordKind::End);
  EXPECT_EQ(end->method, "move");
  EXPECT_EQ(end->outcome, journal::Outcome::Done);
  EXPECT_EQ(end->to, other + "/THIS.000");
  EXPECT_EQ(back.status, 0) << back.out;
  EXPECT_EQ(back.out, "Moved " + other + "/THIS.000 back to " + tree.path("c/THIS.DAT") + "\n");
  EXPECT_TRUE(otherEmptied);
  EXPECT_EQ(timed_files(tree), before) << differences(timed_files(tree), before);
}

// A journal of one finished transfer, as someone who can edit it and stat the
// file at `to` would write it.
std::string forged_journal(const std::string& method, const std::string& from,
                           const std::string& to) {
  journal::Record begin;
  begin.run = "f0f0";
  begin.sequence = 1;
  begin.method = method;
  begin.from = from;
  begin.to = to;
  journal::Record end = begin;
  end.kind = journal::RecordKind::End;
  struct stat info {};
  if (stat(to.c_str(), &info) == 0) {
    end.size = static_cast<std::uint64_t>(info.st_size);
    end.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    end.device = info.st_dev;
    end.identity = info.st_ino;
  }
  return journal::header_line() + journal::encode(begin) + journal::encode(end);
}

// Paths a record may hold that lie outside the drives, or that the host
// would read otherwise than the line shows: the undo moves nothing.
TEST(JournalEndToEnd, AnEditedJournalMovesNothingOutsideTheDrives) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    const char* method;
    std::string from;  // below the tree's root
    std::string to;
    std::string why;  // how the undo's line ends, after the path it names
  };
  const std::string nul("c/A\0/../../attacker/STOLEN.TXT", 31);
  const Case cases[] = {
      {"the old name climbs out of drive C", "rename", "c/../attacker/STOLEN.TXT",
       "other/SECRET.TXT", " is no path a run writes"},
      {"the old name climbs out, a move", "move", "c/../attacker/STOLEN.TXT", "other/SECRET.TXT",
       " is no path a run writes"},
      {"the new name lies on no drive", "move", "c/STOLEN.TXT", "other/SECRET.TXT",
       " lies on no drive mapped now"},
      {"the new name climbs out of drive D", "rename", "c/STOLEN.TXT", "d/../other/SECRET.TXT",
       " is no path a run writes"},
      {"a NUL in the old name", "rename", nul, "d/SECRET.TXT", " is no path a run writes"},
      {"a relative path", "rename", "", "d/SECRET.TXT", " is no path a run writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("other/SECRET.TXT", "another user's");
    tree.file("d/SECRET.TXT", "another user's");
    tree.directory("attacker");
    std::string from = c.from.empty() ? "STOLEN.TXT" : tree.root() + "/" + c.from;
    write_journal(tree.path(journalName), forged_journal(c.method, from, tree.root() + "/" + c.to));
    auto before = timed_files(tree);
    RunResult back = undo(tree);
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.out.rfind("Left alone: ", 0), 0u) << back.out;
    EXPECT_NE(back.out.find(c.why), std::string::npos) << back.out;
    EXPECT_EQ(back.out.find('\0'), std::string::npos);
    EXPECT_EQ(differences(timed_files(tree), before), "");
  }
}

// After the run, the folder a file came from is swapped for a link to a
// folder outside the drives: the undo reaches no folder through a link, and
// the file stays at its new name inside the drive.
TEST(JournalEndToEnd, AFolderSwappedForALinkKeepsTheUndoInsideTheDrive) {
  VORNIKAT_REQUIRE_POSIX_HOST("plants a symbolic link");
  struct Case {
    const char* description;
    const char* destination;
    const char* newName;
    const char* endLine;  // a move's copy is recorded on the line before
  };
  const Case cases[] = {
      {"a rename into another folder", "-p:C:\\OUT", "c/OUT/A.000", "3"},
      {"a move to another drive", "-p:D:\\OUT", "d/OUT/A.000", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/IN/A.DAT", "alpha");
    tree.directory("c/OUT");
    tree.directory("d/OUT");
    tree.directory("outside");
    RunResult run =
        tree.run({.args = {"A.DAT", "-s", c.destination, "--journal=" + tree.path(journalName)},
                  .cwd = "c/IN"});
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(tree.exists(c.newName));
    fs::remove(tree.path("c/IN"));
    tree.symlink("c/IN", tree.path("outside"));
    auto before = timed_files(tree);
    RunResult back = undo(tree);
    EXPECT_EQ(back.status, 1);
    EXPECT_EQ(back.out, "Left alone: the folder of " + tree.path("c/IN/A.DAT") +
                            " is missing or reached only through a link (line " + c.endLine +
                            ").\n");
    EXPECT_EQ(differences(timed_files(tree), before), "");
    EXPECT_TRUE(fs::is_empty(tree.path("outside")));
  }
}

// The journal among the files the run walks: it is no file of the run, stays
// where it is with every record, and the undo takes the run back from it.
TEST(JournalEndToEnd, AJournalAmongTheWalkedFilesStaysAndUndoesTheRun) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  struct Case {
    const char* description;
    std::vector<std::string> args;
    std::vector<std::string> inC;  // what the run leaves in drive C
    std::size_t records;           // a move's copy is recorded too
  };
  const Case cases[] = {
      {"renames", {"*.LOG", "-s"}, {"A.000", "B.001", "RUN.LOG"}, 5},
      {"moves", {"*.LOG", "-s", "-p:D:\\OUT"}, {"RUN.LOG"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Tree tree;
    tree.file("c/A.LOG", "alpha");
    tree.file("c/B.LOG", "beta");
    tree.directory("d/OUT");
    const std::string journalPath = tree.path("c/RUN.LOG");
    write_journal(journalPath, journal::header_line());
    auto before = timed_files(tree);
    before.erase("c/RUN.LOG");
    std::vector<std::string> args = c.args;
    args.push_back("--journal=" + journalPath);
    RunResult run = tree.run({.args = args});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(tree.list("c"), c.inC);
    auto records = lines_of(read_file(journalPath));
    EXPECT_EQ(records.size(), c.records);
    RunResult back = tree.run({.args = {"--undo=" + journalPath}});
    EXPECT_EQ(back.status, 0) << back.out;
    EXPECT_EQ(lines_of(back.out).size(), 2u) << back.out;
    auto after = timed_files(tree);
    after.erase("c/RUN.LOG");
    EXPECT_EQ(differences(after, before), "");
  }
}

// Two runs appending to one journal at once: their records interleave, the
// Begin of one run followed by the other's. The undo pairs each record with
// its own run's and takes both runs back completely.
TEST(JournalEndToEnd, TwoRunsInterleavedInOneJournalAreBothTakenBack) {
  VORNIKAT_REQUIRE_POSIX_HOST(posixOnly);
  Tree tree;
  for (int i = 0; i < 20; ++i) {
    tree.file("c/P/F" + std::to_string(i) + ".DAT", "p" + std::to_string(i));
    tree.file("c/Q/G" + std::to_string(i) + ".DAT", "q" + std::to_string(i));
  }
  auto before = timed_files(tree);
  std::vector<std::string> runs[2];
  for (int k = 0; k < 2; ++k) {
    std::string own = tree.path(k == 0 ? "p.jsonl" : "q.jsonl");
    RunResult run =
        tree.run({.args = {"*.DAT", "-s", "--journal=" + own}, .cwd = k == 0 ? "c/P" : "c/Q"});
    ASSERT_EQ(run.status, 0) << run.out;
    runs[k] = lines_of(read_file(own));
    runs[k].erase(runs[k].begin());
    fs::remove(own);
  }
  ASSERT_EQ(runs[0].size(), 40u);
  ASSERT_EQ(runs[1].size(), 40u);
  // One record of each in turn: every Begin is followed by the other run's record.
  std::string both = journal::header_line();
  for (std::size_t i = 0; i < runs[0].size(); ++i) both += runs[0][i] + "\n" + runs[1][i] + "\n";
  write_journal(tree.path(journalName), both);

  RunResult back = undo(tree);
  EXPECT_EQ(back.status, 0) << back.out;
  EXPECT_EQ(lines_of(back.out).size(), 40u);
  EXPECT_EQ(differences(timed_files(tree), before), "");
}

// Two real runs started at once with one journal, which neither finds there:
// one renames its folder's files, the other moves its own to another drive.
// The journal gets one header, every line after it is a whole record, each
// run's records are all there (a Begin and an End for each file, a Copied
// for each move), and one undo takes both runs back completely.
TEST(JournalEndToEnd, TwoRunsAtOnceAppendingToOneJournalAreBothTakenBack) {
  VORNIKAT_REQUIRE_POSIX_HOST("starts both runs from a POSIX shell");
  constexpr int filesPerRun = 300;
  Tree tree;
  for (int i = 0; i < filesPerRun; ++i) {
    std::string number = std::to_string(1000 + i).substr(1);
    tree.file("c/P/F" + number + ".DAT", "p" + number);
    tree.file("c/Q/G" + number + ".DAT", "q" + number);
  }
  tree.directory("d/OUT");
  auto before = timed_files(tree);
  const std::string program = VORNIKAT_BINARY, journal = tree.path(journalName);
  const std::string script = "cd P && '" + program + "' '*.DAT' -s '--journal=" + journal +
                             "' & cd Q && '" + program +
                             "' '*.DAT' -s '-p:D:\\OUT' '--journal=" + journal + "' & wait";
  RunResult runs =
      tree.run({.args = {"-c", script}, .binary = "/bin/sh", .timeout = std::chrono::seconds(120)});
  ASSERT_EQ(runs.status, 0) << runs.out << runs.err;
  EXPECT_EQ(runs.out.find("E0"), std::string::npos) << runs.out;

  auto lines = lines_of(read_file(journal));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front() + "\n", journal::header_line());
  struct Counts {
    int begins = 0, copies = 0, ends = 0;
  };
  std::map<std::string, Counts> byRun;
  std::map<std::string, std::string> methodOf;
  int turns = 0;
  std::string last;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto record = journal::decode(lines[i]);
    ASSERT_TRUE(record) << "line " << i + 1 << " is no whole record: " << lines[i];
    Counts& counts = byRun[record->run];
    if (record->kind == journal::RecordKind::Begin) ++counts.begins;
    if (record->kind == journal::RecordKind::Copied) ++counts.copies;
    if (record->kind == journal::RecordKind::End) {
      ++counts.ends;
      EXPECT_EQ(record->outcome, journal::Outcome::Done) << lines[i];
    }
    methodOf[record->run] = record->method;
    turns += !last.empty() && last != record->run ? 1 : 0;
    last = record->run;
  }
  ASSERT_EQ(byRun.size(), 2u);
  for (const auto& [run, counts] : byRun) {
    SCOPED_TRACE(methodOf[run]);
    EXPECT_EQ(counts.begins, filesPerRun);
    EXPECT_EQ(counts.ends, filesPerRun);
    EXPECT_EQ(counts.copies, methodOf[run] == "move" ? filesPerRun : 0);
  }
  EXPECT_GT(turns, 1) << "the two runs did not write at the same time";

  RunResult back = undo(tree);
  EXPECT_EQ(back.status, 0) << back.out;
  EXPECT_EQ(lines_of(back.out).size(), 2u * filesPerRun);
  EXPECT_EQ(differences(timed_files(tree), before), "");
}

// Two runs started at once onto a journal neither finds: both may find it
// empty, and one header alone goes in, above both runs' records, so that the
// undo reads every line as the journal's. Started again and again, since
// the two find the file empty together only now and then.
TEST(JournalEndToEnd, TwoRunsStartingAJournalAtOnceWriteOneHeader) {
  VORNIKAT_REQUIRE_POSIX_HOST("starts both runs from a POSIX shell");
  Tree tree;
  const std::string program = VORNIKAT_BINARY, journal = tree.path(journalName);
  const std::string script = "cd P && '" + program + "' A.DAT -s '--journal=" + journal +
                             "' & cd Q && '" + program + "' B.DAT -s '--journal=" + journal +
                             "' & wait";
  for (int attempt = 0; attempt < 60; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    fs::remove(journal);
    tree.file("c/P/A.DAT", "alpha");
    tree.file("c/Q/B.DAT", "beta");
    auto before = timed_files(tree);
    RunResult runs = tree.run({.args = {"-c", script}, .binary = "/bin/sh"});
    ASSERT_EQ(runs.status, 0) << runs.out << runs.err;
    auto lines = lines_of(read_file(journal));
    ASSERT_EQ(lines.size(), 5u) << read_file(journal);
    EXPECT_EQ(lines.front() + "\n", journal::header_line());
    for (std::size_t i = 1; i < lines.size(); ++i)
      ASSERT_TRUE(journal::decode(lines[i])) << "line " << i + 1 << ": " << lines[i];
    RunResult back = undo(tree);
    ASSERT_EQ(back.status, 0) << back.out;
    ASSERT_EQ(differences(timed_files(tree), before), "");
  }
}

}  // namespace
}  // namespace e2e
