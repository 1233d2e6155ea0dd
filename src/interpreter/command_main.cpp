#include <signal.h>

#include <vector>

#include "interpreter/interpreter.h"
#include "platform/host/native.h"
#include "platform/host_dos/host_dos.h"

int main(int argc, char** argv) {
  // A broken standard output loses the count line, never the copy.
  signal(SIGPIPE, SIG_IGN);
  platform::NativeSystem system = platform::make_native_system(argc > 0 ? argv[0] : "");
  platform::HostDos dos(*system.host, *system.out);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = interpreter::run(dos, *system.out, args);
  system.out->flush();
  return status;
}
