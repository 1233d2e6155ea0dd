#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace platform {

// The entries of a list such as PATH, split at the host's separator; empty
// entries are kept, as empty texts.
std::vector<std::string> split_path_list(std::string_view list, char separator);

// The command interpreter to run: COMSPEC when set and runnable, else
// command.com in the working directory, along PATH, then in the program's
// directory.
std::optional<std::string> find_interpreter(Host& host);

}  // namespace platform
