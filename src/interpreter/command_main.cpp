#include <signal.h>

#include <vector>

#include "interpreter/interpreter.h"
#include "platform/host_dos.h"
#include "platform/posix_host.h"

int main(int argc, char** argv) {
  // A broken standard output loses the count line, never the copy.
  signal(SIGPIPE, SIG_IGN);
  platform::PosixHost host(argc > 0 ? argv[0] : "");
  platform::PosixStdout out;
  platform::HostDos dos(host, out);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = interpreter::run(dos, out, args);
  out.flush();
  return status;
}
