/*
 * Pins which arguments count as long options and what reading each one gives. It expects a build
 * in which --preview, --journal= and --undo= are read, not just refused. Recognition looks at the
 * leading "--" alone, so a misspelt option is still a long one and is then answered as Illegal.
 */
#include "cli/long_options.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

TEST(LongOptions, ReadsOnlyTheFiveWholeWords) {
  struct Case {
    const char* argument;
    LongOutcome outcome;
  };
  const Case cases[] = {
      {"--help", LongOutcome::Help},          {"--version", LongOutcome::Version},
      {"--preview", LongOutcome::Read},       {"--journal=j.txt", LongOutcome::Read},
      {"--undo=/tmp/j", LongOutcome::Read},   {"--Help", LongOutcome::Illegal},
      {"--help=1", LongOutcome::Illegal},     {"--previews", LongOutcome::Illegal},
      {"--journal", LongOutcome::Illegal},    {"--journal=", LongOutcome::Illegal},
      {"--journalx=j", LongOutcome::Illegal}, {"--undo", LongOutcome::Illegal},
      {"--", LongOutcome::Illegal},           {"--s", LongOutcome::Illegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    // Fresh for each case, so that no value set by an earlier argument can carry over.
    LongOptions options;
    EXPECT_TRUE(is_long_option(c.argument));
    EXPECT_EQ(read_long_option(c.argument, options), c.outcome);
  }
  LongOptions options;
  // The value starts after the first '=', so a later one belongs to the file name.
  read_long_option("--journal=a=b", options);
  read_long_option("--undo=u", options);
  EXPECT_EQ(options.journal, "a=b");
  EXPECT_EQ(options.undo, "u");
  EXPECT_FALSE(is_long_option("-s"));
  EXPECT_FALSE(is_long_option("/-"));
}

}  // namespace
}  // namespace cli
