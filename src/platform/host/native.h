#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/console/output.h"
#include "platform/host/host.h"

namespace platform {

// The host this build runs on, its standard output and its standard error. Each platform makes
// its own, so that the programs above the host seam never name a host.
struct NativeSystem {
  std::unique_ptr<Host> host;
  std::unique_ptr<Output> out;
  std::unique_ptr<Output> err;
  bool errorsOnTerminal = false;  // standard error is a terminal a line can be redrawn on
};

// `programPath` is how the program was started (argv[0]): the host finds its
// helpers from the program's own folder.
NativeSystem make_native_system(const std::string& programPath);

// The fingerprint of the interpreter built beside this program, whose COPY
// the program may carry out in-process; none where no interpreter is built.
std::optional<std::uint64_t> own_interpreter_fingerprint();

}  // namespace platform
