/*
 * Brings the program up on DOS without a usual main: it runs the static constructors, builds the
 * arguments and the environment from the program segment prefix, and passes them to cli::run. The
 * process then ends with the run's status, or by the interruption that was asked for meanwhile.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/console/interruption.h"
#include "platform/int21/calls.h"
#include "platform/int21/command_line.h"
#include "platform/int21/dos_stdout.h"
#include "platform/int21/int21_dos.h"
#include "platform/int21/runtime/runtime.h"

// The program on DOS: reached from the start-up code with the bss zeroed and
// the stack in place; never returns.

extern "C" void (*__init_array_start[])();
extern "C" void (*__init_array_end[])();

namespace {

constexpr std::uint16_t pspEnvironment = 0x2C;
constexpr std::uint16_t pspTail = 0x80;
constexpr std::uint16_t maxEnvironment = 0x8000;

// The environment block: NAME=value strings up to the empty one.
std::string read_environment() {
  std::uint16_t segment = platform::int21::psp_word(pspEnvironment);
  std::string block;
  // A segment of 0 gives an empty block, and the limit ends the walk where no empty string is
  // found.
  for (std::uint16_t i = 0; segment != 0 && i < maxEnvironment; ++i) {
    char c = static_cast<char>(platform::int21::peek(segment, i));
    // "A=1", 0, "B=2", 0, 0 stops at the second 0 in a row, so each string keeps its own
    // terminator.
    if (c == '\0' && (block.empty() || block.back() == '\0')) break;
    block.push_back(c);
  }
  return block;
}

std::string read_command_tail() {
  std::uint16_t segment = platform::int21::psp_segment();
  std::uint8_t length = platform::int21::peek(segment, pspTail);
  std::string tail;
  // The prefix is 256 bytes long, so only 127 follow the length byte at 0x80, whatever that byte
  // says.
  for (std::uint16_t i = 0; i < length && i < 127; ++i) {
    char c = static_cast<char>(
        platform::int21::peek(segment, static_cast<std::uint16_t>(pspTail + 1 + i)));
    if (c == '\r') break;
    tail.push_back(c);
  }
  return tail;
}

}  // namespace

extern "C" [[noreturn]] void vornikat_dos_main() {
  // Comes first, as static objects are not built before this loop.
  for (auto* init = __init_array_start; init < __init_array_end; ++init) (*init)();
  platform::defer_interruptions();
  platform::int21::mark_stack_space();
  std::vector<std::string> args = platform::int21::split_command_tail(read_command_tail());
  std::string environment = read_environment();
  platform::DosStdout out;
  platform::Int21Dos dos(out, environment);
  std::optional<std::string> memoryLog = dos.environment("VKMEMORY");
  if (memoryLog) platform::int21::set_memory_log(memoryLog->c_str());
  int status = cli::run(dos, out, args);
  // Flushed by hand before either ending, as this function never returns and so never destroys
  // out.
  out.flush();
  if (int request = platform::interruption_requested()) platform::end_by_interruption(request);
  platform::int21::end_program(static_cast<std::uint8_t>(status));
}
