#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/copy_quoting.h"

namespace platform {

// Finding and starting programs on the host: the command interpreter first
// of all. Paths here are host paths.
class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;

  // The directory holding the running program; empty when it cannot be found.
  virtual std::string program_directory() = 0;
  virtual bool is_runnable(const std::string& path) = 0;
  // The Fingerprint of a file's bytes; nothing when it cannot be read.
  virtual std::optional<std::uint64_t> file_fingerprint(const std::string& path) = 0;
  // Starts a program with the given arguments (argv[0] excluded), sharing the
  // standard handles, and waits for it. Its exit status, or -1 when it could
  // not be started.
  virtual int run_program(const std::string& path, const std::vector<std::string>& args) = 0;
  // The character between the entries of PATH.
  virtual char path_list_separator() = 0;
  // How names stand in a COPY command for the interpreter this host runs.
  virtual CopyQuoting copy_quoting() = 0;
};

}  // namespace platform
