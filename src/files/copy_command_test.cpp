/*
 * Composes COPY commands from pairs of names and compares the text and the refusal that come back
 * with what each pair should give. The cases follow the order of the checks: names first, source
 * before destination, and the length only once both names have passed. A case for one refusal
 * therefore keeps everything checked before it acceptable, or another reason would be reported
 * instead.
 */
#include "files/copy_command.h"

#include <gtest/gtest.h>

#include <string>

namespace files {
namespace {

TEST(CopyCommand, PassesPlainNamesWithBackslashSeparators) {
  struct Case {
    const char* description;
    const char* source;
    const char* destination;
    const char* expected;
  };
  const Case cases[] = {
      {"bare names", "THIS.DAT", "THIS.000", "COPY THIS.DAT THIS.000"},
      {"drives and directories", "C:\\IN\\A.DAT", "D:\\OUT\\A.001",
       "COPY C:\\IN\\A.DAT D:\\OUT\\A.001"},
      {"forward slashes become backslashes", "SUB/A.DAT", "D:/OUT/A.001",
       "COPY SUB\\A.DAT D:\\OUT\\A.001"},
      {"DOS-valid name characters", "A!~$#@.DAT", "D:B-_{}`.X", "COPY A!~$#@.DAT D:B-_{}`.X"},
      {"name without extension", "..\\README", "D:README.001", "COPY ..\\README D:README.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Bare leaves the names as typed apart from the slashes. Quoted would add quotes around each
    // name and refuse the '!' in the fourth case.
    CopyCommand command = build_copy_command(c.source, c.destination, CopyQuoting::Bare);
    EXPECT_EQ(command.refusal, CopyRefusal::None);
    EXPECT_EQ(command.text, c.expected);
  }
}

TEST(CopyCommand, RefusesANameTheInterpreterCouldReadAsMore) {
  // The empty name, "D:" and the two ending in a separator are refused for naming no file; the
  // rest each hold a blank, a control or a special character.
  const std::string refused[] = {
      "A B.DAT", "A\tB",   "A\"B", "A'B", "A<B",   "A>MARKER", "A|B",  "A%PATH%",
      "A&B",     "A^B",    "A(B",  "A)B", "A+B",   "A,B",      "A;B",  "A=B",
      "A*.DAT",  "A?.DAT", "",     "D:",  "OUT\\", "OUT/",     "A\nB", "A\x7f",
  };
  for (const std::string& name : refused) {
    SCOPED_TRACE("name: " + name);
    // The other operand is plain, so the refusal can only come from the name under test, first as
    // source and then as destination.
    EXPECT_EQ(build_copy_command(name, "D:OK.DAT", CopyQuoting::Bare).refusal,
              CopyRefusal::NotPlainName);
    EXPECT_EQ(build_copy_command("OK.DAT", name, CopyQuoting::Bare).refusal,
              CopyRefusal::NotPlainName);
  }
}

// DOS's COPY would make such a file where the program's checks cannot see it
// (".003" on a folder drive), or write to a device: every build refuses them.
TEST(CopyCommand, RefusesADestinationDosCannotTakeAsAFileName) {
  struct Case {
    const char* description;
    const char* destination;
    // Stays '\0' for "A.B.DAT", where each character is allowed by itself and only the whole is no
    // DOS name. A bracket passes the special-character check, then is found by the scan that
    // follows the failed DOS form.
    char refused;  // '\0': refused whole
  };
  const Case cases[] = {
      {"an empty base", ".003", 0},
      {"an empty base on another drive", "D:\\.003", 0},
      {"a device name", "PRN.DAT", 0},
      {"a device name as a directory", "D:\\NUL\\A.DAT", 0},
      {"two dots", "A.B.DAT", 0},
      {"a bracket", "A[B.DAT", '['},
      {"a bracket in a directory", "D:\\A]B\\FRED.000", ']'},
  };
  // None of these names holds a character special to either quoting, so both reach the DOS name
  // check and must report the same.
  for (CopyQuoting quoting : {CopyQuoting::Bare, CopyQuoting::Quoted}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.description);
      CopyCommand command = build_copy_command("FRED.DAT", c.destination, quoting);
      EXPECT_EQ(command.refusal, CopyRefusal::NotPlainName);
      EXPECT_EQ(command.refusedName, c.destination);
      EXPECT_EQ(command.refusedCharacter, c.refused);
    }
  }
}

TEST(CopyCommand, RefusesATextOverTheInterpretersLimitButBuildsItWhole) {
  // "COPY " + source + " " + destination: 6 characters besides the names.
  const std::string source = "C:\\" + std::string(50, 'S') + "\\A.DAT";  // 59
  const std::string fits = "D:\\" + std::string(47, 'D') + "\\A.DAT";    // 56: 121 in all
  // One more 'D' makes 57 characters, 122 in all.
  const std::string overByOne = "D:\\" + std::string(48, 'D') + "\\A.DAT";

  CopyCommand atLimit = build_copy_command(source, fits, CopyQuoting::Bare);
  EXPECT_EQ(atLimit.text.size(), maxCommandText);
  EXPECT_EQ(atLimit.refusal, CopyRefusal::None);

  CopyCommand tooLong = build_copy_command(source, overByOne, CopyQuoting::Bare);
  EXPECT_EQ(tooLong.text, "COPY " + source + " " + overByOne);
  EXPECT_EQ(tooLong.refusal, CopyRefusal::TooLong);

  // 5 + 143 + 1 + 143 = 292: the text is composed before any check, so nothing cuts it.
  const std::string longest(143, 'N');
  EXPECT_EQ(build_copy_command(longest, longest, CopyQuoting::Bare).text.size(), 292u);
}

}  // namespace
}  // namespace files
