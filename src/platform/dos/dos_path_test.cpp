/*
 * Checks the splitting of DOS paths and the joining of host paths as plain string work, with no
 * file system behind them. One table walks the edges of the drive letter range, another compares
 * the parsed fields path by path, and the last test covers the slash between directory and name.
 */
#include "platform/dos/dos_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A drive letter is a-z or A-Z: the characters just beside either range
// name no drive, and the path is invalid.
TEST(DosPathDrive, TakesTheLettersAndNothingBesideThem) {
  struct Case {
    const char* path;
    char drive;  // 0: an invalid path
  } cases[] = {
      {"a:X", 'A'}, {"z:X", 'Z'}, {"A:X", 'A'}, {"Z:X", 'Z'},
      {"`:X", 0},   {"{:X", 0},   {"@:X", 0},   {"[:X", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    DosPath parsed = parse_dos_path(c.path);
    // The drive is stored only after the letter has passed its range check, so a refused letter
    // leaves it at 0 and the path invalid.
    EXPECT_EQ(parsed.valid, c.drive != 0);
    EXPECT_EQ(parsed.drive, c.drive);
  }
}

TEST(ParseDosPath, TakesDrivesSeparatorsAndComponentsApart) {
  using Parts = std::vector<std::string>;
  struct Case {
    const char* description;
    const char* path;
    bool valid;
    char drive;
    bool rooted;
    Parts parts;
    bool trailing;
  } cases[] = {
      {"a bare name", "A.TXT", true, 0, false, {"A.TXT"}, false},
      {"an upper drive", "C:\\A", true, 'C', true, {"A"}, false},
      {"a lower drive is the same letter", "c:\\A", true, 'C', true, {"A"}, false},
      {"a drive and a relative path", "d:SUB\\A", true, 'D', false, {"SUB", "A"}, false},
      {"a drive alone", "E:", true, 'E', false, {}, false},
      {"the root", "C:\\", true, 'C', true, {}, false},
      {"forward slashes", "/SUB/A", true, 0, true, {"SUB", "A"}, false},
      {"mixed separators", "SUB/DEEP\\A", true, 0, false, {"SUB", "DEEP", "A"}, false},
      {"dots kept for the lookup", "..\\.\\A", true, 0, false, {"..", ".", "A"}, false},
      {"a trailing separator", "SUB\\", true, 0, false, {"SUB"}, true},
      {"two separators", "SUB\\\\A", false, 0, false, {}, false},
      {"two at the end", "SUB\\\\", false, 0, false, {}, false},
      {"two at the root", "C:\\\\", false, 'C', true, {}, true},
      {"a digit is no drive", "1:\\A", false, 0, false, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    DosPath got = parse_dos_path(c.path);
    EXPECT_EQ(got.valid, c.valid);
    // A refused path keeps what was parsed before the failure: SUB\\A still has SUB in parts. The
    // other columns therefore bind valid rows only.
    if (!c.valid) continue;
    EXPECT_EQ(got.drive, c.drive);
    EXPECT_EQ(got.rooted, c.rooted);
    EXPECT_EQ(got.parts, c.parts);
    EXPECT_EQ(got.trailingSeparator, c.trailing);
  }
}

// A directory already ending in a slash gets no second one; the host root is such a case.
TEST(HostJoin, PutsOneSlashBetween) {
  EXPECT_EQ(host_join("/", "a"), "/a");
  EXPECT_EQ(host_join("/x", "a"), "/x/a");
  EXPECT_EQ(host_join("/x/", "a"), "/x/a");
}

}  // namespace
}  // namespace platform
