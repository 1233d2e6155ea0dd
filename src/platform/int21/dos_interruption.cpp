#include "platform/console/interruption.h"
#include "platform/int21/calls.h"
#include "platform/int21/runtime/runtime.h"

// Ctrl-Break on DOS: the BIOS's INT 1Bh and DOS's INT 23h only note it; the
// run ends between two files, and then with one line and status 3.

namespace platform {

namespace {

constexpr int ctrlBreak = 0x23;
constexpr std::uint8_t ctrlBreakStatus = 3;
constexpr const char* ctrlBreakMessage = "Ctrl-Break: the run ends before the next file.";

}  // namespace

void defer_interruptions() { int21::install_handlers(); }

int interruption_requested() {
  // Lets DOS see a Ctrl-C waiting at the keyboard even with BREAK OFF.
  int21::check_break();
  return vornikat_break_seen ? ctrlBreak : 0;
}

void end_by_interruption(int) {
  int21::write_now(ctrlBreakMessage);
  int21::end_program(ctrlBreakStatus);
}

}  // namespace platform
