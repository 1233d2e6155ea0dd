// The long options of a build without the preview, the journal and the undo
// (the DOS one, for its size): --help and --version are answered, and every
// other long option is an illegal switch, as there the three others are.
#include "cli/long_options.h"

namespace cli {

bool is_long_option(std::string_view argument) { return argument.substr(0, 2) == "--"; }

LongOutcome read_long_option(std::string_view argument, LongOptions&) {
  if (argument == "--help") return LongOutcome::Help;
  if (argument == "--version") return LongOutcome::Version;
  return LongOutcome::Illegal;
}

// No long option here sets anything that could conflict.
std::string_view long_options_conflict(const LongOptions&, bool) { return {}; }

}  // namespace cli
