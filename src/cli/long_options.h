#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/run_date.h"
#include "platform/console/output.h"

namespace cli {

// The long options, a namespace of their own beside the DOS switches.
struct LongOptions {
  bool preview = false;
  std::optional<std::string> journal;   // host path
  std::optional<std::string> undo;      // host path
  bool strictStatus = false;            // --status=strict: the exit status tells
  bool errorsApart = false;             // --errors=stderr: messages on standard error
  bool once = false;                    // --once: the walk passes over what the run made
  bool free = false;                    // --free: a template's S or L takes a free value
  bool makeFolders = false;             // --mkdir: the missing folders of -p are made
  bool verifyContent = false;           // --verify=content: copies compared byte for byte
  bool progress = false;                // --progress: a line of progress on a terminal
  std::optional<naming::RunDate> date;  // --date=: the date the names follow
  bool utc = false;                     // --utc: the calendar day in UTC
  bool switchesEnded = false;           // after "--" every argument is a file spec
};

// Whether the run needs a platform's recorders (see cli/recorders.h): only
// --help, --version, --errors=stderr and "--" can do without.
bool need_recorders(const LongOptions& options);

enum class LongOutcome { Read, Help, Version, Illegal };

// Whether an argument is a long option: it begins with "--".
bool is_long_option(std::string_view argument);
// Whether the argument is a long option that takes its value as the next
// argument when it is given without "=value": --journal, --undo.
bool long_option_takes_next(std::string_view argument);
// Reads one long option by its whole word: --help, --version, --preview,
// --journal=FILE, --undo=FILE (FILE not empty), --status=strict,
// --errors=stderr, --once, --free, --mkdir, --verify=content, --progress,
// --date=today|yesterday|modified|YYYY-MM-DD, --utc, and "--", which ends
// the switches. Anything
// else is Illegal.
LongOutcome read_long_option(std::string_view argument, LongOptions& options);
// Why the long options read cannot stand together (or beside file specs), as
// one line without its end; empty when they can.
std::string_view long_options_conflict(const LongOptions& options, bool anyFileSpec);
// On a platform without recorders: one line naming the option it lacks; the
// exit status.
int refuse_recorded_options(const LongOptions& options, platform::Output& out);
// Whether the arguments ask for the messages on standard error (--errors=stderr
// before any "--"), as the output must know before the first line is written.
bool errors_apart_asked(const std::vector<std::string>& args);
// Whether the arguments ask for an option that reads the messages as they
// pass (--errors=stderr, --status=strict, before any "--").
bool messages_watched(const std::vector<std::string>& args);

// --help and --version print their answer and give the exit status: 0, or 1
// with a line on standard error when standard output could not take it all.
int answer_help(platform::Output& out);
int answer_version(platform::Output& out);
// The short help --help prints, and the long options it lists, as written
// there ("--journal=FILE").
void print_long_help(platform::Output& out);
std::vector<std::string_view> long_help_options();

}  // namespace cli
