#include "platform/host_dos/interpreter_search.h"

#include "platform/dos/dos_path.h"

namespace platform {

std::vector<std::string> split_path_list(std::string_view list, char separator) {
  std::vector<std::string> entries;
  while (true) {
    auto end = list.find(separator);
    entries.emplace_back(list.substr(0, end));
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return entries;
}

namespace {

// Where an installed program keeps its interpreter, from the program's folder.
constexpr std::string_view installedInterpreterFolder = "../libexec/vornikat";

// The places to look for command.com, in order: PATH's absolute entries, then
// the program's own folder and its installed interpreter folder.
std::vector<std::string> interpreter_places(ProgramRunner& programs, HostSystem& system) {
  std::vector<std::string> places;
  if (auto path = system.environment("PATH")) {
    for (auto& entry : split_path_list(*path, programs.path_list_separator()))
      if (system.is_absolute_path(entry)) places.push_back(std::move(entry));
  }
  std::string programDirectory = programs.program_directory();
  if (system.is_absolute_path(programDirectory)) {
    places.push_back(programDirectory);
    places.push_back(host_join(programDirectory, installedInterpreterFolder));
  }
  return places;
}

}  // namespace

// Never the working directory, nor a relative or empty PATH entry, which
// means it: the folders this program works in hold files that others sent,
// and a command.com planted there would run as the user.
std::optional<std::string> find_interpreter(ProgramRunner& programs, HostSystem& system) {
  auto comspec = system.environment("COMSPEC");
  if (comspec && system.is_absolute_path(*comspec) && programs.is_runnable(*comspec))
    return *comspec;
  for (const auto& place : interpreter_places(programs, system)) {
    for (const char* name : {"command.com", "COMMAND.COM"}) {
      std::string candidate = host_join(place, name);
      if (programs.is_runnable(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace platform
