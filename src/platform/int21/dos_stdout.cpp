/*
 * Writes text to DOS in chunks of up to 128 bytes, expanding line ends.
 */
#include "platform/int21/dos_stdout.h"

#include "platform/int21/calls.h"

namespace platform {

void DosStdout::emit(std::string_view text) {
  constexpr std::uint16_t standardOutput = 1;
  char chunk[128];
  std::uint16_t used = 0;
  for (char c : text) {
    // Keeps room for two bytes, so CR LF is never split between writes.
    if (used + 2u > sizeof chunk) {
      int21::write(standardOutput, chunk, used);
      used = 0;
    }
    if (c == '\n') chunk[used++] = '\r';
    chunk[used++] = c;
  }
  if (used > 0) int21::write(standardOutput, chunk, used);
}

}  // namespace platform
