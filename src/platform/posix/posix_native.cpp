/*
 * Puts together the POSIX host and the two output streams, and records whether standard error is a
 * terminal.
 */
#include <unistd.h>

#include "platform/host/native.h"
#include "platform/posix/posix_host.h"

namespace platform {

NativeSystem make_native_system(const std::string& programPath) {
  return {std::make_unique<PosixHost>(programPath), std::make_unique<PosixStdout>(),
          std::make_unique<PosixStdout>(standardErrorDescriptor),
          isatty(standardErrorDescriptor) == 1};
}

}  // namespace platform
