#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/long_options.h"
#include "naming/naming.h"
#include "platform/console/output.h"
#include "settings/run_options.h"

namespace cli {

using settings::maxFileSpecs;
using settings::maxPathText;
using settings::RunOptions;

// Everything the arguments fill: the run's settings and what the naming
// switches built. `plan.date` must hold the run's date before reading starts.
struct CommandLine {
  RunOptions options;
  naming::NamingPlan plan;
  naming::SequenceState sequence;
  LongOptions longOptions;
};

// Reads the arguments (argv[0] excluded) from left to right into `line`,
// printing W002 for specs past the tenth. -?, --help, --version and an
// illegal switch or long option print their text and end the reading at once. Returns the exit
// status when the run ends here, or nothing to go on. `debugInEnvironment` tells whether the
// environment holds DEBUG, which -! needs.
std::optional<int> read_arguments(const std::vector<std::string>& args, CommandLine& line,
                                  bool debugInEnvironment, platform::Output& out);

// The checks after the last argument: no specs, no naming switch, -h without
// -s, a destination path too long end the run (its exit status returned);
// several naming switches only warn. --undo needs no file spec and no naming
// switch, but stands without file specs, --preview and --journal.
std::optional<int> check_arguments(const CommandLine& line, platform::Output& out);

// Both of the above, as the run does them. Touches nothing but `line` and
// `out`, so it can be driven with any argument list.
std::optional<int> read_command_line(const std::vector<std::string>& args, CommandLine& line,
                                     bool debugInEnvironment, platform::Output& out);

}  // namespace cli
