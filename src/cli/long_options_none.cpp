// The long options of a build that has none (the DOS one: they do not fit
// its 64 KB segment beside the rest). An argument beginning with "--" is then
// read as a switch, and is an illegal one, as any unknown switch is.
#include "cli/long_options.h"

namespace cli {

bool need_recorders(const LongOptions&) { return false; }

bool is_long_option(std::string_view) { return false; }

bool long_option_takes_next(std::string_view) { return false; }

LongOutcome read_long_option(std::string_view, LongOptions&) { return LongOutcome::Illegal; }

std::string_view long_options_conflict(const LongOptions&, bool) { return {}; }

// Never asked for: no long option is read here.
int refuse_recorded_options(const LongOptions&, platform::Output&) { return 1; }
int answer_help(platform::Output&) { return 1; }
int answer_version(platform::Output&) { return 1; }

bool errors_apart_asked(const std::vector<std::string>&) { return false; }

bool messages_watched(const std::vector<std::string>&) { return false; }

}  // namespace cli
