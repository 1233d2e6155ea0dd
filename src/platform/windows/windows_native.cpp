#include <io.h>

#include "platform/host/native.h"
#include "platform/windows/windows_host.h"

namespace platform {

NativeSystem make_native_system(const std::string&) {
  return {std::make_unique<WindowsHost>(), std::make_unique<WindowsStdout>(),
          std::make_unique<WindowsStdout>(standardErrorDescriptor),
          _isatty(standardErrorDescriptor) != 0};
}

// The interpreter on Windows is the system's own (COMSPEC, cmd.exe).
std::optional<std::uint64_t> own_interpreter_fingerprint() { return std::nullopt; }

}  // namespace platform
