#include "journal/journal_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/files_fixture.h"
#include "journal/journal_record.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_files.h"

namespace journal {
namespace {

constexpr const char* journalPath = "/c/RUN.JNL";

// The last whole line of the journal, decoded.
std::optional<Record> last_record(const platform::FakeHost& host) {
  std::string text = host.content(journalPath);
  if (text.empty() || text.back() != '\n') return std::nullopt;
  text.pop_back();
  return decode(text.substr(text.rfind('\n') + 1));
}

// The Begin record is in the journal when the host is first asked to change
// anything for the transfer (the rename, or the interpreter's start), and the
// End record follows once the transfer is over.
TEST(JournalWatcher, WritesTheBeginRecordBeforeTheTransferStarts) {
  struct Case {
    const char* description;
    bool copyOnly;
    bool sameDrive;
    const char* destination;
    const char* firstChange;  // the host operation the transfer starts with
    const char* method;
  } cases[] = {
      {"a rename", false, true, "A.000", "rename", "rename"},
      {"a move to another drive", false, false, "D:A.000", "run", "move"},
      {"a copy", true, true, "A.000", "run", "copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    files::FilesFixture f;
    f.options.copyOnly = c.copyOnly;
    f.host.add_file("/c/A.DAT", "alpha");
    f.start();
    platform::HostFiles hostFiles(f.host);
    OpenJournal journal = open_journal(hostFiles, journalPath, f.out);
    ASSERT_TRUE(journal.file);
    JournalWatcher watcher(journal, journalPath, f.dos, f.out);
    f.job.watcher = &watcher;
    std::optional<Record> atStart;
    bool started = false;
    f.host.beforeCall = [&](const std::string& operation, const std::string&) {
      if (started || operation != c.firstChange) return;
      started = true;
      atStart = last_record(f.host);
    };
    files::transfer_file(f.job, "A.DAT", c.destination, c.sameDrive);
    ASSERT_TRUE(started);
    ASSERT_TRUE(atStart);
    EXPECT_EQ(atStart->kind, RecordKind::Begin);
    EXPECT_EQ(atStart->method, c.method);
    EXPECT_EQ(atStart->from, "/c/A.DAT");
    EXPECT_EQ(atStart->dosTo, c.destination);
    std::optional<Record> atEnd = last_record(f.host);
    ASSERT_TRUE(atEnd);
    EXPECT_EQ(atEnd->kind, RecordKind::End);
    EXPECT_EQ(atEnd->outcome, Outcome::Done);
  }
}

// What a run appending to a journal finds there and leaves: a new one gets
// the header, a cut-off last line its end, and anything that is no journal
// is left as it was, with one message.
TEST(OpenJournal, StartsOrEndsTheJournalFromItsFirstLineAndLastByteAlone) {
  const std::string header = header_line();
  const std::string record = R"({"record":"x"})";
  struct Case {
    const char* description;
    std::optional<std::string> before;  // nothing: no file
    std::string after;                  // empty: refused, and left as it was
  };
  const Case cases[] = {
      {"no file yet", std::nullopt, header},
      {"an empty file", "", header},
      {"a journal", header + record + "\n", header + record + "\n"},
      {"a journal whose last line is cut off", header + record, header + record + "\n"},
      {"a header alone, cut off", header.substr(0, header.size() - 1), header},
      {"a file that is no journal", "notes\n", ""},
      {"a first line far longer than a header", std::string(10000, 'x'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FakeHost host;
    if (c.before) host.add_file("/j/run.jsonl", *c.before);
    host.add_directory("/j");
    platform::HostFiles files(host);
    platform::StringOutput out;
    OpenJournal journal = open_journal(files, "/j/run.jsonl", out);
    EXPECT_EQ(journal.file != nullptr, !c.after.empty()) << out.text();
    EXPECT_EQ(host.content("/j/run.jsonl"), c.after.empty() ? *c.before : c.after);
    EXPECT_EQ(out.text().empty(), !c.after.empty());
  }
}

}  // namespace
}  // namespace journal
