#include "cli/long_options.h"

namespace cli {

namespace {

constexpr std::string_view notInThisBuild = "%s is not available in this build.\n";
constexpr int refusedStatus = 1;

constexpr std::string_view undoStandsAlone =
    "--undo takes a journal back and stands alone: no filenames, --preview or --journal";
constexpr std::string_view previewKeepsNoJournal =
    "--preview changes nothing and keeps no journal: use --preview or --journal";

// The value of "--word=value" when the argument is that word with a value.
std::optional<std::string> value_of(std::string_view argument, std::string_view word) {
  if (!argument.starts_with(word) || argument.size() <= word.size() + 1) return std::nullopt;
  if (argument[word.size()] != '=') return std::nullopt;
  return std::string(argument.substr(word.size() + 1));
}

}  // namespace

bool is_long_option(std::string_view argument) { return argument.starts_with("--"); }

bool long_option_takes_next(std::string_view argument) {
  return argument == "--journal" || argument == "--undo";
}

LongOutcome read_long_option(std::string_view argument, LongOptions& options) {
  if (argument == "--help") return LongOutcome::Help;
  if (argument == "--version") return LongOutcome::Version;
  if (argument == "--preview") {
    options.preview = true;
    return LongOutcome::Read;
  }
  if (auto path = value_of(argument, "--journal")) {
    options.journal = std::move(path);
    return LongOutcome::Read;
  }
  if (auto path = value_of(argument, "--undo")) {
    options.undo = std::move(path);
    return LongOutcome::Read;
  }
  return LongOutcome::Illegal;
}

std::string_view long_options_conflict(const LongOptions& options, bool anyFileSpec) {
  if (options.undo && (anyFileSpec || options.preview || options.journal)) return undoStandsAlone;
  if (options.preview && options.journal) return previewKeepsNoJournal;
  return {};
}

int refuse_recorded_options(const LongOptions& options, platform::Output& out) {
  std::string_view missing = options.undo ? "--undo" : options.journal ? "--journal" : "--preview";
  out.write(platform::fill(notInThisBuild, {missing}));
  return refusedStatus;
}

}  // namespace cli
