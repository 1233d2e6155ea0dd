#include "journal/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "journal/journal_record.h"
#include "platform/fake/fake_host.h"

namespace journal {
namespace {

const std::string journalPath = "/j/run.jsonl";

// A journal of one finished transfer of `from` to `to`, with the facts the
// host gives the file at `to` now.
void journal_one(platform::FakeHost& host, const std::string& method, const std::string& from,
                 const std::string& to) {
  platform::HostStat made;
  platform::HostFiles files(host, host);
  ASSERT_EQ(files.facts(files.place(to), made), 0);
  Record begin;
  begin.run = "feed";
  begin.sequence = 1;
  begin.method = method;
  begin.from = from;
  begin.to = to;
  Record end = begin;
  end.kind = RecordKind::End;
  end.size = static_cast<std::uint64_t>(made.size);
  end.modified = made.modifiedTime;
  end.device = made.device;
  end.identity = made.identity;
  host.add_file(journalPath, header_line() + encode(begin) + encode(end));
}

// Appends the UndoBegin of an undo stopped while it took back that transfer.
void append_stopped_undo(platform::FakeHost& host, const std::string& method,
                         const std::string& from, const std::string& to) {
  Record stopped;
  stopped.kind = RecordKind::UndoBegin;
  stopped.run = "beef";
  stopped.sequence = 1;
  stopped.undoesRun = "feed";
  stopped.undoes = 1;
  stopped.method = method;
  stopped.from = from;
  stopped.to = to;
  std::string text = host.content(journalPath) + encode(stopped);
  host.erase(journalPath);
  host.add_file(journalPath, text);
}

int run_undo(platform::FakeHost& host, std::string& said) {
  platform::HostFiles files(host, host);
  platform::StringOutput out;
  int status = undo(files, out, journalPath);
  said = out.text();
  return status;
}

// Another file saved at the new name after the undo's checks and before the
// step that would take the name away: it stays where it was saved.
TEST(Undo, AFileSavedAtTheNewNameAfterTheChecksIsNeverTakenAway) {
  struct Case {
    const char* method;
    const char* to;
    bool sourceStays;              // a copy's source is still there
    std::vector<std::string> inC;  // afterwards: nothing set aside, nothing copied back
  };
  const Case cases[] = {
      {"rename", "/c/A.000", false, {"A.000"}},
      {"copy", "/d/A.000", true, {"A.DAT"}},
      {"move", "/d/A.000", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    platform::FakeHost host;
    host.map_drive('D', "/d");
    host.add_file(c.to, "made by the run");
    if (c.sourceStays) host.add_file("/c/A.DAT", "made by the run");
    journal_one(host, c.method, "/c/A.DAT", c.to);
    bool swapped = false;
    host.beforeCall = [&](const std::string& operation, const std::string& path) {
      if (swapped || path != c.to || (operation != "rename" && operation != "remove")) return;
      swapped = true;
      host.erase(c.to);
      host.add_file(c.to, "saved by someone");
    };
    std::string said;
    EXPECT_EQ(run_undo(host, said), 1);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(said, "Left alone: " + std::string(c.to) +
                        " is not the file the run made, it changed since (line 3).\n");
    EXPECT_EQ(host.content(c.to), "saved by someone");
    EXPECT_EQ(host.has("/c/A.DAT"), c.sourceStays);
    EXPECT_EQ(host.names_in("/c"), c.inC);
  }
}

// The records steer what the undo moves: only its own user's journal, which
// no one else may write, is followed.
TEST(Undo, RefusesAJournalAnotherUserOwnsOrOthersMayWrite) {
  struct Case {
    const char* description;
    std::uint32_t owner;
    std::uint32_t permissions;
    const char* why;  // empty: taken back
  };
  const Case cases[] = {
      {"the user's own, private", 500, 0600, ""},
      {"the user's own, others may read", 500, 0644, ""},
      {"another user's", 501, 0600, " belongs to another user"},
      {"the group may write", 500, 0660, " may be written by other users"},
      {"anyone may write", 500, 0666, " may be written by other users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    host.add_file("/c/A.000", "a");
    journal_one(host, "rename", "/c/A.DAT", "/c/A.000");
    host.set_user_identity(500);
    host.set_owner(journalPath, c.owner, c.permissions);
    std::string said;
    int status = run_undo(host, said);
    if (std::string(c.why).empty()) {
      EXPECT_EQ(status, 0) << said;
      EXPECT_TRUE(host.has("/c/A.DAT"));
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(said, "The journal " + journalPath + c.why +
                        ", and its records steer what the undo moves: nothing was changed.\n");
    EXPECT_TRUE(host.has("/c/A.000"));
  }
}

// An undo stopped between its UndoBegin and UndoEnd is named with the hidden
// name it may have left the file under; the reversal is tried again.
TEST(Undo, NamesTheHiddenNameOfAStoppedReversal) {
  platform::FakeHost host;
  host.add_file("/c/A.000", "a");
  journal_one(host, "rename", "/c/A.DAT", "/c/A.000");
  append_stopped_undo(host, "rename", "/c/A.DAT", "/c/A.000");
  std::string said;
  EXPECT_EQ(run_undo(host, said), 1);
  EXPECT_EQ(said,
            "Left alone: an undo was stopped while it took back line 3; check /c/A.000 and "
            "/c/A.DAT (a file it had set aside beside them goes back under its name once its "
            "process is gone).\n"
            "Renamed /c/A.000 back to /c/A.DAT\n");
  EXPECT_TRUE(host.has("/c/A.DAT"));
}

// The journal as it is when the undo that wrote its last line, an UndoEnd,
// was killed just before writing it (or found the disk full).
void drop_last_record(platform::FakeHost& host) {
  std::string text = host.content(journalPath);
  text.erase(text.rfind('\n', text.size() - 2) + 1);
  host.erase(journalPath);
  host.add_file(journalPath, text);
}

// An undo that took a transfer back but could not journal it: the next undo
// claims it back only when the old name provably holds the run's file, by
// identity; it then journals it, touching no file, and a further undo finds
// nothing left. A copy moved back has an identity of its own, so it is left
// alone as before, as is a file that took the old name and a file gone.
TEST(Undo, ATransferAStoppedUndoTookBackIsJournaledWhenProvablyBack) {
  enum class Then { Nothing, OtherFileAtOldName, OldNameEmptied };
  struct Case {
    const char* description;
    const char* method;
    const char* to;
    Then then;
    int status;
    std::string said;
  };
  auto stopped = [](const std::string& to) {
    return "Left alone: an undo was stopped while it took back line 3; check " + to +
           " and /c/A.DAT (a file it had set aside beside them goes back under its name once "
           "its process is gone).\n";
  };
  const Case cases[] = {
      {"a rename back", "rename", "/c/A.000", Then::Nothing, 0,
       "Already taken back: /c/A.000 is back at /c/A.DAT, renamed by an undo that was stopped "
       "before it could journal it (line 3).\n"},
      {"a move copied back, its facts matching", "move", "/d/A.000", Then::Nothing, 1,
       stopped("/d/A.000") + "Left alone: /d/A.000 is not there any more (line 3).\n"},
      {"another file at the old name", "rename", "/c/A.000", Then::OtherFileAtOldName, 1,
       stopped("/c/A.000") + "Left alone: /c/A.000 is not there any more (line 3).\n"},
      {"nothing at either name", "rename", "/c/A.000", Then::OldNameEmptied, 1,
       stopped("/c/A.000") + "Left alone: /c/A.000 is not there any more (line 3).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    host.map_drive('D', "/d");
    host.add_file(c.to, "made by the run");
    journal_one(host, c.method, "/c/A.DAT", c.to);
    std::string said;
    ASSERT_EQ(run_undo(host, said), 0) << said;
    drop_last_record(host);
    if (c.then != Then::Nothing) host.erase("/c/A.DAT");
    if (c.then == Then::OtherFileAtOldName) host.add_file("/c/A.DAT", "made by the run");
    std::vector<std::string> before = host.calls;
    EXPECT_EQ(run_undo(host, said), c.status);
    EXPECT_EQ(said, c.said);
    EXPECT_FALSE(host.has(c.to));
    EXPECT_EQ(host.has("/c/A.DAT"), c.then != Then::OldNameEmptied);
    // No file is renamed, removed or copied by this undo.
    auto changes = [](const std::string& call) {
      for (const char* step : {"rename ", "remove ", "copy "})
        if (call.rfind(step, 0) == 0) return true;
      return false;
    };
    EXPECT_EQ(std::find_if(host.calls.begin() + static_cast<std::ptrdiff_t>(before.size()),
                           host.calls.end(), changes),
              host.calls.end());
    if (c.status != 0) continue;
    EXPECT_EQ(run_undo(host, said), 0);
    EXPECT_EQ(said, "Nothing left to take back in " + journalPath + ".\n");
  }
}

// The undo sets the file it deletes aside under the same private name a
// move gives its source, tagged with this machine and process, so that the
// sweep of a later run or undo finds it should this undo be killed there.
TEST(Undo, SetsAsideUnderTheTaggedNameOfAMovesSource) {
  platform::FakeHost host;
  host.map_drive('D', "/d");
  host.add_file("/c/A.DAT", "made by the run");
  host.add_file("/d/A.000", "made by the run");
  journal_one(host, "copy", "/c/A.DAT", "/d/A.000");
  std::string said;
  EXPECT_EQ(run_undo(host, said), 0) << said;
  EXPECT_EQ(said, "Deleted the copy /d/A.000\n");
  auto removed =
      std::find(host.calls.begin(), host.calls.end(), "remove /d/.vornikat-aside-here-100.A.000");
  EXPECT_NE(removed, host.calls.end());
  EXPECT_EQ(host.names_in("/d"), std::vector<std::string>{});
}

// An undo killed between setting the copy aside and deleting it left the
// file under the private name of its process: the next undo puts it back
// when that process is gone on this machine and the name is free (never
// over a file that took the name, never another machine's), and then takes
// the copy back.
TEST(Undo, PutsBackWhatAKilledUndoLeftAside) {
  struct Case {
    const char* description;
    const char* tag;   // of the killed undo
    bool nameTaken;    // another file was saved at the copy's name since
    std::string said;  // after the line about the stopped reversal
    std::vector<std::string> inD;
  };
  const std::string stoppedLine =
      "Left alone: an undo was stopped while it took back line 3; check /d/A.000 and /c/A.DAT (a "
      "file it had set aside beside them goes back under its name once its process is gone).\n";
  const Case cases[] = {
      {"this machine's dead process", "here-7", false, "Deleted the copy /d/A.000\n", {}},
      {"the name taken since",
       "here-7",
       true,
       "Left alone: /d/A.000 is not the file the run made, it changed since (line 3).\n",
       {".vornikat-aside-here-7.A.000", "A.000"}},
      {"another machine's process",
       "far-7",
       false,
       "Left alone: /d/A.000 is not there any more (line 3).\n",
       {".vornikat-aside-far-7.A.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    host.map_drive('D', "/d");
    host.goneProcesses = {"here-7"};  // as the host tells: never another machine's
    host.add_file("/c/A.DAT", "made by the run");
    host.add_file("/d/A.000", "made by the run");
    journal_one(host, "copy", "/c/A.DAT", "/d/A.000");
    // As the killed undo left it: its UndoBegin written, the copy set aside.
    const std::string aside = std::string(".vornikat-aside-") + c.tag + ".A.000";
    platform::HostDir d = host.open_root("/d");
    ASSERT_EQ(host.rename_no_replace(d, "A.000", d, aside), 0);
    host.close_directory(d);
    if (c.nameTaken) host.add_file("/d/A.000", "saved by someone");
    append_stopped_undo(host, "copy", "/c/A.DAT", "/d/A.000");
    std::string said;
    run_undo(host, said);
    EXPECT_EQ(said, stoppedLine + c.said);
    EXPECT_EQ(host.names_in("/d"), c.inD);
    EXPECT_EQ(host.content("/c/A.DAT"), "made by the run");
    if (c.nameTaken) {
      EXPECT_EQ(host.content("/d/A.000"), "saved by someone");
    }
  }
}

// A run killed in the middle of a transfer leaves its Begin (with the
// source's facts) and, for a move whose copy was made and checked, the
// Copied record naming the copy, but no End. The undo takes the transfer back
// when the file at the new name is the one those records name by identity,
// and otherwise leaves it alone, naming both names.
TEST(Undo, TakesBackATransferItsRunWasKilledInWhenTheJournalNamesTheFile) {
  struct Case {
    const char* description;
    const char* method;
    const char* to;
    bool copiedRecord;                                  // the move's copy was recorded
    std::function<void(platform::FakeHost&)> killedAt;  // what the killed run left
    std::string said;
    std::vector<std::string> inC;
    std::vector<std::string> inD;
  };
  auto rename_in = [](platform::FakeHost& host, const char* dir, const char* from, const char* to) {
    platform::HostDir d = host.open_root(dir);
    ASSERT_EQ(host.rename_no_replace(d, from, d, to), 0);
    host.close_directory(d);
  };
  const std::string stopped =
      "Left alone: the run was stopped during the move of /c/A.DAT to /d/A.000 (line 2); check "
      "both names.\n";
  const Case cases[] = {
      {"a rename made",
       "rename",
       "/c/A.000",
       false,
       [&](platform::FakeHost& h) { rename_in(h, "/c", "A.DAT", "A.000"); },
       "Renamed /c/A.000 back to /c/A.DAT\n",
       {"A.DAT"},
       {}},
      {"a rename not made yet",
       "rename",
       "/c/A.000",
       false,
       [](platform::FakeHost&) {},
       "Left alone: the run was stopped during the rename of /c/A.DAT to /c/A.000 (line 2); "
       "check both names.\n",
       {"A.DAT"},
       {}},
      {"a move whose source went",
       "move",
       "/d/A.000",
       true,
       [](platform::FakeHost& h) { h.erase("/c/A.DAT"); },
       "Moved /d/A.000 back to /c/A.DAT\n",
       {"A.DAT"},
       {}},
      {"a move whose source was set aside",
       "move",
       "/d/A.000",
       true,
       [&](platform::FakeHost& h) { rename_in(h, "/c", "A.DAT", ".vornikat-aside-here-7.A.DAT"); },
       "Deleted the copy /d/A.000\n",
       {"A.DAT"},
       {}},
      {"a move whose source is still there",
       "move",
       "/d/A.000",
       true,
       [](platform::FakeHost&) {},
       "Deleted the copy /d/A.000\n",
       {"A.DAT"},
       {}},
      {"a move whose copy was not recorded",
       "move",
       "/d/A.000",
       false,
       [](platform::FakeHost& h) { h.erase("/c/A.DAT"); },
       stopped,
       {},
       {"A.000"}},
      {"a move whose copy was replaced since",
       "move",
       "/d/A.000",
       true,
       [](platform::FakeHost& h) {
         h.erase("/c/A.DAT");
         h.erase("/d/A.000");
         h.add_file("/d/A.000", "the run's bytes");
       },
       stopped,
       {},
       {"A.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    host.map_drive('D', "/d");
    host.goneProcesses = {"here-7"};
    host.add_file("/c/A.DAT", "the run's bytes");
    host.add_directory("/d");
    platform::HostFiles files(host, host);
    platform::HostStat source;
    ASSERT_EQ(files.facts(files.place("/c/A.DAT"), source), 0);
    Record begin;
    begin.run = "feed";
    begin.sequence = 1;
    begin.method = c.method;
    begin.from = "/c/A.DAT";
    begin.to = c.to;
    begin.dosFrom = "A.DAT";
    begin.dosTo = "X";
    begin.factsKnown = true;
    begin.size = static_cast<std::uint64_t>(source.size);
    begin.modified = source.modifiedTime;
    begin.device = source.device;
    begin.identity = source.identity;
    std::string text = header_line() + encode(begin);
    if (std::string(c.method) == "move") {
      host.add_file(c.to, "the run's bytes");
      platform::HostStat copy;
      ASSERT_EQ(files.facts(files.place(c.to), copy), 0);
      Record copied = begin;
      copied.kind = RecordKind::Copied;
      copied.size = static_cast<std::uint64_t>(copy.size);
      copied.modified = copy.modifiedTime;
      copied.device = copy.device;
      copied.identity = copy.identity;
      if (c.copiedRecord) text += encode(copied);
    }
    host.add_file(journalPath, text);
    c.killedAt(host);
    std::string said;
    EXPECT_EQ(run_undo(host, said), c.said.starts_with("Left alone") ? 1 : 0);
    EXPECT_EQ(said, c.said);
    std::vector<std::string> inC = host.names_in("/c");
    EXPECT_EQ(inC, c.inC);
    EXPECT_EQ(host.names_in("/d"), c.inD);
    if (host.has("/c/A.DAT")) {
      EXPECT_EQ(host.content("/c/A.DAT"), "the run's bytes");
    }
  }
}

// The End a run writes for `begin`, with the facts of the file it made.
Record end_of(platform::FakeHost& host, const Record& begin) {
  platform::HostStat made;
  platform::HostFiles files(host, host);
  EXPECT_EQ(files.facts(files.place(begin.to), made), 0) << begin.to;
  Record end = begin;
  end.kind = RecordKind::End;
  end.size = static_cast<std::uint64_t>(made.size);
  end.modified = made.modifiedTime;
  end.device = made.device;
  end.identity = made.identity;
  return end;
}

Record rename_begin(const std::string& run, std::uint64_t sequence, const std::string& name) {
  Record begin;
  begin.run = run;
  begin.sequence = sequence;
  begin.method = "rename";
  begin.from = "/c/" + name + ".DAT";
  begin.to = "/c/" + name + ".000";
  return begin;
}

// The journal is read a piece at a time: records across the pieces' edges,
// two runs' records interleaved, a line longer than any record and a last
// line cut off are each found where they lie, and every transfer of both
// runs is taken back, the last first.
TEST(Undo, ReadsTheJournalInPiecesWhateverItsLinesLengths) {
  struct Case {
    const char* description;
    std::size_t paddingLength;  // a line that is no record, amid the records
    bool cutLast;               // a last line without its newline
  };
  const Case cases[] = {
      {"a short line that is no record", 3, false},
      {"a line longer than a piece", 70000, false},
      {"a line longer than any record", 3u << 20, false},
      {"a cut last line", 3, true},
  };
  constexpr std::uint64_t pairs = 200;
  constexpr std::uint64_t paddingAfter = pairs / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    std::string text = header_line();
    for (std::uint64_t k = 1; k <= pairs; ++k) {
      Record a = rename_begin("feed", k, "A" + std::to_string(k));
      Record b = rename_begin("cafe", k, "B" + std::to_string(k));
      host.add_file(a.to, "a");
      host.add_file(b.to, "b");
      text += encode(a) + encode(b);
      if (k == paddingAfter) text += std::string(c.paddingLength, 'x') + "\n";
      text += encode(end_of(host, b)) + encode(end_of(host, a));
    }
    if (c.cutLast) text += "{\"kind\":\"be";
    host.add_file(journalPath, text);
    std::string said;
    EXPECT_EQ(run_undo(host, said), 1);
    const std::string paddingLine = std::to_string(1 + 4 * (paddingAfter - 1) + 2 + 1);
    const std::string lastLine = std::to_string(1 + 4 * pairs + 1 + 1);
    std::string expected = "Line " + paddingLine +
                           " of the journal is no record: whatever it was about is left alone.\n";
    if (c.cutLast)
      expected +=
          "Line " + lastLine + " of the journal is cut off: whatever it was about is left alone.\n";
    expected +=
        "Renamed /c/A200.000 back to /c/A200.DAT\nRenamed /c/B200.000 back to /c/B200.DAT\n";
    EXPECT_EQ(said.substr(0, expected.size()), expected);
    for (std::uint64_t k = 1; k <= pairs; ++k) {
      EXPECT_TRUE(host.has("/c/A" + std::to_string(k) + ".DAT")) << k;
      EXPECT_TRUE(host.has("/c/B" + std::to_string(k) + ".DAT")) << k;
    }
    EXPECT_TRUE(said.ends_with("Renamed /c/B1.000 back to /c/B1.DAT\n"));
  }
}

}  // namespace
}  // namespace journal
