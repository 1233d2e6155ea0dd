#pragma once

#include "cli/arguments.h"
#include "files/files.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"

namespace cli {

// What a platform that has them adds to a run: the same run over an overlay
// that keeps every change in memory (--preview), with a journal of every
// transfer (--journal), or the taking back of a journal (--undo). A build
// without them (the DOS one, for its size) hands the run none, and the
// options are refused there by name.
class Recorders {
 public:
  virtual ~Recorders() = default;
  // A command line that holds one of the three, read and checked; the exit status.
  virtual int run(CommandLine& line, platform::DosServices& dos, platform::Output& out) = 0;
};

// Every file spec of a command line over the services, from their start,
// each transfer told to the watcher when there is one; the exit status.
int process(CommandLine& line, platform::DosServices& dos, platform::Output& out,
            files::TransferWatcher* watcher);

}  // namespace cli
