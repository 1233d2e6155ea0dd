// The copy command as cmd.exe is given it: each name in double quotes.
#include <gtest/gtest.h>

#include <string>

#include "files/copy_command.h"

namespace files {
namespace {

constexpr CopyQuoting quoted = CopyQuoting::Quoted;

// Expected texts are compared whole, so quotes, separators and the cut to 8.3 are all pinned. The
// drive letter alone keeps its typed case: c:\longdirectory\file.text becomes
// c:\LONGDIRE\FILE.TEX.
TEST(QuotedCopyCommand, QuotesEachNameWithBackslashSeparators) {
  struct Case {
    const char* description;
    const char* source;
    const char* destination;
    const char* expected;
  };
  const Case cases[] = {
      {"bare names", "THIS.DAT", "THIS.000", "COPY \"THIS.DAT\" \"THIS.000\""},
      {"drives and directories", "C:\\IN\\A.DAT", "D:\\OUT\\A.001",
       "COPY \"C:\\IN\\A.DAT\" \"D:\\OUT\\A.001\""},
      {"forward slashes become backslashes", "SUB/A.DAT", "D:/OUT/A.001",
       "COPY \"SUB\\A.DAT\" \"D:\\OUT\\A.001\""},
      {"characters cmd.exe reads literally inside quotes", "A&B^C.DAT", "D:\\(X)\\A'B.D",
       "COPY \"A&B^C.DAT\" \"D:\\(X)\\A'B.D\""},
      {"names in the form the DOS view gives them", "c:\\longdirectory\\file.text",
       "d:\\out\\averylongname.extension",
       "COPY \"c:\\LONGDIRE\\FILE.TEX\" \"d:\\OUT\\AVERYLON.EXT\""},
      {"name without extension", "..\\README", "D:README.001",
       "COPY \"..\\README\" \"D:README.001\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    CopyCommand command = build_copy_command(c.source, c.destination, quoted);
    EXPECT_EQ(command.refusal, CopyRefusal::None);
    EXPECT_EQ(command.text, c.expected);
    // The single-name check must agree with the builder, as both rest on the same operand check.
    EXPECT_TRUE(is_plain_copy_operand(c.source, quoted));
    EXPECT_TRUE(is_plain_copy_operand(c.destination, quoted));
  }
}

// Names fall to three different checks: a bad ending (empty, separator or colon), a character that
// is special even inside quotes, or a component with no DOS form. The last one catches A.B.C,
// whose characters are each acceptable, so it is refused as a whole name.
TEST(QuotedCopyCommand, RefusesANameThatQuotesCannotProtect) {
  struct Case {
    const char* description;
    std::string name;
  };
  const Case cases[] = {
      {"a quote would end the quoting", "A\"B.DAT"},
      {"a closing quote then a command", "A\" & DEL X"},
      {"percent signs expand even inside quotes", "A%PATH%.DAT"},
      {"a single percent sign", "100%.DAT"},
      {"exclamation marks expand under delayed expansion", "A!X!.DAT"},
      {"a plus joins files in COPY", "A+B.DAT"},
      {"a blank, which no DOS name holds", "MY FILE.DAT"},
      {"a comma", "A,B.DAT"},
      {"a semicolon", "A;B.DAT"},
      {"an equals sign", "A=B.DAT"},
      {"redirection and pipes", "A<B>|C.D"},
      {"a second dot", "A.B.C"},
      {"a device name", "D:\\NUL.DAT"},
      {"a star is a wildcard", "A*.DAT"},
      {"a question mark is a wildcard", "A?.DAT"},
      {"a line feed", "A\nB"},
      {"a carriage return", "A\rB"},
      {"a tab", "A\tB"},
      {"a delete character", "A\x7f"},
      {"empty", ""},
      {"a bare drive", "D:"},
      {"a directory with a backslash", "OUT\\"},
      {"a directory with a slash", "OUT/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_FALSE(is_plain_copy_operand(c.name, quoted));
    // Each name is tried in both places because the builder checks the source first and stops at
    // the first refusal. With a good name in the other place, the refusal can only come from the
    // one under test.
    EXPECT_EQ(build_copy_command(c.name, "D:OK.DAT", quoted).refusal, CopyRefusal::NotPlainName);
    EXPECT_EQ(build_copy_command("OK.DAT", c.name, quoted).refusal, CopyRefusal::NotPlainName);
  }
}

// The limit applies to "COPY source destination" as composed from the names,
// so every build copies and refuses the same commands: the quotes are not
// counted, and a long name counts whole although cmd.exe is handed its cut form.
TEST(QuotedCopyCommand, MeasuresTheCommandAsComposedNotAsQuotedOrCut) {
  // Five components of 9 characters make 45. Each holds exactly 8 upper-case letters before its
  // separator, so the cut to DOS form leaves the directories unchanged and only the last extension
  // can differ.
  std::string directories;
  for (int i = 0; i < 5; ++i) directories += "DDDDDDDD\\";
  const std::string source = "C:\\" + directories + "ABC.DAT";           // 55
  const std::string fits = "D:\\" + directories + "ABCDEFGH.DAT";        // 60: 121 in all
  const std::string overByOne = "D:\\" + directories + "ABCDEFGH.DATA";  // 61

  CopyCommand atLimit = build_copy_command(source, fits, quoted);
  // 5 for "COPY ", 55, a blank and 60 make 121, the most that is accepted.
  EXPECT_EQ(atLimit.composedLength, maxCommandText);
  // The four quotes make the text longer than the limit, and the command still passes.
  EXPECT_EQ(atLimit.text.size(), maxCommandText + 4);
  EXPECT_EQ(atLimit.refusal, CopyRefusal::None);

  // Cut to ABCDEFGH.DAT for cmd.exe, which would make it fit again.
  CopyCommand tooLong = build_copy_command(source, overByOne, quoted);
  // A refused command still carries its full text. Here it is as long as the accepted one, since
  // .DATA is cut to .DAT, so a limit measured on the text could not tell the two apart.
  EXPECT_EQ(tooLong.text, "COPY \"" + source + "\" \"D:\\" + directories + "ABCDEFGH.DAT\"");
  // The typed name counts with its fourth extension letter: 5 + 55 + 1 + 61 is 122.
  EXPECT_EQ(tooLong.composedLength, maxCommandText + 1);
  EXPECT_EQ(tooLong.refusal, CopyRefusal::TooLong);

  // The same names in both forms are measured alike.
  EXPECT_EQ(build_copy_command(source, overByOne, CopyQuoting::Bare).refusal, CopyRefusal::TooLong);
  EXPECT_EQ(build_copy_command(source, fits, CopyQuoting::Bare).refusal, CopyRefusal::None);
}

// Guards the other quoting mode against changes made for this one: no quotes are added, and '&',
// which passes inside quotes, is still refused without them.
TEST(QuotedCopyCommand, LeavesTheBareFormAsItWas) {
  EXPECT_EQ(build_copy_command("A.DAT", "D:\\B.DAT", CopyQuoting::Bare).text,
            "COPY A.DAT D:\\B.DAT");
  EXPECT_EQ(build_copy_command("A&B.DAT", "D:OK.DAT", CopyQuoting::Bare).refusal,
            CopyRefusal::NotPlainName);
}

}  // namespace
}  // namespace files
