#include "files/copy_command.h"

namespace files {

namespace {

// Separators, quoting, redirection, pipes, command chaining, variable
// expansion, escapes, grouping and concatenation, in some interpreter or
// other; wildcards would let COPY create a name that cannot be verified.
constexpr std::string_view specialCharacters = "\"'<>|%&^()+,;=*?";
// Inside double quotes cmd.exe still expands %VAR% and, with delayed
// expansion, !VAR!; a quote would end the quoting; COPY joins names at a '+'.
constexpr std::string_view specialWhenQuoted = "\"%!+*?";

bool is_control(unsigned char code) { return code < ' ' || code == 0x7f; }

bool is_special(char c, CopyQuoting quoting) {
  unsigned char code = static_cast<unsigned char>(c);
  if (quoting == CopyQuoting::Quoted)
    return is_control(code) || specialWhenQuoted.find(c) != std::string_view::npos;
  return code <= ' ' || code == 0x7f || specialCharacters.find(c) != std::string_view::npos;
}

std::string with_backslashes(std::string_view path) {
  std::string result(path);
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

std::string operand(std::string_view name, CopyQuoting quoting) {
  if (quoting == CopyQuoting::Quoted) return "\"" + with_backslashes(name) + "\"";
  return with_backslashes(name);
}

}  // namespace

bool is_plain_copy_operand(std::string_view name, CopyQuoting quoting) {
  if (name.empty()) return false;
  char last = name.back();
  if (last == '\\' || last == '/' || last == ':') return false;  // a directory, not a file
  for (char c : name)
    if (is_special(c, quoting)) return false;
  return true;
}

CopyCommand build_copy_command(std::string_view source, std::string_view destination,
                               CopyQuoting quoting) {
  CopyCommand command;
  command.text = "COPY " + operand(source, quoting) + " " + operand(destination, quoting);
  if (!is_plain_copy_operand(source, quoting) || !is_plain_copy_operand(destination, quoting))
    command.refusal = CopyRefusal::NotPlainName;
  else if (command.text.size() > maxCommandText)
    command.refusal = CopyRefusal::TooLong;
  return command;
}

}  // namespace files
