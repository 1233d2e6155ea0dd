#pragma once

#include <string>
#include <string_view>

namespace interpreter {

// What is wrong with a command tail, if anything.
enum class TailProblem {
  None,
  Empty,          // nothing but delimiters
  NotCopy,        // the command word is not COPY
  Switch,         // a '/' switch; detail holds "/" and its letter
  Concatenation,  // a '+'; detail holds "+"
  OperandCount,   // not exactly one source and one destination
  BadOperand,     // a wildcard or a character no DOS path may hold; detail is the operand
};

struct CommandTail {
  TailProblem problem = TailProblem::None;
  std::string detail;
  std::string source;
  std::string destination;
};

// Reads a DOS command tail the way DOS's COPY does: blanks, tabs, ',', ';'
// and '=' separate words, '/' starts a switch even inside a word, '+' joins
// sources. Nothing is quoted, expanded or redirected. Pure: touches nothing.
CommandTail parse_command_tail(std::string_view tail);

}  // namespace interpreter
