#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos/copy_quoting.h"
#include "platform/dos/dos.h"

namespace files {

using platform::CopyQuoting;
using platform::maxCommandText;

enum class CopyRefusal {
  None,
  NotPlainName,  // a name the interpreter could read as more, or DOS cannot take
  TooLong,       // the whole command is over maxCommandText characters
};

struct CopyCommand {
  std::string text;  // always built whole, even when refused
  CopyRefusal refusal = CopyRefusal::None;
  // "COPY source destination" as composed from the names, before any quoting
  // or cutting: the length the limit applies to on every platform.
  std::size_t composedLength = 0;
  // For NotPlainName: the refused name, and the character that refuses it
  // ('\0' when the name is refused whole: empty, a directory, no DOS name).
  std::string refusedName;
  char refusedCharacter = 0;
};

// "COPY source destination" with every '/' turned into '\'; Quoted puts each
// name, in its DOS form (every component cut to 8.3 and upper-cased), in
// double quotes. Refused when a name holds a character the interpreter treats
// specially (Bare: blanks, quotes, redirection, pipes, %, &, ^, parentheses,
// + , ; = and wildcards; Quoted: %, ! and every character a DOS name cannot
// hold), does not end in a file name, has a component that is no DOS name
// (an empty base, a device name, a character DOS refuses), or when
// "COPY source destination", as
// composed from the names before quoting or cutting, is longer than the
// interpreter takes: every build copies and refuses the same commands.
CopyCommand build_copy_command(std::string_view source, std::string_view destination,
                               CopyQuoting quoting);

// Whether a name reaches the interpreter as one file name and nothing else.
bool is_plain_copy_operand(std::string_view name, CopyQuoting quoting);

}  // namespace files
