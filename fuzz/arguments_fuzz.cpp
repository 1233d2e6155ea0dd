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

// One of the long options the reader knows; any other "--word" is illegal.
bool known_long_option(const std::string& argument) {
  return argument == "--preview" || has_value(argument, "--journal=") ||
         has_value(argument, "--undo=");
}

// Where the model stops reading: the index of the first -? or switch whose
// letter names none, or the list's size.
std::size_t model_stop(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_switch(args[i])) continue;
    if (args[i].rfind("--", 0) == 0 && !asks_for_help(args[i])) {
      if (known_long_option(args[i])) continue;
      return i;
    }
    if (asks_for_help(args[i])) return i;
    if (args[i].size() < 2) return i;
    if (std::string_view("!?acdfhjpsv").find(lower(args[i][1])) == std::string_view::npos) return i;
    if (args[i][1] == '?') return i;
  }
  return args.size();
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

  std::size_t stopAt = model_stop(args);
  bool helpAsked = stopAt < args.size() && asks_for_help(args[stopAt]);
  bool longHelp = helpAsked && args[stopAt][1] == '-';
  if (status && *status != (longHelp ? 0 : 1))
    fuzz::broken("a run that ends here ends with status 1, or 0 for --help and --version",
                 shownArgs);
  if (status && text.empty()) fuzz::broken("a run never ends without saying why", shownArgs);

  std::size_t stop = model_stop(args);
  std::vector<std::string> specs;
  for (std::size_t i = 0; i < stop; ++i)
    if (!is_switch(args[i])) specs.push_back(args[i]);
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

  bool undoes = false;
  for (std::size_t i = 0; i < stop; ++i) undoes = undoes || has_value(args[i], "--undo=");
  if (!status && undoes) {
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
