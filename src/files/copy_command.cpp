#include "files/copy_command.h"

#include <optional>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_path.h"

namespace files {

namespace {

// Separators, quoting, redirection, pipes, command chaining, variable
// expansion, escapes, grouping and concatenation, in some interpreter or
// other; wildcards would let COPY create a name that cannot be verified.
constexpr std::string_view specialCharacters = "\"'<>|%&^()+,;=*?";
// Inside double quotes cmd.exe still expands %VAR% and, with delayed
// expansion, !VAR!; a quote would end the quoting; COPY joins names at a '+'.
constexpr std::string_view specialWhenQuoted = "\"%!+*?";
constexpr std::string_view copyWord = "COPY ";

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

// The path as the DOS view names it: each component cut to 8.3 and
// upper-cased, so that cmd.exe, which reads long names, creates and reads the
// very file the program then verifies. Nothing when a component is no DOS name.
std::optional<std::string> dos_form(std::string_view path) {
  std::string result;
  if (platform::has_drive_prefix(path)) {
    result.append(path.substr(0, 2));
    path.remove_prefix(2);
  }
  while (!path.empty()) {
    std::size_t end = path.find_first_of("\\/");
    std::string_view part = path.substr(0, end);
    if (part == "." || part == "..") {
      result.append(part);
    } else if (!part.empty()) {
      std::optional<std::string> name = platform::dos_name_of(part);
      if (!name) return std::nullopt;
      result += *name;
    }
    if (end == std::string_view::npos) break;
    result += '\\';
    path.remove_prefix(end + 1);
  }
  return result;
}

std::string operand(std::string_view name, CopyQuoting quoting) {
  if (quoting == CopyQuoting::Quoted) {
    std::optional<std::string> form = dos_form(name);
    return "\"" + (form ? *form : with_backslashes(name)) + "\"";
  }
  return with_backslashes(name);
}

// Whether the name is plain; when not, the character that refuses it, or
// '\0' when the name is refused whole.
bool check_operand(std::string_view name, CopyQuoting quoting, char& refused) {
  refused = 0;
  if (name.empty()) return false;
  char last = name.back();
  if (last == '\\' || last == '/' || last == ':') return false;  // a directory, not a file
  for (char c : name) {
    if (!is_special(c, quoting)) continue;
    refused = c;
    return false;
  }
  // Every component must be one DOS can take (an empty base, a device name or
  // a character no DOS name holds is not): DOS's COPY could otherwise make a
  // file that the program's own checks cannot see, and cmd.exe would take a
  // long name as it stands.
  if (dos_form(name).has_value()) return true;
  for (char c : name) {
    if (platform::is_name_char(c) || c == '\\' || c == '/' || c == ':' || c == '.') continue;
    refused = c;
    break;
  }
  return false;
}

}  // namespace

bool is_plain_copy_operand(std::string_view name, CopyQuoting quoting) {
  char refused = 0;
  return check_operand(name, quoting, refused);
}

CopyCommand build_copy_command(std::string_view source, std::string_view destination,
                               CopyQuoting quoting) {
  CopyCommand command;
  command.text =
      std::string(copyWord) + operand(source, quoting) + " " + operand(destination, quoting);
  command.composedLength = copyWord.size() + source.size() + 1 + destination.size();
  for (std::string_view name : {source, destination}) {
    if (check_operand(name, quoting, command.refusedCharacter)) continue;
    command.refusal = CopyRefusal::NotPlainName;
    command.refusedName = name;
    return command;
  }
  if (command.composedLength > maxCommandText) command.refusal = CopyRefusal::TooLong;
  return command;
}

}  // namespace files
