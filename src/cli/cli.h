#pragma once

#include <string>
#include <vector>

#include "platform/console/output.h"
#include "platform/dos/dos.h"

namespace cli {

enum class Help { No, Yes };

// The banner block, then the message, then the manual when asked for.
void show_usage(platform::Output& out, const std::string& message, Help withHelp);

class Recorders;

// What a platform gives a run: its DOS services and, where it has them, the
// preview, the journal and the undo.
struct Services {
  platform::DosServices& dos;
  Recorders* recorders = nullptr;
};

// The whole run: reads the arguments (argv[0] excluded), checks them,
// processes every file spec, or takes a journal back. Returns the exit status.
int run(const Services& services, platform::Output& out, const std::vector<std::string>& args);
// A run on a platform with neither a preview nor a journal.
int run(platform::DosServices& dos, platform::Output& out, const std::vector<std::string>& args);

}  // namespace cli
