/*
 * Takes one command line from raw arguments to an exit status. run fills a CommandLine, and a
 * status handed back by the argument reader ends the run there. Otherwise the long options decide
 * the way on: straight to process with no watcher, over to the platform's recorders, or a refusal
 * where there are none. process starts the DOS services, checks the destination and only then
 * walks the file specs, and these steps must keep that order. The same CommandLine goes by
 * reference through all of it.
 */
#include "cli/cli.h"

#include <optional>
#include <string_view>

#include "cli/arguments.h"
#include "cli/recorders.h"
#include "files/files.h"
#include "help/help.h"
#include "naming/naming.h"
#include "platform/console/interruption.h"
#include "platform/dos/dos.h"

namespace cli {

namespace {

constexpr std::string_view bannerTitle =
    "VORNIKAT " VORNIKAT_VERSION " - unique file names, DOS style. Free to use, no warranty.\n";
constexpr std::string_view usageLines =
    "Usage: VORNIKAT filename [filename...] -switch(es)\n"
    "       Switches: -d:ymd -s -p:path -j -c -v -a:nnn -h -f:xxxxxxxx.xxx\n"
    "       Use VORNIKAT -? for extensive help (redirection suggested)\n";

constexpr std::string_view destinationHostName =
    "A017:- '%s' in the destination path is a host name, not a DOS name the program can see";

constexpr int abortStatus = 1;

// A -p component that DOS would cut onto another directory ends the run
// before any file is touched: the files would go elsewhere than named.
bool destination_is_seen(const RunOptions& options, platform::DosServices& dos,
                         platform::Output& out) {
  // An empty result lets the run go on; otherwise the component found fills the %s of the message,
  // so the user sees which part of the path is meant.
  auto hostName = dos.uncut_host_component(options.destinationPath);
  if (!hostName) return true;
  show_usage(out, platform::fill(destinationHostName, {*hostName}), Help::No);
  return false;
}

constexpr int startFailedStatus = 1;

void process_all(CommandLine& line, platform::DosServices& dos, platform::Output& out,
                 files::TransferWatcher* watcher) {
  // Built once, before the first spec, so the naming mode is chosen from the options a single time
  // and holds for all specs.
  naming::Namer namer{line.options,  line.plan, naming::choose_name_mode(line.options),
                      line.sequence, dos,       out};
  files::FileJob job{line.options, namer, dos, out, watcher};
  for (const std::string& spec : line.options.fileSpecs) {
    // Asked before each spec. The specs left over are skipped, and process still returns 0.
    if (platform::interruption_requested()) return;
    files::process_filespec(job, spec);
  }
}

int start(platform::DosServices& dos, platform::Output& out) {
  std::string problem;
  if (dos.start(problem) == 0) return 0;
  out.write(problem);
  // The empty test has to come first, since back() on an empty string is undefined.
  if (problem.empty() || problem.back() != '\n') out.write("\n");
  return startFailedStatus;
}

}  // namespace

int process(CommandLine& line, platform::DosServices& dos, platform::Output& out,
            files::TransferWatcher* watcher) {
  if (int status = start(dos, out)) return status;
  if (!destination_is_seen(line.options, dos, out)) return abortStatus;
  process_all(line, dos, out, watcher);
  return 0;
}

void show_usage(platform::Output& out, const std::string& message, Help withHelp) {
  out.write(bannerTitle);
  out.write("\n");
  out.write(usageLines);
  out.write("\n");
  out.write(message);
  out.write("\n");
  if (withHelp == Help::Yes) help::print_extended_help(out);
}

int run(const Services& services, platform::Output& out, const std::vector<std::string>& args) {
  CommandLine line;
  // One date for the whole run; -d, -f and -j use it while the arguments are read.
  line.plan.date = naming::read_date_fields(services.dos);
  // Only the presence of DEBUG counts; a variable set to empty text switches it on too.
  bool debugInEnvironment = services.dos.environment("DEBUG").has_value();
  if (auto status = read_command_line(args, line, debugInEnvironment, out)) return *status;
  if (!need_recorders(line.longOptions)) return process(line, services.dos, out, nullptr);
  // HostRecorders calls process itself once its watchers are built, so the start and the
  // destination check happen there as well; an undo never gets that far.
  if (services.recorders) return services.recorders->run(line, services.dos, out);
  return refuse_recorded_options(line.longOptions, out);
}

int run(platform::DosServices& dos, platform::Output& out, const std::vector<std::string>& args) {
  return run(Services{dos}, out, args);
}

}  // namespace cli
