#include <optional>
#include <vector>

#include "cli/cli.h"
#include "cli/host_recorders.h"
#include "cli/long_options.h"
#include "cli/message_router.h"
#include "interpreter/interpreter.h"
#include "platform/console/interruption.h"
#include "platform/host/native.h"
#include "platform/host_dos/host_dos.h"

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
  int status = cli::run(cli::Services{dos, &recorders}, out, args);
  if (router) router->settle();
  system.out->flush();
  if (int signal = platform::interruption_requested()) platform::end_by_interruption(signal);
  return status;
}
