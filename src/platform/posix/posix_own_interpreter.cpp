// Linked into the program only: the fingerprint is taken of the command.com
// that is built from the same library, so the library cannot hold it.
#include "own_interpreter.h"
#include "platform/host/native.h"

namespace platform {

std::optional<std::uint64_t> own_interpreter_fingerprint() { return ownInterpreterFingerprint; }

}  // namespace platform
