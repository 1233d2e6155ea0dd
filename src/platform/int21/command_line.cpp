/*
 * Walks the tail once with a single index, building one argument at a time. The backslash helper
 * moves that same index and may flip the quote state, so the main loop continues behind whatever
 * it consumed.
 */
#include "platform/int21/command_line.h"

namespace platform::int21 {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads a run of backslashes at `i` and what it does to a following quote.
void take_backslashes(std::string_view tail, std::size_t& i, std::string& argument,
                      bool& inQuotes) {
  std::size_t count = 0;
  while (i < tail.size() && tail[i] == '\\') ++count, ++i;
  if (i >= tail.size() || tail[i] != '"') {
    argument.append(count, '\\');
    return;
  }
  // Three backslashes and a quote give 3 / 2 = 1 backslash and a literal quote; two give one
  // backslash and flip the quoting.
  argument.append(count / 2, '\\');
  if (count % 2 == 1) {
    argument.push_back('"');
  } else {
    inQuotes = !inQuotes;
  }
  ++i;
}

}  // namespace

std::vector<std::string> split_command_tail(std::string_view tail) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (true) {
    while (i < tail.size() && is_blank(tail[i])) ++i;
    if (i >= tail.size()) break;
    std::string argument;
    bool inQuotes = false;
    while (i < tail.size() && (inQuotes || !is_blank(tail[i]))) {
      if (tail[i] == '\\') {
        take_backslashes(tail, i, argument, inQuotes);
      } else if (tail[i] == '"') {
        inQuotes = !inQuotes;
        ++i;
      } else {
        argument.push_back(tail[i++]);
      }
    }
    // Added even when empty, so "" survives as an argument.
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace platform::int21
