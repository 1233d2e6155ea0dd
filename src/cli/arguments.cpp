/*
 * Turns the argument list into a filled CommandLine and decides whether the run goes on. Reading
 * goes from left to right and sends each word to the long options, the one-letter switches or the
 * list of file specs; the checks then look at the finished result, so they do not depend on the
 * order of the switches. Both stages work on the same `line` and answer with an optional status:
 * empty means carry on, a value is the exit status. The checks must come second, because they see
 * only what the reading has stored.
 */
#include "cli/arguments.h"

#include <string_view>

#include "cli/cli.h"
#include "help/help.h"
#include "platform/dos/dos_names.h"

namespace cli {

namespace {

constexpr std::string_view illegalSwitch = "A001:- Illegal switch: '%s'";
// Written straight to the output and not through show_usage, so it carries its own line end.
constexpr std::string_view tooManySpecs = "W002:- 10 filenames already listed -- ignoring '%s'\n";
constexpr std::string_view noFiles = "A003:- No files specified.";
constexpr std::string_view noNamingSwitch =
    "A004:- No date, format or sequence format switch.  Use -d, -f, -j or -s";
constexpr std::string_view highestWithoutSequence =
    "A013:- Sequence switch -s not used but -h specified.  Use -s with -h";
constexpr std::string_view destinationTooLong =
    "A016:- Destination path is longer than 143 characters: '%s'";
constexpr std::string_view severalModes =
    "W014:- More than one of -j, -s, -d and -f was used.\n       **  Only -%c will be active.";

constexpr int abortStatus = 1;

enum class SwitchOutcome { Read, Help, Version, Illegal };

// With '/' as a prefix, an absolute host path such as /TEMP/A.DAT counts as a switch. An empty
// argument does not, and so ends up as a file spec.
bool is_switch(const std::string& argument) {
  return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

// The argument must have at least two characters, or substr throws; apply_switch checks this
// first. Only one colon is dropped: "-p:SUB" and "-pSUB" both give "SUB", but "-p::X" gives ":X".
std::string_view switch_value(std::string_view argument) {
  std::string_view value = argument.substr(2);
  if (!value.empty() && value.front() == ':') value.remove_prefix(1);
  return value;
}

// A value that already ends in either separator gets no second one: the
// path parser would refuse the empty component between them.
void set_destination(RunOptions& options, std::string_view value) {
  // Replaces any earlier path, so the last -p counts and an empty value clears the path. "C:" is
  // stored as "C:\", while "OUT/" stays as it is.
  options.destinationPath = value;
  if (!value.empty() && value.back() != '\\' && value.back() != '/')
    options.destinationPath += '\\';
}

// The switches that carry a value; false when the letter is not one of them.
bool apply_value_switch(char letter, std::string_view value, CommandLine& line) {
  RunOptions& options = line.options;
  switch (letter) {
    case 'a':
      options.appendSequence = true;
      // The start value goes into the sequence state, not into the options, which hold only the
      // flag.
      naming::take_sequence_start(value, line.sequence);
      return true;
    case 'd':
      options.dateMode = true;
      naming::build_date_part(value, line.plan);
      return true;
    case 'f':
      options.templateMode = true;
      // Each -f is compiled into the same program object, using the date that is in the plan at
      // that moment.
      naming::compile_template(value, line.plan.date, line.plan.program);
      return true;
    case 'p':
      set_destination(options, value);
      return true;
    default:
      return false;
  }
}

// The switches without a value, which ignore whatever follows their letter.
bool apply_flag_switch(char letter, RunOptions& options, bool debugInEnvironment) {
  switch (letter) {
    case '!':
      // Without DEBUG the switch is accepted but has no effect; the "or" also keeps a trace that
      // is already on.
      options.debugTrace = options.debugTrace || debugInEnvironment;
      return true;
    case 'c':
      options.copyOnly = true;
      return true;
    case 'h':
      options.highestScan = true;
      // -h implies appending the sequence but is not a naming switch itself, so check_arguments
      // still asks for -s.
      options.appendSequence = true;
      return true;
    case 'j':
      options.julianMode = true;
      return true;
    case 's':
      options.sequenceMode = true;
      return true;
    case 'v':
      options.verbose = true;
      return true;
    default:
      return false;
  }
}

// The letter is folded to lower case once, so both cases work for every switch. Only the first
// letter counts: "-cv" sets -c and the "v" is ignored. The two letter sets do not overlap, so it
// does not matter which is tried first.
SwitchOutcome apply_switch(const std::string& argument, CommandLine& line,
                           bool debugInEnvironment) {
  // A lone "-" or "/" has no letter, and the code below reads argument[1].
  if (argument.size() < 2) return SwitchOutcome::Illegal;
  char letter = platform::dos_lower(argument[1]);
  if (letter == '?') return SwitchOutcome::Help;
  if (apply_flag_switch(letter, line.options, debugInEnvironment)) return SwitchOutcome::Read;
  if (apply_value_switch(letter, switch_value(argument), line)) return SwitchOutcome::Read;
  return SwitchOutcome::Illegal;
}

void store_file_spec(const std::string& argument, RunOptions& options, platform::Output& out) {
  // Tested before storing, so the list never grows past maxFileSpecs. A surplus spec only warns,
  // and reading goes on with the next argument.
  if (options.fileSpecs.size() >= maxFileSpecs) {
    out.write(platform::fill(tooManySpecs, {argument}));
    return;
  }
  options.fileSpecs.push_back(argument);
}

std::string_view mode_letter(naming::NameMode mode) {
  switch (mode) {
    case naming::NameMode::Julian:
      return "j";
    case naming::NameMode::Sequence:
      return "s";
    case naming::NameMode::DateLetters:
      return "d";
    case naming::NameMode::Template:
      break;
  }
  // Template leaves the switch to arrive here. A mode added to the enum would also be reported as
  // "f" until it gets its own case.
  return "f";
}

// Counts which modes were asked for, from 0 to 4. Repeating a switch does not raise the count, and
// -a and -h are not part of it.
int naming_switch_count(const RunOptions& options) {
  return int{options.julianMode} + int{options.sequenceMode} + int{options.dateMode} +
         int{options.templateMode};
}

int abort_with(platform::Output& out, const std::string& message) {
  show_usage(out, message, Help::No);
  return abortStatus;
}

// A long option is read as a switch is, by its whole word.
SwitchOutcome apply_long_option(const std::string& argument, CommandLine& line) {
  switch (read_long_option(argument, line.longOptions)) {
    case LongOutcome::Read:
      return SwitchOutcome::Read;
    case LongOutcome::Help:
      return SwitchOutcome::Help;
    case LongOutcome::Version:
      return SwitchOutcome::Version;
    case LongOutcome::Illegal:
      break;
  }
  return SwitchOutcome::Illegal;
}

// Passes on whether file specs were given, since some long options depend on that. An empty
// conflict text means there is nothing to report.
std::optional<int> check_long_options(const CommandLine& line, platform::Output& out) {
  std::string_view conflict =
      long_options_conflict(line.longOptions, !line.options.fileSpecs.empty());
  if (conflict.empty()) return std::nullopt;
  return abort_with(out, std::string(conflict));
}

}  // namespace

std::optional<int> read_arguments(const std::vector<std::string>& args, CommandLine& line,
                                  bool debugInEnvironment, platform::Output& out) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // `typed` stays the word as entered, while `argument` may grow by "=FILE" below. The illegal
    // switch message quotes `typed`, so the user sees his own text.
    const std::string& typed = args[i];
    std::string argument = typed;
    // Read afresh for each word, because a long option earlier in the list may have set it. From
    // then on each word is a file spec, even one that starts with a dash.
    bool ended = line.longOptions.switchesEnded;
    bool longOption = !ended && is_long_option(argument);
    // "--journal FILE" is read as "--journal=FILE".
    if (longOption && long_option_takes_next(argument) && i + 1 < args.size())
      argument += "=" + args[++i];
    if (ended || (!longOption && !is_switch(argument))) {
      store_file_spec(argument, line.options, out);
      continue;
    }
    SwitchOutcome outcome = longOption ? apply_long_option(argument, line)
                                       : apply_switch(argument, line, debugInEnvironment);
    switch (outcome) {
      case SwitchOutcome::Read:
        break;
      case SwitchOutcome::Help:
        // --help answers as Linux tools do; -? prints the DOS manual, status 1.
        if (longOption) return answer_help(out);
        show_usage(out, std::string(help::manualHeading), Help::Yes);
        return abortStatus;
      case SwitchOutcome::Version:
        return answer_version(out);
      case SwitchOutcome::Illegal:
        return abort_with(out, platform::fill(illegalSwitch, {typed}));
    }
  }
  return std::nullopt;
}

// The order decides which message is shown, as the first failed check ends the run. The warning
// about several modes stands last, so an aborted run never prints it.
std::optional<int> check_arguments(const CommandLine& line, platform::Output& out) {
  if (auto status = check_long_options(line, out)) return status;
  // An undo run leaves here, before the checks that ask for file specs and a naming switch.
  if (line.longOptions.undo) return std::nullopt;
  const RunOptions& options = line.options;
  if (options.fileSpecs.empty()) return abort_with(out, std::string(noFiles));
  if (naming_switch_count(options) == 0) return abort_with(out, std::string(noNamingSwitch));
  if (options.highestScan && !options.sequenceMode) {
    return abort_with(out, std::string(highestWithoutSequence));
  }
  // Cutting the path would send the files somewhere the user did not name.
  if (options.destinationPath.size() > maxPathText) {
    return abort_with(out, platform::fill(destinationTooLong, {options.destinationPath}));
  }
  if (naming_switch_count(options) > 1) {
    // The letter comes from choose_name_mode, so the choice is made there and not repeated here.
    std::string_view letter = mode_letter(naming::choose_name_mode(options));
    show_usage(out, platform::fill(severalModes, {letter}), Help::No);
  }
  return std::nullopt;
}

std::optional<int> read_command_line(const std::vector<std::string>& args, CommandLine& line,
                                     bool debugInEnvironment, platform::Output& out) {
  // When reading has ended the run, the checks are skipped; otherwise "-?" alone would also
  // complain about missing files.
  if (auto status = read_arguments(args, line, debugInEnvironment, out)) return status;
  return check_arguments(line, out);
}

}  // namespace cli
