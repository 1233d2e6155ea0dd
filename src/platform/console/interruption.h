#pragma once

namespace platform {

// A broken standard output makes writes to it fail instead of ending the
// process (its text is lost, the job goes on), and the signals that ask a
// program to end (interrupt, terminate, hang-up) are noted instead of acted
// on, so that the run can end between two files. Called once by main.
void defer_interruptions();
// The signal that asked the run to end, or 0.
int interruption_requested();
// Ends the process by that signal with its usual effect, once the run has
// stopped; main calls it after its last output.
void end_by_interruption(int signal);

}  // namespace platform
