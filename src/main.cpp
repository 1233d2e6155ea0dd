#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/host_recorders.h"
#include "cli/long_options.h"
#include "cli/message_router.h"
#include "interpreter/interpreter.h"
#include "platform/console/interruption.h"
#include "platform/host/native.h"
#include "platform/host_dos/host_dos.h"

namespace {

// Each step on the host is whole or not made, so the file in hand is where a
// step left it; only its own line may be missing.
constexpr std::string_view outOfMemory =
    "Out of memory: the run ends before the next file; the file in hand may not be reported.\n";
constexpr int outOfMemoryStatus = 8;

// The lines of the files already done are flushed before the one line of
// this end; the output's buffer was emptied first, so the line needs no memory.
int end_out_of_memory(platform::Output& out) {
  out.flush();
  out.write(outOfMemory);
  out.flush();
  return outOfMemoryStatus;
}

}  // namespace

int main(int argc, char** argv) {
  platform::defer_interruptions();
  platform::NativeSystem system = platform::make_native_system(argc > 0 ? argv[0] : "");
  platform::Host& host = *system.host;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Asked for, the program's own lines pass a router that counts the messages
  // and may set them apart; the interpreter writes straight to standard output.
  std::optional<cli::MessageRouter> router;
  if (cli::messages_watched(args)) {
    router.emplace(*system.out, *system.err);
    router->route_errors_apart(cli::errors_apart_asked(args));
  }
  platform::Output& out = router ? *router : *system.out;
  platform::HostDos dos(host, *system.out);
  if (auto fingerprint = platform::own_interpreter_fingerprint())
    dos.carry_out_in_process({*fingerprint, interpreter::run});
  cli::HostRecorders recorders(host, *system.out, router ? &*router : nullptr,
                               system.errorsOnTerminal ? system.err.get() : nullptr);
  int status = 0;
  try {
    status = cli::run(cli::Services{dos, &recorders}, out, args);
  } catch (const std::bad_alloc&) {
    status = end_out_of_memory(out);
  }
  if (router) router->settle();
  system.out->flush();
  if (int signal = platform::interruption_requested()) platform::end_by_interruption(signal);
  return status;
}
