/*
 * Covers the pure path helpers behind the file search: cutting a path into drive, directory, base
 * name and extension, and deciding whether source and destination share a drive. Neither needs a
 * host or a disk, so the cases are plain tables. What matters throughout is that pieces keep their
 * typed case and separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/files.h"

namespace files {
namespace {

TEST(SplitPath, CutsDriveDirectoryBaseNameAndExtensionAsTyped) {
  struct Case {
    const char* description;
    const char* path;
    SplitPath expected;
  };
  // The pieces come off in order: drive, then directory, then extension, and the base name is what
  // remains. That is why the dot in OLD.DIR is never taken for an extension. Only the last two are
  // cut: ABCDEFGHIJ keeps 8 characters, and .TEXT keeps its dot and three.
  const Case cases[] = {
      {"bare name with extension", "THIS.DAT", {"", "", "THIS", ".DAT"}},
      {"bare name without a dot", "README", {"", "", "README", ""}},
      {"drive only", "c:*.DAT", {"c:", "", "*", ".DAT"}},
      {"drive and root", "D:\\T*.DAT", {"D:", "\\", "T*", ".DAT"}},
      {"relative with parent", "..\\DATA\\T*.DAT", {"", "..\\DATA\\", "T*", ".DAT"}},
      {"forward slash kept", "SUB/T*.DAT", {"", "SUB/", "T*", ".DAT"}},
      {"last separator of mixed ones", "A\\B/C.TXT", {"", "A\\B/", "C", ".TXT"}},
      {"dot in the directory does not count", "OLD.DIR\\FILE", {"", "OLD.DIR\\", "FILE", ""}},
      {"the last dot starts the extension", "A.B.C", {"", "", "A.B", ".C"}},
      {"base name cut to 8", "ABCDEFGHIJ.TXT", {"", "", "ABCDEFGH", ".TXT"}},
      {"extension cut to dot and 3", "A.TEXT", {"", "", "A", ".TEX"}},
      {"trailing dot", "NAME.", {"", "", "NAME", "."}},
      {"directory only", "C:\\OUT\\", {"C:", "\\OUT\\", "", ""}},
      {"colon elsewhere is no drive", "ABC:D", {"", "", "ABC:D", ""}},
      {"empty", "", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    SplitPath parts = split_path(c.path);
    EXPECT_EQ(parts.drive, c.expected.drive);
    EXPECT_EQ(parts.directory, c.expected.directory);
    EXPECT_EQ(parts.baseName, c.expected.baseName);
    EXPECT_EQ(parts.extension, c.expected.extension);
  }
}

// A cut directory would name another directory, whose file of the same name
// would then be renamed in place of the one found.
TEST(SplitPath, KeepsALongDirectoryWhole) {
  const std::string directory = "C:\\" + std::string(140, 'D') + "\\";
  SplitPath parts = split_path(directory + "X.DAT");
  // Joined as process_filespec joins them to form the source directory, so nothing may be lost
  // between the two pieces.
  EXPECT_EQ(parts.drive + parts.directory, directory);
  EXPECT_EQ(parts.baseName, "X");
}

TEST(SameDrive, ComparesTheLettersExactlyAsTyped) {
  // Drive numbers start at 1 for 'A', so 3 + 64 is 67, the code of 'C'.
  constexpr int driveC = 3;
  struct Case {
    const char* description;
    const char* spec;
    const char* destinationPath;
    bool expected;
  };
  const Case cases[] = {
      {"no drive anywhere", "*.DAT", "", true},
      {"spec on the current drive", "C:*.DAT", "", true},
      {"spec letter in lower case", "c:*.DAT", "", false},
      {"spec on another drive", "A:*.DAT", "", false},
      {"destination on the current drive", "*.DAT", "C:\\OUT\\", true},
      {"destination letter in lower case", "*.DAT", "c:\\OUT\\", false},
      {"destination on another drive", "*.DAT", "D:\\", false},
      {"destination without a drive", "D:*.DAT", "\\OUT\\", false},
      {"both on the same other drive", "D:*.DAT", "D:\\OUT\\", true},
      {"both in lower case", "d:*.DAT", "d:", true},
      {"lower and upper differ", "d:*.DAT", "D:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(same_drive(c.spec, c.destinationPath, driveC), c.expected);
  }
}

// Checks both ends of the range, 1 for 'A' and 26 for 'Z', and that 4 gives 'D', not 'C'.
TEST(SameDrive, TakesTheCurrentDriveNumberAsALetter) {
  EXPECT_TRUE(same_drive("A:X", "", 1));
  EXPECT_TRUE(same_drive("Z:X", "", 26));
  EXPECT_FALSE(same_drive("C:X", "", 4));
  // The fallback letter applies only when the path names no drive, and a typed letter comes back
  // in its own case.
  EXPECT_EQ(drive_letter_of("\\OUT\\", 'D'), 'D');
  EXPECT_EQ(drive_letter_of("e:\\OUT\\", 'D'), 'e');
}

}  // namespace
}  // namespace files
