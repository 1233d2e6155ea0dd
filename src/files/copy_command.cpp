#include "files/copy_command.h"

namespace files {

namespace {

// Separators, quoting, redirection, pipes, command chaining, variable
// expansion, escapes, grouping and concatenation, in some interpreter or
// other; wildcards would let COPY create a name that cannot be verified.
constexpr std::string_view specialCharacters = "\"'<>|%&^()+,;=*?";

bool is_special(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  return code <= ' ' || code == 0x7f || specialCharacters.find(c) != std::string_view::npos;
}

std::string with_backslashes(std::string_view path) {
  std::string result(path);
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

}  // namespace

bool is_plain_copy_operand(std::string_view name) {
  if (name.empty()) return false;
  char last = name.back();
  if (last == '\\' || last == '/' || last == ':') return false;  // a directory, not a file
  for (char c : name)
    if (is_special(c)) return false;
  return true;
}

CopyCommand build_copy_command(std::string_view source, std::string_view destination) {
  CopyCommand command;
  command.text = "COPY " + with_backslashes(source) + " " + with_backslashes(destination);
  if (!is_plain_copy_operand(source) || !is_plain_copy_operand(destination))
    command.refusal = CopyRefusal::NotPlainName;
  else if (command.text.size() > maxCommandText)
    command.refusal = CopyRefusal::TooLong;
  return command;
}

}  // namespace files
