/*
 * Checks the journal lines from three sides: names with difficult bytes survive a round trip and
 * are written in one exact spelling, records of several kinds come back equal, and malformed lines
 * are refused. decode takes a line without its end while encode adds one, so the round trips cut
 * the last character off first. Whole records are compared by encoding the decoded one again.
 */
#include "journal/journal_record.h"

#include <gtest/gtest.h>

#include <string>

namespace journal {
namespace {

// A complete Begin record without facts; from is the one part that varies, so a failure points to
// that name.
Record begin_with(const std::string& from) {
  Record r;
  r.kind = RecordKind::Begin;
  r.run = "0123abcd";
  r.sequence = 1;
  r.method = "rename";
  r.from = from;
  r.to = "/c/A.000";
  r.dosFrom = "A.DAT";
  r.dosTo = "A.000";
  return r;
}

TEST(JournalRecord, StoresEveryByteOfANameAndReadsItBack) {
  struct Case {
    const char* description;
    // A std::string with a given length where needed, since a plain literal would stop at the zero
    // byte.
    std::string name;
    std::string written;  // the JSON string literal
  };
  const Case cases[] = {
      {"plain ASCII", "/c/A.DAT", "\"/c/A.DAT\""},
      {"quotes and backslashes", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"control bytes and DEL", std::string("a\x01\n\x7f", 4), "\"a\\u0001\\u000a\\u007f\""},
      {"a zero byte", std::string("a\0b", 3), "\"a\\u0000b\""},
      {"valid UTF-8 stays as it is", "caf\xc3\xa9 \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"a Latin-1 byte", "h\xe9", "\"h\\udce9\""},
      {"an overlong form", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"an encoded surrogate", "\xed\xb3\xa9", "\"\\udced\\udcb3\\udca9\""},
      {"a cut sequence", "\xe2\x82", "\"\\udce2\\udc82\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(json_string(c.name), c.written);
    std::string line = encode(begin_with(c.name));
    ASSERT_EQ(line.back(), '\n');
    auto read = decode(line.substr(0, line.size() - 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->from, c.name);
  }
}

TEST(JournalRecord, ReadsBackEachKindOfRecord) {
  Record end;
  end.kind = RecordKind::End;
  end.run = "0123abcd";
  // The largest unsigned 64-bit value needs all 20 digits the reader allows; a signed or
  // floating-point step on the way would change it.
  end.sequence = 18446744073709551615u;
  end.outcome = Outcome::SourceKept;
  end.method = "move";
  end.from = "/c/A.DAT";
  end.to = "/d/A.000";
  end.size = 18446744073709551615u;
  end.modified = -5;
  end.device = 9;
  end.identity = 42;
  Record undone;
  undone.kind = RecordKind::UndoEnd;
  undone.run = "ffff";
  undone.sequence = 2;
  undone.undoesRun = "0123abcd";
  undone.undoes = 7;
  undone.outcome = Outcome::Failed;
  Record folder;
  folder.kind = RecordKind::Folder;
  folder.run = "0123abcd";
  folder.sequence = 3;
  folder.to = "/d/ARC/Y2027";
  folder.dosTo = "D:\\ARC\\Y2027";
  folder.device = 9;
  folder.identity = 43;
  // The exact text pins key names and order, which the round trip below cannot: it would pass if
  // encode and decode changed together.
  EXPECT_EQ(encode(folder),
            R"({"record":"folder","run":"0123abcd","sequence":3,"to":"/d/ARC/Y2027",)"
            R"("dos_to":"D:\\ARC\\Y2027","device":9,"identity":43})"
            "\n");
  // A Begin with the source's facts, and a move's Copied record with the copy's.
  Record begun = begin_with("/c/A.DAT");
  begun.factsKnown = true;
  begun.size = 5;
  begun.modified = 1798803852659246264;
  begun.device = 65024;
  begun.identity = 10985528;
  // Takes over the SourceKept outcome as well, but a Copied line has no outcome field, as the
  // exact text below shows.
  Record copied = end;
  copied.kind = RecordKind::Copied;
  copied.factsKnown = true;
  for (const Record& r : {end, undone, begin_with("/c/A.DAT"), begun, copied, folder}) {
    std::string line = encode(r);
    auto read = decode(line.substr(0, line.size() - 1));
    ASSERT_TRUE(read) << line;
    EXPECT_EQ(encode(*read), line);
    // end was built with factsKnown false, but its line carries the facts and reading them sets
    // the flag; encoding again cannot show the difference.
    EXPECT_EQ(read->factsKnown, r.factsKnown || r.kind == RecordKind::End) << line;
  }
  EXPECT_EQ(encode(copied),
            R"({"record":"copied","run":"0123abcd","sequence":18446744073709551615,)"
            R"("method":"move","from":"/c/A.DAT","to":"/d/A.000","size":18446744073709551615,)"
            R"("modified":-5,"device":9,"identity":42})"
            "\n");
  EXPECT_TRUE(is_header(header_line().substr(0, header_line().size() - 1)));
}

TEST(JournalRecord, RefusesWhatIsNoRecord) {
  // The header is in the list because it is valid JSON yet no record. Other lines lack a field,
  // quote a number, give a negative size, repeat a key, go on after the brace or use an escape the
  // reader refuses.
  const char* lines[] = {
      "",
      "hello",
      R"({"journal":"vornikat","version":1})",
      R"({"record":"begin","run":"r","sequence":1,"method":"rename","from":"a","to":"b","dos_from":"A"})",
      R"({"record":"begin","run":"r","sequence":1,"method":"erase","from":"a","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"begin","method":"rename","from":"a","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"begin","run":"","sequence":1,"method":"rename","from":"a","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"begin","run":"r","sequence":"1","method":"rename","from":"a","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"end","run":"r","sequence":1,"outcome":"done","method":"copy","from":"a","to":"b"})",
      R"({"record":"end","run":"r","sequence":1,"outcome":"done","method":"copy","from":"a","to":"b","size":"1","modified":2,"device":1,"identity":3})",
      R"({"record":"end","run":"r","sequence":1,"outcome":"done","method":"copy","from":"a","to":"b","size":-1,"modified":2,"device":1,"identity":3})",
      R"({"record":"end","run":"r","sequence":1,"outcome":"done","method":"copy","from":"a","to":"b","size":1,"modified":2,"identity":3})",
      R"({"record":"undo-end","run":"r","sequence":1,"undoes_run":"q","undoes":3,"outcome":"maybe"})",
      R"({"record":"undo-end","run":"r","sequence":1,"undoes":3,"outcome":"done"})",
      R"({"record":"undo-end","run":"r","sequence":1,"undoes_run":"q","undoes":3,"undoes":4,"outcome":"done"})",
      R"({"record":"undo-end","run":"r","sequence":1,"undoes_run":"q","undoes":3,"outcome":"done"} x)",
      R"({"record":"undo-end","run":"r","sequence":1,"undoes_run":"q","undoes":3,"outcome":"done")",
      R"({"record":"begin","run":"r","sequence":1,"method":"rename","from":"\udc41","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"begin","run":"r","sequence":1,"method":"rename","from":"\q","to":"b","dos_from":"A","dos_to":"B"})",
      R"({"record":"folder","run":"r","sequence":1,"to":"/c/NEW","device":1,"identity":3})",
      R"({"record":"folder","run":"r","sequence":1,"to":"/c/NEW","dos_to":"NEW","identity":3})",
      R"({"record":"folder","run":"r","sequence":1,"to":"/c/NEW","dos_to":"NEW","device":1,"identity":"3"})",
      R"({"record":"folder","sequence":1,"to":"/c/NEW","dos_to":"NEW","device":1,"identity":3})",
  };
  for (const char* line : lines) EXPECT_FALSE(decode(line)) << line;
  // Both parse as a header would and fail on one value alone: the name, then the version.
  EXPECT_FALSE(is_header(R"({"journal":"other","version":1})"));
  EXPECT_FALSE(is_header(R"({"journal":"vornikat","version":2})"));
}

}  // namespace
}  // namespace journal
