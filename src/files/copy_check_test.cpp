#include "files/copy_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace files {
namespace {

constexpr std::int64_t second = 1000000000;

platform::FileFacts file_at(std::int64_t modifiedTime) {
  platform::FileFacts facts;
  facts.isFile = true;
  facts.identity = 7;
  facts.size = 10;
  facts.modifiedTime = modifiedTime;
  return facts;
}

// A file system keeps a time on its own step: the copy's time is the
// source's cut (or rounded) to that step, never more than one step away.
TEST(CopyCheck, TakesATimeKeptOnTheDestinationsStepForTheSame) {
  const std::int64_t source = 1700000000 * second + 123456789;
  struct Case {
    const char* description;
    std::int64_t copy;
    bool same;
  } cases[] = {
      {"exact", source, true},
      {"NTFS: cut to 100 ns", source - 89, true},
      {"FUSE over older interfaces: cut to 1 us", source - 789, true},
      {"exFAT: cut to 10 ms", source - 3456789, true},
      {"whole seconds", source - 123456789, true},
      {"FAT: rounded up to two seconds", source - 123456789 + second, true},
      {"on the microsecond step but two away", source - 789 - 2000, false},
      {"on the 100 ns step but 200 ns away", source - 89 - 200, false},
      {"a second off on a fine step", source - second, false},
      {"two seconds before on a two-second step", source - 123456789 - 2 * second, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FileFacts found = file_at(source), copy = file_at(c.copy);
    copy.identity = 8;
    EXPECT_EQ(copy_mismatch(&found, &found, &copy).empty(), c.same);
  }
}

// Only a mismatch of the copy's own, with the source unchanged, lets the
// copy go: a copy of a source that changed or was replaced may be all that
// is left of it.
TEST(CopyCheck, BlamesTheCopyOnlyWhileTheSourceIsUnchanged) {
  platform::FileFacts found = file_at(5 * second), copy = file_at(5 * second);
  copy.identity = 8;
  platform::FileFacts shorter = copy, otherOwner = copy, otherMode = copy, later = copy;
  shorter.size = 3;
  otherOwner.owner = 1000;
  otherMode.permissions = 0600;
  later.modifiedTime += 3 * second;
  for (const platform::FileFacts& bad : {shorter, otherOwner, otherMode, later}) {
    std::string_view mismatch = copy_mismatch(&found, &found, &bad);
    EXPECT_FALSE(mismatch.empty());
    EXPECT_TRUE(copy_at_fault(mismatch));
  }
  platform::FileFacts replaced = found, grown = found;
  replaced.identity = 9;
  grown.size = 11;
  EXPECT_FALSE(copy_at_fault(copy_mismatch(&found, &replaced, &copy)));
  EXPECT_FALSE(copy_at_fault(copy_mismatch(&found, &grown, &copy)));
  EXPECT_FALSE(copy_at_fault(copy_mismatch(&found, &found, nullptr)));
  EXPECT_FALSE(copy_at_fault(copy_mismatch(&found, &found, &copy)));
}

// The owner a destination gives is right for the user's own file; another
// user's file must keep its owner. Permissions count only where the
// destination's file system keeps them.
TEST(CopyCheck, JudgesOwnerAndPermissionsByWhatTheDestinationCanHold) {
  struct Case {
    const char* description;
    bool ownedByCaller;
    bool ownerDiffers;
    bool permissionsKept;
    bool permissionsDiffer;
    bool passes;
  } cases[] = {
      {"all kept", false, false, true, false, true},
      {"the user's own file, another owner at the destination", true, true, true, false, true},
      {"another user's file, its owner not kept", false, true, true, false, false},
      {"fixed permissions at the destination", false, false, false, true, true},
      {"permissions kept there but not by this copy", false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    platform::FileFacts found = file_at(5 * second), copy = file_at(5 * second);
    found.ownedByCaller = c.ownedByCaller;
    found.owner = 1000;
    found.permissions = 0640;
    copy.identity = 8;
    copy.owner = c.ownerDiffers ? 0 : 1000;
    copy.permissions = c.permissionsDiffer ? 0777 : 0640;
    copy.permissionsKept = c.permissionsKept;
    EXPECT_EQ(copy_mismatch(&found, &found, &copy).empty(), c.passes);
  }
}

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
