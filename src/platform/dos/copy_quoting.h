#pragma once

namespace platform {

// How the names stand in a COPY command for the interpreter a platform runs:
// Bare for a DOS interpreter, which takes no quotes; Quoted for cmd.exe, which
// reads a name in double quotes as one file name whatever blanks,
// & | < > ^ ( ) it holds, but still expands % (and ! when delayed expansion
// is on) and cannot quote a quote.
enum class CopyQuoting { Bare, Quoted };

}  // namespace platform
