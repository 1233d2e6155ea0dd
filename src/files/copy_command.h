#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace files {

// The longest command text the interpreter takes after "/c".
constexpr std::size_t maxCommandText = 121;

enum class CopyRefusal {
  None,
  NotPlainName,  // a name the interpreter could read as more than a file name
  TooLong,       // the whole command is over maxCommandText characters
};

struct CopyCommand {
  std::string text;  // always built whole, even when refused
  CopyRefusal refusal = CopyRefusal::None;
};

// "COPY source destination" with every '/' turned into '\'. Refused when a
// name holds a character the interpreter treats specially (blanks, quotes,
// redirection, pipes, %, &, ^, parentheses, + , ; = and wildcards), does not
// end in a file name, or when the text is longer than the interpreter takes.
CopyCommand build_copy_command(std::string_view source, std::string_view destination);

// Whether a name reaches the interpreter as one file name and nothing else.
bool is_plain_copy_operand(std::string_view name);

}  // namespace files
