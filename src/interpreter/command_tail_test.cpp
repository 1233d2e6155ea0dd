/*
 * Checks parse_command_tail on text alone, with no host and no files behind it. One table holds
 * tails that parse, the other tails that are refused, and both run through the same check
 * function, which compares the problem and then the strings that belong to it. New behaviour of
 * the parser is covered by adding a row.
 */
#include "interpreter/command_tail.h"

#include <gtest/gtest.h>

namespace interpreter {
namespace {

struct Case {
  const char* description;
  std::string_view tail;
  TailProblem problem;
  const char* detail;       // the problem's detail, or the source when there is none
  const char* destination;  // only checked without a problem
};

// The expectations do not stop the test, so one run reports every mismatch in a row and goes on to
// the rows after it.
void check(const Case& c) {
  SCOPED_TRACE(c.description);
  CommandTail result = parse_command_tail(c.tail);
  EXPECT_EQ(result.problem, c.problem);
  if (c.problem == TailProblem::None) {
    EXPECT_EQ(result.source, c.detail);
    EXPECT_EQ(result.destination, c.destination);
  } else {
    EXPECT_EQ(result.detail, c.detail);
    // A refused tail must leave both operands empty, even when they were split off before the
    // problem was found, as in "COPY A B /V".
    EXPECT_EQ(result.source, "");
    EXPECT_EQ(result.destination, "");
  }
}

TEST(CommandTail, ReadsOneSourceAndOneDestination) {
  // The parser takes "d:" as a whole operand, since its colon is the second character and follows
  // a letter. What such an operand refers to is not decided here.
  const Case cases[] = {
      {"as the program writes it", "COPY C:\\DATA\\THIS.DAT D:\\OUT\\THIS.000", TailProblem::None,
       "C:\\DATA\\THIS.DAT", "D:\\OUT\\THIS.000"},
      {"command word in any case", "cOpY a.dat b.dat", TailProblem::None, "a.dat", "b.dat"},
      {"every DOS delimiter separates", ",;=\tCOPY,A;B=", TailProblem::None, "A", "B"},
      {"runs of blanks", "  COPY    A     B  ", TailProblem::None, "A", "B"},
      {"percent signs stay as typed", "COPY 100%.DAT %PATH%", TailProblem::None, "100%.DAT",
       "%PATH%"},
      {"DOS-valid punctuation and high bytes", "COPY $#@(!)&^.~_- {}`'\x81\xe9.X",
       TailProblem::None, "$#@(!)&^.~_-", "{}`'\x81\xe9.X"},
      {"drive letters alone", "COPY a:X d:", TailProblem::None, "a:X", "d:"},
      {"a trailing backslash stays", "COPY X D:\\SUB\\", TailProblem::None, "X", "D:\\SUB\\"},
  };
  for (const Case& c : cases) check(c);
}

TEST(CommandTail, RefusesWhatItCannotCopySafely) {
  // Where the first '/' stands decides the problem. "/B COPY A B" stops before any word is
  // collected, so it is NotCopy with detail "/B", while "COPY/B A B" already has its command word
  // and is a Switch. "COPY A B/" has nothing after the slash, so the detail is the slash alone.
  const Case cases[] = {
      {"empty tail", "", TailProblem::Empty, "", ""},
      {"delimiters only", " ,;= \t", TailProblem::Empty, "", ""},
      {"another command", "DEL X", TailProblem::NotCopy, "DEL", ""},
      {"a command glued to its switch", "DIR/W", TailProblem::NotCopy, "DIR", ""},
      {"a longer word that starts with COPY", "COPYX A B", TailProblem::NotCopy, "COPYX", ""},
      {"a switch where the command belongs", "/B COPY A B", TailProblem::NotCopy, "/B", ""},
      {"a switch after the operands", "COPY A B /V", TailProblem::Switch, "/V", ""},
      {"a slash inside a path is a switch", "COPY SUB/T.DAT X", TailProblem::Switch, "/T", ""},
      {"a switch glued to the command", "COPY/B A B", TailProblem::Switch, "/B", ""},
      {"a slash at the very end", "COPY A B/", TailProblem::Switch, "/", ""},
      {"concatenation", "COPY A+B C", TailProblem::Concatenation, "+", ""},
      {"a plus alone", "COPY A + B", TailProblem::Concatenation, "+", ""},
      {"no operand", "COPY", TailProblem::OperandCount, "", ""},
      {"a source alone", "COPY A", TailProblem::OperandCount, "", ""},
      {"three operands", "COPY A B C", TailProblem::OperandCount, "", ""},
      {"a wildcard source", "COPY *.DAT X", TailProblem::BadOperand, "*.DAT", ""},
      {"a wildcard destination", "COPY A Y?.DAT", TailProblem::BadOperand, "Y?.DAT", ""},
      {"output redirection", "COPY A B>LOG", TailProblem::BadOperand, "B>LOG", ""},
      {"input redirection", "COPY <A B", TailProblem::BadOperand, "<A", ""},
      {"a pipe", "COPY A B|MORE", TailProblem::BadOperand, "B|MORE", ""},
      {"quotes are not quoting", "COPY \"A\" B", TailProblem::BadOperand, "\"A\"", ""},
      {"brackets", "COPY A [B]", TailProblem::BadOperand, "[B]", ""},
      {"a colon past the drive", "COPY C:A:B X", TailProblem::BadOperand, "C:A:B", ""},
      {"a colon without a drive letter", "COPY 1:A X", TailProblem::BadOperand, "1:A", ""},
      {"a control character", "COPY A\x01 B", TailProblem::BadOperand, "A\x01", ""},
      {"a carriage return", "COPY A B\r", TailProblem::BadOperand, "B\r", ""},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace interpreter
