#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace platform {

// The entries of a list such as PATH, split at the host's separator; empty
// entries are kept, as empty texts.
std::vector<std::string> split_path_list(std::string_view list, char separator);

// The command interpreter to run: COMSPEC when it is an absolute path to a
// runnable file, else command.com (or COMMAND.COM) in the absolute entries of
// PATH in order, then beside the program, then in ../libexec/vornikat from
// the program's folder (the installed layout). Never the working directory.
std::optional<std::string> find_interpreter(ProgramRunner& programs, HostSystem& system);

}  // namespace platform
