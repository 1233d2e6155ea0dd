// The argument reader with its checks, over any argument list: it ends with
// status 1 or lets the run go on with settings that pass every check; it keeps
// at most ten specs, in order, and warns once for each one past the tenth; the
// arguments it quotes appear in its messages as typed; and it ends at the
// first illegal switch or -?, reading nothing after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "fuzz_support.h"
#include "platform/console/output.h"

namespace {

bool is_switch(const std::string& argument) {
  return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool has_value(const std::string& argument, std::string_view word) {
  return argument.size() > word.size() && argument.compare(0, word.size(), word) == 0;
}

// Of a switch: -? (or /?), --help and --version end the reading.
bool asks_for_help(const std::string& argument) {
  return argument == "--help" || argument == "--version" ||
         (argument.size() >= 2 && argument[1] == '?');
}

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A calendar day written YYYY-MM-DD.
bool real_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  auto number = [&](std::size_t from, std::size_t length) {
    int n = 0;
    for (std::size_t i = from; i < from + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  int year = number(0, 4), month = number(5, 2), day = number(8, 2);
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= days[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
}

bool known_date(const std::string& argument) {
  if (!has_value(argument, "--date=")) return false;
  std::string_view value = std::string_view(argument).substr(7);
  return value == "today" || value == "yesterday" || value == "modified" || real_date(value);
}

// One of the long options the reader knows; any other "--word" is illegal.
bool known_long_option(const std::string& argument) {
  for (std::string_view flag : {"--preview", "--once", "--free", "--mkdir", "--utc", "--progress",
                                "--status=strict", "--errors=stderr", "--verify=content", "--"})
    if (argument == flag) return true;
  return has_value(argument, "--journal=") || has_value(argument, "--undo=") ||
         known_date(argument);
}

// The command line as the model reads it: where it stops (the index of the
// first -? or switch that names nothing, or the list's size), the specs
// before that, and whether a journal is taken back.
struct ModelReading {
  std::size_t stop = 0;
  std::vector<std::string> specs;
  bool undoes = false;
};

// "--journal FILE" and "--undo FILE" are read as "--journal=FILE".
bool takes_next(const std::string& argument) {
  return argument == "--journal" || argument == "--undo";
}

// Whether the switch at args[i] lets the reading go on.
bool model_reads_on(const std::string& argument) {
  if (argument.rfind("--", 0) == 0 && !asks_for_help(argument)) return known_long_option(argument);
  if (asks_for_help(argument) || argument.size() < 2) return false;
  return std::string_view("!acdfhjpsv").find(lower(argument[1])) != std::string_view::npos;
}

ModelReading model_read(const std::vector<std::string>& args) {
  ModelReading r;
  bool ended = false;
  for (r.stop = 0; r.stop < args.size(); ++r.stop) {
    std::string argument = args[r.stop];
    if (ended || !is_switch(argument)) {
      r.specs.push_back(argument);
      continue;
    }
    std::size_t typed = r.stop;
    if (takes_next(argument) && r.stop + 1 < args.size()) argument += "=" + args[++r.stop];
    if (!model_reads_on(argument)) {
      r.stop = typed;
      return r;
    }
    ended = argument == "--";
    r.undoes = r.undoes || has_value(argument, "--undo=");
  }
  return r;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 2048) return 0;
  bool debugInEnvironment = (data[0] & 1) != 0;
  std::vector<std::string> args = fuzz::fields(data + 1, size - 1, 64);
  if (size == 1) args.clear();
  std::string shownArgs;
  for (const std::string& a : args) shownArgs += "[" + fuzz::shown(a) + "]";

  cli::CommandLine line;
  line.plan.date = naming::DateFields{"89", "12", "25", "358"};
  platform::StringOutput out;
  std::optional<int> status = cli::read_command_line(args, line, debugInEnvironment, out);
  const std::string& text = out.text();
  const settings::RunOptions& options = line.options;

  ModelReading reading = model_read(args);
  std::size_t stopAt = reading.stop;
  bool helpAsked = stopAt < args.size() && asks_for_help(args[stopAt]);
  bool longHelp = helpAsked && args[stopAt][1] == '-';
  if (status && *status != (longHelp ? 0 : 1))
    fuzz::broken("a run that ends here ends with status 1, or 0 for --help and --version",
                 shownArgs);
  if (status && text.empty()) fuzz::broken("a run never ends without saying why", shownArgs);

  std::size_t stop = stopAt;
  const std::vector<std::string>& specs = reading.specs;
  std::vector<std::string> kept(specs.begin(),
                                specs.begin() + std::min<std::size_t>(specs.size(), 10));
  if (options.fileSpecs != kept) fuzz::broken("the first ten specs are kept, in order", shownArgs);
  // Each spec past the tenth has its own warning, in order. The count is
  // exact only when neither the manual (which quotes W002) nor an argument
  // brings the text in as well.
  std::size_t at = 0;
  for (std::size_t i = kept.size(); i < specs.size(); ++i) {
    at = text.find("W002:- 10 filenames already listed -- ignoring '" + specs[i] + "'\n", at);
    if (at == std::string::npos)
      fuzz::broken("each spec past the tenth is warned about, in order", shownArgs);
    ++at;
  }
  bool quotesW002 = helpAsked;
  for (const std::string& a : args) quotesW002 = quotesW002 || a.find("W002") != std::string::npos;
  if (!quotesW002 && occurrences(text, "W002:- ") != specs.size() - kept.size())
    fuzz::broken("each spec past the tenth is warned about once", shownArgs);
  if (stop < args.size()) {
    if (!status) fuzz::broken("an illegal switch or -? ends the run", shownArgs);
    if (!helpAsked && text.find("Illegal switch: '" + args[stop] + "'") == std::string::npos)
      fuzz::broken("an illegal switch is quoted as typed", shownArgs);
  }

  if (!status && reading.undoes) {
    // Taking a journal back stands alone: no spec, no naming switch.
    if (!options.fileSpecs.empty()) fuzz::broken("--undo goes on only without specs", shownArgs);
  } else if (!status) {
    if (options.fileSpecs.empty()) fuzz::broken("a run goes on only with a spec", shownArgs);
    if (!options.julianMode && !options.sequenceMode && !options.dateMode && !options.templateMode)
      fuzz::broken("a run goes on only with a naming switch", shownArgs);
    if (options.highestScan && !options.sequenceMode)
      fuzz::broken("-h goes on only with -s", shownArgs);
    if (options.destinationPath.size() > settings::maxPathText)
      fuzz::broken("a destination path longer than 143 characters never goes on", shownArgs);
  }
  if (!options.destinationPath.empty() && options.destinationPath.back() != '\\' &&
      options.destinationPath.back() != '/')
    fuzz::broken("a destination path ends in a separator", shownArgs);
  if (options.debugTrace && !debugInEnvironment)
    fuzz::broken("the trace needs DEBUG in the environment", shownArgs);
  if (line.plan.program.ops.size() > naming::maxTemplateOps)
    fuzz::broken("a template has at most ten operations", shownArgs);
  return 0;
}
