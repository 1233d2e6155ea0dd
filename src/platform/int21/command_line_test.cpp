/*
 * Checks split_command_tail against a table of tails and the arguments expected from each,
 * covering blanks, quotes and backslashes.
 */
#include "platform/int21/command_line.h"

#include <gtest/gtest.h>

namespace platform::int21 {
namespace {

TEST(SplitCommandTail, SplitsAsADosCStartUpDoes) {
  using Args = std::vector<std::string>;
  // The tails are C++ literals, so each backslash DOS would pass is written twice. In the row with
  // two backslashes before a quote, the pair becomes one backslash and the quote then closes the
  // stretch, so the next blank separates B.
  struct Case {
    const char* description;
    const char* tail;
    Args args;
  } cases[] = {
      {"an empty tail", "", {}},
      {"blanks only", "   \t ", {}},
      {"the leading blank DOS leaves", " *.DAT -s", {"*.DAT", "-s"}},
      {"a switch glued to the program name", "/?", {"/?"}},
      {"tabs and runs of blanks", "A.DAT\t\t-s   -v", {"A.DAT", "-s", "-v"}},
      {"a switch glued to a name stays one argument", "A.DAT/s", {"A.DAT/s"}},
      {"backslashes in a path are plain", "-p:D:\\LOGS\\ A.DAT", {"-p:D:\\LOGS\\", "A.DAT"}},
      {"a quoted stretch keeps its blanks", "\"A B.DAT\" -s", {"A B.DAT", "-s"}},
      {"quotes inside an argument", "-f:\"[X Y]\".e", {"-f:[X Y].e"}},
      {"an escaped quote", "A\\\"B", {"A\"B"}},
      {"two backslashes before a quote", "\"A\\\\\" B", {"A\\", "B"}},
      {"an empty quoted argument", "\"\" -s", {"", "-s"}},
      {"an unclosed quote runs to the end", "\"A B", {"A B"}},
      {"a percent sign is plain", "-q%s%d", {"-q%s%d"}},
  };
  for (const auto& c : cases) {
    // Names the failing row; EXPECT_EQ lets the later rows still run.
    SCOPED_TRACE(c.description);
    EXPECT_EQ(split_command_tail(c.tail), c.args);
  }
}

}  // namespace
}  // namespace platform::int21
