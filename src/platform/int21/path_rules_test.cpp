/*
 * Checks the path rules on literal paths, with the current directory's depth passed in as a
 * number, so no drive or directory has to exist. Paths go through parse_dos_path() first, so a
 * failure here can also come from a change in the parser. The two larger tests loop over tables of
 * cases; the smaller ones state single values.
 */
#include "platform/int21/path_rules.h"

#include <gtest/gtest.h>

namespace platform::int21 {
namespace {

// Several paths come back with another use or depth, to show which of them decides: "SUB\" passes
// as Any but fails as Name, and "..\A.DAT" passes from depth 1 but fails from 0.
TEST(PassesDosRules, RefusesWhatEveryBuildRefusesBeforeDosSeesIt) {
  struct Case {
    const char* description;
    const char* path;
    PathUse use;
    // From depth 1, "..\..\A.DAT" goes to 0 at the first ".." and is refused at the second. The
    // row that starts with a backslash gives 3 and must still fail, since a rooted path counts
    // from 0.
    int startDepth;
    bool passes;
  } cases[] = {
      {"a plain name", "A.DAT", PathUse::Name, 0, true},
      {"a long name DOS cuts itself", "LONGERNAME.TEXT", PathUse::Name, 0, true},
      {"a drive and a directory", "D:\\OUT\\A.000", PathUse::Name, 0, true},
      {"a forward slash", "SUB/A.DAT", PathUse::Name, 0, true},
      {"a leading dot", ".DAT", PathUse::Name, 0, false},
      {"a leading dot in a search", ".DAT", PathUse::Search, 0, false},
      {"a wildcard in a name", "A?.DAT", PathUse::Name, 0, false},
      {"a wildcard in a search", "A*.DAT", PathUse::Search, 0, true},
      {"a wildcard in a directory of a search", "S*\\A.DAT", PathUse::Search, 0, false},
      {"a plus sign", "A+B.DAT", PathUse::Name, 0, false},
      {"a plus sign in a search", "A+*.DAT", PathUse::Search, 0, false},
      {"a blank", "A B.DAT", PathUse::Name, 0, false},
      {"a device name", "CON", PathUse::Name, 0, false},
      {"a device name with an extension", "NUL.TXT", PathUse::Name, 0, false},
      {"a device name as a search", "PRN", PathUse::Search, 0, false},
      {"a device name as a directory", "AUX\\A.DAT", PathUse::Name, 0, false},
      {"two dots in a name", "A.B.C", PathUse::Name, 0, false},
      {"an empty component", "SUB\\\\A.DAT", PathUse::Name, 0, false},
      {"a bad drive prefix", "1:A.DAT", PathUse::Name, 0, false},
      {"an empty path", "", PathUse::Any, 0, false},
      {"a parent inside the tree", "SUB\\..\\A.DAT", PathUse::Name, 0, true},
      {"a parent of the current directory", "..\\A.DAT", PathUse::Name, 1, true},
      {"a parent above the root from the root", "..\\A.DAT", PathUse::Name, 0, false},
      {"a parent above the root from one level down", "..\\..\\A.DAT", PathUse::Name, 1, false},
      {"a rooted path ignores the current depth", "\\..\\A.DAT", PathUse::Name, 3, false},
      {"a parent above the root in a search", "..\\*.DAT", PathUse::Search, 0, false},
      {"the root for an existence test", "C:\\", PathUse::Any, 0, true},
      {"a directory with a trailing separator", "SUB\\", PathUse::Any, 0, true},
      {"a trailing separator is no name", "SUB\\", PathUse::Name, 0, false},
      {"a parent at the end above the root", "..", PathUse::Any, 0, false},
      {"a parent at the end inside the tree", "..", PathUse::Any, 2, true},
      {"a drive alone is no search", "D:", PathUse::Search, 0, false},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; EXPECT_EQ then lets the remaining rows run.
    SCOPED_TRACE(c.description);
    EXPECT_EQ(passes_dos_rules(parse_dos_path(c.path), c.use, c.startDepth), c.passes);
  }
}

// An invalid path answers false here, although passes_dos_rules() refuses it, so false alone does
// not mean that a path is acceptable. In "SUB\..\..\A" from 0 the depth goes to 1, back to 0, and
// the second ".." climbs.
TEST(ClimbsAboveRoot, CountsFromTheCurrentDirectoryUnlessRooted) {
  struct Case {
    const char* description;
    const char* path;
    int startDepth;
    bool climbs;
  } cases[] = {
      {"no parent", "D:\\OUT\\A.000", 0, false},
      {"a parent from the root", "D:..\\A.000", 0, true},
      {"a parent from one level down", "..\\A.000", 1, false},
      {"two parents from one level down", "..\\..\\A.000", 1, true},
      {"down and back up", "SUB\\..\\..\\A", 0, true},
      {"a rooted path ignores the depth", "\\..\\A", 4, true},
      {"dots alone never climb", ".\\.\\A", 0, false},
      {"an invalid path names nothing to climb", "A\\\\..\\..", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(climbs_above_root(parse_dos_path(c.path), c.startDepth), c.climbs);
  }
}

TEST(DepthOf, CountsTheComponentsOfACurrentDirectory) {
  // The root needs its own case: counting separators and adding one would give 1 for the empty
  // text.
  EXPECT_EQ(depth_of(""), 0);
  EXPECT_EQ(depth_of("DATA"), 1);
  EXPECT_EQ(depth_of("DATA\\LOGS\\OLD"), 3);
}

TEST(NeedsCurrentDepth, OnlyForAValidRelativePath) {
  EXPECT_TRUE(needs_current_depth(parse_dos_path("..\\A")));
  // A drive without a backslash after it is still relative: the path starts at that drive's
  // current directory, so its depth is needed.
  EXPECT_TRUE(needs_current_depth(parse_dos_path("D:A")));
  EXPECT_FALSE(needs_current_depth(parse_dos_path("\\A")));
  EXPECT_FALSE(needs_current_depth(parse_dos_path("A\\\\B")));
}

}  // namespace
}  // namespace platform::int21
