/*
 * Checks that filled patterns and buffered text come out literally and in order.
 */
#include "platform/console/output.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Fill, TakesArgumentsAsPlainText) {
  // The %s inside the first argument must not consume the second one.
  EXPECT_EQ(fill("E010:- Rename of %s to %s failed, code %d\n", {"A%s.DAT", "B%d", "-1"}),
            "E010:- Rename of A%s.DAT to B%d failed, code -1\n");
}

TEST(Fill, LeavesExtraDirectivesAndLonePercentAlone) {
  // A space follows the first percent sign, so it takes no argument.
  EXPECT_EQ(fill("50% of %s and %s", {"x"}), "50% of x and %s");
}

TEST(StringOutput, KeepsOrderAcrossFlushes) {
  StringOutput out;
  out.write("one ");
  out.flush();
  out.write_char('2');
  EXPECT_EQ(out.text(), "one 2");
}

}  // namespace
}  // namespace platform
