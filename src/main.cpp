/*
 * Sets up the host, the output and the DOS layer for the platform, passes them with the arguments
 * to cli::run, and returns its status unless an interruption was requested.
 */
#include <vector>

#include "cli/cli.h"
#include "cli/host_recorders.h"
#include "interpreter/interpreter.h"
#include "platform/host_dos.h"
#include "platform/interruption.h"
#ifdef _WIN32
#include "platform/windows_host.h"
#else
#include "own_interpreter.h"
#include "platform/posix_host.h"
#endif

int main(int argc, char** argv) {
  platform::defer_interruptions();
#ifdef _WIN32
  platform::WindowsHost host;
  platform::WindowsStdout out;
  platform::HostDos dos(host, out);
#else
  platform::PosixHost host(argc > 0 ? argv[0] : "");
  platform::PosixStdout out;
  platform::HostDos dos(host, out);
  dos.carry_out_in_process({ownInterpreterFingerprint, interpreter::run});
#endif
  cli::HostRecorders recorders(host, out);
  // An argc of 0 gives an empty list, not a range starting past its end.
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = cli::run(cli::Services{dos, &recorders}, out, args);
  // Flushed before the interruption check, which may end the process.
  out.flush();
  if (int signal = platform::interruption_requested()) platform::end_by_interruption(signal);
  return status;
}
