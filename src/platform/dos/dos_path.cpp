/*
 * Splits a DOS path from its ends inward: drive prefix, leading separator, one trailing separator,
 * then the components between. It also joins host paths. A path is marked valid only once nothing
 * is left to parse.
 */
#include "platform/dos/dos_path.h"

namespace platform {

namespace {
bool is_separator(char c) { return c == '\\' || c == '/'; }
}  // namespace

DosPath parse_dos_path(std::string_view path) {
  DosPath result;
  if (has_drive_prefix(path)) {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // valid is still false here, so 1:\A is refused with drive left at 0.
    if (letter < 'A' || letter > 'Z') return result;
    result.drive = letter;
    path.remove_prefix(2);
  }
  if (!path.empty() && is_separator(path.front())) {
    result.rooted = true;
    path.remove_prefix(1);
  }
  if (!path.empty() && is_separator(path.back())) {
    result.trailingSeparator = true;
    path.remove_suffix(1);
    if (path.empty() && result.rooted) return result;  // "\\": an empty component
  }
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end == 0) return result;  // two separators in a row
    result.parts.emplace_back(path.substr(0, end));
    if (end == path.size()) break;
    path.remove_prefix(end + 1);
    if (path.empty()) return result;  // two separators at the end
  }
  result.valid = true;
  return result;
}

std::string host_join(std::string_view dir, std::string_view name) {
  std::string result(dir);
  if (result.empty() || result.back() != '/') result.push_back('/');
  result.append(name);
  return result;
}

}  // namespace platform
