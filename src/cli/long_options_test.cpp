/*
 * Checks how arguments that begin with two dashes are recognised and read into LongOptions. The
 * first test runs a table of single arguments, each against fresh options, then feeds several to
 * one object to see that their settings add up. The second asks a whole argument list whether
 * errors are to go apart, which depends on where the option stands in it.
 */
#include "cli/long_options.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(LongOptions, ReadsOnlyTheirWholeWords) {
  struct Case {
    const char* argument;
    LongOutcome outcome;
  };
  // Near misses sit beside the words that are read: another case, a value on an option that takes
  // none, a missing or empty value. Dates are checked against the calendar: 2028 is a leap year,
  // so its 29 February is read and that of 2027 is not.
  const Case cases[] = {
      {"--help", LongOutcome::Help},
      {"--version", LongOutcome::Version},
      {"--preview", LongOutcome::Read},
      {"--journal=j.txt", LongOutcome::Read},
      {"--undo=/tmp/j", LongOutcome::Read},
      {"--Help", LongOutcome::Illegal},
      {"--help=1", LongOutcome::Illegal},
      {"--previews", LongOutcome::Illegal},
      {"--journal", LongOutcome::Illegal},
      {"--journal=", LongOutcome::Illegal},
      {"--journalx=j", LongOutcome::Illegal},
      {"--undo", LongOutcome::Illegal},
      {"--", LongOutcome::Read},
      {"--s", LongOutcome::Illegal},
      {"--status=strict", LongOutcome::Read},
      {"--status", LongOutcome::Illegal},
      {"--status=dos", LongOutcome::Illegal},
      {"--errors=stderr", LongOutcome::Read},
      {"--errors", LongOutcome::Illegal},
      {"--errors=stdout", LongOutcome::Illegal},
      {"--once", LongOutcome::Read},
      {"--once=1", LongOutcome::Illegal},
      {"---", LongOutcome::Illegal},
      {"--utc", LongOutcome::Read},
      {"--utc=1", LongOutcome::Illegal},
      {"--date=today", LongOutcome::Read},
      {"--date=yesterday", LongOutcome::Read},
      {"--date=modified", LongOutcome::Read},
      {"--date=2028-02-29", LongOutcome::Read},
      {"--date=2027-02-29", LongOutcome::Illegal},
      {"--date=2027-13-01", LongOutcome::Illegal},
      {"--date=2027-00-10", LongOutcome::Illegal},
      {"--date=2027-04-31", LongOutcome::Illegal},
      {"--date=27-01-01", LongOutcome::Illegal},
      {"--date=Today", LongOutcome::Illegal},
      {"--date=", LongOutcome::Illegal},
      {"--date", LongOutcome::Illegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    LongOptions options;
    EXPECT_TRUE(is_long_option(c.argument));
    EXPECT_EQ(read_long_option(c.argument, options), c.outcome);
  }
  LongOptions options;
  // Only the first "=" parts the name from its value, so the journal's name here is "a=b".
  read_long_option("--journal=a=b", options);
  read_long_option("--undo=u", options);
  EXPECT_EQ(options.journal, "a=b");
  EXPECT_EQ(options.undo, "u");
  read_long_option("--status=strict", options);
  read_long_option("--errors=stderr", options);
  read_long_option("--once", options);
  read_long_option("--", options);
  EXPECT_TRUE(options.strictStatus && options.errorsApart && options.once && options.switchesEnded);
  EXPECT_FALSE(is_long_option("-s"));
  EXPECT_FALSE(is_long_option("/-"));
}

TEST(LongOptions, ErrorsApartAreAskedOnlyBeforeTheEndOfTheSwitches) {
  using Args = std::vector<std::string>;
  EXPECT_TRUE(errors_apart_asked(Args{"A.DAT", "-s", "--errors=stderr"}));
  // The same option as above, but after "--" it no longer counts as one.
  EXPECT_FALSE(errors_apart_asked(Args{"A.DAT", "-s", "--", "--errors=stderr"}));
  EXPECT_FALSE(errors_apart_asked(Args{"A.DAT", "-s", "--errors=stdout"}));
}

}  // namespace
}  // namespace cli
