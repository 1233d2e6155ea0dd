#include "journal/journal_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "journal/journal_record.h"
#include "platform/fake/fake_host.h"

namespace journal {
namespace {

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
