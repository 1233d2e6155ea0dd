#include "files/copy_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace files {
namespace {

constexpr std::int64_t second = 1000000000;

// One field changed per row, on the source as found, the source now or the
// copy; the first reason in the order the check gives them is named.
TEST(CopyMismatch, NamesTheFirstReasonTheCopyCannotStandInForTheSource) {
  using Facts = platform::FileFacts;
  using Change = std::function<void(Facts & found, Facts & now, Facts & copy)>;
  struct Case {
    const char* description;
    Change change;
    std::string_view expected;  // a pattern's start, or empty: the copy stands in
  };
  const Case cases[] = {
      {"all alike", [](Facts&, Facts&, Facts&) {}, ""},
      {"another file took the source's name", [](Facts&, Facts& now, Facts&) { now.identity++; },
       "%s is no longer the file"},
      {"the source is on another file system now", [](Facts&, Facts& now, Facts&) { now.device++; },
       "%s is no longer the file"},
      {"a directory took the source's name", [](Facts&, Facts& now, Facts&) { now.isFile = false; },
       "%s is no longer the file"},
      {"the source was written: its status moved",
       [](Facts&, Facts& now, Facts&) { now.statusChangeTime++; }, "%s changed while"},
      {"the source grew", [](Facts&, Facts& now, Facts& copy) { now.size++, copy.size++; },
       "%s changed while"},
      {"the source's time was set back",
       [](Facts&, Facts& now, Facts& copy) { now.modifiedTime--, copy.modifiedTime--; },
       "%s changed while"},
      {"the copy is a directory", [](Facts&, Facts&, Facts& copy) { copy.isFile = false; },
       "%s was copied to %s, but the copy cannot be looked at"},
      {"the copy is shorter", [](Facts&, Facts&, Facts& copy) { copy.size--; },
       "%s was copied to %s, but the sizes differ"},
      {"the copy's time is a nanosecond off",
       [](Facts&, Facts&, Facts& copy) { copy.modifiedTime++; },
       "%s was copied to %s, but the modification times differ"},
      {"the copy's owner differs", [](Facts&, Facts&, Facts& copy) { copy.owner++; },
       "%s was copied to %s, but the copy could not keep its owner"},
      {"the copy's group differs", [](Facts&, Facts&, Facts& copy) { copy.group++; },
       "%s was copied to %s, but the copy could not keep its owner"},
      {"the copy's permissions differ",
       [](Facts&, Facts&, Facts& copy) { copy.permissions = 0600; },
       "%s was copied to %s, but the copy could not keep its permissions"},
      {"a copy on a file system of whole seconds, just under two seconds off",
       [](Facts&, Facts&, Facts& copy) { copy.modifiedTime = 12 * second; }, ""},
      {"a copy of whole seconds two seconds off",
       [](Facts& found, Facts& now, Facts& copy) {
         found.modifiedTime = now.modifiedTime = 12 * second;
         copy.modifiedTime = 14 * second;
       },
       "%s was copied to %s, but the modification times differ"},
      {"a copy off by less than two seconds but not of whole seconds",
       [](Facts&, Facts&, Facts& copy) { copy.modifiedTime = 12 * second + 1; },
       "%s was copied to %s, but the modification times differ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    Facts found{true, 7, 42, 100, 13 * second + 500, 5, 0644, 1000, 100};
    Facts now = found, copy = found;
    copy.identity = 43;  // the copy is another file, on the same file system here
    c.change(found, now, copy);
    std::string_view reason = copy_mismatch(&found, &now, &copy);
    if (c.expected.empty()) {
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_EQ(reason.substr(0, c.expected.size()), c.expected) << reason;
    }
  }
}

// What could not be looked at never stands in for anything.
TEST(CopyMismatch, KeepsTheSourceWhenAnythingCouldNotBeLookedAt) {
  platform::FileFacts facts{true, 7, 42, 100, 13 * second, 5, 0644, 1000, 100};
  EXPECT_NE(copy_mismatch(nullptr, &facts, &facts), "");
  EXPECT_NE(copy_mismatch(&facts, nullptr, &facts), "");
  EXPECT_NE(copy_mismatch(&facts, &facts, nullptr), "");
}

}  // namespace
}  // namespace files
