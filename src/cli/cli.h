#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/output.h"

namespace cli {

enum class Help { No, Yes };

// The banner block, then the message, then the manual when asked for.
void show_usage(platform::Output& out, const std::string& message, Help withHelp);

// The whole run over the platform's DOS services: reads the arguments (argv[0]
// excluded), checks them, processes every file spec. Returns the exit status.
int run(platform::DosServices& dos, platform::Output& out, const std::vector<std::string>& args);

}  // namespace cli
