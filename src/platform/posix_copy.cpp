// Placeholder until the interpreter's copy lands.
#include "platform/posix_host.h"

namespace platform {
int PosixHost::copy_file_no_replace(const std::string&, const std::string&) { return -1; }
}  // namespace platform
