#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/copy_quoting.h"
#include "platform/dos.h"

namespace files {

using platform::CopyQuoting;
using platform::maxCommandText;

enum class CopyRefusal {
  None,
  NotPlainName,  // a name the interpreter could read as more than a file name
  TooLong,       // the whole command is over maxCommandText characters
};

struct CopyCommand {
  std::string text;  // always built whole, even when refused
  CopyRefusal refusal = CopyRefusal::None;
};

// "COPY source destination" with every '/' turned into '\'; Quoted puts each
// name, in its DOS form (every component cut to 8.3 and upper-cased), in
// double quotes. Refused when a name holds a character the interpreter treats
// specially (Bare: blanks, quotes, redirection, pipes, %, &, ^, parentheses,
// + , ; = and wildcards; Quoted: %, ! and every character a DOS name cannot
// hold), does not end in a file name, or when the text is longer than the
// interpreter takes.
CopyCommand build_copy_command(std::string_view source, std::string_view destination,
                               CopyQuoting quoting);

// Whether a name reaches the interpreter as one file name and nothing else.
bool is_plain_copy_operand(std::string_view name, CopyQuoting quoting);

}  // namespace files
