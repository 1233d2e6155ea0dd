// The DOS services over the in-memory host: what only the fake can show (the
// calls made, coarse stamps, a scripted interpreter). The rules of the view
// are tested against both hosts in dos_services_test.cpp.
#include "platform/host_dos/host_dos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/dos/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/fake/fake_host.h"
#include "platform/host/fingerprint.h"

namespace platform {
namespace {

struct Fixture {
  FakeHost host;
  StringOutput out;
  HostDos dos{host, out};

  std::vector<std::string> walk(const std::string& pattern) {
    std::vector<std::string> names;
    SearchRecord record;
    for (int r = dos.find_first(pattern, record); r == 0; r = dos.find_next(record))
      names.push_back(record.name);
    return names;
  }
};

using Names = std::vector<std::string>;

TEST(DosWalk, SeesAChangeWithinTheSameTick) {
  Fixture f;
  f.host.tick = 1000;
  f.host.add_file("/c/A.DAT");
  f.host.add_file("/c/B.DAT");
  SearchRecord record;
  ASSERT_EQ(f.dos.find_first("*.DAT", record), 0);
  f.host.add_file("/c/C.DAT");  // same tick: the stamp does not move
  ASSERT_EQ(f.dos.find_next(record), 0);
  ASSERT_EQ(f.dos.find_next(record), 0);
  EXPECT_EQ(record.name, "C.DAT");
}

TEST(DosWalk, LooksAtTheLiveDirectoryOnlyWhenItChanged) {
  Fixture f;
  for (int i = 0; i < 50; ++i) f.host.add_file("/c/F" + std::to_string(i) + ".DAT");
  f.host.advance_clock(10);
  ASSERT_EQ(f.dos.exists("F1.DAT"), 0);
  f.host.calls.clear();
  for (int i = 0; i < 50; ++i) EXPECT_EQ(f.dos.exists("F" + std::to_string(i) + ".DAT"), 0);
  for (const auto& call : f.host.calls) EXPECT_EQ(call, "stat /c");
}

TEST(DosWalk, OwnChangesKeepTheIndexWithoutAListingWithinATick) {
  Fixture f;
  f.host.tick = 1000000;
  for (int i = 0; i < 10; ++i) f.host.add_file("/c/F" + std::to_string(i) + ".DAT");
  f.host.advance_clock(2000000);
  ASSERT_EQ(f.dos.exists("F1.DAT"), 0);
  f.host.calls.clear();
  ASSERT_EQ(f.dos.rename("F1.DAT", "G1.DAT"), 0);
  EXPECT_EQ(f.dos.exists("G1.DAT"), 0);
  EXPECT_EQ(f.dos.exists("F1.DAT"), -1);
  for (const auto& call : f.host.calls) EXPECT_NE(call.rfind("list", 0), 0u) << call;
  f.host.advance_clock(2000000);
  f.host.add_file("/c/LATE.DAT");  // hidden by the coarse stamp? no: a tick passed
  EXPECT_EQ(f.dos.exists("LATE.DAT"), 0);
}

// After our own rename the table is believed for one tick without a listing;
// a file someone else adds in that same tick shares the stamp of our change,
// so the table is listed again once the tick is over, and the file is seen.
TEST(DosWalk, AForeignChangeInTheTickOfOurOwnIsSeenOnceTheTickIsOver) {
  Fixture f;
  f.host.tick = 1000000;
  f.host.add_file("/c/A.DAT");
  f.host.advance_clock(2000000);
  ASSERT_EQ(f.dos.exists("A.DAT"), 0);  // listed a tick after the last change: trusted
  ASSERT_EQ(f.dos.rename("A.DAT", "B.DAT"), 0);
  f.host.add_file("/c/FOREIGN.DAT");  // another process, within the tick of the rename
  ASSERT_EQ(f.dos.exists("B.DAT"), 0);
  f.host.advance_clock(2000000);
  EXPECT_EQ(f.dos.exists("FOREIGN.DAT"), 0);
  EXPECT_EQ(f.walk("*.DAT"), (Names{"B.DAT", "FOREIGN.DAT"}));
}

// A run that starts right after someone else changed the directory: its own
// renames do not list the directory again for each file.
TEST(DosWalk, OwnChangesRightAfterAForeignChangeDoNotListForEachFile) {
  Fixture f;
  f.host.tick = 1000000;
  for (int i = 0; i < 50; ++i) f.host.add_file("/c/F" + std::to_string(i) + ".DAT");
  ASSERT_EQ(f.dos.exists("F0.DAT"), 0);  // too soon after the change to trust
  f.host.calls.clear();
  for (int i = 0; i < 50; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(f.dos.exists("G" + n + ".DAT"), -1);
    ASSERT_EQ(f.dos.rename("F" + n + ".DAT", "G" + n + ".DAT"), 0);
  }
  // Listed at each look until the first rename, since a change by someone
  // else may still share the stamp; after it, the stamp is our own.
  int listings = 0;
  for (const auto& call : f.host.calls) listings += call.rfind("list", 0) == 0;
  EXPECT_LE(listings, 3);
  EXPECT_EQ(f.walk("*.DAT").size(), 50u);
}

// However deep the working directory lies, a service opens it in one call
// from the drive's root, and the folders on the way are not opened apart.
TEST(DosWalk, AFolderDeepBelowTheRootIsOpenedInOneCallPerService) {
  Fixture f;
  for (const char* dir : {"/c/a", "/c/a/b", "/c/a/b/c"}) f.host.add_directory(dir);
  for (int i = 0; i < 5; ++i) f.host.add_file("/c/a/b/c/F" + std::to_string(i) + ".DAT");
  f.host.set_working_directory("/c/a/b/c");
  f.host.advance_clock(10);
  ASSERT_EQ(f.dos.exists("F0.DAT"), 0);
  f.host.calls.clear();
  for (int i = 0; i < 5; ++i) {
    std::string n = std::to_string(i);
    ASSERT_EQ(f.dos.rename("F" + n + ".DAT", "G" + n + ".DAT"), 0);
  }
  Names opens;
  for (const auto& call : f.host.calls)
    if (call.rfind("open", 0) == 0) opens.push_back(call);
  EXPECT_EQ(opens, Names(5, "open /c/a/b/c"));
  EXPECT_EQ(f.walk("G*.DAT").size(), 5u);
}

TEST(DosInterpreter, HandsOnTheTextWholeAndFindsTheInterpreter) {
  Fixture f;
  std::vector<std::string> ran;
  f.host.onRun = [&](const std::string& path, const std::vector<std::string>& args) {
    ran.push_back(path + "|" + args.at(0) + "|" + args.at(1));
    f.host.add_file("/c/COPY.OUT");
    return 0;
  };
  EXPECT_EQ(f.dos.run_interpreter("DIR"), -1);  // nothing runnable anywhere
  f.host.set_runnable("/bin/command.com");
  EXPECT_EQ(f.dos.exists("COPY.OUT"), -1);
  f.out.write("before");
  // The length limit is the copy command's, measured before quoting: the
  // layer hands on a quoted text longer than 121 characters whole.
  EXPECT_EQ(f.dos.run_interpreter(std::string(125, 'x')), 0);
  EXPECT_EQ(ran.back(), "/bin/command.com|/c|" + std::string(125, 'x'));
  EXPECT_EQ(f.dos.exists("COPY.OUT"), 0);  // the index is brought up to date
}

// Searched for once a run: the interpreter found for the first COPY runs
// every later one, whatever the environment says meanwhile.
TEST(DosInterpreter, IsSearchedForOncePerRun) {
  Fixture f;
  std::vector<std::string> ran;
  f.host.onRun = [&](const std::string& path, const std::vector<std::string>&) {
    ran.push_back(path);
    return 0;
  };
  f.host.set_runnable("/bin/one");
  f.host.set_runnable("/bin/two");
  f.host.set_environment("COMSPEC", "/bin/one");
  ASSERT_EQ(f.dos.run_interpreter("COPY A B"), 0);
  f.host.set_environment("COMSPEC", "/bin/two");
  ASSERT_EQ(f.dos.run_interpreter("COPY A B"), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"/bin/one", "/bin/one"}));
}

// The working directory is /c and the program's folder /opt/v/bin. Each case
// makes some places hold a runnable interpreter and names the one that runs.
TEST(DosInterpreter,
     SearchesComspecThenAbsolutePathEntriesThenTheProgramsOwnNeverTheWorkingDirectory) {
  struct Case {
    const char* description;
    std::optional<std::string> comspec;
    std::optional<std::string> path;
    std::vector<std::string> runnable;
    std::optional<std::string> expected;
  };
  const std::string installed = "/opt/v/bin/../libexec/vornikat/command.com";
  const Case cases[] = {
      {"COMSPEC first",
       "/opt/shell",
       "/usr/bin",
       {"/opt/shell", "/usr/bin/command.com"},
       "/opt/shell"},
      {"COMSPEC naming nothing runnable: PATH",
       "/missing/shell",
       "/usr/bin",
       {"/usr/bin/command.com"},
       "/usr/bin/command.com"},
      {"a relative COMSPEC would name a file in the working directory",
       "command.com",
       "/usr/bin",
       {"command.com", "/c/command.com", "/usr/bin/command.com"},
       "/usr/bin/command.com"},
      {"PATH in its order, the upper-case name too",
       std::nullopt,
       "/nowhere:/sbin:/usr/bin",
       {"/sbin/COMMAND.COM", "/usr/bin/command.com"},
       "/sbin/COMMAND.COM"},
      {"the working directory is not searched",
       std::nullopt,
       "/usr/bin",
       {"/c/command.com", "/usr/bin/command.com"},
       "/usr/bin/command.com"},
      {"empty PATH entries are skipped",
       std::nullopt,
       ":/usr/bin::",
       {"/c/command.com", "command.com", "/usr/bin/command.com"},
       "/usr/bin/command.com"},
      {"relative PATH entries are skipped",
       std::nullopt,
       ".:bin:./c:/usr/bin",
       {"./command.com", "bin/command.com", "./c/command.com", "/usr/bin/command.com"},
       "/usr/bin/command.com"},
      {"beside the program after PATH",
       std::nullopt,
       "/nowhere",
       {"/opt/v/bin/command.com", installed},
       "/opt/v/bin/command.com"},
      {"the installed program's own folder last",
       std::nullopt,
       std::nullopt,
       {installed, "/c/command.com"},
       installed},
      {"a planted one alone is never run",
       std::nullopt,
       ":.:c",
       {"/c/command.com", "/c/COMMAND.COM", "command.com", "./command.com", "c/command.com"},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.set_program_directory("/opt/v/bin");
    if (c.comspec) f.host.set_environment("COMSPEC", *c.comspec);
    if (c.path) f.host.set_environment("PATH", *c.path);
    for (const auto& program : c.runnable) f.host.set_runnable(program);
    std::string ran;
    f.host.onRun = [&](const std::string& program, const std::vector<std::string>&) {
      ran = program;
      return 0;
    };
    EXPECT_EQ(f.dos.run_interpreter("DIR"), c.expected ? 0 : -1);
    EXPECT_EQ(ran, c.expected.value_or(""));
  }
}

TEST(DosInterpreter, AfterItRunsOnlyDirectoriesItMayHaveChangedUnseenAreListedAgain) {
  Fixture f;
  f.host.tick = 1000;
  f.host.add_file("/c/A.TXT");
  f.host.map_drive('D', "/d");
  f.host.add_file("/d/BIG.TXT");
  f.host.set_runnable("/bin/command.com");
  f.host.onRun = [&](const std::string&, const std::vector<std::string>&) {
    f.host.add_file("/c/COPY.TXT");  // within the tick of the rename below
    return 0;
  };
  f.host.advance_clock(5000);
  ASSERT_EQ(f.dos.exists("D:\\BIG.TXT"), 0);  // listed a tick after its last change
  ASSERT_EQ(f.dos.exists("A.TXT"), 0);
  ASSERT_EQ(f.dos.rename("A.TXT", "B.TXT"), 0);
  ASSERT_EQ(f.dos.run_interpreter("COPY D:\\BIG.TXT COPY.TXT"), 0);
  f.host.calls.clear();
  EXPECT_EQ(f.dos.exists("D:\\BIG.TXT"), 0);
  EXPECT_EQ(f.host.calls, (std::vector<std::string>{"stat /d"}));
  EXPECT_EQ(f.dos.exists("COPY.TXT"), 0);  // same stamp as the rename: seen by a listing
  EXPECT_EQ(f.dos.exists("B.TXT"), 0);
}

TEST(DosInterpreter, FlushesOutputBeforeItStarts) {
  struct Recorder : Output {
    std::string text;
    void emit(std::string_view t) override { text.append(t); }
  } out;
  FakeHost host;
  HostDos dos(host, out);
  host.set_runnable("/bin/command.com");
  std::string seenAtRun;
  host.onRun = [&](const std::string&, const std::vector<std::string>&) {
    seenAtRun = out.text;
    return 0;
  };
  out.write("line\n");
  dos.run_interpreter("COPY A B");
  EXPECT_EQ(seenAtRun, "line\n");
}

TEST(DosInterpreter, CarriesOutOnlyItsOwnBuildInProcess) {
  struct Case {
    const char* description;
    const char* interpreterBytes;
    bool inProcess;
  } cases[] = {
      {"the very build: in-process", "our build", true},
      {"another build under the same name: its process", "our build!", false},
      {"a file of another program: its process", "other", false},
  };
  Fingerprint ours;
  ours.add("our build");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.add_file("/bin/command.com", c.interpreterBytes);
    f.host.set_runnable("/bin/command.com");
    f.host.onRun = [](const std::string&, const std::vector<std::string>&) { return 3; };
    std::vector<std::string> seen;
    f.dos.carry_out_in_process(
        {ours.value(), [&](DosServices& child, Output& out, const std::vector<std::string>& args) {
           seen = args;
           out.write("copied\n");
           return child.current_drive() == 3 ? 0 : 1;
         }});
    f.out.write("before\n");
    int status = f.dos.run_interpreter("COPY A.DAT B.DAT");
    bool started = std::any_of(f.host.calls.begin(), f.host.calls.end(),
                               [](const std::string& call) { return call.rfind("run ", 0) == 0; });
    EXPECT_EQ(started, !c.inProcess);
    EXPECT_EQ(status, c.inProcess ? 0 : -1);
    using Args = std::vector<std::string>;
    EXPECT_EQ(seen, (c.inProcess ? Args{"/c", "COPY A.DAT B.DAT"} : Args{}));
    EXPECT_EQ(f.out.text(), c.inProcess ? "before\ncopied\n" : "before\n");
  }
}

// Our own interpreter, carried out in-process, copies through these very
// services: its lookups ask the tables the layer holds, so a copy into a
// listed folder lists nothing, however many names the folder holds.
TEST(DosInterpreter, OwnCopiesInProcessAskTheTablesInsteadOfListing) {
  Fixture f;
  f.host.tick = 1000000;
  for (int i = 0; i < 30; ++i) f.host.add_file("/c/DOCUMENT." + std::to_string(100 + i));
  f.host.add_file("/bin/command.com", "our build");
  f.host.set_runnable("/bin/command.com");
  Fingerprint ours;
  ours.add("our build");
  f.dos.carry_out_in_process(
      {ours.value(), [](DosServices& child, Output&, const std::vector<std::string>& args) {
         auto space = args.at(1).find(' ', 5);
         std::string from = args[1].substr(5, space - 5), to = args[1].substr(space + 1);
         return child.copy_file(from, to).outcome == CopyOutcome::Copied ? 0 : 1;
       }});
  f.host.advance_clock(2000000);
  ASSERT_EQ(f.walk("DOCUMENT.*").size(), 30u);
  f.host.calls.clear();
  for (int i = 0; i < 30; ++i) {
    std::string from = "DOCUMENT." + std::to_string(100 + i), to = "COPYMADE." + std::to_string(i);
    ASSERT_EQ(f.dos.exists(to), -1);
    ASSERT_EQ(f.dos.run_interpreter("COPY " + from + " " + to), 0);
    ASSERT_EQ(f.dos.exists(to), 0);
    EXPECT_EQ(f.dos.run_interpreter("COPY " + from + " " + to), -1) << "never replaced";
  }
  int listings = 0;
  for (const auto& call : f.host.calls) listings += call.rfind("list", 0) == 0;
  EXPECT_EQ(listings, 0);
  EXPECT_EQ(f.walk("COPYMADE.*").size(), 30u);
}

// A watch that counts the directories it is asked to watch and reports nothing.
struct CountingWatch : DirectoryWatch {
  int watch(int) override { return ++watched; }
  bool take_changes(std::vector<WatchedChange>& changes) override {
    changes.clear();
    return true;
  }
  int watched = 0;
};

// A run of one in-process copy sets no watch (whose close would cost the
// process more than the copy); the second copy of a run does.
TEST(DosInterpreter, OnlyASecondOwnCopyInARunSetsAWatch) {
  struct WatchingHost : FakeHost {
    DirectoryWatch* directory_watch() override { return &counting; }
    CountingWatch counting;
  } host;
  StringOutput out;
  HostDos dos(host, out);
  host.add_file("/c/A.TXT", "a");
  host.add_file("/bin/command.com", "our build");
  host.set_runnable("/bin/command.com");
  Fingerprint ours;
  ours.add("our build");
  dos.carry_out_in_process(
      {ours.value(), [](DosServices& child, Output&, const std::vector<std::string>& args) {
         std::string to = args.at(1).substr(args[1].rfind(' ') + 1);
         return child.copy_file("A.TXT", to).outcome == CopyOutcome::Copied ? 0 : 1;
       }});
  SearchRecord record;
  ASSERT_EQ(dos.find_first("*.TXT", record), 0);  // C:\ listed
  ASSERT_EQ(dos.run_interpreter("COPY A.TXT B.TXT"), 0);
  EXPECT_EQ(host.counting.watched, 0);
  ASSERT_EQ(dos.run_interpreter("COPY A.TXT C.TXT"), 0);
  EXPECT_GT(host.counting.watched, 0);
  EXPECT_EQ(host.content("/c/C.TXT"), "a");
}

TEST(DosCopy, ATypedDriveThatIsNoLetterIsAMissingDrive) {
  for (const char* typed : {"\x81:A.TXT", "1:A.TXT", "?:A.TXT"}) {
    SCOPED_TRACE(typed);
    Fixture f;
    f.host.add_file("/c/A.TXT", "a");
    CopyResult from = f.dos.copy_file(typed, "B.TXT");
    EXPECT_EQ(from.outcome, CopyOutcome::NoDrive);
    EXPECT_EQ(from.subject, std::string(typed).substr(0, 2));
    EXPECT_EQ(f.dos.copy_file("A.TXT", typed).outcome, CopyOutcome::NoDrive);
    EXPECT_FALSE(f.host.has("/c/B.TXT"));
  }
}

TEST(DosRemove, RemovesOnlyTheFileThatWasFound) {
  Fixture f;
  f.host.add_file("/c/A.DAT", "found");
  FileFacts found;
  ASSERT_EQ(f.dos.file_facts("A.DAT", found), 0);
  // Someone else puts another file at the name after it was compared.
  f.host.erase("/c/A.DAT");
  f.host.add_file("/c/A.DAT", "another");
  EXPECT_EQ(f.dos.remove_if_still("A.DAT", found), dos_error::fileNotFound);
  EXPECT_EQ(f.host.content("/c/A.DAT"), "another");
  FileFacts now;
  ASSERT_EQ(f.dos.file_facts("A.DAT", now), 0);
  EXPECT_EQ(f.dos.remove_if_still("A.DAT", now), 0);
  EXPECT_FALSE(f.host.has("/c/A.DAT"));
}

// Another process puts its own file at the name between the look at the
// found file and its removal: that file stays, under its name.
TEST(DosRemove, NeverRemovesAFileThatTookTheNameMeanwhile) {
  const std::string aside = "/c/.vornikat-aside-here-100.A.DAT";
  struct Case {
    const char* description;
    bool withFound;     // remove_if_still with the file as found, else remove
    bool afterTheLook;  // acts just after the stat of A.DAT, else before the aside's removal
    bool writable;      // the file the other process puts there
    int expected;
  } cases[] = {
      {"replaced after the look, found file given", true, true, true, dos_error::fileNotFound},
      {"replaced by a read-only file after the look", false, true, false, dos_error::accessDenied},
      {"a new file once the found file was set aside", true, false, true, 0},
      {"a new file once the named file was set aside", false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.add_file("/c/A.DAT", "found");
    FileFacts found;
    ASSERT_EQ(f.dos.file_facts("A.DAT", found), 0);
    bool looked = false, done = false;
    f.host.beforeCall = [&](const std::string& op, const std::string& at) {
      if (done) return;
      bool now = c.afterTheLook ? looked : op == "remove" && at == aside;
      looked = looked || (op == "stat" && at == "/c/A.DAT");
      if (!now) return;
      done = true;
      f.host.erase("/c/A.DAT");
      f.host.add_file("/c/A.DAT", "another", c.writable);
    };
    EXPECT_EQ(c.withFound ? f.dos.remove_if_still("A.DAT", found) : f.dos.remove("A.DAT"),
              c.expected);
    EXPECT_TRUE(done);
    EXPECT_EQ(f.host.content("/c/A.DAT"), "another");
    EXPECT_FALSE(f.host.has(aside));
    EXPECT_EQ(f.dos.exists("A.DAT"), 0);
  }
}

// A moved source goes only once what stands at its name proves to be the
// copy's file: by its bytes, as a network share's identities prove nothing
// (another client's file may come back under the same node number).
struct CopiedSourceFixture : Fixture {
  CopiedSourceFixture() {
    host.map_drive('D', "/d");
    host.add_file("/c/A.DAT", "original");
    host.add_file("/d/A.000", "original");
    file_facts_ok = dos.file_facts("A.DAT", found) == 0;
  }
  // Runs `act` once, just before the first call of `operation` on `path`.
  void before_first(const std::string& operation, const std::string& path,
                    std::function<void()> act) {
    host.beforeCall = [this, operation, path, act, done = false](const std::string& op,
                                                                 const std::string& at) mutable {
      if (done || op != operation || at != path) return;
      done = true;
      act();
    };
  }
  SourceRemoval remove() {
    return dos.remove_copied_source("A.DAT", "D:\\A.000", &found, keptAt, code, comparison);
  }
  std::vector<std::string> hidden_names() {
    std::vector<std::string> names;
    for (const std::string& name : host.names_in("/c"))
      if (name.starts_with(".")) names.push_back(name);
    return names;
  }
  FileFacts found;
  bool file_facts_ok = false;
  CopyComparison comparison;
  std::string keptAt;
  int code = -1;
};

TEST(DosCopiedSource, RemovesTheSourceThatHoldsTheCopysBytes) {
  CopiedSourceFixture f;
  ASSERT_TRUE(f.file_facts_ok);
  EXPECT_EQ(f.remove(), SourceRemoval::Removed);
  EXPECT_EQ(f.code, 0);
  EXPECT_FALSE(f.host.has("/c/A.DAT"));
  EXPECT_EQ(f.host.content("/d/A.000"), "original");
  EXPECT_EQ(f.hidden_names(), Names{});
  EXPECT_EQ(f.dos.exists("A.DAT"), -1);
}

TEST(DosCopiedSource, NeverRemovesAFileThatTookTheSourcesPlace) {
  struct Case {
    const char* description;
    const char* operation;  // the call before which another client acts
    std::string path;
    std::function<void(FakeHost&)> act;
    SourceRemoval expected;
    std::string atSource;  // what the source's name holds afterwards
  } cases[] = {
      {"replaced under the same identity before it was moved aside", "rename", "/c/A.DAT",
       [](FakeHost& h) { h.rewrite_file("/c/A.DAT", "another"); }, SourceRemoval::NotTheCopied,
       "another"},
      {"a new file at the name once the source was moved aside", "remove",
       "/c/.vornikat-aside-here-100.A.DAT", [](FakeHost& h) { h.add_file("/c/A.DAT", "newer"); },
       SourceRemoval::Removed, "newer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CopiedSourceFixture f;
    ASSERT_TRUE(f.file_facts_ok);
    f.before_first(c.operation, c.path, [&] { c.act(f.host); });
    EXPECT_EQ(f.remove(), c.expected);
    EXPECT_EQ(f.host.content("/c/A.DAT"), c.atSource);
    EXPECT_EQ(f.host.content("/d/A.000"), "original");
    EXPECT_EQ(f.hidden_names(), Names{});
    EXPECT_EQ(f.dos.exists("A.DAT"), 0);
  }
}

// The copy's bytes change (its size kept) before the source is set aside and
// compared with it: the source, still the file found, goes back under its
// name, and the answer tells that the copy is what changed.
TEST(DosCopiedSource, TellsACopyThatChangedFromASourceThatChanged) {
  CopiedSourceFixture f;
  ASSERT_TRUE(f.file_facts_ok);
  f.before_first("rename", "/c/A.DAT", [&] { f.host.rewrite_file("/d/A.000", "ORIGINAL"); });
  EXPECT_EQ(f.remove(), SourceRemoval::CopyDiffers);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.host.content("/c/A.DAT"), "original");
  EXPECT_EQ(f.host.content("/d/A.000"), "ORIGINAL");
  EXPECT_EQ(f.hidden_names(), Names{});
  EXPECT_EQ(f.dos.exists("A.DAT"), 0);
}

// Replaced, and its name taken again before it could be put back: the file
// stays under its private name, which the caller is told.
TEST(DosCopiedSource, KeepsAsideAReplacementWhoseNameWasTakenMeanwhile) {
  CopiedSourceFixture f;
  ASSERT_TRUE(f.file_facts_ok);
  const std::string aside = "/c/.vornikat-aside-here-100.A.DAT";
  f.before_first("rename", "/c/A.DAT", [&] {
    f.host.rewrite_file("/c/A.DAT", "another");
    f.before_first("rename", aside, [&] { f.host.add_file("/c/A.DAT", "third"); });
  });
  EXPECT_EQ(f.remove(), SourceRemoval::LeftAside);
  EXPECT_EQ(f.keptAt, aside);
  EXPECT_EQ(f.host.content(aside), "another");
  EXPECT_EQ(f.host.content("/c/A.DAT"), "third");
  EXPECT_EQ(f.host.content("/d/A.000"), "original");
}

// A run killed between moving a source aside and removing it left the file
// under its private name: the next move out of that folder puts it back when
// its process is gone on this machine and its name is free.
TEST(DosCopiedSource, PutsBackWhatKilledRunsOfThisMachineLeftAside) {
  CopiedSourceFixture f;
  ASSERT_TRUE(f.file_facts_ok);
  f.host.goneProcesses = {"here-7", "here-8"};
  f.host.add_file("/c/.vornikat-aside-here-7.OLD.DAT", "killed run's");
  f.host.add_file("/c/.vornikat-aside-here-8.TAKEN.DAT", "killed run's too");
  f.host.add_file("/c/TAKEN.DAT", "a file made since");
  f.host.add_file("/c/.vornikat-aside-far-7.FAR.DAT", "another machine's live run");
  EXPECT_EQ(f.walk("*.DAT"), (Names{"A.DAT", "TAKEN.DAT"}));
  EXPECT_EQ(f.remove(), SourceRemoval::Removed);
  EXPECT_EQ(f.host.content("/c/OLD.DAT"), "killed run's");
  EXPECT_EQ(f.host.content("/c/TAKEN.DAT"), "a file made since");
  EXPECT_EQ(f.hidden_names(),
            (Names{".vornikat-aside-far-7.FAR.DAT", ".vornikat-aside-here-8.TAKEN.DAT"}));
  EXPECT_EQ(f.walk("*.DAT"), (Names{"TAKEN.DAT", "OLD.DAT"}));
}

TEST(DosLocate, GivesHostPlacesForTheInterpreter) {
  Fixture f;
  f.host.add_file("/c/sub/File.txt", "", false);
  DosLocation where;
  ASSERT_EQ(f.dos.locate("SUB\\FILE.TXT", where), 0);
  EXPECT_TRUE(where.exists);
  EXPECT_EQ(where.hostPath, "/c/sub/File.txt");
  EXPECT_EQ(where.hostDirectory, "/c/sub");
  EXPECT_EQ(where.dosName, "FILE.TXT");
  ASSERT_EQ(f.dos.locate("sub\\new.longer", where), 0);
  EXPECT_FALSE(where.exists);
  EXPECT_EQ(where.hostPath, "/c/sub/NEW.LON");
  ASSERT_EQ(f.dos.locate("SUB\\", where), 0);
  EXPECT_EQ(where.kind, EntryKind::Directory);
  EXPECT_EQ(where.hostPath, "/c/sub");
  EXPECT_EQ(f.dos.locate("SUB\\X?.TXT", where), -1);
  EXPECT_EQ(f.dos.locate("NONE\\X.TXT", where), -1);
  EXPECT_EQ(f.dos.locate("SUB\\LPT1", where), -1);
}

TEST(DosCopy, CreatesUpperCaseNamesTheViewShows) {
  Fixture f;
  f.host.add_file("/c/a.txt", "data");
  f.host.map_drive('D', "/d");
  f.host.add_directory("/d");
  EXPECT_EQ(f.dos.copy_file("A.TXT", "d:\\copy.txt").outcome, CopyOutcome::Copied);
  EXPECT_EQ(f.host.content("/d/COPY.TXT"), "data");
  EXPECT_EQ(f.dos.exists("D:\\COPY.TXT"), 0);
  EXPECT_EQ(f.dos.copy_file("A.TXT", "D:\\COPY.TXT").outcome, CopyOutcome::Exists);
}

TEST(DosDate, IsTheHostsLocalDate) {
  Fixture f;
  f.host.set_date(HostDate{2024, 2, 29, 60});
  DosDate d = f.dos.local_date();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.dayOfYear, 60);
}

TEST(DosFlush, SyncsTheFileAndItsDirectory) {
  Fixture f;
  f.host.add_file("/c/A.TXT");
  EXPECT_EQ(f.dos.flush_to_storage("A.TXT"), 0);
  EXPECT_EQ(f.host.calls[f.host.calls.size() - 2], "sync /c/A.TXT");
  EXPECT_EQ(f.host.calls.back(), "sync /c");
  EXPECT_EQ(f.dos.flush_to_storage("B.TXT"), dos_error::fileNotFound);
}

// DOS cuts a typed component to 8.3; where the host holds the component as
// typed, the cut would find another entry or none.
TEST(DosLongNames, FindsATypedComponentThatNamesAHostEntry) {
  struct Case {
    const char* description;
    const char* path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a long file name held in another case", "REPORT_FINAL.TXT", "REPORT_FINAL.TXT"},
      {"a long directory on the way", "d:\\Archive2024\\X.DAT", "Archive2024"},
      {"a long name below an 8.3 directory", "SUB\\longextension.text", "longextension.text"},
      {"an extension over three characters", "NOTES.TEXT", "NOTES.TEXT"},
      {"a long name the host does not hold is cut as DOS cuts it", "REPORT_OTHER.TXT",
       std::nullopt},
      {"an 8.3 name is never looked for", "REPORT_F.TXT", std::nullopt},
      {"a pattern DOS would cut names the host entry it matches as typed", "report_final*.txt",
       "report_final.txt"},
      {"a long pattern matching no host entry is cut as DOS cuts it", "report_other*.txt",
       std::nullopt},
      {"below a missing directory nothing is held", "NOSUCH\\longextension.text", std::nullopt},
      {"a path above the root names nothing", "..\\C\\report_final.txt", std::nullopt},
      {"a name with a colon is none, whatever the host holds", "REPORT_FINAL.TXT:ZONE.IDENTIFIER",
       std::nullopt},
      {"a folder with a colon on the way", "d:\\Archive2024:X\\X.DAT", std::nullopt},
      {"a pattern with a colon", "report_final*:*", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.add_file("/c/report_final.txt");
    f.host.add_file("/c/REPORT_F.TXT");
    f.host.add_file("/c/notes.text");
    f.host.add_file("/c/sub/LongExtension.Text");
    f.host.add_directory("/d/archive2024");
    // What a host stat finds at such a name on Windows, a stream of the file.
    f.host.add_file("/c/report_final.txt:Zone.Identifier");
    f.host.add_directory("/d/archive2024:x");
    f.host.map_drive('D', "/d");
    EXPECT_EQ(f.dos.uncut_host_component(c.path), c.expected);
  }
}

// A host that folds case finds an entry under any spelling: the layer names
// it by its own, so that every run reaches one file through one path. A
// second spelling of a folder is a second folder to the kernel's caches, which
// then show a file renamed in through the one as it was under the other.
TEST(DosCaseFolding, NamesEntriesByTheirOwnSpelling) {
  struct Case {
    const char* description;
    bool foldsCase;
    std::vector<std::string> files;
    const char* path;
    std::string expected;
  };
  const Case cases[] = {
      {"a folding host: the folder and file as listed",
       true,
       {"/c/both/t01.dat"},
       "BOTH\\T01.DAT",
       "/c/both/t01.dat"},
      {"a folding host: mixed case as listed",
       true,
       {"/c/Both/Report.Txt"},
       "BOTH\\REPORT.TXT",
       "/c/Both/Report.Txt"},
      {"a folding host: a name of few letters", true, {"/c/ab/x1.d"}, "AB\\X1.D", "/c/ab/x1.d"},
      {"a folding host: upper case as listed",
       true,
       {"/c/BOTH/T01.DAT"},
       "BOTH\\T01.DAT",
       "/c/BOTH/T01.DAT"},
      {"a case-sensitive host: the upper-case entry",
       false,
       {"/c/BOTH/T01.DAT"},
       "BOTH\\T01.DAT",
       "/c/BOTH/T01.DAT"},
      {"a case-sensitive host: the lower-case entry",
       false,
       {"/c/both/t01.dat"},
       "BOTH\\T01.DAT",
       "/c/both/t01.dat"},
      {"a case-sensitive host with both spellings: the smallest",
       false,
       {"/c/both/a.dat", "/c/BOTH/T01.DAT"},
       "BOTH\\T01.DAT",
       "/c/BOTH/T01.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.foldsCase = c.foldsCase;
    for (const auto& file : c.files) f.host.add_file(file, "x");
    EXPECT_EQ(f.dos.host_path(c.path), c.expected);
  }
}

// A ':' after the drive prefix never reaches the host, where on Windows it
// would name a stream of a file: each service refuses such a path as it
// refuses any invalid name.
TEST(DosNames, NoHostCallCarriesAColonAfterTheDrive) {
  struct Case {
    const char* description;
    std::function<int(HostDos&)> call;  // 0 when the service did what was asked
  } cases[] = {
      {"a search",
       [](HostDos& d) {
         SearchRecord r;
         return d.find_first("X.DAT:S*", r);
       }},
      {"a long typed name",
       [](HostDos& d) { return d.uncut_host_component("X.DAT:ZONE.IDENTIFIER") ? 0 : -1; }},
      {"a rename's new name", [](HostDos& d) { return d.rename("X.DAT", "X.DAT:S"); }},
      {"a rename into a folder with a colon",
       [](HostDos& d) { return d.rename("X.DAT", "C:SUB:S\\X.000"); }},
      {"a copy's new name",
       [](HostDos& d) {
         return d.copy_file("X.DAT", "SUB\\A:B.000").outcome == CopyOutcome::Copied ? 0 : -1;
       }},
      {"a removal", [](HostDos& d) { return d.remove("X.DAT:S"); }},
      {"a folder made", [](HostDos& d) { return d.make_directory("SUB\\A:B"); }},
      {"the facts of a file",
       [](HostDos& d) {
         FileFacts facts;
         return d.file_facts("X.DAT:S", facts);
       }},
      {"a look for an entry", [](HostDos& d) { return d.exists("SUB\\X.DAT:S"); }},
      {"a host path", [](HostDos& d) { return d.host_path("X.DAT:S") ? 0 : -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Fixture f;
    f.host.add_file("/c/X.DAT", "x");
    f.host.add_file("/c/X.DAT:ZONE.IDENTIFIER", "what a stream would answer");
    f.host.add_directory("/c/SUB");
    f.host.calls.clear();
    EXPECT_NE(c.call(f.dos), 0);
    for (const std::string& call : f.host.calls)
      EXPECT_EQ(call.find(':'), std::string::npos) << call;
    EXPECT_EQ(f.host.content("/c/X.DAT"), "x");
  }
}

TEST(DosLongNames, ListsNoDirectoryForShortNames) {
  Fixture f;
  f.host.add_file("/c/report_final.txt");
  f.host.calls.clear();
  EXPECT_EQ(f.dos.uncut_host_component("SUB\\REPORT_F.TXT"), std::nullopt);
  EXPECT_TRUE(f.host.calls.empty());
}

TEST(DosPaths, KnowsAPathThatClimbsAboveItsDrivesRoot) {
  struct Case {
    const char* path;
    bool climbs;
  };
  // The working directory is C:\\SUB; every other drive stands at its root.
  const Case cases[] = {
      {"D:..\\..", true},         {"D:..\\X.DAT", true},   {"D:\\..\\X.DAT", true},
      {"D:/A/../../X.DAT", true}, {"..\\..\\X.DAT", true}, {"D:A\\..\\X.DAT", false},
      {"..\\X.DAT", false},       {"D:.\\X.DAT", false},   {"\\SUB\\..\\X.DAT", false},
      {"C:..\\..\\X.DAT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Fixture f;
    f.host.add_directory("/c/sub");
    f.host.map_drive('D', "/d");
    f.host.set_working_directory("/c/sub");
    EXPECT_EQ(f.dos.climbs_above_root(c.path), c.climbs);
  }
}

}  // namespace
}  // namespace platform
