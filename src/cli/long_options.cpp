/*
 * Turns words that begin with "--" into LongOptions and judges whether they can stand together.
 * read_long_option takes one word at a time and adds to an object the caller keeps, so
 * long_options_conflict makes sense only after the last word is read. The question whether a
 * platform can serve the options is settled separately, from the same object. The two scans at the
 * end look at the raw arguments and need no LongOptions, so they can be asked before any reading
 * is done.
 */
#include "cli/long_options.h"

namespace cli {

namespace {

constexpr std::string_view notInThisBuild = "%s is not available in this build.\n";
constexpr int refusedStatus = 1;

constexpr std::string_view undoStandsAlone =
    "--undo takes a journal back and stands alone: no filenames, --preview or --journal";
constexpr std::string_view undoWithRunOptions =
    "--undo takes a journal back and stands alone: no --once, --free, --mkdir, --verify, "
    "--progress, --date, --utc or --status=strict";
constexpr std::string_view endOfSwitches = "--";
constexpr std::string_view errorsApart = "--errors=stderr";
constexpr std::string_view strictStatusWord = "--status=strict";
constexpr std::string_view previewKeepsNoJournal =
    "--preview changes nothing and keeps no journal: use --preview or --journal";

// The options that only set a flag, each by its whole word.
bool* flag_of(std::string_view argument, LongOptions& options) {
  if (argument == endOfSwitches) return &options.switchesEnded;
  if (argument == strictStatusWord) return &options.strictStatus;
  if (argument == errorsApart) return &options.errorsApart;
  if (argument == "--once") return &options.once;
  if (argument == "--free") return &options.free;
  if (argument == "--mkdir") return &options.makeFolders;
  if (argument == "--verify=content") return &options.verifyContent;
  if (argument == "--progress") return &options.progress;
  if (argument == "--utc") return &options.utc;
  return nullptr;
}

// The value of "--word=value" when the argument is that word with a value.
std::optional<std::string> value_of(std::string_view argument, std::string_view word) {
  // The argument must be at least two characters longer than the word, one for '=' and one for the
  // value. "--journal=" has 10 characters against 9 + 1 and is turned down as empty. The test also
  // keeps the index on the next line in range.
  if (!argument.starts_with(word) || argument.size() <= word.size() + 1) return std::nullopt;
  // Turns down a longer word with the same beginning: "--undoing" has an 'i' where "--undo" needs
  // its '='.
  if (argument[word.size()] != '=') return std::nullopt;
  return std::string(argument.substr(word.size() + 1));
}

}  // namespace

bool need_recorders(const LongOptions& o) {
  // An option added to this list also needs its name in refuse_recorded_options and, if it cannot
  // go with --undo, a place in long_options_conflict.
  return o.preview || o.journal || o.undo || o.strictStatus || o.once || o.free || o.makeFolders ||
         o.verifyContent || o.progress || o.date || o.utc;
}

bool is_long_option(std::string_view argument) { return argument.starts_with("--"); }

bool long_option_takes_next(std::string_view argument) {
  // Matches the bare word alone, as "--journal=FILE" already carries its value. read_long_option
  // finds the bare word Illegal, so the caller has to hand it over in the form with '='.
  return argument == "--journal" || argument == "--undo";
}

LongOutcome read_long_option(std::string_view argument, LongOptions& options) {
  // Help and version are only reported as outcomes; printing the answer is left to the caller.
  if (argument == "--help") return LongOutcome::Help;
  if (argument == "--version") return LongOutcome::Version;
  if (argument == "--preview") {
    options.preview = true;
    return LongOutcome::Read;
  }
  // The pointer leads to a field inside options, so writing through it sets the flag for the
  // caller. Null means that the word is no plain flag, and the options with values are tried next.
  if (bool* flag = flag_of(argument, options)) {
    *flag = true;
    return LongOutcome::Read;
  }
  if (auto path = value_of(argument, "--journal")) {
    options.journal = std::move(path);
    return LongOutcome::Read;
  }
  if (auto value = value_of(argument, "--date")) {
    // A date that cannot be read leaves the field empty, even if an earlier --date had filled it.
    options.date = naming::read_run_date(*value);
    return options.date ? LongOutcome::Read : LongOutcome::Illegal;
  }
  if (auto path = value_of(argument, "--undo")) {
    options.undo = std::move(path);
    return LongOutcome::Read;
  }
  return LongOutcome::Illegal;
}

std::string_view long_options_conflict(const LongOptions& options, bool anyFileSpec) {
  // The first rule that is broken gives the message: --undo with both --preview and --once yields
  // undoStandsAlone, not undoWithRunOptions.
  if (options.undo && (anyFileSpec || options.preview || options.journal)) return undoStandsAlone;
  if (options.preview && options.journal) return previewKeepsNoJournal;
  // errorsApart is not in this list, so --undo may go together with --errors=stderr.
  bool runOptions = options.once || options.free || options.makeFolders || options.verifyContent ||
                    options.progress || options.date || options.utc || options.strictStatus;
  if (options.undo && runOptions) return undoWithRunOptions;
  return {};
}

int refuse_recorded_options(const LongOptions& options, platform::Output& out) {
  // Names one option only, the first set in this order: with --once and --utc it is --once. The
  // last name is given without a test, so this may be called only after need_recorders returned
  // true, as run does.
  std::string_view missing = options.undo            ? "--undo"
                             : options.journal       ? "--journal"
                             : options.preview       ? "--preview"
                             : options.once          ? "--once"
                             : options.free          ? "--free"
                             : options.makeFolders   ? "--mkdir"
                             : options.verifyContent ? "--verify=content"
                             : options.progress      ? "--progress"
                             : options.date          ? "--date"
                             : options.utc           ? "--utc"
                                                     : "--status=strict";
  out.write(platform::fill(notInThisBuild, {missing}));
  return refusedStatus;
}

namespace {

bool asked_before_end(const std::vector<std::string>& args,
                      std::initializer_list<std::string_view> words) {
  for (const std::string& argument : args) {
    // Words after "--" are file specs, so in "A.DAT -- --errors=stderr" the last word does not
    // count as an option.
    if (argument == endOfSwitches) return false;
    for (std::string_view word : words)
      if (argument == word) return true;
  }
  return false;
}

}  // namespace

bool errors_apart_asked(const std::vector<std::string>& args) {
  return asked_before_end(args, {errorsApart});
}

bool messages_watched(const std::vector<std::string>& args) {
  // The strict status belongs here because HostRecorders works it out from the router's tally of
  // the messages.
  return asked_before_end(args, {errorsApart, strictStatusWord});
}

}  // namespace cli
