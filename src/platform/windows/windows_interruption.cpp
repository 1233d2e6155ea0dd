#include <csignal>

#include "platform/console/interruption.h"

namespace platform {

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void note_request(int signal) {
  requested = signal;
  std::signal(signal, note_request);  // the handler is reset on each delivery here
}

}  // namespace

// Windows has no broken-pipe signal: a write to a closed pipe fails already.
void defer_interruptions() {
  std::signal(SIGINT, note_request);
  std::signal(SIGTERM, note_request);
}

int interruption_requested() { return requested; }

void end_by_interruption(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace platform
