/*
 * Collects candidate directories in order of preference and returns the first runnable match,
 * asking the host for every environment value and file check.
 */
#include "platform/interpreter_search.h"

#include "platform/dos_path.h"

namespace platform {

std::vector<std::string> split_path_list(std::string_view list, char separator) {
  std::vector<std::string> entries;
  while (true) {
    auto end = list.find(separator);
    // The entry is stored before the end test, so the last one is kept too: "a;;b" split at ';'
    // gives "a", "" and "b", and an empty list gives one empty entry.
    entries.emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return entries;
}

std::optional<std::string> find_interpreter(Host& host) {
  if (auto comspec = host.environment("COMSPEC"); comspec && !comspec->empty()) {
    if (host.is_runnable(*comspec)) return *comspec;
  }
  std::vector<std::string> places{host.working_directory()};
  if (auto path = host.environment("PATH")) {
    for (auto& entry : split_path_list(*path, host.path_list_separator()))
      places.push_back(entry.empty() ? host.working_directory() : entry);
  }
  places.push_back(host.program_directory());
  for (const auto& place : places) {
    // Both spellings matter where file names are case-sensitive.
    for (const char* name : {"command.com", "COMMAND.COM"}) {
      std::string candidate = host_join(place, name);
      if (host.is_runnable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace platform
