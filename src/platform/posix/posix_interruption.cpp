#include <signal.h>

#include "platform/console/interruption.h"

namespace platform {

namespace {

constexpr int deferredSignals[] = {SIGHUP, SIGINT, SIGTERM};

volatile sig_atomic_t requested = 0;

extern "C" void note_request(int signal) { requested = signal; }

}  // namespace

void defer_interruptions() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  // A broken pipe or a file-size limit reached by the output or the journal
  // fails that write (the text is lost, a journal stops the transfers), and
  // never ends the run in the middle of a file.
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
  struct sigaction note {};
  note.sa_handler = note_request;
  sigfillset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  for (int signal : deferredSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    // A signal the caller ignores (nohup) stays ignored.
    if (previous.sa_handler != SIG_IGN) sigaction(signal, &note, nullptr);
  }
}

int interruption_requested() { return requested; }

void end_by_interruption(int signal) {
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigaction(signal, &usual, nullptr);
  raise(signal);
}

}  // namespace platform
