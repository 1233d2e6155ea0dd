/*
 * Writes text through a MessageRouter onto two in-memory outputs and compares what reaches each of
 * them, and what was counted on the way. The route helper does one whole pass: it sets the mode,
 * writes the pieces, settles and reads the results. The last test takes such tallies further, to
 * the exit status that strict_status makes of them.
 */
#include "cli/message_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/strict_status.h"
#include "help/help.h"

namespace cli {
namespace {

struct Routed {
  std::string out, err;
  MessageTally tally;
};

// The text written in the pieces given, as the program writes a line in parts.
Routed route(const std::vector<std::string>& pieces, bool apart) {
  // Declared outside the router's block, as the router keeps references to both and its destructor
  // settles into them once more.
  platform::StringOutput standard, errors;
  Routed routed;
  {
    MessageRouter router(standard, errors);
    // Set before the first write, since each line is sent on by the mode in force when its newline
    // arrives.
    router.route_errors_apart(apart);
    for (const std::string& piece : pieces) router.write(piece);
    // An unended last line is taken and counted only here, so the tally is read afterwards. Lines
    // still held for a message that never came go to standard output now.
    router.settle();
    routed.tally = router.tally();
  }
  routed.out = standard.text();
  routed.err = errors.text();
  return routed;
}

TEST(MessageRouter, SetsEachMessageApartWithTheLinesThatLedToIt) {
  struct Case {
    const char* description;
    std::vector<std::string> pieces;
    std::string out, err;
  };
  // A line that is neither message nor output is held until the next one decides. "File exists -
  // B.000" waits, and the E009 line takes it along to the error stream. An indented line follows a
  // message there, but after a Processed line it is merely held, and settling returns it to
  // standard output. In the manual's row the heading releases the held banner first, which keeps
  // the order.
  const Case cases[] = {
      {"a message line",
       {"E006:- File A.358 already exists.\n"},
       "",
       "E006:- File A.358 already exists.\n"},
      {"a line written in pieces",
       {"W005:- No files ", "matching 'X'", "\n"},
       "",
       "W005:- No files matching 'X'\n"},
      {"a reason above its message",
       {"File exists - B.000\n", "E009:- Copy of A to B.000 failed.\n"},
       "",
       "File exists - B.000\nE009:- Copy of A to B.000 failed.\n"},
      {"an indented line below its message",
       {"W005:- No files matching 'L/*'\n", "       'L' is a host name\n", "Processed A to B\n"},
       "Processed A to B\n",
       "W005:- No files matching 'L/*'\n       'L' is a host name\n"},
      {"an indented line after output stays",
       {"Processed A to B\n", "       more\n"},
       "Processed A to B\n       more\n",
       ""},
      {"output lines",
       {"Processed A to B successfully.\n", "Would copy A to B\n"},
       "Processed A to B successfully.\nWould copy A to B\n",
       ""},
      {"the run's own notes are output, not reasons",
       {"Passed over A.000: this run made it.\n", "Scanning for highest number...\r  \n",
        "Final result = 'X', seq = 1\n", "E007:- Ran out\n"},
       "Passed over A.000: this run made it.\nScanning for highest number...\r  \n"
       "Final result = 'X', seq = 1\n",
       "E007:- Ran out\n"},
      {"a line no message follows", {"VORNIKAT 1.0.0\n"}, "VORNIKAT 1.0.0\n", ""},
      {"an unended last line", {"E010:- Rename"}, "", "E010:- Rename"},
      {"no code: a letter, digits and \":-\" all needed",
       {"X001:- a\nE01:- b\nE0123 c\n"},
       "X001:- a\nE01:- b\nE0123 c\n",
       ""},
      {"the manual stays whole",
       {"banner\n", std::string(help::manualHeading) + "\n", "E006:- File xxx already exists.\n"},
       "banner\n" + std::string(help::manualHeading) + "\nE006:- File xxx already exists.\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Routed apart = route(c.pieces, true);
    EXPECT_EQ(apart.out, c.out);
    EXPECT_EQ(apart.err, c.err);
    // Not set apart, every line stays where it was written.
    std::string written;
    for (const std::string& piece : c.pieces) written += piece;
    // The same pieces again with the errors together: the output must equal the input joined up,
    // with nothing held back or reordered.
    Routed together = route(c.pieces, false);
    EXPECT_EQ(together.out, written);
    EXPECT_EQ(together.err, "");
  }
}

TEST(MessageRouter, CountsFailuresAndSpecsThatMatchedNothing) {
  struct Case {
    const char* description;
    std::string text;
    std::size_t failures, unmatched;
  };
  // Only the code at the very start of a line counts, and W codes are picked singly: of W012, W002
  // and W014, the first two make 2 failures.
  const Case cases[] = {
      {"nothing coded", "Processed A to B\n", 0, 0},
      {"every E message", "E006:- a\nE007:- b\nE008:- c\nE009:- d\nE010:- e\nE011:- f\nE015:- g\n",
       7, 0},
      {"W012 and W002 fail, W014 does not", "W012:- a\nW002:- b\nW014:- c\n", 2, 0},
      {"W005 is a spec unmatched", "W005:- a\nW005:- b\n", 0, 2},
      {"an A message is no file's failure", "A001:- a\n", 0, 0},
      {"a code inside a line is not one", "File E006:- x\n", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Lines are counted before they are routed, so both modes must give the same tally.
    for (bool apart : {false, true}) {
      Routed routed = route({c.text}, apart);
      EXPECT_EQ(routed.tally.failures, c.failures);
      EXPECT_EQ(routed.tally.unmatched, c.unmatched);
    }
  }
}

TEST(StrictStatusRanking, RanksAnAbortThenAFailureThenNothingMatched) {
  struct Case {
    const char* description;
    int status;
    MessageTally tally;
    std::size_t specs;
    int expected;
  };
  // Each tally reads failures, then unmatched specs. With 2 specs, 1 unmatched still gives 0,
  // while 2 give 5. Without specs, 0 unmatched would also be "as many as there are", so the count
  // of specs must be above 0 before 5 can be given.
  const Case cases[] = {
      {"all went through", 0, {0, 0}, 2, 0},
      {"some specs matched nothing", 0, {0, 1}, 2, 0},
      {"every spec matched nothing", 0, {0, 2}, 2, 5},
      {"a failure beats nothing matched", 0, {1, 2}, 2, 4},
      {"the run's own status beats both", 1, {1, 2}, 2, 1},
      {"no specs (an undo)", 0, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(strict_status(c.status, c.tally, c.specs), c.expected);
  }
}

}  // namespace
}  // namespace cli
